// A bridge's member list changed: its section is rewritten and committed, the change announced,
// the interface raised again, and the request answered with the bridge's type and address, a new
// set of ports and the links of bridged WAN members pointed at their new ports.
#include <string.h>

#include "mirel.h"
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
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

constexpr const char* kFn = "sl_BridgeMod";
constexpr size_t kText = 128;
constexpr int kErrNoLanPort = -261;
const char kPrimaryBridge[] = "br-lan";

// What one call works with.
struct BridgeMod {
    SlData* sd = nullptr;
    uint32_t n = 1;  // the request's bridge object among its bridge objects
    char bridgeObj[kText] = {0};
    char name[kText] = {0};
    char section[kText] = {0};
    char entry[kText] = {0};
    bool sectionFound = false;
    char oldMembers[kText] = {0};
    char members[kText] = {0};
    char spaced[256] = {0};
    uint32_t type = SL_BRIDGE_LAN;
    bool primary = false;
    char ipObj[kText] = {0};
    char addrObj[256] = {0};
    char addr[kText] = {0};
    char mask[kText] = {0};
};

// 0 when the stored address could be read and kept, or a new subnet was chosen for it.
int readAddress(BridgeMod& b)
{
    if (b.name[0] == '\0' || sl_getMappingIPObjName(b.name, b.ipObj) != 0) {
        // No IP interface: no address to keep, choose or answer.
        b.ipObj[0] = '\0';
        return 0;
    }
    size_t len = strlen(b.ipObj);
    if (len > 0 && b.ipObj[len - 1] != '.' && len + 1 < sizeof b.ipObj) {
        b.ipObj[len] = '.';
        b.ipObj[len + 1] = '\0';
    }
    if (SL_FMT_AS(kFn, b.addrObj, sizeof b.addrObj, "%sIPv4Address.1.", b.ipObj) != 0) return -1;
    if (b.type == SL_BRIDGE_WAN) {
        memcpy(b.addr, "0.0.0.0", sizeof "0.0.0.0");
        memcpy(b.mask, "0.0.0.0", sizeof "0.0.0.0");
        return 0;
    }
    SlObjListGuard db(sl_newWorkList(kFn, false));
    if (db.p == nullptr) return -1;
    char info[SL_DB_INFO_SIZE] = {0};
    pxSlToCall->getValueFromDb(db.p, info, b.addrObj, SL_DB_MODE_FILTER, "IPAddress", SL_DB_ANY, "SubnetMask",
                               SL_DB_ANY, (const char*)nullptr);
    VARN_GET_VALUE(db.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, b.addr);
    VARN_GET_VALUE(db.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, b.mask);
    if (b.addr[0] == '\0' || strcmp(b.addr, "0.0.0.0") == 0)
        sl_selectNextBrIP(b.name, b.addr, b.mask, sizeof b.addr, sizeof b.mask);
    return 0;
}

void writeSection(const BridgeMod& b)
{
    SlConfigListGuard cfg(VARN_CREATE_CONFIG());
    if (cfg.p == nullptr) return;
    UciConfigData* d = sl_uciSetOn(cfg.p, b.section);
    if (d == nullptr) return;
    if (!b.primary) {
        UCI_VERIFY_SET(d, "ipaddr", b.addr, 0, 16, 1);
        UCI_VERIFY_SET(d, "netmask", b.mask, 0, 16, 1);
    }
    if (b.spaced[0] == '\0') {
        UCI_VERIFY_SET(d, "bridge_empty", "1", 0, 2, 1);
        if (!sl_uciDeleteIn(kFn, cfg.p, b.section, "ifname")) return;
    } else {
        UCI_VERIFY_SET(d, "bridge_empty", "0", 0, 2, 1);
        UCI_VERIFY_SET(d, "ifname", b.spaced, 0, kText, 1);
    }
    sl_uciCommitFor(kFn, __LINE__, "network", cfg.p);
    cfg.p = nullptr;
}

// "/sbin/ifup <section>": 0 when it ran and exited below 128.
int ifup(const BridgeMod& b)
{
    // The section name comes from the database and reaches a command line.
    if (!sl_checkSectionName(kFn, b.section)) return -1;
    char cmd[256];
    if (SL_FMT_AS(kFn, cmd, sizeof cmd, "/sbin/ifup %s", b.section) != 0) return -1;
    int status = -1;
    if (mirel_spawn(cmd, 1, &status) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Spwaning Error :[%s]", cmd);
        return -1;
    }
    if (status >= 128) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Command Failed :[Cmd:%s Exit Status:%d]", cmd, status);
        return -1;
    }
    return 0;
}

// The new member ports, each under a fresh alias; a bridged WAN member's link is pointed at its
// new port. The number of ports added, or -1.
int addMemberPorts(BridgeMod& b, SlReply& r, const char* portBase)
{
    SlObjListGuard links(sl_newWorkList(kFn, false));
    if (links.p == nullptr) return -1;
    sl_dbReadObject(links.p, "Device.Ethernet.Link.");
    static const char kBridgePrefix[] = "Device.Bridging.Bridge.";
    char copy[kText];
    memcpy(copy, b.members, sizeof copy);
    int added = 0;
    char* save = nullptr;
    for (char* member = strtok_r(copy, ",", &save); member != nullptr; member = strtok_r(nullptr, ",", &save)) {
        char alias[kText];
        if (SL_FMT_AS(kFn, alias, sizeof alias, "cpe-SL-BridgePort-%d", sl_getRandNum()) != 0) return -1;
        char lower[kText] = {0};
        ObjList* link = nullptr;
        sl_forEachObj(links.p, [&](ObjList* o) {
            if (o->unObjId != SL_OBJ_ETH_LINK) return true;
            const char* name = sl_findParamValue(o, SL_ETHLINK_NAME);
            if (name == nullptr || strcmp(name, member) != 0) return true;
            link = o;
            return false;
        });
        const char* ll = link != nullptr ? sl_findParamValue(link, SL_ETHLINK_LOWERLAYERS) : nullptr;
        if (ll != nullptr && strncmp(ll, kBridgePrefix, sizeof kBridgePrefix - 1) == 0 &&
            strstr(ll, "Port") != nullptr) {
            // A bridged WAN: its port lies on the WAN's L1 object, its link on the new port.
            sl_getL1ObjNameFromConnIfName(member, 1, lower);
            char linkObj[kText];
            char portRef[512];
            if (SL_FMT_AS(kFn, linkObj, sizeof linkObj, "%s", link->sObjName) != 0) return -1;
            size_t len = strlen(linkObj);
            if (len > 0 && linkObj[len - 1] != '.' &&
                SL_FMT_AS(kFn, linkObj, sizeof linkObj, "%s.", link->sObjName) != 0)
                return -1;
            if (SL_FMT_AS(kFn, portRef, sizeof portRef, "%s%s", portBase, alias) != 0) return -1;
            ObjList* l = r.add(linkObj, VARN_OBJ_MODIFY);
            SlReply::set(l, "LowerLayers", portRef);
        } else if (ll != nullptr && SL_COPY_AS(kFn, lower, sizeof lower, ll) != 0) {
            return -1;
        }
        ObjList* port = r.add(portBase, VARN_OBJ_ADD);
        SlReply::set(port, "Name", member);
        SlReply::set(port, "Alias", alias);
        SlReply::set(port, "Enable", "true");
        SlReply::set(port, "LowerLayers", lower);
        char mode[kText] = {0};
        if (lower[0] != '\0' && sl_getGrModeFromL1ObjName(nullptr, lower, "LAN", mode) == 0)
            SlReply::set(port, "X_KOMBEX_COM_Mode", mode);
        if (!r.ok) return -1;
        added++;
    }
    return added;
}

}  // namespace

extern "C" {

int sl_checkForLanPort(const char* psMembers)
{
    char copy[kText];
    if (psMembers == nullptr || SL_COPY(copy, sizeof copy, psMembers) != 0) return -1;
    char* save = nullptr;
    for (char* m = strtok_r(copy, ",", &save); m != nullptr; m = strtok_r(nullptr, ",", &save))
        if (sl_isLANPort(m, nullptr) == 0) return 0;
    return -1;
}

int sl_BridgeMod(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    ObjList* list = pxSldata->pxObjList;
    BridgeMod b;
    b.sd = pxSldata;
    b.n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_BRIDGE);
    if (sl_getObjName(list, SL_OBJ_BRIDGE, b.n, b.bridgeObj) != 0) return -1;

    SlObjListGuard stored(sl_newWorkList(kFn, false));
    if (stored.p == nullptr) return -1;
    sl_dbReadObject(stored.p, b.bridgeObj);
    VARN_GET_VALUE(stored.p, SL_OBJ_BRIDGE, 1, SL_BRIDGE_NAME, b.name);
    VARN_GET_VALUE(stored.p, SL_OBJ_BRIDGE, 1, SL_BRIDGE_MEMBERS, b.oldMembers);
    // The section is written and reaches a command line: one that UCI cannot name refuses the
    // request before anything is written, run or announced.
    b.sectionFound = sl_getUCISection(b.name, 0, b.section, b.entry) == 0 && b.section[0] != '\0';
    if (b.sectionFound && !sl_checkSectionName(kFn, b.section)) return -1;
    VARN_GET_VALUE(list, SL_OBJ_BRIDGE, b.n, SL_BRIDGE_MEMBERS, b.members);
    b.primary = strcmp(b.name, kPrimaryBridge) == 0;

    if (b.primary && sl_checkForLanPort(b.members) != 0) {
        SL_DBG("Bridge(%s) should have atleast one lan port", b.name);
        return sl_refuseObject(kFn, pxSldata, b.bridgeObj, kErrNoLanPort);
    }

    memcpy(b.spaced, b.members, sizeof b.members);
    sl_replaceCharInStr(b.spaced, ',', ' ');
    if (sl_getBridgeType(b.members, &b.type) != 0) SL_ERR("Unable to get Bridge Type");
    if (!b.primary && readAddress(b) != 0) return -1;

    // No section: nothing is written to it and nothing raised.
    if (b.sectionFound)
        writeSection(b);
    else
        SL_ERR("No UCI section for bridge %s; its configuration is not written", b.name);
    sl_sendBridgeModNotification(b.name, b.oldMembers, b.members, b.primary ? 1 : 0, SL_NOTIFY_OP_MOD);
    int result = b.sectionFound ? ifup(b) : -1;

    const char* typeText = b.type == SL_BRIDGE_WAN ? "WANBridge" : b.type == SL_BRIDGE_LAN ? "LANBridge" : nullptr;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId == SL_OBJ_BRIDGE && typeText != nullptr) SlReply::set(o, "X_KOMBEX_COM_BridgeType", typeText);
        return true;
    });

    SlReply r(list, pxSldata->unSlId, kFn);
    if (!b.primary && b.ipObj[0] != '\0') {
        ObjList* a = r.add(b.addrObj, VARN_OBJ_MODIFY);
        SlReply::set(a, "IPAddress", b.addr);
        SlReply::set(a, "SubnetMask", b.mask);
    }
    // The stored ports go: as many as the bridge counts, never more than it holds.
    char countText[kText] = {0};
    VARN_GET_VALUE(stored.p, SL_OBJ_BRIDGE, 1, SL_BRIDGE_PORT_COUNT, countText);
    const long count = sl_textToInt(countText);
    const uint32_t held = sl_objCount(stored.p, SL_OBJ_BRIDGE_PORT);
    for (uint32_t i = 1; i <= held && (long)i <= count; i++) {
        char port[kText];
        if (sl_getObjName(stored.p, SL_OBJ_BRIDGE_PORT, i, port) == 0) r.add(port, VARN_OBJ_DELETE);
    }
    char portBase[256];
    if (SL_FMT_AS(kFn, portBase, sizeof portBase, "%sPort.", b.bridgeObj) != 0) return -1;
    ObjList* own = r.add(portBase, VARN_OBJ_ADD);
    SlReply::set(own, "Name", b.name);
    SlReply::set(own, "Enable", "true");
    if (!r.ok) return -1;

    const int added = addMemberPorts(b, r, portBase);
    if (added < 0) return -1;
    // A failed raise is the answer only when no member port follows it.
    if (added > 0) result = 0;

    if (!b.sectionFound) return -1;
    ObjList* conn = r.add(b.entry, VARN_OBJ_MODIFY);
    SlReply::set(conn, "BaseInterfaceName", b.members);
    return r.ok ? result : -1;
}

}  // extern "C"
