// The WAN connection delete. Everything is read and every name that reaches a deletion, the MAC
// pool or a notification is checked before the first change; then the connection leaves its
// bridge, loses its sections and interfaces, hands the default WAN on, and the host and the
// services are told. The reply gets the objects that go or change with the connection.
#include <string.h>

#include "dolv.h"
#include "sl_bridge.h"
#include "sl_lan_modify.h"
#include "sl_checks.h"
#include "sl_conninfo.h"
#include "sl_defroute.h"
#include "sl_defwan.h"
#include "sl_delete.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_led.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_notify_record.h"
#include "sl_notify_send.h"
#include "sl_reply.h"
#include "sl_ripd.h"
#include "sl_stale.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"
#include "sl_wan_common.h"
#include "sl_wan_iface.h"

namespace {

// Every step logs under the delete's own name.
constexpr const char* kFn = "sl_WANDel";
constexpr size_t kText = 128;
constexpr uint32_t kNotifyAutoWanStatus = 88;

void valueOf(ObjList* list, uint16_t objId, uint32_t instance, uint16_t paramId, char* out)
{
    memset(out, 0, kText);
    VARN_GET_VALUE(list, objId, instance, paramId, out);
}

struct WanDel {
    SlData* sd = nullptr;
    bool autoWAN = false;
    char ipObj[kText] = {0};

    // The connection.
    char ifname[kText] = {0};
    char lower[kText] = {0};
    char addrType[kText] = {0};
    char ipAddr[kText] = {0};
    char mask[kText] = {0};
    char prefix[kText] = {0};
    char l1[kText] = {0};
    uint8_t linkEn = 0;
    uint8_t vlan = 0;
    int32_t vlanId = -1;
    char vlanType[kText] = {0};
    uint8_t macvlan = 0;
    char base[kText] = {0};
    uint8_t clone = 0;
    char mac[32] = {0};
    // The hardware inventory, read once for the connection lookup and the notification.
    SlObjListGuard vendor{nullptr};
    char section[kText] = {0};
    char sectionV6[kText] = {0};
    char entry[kText] = {0};
    bool ipv6 = false;

    // The bridge a bridged connection leaves.
    bool bridged = false;
    char bridgeObj[kText] = {0};
    char bridgeName[kText] = {0};
    const char* bridgeSection = "";
    bool primaryBridge = false;
    char newIfnames[kText] = {0};
    char newMembers[kText] = {0};
    uint32_t bridgeType = SL_BRIDGE_LAN;
    bool bridgeAddrKnown = false;
    char bridgeAddrObj[256] = {0};
    char bridgeAddr[kText] = {0};
    char bridgeMask[kText] = {0};

    // The default WAN and who takes it.
    bool isDefault = false;
    char succObj[kText] = {0};
    char succName[kText] = {0};
    char succSection[kText] = {0};
    char succEntry[kText] = {0};
};

bool isTrueText(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }

// The IP interface to delete: the one dispatched, else the request's last; -1 for the default LAN.
int findInterface(WanDel& w, SlObjListGuard& conn)
{
    ObjList* last = nullptr;
    bool lan = false;
    sl_forEachObj(w.sd->pxObjList, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        if (sl_pathEquals(o->sObjName, "Device.IP.Interface.1.") == 1) {
            lan = true;
            return false;
        }
        last = o;
        return true;
    });
    ObjList* target = sl_dispatchedOf(w.sd, SL_OBJ_IP_IFACE);
    if (target == nullptr) target = last;
    if (lan) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Deleting Default LAN Interface is not Allowed");
        return -1;
    }
    if (target == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "pxIPObjList is NULL");
        return -1;
    }
    if (sl_copyWithDot(kFn, w.ipObj, sizeof w.ipObj, target->sObjName) != 0) return -1;
    conn.p = sl_newWorkList(kFn, false);
    if (conn.p == nullptr) return -1;
    sl_dbReadObject(conn.p, w.ipObj);
    return 0;
}

// Where the bridged connection's bridge stands once it is gone; nothing is changed yet.
int readBridge(WanDel& w)
{
    char port[kText] = {0};
    if (sl_getObjName(w.sd->pxObjList, SL_OBJ_BRIDGE_PORT, 1, port) != 0) port[0] = '\0';
    memcpy(w.bridgeObj, port, sizeof port);
    if (char* at = strstr(w.bridgeObj, "Port")) *at = '\0';
    if (!sl_readDbValue(kFn, w.bridgeObj, "X_KOMBEX_COM_Name", SL_OBJ_BRIDGE, SL_BRIDGE_NAME, w.bridgeName)) return -1;
    // The bridge's section is its name behind "br-".
    w.bridgeSection = strncmp(w.bridgeName, "br-", 3) == 0 ? w.bridgeName + 3 : "";
    if (!sl_checkSectionName(kFn, w.bridgeSection)) return -1;
    w.primaryBridge = strcmp(w.bridgeName, "br-lan") == 0;

    char ifnames[kText] = {0};
    if (sl_getLANIfaceName(nullptr, w.vendor.p, w.bridgeName, ifnames) == -2) return -1;
    if (sl_updateLANIfaceName(ifnames, w.ifname, 2, sizeof w.newIfnames, w.newIfnames) != 0) return -1;
    memcpy(w.newMembers, w.newIfnames, sizeof w.newMembers);
    sl_replaceCharInStr(w.newMembers, ' ', ',');
    if (w.primaryBridge) return 0;

    if (sl_getBridgeType(w.newMembers, &w.bridgeType) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unable to get Bridge Type");
        w.bridgeType = SL_BRIDGE_LAN;
    }
    char ipObj[kText] = {0};
    if (sl_getMappingIPObjName(w.bridgeName, ipObj) != 0) return 0;
    char withDot[kText];
    if (sl_copyWithDot(kFn, withDot, sizeof withDot, ipObj) != 0) return -1;
    if (SL_FMT_AS(kFn, w.bridgeAddrObj, sizeof w.bridgeAddrObj, "%sIPv4Address.1.", withDot) != 0) return -1;
    w.bridgeAddrKnown = true;
    if (w.bridgeType == SL_BRIDGE_WAN) {
        memcpy(w.bridgeAddr, "0.0.0.0", sizeof "0.0.0.0");
        memcpy(w.bridgeMask, "0.0.0.0", sizeof "0.0.0.0");
        return 0;
    }
    SlObjListGuard addr(sl_newWorkList(kFn, false));
    if (addr.p == nullptr) return -1;
    sl_dbReadObject(addr.p, w.bridgeAddrObj);
    valueOf(addr.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, w.bridgeAddr);
    valueOf(addr.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, w.bridgeMask);
    if (w.bridgeAddr[0] == '\0' || strcmp(w.bridgeAddr, "0.0.0.0") == 0)
        sl_selectNextBrIP(w.bridgeName, w.bridgeAddr, w.bridgeMask, kText, kText);
    return 0;
}

// The connection that takes the default WAN over, when there is one; nothing is changed yet.
int readSuccessor(WanDel& w)
{
    char defObj[kText] = {0};
    if (sl_getDefaultWANObjName(sizeof defObj, defObj) != 0 || sl_pathEquals(defObj, w.ipObj) != 1) return 0;
    w.isDefault = true;
    if (sl_getLastWANConnection(w.ipObj, w.succObj) == -1) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "No more WAN Connection left on device");
        w.succObj[0] = '\0';
        return 0;
    }
    SlObjListGuard succ(sl_newWorkList(kFn, false));
    if (succ.p == nullptr) return -1;
    sl_dbReadObject(succ.p, w.succObj);
    valueOf(succ.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_NAME, w.succName);
    if (sl_getUCISection(w.succName, 1, w.succSection, w.succEntry) != 0) w.succSection[0] = '\0';
    if (!sl_checkIfName(kFn, w.succName)) return -1;
    if (w.succSection[0] != '\0' && !sl_checkSectionName(kFn, w.succSection)) return -1;
    return 0;
}

// Everything the delete works with; 0 when it may go ahead, else its result.
int prepare(WanDel& w)
{
    SlObjListGuard conn(nullptr);
    int rc = findInterface(w, conn);
    if (rc != 0) return rc;
    valueOf(conn.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_NAME, w.ifname);
    valueOf(conn.p, SL_OBJ_IP_IFACE, 0, SL_IPIF_LOWERLAYERS, w.lower);
    valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRTYPE, w.addrType);
    valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, w.ipAddr);
    valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, w.mask);
    valueOf(conn.p, SL_OBJ_IPV6ADDR, 1, SL_IPV6_PREFIX, w.prefix);

    // Should the read fail, each step reads its own.
    w.vendor.p = sl_readWorkList(kFn, "Device.X_KOMBEX_COM_NwHardware.", false);
    rc = sl_getConnInfoFromDBConfig(w.lower, 2, w.vendor.p, w.l1, &w.linkEn, &w.vlan, &w.vlanId, w.vlanType, &w.macvlan,
                                    w.base, &w.clone, w.mac);
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "sl_getConnInfoFromDBConfig() returned failure, skipping deletion of %s",
                  w.ifname);
        return rc;
    }
    if (sl_getUCISection(w.ifname, 1, w.section, w.entry) != 0) w.section[0] = w.entry[0] = '\0';
    // An empty section is not deleted; any other must be a section name.
    if (!sl_checkIfName(kFn, w.ifname)) return -1;
    if (w.section[0] != '\0') {
        if (!sl_checkSectionName(kFn, w.section)) return -1;
        if (SL_FMT_AS(kFn, w.sectionV6, sizeof w.sectionV6, "%sv6", w.section) != 0) return -1;
    }

    w.bridged = strcmp(w.addrType, "X_KOMBEX_COM_Bridged") == 0;
    if (w.bridged && readBridge(w) != 0) return -1;
    char v6[kText];
    if (!sl_readDbValue(kFn, w.ipObj, "IPv6Enable", SL_OBJ_IP_IFACE, SL_IPIF_IPV6ENABLE, v6)) return -1;
    w.ipv6 = isTrueText(v6);
    if (!w.autoWAN && readSuccessor(w) != 0) return -1;
    return 0;
}

// The connection leaves its bridge (its dummy VLAN with it).
void leaveBridge(WanDel& w)
{
    if (!w.vlan) {
        int32_t id = w.vlanId;
        if (dolv_validateVLAN(w.base, &id) == 0 && id != -1)
            sl_addRemVLANInterface(w.base, id, "8021q", 1, w.macvlan, 0, w.linkEn);
    }
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return;
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) {
        varn_delConf(list);
        return;
    }
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", w.bridgeSection, 1, kText, 1);
    if (!w.primaryBridge) {
        UCI_VERIFY_SET(d, "ipaddr", w.bridgeAddr, 1, 16, 1);
        UCI_VERIFY_SET(d, "netmask", w.bridgeMask, 1, 16, 1);
    }
    if (w.newIfnames[0] == '\0') {
        UCI_VERIFY_SET(d, "bridge_empty", "1", 0, 2, 1);
        UciConfigData* del = varn_addUCIConfigData(list);
        // Without its option pair the delete would take the bridge section.
        if (del != nullptr && sl_uciDelEntryFor(kFn, __LINE__, del, "network", w.bridgeSection, "ifname") != 0) {
            varn_delConf(list);
            return;
        }
    } else {
        UCI_VERIFY_SET(d, "bridge_empty", "0", 0, 2, 1);
        UCI_VERIFY_SET(d, "ifname", w.newIfnames, 0, kText, 1);
    }
    sl_uciCommitFor(kFn, __LINE__, "network", list);
}

// The successor gets the default route and the host, RIP and the LED hear of it.
void handOver(WanDel& w)
{
    if (w.succSection[0] != '\0') sl_setSectionMetricFor(kFn, __LINE__, w.succSection, "0");
    sl_sendDefWANChangeNotification(w.section, w.ifname, w.ipObj, w.succSection, w.succName, w.succObj);
    ripd_modifyIf(w.sd, w.succName);
}

// The Internet LED follows the new default WAN.
void followLED(WanDel& w)
{
    char status[kText] = {0};
    if (w.succObj[0] != '\0' &&
        !sl_readDbValue(kFn, w.succObj, "Status", SL_OBJ_IP_IFACE, SL_IPIF_STATUS, status))
        status[0] = '\0';
    if (strcmp(status, "Up") == 0)
        sl_controlInternetLED(w.succName, 0);
    else
        sl_controlInternetLED(nullptr, 1);
}

// NOTIFY_NETWORK_AUTOWAN_AUTOWAN_STATUS: the AutoWAN connection of the mode is gone.
void autoWanStatus(WanDel& w)
{
    char mode[kText] = {0};
    sl_getConnectionType(w.l1, w.vendor.p, mode);
    SlParamListGuard list(VARN_CREATE_PARAM());
    if (list.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "VARN_CREATE_PARAM() Failed");
        return;
    }
    VARN_PARAM_ONLY_SET(list.p, "mode", mode);
    VARN_PARAM_ONLY_SET(list.p, "enable", "0");
    SlNotifyRecord rec{};
    rec.unNotifyId = kNotifyAutoWanStatus;
    rec.pxParams = list.p;
    pxSlToCall->sendNotify(&rec, 1);
    SL_LOG_AS(SL_LOG_DEBUG, kFn,
              "---------------------- [NW SL]: Sent NOTIFY_NETWORK_AUTOWAN_AUTOWAN_STATUS [Id:%d] ----------------------",
              kNotifyAutoWanStatus);
}

// A static IPv6 connection's address on the LAN goes with it.
void removeLanIPv6(WanDel& w)
{
    if (w.prefix[0] == '\0' || sl_isIPv6Conn(w.ifname) != 1 || strcmp(w.addrType, "Static") != 0) return;
    char addr[kText];
    if (SL_FMT_AS(kFn, addr, sizeof addr, "%s1/64", w.prefix) != 0) return;
    sl_delLANIPv6Address("lan", addr);
}

int completeReply(WanDel& w)
{
    SlReply r(w.sd->pxObjList, w.sd->unSlId, kFn);
    if (w.isDefault && w.succObj[0] != '\0') {
        ObjList* o = r.add(w.succObj, VARN_OBJ_MODIFY);
        if (o != nullptr) VARN_PARAM_SET(o, "X_KOMBEX_COM_DefaultGateway", "true");
    }
    if (w.bridged) {
        ObjList* o = r.add(w.bridgeObj, VARN_OBJ_MODIFY);
        if (o != nullptr) {
            VARN_PARAM_SET(o, "X_KOMBEX_COM_BridgeMembers", w.newMembers);
            VARN_PARAM_SET(o, "X_KOMBEX_COM_BridgeType", w.bridgeType == SL_BRIDGE_WAN ? "WANBridge" : "LANBridge");
        }
        if (!w.primaryBridge && w.bridgeAddrKnown) {
            o = r.add(w.bridgeAddrObj, VARN_OBJ_MODIFY);
            if (o != nullptr) {
                VARN_PARAM_SET(o, "IPAddress", w.bridgeAddr);
                VARN_PARAM_SET(o, "SubnetMask", w.bridgeMask);
            }
        }
    }
    if (w.entry[0] != '\0') r.add(w.entry, VARN_OBJ_DELETE);
    return r.ok ? 0 : -1;
}

}  // namespace

extern "C" int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    WanDel w;
    w.sd = pxSldata;
    w.autoWAN = bAutoWANDel != 0;
    int rc = prepare(w);
    if (rc != 0) return rc;

    if (w.bridged) leaveBridge(w);
    if (w.section[0] != '\0') {
        sl_deleteNetworkSections(kFn, __LINE__, {w.section});
        if (w.ipv6) sl_deleteNetworkSections(kFn, __LINE__, {w.sectionV6});
    }
    if (w.isDefault) handOver(w);
    const uint8_t bDefault = w.isDefault ? 1 : 0;
    sl_sendConnDownNotification(pxSldata, w.section, w.ifname, w.ipObj, "IPv4", w.addrType, w.ipAddr, w.mask, w.l1, 1,
                                bDefault, w.vlanId);
    // Only the default WAN's removal concerns the Internet LED.
    if (w.isDefault) followLED(w);
    sl_sendConnModNotification(pxSldata, w.vendor.p, w.section, nullptr, w.ifname, w.l1, w.ipObj, w.addrType, bDefault,
                               w.ipv6 ? 1 : 0, 0, SL_NOTIFY_OP_DEL, 1);
    if (!w.autoWAN && strstr(w.ifname, "awn") != nullptr) autoWanStatus(w);
    // A MACVLAN device is named after the section: without one there is no name to remove.
    sl_deleteWANIface(w.vlan, w.vlanId, w.vlanType, w.section[0] != '\0' ? w.macvlan : 0, w.section, w.base, w.clone);
    removeLanIPv6(w);

    ObjList* fwd = nullptr;
    rc = sl_getRouterObject(w.ipObj, VARN_OBJ_DELETE, pxSldata, &fwd);
    if (rc != 0) return rc;
    return completeReply(w);
}
