// Addresses gained and lost by the running connections: the system is told first (the up or down
// notifications), then the reply records the new state in the data model.
#include "sl_ipaddr.h"

#include <stdio.h>
#include <string.h>

#include "sl_checks.h"
#include "sl_conninfo.h"
#include "sl_defwan.h"
#include "sl_dslite.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_notify_send.h"
#include "sl_path.h"
#include "sl_proto.h"
#include "sl_utils.h"

namespace {

// A shared bound for value buffers: the helpers below that take char (&)[kText] accept no other
// size, so the compiler checks them. sl_getAddrFamily and sl_parseNotifictionParams take plain
// pointers instead, and their callers must pass at least kText bytes.
constexpr size_t kText = 128;
// Reply object names are built from a mapping object name and a suffix.
constexpr size_t kObjName = 256;
// A value the library fills itself.
constexpr uint32_t kOwnValue = 0x400;
// The lower-layer walk that accepts disabled objects.
constexpr uint32_t kCheckNone = 2;

// What the handlers need of the connection's IP interface.
struct IpIface {
    // The trailing dot lets childName append a suffix directly. An empty text means the object
    // name could not be looked up, and findEventIface then treats the interface as not found.
    char mapping[kText] = "";  // object name, ending in "."
    char lower[kText] = "";
    char defaultGw[kText] = "";
    // Decides which branch the recorders take and whether a VLAN id is looked up. It is read from
    // the IPv4 address object but also steers IPv6 events, where "Static" is told apart from
    // everything else.
    char addrType[kText] = "";  // of its IPv4 address
    char ipAddr[kText] = "";
    char mask[kText] = "";
    bool unnamed = false;  // the object has no name
};

// Parameter values hold at most 127 characters: the copy always fits.
void copyValue(const char* func, char (&out)[kText], const char* value)
{
    SL_FMT_AS(func, out, sizeof out, "%s", value != nullptr ? value : "");
}

// The number of IP interfaces of a Device.IP. read.
long ifaceCount(ObjList* ip)
{
    char count[kText] = "";
    VARN_GET_VALUE(ip, SL_OBJ_IP, 0, SL_IP_INTERFACE_COUNT, count);
    return sl_textToInt(count);
}

// The IP interface whose Name is ifname among the first count interfaces; the last one wins.
bool findIface(const char* func, ObjList* ip, long count, const char* ifname, IpIface& out)
{
    // The callback returns true for a mismatch and for a match alike, so the walk goes through all
    // count instances and a later match overwrites an earlier one. The values are copied into
    // arrays, so the result holds no pointers into the list that was read.
    bool found = false;
    sl_forEachInstance(ip, SL_OBJ_IP_IFACE, count, [&](ObjList* o, uint32_t i) {
        const char* name = sl_findParamValue(o, SL_IPIF_NAME);
        if (name == nullptr || strcmp(name, ifname) != 0) return true;
        IpIface f;
        ObjList* node = nullptr;
        if (sl_getObjPtr(ip, SL_OBJ_IP_IFACE, i, f.mapping, &node) != 0) f.mapping[0] = '\0';
        f.unnamed = o->sObjName[0] == '\0';
        copyValue(func, f.lower, sl_findParamValue(o, SL_IPIF_LOWERLAYERS));
        copyValue(func, f.defaultGw, sl_findParamValue(o, SL_IPIF_DEFAULTGW));
        ObjList* v4 = sl_ipv4ObjectOf(ip, o);
        copyValue(func, f.addrType, sl_findParamValue(v4, SL_IPV4_ADDRTYPE));
        copyValue(func, f.ipAddr, sl_findParamValue(v4, SL_IPV4_ADDRESS));
        copyValue(func, f.mask, sl_findParamValue(v4, SL_IPV4_MASK));
        out = f;
        found = true;
        return true;
    });
    return found;
}

// The connection an address notification names.
struct Event {
    char ifname[kText] = "";
    char connName[kText] = "";
    char family[kText] = "";
    // The value before the lookup; a successful parse overwrites it with the group of the table
    // that lists the interface.
    uint8_t group = SL_WANGROUP;
    IpIface iface;
};

// Reads the notification's names; the parse's result.
int parseEvent(SlData* sd, Event& ev)
{
    // The family comes from the connection name, not from the interface name or the address. It is
    // filled only after a successful parse; a notification without "connname" leaves the name
    // empty, which counts as IPv4.
    int rc = sl_parseNotifictionParams(sd->pxNotifyParams, ev.ifname, ev.connName, &ev.group);
    if (rc == 0) sl_getAddrFamily(ev.connName, ev.family);
    return rc;
}

// Finds the connection's IP interface in a fresh read of Device.IP.; false (logged) when the read
// cannot be made, the interface count is out of range or no interface has the name. The two
// handlers word a bad count differently.
bool findEventIface(const char* func, bool bAdd, Event& ev)
{
    SlObjListGuard ip(sl_readWorkList(func, "Device.IP."));
    if (ip.p == nullptr) return false;
    const long count = ifaceCount(ip.p);
    // The count comes from text in the data model and bounds the instance walk, so it is checked
    // first: 0 and 32767 are refused, 1 and 32766 pass.
    if (count < 1 || count > 32766) {
        if (bAdd)
            SL_LOG_AS(SL_LOG_ERROR, func, "Improper value of IP InterfaceNumberOfEntries [%d]", (int)count);
        else
            SL_LOG_AS(SL_LOG_ERROR, func, "Invalid value of IP InterfaceNumberOfEntries [%d]", (int)count);
        return false;
    }
    if (!findIface(func, ip.p, count, ev.ifname, ev.iface) || ev.iface.mapping[0] == '\0') {
        SL_LOG_AS(SL_LOG_ERROR, func, "conn_ifname not found in Device.IP. Object");
        return false;
    }
    return true;
}

// The VLAN id of a bridged connection; -1 when it cannot be read.
int32_t bridgedVlanId(const char* func, const char* lower)
{
    char l1[kText] = "", vlanType[kText] = "", base[kText] = "", mac[32] = "";
    uint8_t linkEnabled = 0, vlan = 0, macvlan = 0, cloning = 0;
    // Preset so that a lookup that succeeds without storing an id also yields -1. The other
    // outputs are needed only to make the call.
    int32_t id = -1;
    if (sl_getConnInfoFromDBConfig(lower, kCheckNone, nullptr, l1, &linkEnabled, &vlan, &id, vlanType, &macvlan, base,
                                   &cloning, mac) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, func, "sl_getConnInfoFromDBConfig() returned failure");
        return -1;
    }
    return id;
}

// The request's reply list, made when the host gave none; false (logged) when it cannot be made.
bool ensureReply(const char* func, SlData* sd)
{
    // A list the host supplied is kept together with what it already holds. Both handlers call
    // this before their first addObj, which needs the list to exist.
    if (sd->pxObjList == nullptr) sd->pxObjList = sl_newWorkList(func);
    return sd->pxObjList != nullptr;
}

ObjList* addObj(const char* func, SlData* sd, const char* name, uint32_t oper)
{
    ObjList* o = VARN_OBJECT_SET(sd->pxObjList, name, sd->unSlId, oper);
    if (o == nullptr) SL_LOG_AS(SL_LOG_CRITICAL, func, "VARN_OBJECT_SET failed for %s", name);
    return o;
}

// Sets a value by name on a reply object; an object the connection does not have (NULL) takes
// nothing. false (logged) when the value cannot be added.
bool setValue(const char* func, ObjList* o, const char* name, const char* value, uint32_t flags = 0)
{
    // Counting a null object as success lets callers chain all their writes with && and pass null
    // for a DHCP client that does not apply, without a branch for each connection type.
    if (o == nullptr) return true;
    ParamList* p = VARN_PARAM_SET(o, name, value != nullptr ? value : "");
    if (p == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, func, "VARN_PARAM_SET failed for %s", name);
        return false;
    }
    // OR-ed in, so flags already set on the parameter stay.
    p->unParamFlags |= flags;
    return true;
}

// "<mapping object><suffix>"; false (logged) when it does not fit.
bool childName(const char* func, char (&out)[kObjName], const char* mapping, const char* suffix)
{
    // With the mapping "Device.IP.Interface.3." and the suffix "IPv4Address.1." the result is
    // "Device.IP.Interface.3.IPv4Address.1."; a missing dot at the end of the mapping would give a
    // different object name.
    return SL_FMT_AS(func, out, sizeof out, "%s%s", mapping, suffix) == 0;
}

// The text of /sys/class/net/<ifname>/mtu, its line end removed; -1 (logged) when the name may
// not form a path or the file cannot be read.
int readCurrentMtu(const char* func, const char* ifname, char (&out)[kText])
{
    // The name becomes part of a path: only a plain interface name may get there.
    if (!sl_checkIfName(func, ifname)) return -1;
    char path[kText];
    if (SL_FMT_AS(func, path, sizeof path, "/sys/class/net/%s/mtu", ifname) != 0) return -1;
    char real[512];
    // The file opened is the one sl_sysPath returns, while the log line names the /sys path that
    // was asked for.
    if (sl_sysPath(real, sizeof real, path) != 0) return -1;
    FILE* f = fopen(real, "r");
    if (f == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, func, "Unable to open %s", path);
        return -1;
    }
    // One byte less than the buffer is read, so the terminator always has room. For "1500" and a
    // line end, n is 5 and out[4] is cleared, leaving "1500". An empty file gives an empty text
    // and still returns 0.
    size_t n = fread(out, 1, sizeof out - 1, f);
    fclose(f);
    out[n] = '\0';
    n = strlen(out);
    if (n > 0 && out[n - 1] == '\n') out[n - 1] = '\0';
    SL_LOG_AS(SL_LOG_DEBUG, func, "Current MTU of %s = |%s|", ifname, out);
    return 0;
}

// Walks a notification's parameters in order.
template <typename F>
void forEachNotifyParam(ParamList* head, F&& f)
{
    // The walk starts from the link inside the first parameter, so a null head has to be caught
    // here; it counts as an empty list.
    if (head != nullptr) sl_forEachParam(&head->xLink, f);
}

// The IPv4 values of an address gained. A non-zero result ends the handler with it.
int recordIPv4Up(const char* func, SlData* sd, const IpIface& iface, const char* ifname, const char* family)
{
    char addrName[kObjName];
    if (!childName(func, addrName, iface.mapping, "IPv4Address.1.")) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, func, "sAddrObjName:%s", addrName);
    ObjList* addr = addObj(func, sd, addrName, VARN_OBJ_MODIFY);
    if (addr == nullptr) return -1;
    ObjList* fwd = nullptr;
    int rc = sl_getRouterObject(iface.mapping, VARN_OBJ_MODIFY, sd, &fwd);
    if (rc != 0) return rc;
    const bool dhcp = strcmp(iface.addrType, "DHCP") == 0;
    // The 17 characters are the whole literal, so this is a prefix test: any address type that
    // starts with it counts as PPP, whatever follows the "o".
    const bool ppp = strncmp(iface.addrType, "X_KOMBEX_COM_PPPo", 17) == 0;
    ObjList* client = nullptr;
    ObjList* pppObj = nullptr;
    if (dhcp && (rc = sl_getDhcp4ClientObject(iface.mapping, VARN_OBJ_MODIFY, sd, &client)) != 0) return rc;
    if (ppp && (rc = sl_getPPPObject(ifname, VARN_OBJ_MODIFY, sd, &pppObj)) != 0) return rc;

    char origin[kText] = "";
    sl_getIpaddrOrigin(iface.addrType, family, origin);

    // A static address is configuration, so only the two states change; the address, mask and
    // gateway in the notification are not written back.
    if (strcmp(iface.addrType, "Static") == 0)
        return setValue(func, addr, "Status", "Enabled") && setValue(func, fwd, "Status", "Enabled") ? 0 : -1;

    // Null for any other address type, which turns the client writes in the walk below into
    // successful no-ops.
    ObjList* dhcpClient = dhcp ? client : nullptr;
    char dns1[16] = "", dns2[16] = "";
    // Two failure signals are kept: ok for a value that could not be added, rc for a DNS server
    // that did not fit. Either one stops the walk at that parameter.
    bool ok = true;
    rc = 0;
    forEachNotifyParam(sd->pxNotifyParams, [&](ParamList* p) {
        const char* v = p->sParamValue;
        if (strcmp(p->sParamName, "ipaddr") == 0) {
            SL_LOG_AS(SL_LOG_DEBUG, func, "IP Addr:%s", v);
            ok = setValue(func, addr, "Status", "Enabled") && setValue(func, addr, "IPAddress", v) &&
                 setValue(func, dhcpClient, "Status", "Enabled") && setValue(func, dhcpClient, "IPAddress", v);
        } else if (strcmp(p->sParamName, "prefix") == 0) {
            // The notification carries a prefix length, while the data model keeps a mask, so the
            // number is converted before it is stored in the address and the DHCP client.
            char mask[kText] = "";
            sl_prefixToCIDR(sl_textToInt(v), mask);
            SL_LOG_AS(SL_LOG_DEBUG, func, "Subnet: |%s|", mask);
            ok = setValue(func, addr, "SubnetMask", mask) && setValue(func, dhcpClient, "SubnetMask", mask);
        } else if (strcmp(p->sParamName, "nexthop") == 0) {
            // The router entry is touched only when a next hop is reported; without one its state,
            // gateway and origin keep their values.
            ok = setValue(func, fwd, "Status", "Enabled") && setValue(func, fwd, "GatewayIPAddress", v) &&
                 setValue(func, fwd, "Origin", origin) && setValue(func, dhcpClient, "IPRouters", v);
        } else if (dhcp && v[0] != '\0' &&
                   (strcmp(p->sParamName, "dns1") == 0 || strcmp(p->sParamName, "dns2") == 0)) {
            // The fourth character is the digit that tells "dns1" from "dns2". Both arrays have 16
            // bytes, enough for the longest dotted IPv4 text: 12 digits, 3 dots and the
            // terminator. The size is taken from dns1 because keep is only a pointer; a longer
            // value makes the handler fail.
            char* keep = p->sParamName[3] == '1' ? dns1 : dns2;
            if (SL_FMT_AS(func, keep, sizeof dns1, "%s", v) != 0) rc = -1;
        }
        return ok && rc == 0;
    });
    if (!ok) return -1;
    if (rc != 0) return rc;

    if (dhcp) {
        // Only the servers given are listed: an empty first server leaves no empty element.
        char servers[kText] = "";
        // Joined only after the walk, since the two servers are separate parameters and may come
        // in either order. Two full-length servers and the comma take 31 characters, well within
        // the buffer.
        if (dns1[0] != '\0' && dns2[0] != '\0') {
            if (SL_FMT_AS(func, servers, sizeof servers, "%s,%s", dns1, dns2) != 0) return -1;
        } else {
            // With one server given, that one is written alone; with none, dns2 is empty too and
            // the stored list becomes empty.
            if (SL_FMT_AS(func, servers, sizeof servers, "%s", dns1[0] != '\0' ? dns1 : dns2) != 0) return -1;
        }
        return setValue(func, client, "DNSServers", servers) ? 0 : -1;
    }
    if (ppp) {
        char mtu[kText] = "";
        // Read before any PPP value is set, so a device whose MTU cannot be read is not recorded
        // as connected.
        if (readCurrentMtu(func, ifname, mtu) != 0) return -1;
        return setValue(func, pppObj, "Status", "Up") && setValue(func, pppObj, "ConnectionStatus", "Connected") &&
                       setValue(func, pppObj, "CurrentMRUSize", mtu)
                   ? 0
                   : -1;
    }
    return 0;
}

// The IPv6 addresses of an address gained: the old ones go, the reported ones come.
int recordIPv6Up(const char* func, SlData* sd, const IpIface& iface, const char* ifname)
{
    const bool isStatic = strcmp(iface.addrType, "Static") == 0;
    char table[kObjName];
    if (!childName(func, table, iface.mapping, "IPv6Address.")) return -1;
    ObjList* staticAddr = nullptr;
    if (isStatic) {
        char name[kObjName];
        if (!childName(func, name, iface.mapping, "IPv6Address.1.")) return -1;
        if ((staticAddr = addObj(func, sd, name, VARN_OBJ_MODIFY)) == nullptr) return -1;
    } else {
        // A list of its own keeps the stored objects out of the reply; only the delete operations
        // made from them go there. If the read fails, nothing is deleted and the reported
        // addresses are still added.
        SlObjListGuard old(sl_newWorkList(func));
        if (old.p == nullptr) return -1;
        int rc = 0;
        if (sl_dbReadObject(old.p, table) == 0) {
            sl_forEachObj(old.p, [&](ObjList* o) {
                // The read may return objects other than the addresses themselves, and those must
                // not be deleted.
                if (o->unObjId != SL_OBJ_IPV6ADDR) return true;
                SL_LOG_AS(SL_LOG_DEBUG, func, "Deleting %s", o->sObjName);
                if (addObj(func, sd, o->sObjName, VARN_OBJ_DELETE) == nullptr) rc = -1;
                return rc == 0;
            });
        }
        if (rc != 0) return rc;
    }

    int rc = 0;
    forEachNotifyParam(sd->pxNotifyParams, [&](ParamList* p) {
        // Other parameters are skipped, and so is the address list while IPv6 is switched off; the
        // walk goes on and the result stays 0.
        if (strcmp(p->sParamName, "ip6addr") != 0 || !sl_isIPv6Enabled()) return true;
        SL_LOG_AS(SL_LOG_DEBUG, func, "IPv6 Addresses:%s", p->sParamValue);
        if (isStatic) {
            if (!setValue(func, staticAddr, "Status", "Enabled")) rc = -1;
        } else {
            // strtok_r writes terminators into the text it splits, so it works on a copy and the
            // notification stays intact. A list of more than 127 characters does not fit and fails
            // the handler.
            char list[kText];
            if (SL_FMT_AS(func, list, sizeof list, "%s", p->sParamValue) != 0) {
                rc = -1;
                return false;
            }
            char* save = nullptr;
            // strtok_r skips empty elements: "a,,b" adds two objects, not three. The loop ends
            // early once an object or value cannot be added.
            for (char* a = strtok_r(list, ",", &save); a != nullptr && rc == 0; a = strtok_r(nullptr, ",", &save)) {
                // An add names the table, here ending in "IPv6Address.", whereas modify and delete
                // name a single instance.
                ObjList* o = addObj(func, sd, table, VARN_OBJ_ADD);
                if (o == nullptr || !setValue(func, o, "Status", "Enabled", kOwnValue) ||
                    !setValue(func, o, "IPAddress", a, kOwnValue) || !setValue(func, o, "Origin", "DHCPv6", kOwnValue))
                    rc = -1;
            }
        }
        // Runs only once all addresses of the parameter are in the reply. sl_handleIfaceIpaddrRem
        // makes the matching call with 0.
        if (rc == 0) sl_handleDSLiteAftr(ifname, 1);
        return rc == 0;
    });
    return rc;
}

// The down state of a connection that lost its IPv4 address.
int recordIPv4Down(const char* func, SlData* sd, ObjList* ifaceObj, const IpIface& iface)
{
    char addrName[kObjName];
    if (!childName(func, addrName, iface.mapping, "IPv4Address.1.")) return -1;
    ObjList* addr = addObj(func, sd, addrName, VARN_OBJ_MODIFY);
    if (addr == nullptr) return -1;
    ObjList* fwd = nullptr;
    int rc = sl_getRouterObject(iface.mapping, VARN_OBJ_MODIFY, sd, &fwd);
    if (rc != 0) return rc;
    const bool dhcp = strcmp(iface.addrType, "DHCP") == 0;
    ObjList* client = nullptr;
    if (dhcp && (rc = sl_getDhcp4ClientObject(iface.mapping, VARN_OBJ_MODIFY, sd, &client)) != 0) return rc;

    bool ok = setValue(func, ifaceObj, "Status", "Down") && setValue(func, addr, "Status", "Disabled");
    // A static address stays configured; learnt values go with the connection.
    if (ok && strcmp(iface.addrType, "Static") != 0)
        ok = setValue(func, addr, "IPAddress", "") && setValue(func, addr, "SubnetMask", "") &&
             setValue(func, fwd, "GatewayIPAddress", "");
    // Comes after the gateway has been cleared and applies to static connections too; for anything
    // but DHCP the client write is a no-op.
    ok = ok && setValue(func, fwd, "Status", "Disabled") &&
         setValue(func, dhcp ? client : nullptr, "Status", "Disabled");
    return ok ? 0 : -1;
}

}  // namespace

extern "C" {

// The markers are matched anywhere in the name: "wan_6" gives "IPv6" and "wan" gives "IPv4", as
// does a null or empty name. psOut must have room for 128 bytes.
void sl_getAddrFamily(const char* psName, char* psOut)
{
    if (psOut == nullptr) return;
    const char* name = psName != nullptr ? psName : "";
    SL_COPY(psOut, kText, strstr(name, "v6") != nullptr || strstr(name, "_6") != nullptr ? "IPv6" : "IPv4");
}

// Looks the name up in the WAN table first and the LAN table second, so a name listed in both is
// WAN. pbGroup is written only on success; on -1 the caller's value is unchanged.
int sl_getConnectionGroup(const char* psConnIfname, uint8_t* pbGroup)
{
    if (psConnIfname == nullptr || pbGroup == nullptr) return -1;
    SlObjListGuard hw(sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware."));
    if (hw.p == nullptr) return -1;

    auto count = [&](uint16_t paramId) {
        char text[kText] = "";
        VARN_GET_VALUE(hw.p, SL_OBJ_NWHW, 0, paramId, text);
        return sl_textToInt(text);
    };
    // hit is recomputed for each entry and the walk stops at the first match, so after the loop it
    // tells whether the last entry visited matched.
    auto listed = [&](uint16_t entryId, uint16_t nameId, long n) {
        bool hit = false;
        sl_forEachInstance(hw.p, entryId, n, [&](ObjList* o, uint32_t) {
            const char* name = sl_findParamValue(o, nameId);
            hit = name != nullptr && strcmp(name, psConnIfname) == 0;
            return !hit;
        });
        return hit;
    };

    bool found = false;
    uint8_t group = SL_WANGROUP;
    const int wanCount = count(SL_NWHW_WANCONN_COUNT);
    if (wanCount <= 0)
        SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]", wanCount);
    else
        found = listed(SL_OBJ_WANCONN, SL_WANCONN_NAME, wanCount);
    // The LAN table is searched on its own, also on a box without WAN connections.
    if (!found) {
        SL_DBG("Connection Name (%s) not found in WAN Connection List", psConnIfname);
        const int lanCount = count(SL_NWHW_LANCONN_COUNT);
        if (lanCount <= 0)
            SL_ERR("Invalid value of LAN Connection NumberOfEntries [%d]", lanCount);
        else
            found = listed(SL_OBJ_LANCONN, SL_LANCONN_NAME, lanCount);
        // Set before the result is known, but it reaches the caller only past the found check
        // below.
        group = SL_LANGROUP;
    }
    if (!found) {
        SL_DBG("Connection Name (%s) is not FINAL LAN/WAN Interface ...", psConnIfname);
        return -1;
    }
    *pbGroup = group;
    SL_DBG("psConnIfname:%s Group:%d [LANGROUP:%d WANGROUP:%d]", psConnIfname, group, SL_LANGROUP, SL_WANGROUP);
    return 0;
}

// Accepts the parameters in any order. "conn_ifname" is required and must belong to a known WAN or
// LAN connection; "connname" is optional, and its buffer is left untouched when it is absent. Both
// buffers must hold 128 bytes, and a longer value is a failure, not a truncation.
int sl_parseNotifictionParams(ParamList* pxParams, char* psConnIfname, char* psConnName, uint8_t* pbGroup)
{
    // Inside a lambda __func__ would name the lambda's call operator, so the name to log is
    // spelled out here.
    static const char kFn[] = "sl_parseNotifictionParams";
    if (psConnIfname == nullptr || psConnName == nullptr || pbGroup == nullptr) return -1;
    bool seen = false;
    int rc = 0;
    forEachNotifyParam(pxParams, [&](ParamList* p) {
        if (strcmp(p->sParamName, "conn_ifname") == 0) {
            if (SL_FMT_AS(kFn, psConnIfname, kText, "%s", p->sParamValue) != 0) {
                rc = -1;
                return false;
            }
            seen = true;
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "sConnIfname:%s", psConnIfname);
            rc = sl_getConnectionGroup(psConnIfname, pbGroup);
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "sConnIfname:%s Group: %d", psConnIfname, *pbGroup);
            // The group lookup's failure stops the walk, and the function then returns -1.
            if (rc != 0) return false;
        } else if (strcmp(p->sParamName, "connname") == 0) {
            if (SL_FMT_AS(kFn, psConnName, kText, "%s", p->sParamValue) != 0) {
                rc = -1;
                return false;
            }
        }
        return true;
    });
    if (rc != 0) return -1;
    if (!seen) {
        SL_ERR("conn_ifname:%s is not found in Notification ParamList !!!!!", psConnIfname);
        return -1;
    }
    return 0;
}

// Parses the event, reads the interface from the data model, sends the up notification and only
// then fills the reply. A failure while recording therefore returns an error after the
// notification has gone out.
int sl_handleIfaceIpaddrAdd(SlData* pxSldata)
{
    SL_INFO("Processing NOTIFY_NETIFD_IPADDRESS_ADD ...");
    if (pxSldata == nullptr) return -1;
    Event ev;
    int rc = parseEvent(pxSldata, ev);
    if (rc != 0) return rc;
    if (!findEventIface(__func__, true, ev)) return -1;
    if (ev.iface.unnamed) {
        SL_ERR("conn_ifname:%s is not found in DB !!!!!", ev.ifname);
        return -1;
    }

    char mask[kText] = "";
    // Points into the notification's own parameter, so it is valid only as long as that list.
    // Without a prefix the mask is sent as an empty text.
    const char* prefix = nullptr;
    forEachNotifyParam(pxSldata->pxNotifyParams, [&](ParamList* p) {
        if (strcmp(p->sParamName, "prefix") == 0) prefix = p->sParamValue;
        return true;
    });
    if (prefix != nullptr) sl_prefixToCIDR(sl_textToInt(prefix), mask);
    // On the LAN side only "br-lan" is the default connection; on the WAN side the interface's own
    // default gateway value decides.
    const uint8_t bDefault =
        ev.group == SL_LANGROUP ? strcmp(ev.ifname, "br-lan") == 0 : strcmp(ev.iface.defaultGw, "true") == 0;
    char l1[kText] = "";
    // The loopback interface is sent with an empty layer 1 name, without a lookup.
    if (strcmp(ev.ifname, "lo") != 0) sl_getL1Object(ev.iface.lower, l1);
    const int32_t vlanId =
        strcmp(ev.iface.addrType, "X_KOMBEX_COM_Bridged") == 0 ? bridgedVlanId(__func__, ev.iface.lower) : -1;

    sl_sendConnUpNotification(pxSldata, ev.iface.mapping, ev.family, ev.iface.addrType, mask, l1, ev.group, bDefault,
                              vlanId);

    if (!ensureReply(__func__, pxSldata)) return -1;
    ObjList* obj = addObj(__func__, pxSldata, ev.iface.mapping, VARN_OBJ_MODIFY);
    if (obj == nullptr || !setValue(__func__, obj, "Name", ev.ifname) || !setValue(__func__, obj, "Status", "Up"))
        return -1;

    if (strcmp(ev.family, "IPv4") == 0) return recordIPv4Up(__func__, pxSldata, ev.iface, ev.ifname, ev.family);
    if (strcmp(ev.family, "IPv6") == 0) return recordIPv6Up(__func__, pxSldata, ev.iface, ev.ifname);
    SL_ERR("Unknown address family (%s) !!!!!", ev.family);
    return -1;
}

// Mirrors the add handler: the down notification goes out first, carrying the address and mask
// still held in the data model, and the reply then clears learnt values. Swapping the two steps
// would change the order in which the system and the data model learn of the loss.
int sl_handleIfaceIpaddrRem(SlData* pxSldata)
{
    SL_INFO("Processing NOTIFY_NETIFD_IPADDRESS_DEL ...");
    if (pxSldata == nullptr) return -1;
    Event ev;
    int rc = parseEvent(pxSldata, ev);
    if (rc != 0) return rc;
    // The group goes into the line as text: its format asks for one.
    SL_DBG("sConnname:%s sConnIfname:%s sFamily:%s bGroup:%s", ev.connName, ev.ifname, ev.family,
           ev.group == SL_WANGROUP ? "1" : "0");
    if (!findEventIface(__func__, false, ev)) return -1;

    uint8_t bDefault = 0;
    if (ev.group == SL_WANGROUP) {
        char defWan[kText] = "";
        // A missing default WAN is not an error: bDefault stays 0 and the removal goes on.
        if (sl_getDefaultWANObjName(sizeof defWan, defWan) != 0)
            SL_DBG("Default WAN IP Object Not found !!!!");
        else
            bDefault = sl_pathEquals(defWan, ev.iface.mapping) ? 1 : 0;
    } else {
        bDefault = strcmp(ev.ifname, "br-lan") == 0;
    }
    char l1[kText] = "";
    sl_getL1Object(ev.iface.lower, l1);
    const int32_t vlanId =
        strcmp(ev.iface.addrType, "X_KOMBEX_COM_Bridged") == 0 ? bridgedVlanId(__func__, ev.iface.lower) : -1;

    sl_sendConnDownNotification(pxSldata, ev.connName, ev.ifname, ev.iface.mapping, ev.family, ev.iface.addrType,
                                ev.iface.ipAddr, ev.iface.mask, l1, ev.group, bDefault, vlanId);
    if (sl_isIPv6Conn(ev.ifname) == 1) sl_handleDSLiteAftr(ev.ifname, 0);

    if (!ensureReply(__func__, pxSldata)) return -1;
    SL_DBG("sMappingObjName: %s", ev.iface.mapping);
    ObjList* obj = addObj(__func__, pxSldata, ev.iface.mapping, VARN_OBJ_MODIFY);
    if (obj == nullptr) return -1;

    if (strcmp(ev.family, "IPv4") == 0) return recordIPv4Down(__func__, pxSldata, obj, ev.iface);
    if (strcmp(ev.family, "IPv6") == 0) {
        // For a non-static connection the reply carries the interface object without any value set
        // here. The event still counts as handled, since the notification has already been sent.
        if (strcmp(ev.iface.addrType, "Static") != 0) {
            SL_DBG("IPv6 Down event other than Static Connection is ignored ");
            return 0;
        }
        char name[kObjName];
        if (!childName(__func__, name, ev.iface.mapping, "IPv6Address.1.")) return -1;
        ObjList* addr = addObj(__func__, pxSldata, name, VARN_OBJ_MODIFY);
        return addr != nullptr && setValue(__func__, addr, "Status", "Disabled") ? 0 : -1;
    }
    SL_ERR("Unknown address family (%s) !!!!!", ev.family);
    return -1;
}

}  // extern "C"
