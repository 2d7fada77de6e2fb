// The bridge add: a new bridge becomes a LAN bridge interface "lan<instance>" with its own subnet,
// is announced, and is answered with the objects that belong to a bridge.
#include <string.h>

#include "sl_bridge.h"
#include "sl_checks.h"
#include "sl_config_ip.h"
#include "sl_config_read.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_notify_send.h"
#include "sl_nwcfg.h"
#include "sl_registration.h"
#include "sl_reply.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

// The bridge add runs inside the dispatcher and logs under its name.
constexpr const char* kFn = "sl_wanModify";
// Size of the path, name and value buffers here. The copy and format calls are tested for a
// nonzero result, so a text that does not fit ends the step.
constexpr size_t kText = 128;
constexpr uint32_t kFlag400 = 0x400;
// Inclusive upper bound of the third address byte, so the last subnet tried is 192.168.254.1.
constexpr uint32_t kLastSubnet = 254;

// A type outside the three cases gives nullptr, and sl_bridgeAdd then leaves the bridge's type
// parameter as the request had it.
const char* bridgeTypeText(uint32_t type)
{
    switch (type) {
    case SL_BRIDGE_LAN: return "LANBridge";
    case SL_BRIDGE_LAN_GUEST: return "LANBridgeGuest";
    case SL_BRIDGE_WAN: return "WANBridge";
    default: return nullptr;
    }
}

// One port per member, each over the lower layer of the Ethernet link that carries the member's
// name, with the mode of the LAN group on that lower layer.
int addMemberPorts(SlReply& r, const char* portBase, const char* members)
{
    // The Ethernet links are read once and searched again for each member.
    SlObjListGuard links(sl_newWorkList(kFn, false));
    if (links.p == nullptr) return -1;
    sl_dbReadObject(links.p, "Device.Ethernet.Link.");
    // strtok_r overwrites the commas it finds, so it works on a copy and the caller's list stays
    // whole. Empty fields yield no port: "eth0,,eth1" gives two.
    char copy[kText];
    if (SL_COPY_AS(kFn, copy, sizeof copy, members) != 0) return -1;
    char* save = nullptr;
    for (char* member = strtok_r(copy, ",", &save); member != nullptr; member = strtok_r(nullptr, ",", &save)) {
        // Both are reset for each member; otherwise a member without a link would take over the
        // lower layer of the one before it.
        char lower[kText] = {0};
        bool found = false;
        sl_forEachObj(links.p, [&](ObjList* o) {
            // Returning true goes on to the next object, false ends the search at the first link
            // with the member's name.
            if (o->unObjId != SL_OBJ_ETH_LINK) return true;
            const char* name = sl_findParamValue(o, SL_ETHLINK_NAME);
            if (name == nullptr) return true;
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Ethernet Link Name:|%s| Bridge Port Name:|%s|", name, member);
            if (strcmp(name, member) != 0) return true;
            const char* ll = sl_findParamValue(o, SL_ETHLINK_LOWERLAYERS);
            // A matching link without a LowerLayers value is copied as an empty text and still
            // counts as found, which is why the mode lookup below also tests the text itself.
            found = SL_COPY_AS(kFn, lower, sizeof lower, ll != nullptr ? ll : "") == 0;
            if (found) SL_LOG_AS(SL_LOG_DEBUG, kFn, "Ethernet Link LowerLayers:%s", lower);
            return false;
        });
        // The port is added even when no link carries the member's name; its LowerLayers is then
        // empty and no mode is set.
        ObjList* port = r.add(portBase, VARN_OBJ_ADD);
        SlReply::set(port, "Name", member);
        SlReply::set(port, "LowerLayers", lower);
        SlReply::set(port, "Enable", "true");
        // Without a lower layer no group can be asked: an empty name would match a group without one.
        char mode[kText] = {0};
        if (found && lower[0] != '\0' && sl_getGrModeFromL1ObjName(nullptr, lower, "LAN", mode) == 0)
            SlReply::set(port, "X_KOMBEX_COM_Mode", mode);
    }
    // The adds are not tested one by one; r.ok tells at the end whether one of them failed.
    return r.ok ? 0 : -1;
}

}  // namespace

extern "C" {

// Takes the number that follows the bridge prefix: "Device.Bridging.Bridge.3." leaves "3.", the
// first token is "3", the result 3. psFunc is the name to log under, since both the add and the
// removal call this.
int sl_bridgeInstance(const char* psFunc, const char* psBridgeObj)
{
    static const char kPrefix[] = "Device.Bridging.Bridge.";
    const char* rest = sl_getNextCharPtr(psBridgeObj, kText, kPrefix, sizeof kPrefix);
    char copy[kText];
    if (SL_COPY_AS(psFunc, copy, sizeof copy, rest) != 0) return -1;
    char* save = nullptr;
    const char* inst = strtok_r(copy, ".", &save);
    // Two cases are refused: nothing follows the prefix, or the pointer came back unmoved because
    // the prefix was not there.
    if (inst == nullptr || rest == psBridgeObj) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Object instance not found in Bridge Object Name [%s]", psBridgeObj);
        return -1;
    }
    return sl_textToInt(inst);
}

// Works in three stages: names, addresses and type are settled first, then the section is written
// and announced, then the reply is built in the request's own list. A -1 before sl_setConfigStatic
// means nothing was written; a later one does not take the section back.
int sl_bridgeAdd(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    ObjList* list = pxSldata->pxObjList;
    // Position of the dispatched bridge among the request's bridge objects; name, members and type
    // must all be read with the same n.
    const uint32_t n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_BRIDGE);

    char bridgeObj[kText] = {0};
    if (sl_getObjName(list, SL_OBJ_BRIDGE, n, bridgeObj) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Bridge Object Name:%s", bridgeObj);
    const int instance = sl_bridgeInstance(kFn, bridgeObj);
    char section[kText];
    char ifname[kText];
    // Instance 3 gives section "lan3" and interface "br-lan3". sl_BridgeDel builds the interface
    // name from the instance again, so both places must keep the same pattern.
    if (SL_FMT_AS(kFn, section, sizeof section, "lan%d", instance) != 0) return -1;
    if (SL_FMT_AS(kFn, ifname, sizeof ifname, "br-%s", section) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Bridge UCI Section Name:%s Interface Name:%s", section, ifname);
    // The names come from the request: a bridge whose section UCI cannot name is not written.
    if (!sl_checkSectionName(kFn, section) || !sl_checkIfName(kFn, ifname)) return -1;

    char members[kText] = {0};
    char ifnames[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_BRIDGE, n, SL_BRIDGE_MEMBERS, members);
    // Two forms of the list are needed: members keeps its commas for the notification and the
    // ports, ifnames gets spaces for the section, so "eth0,eth1" becomes "eth0 eth1".
    memcpy(ifnames, members, sizeof ifnames);
    sl_replaceCharInStr(ifnames, ',', ' ');
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sBridgeMembers:%s sBridgeIfnames:%s", members, ifnames);

    NwCfg cfg;
    // Zeroed so that an address the request does not give reads as empty below, which is what
    // triggers the choice of a subnet.
    memset(&cfg, 0, sizeof cfg);
    if (sl_getConfigStatic(list, SL_OBJ_IPV4ADDR, 1, &cfg) == -1) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid IPv4 IP Address/SubnetMask");
        return -1;
    }

    // Only an explicit request makes a guest bridge; otherwise the members decide, with LAN as the
    // starting value.
    uint32_t type = SL_BRIDGE_LAN;
    char requested[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_BRIDGE, n, SL_BRIDGE_TYPE, requested);
    if (strcmp(requested, "LANBridgeGuest") == 0)
        type = SL_BRIDGE_LAN_GUEST;
    else
        sl_getBridgeType(members, &type);

    NwCfgStatic& s = cfg.staticip;
    // An address from the request is kept whatever the type. Only an empty one is filled in, with
    // zeros for a WAN bridge and a free subnet for the others.
    if (s.ipaddr[0] == '\0') {
        if (type == SL_BRIDGE_WAN) {
            memcpy(s.ipaddr, "0.0.0.0", sizeof "0.0.0.0");
            memcpy(s.netmask, "0.0.0.0", sizeof "0.0.0.0");
        } else {
            // No subnet left: the bridge is written without an address.
            sl_selectNextBrIP(ifname, s.ipaddr, s.netmask, sizeof s.ipaddr, sizeof s.netmask);
        }
    }
    NwCfgCmn& c = cfg.cmn;
    memcpy(c.ifname, ifnames, sizeof c.ifname);
    memcpy(c.type, "bridge", sizeof "bridge");
    memcpy(c.multicast_querier, "0", 2);
    memcpy(c.multicast_to_unicast, "0", 2);
    memcpy(c.priority, "32768", sizeof "32768");
    sl_setConfigStatic(section, &cfg, 1);

    sl_sendBridgeModNotification(ifname, section, members, 0, SL_NOTIFY_OP_ADD);

    // Runs while the list holds only the request's objects; the reply below puts its own
    // VARN_OBJ_ADD objects into the same list.
    sl_addsToModify(list);
    // One number serves both aliases. The new objects have no instance numbers yet, so they refer
    // to each other by alias: 57 gives "Device.Ethernet.Link.cpe-SL-EthernetLink-57." as the IP
    // interface's lower layer.
    const int rnd = sl_getRandNum();
    char linkAlias[kText], ipAlias[kText], text[256];
    if (SL_FMT_AS(kFn, linkAlias, sizeof linkAlias, "cpe-SL-EthernetLink-%d", rnd) != 0) return -1;
    if (SL_FMT_AS(kFn, ipAlias, sizeof ipAlias, "cpe-SL-IPInterface-%d", rnd) != 0) return -1;

    SlReply r(list, pxSldata->unSlId, kFn);
    ObjList* link = r.add("Device.Ethernet.Link.", VARN_OBJ_ADD);
    SlReply::set(link, "Enable", "true");
    SlReply::set(link, "Alias", linkAlias);
    SlReply::set(link, "Name", ifname);
    // Bottom of the chain: the link lies on the bridge, the IP interface on the link, and the
    // address and forwarding entry belong to that interface. sl_BridgeDel climbs the same chain to
    // find what to delete.
    SlReply::set(link, "LowerLayers", bridgeObj);

    ObjList* ip = r.add("Device.IP.Interface.", VARN_OBJ_ADD);
    SlReply::set(ip, "Enable", "true");
    SlReply::set(ip, "Alias", ipAlias);
    SlReply::set(ip, "Name", ifname);
    SlReply::set(ip, "Status", "Down");
    if (SL_FMT_AS(kFn, text, sizeof text, "Device.Ethernet.Link.%s.", linkAlias) != 0) return -1;
    SlReply::set(ip, "LowerLayers", text);
    SlReply::set(ip, "X_KOMBEX_COM_DefaultGateway", "false");
    SlReply::set(ip, "X_KOMBEX_COM_UpStream", "bridge");

    if (SL_FMT_AS(kFn, text, sizeof text, "Device.IP.Interface.%s.IPv4Address", ipAlias) != 0) return -1;
    ObjList* addr = r.add(text, VARN_OBJ_ADD);
    SlReply::set(addr, "Enable", "true");
    SlReply::set(addr, "IPAddress", s.ipaddr);
    SlReply::set(addr, "SubnetMask", s.netmask);
    if (SL_FMT_AS(kFn, text, sizeof text, "%s, Proto: Static", ifname) != 0) return -1;
    SlReply::set(addr, "X_KOMBEX_COM_Description", text);

    ObjList* fwd = r.add("Device.Routing.Router.1.IPv4Forwarding.", VARN_OBJ_ADD);
    SlReply::set(fwd, "StaticRoute", "false");
    if (SL_FMT_AS(kFn, text, sizeof text, "Device.IP.Interface.%s.", ipAlias) != 0) return -1;
    SlReply::set(fwd, "Interface", text);
    SlReply::set(fwd, "GatewayIPAddress", "", kFlag400);
    if (!r.ok) return -1;

    const char* typeText = bridgeTypeText(type);
    // The request's bridge objects are completed in place, not added again.
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_BRIDGE) return true;
        if (typeText != nullptr) SlReply::set(o, "X_KOMBEX_COM_BridgeType", typeText);
        SlReply::set(o, "X_KOMBEX_COM_Name", ifname);
        SlReply::set(o, "Enable", "true");
        return true;
    });

    char portBase[256];
    if (SL_FMT_AS(kFn, portBase, sizeof portBase, "%sPort.", bridgeObj) != 0) return -1;
    // The bridge's own port comes first, named after the interface and without a lower layer; the
    // member ports follow under the same base, such as "Device.Bridging.Bridge.3.Port.".
    ObjList* own = r.add(portBase, VARN_OBJ_ADD);
    SlReply::set(own, "Name", ifname);
    SlReply::set(own, "Enable", "true");
    if (!r.ok || addMemberPorts(r, portBase, members) != 0) return -1;

    sl_addLanConnection(r, ifname, section, members);
    return r.ok ? 0 : -1;
}

int sl_selectNextBrIP(const char* psBridgeIfname, char* psAddr, char* psMask, uint32_t unAddrSize, uint32_t unMaskSize)
{
    if (psAddr == nullptr || psMask == nullptr) return -1;
    SlObjListGuard ifaces(sl_newWorkList(__func__, false));
    if (ifaces.p == nullptr) return -1;
    int rc = sl_dbReadObject(ifaces.p, "Device.IP.Interface.");
    if (rc != 0) {
        SL_ERR("Unable to get value from DB.");
        return rc;
    }
    char candidate[kText] = {0};
    bool found = false;
    for (uint32_t next = nNextCount; next <= kLastSubnet; next++) {
        if (SL_FMT(candidate, sizeof candidate, "192.168.%d.1", (int)next) != 0) break;
        // A nonzero answer only passes over this subnet; the loop variable moves on while
        // nNextCount stays until a subnet is accepted.
        if (sl_checkIPConflict(ifaces.p, candidate, psBridgeIfname) != 0) continue;
        nNextCount = next + 1;
        found = true;
        break;
    }
    // Neither output has been touched yet, so a caller that passed empty texts still has them and
    // can go on without an address.
    if (!found) {
        SL_DBG("No more IP available for assignment to new bridge");
        return -1;
    }
    SL_DBG("Next available IP Address for bridge interface:|%s|", candidate);
    if (SL_FMT(psAddr, unAddrSize, "%s", candidate) != 0) return -1;
    if (SL_FMT(psMask, unMaskSize, "%s", "255.255.255.0") != 0) return -1;
    return 0;
}

}  // extern "C"
