// Notification senders: each builds a parameter-only list, hands it to the host and releases it.
#include "sl_notify_send.h"

#include <string.h>

#include "sl_bridge.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_led.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_notify_record.h"
#include "sl_services.h"
#include "sl_tocall.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

// Notification ids as the host receives them in rec.unNotifyId. The senders below pick one from
// the operation or direction and from whether the connection is bridged, WAN, loopback or default.
// One call can send several ids in turn, so these numbers must match what the receivers expect.
enum : uint32_t {
    kIdDefaultLanUp = 0,
    kIdDefaultLanDown = 1,
    kIdDefaultWanUp = 2,
    kIdDefaultWanDown = 3,
    kIdWanAdd = 55,
    kIdWanDel = 56,
    kIdWanModify = 57,
    kIdWanUp = 73,
    kIdWanDown = 74,
    kIdIfaceDelete = 89,
    kIdDefaultWanChange = 89,
    kIdLoopbackUp = 95,
    kIdLoopbackDown = 96,
    kIdBridgedWanUp = 100,
    kIdBridgedWanDown = 101,
    kIdBridgedWanAdd = 102,
    kIdBridgedWanDel = 103,
    kIdVlanConfig = 114,
    kIdIPv6WanAdd = 122,
    kIdIPv6WanDel = 123,
    kIdBridgeAdd = 133,
    kIdBridgeDel = 134,
    kIdBridgeModify = 135,
    kIdBridgeUp = 136,
    kIdBridgeDown = 137,
    kIdMacClonePceRule = 157,
};

// Size of the text buffers below. The connection-type, bridge-name and bridge-members helpers are
// given no size, so shrinking this would let them write past a buffer without any sign at the
// call.
constexpr size_t kTextSize = 128;

// Lets senders accept null text: a null becomes "" before it reaches strcmp, a %s in a log line or
// a parameter value.
const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }
// Any non-zero value gives "1", so a flag passed as 2 still reads as set.
const char* flagText(unsigned b) { return b ? "1" : "0"; }

// The list and record of one sender; the list is released when the sender returns.
struct Notice {
    // Value-initialised, so record fields that no sender sets start as zero.
    SlNotifyRecord rec{};
    SlParamListGuard list;

    // Check ok() right after construction: add() and send() use the list without testing it. The
    // failure is logged under psFunc, the sender's own name, because __func__ here would name the
    // constructor.
    explicit Notice(const char* psFunc) : list(VARN_CREATE_PARAM())
    {
        if (list.p == nullptr) SL_LOG_AS(SL_LOG_ERROR, psFunc, "VARN_CREATE_PARAM() Failed");
        // The record borrows the list that the guard owns. Replacing list.p later would leave rec
        // pointing at the old list.
        rec.pxParams = list.p;
    }
    bool ok() const { return list.p != nullptr; }
    void add(const char* psName, const char* psValue) { VARN_PARAM_ONLY_SET(list.p, psName, orEmpty(psValue)); }
    // Can be called repeatedly on one Notice. Each call changes only the id and sends whatever the
    // list holds at that moment, so parameters added between two sends appear only in the later
    // one.
    int send(uint32_t unId)
    {
        rec.unNotifyId = unId;
        rec.unZero = 0;
        return pxSlToCall->sendNotify(&rec, 1);
    }
};

// The notification's "addrtype" value of a data-model address type.
const char* addrTypeText(const char* psAddrType, bool bWithAuto)
{
    // The result is either a literal or the argument itself, never a copy, so it lasts only as
    // long as psAddrType does. Unknown types pass through unchanged, and so does the Auto type
    // when bWithAuto is false.
    const char* t = orEmpty(psAddrType);
    if (strcmp(t, "X_KOMBEX_COM_PPPoE") == 0) return "PPPoE";
    if (strcmp(t, "X_KOMBEX_COM_PPPoA") == 0) return "PPPoA";
    if (strcmp(t, "X_KOMBEX_COM_Bridged") == 0) return "Bridged";
    if (bWithAuto && strcmp(t, "X_KOMBEX_COM_Auto") == 0) return "Auto";
    return t;
}

// Matches only the full data-model value. The plain text "Bridged" is not accepted here;
// sl_sendConnModNotification tests for that spelling itself.
bool isBridgedType(const char* psAddrType) { return strcmp(orEmpty(psAddrType), "X_KOMBEX_COM_Bridged") == 0; }

// Only the three-character prefix counts: "br-lan" is a bridge device, "br0" is not, and a null
// name is not.
bool isBridgeIface(const char* psIfname) { return strncmp(orEmpty(psIfname), "br-", 3) == 0; }

// The WAN mode of the connection's L1 object; the loopback has its own.
void connType(bool bLoopback, const char* psL1Object, ObjList* pxObjList, char* psOut)
{
    if (bLoopback) {
        // sizeof counts the terminating zero, so nine bytes are written and psOut must hold at
        // least that many.
        memcpy(psOut, "LOOPBACK", sizeof "LOOPBACK");
        return;
    }
    sl_getConnectionType(orEmpty(psL1Object), pxObjList, psOut);
}

// "vlanid", "bridge_connname" and "bridge_members" of a bridged connection. -1 when the id
// cannot be formatted.
int addBridgedPart(const char* psFunc, Notice& n, const char* psConnIfname, int32_t nVLANId)
{
    // Twelve bytes fit the longest positive int32_t, 2147483647, which is ten digits plus the
    // terminator.
    char sVLANId[12] = {0};
    // An id of 0 or below skips the formatting and goes out as an empty "vlanid", not as "0".
    if (nVLANId > 0 && SL_FMT_AS(psFunc, sVLANId, sizeof sVLANId, "%d", nVLANId) != 0) return -1;
    char sBridge[kTextSize] = {0};
    char sMembers[kTextSize] = {0};
    sl_getBridgeName(orEmpty(psConnIfname), sBridge, sMembers);
    n.add("vlanid", sVLANId);
    n.add("bridge_connname", sBridge);
    n.add("bridge_members", sMembers);
    return 0;
}

}  // namespace

extern "C" {

// Simplest form of a sender: one parameter, one send, and the host's result handed back. The guard
// in Notice releases the list on every return path.
int sl_sendIfaceDeleteNotification(const char* psConnIfname)
{
    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("conn_ifname", psConnIfname);
    SL_INFO("-------------- [NW SL]: Sent NOTIFY_IFACE_DELETE [Id:%d]-----------\n", kIdIfaceDelete);
    int rc = n.send(kIdIfaceDelete);
    if (rc != 0) SL_ERR("NOTIFY_IFACE_DELETE Failed for %s\n", orEmpty(psConnIfname));
    return rc;
}

int sl_sendAddRemMACClonePCERule(uint8_t bEnable)
{
    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("enable", flagText(bEnable));
    SL_INFO("-------------- [NW SL]: Sent NOTIFY_MACCLONE_PCE_RULE [Id:%d]-----------\n", kIdMacClonePceRule);
    int rc = n.send(kIdMacClonePceRule);
    if (rc != 0) SL_ERR("NOTIFY_MACCLONE_PCE_RULE Failed for Enable:%d\n", bEnable);
    return rc;
}

// Works in three steps: read the new default WAN's status from the database, set the LED from it,
// then send the change. The LED is set before the notification list is created, so it has already
// been updated if that creation fails and -1 is returned.
int sl_sendDefWANChangeNotification(const char* psOldConnName, const char* psOldConnIfname,
                                    const char* psOldMappingObj, const char* psNewConnName,
                                    const char* psNewConnIfname, const char* psNewMappingObj)
{
    SL_DBG("sOldDefWANUCI:%s sOldDefWANName:%s sOldDefWANMappingObj:%s sNewDefWANUCI:%s sNewDefWANName:%s "
           "sNewDefWANMappingObj:%s\n",
           orEmpty(psOldConnName), orEmpty(psOldConnIfname), orEmpty(psOldMappingObj), orEmpty(psNewConnName),
           orEmpty(psNewConnIfname), orEmpty(psNewMappingObj));
    char sStatus[kTextSize] = {0};
    {
        // The inner scope releases the object list before the notification is built; only sStatus
        // is carried out of it.
        SlObjListGuard list(sl_newWorkList(__func__, false));
        if (list.p == nullptr) return -1;
        sl_dbReadFiltered(list.p, orEmpty(psNewMappingObj), "Status", SL_DB_ANY);
        VARN_GET_VALUE(list.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_STATUS, sStatus);
        SL_DBG("sNewDefWANStatus: %s\n", sStatus);
    }
    // Only the exact text "Up" counts as connected. Any other status, including an empty one,
    // takes the else branch, which passes no interface name.
    if (strcmp(sStatus, "Up") == 0)
        sl_controlInternetLED(psNewConnIfname, 0);
    else
        sl_controlInternetLED(nullptr, 1);

    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("old_connname", psOldConnName);
    n.add("old_conn_ifname", psOldConnIfname);
    n.add("old_mappingobj", psOldMappingObj);
    n.add("new_connname", psNewConnName);
    n.add("new_conn_ifname", psNewConnIfname);
    n.add("new_mappingobj", psNewMappingObj);
    n.add("new_wanstatus", sStatus);
    SL_INFO("-------------- [NW SL]: Sent NOTIFY_DEFAULT_WAN_CHANGE [Id:%d]-----------\n", kIdDefaultWanChange);
    // The host's result is dropped: 0 from this function means the notification was handed over,
    // not that the host accepted it.
    n.send(kIdDefaultWanChange);
    return 0;
}

// The id is always formatted, so 0 is sent as "0", unlike the bridged senders, which leave it
// empty. A formatting failure returns before anything is sent, and the host's own result is not
// passed on.
int sl_sendVLANAddRemNotification(int32_t nVLANId, uint8_t bAdded, const char* psBaseIface, const char* psIfaceType,
                                  const char* psIfaceMode)
{
    Notice n(__func__);
    if (!n.ok()) return -1;
    char sVLANId[10];
    if (SL_FMT(sVLANId, sizeof sVLANId, "%d", nVLANId) != 0) return -1;
    n.add("iface_name", psBaseIface);
    n.add("iface_type", psIfaceType);
    n.add("iface_mode", psIfaceMode);
    n.add("status", flagText(bAdded));
    n.add("iface_vlanid", sVLANId);
    SL_INFO("-------------- [NW SL]: Sent NOTIFY_VLAN_CONFIG [Id:%d]-----------\n", kIdVlanConfig);
    n.send(kIdVlanConfig);
    return 0;
}

int sl_sendBridgeModNotification(const char* psBridgeConnName, const char* psNetwork, const char* psMembers,
                                 int bDefaultLanBridge, uint32_t nOper)
{
    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("bridge_connname", psBridgeConnName);
    // The operation decides what psNetwork means. For a modify it carries the old member list and
    // is sent beside the new one; otherwise it is the bridge's network. Receivers therefore see
    // different parameter names for a modify than for an add or delete.
    if (nOper == SL_NOTIFY_OP_MOD) {
        n.add("old_bridge_members", psNetwork);
        n.add("new_bridge_members", psMembers);
    } else {
        n.add("bridge_network", psNetwork);
        n.add("bridge_members", psMembers);
    }
    n.add("default_lan_bridge", flagText(bDefaultLanBridge != 0));
    switch (nOper) {
    case SL_NOTIFY_OP_ADD:
        SL_INFO("---------------------- [NW SL]: Sent NOTIFY_BRIDGE_ADD [Id:%d] ----------------------\n",
                kIdBridgeAdd);
        return n.send(kIdBridgeAdd);
    case SL_NOTIFY_OP_DEL:
        SL_INFO("---------------------- [NW SL]: Sent NOTIFY_BRIDGE_DEL [Id:%d] ----------------------\n",
                kIdBridgeDel);
        return n.send(kIdBridgeDel);
    case SL_NOTIFY_OP_MOD:
        SL_INFO("---------------------- [NW SL]: Sent NOTIFY_BRIDGE_MODIFY [Id:%d] ----------------------\n",
                kIdBridgeModify);
        return n.send(kIdBridgeModify);
    default:
        // An unknown operation is noticed only after the list is filled, but nothing has been sent
        // by then and the guard releases the list.
        SL_ERR("Unknown bridge operation %u\n", nOper);
        return -1;
    }
}

// Fills one list and sends it up to twice: first the plain WAN notification, then the IPv6 one. A
// routed add with IPv6 and link enabled sends 55, then 122; with bSkipFirstSend set it sends only
// 122. The second send's result replaces the first's.
int sl_sendConnModNotification(SlData* pxSldata, ObjList* pxObjList, const char* psConnName,
                               const char* psOldConnIfname, const char* psConnIfname, const char* psL1Object,
                               const char* psMappingObj, const char* psAddrType, uint8_t bDefaultWAN,
                               uint8_t bIPv6Enable, uint8_t bSkipFirstSend, int32_t nOper, uint8_t bLinkEnabled)
{
    char sConnType[kTextSize] = {0};
    connType(false, psL1Object, pxObjList, sConnType);

    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("connname", psConnName);
    // A modify names the device before and after the change and leaves out "default_wan"; add and
    // delete carry a single name and that flag.
    if (nOper == SL_NOTIFY_OP_MOD) {
        n.add("old_conn_ifname", psOldConnIfname);
        n.add("new_conn_ifname", psConnIfname);
    } else {
        n.add("conn_ifname", psConnIfname);
        n.add("default_wan", flagText(bDefaultWAN));
    }
    n.add("conntype", sConnType);
    n.add("mappingobj", psMappingObj);
    n.add("addrtype", addrTypeText(psAddrType, false));

    // Both the data-model value and the short "Bridged" count here, so callers may pass either
    // form.
    const bool bBridged = isBridgedType(psAddrType) || strcmp(orEmpty(psAddrType), "Bridged") == 0;
    int nResult = 0;
    // Holds back only this first notification; the IPv6 part further down does not look at this
    // flag.
    if (!bSkipFirstSend) {
        if (nOper == SL_NOTIFY_OP_ADD) {
            if (bBridged) {
                SL_INFO("---------------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_ADD [Id:%d] ----------------------\n",
                        kIdBridgedWanAdd);
                nResult = n.send(kIdBridgedWanAdd);
            } else {
                SL_INFO("---------------------- [NW SL]: Sent NOTIFY_WAN_ADD [Id:%d] ----------------------\n",
                        kIdWanAdd);
                nResult = n.send(kIdWanAdd);
            }
        } else if (nOper == SL_NOTIFY_OP_MOD) {
            SL_INFO("---------------------- [NW SL]: Sent NOTIFY_WAN_MODIFY [Id:%d] ----------------------\n",
                    kIdWanModify);
            nResult = n.send(kIdWanModify);
        } else if (nOper == SL_NOTIFY_OP_DEL) {
            if (bBridged) {
                SL_INFO("---------------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_DEL [Id:%d] ----------------------\n",
                        kIdBridgedWanDel);
                nResult = n.send(kIdBridgedWanDel);
            } else {
                // dns_notify gets the record directly, before send() would fill in the id, so the
                // id has to be set by hand first. Only a routed delete passes through here, which
                // is why pxSldata matters for that case.
                n.rec.unNotifyId = kIdWanDel;
                dns_notify(pxSldata, &n.rec);
                SL_INFO("---------------------- [NW SL]: Sent NOTIFY_WAN_DEL [Id:%d] ----------------------\n",
                        kIdWanDel);
                nResult = n.send(kIdWanDel);
            }
        }
    }
    SL_DBG("bIPv6Enable:%d bLinkEnabled:%d\n", bIPv6Enable, bLinkEnabled);
    // Both flags are needed. Add and delete have IPv6 ids of their own, while a modify uses
    // kIdWanModify again, so a modify that did not skip the first send goes out twice with id 57.
    if (bIPv6Enable && bLinkEnabled) {
        if (nOper == SL_NOTIFY_OP_ADD)
            nResult = n.send(kIdIPv6WanAdd);
        else if (nOper == SL_NOTIFY_OP_DEL)
            nResult = n.send(kIdIPv6WanDel);
        else if (nOper == SL_NOTIFY_OP_MOD)
            nResult = n.send(kIdWanModify);
    }
    return nResult;
}

// One Notice serves every send of the call. A routed default WAN sends 74, then 3; a default LAN
// on "br-lan" sends 1, then 137; "lo" outside a WAN sends only 96. Host results are dropped, so -1
// comes only from failures before the first send.
int sl_sendConnDownNotification(SlData* pxSldata, const char* psConnName, const char* psConnIfname,
                                const char* psMappingObj, const char* psFamily, const char* psAddrType,
                                const char* psIpAddr, const char* psSubnetMask, const char* psL1Object, uint8_t bWAN,
                                uint8_t bDefaultConn, int32_t nVLANId)
{
    SL_DBG("ConnName:%s sConnIfname:%s sMappingObjName:%s sAddrType:%s sIpAddr:%s sSubnetmask:%s sL1Object:%s "
           "bGroup:%d bDefaultConn:%d",
           orEmpty(psConnName), orEmpty(psConnIfname), orEmpty(psMappingObj), orEmpty(psAddrType),
           orEmpty(psIpAddr), orEmpty(psSubnetMask), orEmpty(psL1Object), bWAN, bDefaultConn);
    // A null name becomes "", which is neither the loopback nor a bridge device, so the tests
    // below need no null check.
    const char* ifname = orEmpty(psConnIfname);
    const bool bLoopback = strcmp(ifname, "lo") == 0;
    const bool bBridged = isBridgedType(psAddrType);
    char sConnType[kTextSize] = {0};
    connType(bLoopback, psL1Object, nullptr, sConnType);

    Notice n(__func__);
    if (!n.ok()) return -1;
    n.add("connname", psConnName);
    n.add("conn_ifname", ifname);
    n.add("conntype", sConnType);
    n.add("mappingobj", psMappingObj);
    n.add("addrtype", addrTypeText(psAddrType, true));
    // Runs before any send, so a VLAN id that cannot be formatted means no notification at all.
    if (bBridged && addBridgedPart(__func__, n, ifname, nVLANId) != 0) return -1;
    n.add("defconn", flagText(bDefaultConn));
    n.add("family", psFamily);
    n.add("ipaddr", psIpAddr);
    n.add("subnetmask", psSubnetMask);

    if (bWAN) {
        if (!bBridged) {
            // The id must be in the record before dns_notify sees it; send() sets the same id
            // again afterwards.
            n.rec.unNotifyId = kIdWanDown;
            dns_notify(pxSldata, &n.rec);
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_WAN_DOWN [Id:%d Name:%s]-----------\n", kIdWanDown, ifname);
            n.send(kIdWanDown);
        } else {
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_DOWN [Id:%d Name:%s]-----------\n",
                    kIdBridgedWanDown, ifname);
            n.send(kIdBridgedWanDown);
        }
        // The WAN path ends here for a connection that is not the default, leaving the LED
        // untouched.
        if (!bDefaultConn) return 0;
        if (!bBridged) {
            sl_controlInternetLED(nullptr, 1);
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_DEFAULT_WAN_DOWN [Id:%d Name:%s] -----------\n",
                    kIdDefaultWanDown, ifname);
            n.send(kIdDefaultWanDown);
        } else {
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_DOWN [Id:%d Name:%s]-----------\n",
                    kIdBridgedWanDown, ifname);
            n.send(kIdBridgedWanDown);
        }
        return 0;
    }

    // Tested only outside the WAN path. The early return keeps the loopback from also sending the
    // default-LAN or bridge notifications.
    if (bLoopback) {
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_LOOPBACK_DOWN [Id:%d Name:%s] -----------\n", kIdLoopbackDown,
                ifname);
        n.send(kIdLoopbackDown);
        return 0;
    }
    if (bDefaultConn) {
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_DEFAULT_LAN_DOWN [Id:%d Name:%s] -----------\n",
                kIdDefaultLanDown, ifname);
        n.send(kIdDefaultLanDown);
    }
    // The bridge details join the same list after the default-LAN send, so only NOTIFY_BRIDGE_DOWN
    // carries them. A default LAN on a bridge device sends both notifications.
    if (isBridgeIface(ifname)) {
        SlObjListGuard bridges(sl_readWorkList(__func__, "Device.Bridging.Bridge.", false));
        if (bridges.p == nullptr) return 0;
        char sMembers[kTextSize] = {0};
        sl_getBridgeMembers(bridges.p, ifname, sMembers);
        n.add("BridgeMembers", sMembers);
        char sType[kTextSize] = {0};
        // "BridgeType" is left out when the lookup fails; the notification is still sent without
        // it.
        if (sl_getBridgeTypeByBrName(bridges.p, ifname, kTextSize, sType) == 0) n.add("BridgeType", sType);
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGE_DOWN [Id:%d Name:%s] -----------\n", kIdBridgeDown,
                ifname);
        n.send(kIdBridgeDown);
    }
    return 0;
}

// Mirrors the down sender, but the interface name and address values come from the request's own
// parameters. A routed default WAN sends 73, then 2; a default LAN on "br-lan" sends 0, then 136.
// Loopback, bridge and connection type all depend on the name, so it is looked up first.
int sl_sendConnUpNotification(SlData* pxSldata, const char* psMappingObj, const char* psFamily,
                              const char* psAddrType, const char* psSubnetMask, const char* psL1Object, uint8_t bWAN,
                              uint8_t bDefaultConn, int32_t nVLANId)
{
    SL_DBG("sMappingObjName:%s sAddrType:%s sSubnetMask:%s sL1Object:%s bGroup:%d bDefaultConn:%d",
           orEmpty(psMappingObj), orEmpty(psAddrType), orEmpty(psSubnetMask), orEmpty(psL1Object), bWAN,
           bDefaultConn);
    char sConnIfname[kTextSize] = {0};
    bool bLoopback = false;
    ParamList* pxNotifyParams = pxSldata != nullptr ? pxSldata->pxNotifyParams : nullptr;
    // The walk ends every parameter within its fields before the list is copied below.
    sl_boundParams(pxNotifyParams);
    if (pxNotifyParams != nullptr && pxNotifyParams->xLink.pxNext != nullptr) {
        // The list is circular and ends at its own anchor, hence the comparison with the anchor
        // instead of null. There is no early exit, so with several "conn_ifname" entries the last
        // one is kept.
        for (VarnLink* l = pxNotifyParams->xLink.pxNext; l != &pxNotifyParams->xLink; l = l->pxNext) {
            ParamList* p = VARN_PARAM_OF(l);
            if (strcmp(p->sParamName, "conn_ifname") != 0) continue;
            SL_COPY(sConnIfname, sizeof sConnIfname, p->sParamValue);
            SL_DBG("sConnIfname:%s\n", sConnIfname);
            if (strcmp(p->sParamValue, "lo") == 0) bLoopback = true;
        }
    }
    char sConnType[kTextSize] = {0};
    connType(bLoopback, psL1Object, nullptr, sConnType);

    const bool bBridgeIface = isBridgeIface(sConnIfname);
    // Declared outside the if because the bridge type is looked up in this same list near the end
    // of the function.
    SlObjListGuard bridges(nullptr);
    char sMembers[kTextSize] = {0};
    if (bBridgeIface) {
        bridges.p = sl_readWorkList(__func__, "Device.Bridging.Bridge.", false);
        // Bridge data is read before the notification is built, so a failed read returns with
        // nothing sent.
        if (bridges.p == nullptr) return -1;
        sl_getBridgeMembers(bridges.p, sConnIfname, sMembers);
    }

    Notice n(__func__);
    if (!n.ok()) return -1;
    SL_DBG("sConnectionType:%s MappingObjName:%s sAddrType:%s\n", sConnType, orEmpty(psMappingObj),
           orEmpty(psAddrType));
    // Brings in "conn_ifname" and the address values, which is why this sender does not add them
    // itself as the down sender does.
    if (pxNotifyParams != nullptr) varn_copyParamList(n.list.p, pxNotifyParams);
    n.add("family", psFamily);
    n.add("subnetmask", psSubnetMask);
    n.add("conntype", sConnType);
    n.add("mappingobj", psMappingObj);
    n.add("addrtype", addrTypeText(psAddrType, true));
    const bool bBridged = isBridgedType(psAddrType);
    if (bBridged && addBridgedPart(__func__, n, sConnIfname, nVLANId) != 0) return -1;
    n.add("defconn", flagText(bDefaultConn));

    if (bWAN) {
        if (!bBridged) {
            n.rec.unNotifyId = kIdWanUp;
            dns_notify(pxSldata, &n.rec);
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_WAN_UP [Id:%d Name:%s] -----------\n", kIdWanUp, sConnIfname);
            n.send(kIdWanUp);
        } else {
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_UP [Id:%d Name:%s] -----------\n",
                    kIdBridgedWanUp, sConnIfname);
            n.send(kIdBridgedWanUp);
        }
        // Everything below in this branch is for the default connection only: the LED is set with
        // the interface name, then a second notification follows.
        if (!bDefaultConn) return 0;
        sl_controlInternetLED(sConnIfname, 0);
        if (!bBridged) {
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_DEFAULT_WAN_UP [Id:%d Name:%s] -----------\n",
                    kIdDefaultWanUp, sConnIfname);
            n.send(kIdDefaultWanUp);
        } else {
            SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_UP [Id:%d Name:%s] -----------\n",
                    kIdBridgedWanUp, sConnIfname);
            n.send(kIdBridgedWanUp);
        }
        return 0;
    }

    if (bLoopback) {
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_LOOPBACK_UP [Id:%d Name:%s] -----------\n", kIdLoopbackUp,
                sConnIfname);
        n.send(kIdLoopbackUp);
        return 0;
    }
    if (bDefaultConn) {
        n.rec.unNotifyId = kIdDefaultLanUp;
        // Called before "ULAPrefix" is added, so dns_notify sees the list without it, while the
        // default-LAN send below includes it when the prefix is valid.
        dns_notify(pxSldata, &n.rec);
        SlObjListGuard ip(VARN_CREATE_OBJ());
        // Failing to read the prefix is not fatal: NOTIFY_DEFAULT_LAN_UP still goes out, just
        // without "ULAPrefix".
        if (ip.p == nullptr) {
            SL_ERR("ObjList Creation failed\n");
        } else {
            sl_dbReadObject(ip.p, "Device.IP.");
            char sULAPrefix[kTextSize] = {0};
            VARN_GET_VALUE(ip.p, SL_OBJ_IP, 0, SL_IP_ULAPREFIX, sULAPrefix);
            SL_DBG("ULAPrefix: %s\n", sULAPrefix);
            char sAddr[kTextSize] = {0};
            uint32_t unLen = 0;
            char sPrefix[kTextSize] = {0};
            if (sl_validateIPv6Addr(sULAPrefix, sAddr, &unLen) == 1) {
                // The LAN prefix is always announced as a /64, whatever length came back in unLen.
                // With sAddr "fd12:3456:789a::" the value sent is "fd12:3456:789a::/64".
                if (SL_FMT(sPrefix, sizeof sPrefix, "%s/64", sAddr) == 0) n.add("ULAPrefix", sPrefix);
            } else {
                SL_ERR("Invalid ULAPrefix value [%s]\n", sULAPrefix);
            }
        }
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_DEFAULT_LAN_UP [Id:%d Name:%s] -----------\n", kIdDefaultLanUp,
                sConnIfname);
        n.send(kIdDefaultLanUp);
    }
    // sMembers was filled earlier under this same condition, and bridges.p is known to be non-null
    // because a failed read has already returned.
    if (bBridgeIface) {
        n.add("BridgeMembers", sMembers);
        char sType[kTextSize] = {0};
        if (sl_getBridgeTypeByBrName(bridges.p, sConnIfname, kTextSize, sType) == 0)
            n.add("BridgeType", sType);
        else
            SL_DBG("Unbale to get Bridge Type\n");
        SL_INFO("-------------- [NW SL]: Sent NOTIFY_BRIDGE_UP [Id:%d Name:%s] -----------\n", kIdBridgeUp,
                sConnIfname);
        n.send(kIdBridgeUp);
    }
    return 0;
}

}  // extern "C"
