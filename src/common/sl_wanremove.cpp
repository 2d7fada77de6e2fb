// The AutoWAN connection a new AutoWAN result replaces: found in the database by its mode, its
// objects listed for deletion in the caller's sub-request, and removed through the WAN and VLAN
// deletes.
#include "sl_wanremove.h"

#include <string.h>

#include "sl_delete.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_vendor.h"
#include "sl_wan_common.h"

namespace {

// Every step logs under the removal's own name, its lines running on as the provisioning's do.
constexpr const char* kFn = "sl_delWAN";
constexpr size_t kText = 128;

// One value of the object at path from a filtered read ("" when absent); false when no list can
// be made.
bool readLowerLayer(const char* path, uint32_t mode, uint16_t objId, uint16_t paramId, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    SlObjListGuard list(sl_newWorkList(kFn, false));
    if (list.p == nullptr) return false;
    if (mode == SL_DB_MODE_OBJECT)
        sl_dbReadObject(list.p, path);
    else
        sl_dbReadFiltered(list.p, path, "LowerLayers", SL_DB_ANY);
    VARN_GET_VALUE(list.p, objId, 1, paramId, out);
    return true;
}

// The WAN mode of the connection whose lower layer this is; false when no list can be made.
bool modeOf(const char* ipObj, char (&mode)[kText])
{
    memset(mode, 0, sizeof mode);
    char lower[kText];
    if (!readLowerLayer(ipObj, SL_DB_MODE_FILTER, SL_OBJ_IP_IFACE, SL_IPIF_LOWERLAYERS, lower)) return false;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sLowerLayer:%s", lower);
    char l1[kText] = {0};
    sl_getL1Object(lower, l1);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "L1Mapping ObjName:%s", l1);
    sl_getConnectionType(l1, nullptr, mode);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sConnectionType:%s", mode);
    return true;
}

// The delete entries of the connection, in the order the deletes expect them: IP interface, PPP
// interface, VLAN termination, Ethernet link. An entry that cannot be appended ends the list.
int listEntries(ObjList* list, const char* ipObj)
{
    auto append = [&](const char* path, uint16_t id) {
        if (varn_addObjList(list, path, 0, id, VARN_OBJ_DELETE, 0) != nullptr) return true;
        SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed for %s", path);
        return false;
    };
    if (!append(ipObj, SL_OBJ_IP_IFACE)) return 0;
    char lower[kText];
    if (!readLowerLayer(ipObj, SL_DB_MODE_FILTER, SL_OBJ_IP_IFACE, SL_IPIF_LOWERLAYERS, lower)) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Device.IP.Interface. Object LowerLayer:%s", lower);
    static const char kPPP[] = "Device.PPP.Interface.";
    static const char kVLAN[] = "Device.Ethernet.VLANTermination";
    if (strncmp(lower, kPPP, sizeof kPPP - 1) == 0) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "sTempBuf: %s", lower);
        if (!append(lower, SL_OBJ_PPP_IFACE)) return 0;
        char path[kText];
        memcpy(path, lower, sizeof path);
        if (!readLowerLayer(path, SL_DB_MODE_FILTER, SL_OBJ_PPP_IFACE, SL_PPPIF_LOWERLAYERS, lower)) return -1;
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Device.PPP.Interface. Object LowerLayer:%s", lower);
    }
    if (strncmp(lower, kVLAN, sizeof kVLAN - 1) == 0) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "sTempBuf: %s", lower);
        if (!append(lower, SL_OBJ_VLAN_TERM)) return 0;
        char path[kText];
        memcpy(path, lower, sizeof path);
        if (!readLowerLayer(path, SL_DB_MODE_OBJECT, SL_OBJ_VLAN_TERM, SL_VLAN_LOWERLAYERS, lower)) return -1;
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Ethernet.VLANTermination Object LowerLayer:%s", lower);
    }
    append(lower, SL_OBJ_ETH_LINK);
    return 0;
}

}  // namespace

extern "C" int sl_delWAN(AutoWANConnCfg* pxConnCfg, SlData* pxSubRequest, uint8_t* pbDeleted)
{
    if (pxConnCfg == nullptr || pxSubRequest == nullptr || pbDeleted == nullptr) return -1;
    SlObjListGuard names(sl_newWorkList(kFn, false));
    if (names.p == nullptr) return -1;
    sl_dbReadFiltered(names.p, "Device.IP.Interface.", "Name", SL_DB_ANY);

    // The first AutoWAN connection of the new connection's mode.
    char ipObj[kText] = {0};
    bool failed = false;
    sl_forEachObj(names.p, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        const char* name = sl_findParamValue(o, SL_IPIF_NAME);
        if (name == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "WAN Connection Name:%s", name);
        if (strstr(name, "awn") == nullptr) return true;
        char mode[kText];
        if (!modeOf(o->sObjName, mode)) {
            failed = true;
            return false;
        }
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "sConnectionType:%s xConnCfg->sConnMode:%s", mode, pxConnCfg->sConnMode);
        if (strcmp(mode, pxConnCfg->sConnMode) != 0) return true;
        failed = sl_copyWithDot(kFn, ipObj, sizeof ipObj, o->sObjName) != 0;
        return false;
    });
    if (failed) return -1;
    if (ipObj[0] == '\0') return 0;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sWANObjName:%s", ipObj);

    ObjList* list = sl_newWorkList(kFn, false);
    if (list == nullptr) return -1;
    pxSubRequest->pxObjList = list;
    if (listEntries(list, ipObj) != 0) return -1;

    const int result = sl_WANDel(pxSubRequest, 1);
    // The WAN delete appends its reply objects: only the VLAN entries listed here are handed on.
    uint32_t vlans = 0;
    sl_forEachObj(pxSubRequest->pxObjList, [&](ObjList* o) {
        if (o->unObjId == SL_OBJ_VLAN_TERM) vlans++;
        return true;
    });
    for (uint32_t i = 0; i < vlans; i++) sl_VLANDel(pxSubRequest);
    *pbDeleted = 1;
    return result;
}
