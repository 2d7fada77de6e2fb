// Gateways of a connection from the routing table or a request, and the MTU of a PPP connection.
#include "sl_gateway.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_path.h"
#include "sl_tocall.h"
#include "sl_utils.h"

namespace {

// Fills the gateway and MTU fields of an NwCfg. The gateway readers first fetch the router subtree
// and stop if the router is switched off; they then take the address either from the matching
// forwarding entry in the database or from the caller's request list. The MTU reader asks the
// kernel for the base device's MTU, falls back to a LAN interface, and limits the requested size
// by the result. Readers return 0 also when there was nothing to copy, so 0 does not prove that a
// field was set.
const char kRouterPath[] = "Device.Routing.Router.1.";

// An empty text is not false, so a switch that is missing from the list counts as on.
bool isFalse(const char* v) { return strcmp(v, "false") == 0 || strcmp(v, "0") == 0; }

// Gives log lines a printable name when the object was not found. The result points into the
// object and lives only as long as its list.
const char* nameOf(ObjList* obj) { return obj != nullptr ? obj->sObjName : ""; }

// Fetches the router subtree; NULL (logged under the reader's name fn) when no list can be made.
ObjList* fetchRouter(const char* fn, uint32_t mode)
{
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return nullptr;
    }
    // The filtered read asks for "Enable" alone, which is enough for readers that take the gateway
    // from a request. Readers of the routing table need the entry counts and addresses too, so
    // they use the whole-object read.
    if (mode == SL_DB_MODE_FILTER)
        sl_dbReadFiltered(list, kRouterPath, "Enable", SL_DB_ANY);
    else
        sl_dbReadObject(list, kRouterPath);
    return list;
}

// false (logged under fn) when the router is switched off.
bool routerEnabled(const char* fn, ObjList* list)
{
    ObjList* router = sl_findObjByInstance(list, SL_OBJ_ROUTER, 1);
    const char* enable = sl_cfgValue(router, SL_ROUTER_ENABLE);
    SL_LOG_AS(SL_LOG_DEBUG, fn, "%sEnable=|%s|", nameOf(router), enable);
    if (isFalse(enable)) {
        SL_LOG_AS(SL_LOG_CRITICAL, fn, "Object %s is disabled", nameOf(router));
        return false;
    }
    return true;
}

// The current-MTU step below logs under its own name, fn.

// Reads /sys/class/net/<ifname>/mtu; -1 when it cannot be had, -2 when there is no such device.
int readMtuOf(const char* fn, const char* ifname, int* base)
{
    // -2 lets sl_getCurMTU try the LAN group instead, while -1 ends the search. An empty name
    // counts as no device and so takes the fallback; an invalid name does not.
    if (ifname == nullptr || ifname[0] == '\0') return -2;
    if (!sl_isValidIfName(ifname)) {
        // The name becomes part of a path: only a plain interface name may get there.
        SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid interface name |%s|\n", ifname != nullptr ? ifname : "");
        return -1;
    }
    char path[128];
    if (SL_FMT_AS(fn, path, sizeof path, "/sys/class/net/%s/mtu", ifname) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Trying to get current mtu of %s ...", ifname);
    char real[512];
    if (sl_sysPath(real, sizeof real, path) != 0) return -1;
    FILE* f = fopen(real, "r");
    // A failed open is taken as "no such device", so it also leads to the LAN fallback.
    if (f == nullptr) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Unable to open %s", path);
        return -2;
    }
    // One byte more than fread may fill, and zeroed, so the text is terminated even after a full
    // read of 128 bytes.
    char buf[129] = {0};
    size_t n = fread(buf, 1, 128, f);
    fclose(f);
    if (n == 0) return -1;
    *base = sl_textToInt(buf);
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Current value of default MTU:%d", *base);
    return 0;
}

// The MTU of the first enabled and linked LAN group's interface.
int readLanGroupMtu(const char* fn, int* base)
{
    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return -1;
    }
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    // A filtered read hands back only the parameters it names, so the name is asked for too.
    if (pxSlToCall->getValueFromDb(list.p, info, "Device.X_KOMBEX_COM_NwHardware.LANGroup.", SL_DB_MODE_FILTER,
                                   "Enable", "true", "LinkEnable", "true", "InterfaceName", SL_DB_ANY,
                                   (const char*)nullptr) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Get Value from DB Failed for Device.X_KOMBEX_COM_NwHardware.LANGroup.");
        return -1;
    }
    char ifname[128] = {0};
    VARN_GET_VALUE(list.p, SL_OBJ_LANGROUP, 1, SL_LANGRP_IFNAME, ifname);
    SL_LOG_AS(SL_LOG_DEBUG, fn, "LAN Interface Name:|%s|", ifname);
    // Folds -2 into -1: the LAN interface is already the fallback, and there is no further device
    // to try. An ifname left empty ends here as well.
    return readMtuOf(fn, ifname, base) == 0 ? 0 : -1;
}

}  // namespace

extern "C" {

// The current MTU of a base device, or of the first enabled LAN group's interface when the
// device has none here. 0 and the MTU, or -1.
int sl_getCurMTU(const char* psIfName, int* pnMTU)
{
    int rc = readMtuOf(__func__, psIfName, pnMTU);
    if (rc == -2) rc = readLanGroupMtu(__func__, pnMTU);  // no such device here: the LAN side stands in
    return rc == 0 ? 0 : -1;
}

// Looks for the first non-static forwarding entry on the given interface. The gateway goes into
// the staticip variant of a union, where its 16 bytes start at offset 32 and overlap the PPP user
// name of the pppoe variant. Call it only for a record that is used as a static connection.
int sl_getGatewayIp(const char* psMappingObjName, NwCfg* pxNwCfg)
{
    if (psMappingObjName == nullptr || pxNwCfg == nullptr) return -1;
    SlObjListGuard list(fetchRouter(__func__, SL_DB_MODE_OBJECT));
    if (list.p == nullptr) return -1;
    if (!routerEnabled(__func__, list.p)) return -1;

    ObjList* router = sl_findObjByInstance(list.p, SL_OBJ_ROUTER, 1);
    int count = sl_textToInt(sl_cfgValue(router, SL_ROUTER_IPV4FWD_COUNT));
    SL_DBG("IPv4 Forwarding Number Of Entries: %d", count);
    const long present = sl_objCount(list.p, SL_OBJ_IPV4FWD);
    // Bounded by the announced count and by the entries really in the list: a count of 5 with 3
    // objects present gives three rounds, and a count of 0 gives none.
    for (long i = 1; i <= count && i <= present; i++) {
        ObjList* fwd = sl_findObjByInstance(list.p, SL_OBJ_IPV4FWD, static_cast<uint32_t>(i));
        const char* staticRoute = sl_cfgValue(fwd, SL_FWD4_STATICROUTE);
        const char* iface = sl_cfgValue(fwd, SL_FWD4_INTERFACE);
        SL_DBG("sStaticRoute:|%s| sVal:|%s| sMappingObjName:|%s|", staticRoute, iface, psMappingObjName);
        // An entry without the static-route parameter reads as "" and is skipped, since the text
        // must be exactly "false". The NULL test also protects the uses of fwd->sObjName below.
        if (fwd == nullptr || strcmp(staticRoute, "false") != 0 || !sl_pathEquals(iface, psMappingObjName)) continue;

        const char* enable = sl_cfgValue(fwd, SL_FWD4_ENABLE);
        SL_DBG("%sEnable=|%s|", fwd->sObjName, enable);
        // The first matching entry decides: if it is disabled the call fails, and later entries
        // for the same interface are not tried.
        if (isFalse(enable)) {
            SL_CRIT("Object %s is disabled", fwd->sObjName);
            return -1;
        }
        const char* gw = sl_cfgValue(fwd, SL_FWD4_GATEWAY);
        SL_DBG("Gateway IP Address:%s", gw);
        if (strcmp(gw, "0.0.0.0") != 0 &&
            SL_COPY(pxNwCfg->staticip.gateway, sizeof(pxNwCfg->staticip.gateway), gw) != 0)
            return -1;
        break;
    }
    return 0;
}

int sl_getGatewayIPv6IP(const char* psMappingObjName, NwCfg* pxNwCfg)
{
    if (psMappingObjName == nullptr || pxNwCfg == nullptr) return -1;
    SlObjListGuard list(fetchRouter(__func__, SL_DB_MODE_OBJECT));
    if (list.p == nullptr) return -1;
    if (!routerEnabled(__func__, list.p)) return -1;

    ObjList* router = sl_findObjByInstance(list.p, SL_OBJ_ROUTER, 1);
    int count = sl_textToInt(sl_cfgValue(router, SL_ROUTER_IPV6FWD_COUNT));
    SL_DBG("IPv6 Forwarding Number Of Entries: %d", count);
    const long present = sl_objCount(list.p, SL_OBJ_IPV6FWD);
    for (long i = 1; i <= count && i <= present; i++) {
        ObjList* fwd = sl_findObjByInstance(list.p, SL_OBJ_IPV6FWD, static_cast<uint32_t>(i));
        const char* iface = sl_cfgValue(fwd, SL_FWD6_INTERFACE);
        const char* prefix = sl_cfgValue(fwd, SL_FWD6_DESTPREFIX);
        SL_DBG("sDestPrefix:|%s| sVal:|%s| sMappingObjName:|%s|", prefix, iface, psMappingObjName);
        // An entry with an empty destination prefix covers every destination, so its next hop is
        // the default gateway. Entries with a prefix are ordinary routes and are passed over.
        if (fwd == nullptr || prefix[0] != '\0' || !sl_pathEquals(iface, psMappingObjName)) continue;
        const char* nextHop = sl_cfgValue(fwd, SL_FWD6_NEXTHOP);
        // ip6gw is part of the same union as the PPP variants, so this write too is meant for a
        // static connection only.
        if (SL_COPY(pxNwCfg->staticip.ip6gw, sizeof(pxNwCfg->staticip.ip6gw), nextHop) != 0) return -1;
        SL_DBG("Gateway IPv6 Address:%s", pxNwCfg->staticip.ip6gw);
        break;
    }
    return 0;
}

// The fetched list only answers whether the router is on and supplies a name for the log; the
// address comes from pxList. Nothing is written to the record until all checks have passed.
int sl_getConfigGwIp(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    SlObjListGuard fetched(fetchRouter(__func__, SL_DB_MODE_FILTER));
    if (fetched.p == nullptr) return -1;
    if (!routerEnabled(__func__, fetched.p)) return -1;

    ParamList* enable = sl_findParamById(sl_findObjByInstance(pxList, SL_OBJ_IPV4FWD, 1), SL_FWD4_ENABLE);
    // A request that does not carry the switch goes on as if enabled; only an explicit "false" or
    // "0" refuses it.
    if (enable != nullptr) {
        const char* name = nameOf(sl_findObjByInstance(fetched.p, SL_OBJ_IPV4FWD, 1));
        SL_DBG("%sEnable=|%s|", name, enable->sParamValue);
        if (isFalse(enable->sParamValue)) {
            SL_CRIT("Object %s is disabled", name);
            return -1;
        }
    }
    ParamList* gw = sl_findParamById(sl_findObjByInstance(pxList, unObjId, nInstance), SL_FWD4_GATEWAY);
    // A gateway is optional: a missing or empty one leaves the record as it was and is no error.
    if (gw == nullptr) return 0;
    if (gw->sParamValue[0] == '\0') {
        SL_DBG("WAN is configured without GW Ip Address");
        return 0;
    }
    if (sl_validateIPv4Addr(gw->sParamValue) != 0) return -1;
    return SL_COPY(pxNwCfg->staticip.gateway, sizeof(pxNwCfg->staticip.gateway), gw->sParamValue) == 0 ? 0 : -1;
}

int sl_getConfigGwIpv6IP(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    SlObjListGuard fetched(fetchRouter(__func__, SL_DB_MODE_FILTER));
    if (fetched.p == nullptr) return -1;
    if (!routerEnabled(__func__, fetched.p)) return -1;

    ParamList* enable = sl_findParamById(sl_findObjByInstance(pxList, SL_OBJ_IPV6FWD, 1), SL_FWD6_ENABLE);
    if (enable != nullptr) {
        const char* name = nameOf(sl_findObjByInstance(fetched.p, SL_OBJ_IPV6FWD, 1));
        SL_DBG("%sEnable=|%s|", name, enable->sParamValue);
        if (isFalse(enable->sParamValue)) {
            SL_CRIT("Object %s is disabled", name);
            return -1;
        }
    }
    ParamList* hop = sl_findParamById(sl_findObjByInstance(pxList, unObjId, nInstance), SL_FWD6_NEXTHOP);
    if (hop == nullptr) return 0;
    if (hop->sParamValue[0] == '\0') {
        SL_DBG("WAN is configured without IPv6 GW Address");
        return 0;
    }
    char addr[128] = {0};
    uint32_t len = 0;
    // This validator reports success with 1, whereas sl_validateIPv4Addr does so with 0, so the
    // two tests must not be written alike. The address stored below is the validator's output in
    // addr, not the request text.
    if (sl_validateIPv6Addr(hop->sParamValue, addr, &len) != 1) {
        // The list belongs to the caller, so the cleared value is what it sees after the return.
        memset(hop->sParamValue, 0, sizeof(hop->sParamValue));
        SL_DBG("Improper value of IPv6 GW Address");
        return -1;
    }
    return SL_COPY(pxNwCfg->staticip.ip6gw, sizeof(pxNwCfg->staticip.ip6gw), addr) == 0 ? 0 : -1;
}

int sl_getConfigMTU(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, const char* psBaseIfName,
                    NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    int base = 0;
    if (sl_getCurMTU(psBaseIfName, &base) != 0) {
        SL_ERR("Unbale to get base interface MTU");
        return -1;
    }
    // A base outside 64 to 65535 is replaced by 64. The limit then becomes 56, which the last step
    // lifts again, so the result is 64 whatever was requested.
    if (base < 64 || base > 65535) {
        SL_ERR("Validation failed for Base interface MTU.");
        base = 64;
    }
    int requested;
    ParamList* mru = sl_findParamById(sl_findObjByInstance(pxList, unObjId, nInstance), SL_PPPIF_MAXMRU);
    if (mru == nullptr || mru->sParamValue[0] == '\0') {
        // With a base of 1500 and no MaxMRUSize the connection gets 1492.
        requested = base - 8;
        SL_DBG("MaxMRUSize value not specified, setting default %d", requested);
    } else {
        requested = sl_textToInt(mru->sParamValue);
    }
    SL_DBG("DB MTU:%d Base Interface MTU:%d", requested, base);
    // The request can lower the MTU but not raise it above base - 8: with a base of 1500, a
    // request for 1400 stays 1400 and one for 1500 becomes 1492.
    int mtu = requested <= base - 8 ? requested : base - 8;
    // Never below the smallest MTU the reader accepts, also when the base itself is that small.
    if (mtu < 64) mtu = 64;
    // The field holds four digits and the NUL, so values up to 9999 fit. It lies in the common
    // part of the record, outside the union, and leaves the PPP credentials alone.
    return SL_FMT(pxNwCfg->cmn.mtu, sizeof(pxNwCfg->cmn.mtu), "%d", mtu) == 0 ? 0 : -1;
}

}  // extern "C"
