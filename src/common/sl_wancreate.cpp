// WAN connections the library creates itself: the object stack of a new connection handed to
// the WAN add, the default connection of a newly registered mode, and two default-WAN lookups.
#include "sl_wancreate.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_naming.h"
#include "sl_tocall.h"
#include "sl_utils.h"
#include "sl_vendor.h"
#include "sl_wanadd.h"

namespace {

// Creates WAN connections by appending a stack of data-model objects to the caller's list and
// passing it to sl_WANAdd. sl_addWAN works from the bottom up: ATM link if needed, Ethernet link,
// optional VLAN termination, optional PPP interface, IP interface and, for DHCP, a client. Each
// layer names the one below it by an alias built from one shared number. sl_createDefConn fills a
// DHCP configuration for a mode and calls sl_addWAN, asking for the default route only in the
// default WAN mode. The two lookups at the end read the stored objects and change nothing in them.
constexpr size_t kText = 128;
constexpr long kCountMax = 32766;

// The objects sl_addWAN appends: each ADD under its table path, SL id 0; the first failure stops.
struct Stack {
    // Borrowed from the caller's SlData. Objects appended before a failure stay in that list, as
    // nothing here removes them.
    ObjList* list;
    bool ok = true;

    ObjList* object(const char* path, uint16_t id)
    {
        if (!ok) return nullptr;
        ObjList* o = varn_addObjList(list, path, 0, id, VARN_OBJ_ADD, 0);
        if (o == nullptr) {
            SL_LOG_AS(SL_LOG_CRITICAL, "sl_addWAN", "VARN_OBJECT_SET failed for %s", path);
            ok = false;
        }
        return o;
    }
    void param(ObjList* o, const char* name, uint16_t id, const char* value)
    {
        // Once ok is false, or the object is null, this does nothing. That lets sl_addWAN run
        // through all its layers without testing each call and check ok once at the end.
        if (!ok || o == nullptr) return;
        if (varn_addParamList(o, name, id, value, 0) == nullptr) ok = false;
    }
};

// The ATM link whose destination is dest (the last of several), into path; "" when none.
int findATMLink(const char* dest, char (&path)[kText])
{
    memset(path, 0, sizeof path);
    SlObjListGuard atm(sl_newWorkList("sl_addWAN", false));
    if (atm.p == nullptr) return -1;
    sl_dbReadObject(atm.p, "Device.ATM.");
    char value[kText] = {0};
    VARN_GET_VALUE(atm.p, SL_OBJ_ATM, 0, SL_ATM_LINK_COUNT, value);
    const long count = strtol(value, nullptr, 10);
    // Text that is not a number parses as 0, so it counts as an empty table. The result is then 0
    // with an empty path, which makes the caller create a link.
    if (count < 1 || count > kCountMax) return 0;
    sl_forEachInstance(atm.p, SL_OBJ_ATM_LINK, count, [&](ObjList* o, uint32_t i) {
        const char* d = sl_findParamValue(o, SL_ATM_DESTADDR);
        // Returning true continues the walk, so a later match overwrites an earlier one.
        if (d == nullptr || strcmp(d, dest) != 0) return true;
        SL_LOG_AS(SL_LOG_DEBUG, "sl_addWAN", "ATM Object for (%s) already exists", dest);
        // A link whose name cannot be obtained is treated as not found.
        if (sl_getObjName(atm.p, SL_OBJ_ATM_LINK, i, path) != 0) path[0] = '\0';
        return true;
    });
    return 0;
}

// The L1 object of the vendor WAN group of mode "ATM" (the last one), "" when none; -1 when the
// group count is out of range or no list can be made.
int atmGroupL1(ObjList* vendor, char (&l1)[kText])
{
    memset(l1, 0, sizeof l1);
    // Owns only a list read here. A vendor list passed in is borrowed and must outlive the call.
    SlObjListGuard own(nullptr);
    ObjList* list = vendor;
    if (list == nullptr) {
        own.p = sl_readWorkList("sl_addWAN", "Device.X_KOMBEX_COM_NwHardware.", false);
        if (own.p == nullptr) return -1;
        list = own.p;
    }
    char value[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_NWHW, 0, SL_NWHW_WANGROUP_COUNT, value);
    const long count = strtol(value, nullptr, 10);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_addWAN", "WAN Group NumberOfEntries: %d", (int)count);
    if (count < 1 || count > kCountMax) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_addWAN", "Improper value of WAN Group NumberOfEntries [%d]", (int)count);
        return -1;
    }
    sl_forEachInstance(list, SL_OBJ_WANGROUP, count, [&](ObjList* o, uint32_t) {
        const char* mode = sl_findParamValue(o, SL_WANGRP_MODE);
        SL_LOG_AS(SL_LOG_DEBUG, "sl_addWAN", "WAN Mode:|%s|", mode != nullptr ? mode : "");
        if (mode == nullptr || strcmp(mode, "ATM") != 0) return true;
        const char* v = sl_findParamValue(o, SL_WANGRP_L1OBJ);
        // A matching group without an L1 parameter sets l1 to "", even if an earlier ATM group had
        // filled it.
        SL_FMT_AS("sl_addWAN", l1, sizeof l1, "%s", v != nullptr ? v : "");
        SL_LOG_AS(SL_LOG_DEBUG, "sl_addWAN", "ATM Link Mapping LowerLayer:%s", l1);
        return true;
    });
    return 0;
}

}  // namespace

extern "C" {

int sl_addWAN(SlData* pxSldata, ObjList* pxVendorList, AutoWANConnCfg* pxConnCfg, int bVLAN, uint8_t bDefaultGateway,
              uint8_t bAutoWAN, int nWANIndex)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr || pxConnCfg == nullptr) return -1;
    SL_DBG("Creating new WAN ...");
    // One number marks the whole stack. With 7, the Ethernet link is "cpe-SL-EthernetLink-7" and
    // the IP interface "cpe-SL-IPInterface-7", which is how each layer can refer to the one below
    // before the objects have instance numbers.
    const int n = sl_getRandNum();
    const AutoWANConnCfg& c = *pxConnCfg;
    const bool atm = strcmp(c.sConnMode, "ATM") == 0;
    const bool pppoe = strcmp(c.sAddrType, "PPPoE") == 0;
    Stack s{pxSldata->pxObjList};

    char atmLink[kText] = {0};
    if (atm) {
        char dest[kText];
        // VPI "8" and VCI "35" give "8/35", the form compared with the stored DestinationAddress.
        if (SL_FMT(dest, sizeof dest, "%s/%s", c.sVPI, c.sVCI) != 0) return -1;
        if (findATMLink(dest, atmLink) != 0) return -1;
        // An existing link for this destination is shared, and its path is used as it is. Only a
        // missing one is added to the stack.
        if (atmLink[0] == '\0') {
            char alias[kText];
            char l1[kText];
            if (SL_FMT(alias, sizeof alias, "cpe-SL-ATMLink-%d", n) != 0) return -1;
            if (atmGroupL1(pxVendorList, l1) != 0) return -1;
            ObjList* o = s.object("Device.ATM.Link.", SL_OBJ_ATM_LINK);
            s.param(o, "Enable", SL_ATM_ENABLE, "true");
            s.param(o, "Alias", SL_ATM_ALIAS, alias);
            s.param(o, "LowerLayers", SL_ATM_LOWERLAYERS, l1);
            s.param(o, "DestinationAddress", SL_ATM_DESTADDR, dest);
            s.param(o, "LinkType", SL_ATM_LINKTYPE, "EoA");
            s.param(o, "Encapsulation", SL_ATM_ENCAPS, c.sEncaps);
            // The new link is named by its alias, without the final ".".
            if (SL_FMT(atmLink, sizeof atmLink, "Device.ATM.Link.%s", alias) != 0) return -1;
        }
    }

    char alias[kText];
    char lower[kText] = {0};
    if (SL_FMT(alias, sizeof alias, "cpe-SL-EthernetLink-%d", n) != 0) return -1;
    if (strcmp(c.sConnMode, "PTM") == 0) {
        // The sizeof includes the terminator: 18 characters plus one byte.
        memcpy(lower, "Device.PTM.Link.1.", sizeof "Device.PTM.Link.1.");
    } else if (atm) {
        memcpy(lower, atmLink, sizeof lower);
    } else if (sl_getL1ObjNameFromGrMode(pxVendorList, c.sConnMode, "WAN", lower) != 0) {
        lower[0] = '\0';
    }
    ObjList* o = s.object("Device.Ethernet.Link.", SL_OBJ_ETH_LINK);
    s.param(o, "Enable", SL_ETHLINK_ENABLE, "true");
    s.param(o, "Alias", SL_ETHLINK_ALIAS, alias);
    s.param(o, "LowerLayers", SL_ETHLINK_LOWERLAYERS, lower);
    // What the next layer up sits on.
    if (SL_FMT(lower, sizeof lower, "Device.Ethernet.Link.cpe-SL-EthernetLink-%d.", n) != 0) return -1;

    if (bVLAN) {
        if (SL_FMT(alias, sizeof alias, "cpe-SL-EthernetVLANTermination-%d", n) != 0) return -1;
        o = s.object("Device.Ethernet.VLANTermination.", SL_OBJ_VLAN_TERM);
        s.param(o, "Enable", SL_VLAN_ENABLE, "true");
        s.param(o, "Alias", SL_VLAN_ALIAS, alias);
        s.param(o, "VLANID", SL_VLAN_VLANID, c.sVLANId);
        s.param(o, "LowerLayers", SL_VLAN_LOWERLAYERS, lower);
        if (SL_FMT(lower, sizeof lower, "Device.Ethernet.VLANTermination.cpe-SL-EthernetVLANTermination-%d.", n) != 0)
            return -1;
    }

    if (pppoe) {
        if (SL_FMT(alias, sizeof alias, "cpe-SL-PPPInterface-%d", n) != 0) return -1;
        o = s.object("Device.PPP.Interface.", SL_OBJ_PPP_IFACE);
        s.param(o, "Enable", SL_PPPIF_ENABLE, "true");
        s.param(o, "Alias", SL_PPPIF_ALIAS, alias);
        s.param(o, "LowerLayers", SL_PPPIF_LOWERLAYERS, lower);
        s.param(o, "Username", SL_PPPIF_USERNAME, c.sUserName);
        s.param(o, "Password", SL_PPPIF_PASSWORD, c.sPassword);
        if (SL_FMT(lower, sizeof lower, "Device.PPP.Interface.cpe-SL-PPPInterface-%d.", n) != 0) return -1;
    }

    if (SL_FMT(alias, sizeof alias, "cpe-SL-IPInterface-%d", n) != 0) return -1;
    o = s.object("Device.IP.Interface.", SL_OBJ_IP_IFACE);
    s.param(o, "Enable", SL_IPIF_ENABLE, "true");
    s.param(o, "Alias", SL_IPIF_ALIAS, alias);
    // The parameter is left out altogether when no default route is wanted, rather than written as
    // "false".
    if (bDefaultGateway) s.param(o, "X_KOMBEX_COM_DefaultGateway", SL_IPIF_DEFAULTGW, "true");
    s.param(o, "LowerLayers", SL_IPIF_LOWERLAYERS, lower);
    char ipObj[kText];
    // This path, with its final ".", links the DHCP client to the interface and tells sl_WANAdd
    // which connection to add.
    if (SL_FMT(ipObj, sizeof ipObj, "Device.IP.Interface.%s.", alias) != 0) return -1;

    // Other address types, PPPoE among them, get no client object.
    if (strcmp(c.sAddrType, "DHCP") == 0) {
        if (SL_FMT(alias, sizeof alias, "cpe-SL-DHCPv4Client-%d", n) != 0) return -1;
        o = s.object("Device.DHCPv4.Client.", SL_OBJ_DHCPV4_CLIENT);
        s.param(o, "Enable", SL_DHCPC_ENABLE, "true");
        s.param(o, "Alias", SL_DHCPC_ALIAS, alias);
        s.param(o, "Interface", SL_DHCPC_INTERFACE, ipObj);
    }
    // Covers every object and parameter above, so an incomplete stack never reaches sl_WANAdd.
    if (!s.ok) return -1;

    const uint32_t flags = SL_WANADD_OWN_SL | (bAutoWAN ? SL_WANADD_AUTOWAN : 0u);
    return sl_WANAdd(pxSldata, pxVendorList, flags, nWANIndex, ipObj);
}

int sl_createDefConn(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxVendorList, uint8_t, uint8_t, uint8_t)
{
    if (pxConnGrpInfo == nullptr) return -1;
    AutoWANConnCfg cfg;
    // Fields not set below, such as the VLAN id and the user name, are therefore empty strings.
    memset(&cfg, 0, sizeof cfg);
    if (SL_FMT(cfg.sConnMode, sizeof cfg.sConnMode, "%s", pxConnGrpInfo->sMode) != 0) return -1;
    if (SL_FMT(cfg.sAddrType, sizeof cfg.sAddrType, "%s", "DHCP") != 0) return -1;
    const int index = sl_getNextIPIndex();

    char defMode[kText] = {0};
    {
        // The inner block limits the life of a list read here. defMode is copied out of it, and
        // sl_addWAN later gets the original pxVendorList, which may still be null.
        SlObjListGuard own(nullptr);
        ObjList* vendor = pxVendorList;
        if (vendor == nullptr) {
            own.p = sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware.", false);
            if (own.p == nullptr) return -1;
            vendor = own.p;
        }
        VARN_GET_VALUE(vendor, SL_OBJ_NWHW, 0, SL_NWHW_DEFWANMODE, defMode);
    }
    SL_DBG("DefWAN Mode:|%s| Current WAN Mode:|%s|", defMode, cfg.sConnMode);

    uint8_t bDefaultGateway = 0;
    // The interfaces are read only if this mode is the default one; otherwise the new connection
    // never asks for the default route.
    if (strcmp(defMode, cfg.sConnMode) == 0) {
        SlObjListGuard ip(sl_newWorkList(__func__, false));
        if (ip.p == nullptr) return -1;
        // No interface holds the default route yet: the new one takes it.
        if (sl_dbReadFiltered(ip.p, "Device.IP.Interface.", "X_KOMBEX_COM_DefaultGateway", "true") != 0)
            bDefaultGateway = 1;
    }
    return sl_addWAN(pxSldata, pxVendorList, &cfg, 0, bDefaultGateway, 0, index);
}

int sl_getDefWANMode(uint32_t unModeSize, char* psModeOut, uint32_t unObjSize, char* psObjOut)
{
    // The minimum sizes keep the "size - 1" computations below from wrapping and leave room for at
    // least one character of the object name.
    if (psModeOut == nullptr || psObjOut == nullptr || unModeSize == 0 || unObjSize < 2) return -1;
    SlObjListGuard list(sl_readWorkList(__func__, "Device.IP.Interface.", false));
    if (list.p == nullptr) return -1;
    // Inside the lambdas __func__ would name their call operator, so the outer name is saved for
    // the log.
    const char* fn = __func__;
    bool found = false;
    sl_forEachObj(list.p, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_IPIF_DEFAULTGW || strcmp(p->sParamValue, "true") != 0) return true;
            memset(psObjOut, 0, unObjSize);
            size_t len = strnlen(o->sObjName, unObjSize - 1);
            memcpy(psObjOut, o->sObjName, len);
            // The "." is added only if a terminator still fits. "Device.IP.Interface.3" has 21
            // characters, so it gets one in a 23-byte buffer but not in a 22-byte one.
            if (len > 0 && psObjOut[len - 1] != '.' && len + 1 < unObjSize) psObjOut[len] = '.';
            SL_LOG_AS(SL_LOG_DEBUG, fn, "Default GW Object:%s", psObjOut);
            ParamList* name = sl_findParamById(o, SL_IPIF_NAME);
            // The search goes on without a name, but psObjOut is already filled, so it can hold
            // text even when the result is -1.
            if (name == nullptr) return true;
            char ifname[kText] = {0};
            memcpy(ifname, name->sParamValue, strnlen(name->sParamValue, std::min<size_t>(unModeSize, kText) - 1));
            // The converter's status is not looked at: the result is 0 once a default-route
            // interface with a name is found.
            sl_getGrModeFromConnIfname(nullptr, ifname, "WAN", psModeOut);
            found = true;
            return false;
        });
        // The inner false ends only the parameter walk; this one stops the walk over the objects.
        return !found;
    });
    return found ? 0 : -1;
}

int sl_getLastWANByMode(const char* psMode, char* psOut)
{
    if (psMode == nullptr || psOut == nullptr) return -1;
    SlObjListGuard list(sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware.", false));
    if (list.p == nullptr) return -1;
    char value[kText] = {0};
    VARN_GET_VALUE(list.p, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, value);
    const long count = strtol(value, nullptr, 10);
    SL_DBG("WAN Connection NumberOfEntries: %d", (int)count);
    if (count < 1 || count > 32767) {
        SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]", (int)count);
    } else {
        // Only the entries the list holds are walked, the last one first.
        for (long i = count; i >= 1; i--) {
            ObjList* entry = sl_findObjByInstance(list.p, SL_OBJ_WANCONN, (uint32_t)i);
            if (entry == nullptr) continue;
            const char* mode = sl_findParamValue(entry, SL_WANCONN_CONNMODE);
            SL_DBG("Cur WAN Mode:|%s| Force WAN Mode:|%s|", mode != nullptr ? mode : "", psMode);
            if (mode == nullptr || strcmp(mode, psMode) != 0) continue;
            const char* conn = sl_findParamValue(entry, SL_WANCONN_NAME);
            char name[kText] = {0};
            if (conn != nullptr) memcpy(name, conn, strnlen(conn, kText - 1));
            // Clears 128 bytes, so psOut must be at least that large. It is left untouched if no
            // entry matches.
            memset(psOut, 0, kText);
            // The mapping's status is ignored, so a result of 0 means that the mode matched, not
            // that psOut was filled.
            sl_getMappingIPObjName(name, psOut);
            SL_DBG("Last WAN connection on WAN Mode: %s is %s(%s)", psMode, name, psOut);
            return 0;
        }
    }
    SL_DBG("No WAN connection exits in system with WAN mode %s", psMode);
    return -1;
}

}  // extern "C"
