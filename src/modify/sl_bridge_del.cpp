// A bridge deleted: its section goes, the bridge-down and bridge-delete notifications are sent, and
// the objects on top of it (Ethernet link, IP interface, LAN connection entry) are deleted with it.
#include <string.h>

#include "sl_bridge.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_notify_send.h"
#include "sl_reply.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr const char* kFn = "sl_BridgeDel";
constexpr size_t kText = 128;
constexpr int kErrPrimaryBridge = -259;

// Returns nothing: the removal goes on whether or not the section could be deleted. The commit is
// reached only after a successful delete.
void deleteSection(const char* section)
{
    SlConfigListGuard cfg(VARN_CREATE_CONFIG());
    if (cfg.p == nullptr || !sl_uciDeleteIn(kFn, cfg.p, section, nullptr)) return;
    sl_uciCommitFor(kFn, __LINE__, "network", cfg.p);
    // The list has been handed to the commit, so the guard is left with nothing to release.
    cfg.p = nullptr;
}

}  // namespace

extern "C" {

// Goes on past what it cannot find: a missing section, link or IP interface sets the result to -1,
// but the rest is still announced and deleted.
int sl_BridgeDel(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    ObjList* list = pxSldata->pxObjList;
    const uint32_t n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_BRIDGE);
    char bridgeObj[kText] = {0};
    if (sl_getObjName(list, SL_OBJ_BRIDGE, n, bridgeObj) != 0) return -1;
    // Tested before anything is changed, so a refused request leaves configuration and objects as
    // they were.
    if (strcmp(bridgeObj, "Device.Bridging.Bridge.1.") == 0) {
        SL_ERR("Deletion of Primary LAN Bridge (br-lan) is not Allowed");
        return sl_refuseObject(__func__, pxSldata, bridgeObj, kErrPrimaryBridge);
    }
    const int instance = sl_bridgeInstance(__func__, bridgeObj);
    char name[kText];
    // Must match the name sl_bridgeAdd gave the interface; instance 3 is "br-lan3".
    if (SL_FMT(name, sizeof name, "br-lan%d", instance) != 0) return -1;

    char section[kText] = {0};
    char entry[kText] = {0};
    int result = 0;
    // Without its section nothing is deleted from the configuration.
    if (sl_getUCISection(name, 0, section, entry) != 0 || !sl_checkSectionName(__func__, section)) {
        SL_ERR("No UCI section for bridge %s; nothing deleted from the configuration", name);
        // Both are emptied because the lookup may have filled them before the name check failed;
        // an empty entry also keeps the LAN connection entry out of the deletions below.
        section[0] = '\0';
        entry[0] = '\0';
        result = -1;
    } else {
        deleteSection(section);
    }

    char members[kText] = {0};
    sl_getBridgeMembers(nullptr, name, members);

    char link[kText] = {0};
    char ip[kText] = {0};
    // Climbs from the bridge to its Ethernet link and from there to the IP interface; without a
    // link there is nothing to climb from and ip stays empty.
    if (sl_findUpperLayerMapping(bridgeObj, SL_OBJ_ETH_LINK, link) != 0) {
        SL_ERR("Upper Layer Ethernet Link Object not found for %s", bridgeObj);
        link[0] = '\0';
        result = -1;
    } else {
        size_t len = strlen(link);
        // The next lookup and the deletion use the path with its final dot. The length test leaves
        // room for dot and terminator: at most 126 characters fit the 128 buffer.
        if (len > 0 && link[len - 1] != '.' && len + 1 < sizeof link) {
            link[len] = '.';
            link[len + 1] = '\0';
        }
        if (sl_findUpperLayerMapping(link, SL_OBJ_IP_IFACE, ip) != 0) {
            SL_ERR("Upper Layer IP Interface Object not found for %s", link);
            ip[0] = '\0';
            result = -1;
        }
    }

    char lower[kText] = {0};
    char addr[kText] = {0};
    char mask[kText] = {0};
    char l1[kText] = {0};
    {
        // Address, mask and lower layer are read now because the connection-down notification
        // carries them. The block releases the list before the notifications are sent.
        SlObjListGuard iface(sl_newWorkList(__func__, false));
        if (iface.p == nullptr) return -1;
        if (ip[0] != '\0') {
            sl_dbReadObject(iface.p, ip);
            VARN_GET_VALUE(iface.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_LOWERLAYERS, lower);
            VARN_GET_VALUE(iface.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, addr);
            VARN_GET_VALUE(iface.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, mask);
            if (lower[0] != '\0') sl_getL1Object(lower, l1);
        }
    }

    // Both notifications are sent even when a lookup failed, with empty texts for what was not
    // found.
    sl_sendConnDownNotification(pxSldata, section, name, ip, "IPv4", "Static", addr, mask, l1, 0, 0, -1);
    sl_sendBridgeModNotification(name, section, members, 0, SL_NOTIFY_OP_DEL);

    SlReply r(pxSldata->pxObjList, pxSldata->unSlId, __func__);
    // An empty path means its lookup failed, so no deletion is added for it.
    if (link[0] != '\0') r.add(link, VARN_OBJ_DELETE);
    if (ip[0] != '\0') r.add(ip, VARN_OBJ_DELETE);
    if (entry[0] != '\0') r.add(entry, VARN_OBJ_DELETE);
    // A failed add overrides everything; otherwise a -1 noted along the way is the answer, even
    // though the deletions are in the reply.
    return r.ok ? result : -1;
}

// Detaches the object above psObjName by adding a modification to the caller's list that empties
// its LowerLayers. 0 says such an upper object was found, -1 that there is none or an argument is
// null.
int sl_checkForUpperLayer(ObjList** ppxObjList, const char* psObjName, uint32_t unUpperObjId)
{
    if (ppxObjList == nullptr || psObjName == nullptr) return -1;
    char upper[kText] = {0};
    // Only the four upper types are searched; any other finds nothing.
    if (sl_findUpperLayerMappingExact(psObjName, unUpperObjId, upper) != 0) return -1;
    SL_DBG("Removing %s from %s.LowerLayer", psObjName, upper);
    ObjList* o = *ppxObjList != nullptr ? VARN_OBJECT_SET(*ppxObjList, upper, 0, VARN_OBJ_MODIFY) : nullptr;
    if (o == nullptr)
        SL_CRIT("VARN_OBJECT_SET failed for %s", upper);
    else
        VARN_PARAM_SET(o, "LowerLayers", "");
    return 0;
}

}  // extern "C"
