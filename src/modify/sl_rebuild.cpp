// Rebuild of a connection whose objects changed: its UCI section and MACVLAN device go, the
// connection is written again from the data model by the bring-up of its kind, and the host is
// told that it went down and was modified.
#include <string.h>

#include <vector>

#include "sl_activate.h"
#include "sl_bringup.h"
#include "sl_conninfo.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_wan_modify.h"
#include "sl_notify_send.h"
#include "sl_stale.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr uint32_t kText = 128;
// The largest WAN connection count that sl_activateStateConnIdnetifyMod walks. A larger one is
// treated like an empty table and ends that call with 0.
constexpr int kCountMax = 32766;
constexpr const char* kConnMod = "sl_activateStateConnMod";
constexpr const char* kIdentify = "sl_activateStateConnIdnetifyMod";

// The buffer is cleared before the read, so a parameter that yields nothing leaves an empty string
// and not the text of an earlier read. Callers reuse one buffer for several values and rely on
// this. The array reference fixes the size at 128 bytes.
void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

bool isTrue(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }

// The object names handed out by subtree reads lack the final "."; the names compared and
// announced carry it. -1 when it does not fit.
int withDot(const char* func, char* name, size_t size)
{
    // An empty name has no last character to test, so it skips the early return and becomes ".".
    const size_t len = strlen(name);
    if (len > 0 && name[len - 1] == '.') return 0;
    // The result is built in a second buffer because name is both the source and the target.
    // "Device.IP.Interface.3" comes back as "Device.IP.Interface.3.", and a name that does not fit
    // stays as it was.
    std::vector<char> tmp(size);
    if (SL_FMT_AS(func, tmp.data(), size, "%s.", name) != 0) return -1;
    memcpy(name, tmp.data(), strlen(tmp.data()) + 1);
    return 0;
}

// The section of a connection's entry in one vendor connection table; false when no entry has
// that name.
bool sectionIn(ObjList* hw, uint16_t entryId, uint16_t nameId, uint16_t sectionId, long count, const char* connName,
               char (&section)[kText])
{
    // Stays false both when no entry carries the name and when the section text cannot be copied,
    // so the caller sees the two alike.
    bool found = false;
    sl_forEachInstance(hw, entryId, count, [&](ObjList* e, uint32_t) {
        const char* n = sl_findParamValue(e, nameId);
        if (n == nullptr || strcmp(n, connName) != 0) return true;
        const char* s = sl_findParamValue(e, sectionId);
        // An entry without a section parameter copies empty text, which sl_activateStateConnMod
        // later refuses. Returning false after this ends the walk, so the first entry with the
        // name decides.
        found = SL_COPY_AS(kConnMod, section, sizeof section, s != nullptr ? s : "") == 0;
        return false;
    });
    return found;
}

// The connection's UCI section from the WAN table, else the LAN table; bWAN says which held it.
void findSection(ObjList* hw, const char* connName, char (&section)[kText], uint8_t& bWAN)
{
    char v[kText];
    // Only a match in the WAN table raises this to 1. A LAN match and a complete miss both leave
    // 0, and a miss also leaves section as the caller passed it, so the caller must hand it in
    // empty.
    bWAN = 0;
    readValue(hw, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, v);
    const int wanCount = sl_textToInt(v);
    // An empty WAN table still leaves the LAN connections to be found.
    if (wanCount < 1) {
        SL_LOG_AS(SL_LOG_ERROR, kConnMod, "Invalid value of WAN Connection NumberOfEntries [%d]", wanCount);
    } else if (sectionIn(hw, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_UCISECTION, wanCount, connName, section)) {
        bWAN = 1;
        return;
    } else {
        SL_LOG_AS(SL_LOG_DEBUG, kConnMod, "Connection Name (%s) not found in WAN Connection List", connName);
    }
    readValue(hw, SL_OBJ_NWHW, 0, SL_NWHW_LANCONN_COUNT, v);
    const int lanCount = sl_textToInt(v);
    if (lanCount < 1) {
        SL_LOG_AS(SL_LOG_ERROR, kConnMod, "Invalid value of LAN Connection NumberOfEntries [%d]", lanCount);
        return;
    }
    if (!sectionIn(hw, SL_OBJ_LANCONN, SL_LANCONN_NAME, SL_LANCONN_UCISECTION, lanCount, connName, section))
        SL_LOG_AS(SL_LOG_DEBUG, kConnMod, "Connection Name (%s) not found in LAN Connection List", connName);
}

}  // namespace

extern "C" {

// Rebuilds one connection, given its IP or PPP interface object. psObjName is changed in place: it
// is cut to the buffer size and may gain a final ".", so the caller must pass a writable buffer
// and its true size. Everything the bring-up and the notifications need is collected before the
// old section is deleted. Once the rebuild has run to its end, the result is that of the bring-up.
int sl_activateStateConnMod(SlData* pxSldata, ObjList* pxNwHwList, char* psDefWANObj, char* psObjName,
                            uint32_t unObjNameSize, int32_t nConnType)
{
    if (pxNwHwList == nullptr || psObjName == nullptr || unObjNameSize < 2) return -1;
    psObjName[unObjNameSize - 1] = '\0';
    if (withDot(__func__, psObjName, unObjNameSize) != 0) return -1;

    SlObjListGuard obj(sl_readWorkList(__func__, psObjName, false));
    if (obj.p == nullptr) return -1;
    // The list the bring-up writes from, and the IP interface the address values come from.
    ObjList* bringList = obj.p;
    // Holds the second interface object when one is needed: the PPP interface under an IP one, or
    // the IP interface above a PPP one. bringList or ipImage may point into it, so it has to live
    // until the bring-up is done.
    SlObjListGuard other(nullptr);
    ObjList* ipImage = obj.p;
    bool ppp = nConnType != SL_CONN_IP;
    char ipObj[kText] = {0};
    char connName[kText];
    char lower[kText];

    if (!ppp) {
        if (SL_COPY(ipObj, sizeof ipObj, psObjName) != 0) return -1;
        readValue(obj.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_NAME, connName);
        readValue(obj.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_LOWERLAYERS, lower);
        // The 20 characters cover "Device.PPP.Interface" without its dot, so
        // "Device.PPP.Interface.2." matches.
        if (strncmp(lower, "Device.PPP.Interface", 20) == 0) {
            // A PPP connection named by its IP interface: written by the PPP bring-up.
            other.p = sl_readWorkList(__func__, lower, false);
            if (other.p == nullptr) return -1;
            bringList = other.p;
            // lower now names what lies beneath the PPP interface, because the link and VLAN
            // lookup further down starts from it. connName stays the name read from the IP
            // interface, and that name is used to find the section.
            readValue(other.p, SL_OBJ_PPP_IFACE, 0, SL_PPPIF_LOWERLAYERS, lower);
            ppp = true;
        }
    } else {
        readValue(obj.p, SL_OBJ_PPP_IFACE, 0, SL_PPPIF_NAME, connName);
        readValue(obj.p, SL_OBJ_PPP_IFACE, 0, SL_PPPIF_LOWERLAYERS, lower);
        // A PPP interface does not name the IP interface above it, so the IP interface is found by
        // searching for the one that has this object as its lower layer. The address values, the
        // default route test and the notifications all need it, so a miss ends the call while the
        // old section is still in place.
        if (sl_findUpperLayerMapping(psObjName, SL_OBJ_IP_IFACE, ipObj) != 0) {
            SL_DBG("No IP Object having %s as LowerLayer", psObjName);
            SL_CRIT("Connection Modification failed for %s[%s]", "", "");
            return -1;
        }
        if (withDot(__func__, ipObj, sizeof ipObj) != 0) return -1;
        other.p = sl_readWorkList(__func__, ipObj, false);
        if (other.p == nullptr) return -1;
        ipImage = other.p;
    }
    // The address values are read once, before anything is removed, and both the down and the LAN
    // modification notifications carry these same values.
    char addrType[kText], ipAddr[kText], mask[kText];
    readValue(ipImage, SL_OBJ_IPV4ADDR, 0, SL_IPV4_ADDRTYPE, addrType);
    readValue(ipImage, SL_OBJ_IPV4ADDR, 0, SL_IPV4_ADDRESS, ipAddr);
    readValue(ipImage, SL_OBJ_IPV4ADDR, 0, SL_IPV4_MASK, mask);

    // Must start empty, since findSection leaves it untouched on a miss and the test below takes
    // empty text to mean not found.
    char section[kText] = {0};
    uint8_t bWAN = 0;
    findSection(pxNwHwList, connName, section, bWAN);
    // Without its own section a connection would be written into an anonymous one.
    if (section[0] == '\0') {
        SL_ERR("No UCI section for connection %s, skipping modification of %s", connName, psObjName);
        return -1;
    }
    // Both names are checked before the first change, so a refused one leaves the connection's
    // section in place.
    if (!sl_checkSectionName(__func__, section) || !sl_checkIfName(__func__, connName)) return -1;

    UciConfigList* del = VARN_CREATE_CONFIG();
    if (del == nullptr) {
        SL_ERR("VARN_CREATE_CONFIG Failed.");
        return -1;
    }
    UciConfigData* d = varn_addUCIConfigData(del);
    // With no option given, the whole section goes. If the host does not take the operation, the
    // list is dropped without a commit.
    if (d != nullptr && UCI_DEL_ENTRY(d, "network", section, nullptr) != 0) {
        varn_delConf(del);
        return -1;
    }
    UCI_COMMIT("network", del);

    char l1[kText] = {0};
    char vlanType[kText] = {0};
    char base[kText] = {0};
    char mac[32] = {0};
    uint8_t bLinkEnabled = 0, bVLAN = 0, bMACVLAN = 0, bMACCloning = 0;
    int32_t nVLANId = -1;
    int rc = sl_getConnInfoFromDBConfig(lower, 1, nullptr, l1, &bLinkEnabled, &bVLAN, &nVLANId, vlanType, &bMACVLAN,
                                        base, &bMACCloning, mac);
    if (rc != 0) {
        SL_ERR("sl_getConnInfoFromDBConfig() returned failure, skipping modification of %s", connName);
        return rc;
    }
    // The old interface is removed before the bring-up writes the connection again under the same
    // section name. Reversing the two would take away what was just written.
    sl_deleteWANIface(bVLAN, nVLANId, vlanType, bMACVLAN, section, base, bMACCloning);

    // The choice follows ppp and not nConnType, because a connection passed in as IP can turn out
    // to run over PPP. In that case bringList already holds the PPP object.
    const int32_t result = ppp ? sl_bringPPPConn(bringList, 1, connName, section, psDefWANObj, bWAN, nullptr)
                               : sl_bringIPConn(bringList, 1, connName, section, psDefWANObj, bWAN, nullptr);

    const char* defWan = psDefWANObj != nullptr ? psDefWANObj : "";
    // A WAN connection is the default when psDefWANObj names its IP interface, and an empty or
    // null psDefWANObj makes none the default. On the LAN side only the connection named "br-lan"
    // counts.
    const uint8_t bDefault = bWAN ? (defWan[0] != '\0' && sl_pathEquals(defWan, ipObj) == 1 ? 1 : 0)
                                  : (strcmp(connName, "br-lan") == 0 ? 1 : 0);
    // The notifications go out even when the bring-up failed, because result is looked at only at
    // the end. The down notification comes first, followed by the modification.
    sl_sendConnDownNotification(pxSldata, section, connName, ipObj, "IPv4", addrType, ipAddr, mask, l1, bWAN,
                                bDefault, nVLANId);
    if (!bWAN) {
        sl_sendLANModNotification(section, connName, connName, l1, ipObj, addrType, ipAddr, mask, ipAddr, mask);
    } else {
        SlObjListGuard v6(sl_newWorkList(__func__, false));
        if (v6.p == nullptr) return -1;
        sl_dbReadFiltered(v6.p, ipObj, "IPv6Enable", SL_DB_ANY);
        char val[kText];
        // The list was filled for this one interface, so its first instance is the right one. A
        // missing value leaves val empty, which is reported as IPv6 disabled.
        readValue(v6.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_IPV6ENABLE, val);
        sl_sendConnModNotification(pxSldata, pxNwHwList, section, connName, connName, l1, ipObj, addrType, bDefault,
                                   isTrue(val) ? 1 : 0, 0, SL_NOTIFY_OP_MOD, bLinkEnabled);
    }
    if (result != 0) SL_CRIT("Connection Modification failed for %s[%s]", section, connName);
    return result;
}

// Rebuilds the WAN connections that sit on one base interface. A connection is found by its base
// name in the vendor table, then its interface object is found by its Name, and that object goes
// to sl_activateStateConnMod. The result is 0 when nothing matches.
int sl_activateStateConnIdnetifyMod(SlData* pxSldata, char* psBaseIfaceName, char* psDefWANObj,
                                    ObjList* pxNwHwList)
{
    if (psBaseIfaceName == nullptr || pxNwHwList == nullptr) return -1;
    SlObjListGuard ppp(sl_newWorkList(__func__, false));
    if (ppp.p == nullptr) return -1;
    SlObjListGuard ip(sl_newWorkList(__func__, false));
    if (ip.p == nullptr) return -1;
    // Both interface tables are read once, up front, so each connection is matched in memory
    // without another database read.
    sl_dbReadFiltered(ppp.p, "Device.PPP.Interface.", "Name", SL_DB_ANY);
    sl_dbReadFiltered(ip.p, "Device.IP.Interface.", "Name", SL_DB_ANY);

    char v[kText];
    readValue(pxNwHwList, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, v);
    const int count = sl_textToInt(v);
    if (count < 1 || count > kCountMax) return 0;

    int result = 0;
    sl_forEachInstance(pxNwHwList, SL_OBJ_WANCONN, count, [&](ObjList* e, uint32_t) {
        const char* b = sl_findParamValue(e, SL_WANCONN_BASEIFNAME);
        if (b == nullptr || strcmp(b, psBaseIfaceName) != 0) return true;
        char connName[kText];
        const char* n = sl_findParamValue(e, SL_WANCONN_NAME);
        if (SL_COPY_AS(kIdentify, connName, sizeof connName, n != nullptr ? n : "") != 0) return true;
        SL_LOG_AS(SL_LOG_DEBUG, kIdentify, "WAN Connection %s is created on %s", connName, psBaseIfaceName);
        // The name alone selects the table: "ppp0" is looked up among the PPP interfaces,
        // "eth0.100" among the IP interfaces.
        const bool isPPP = strncmp(connName, "ppp", 3) == 0;
        const uint32_t ifaceId = isPPP ? SL_OBJ_PPP_IFACE : SL_OBJ_IP_IFACE;
        const uint16_t nameId = isPPP ? SL_PPPIF_NAME : SL_IPIF_NAME;
        sl_forEachObj(isPPP ? ppp.p : ip.p, [&](ObjList* o) {
            if (o->unObjId != ifaceId) return true;
            const char* name = sl_findParamValue(o, nameId);
            if (name == nullptr || strcmp(name, connName) != 0) return true;
            SL_LOG_AS(SL_LOG_DEBUG, kIdentify, "Modifying Connection %s created on %s", connName, psBaseIfaceName);
            // sl_activateStateConnMod may add a "." to the name it is given, so it gets a copy and
            // the object in the list keeps its own name.
            char objName[sizeof o->sObjName];
            memcpy(objName, o->sObjName, sizeof objName);
            result = sl_activateStateConnMod(pxSldata, pxNwHwList, psDefWANObj, objName, sizeof objName,
                                             isPPP ? SL_CONN_PPP : SL_CONN_IP);
            return true;
        });
        return true;
    });
    return result;
}

}  // extern "C"
