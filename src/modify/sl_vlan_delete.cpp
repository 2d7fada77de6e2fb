// The VLAN delete. A request that also deletes a connection (a PPP or IP interface) removes a WAN
// VLAN, any other a LAN VLAN. A LAN VLAN still in a bridge is refused with an error object; a WAN
// VLAN is refused while another connection runs over it, and kept while another termination
// names the same interface.
#include <string.h>

#include "mirel.h"
#include "sl_bridge.h"
#include "sl_conninfo.h"
#include "sl_delete.h"
#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_wan_common.h"
#include "sl_wan_iface.h"

namespace {

// Every step logs under the delete's own name.
constexpr const char* kFn = "sl_VLANDel";
constexpr size_t kText = 128;
// The code put in the error object when a LAN VLAN is refused because it still belongs to a
// bridge.
constexpr int kErrBridgeMember = -258;

// What one delete knows about its VLAN, handed from step to step. sl_VLANDel sets sd, vlanObj and,
// for a WAN VLAN, mapping. The other fields hold only their defaults until readSetup has
// succeeded, so device and base must not be used before that.
struct VlanDel {
    SlData* sd = nullptr;
    char vlanObj[kText] = {0};
    char mapping[kText] = {0};  // the connection the same request deletes; empty for a LAN VLAN
    char l1[kText] = {0};
    uint8_t linkEn = 0;
    uint8_t vlan = 0;
    int32_t vlanId = -1;
    char vlanType[kText] = {0};
    uint8_t macvlan = 0;
    char base[kText] = {0};
    uint8_t clone = 0;
    char mac[32] = {0};
    char device[kText] = {0};

    bool is8021q() const { return strcmp(vlanType, "8021q") == 0; }
};

// Fills the link and VLAN fields from the database, starting at the termination's path, and then
// builds the device name from them.
int readSetup(VlanDel& v)
{
    int rc = sl_getConnInfoFromDBConfig(v.vlanObj, 2, nullptr, v.l1, &v.linkEn, &v.vlan, &v.vlanId, v.vlanType,
                                        &v.macvlan, v.base, &v.clone, v.mac);
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "sl_getConnInfoFromDBConfig() returned failure, skipping deletion of %s",
                  v.vlanObj);
        return rc;
    }
    // The separator depends on the VLAN type: base "eth0" with id 100 gives "eth0.100" for 802.1Q
    // and "eth0-100" for any other type. It must match the name given at creation, or the lookups
    // by device name miss.
    return v.is8021q() ? SL_FMT_AS(kFn, v.device, sizeof v.device, "%s.%d", v.base, v.vlanId)
                       : SL_FMT_AS(kFn, v.device, sizeof v.device, "%s-%d", v.base, v.vlanId);
}

// Adds a DELETE object to the request's own list, so the objects that depended on the VLAN go
// along with it.
int appendDelete(VlanDel& v, const char* name)
{
    if (VARN_OBJECT_SET(v.sd->pxObjList, name, v.sd->unSlId, VARN_OBJ_DELETE) != nullptr) return 0;
    SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed for %s", name);
    return -1;
}

// Deletes a LAN VLAN: the bridge test comes first, then the removal of the interface, and the
// dependent objects are appended only after the removal has succeeded.
int lanVlan(VlanDel& v)
{
    int rc = readSetup(v);
    if (rc != 0) return rc;
    char section[kText] = {0};
    char lanConn[kText] = {0};
    // The LAN connection entry is looked up while the VLAN still exists. A miss is no failure: the
    // name is emptied and no entry is deleted at the end.
    if (sl_getUCISection(v.device, 0, section, lanConn) != 0) lanConn[0] = '\0';
    // A result of 0 means that the device is a bridge member.
    if (sl_isBridged(v.device) == 0) {
        if (v.is8021q())
            SL_LOG_AS(SL_LOG_ERROR, kFn,
                      "Deletion of %s.%d is not allowed as it is part of Bridge; Please remove it from bridge before "
                      "deleting.",
                      v.base, v.vlanId);
        else
            SL_LOG_AS(SL_LOG_ERROR, kFn,
                      "Deletion of %s-%d is not allowed as it is part of Bridge; Please remove it from bridge before "
                      "deleting.",
                      v.base, v.vlanId);
        SlErrInfo err;
        memset(&err, 0, sizeof err);
        err.nErrCode = kErrBridgeMember;
        // The refusal returns whatever the error reply returns, and nothing has been removed by
        // then.
        return sl_WANPrepareErrorObj(v.sd, v.vlanObj, &err);
    }
    // The removal checks every name before it changes anything; a refused one deletes nothing here.
    if (sl_addRemVLANInterface(v.base, v.vlanId, v.vlanType, 0, 0, 0, 1) != 0) return -1;
    char ipObj[kText] = {0};
    // A VLAN without an IP interface above it is still deleted; the miss is only logged.
    if (sl_findUpperLayerMapping(v.vlanObj, SL_OBJ_IP_IFACE, ipObj) == 0) {
        if (appendDelete(v, ipObj) != 0) return -1;
    } else {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Upper Layer IP Interface Object not found for %s", v.vlanObj);
    }
    if (lanConn[0] != '\0' && appendDelete(v, lanConn) != 0) return -1;
    return 0;
}

// Another PPP or IP interface than the one deleted with the VLAN still runs over it.
bool stillUsed(const VlanDel& v, const char* table, uint16_t lowerId, bool& failed)
{
    // A list that cannot be made is reported through failed and not through the return value,
    // because false alone would read as unused.
    SlObjListGuard list(sl_newWorkList(kFn, false));
    if (list.p == nullptr) {
        failed = true;
        return false;
    }
    sl_dbReadFiltered(list.p, table, "LowerLayers", SL_DB_ANY);
    bool used = false;
    sl_forEachObj(list.p, [&](ObjList* o) {
        const char* lower = sl_findParamValue(o, lowerId);
        // Skips interfaces that do not run over this VLAN, and the one that the same request
        // deletes, which must not block its own removal.
        if (lower == nullptr || sl_pathEquals(lower, v.vlanObj) != 1 || sl_pathEquals(o->sObjName, v.mapping) == 1)
            return true;
        SL_LOG_AS(SL_LOG_ERROR, kFn, "CANNOT DELETE VLAN: Existing connection[%s]", o->sObjName);
        used = true;
        return false;
    });
    return used;
}

// Another termination names the same VLAN interface.
bool sharedDevice(const VlanDel& v, bool& failed)
{
    SlObjListGuard list(sl_newWorkList(kFn, false));
    if (list.p == nullptr) {
        failed = true;
        return false;
    }
    sl_dbReadFiltered(list.p, "Device.Ethernet.VLANTermination.", "Name", SL_DB_ANY);
    bool shared = false;
    sl_forEachObj(list.p, [&](ObjList* o) {
        const char* name = sl_findParamValue(o, SL_VLAN_NAME);
        // Set anew for each object, and the walk ends at the first true, so the last value is the
        // answer. The termination being deleted names the device too and is left out by its path.
        shared = o->unObjId == SL_OBJ_VLAN_TERM && name != nullptr && strcmp(name, v.device) == 0 &&
                 sl_pathEquals(o->sObjName, v.vlanObj) != 1;
        return !shared;
    });
    return shared;
}

// Deletes a WAN VLAN. Every test that can refuse or skip the removal runs before the first change
// to the system.
int wanVlan(VlanDel& v)
{
    bool failed = false;
    // The final test of failed is needed because stillUsed returns false when it could not look.
    // Without it, a failed read would pass for an unused VLAN.
    if (stillUsed(v, "Device.PPP.Interface.", SL_PPPIF_LOWERLAYERS, failed) ||
        stillUsed(v, "Device.IP.Interface.", SL_IPIF_LOWERLAYERS, failed) || failed)
        return -1;
    int rc = readSetup(v);
    if (rc != 0) return rc;
    // This test compares device names, so it can only run after readSetup has built the device
    // name.
    if (sharedDevice(v, failed)) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Not last VLAN Object for [%s]; Not deleting the VLAN", v.device);
        // Keeping the interface counts as success, since another termination still needs it.
        return 0;
    }
    // A false from sharedDevice may also mean that its list could not be made, so this has to be
    // tested before anything is removed.
    if (failed) return -1;

    // Two sections belong to the VLAN: base "eth0" with id 100 gives "eth0100" and "eth0_100". The
    // '-' characters are dropped afterwards, so base "wan-a" with id 7 gives "wana7" and "wana_7".
    char ifaceSection[kText];
    char devSection[kText];
    if (SL_FMT_AS(kFn, ifaceSection, sizeof ifaceSection, "%s%d", v.base, v.vlanId) != 0 ||
        SL_FMT_AS(kFn, devSection, sizeof devSection, "%s_%d", v.base, v.vlanId) != 0)
        return -1;
    sl_remCharFromStr(ifaceSection, '-');
    sl_remCharFromStr(devSection, '-');
    // All four names are checked together, so one bad name stops the delete before either section
    // is touched.
    if (!sl_checkIfName(kFn, v.device) || !sl_checkIfName(kFn, v.base) || !sl_checkSectionName(kFn, ifaceSection) ||
        !sl_checkSectionName(kFn, devSection))
        return -1;

    mirel_removeNextMacaddr(v.device);
    sl_deleteNetworkSections(kFn, __LINE__, {ifaceSection, devSection});
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "VLAN interface %s is removed from the system ...", v.device);
    return sl_handleVLANAddRemEvent(v.base, v.vlanId, v.vlanType, nullptr, 0);
}

}  // namespace

// Picks the termination to delete and decides between the WAN and the LAN path by whether the
// request also names a PPP or IP interface.
extern "C" int sl_VLANDel(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    VlanDel v;
    v.sd = pxSldata;
    ObjList* own = sl_dispatchedOf(pxSldata, SL_OBJ_VLAN_TERM);
    ObjList* lastPPP = nullptr;
    ObjList* lastIP = nullptr;
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        // Without a dispatched termination the first one in the list is used. For PPP and IP
        // interfaces the last one in the list wins.
        if (o->unObjId == SL_OBJ_VLAN_TERM && own == nullptr) own = o;
        if (o->unObjId == SL_OBJ_PPP_IFACE) lastPPP = o;
        if (o->unObjId == SL_OBJ_IP_IFACE) lastIP = o;
        return true;
    });
    // A request without a termination has nothing to delete and succeeds.
    if (own == nullptr) return 0;
    if (sl_copyWithDot(kFn, v.vlanObj, sizeof v.vlanObj, own->sObjName) != 0) return -1;
    // When the request holds both kinds, the PPP interface is taken as the connection and the IP
    // interface is not recorded.
    ObjList* mapping = lastPPP != nullptr ? lastPPP : lastIP;
    if (mapping == nullptr) return lanVlan(v);
    if (sl_copyWithDot(kFn, v.mapping, sizeof v.mapping, mapping->sObjName) != 0) return -1;
    return wanVlan(v);
}
