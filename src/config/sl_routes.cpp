// Static IPv4 and IPv6 routes of the routing table as UCI "network" route sections.
#include "sl_routes.h"

#include <stdio.h>
#include <string.h>

#include "sl_config_util.h"
#include "sl_cpu_conf.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

const char kIPv4FwdPrefix[] = "Device.Routing.Router.1.IPv4Forwarding.";
const char kIPv6FwdPrefix[] = "Device.Routing.Router.1.IPv6Forwarding.";
const char kIPIfacePrefix[] = "Device.IP.Interface.";

// The entry's instance text behind the prefix, up to the next ".". Only letters and digits are
// taken, so that every route name stays a valid section name and "route<n>" can never take the
// "route6_<n>" form of an IPv6 route.
bool instanceOf(const char* objName, const char* prefix, char (&out)[128])
{
    const char* at = objName != nullptr ? strstr(objName, prefix) : nullptr;
    if (at == nullptr) return false;
    const char* p = at + strlen(prefix);
    size_t n = 0;
    while (p[n] != '\0' && p[n] != '.') {
        char c = p[n];
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok || n + 1 >= sizeof out) return false;
        out[n] = c;
        n++;
    }
    out[n] = '\0';
    return n > 0;
}

ObjList* dbFilter(ObjList* list, const char* path, const char* p1, const char* p2)
{
    if (p2 == nullptr) {
        sl_dbReadFiltered(list, path, p1, SL_DB_ANY);
    } else {
        char info[SL_DB_INFO_SIZE];
        memset(info, 0, sizeof info);
        pxSlToCall->getValueFromDb(list, info, path, SL_DB_MODE_FILTER, p1, SL_DB_ANY, p2, SL_DB_ANY,
                                   (const char*)nullptr);
    }
    return list;
}

// The interface mapping below is a step of the route writers: it logs under their name, fn.

// The table t read from path (filter p1, p2) and its objects of objId indexed by parameter keyId,
// read on first use; nullptr without tables or when the list cannot be made (the caller then
// reads for itself).
SlRouteTable* loaded(SlRouteTable* t, const char* path, const char* p1, const char* p2, uint16_t objId,
                     uint16_t keyId)
{
    if (t == nullptr) return nullptr;
    if (!t->tried) {
        t->tried = true;
        t->list.p = VARN_CREATE_OBJ();
        if (t->list.p == nullptr) return nullptr;
        dbFilter(t->list.p, path, p1, p2);
        for (ObjList* o = sl_cfgFirstObj(t->list.p); o != nullptr; o = sl_cfgNextObj(t->list.p, o))
            if (o->unObjId == objId) t->byValue[sl_cfgValue(o, keyId)].push_back(o);
    }
    return t->list.p != nullptr ? t : nullptr;
}

// The index stands in for a walk only while the walk's per-object DEBUG lines are not written.
bool walkLogged() { return unlibquorvelLogLevel >= SL_LOG_DEBUG; }

// The objects of one value in an indexed table; nullptr when none has it.
const std::vector<ObjList*>* withValue(SlRouteTable* t, const char* value)
{
    auto it = t->byValue.find(value);
    return it != t->byValue.end() ? &it->second : nullptr;
}

// The list to walk: the table's, or else one read now into own; nullptr (logged) when it cannot be made.
ObjList* walkList(const char* fn, SlRouteTable* t, SlObjListGuard& own, const char* path, const char* p1,
                  const char* p2)
{
    if (t != nullptr) return t->list.p;
    own.p = VARN_CREATE_OBJ();
    if (own.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return nullptr;
    }
    return dbFilter(own.p, path, p1, p2);
}

// The interface mapping below is a step of the route writers: it logs under their name, fn.

// The UCI section of the LAN or WAN connection whose ConnectionName is ifname; "" when none.
int connectionSection(const char* fn, const char* ifname, bool lan, char (&device)[128], SlRouteTables* tables)
{
    const char* path =
        lan ? "Device.X_KOMBEX_COM_NwHardware.LANConnection." : "Device.X_KOMBEX_COM_NwHardware.WANConnection.";
    const uint16_t objId = lan ? SL_OBJ_LANCONN : SL_OBJ_WANCONN;
    const uint16_t nameId = lan ? SL_LANCONN_NAME : SL_WANCONN_NAME;
    const uint16_t sectionId = lan ? SL_LANCONN_UCISECTION : SL_WANCONN_UCISECTION;
    SlRouteTable* t = loaded(tables == nullptr ? nullptr : lan ? &tables->lanConns : &tables->wanConns, path,
                             "ConnectionName", "UciSection", objId, nameId);
    if (t != nullptr && !walkLogged()) {
        const std::vector<ObjList*>* hits = withValue(t, ifname);
        return hits == nullptr ? 0 : SL_COPY_AS(fn, device, sizeof device, sl_cfgValue(hits->front(), sectionId));
    }
    SlObjListGuard own(nullptr);
    ObjList* list = walkList(fn, t, own, path, "ConnectionName", "UciSection");
    if (list == nullptr) return -1;
    int count = 0;
    for (ObjList* o = sl_cfgFirstObj(list); o != nullptr; o = sl_cfgNextObj(list, o)) {
        if (o->unObjId != objId) continue;
        count++;
        const char* name = sl_cfgValue(o, nameId);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "sVal:|%s| sParamValue:|%s| nObjCount:%d", ifname, name, count);
        if (strcmp(name, ifname) == 0) return SL_COPY_AS(fn, device, sizeof device, sl_cfgValue(o, sectionId));
    }
    return 0;
}

// The IP interface whose Name is ifname, nullptr when none; -1 in rc when no list could be made.
ObjList* ipIfaceNamed(const char* fn, const char* ifname, SlRouteTables* tables, SlObjListGuard& own, int& rc)
{
    SlRouteTable* t = loaded(tables != nullptr ? &tables->ipIfaces : nullptr, kIPIfacePrefix, "Name", nullptr,
                             SL_OBJ_IP_IFACE, SL_IPIF_NAME);
    if (t != nullptr && !walkLogged()) {
        const std::vector<ObjList*>* hits = withValue(t, ifname);
        return hits == nullptr ? nullptr : hits->front();
    }
    ObjList* list = walkList(fn, t, own, kIPIfacePrefix, "Name", nullptr);
    if (list == nullptr) {
        rc = -1;
        return nullptr;
    }
    for (ObjList* o = sl_cfgFirstObj(list); o != nullptr; o = sl_cfgNextObj(list, o)) {
        if (o->unObjId != SL_OBJ_IP_IFACE) continue;
        const char* name = sl_cfgValue(o, SL_IPIF_NAME);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Interface Name:|%s| IP Interface Name:|%s|\n", ifname, name);
        if (strcmp(name, ifname) == 0) return o;
    }
    return nullptr;
}

// Maps a route's Interface value to the UCI section of its connection. A value that is an
// interface name is replaced in the caller's list by its IP interface's object name: the entry
// names its interface by object, as the data model wants.
int mapInterface(const char* fn, ParamList* ifParam, char (&device)[128], bool& lanRoute, SlRouteTables* tables)
{
    char ifname[128] = {0};
    char mapped[128] = {0};
    const char* value = ifParam->sParamValue;
    if (strncmp(value, kIPIfacePrefix, sizeof kIPIfacePrefix - 1) == 0) {
        const std::string* known = nullptr;
        if (tables != nullptr) {
            auto it = tables->ifaceNameOf.find(value);
            if (it != tables->ifaceNameOf.end()) known = &it->second;
        }
        if (known != nullptr) {
            memcpy(ifname, known->c_str(), known->size() + 1);
        } else {
            SlObjListGuard list(VARN_CREATE_OBJ());
            if (list.p == nullptr) {
                SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
                return -1;
            }
            dbFilter(list.p, value, "Name", nullptr);
            VARN_GET_VALUE(list.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_NAME, ifname);
            ifname[sizeof ifname - 1] = '\0';
            if (tables != nullptr) tables->ifaceNameOf.emplace(value, ifname);
        }
        if (SL_COPY_AS(fn, mapped, sizeof mapped, value) != 0) return -1;
    } else {
        if (SL_COPY_AS(fn, ifname, sizeof ifname, value) != 0) return -1;
        SlObjListGuard own(nullptr);
        int rc = 0;
        ObjList* o = ipIfaceNamed(fn, ifname, tables, own, rc);
        if (rc != 0) return rc;
        if (o != nullptr) {
            size_t len = strlen(o->sObjName);
            bool dotted = len > 0 && o->sObjName[len - 1] == '.';
            if (SL_FMT_AS(fn, mapped, sizeof mapped, "%s%s", o->sObjName, dotted ? "" : ".") != 0) return -1;
            memcpy(ifParam->sParamValue, mapped, strlen(mapped) + 1);
        }
    }
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Connection Interface Name: %s Mapping IP ObjName:%s", ifname, mapped);
    lanRoute = strncmp(ifname, "br-lan", 6) == 0;
    if (connectionSection(fn, ifname, lanRoute, device, tables) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Connection UCI Section Name:%s", device);
    return 0;
}

// Copies an address of the entry and checks it; -1 (logged with the given line) when invalid.
#define TAKE_IPV4(buf, param, invalidLine)                                                      \
    __extension__({                                                                            \
        int rcTake_ = SL_COPY_AS(fn, buf, sizeof buf, (param)->sParamValue);                          \
        if (rcTake_ == 0 && sl_validateIPv4Addr(buf) != 0) {                                   \
            SL_LOG_AS(SL_LOG_DEBUG, fn, invalidLine, buf);                                     \
            rcTake_ = -1;                                                                      \
        }                                                                                      \
        rcTake_;                                                                               \
    })

}  // namespace

namespace {

// true when another IPv4 forwarding entry of the database has this destination (also when the
// entries cannot be read).
bool duplicateRoute(const char* objName, const char* dest, SlRouteTables* tables)
{
    static const char fn[] = "sl_checkDuplicateRoute";
    SlRouteTable* t = loaded(tables != nullptr ? &tables->fwd4 : nullptr, kIPv4FwdPrefix, "DestIPAddress", nullptr,
                             SL_OBJ_IPV4FWD, SL_FWD4_DESTIP);
    if (t != nullptr && !walkLogged()) {
        if (const std::vector<ObjList*>* same = withValue(t, dest)) {
            for (ObjList* o : *same) {
                if (sl_pathEquals(o->sObjName, objName)) continue;
                SL_LOG_AS(SL_LOG_ERROR, fn, "Duplicate static route found.");
                return true;
            }
        }
        return false;
    }
    SlObjListGuard own(nullptr);
    ObjList* list = walkList(fn, t, own, kIPv4FwdPrefix, "DestIPAddress", nullptr);
    if (list == nullptr) return true;
    for (ObjList* o = sl_cfgFirstObj(list); o != nullptr; o = sl_cfgNextObj(list, o)) {
        if (o->unObjId != SL_OBJ_IPV4FWD || sl_pathEquals(o->sObjName, objName)) continue;
        const char* existing = sl_cfgValue(o, SL_FWD4_DESTIP);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Existing Static Route:|%s| New Static Route:|%s|", existing, dest);
        if (strcmp(existing, dest) == 0) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Duplicate static route found.");
            return true;
        }
    }
    return false;
}

}  // namespace

// A step of the IPv4 route writer with a name of its own.
extern "C" bool sl_checkDuplicateRoute(const char* objName, const char* dest)
{
    return duplicateRoute(objName, dest, nullptr);
}

namespace {

// The route asked for is the entry of that name: a request that adds several routes hands the
// whole list for each of them.
bool isRouteObject(ObjList* o, const char* objName) { return sl_pathEquals(o->sObjName, objName) == 1; }

// The start both route writers share: the entry's instance from its name (stdout when it has
// none), its section "<sectionPrefix><instance>", and for a removal the section deleted.
// -1 failed, 0 removed, 1 section ready to be written.
int routeSection(const char* fn, const char* objName, const char* fwdPrefix, const char* family,
                 const char* sectionPrefix, uint32_t bOper, char (&section)[128])
{
    char instance[128];
    if (!instanceOf(objName, fwdPrefix, instance)) {
        printf("Unable to get %s Index from %s\n", family, objName);
        fflush(stdout);
        return -1;
    }
    if (SL_FMT_AS(fn, section, sizeof section, "%s%s", sectionPrefix, instance) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "sUCISection:%s", section);
    if (bOper == 0) {
        sl_delStaticRoute(section);
        return 0;
    }
    return 1;
}

}  // namespace

extern "C" {

int sl_setStaticRoute(const char* psSection, const char* psIface, const char* psTarget, const char* psNetmask,
                      const char* psGateway, uint8_t bEnable)
{
    if (psSection == nullptr) return -1;
    const char* iface = psIface != nullptr ? psIface : "";
    const char* target = psTarget != nullptr ? psTarget : "";
    const char* mask = psNetmask != nullptr ? psNetmask : "";
    const char* gw = psGateway != nullptr ? psGateway : "";
    SL_DBG("uci_section:|%s| ifname:|%s| target:|%s| netmask:|%s| gateway:|%s|\n", psSection, iface, target, mask,
           gw);
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) {
        varn_delConf(list);
        return -1;
    }
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_ADD(d, "type", "route", 1, 6, bEnable);
    UCI_VERIFY_ADD(d, "name", psSection, 1, 128, bEnable);
    UCI_VERIFY_ADD(d, "interface", iface, 0, 128, bEnable);
    UCI_VERIFY_ADD(d, "target", target, 0, 128, bEnable);
    UCI_VERIFY_ADD(d, "netmask", mask, 0, 128, bEnable);
    UCI_VERIFY_ADD(d, "gateway", gw, 0, 128, bEnable);
    sl_cfgCpuSteering(d, bEnable);
    UCI_COMMIT("network", list);
    return 0;
}

void sl_setStaticIPv6Route(const char* psSection, const char* psIface, const char* psTarget, const char* psNextHop,
                           uint8_t bEnable)
{
    if (psSection == nullptr) return;
    const char* iface = psIface != nullptr ? psIface : "";
    const char* target = psTarget != nullptr ? psTarget : "";
    const char* hop = psNextHop != nullptr ? psNextHop : "";
    SL_DBG("uci_section:|%s| ifname:|%s| target:|%s| nexthop:|%s|", psSection, iface, target, hop);
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return;
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) {
        varn_delConf(list);
        return;
    }
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_ADD(d, "type", "route6", 1, 7, bEnable);
    UCI_VERIFY_ADD(d, "name", psSection, 1, 128, bEnable);
    UCI_VERIFY_ADD(d, "interface", iface, 0, 128, bEnable);
    UCI_VERIFY_ADD(d, "target", target, 0, 128, bEnable);
    UCI_VERIFY_ADD(d, "nextHop", hop, 0, 128, bEnable);
    sl_cfgCpuSteering(d, bEnable);
    UCI_COMMIT("network", list);
}

int sl_delStaticRoute(const char* psSection)
{
    if (psSection == nullptr) return -1;
    SL_DBG("uci_section to be removed:|%s|", psSection);
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) {
        varn_delConf(list);
        return -1;
    }
    if (UCI_DEL_ENTRY(d, "network", psSection, nullptr) != 0) {
        varn_delConf(list);
        return -1;
    }
    return UCI_COMMIT("network", list);
}

int sl_configureStaticRouting(ObjList* pxList, char* psObjName, uint32_t unObjNameSize, uint32_t bOper)
{
    return sl_configureStaticRoutingIn(nullptr, pxList, psObjName, unObjNameSize, bOper);
}

int sl_configureStaticIPv6Routing(ObjList* pxList, char* psObjName, uint32_t unObjNameSize, uint32_t bOper)
{
    return sl_configureStaticIPv6RoutingIn(nullptr, pxList, psObjName, unObjNameSize, bOper);
}

}  // extern "C"

int sl_configureStaticRoutingIn(SlRouteTables* pxTables, ObjList* pxList, char* psObjName, uint32_t unObjNameSize,
                                uint32_t bOper)
{
    static const char fn[] = "sl_configureStaticRouting";
    if (psObjName == nullptr) return -1;
    char section[128];
    int head = routeSection(fn, psObjName, kIPv4FwdPrefix, "IPv4Forwarding", "route", bOper, section);
    if (head <= 0) return head;

    char dest[128] = {0};
    char mask[128] = {0};
    char gw[128] = {0};
    ParamList* ifParam = nullptr;
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o)) {
        if (!isRouteObject(o, psObjName)) continue;
        for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
            int rc = 0;
            switch (p->unParamId) {
            case SL_FWD4_DESTIP:
                rc = TAKE_IPV4(dest, p, "[Static Route] Invalid Value of Desination IP Address:%s");
                break;
            case SL_FWD4_DESTMASK: rc = TAKE_IPV4(mask, p, "[Static Route] Invalid Value of Subnet Mask:%s"); break;
            case SL_FWD4_GATEWAY:
                rc = TAKE_IPV4(gw, p, "[Static Route] Invalid Value of Gateway IP Address:%s");
                break;
            case SL_FWD4_INTERFACE: ifParam = p; break;
            default: break;
            }
            if (rc != 0) return -1;
        }
    }

    char device[128] = {0};
    bool lanRoute = false;
    if (ifParam != nullptr && mapInterface(fn, ifParam, device, lanRoute, pxTables) != 0) return -1;
    if (!lanRoute && strcmp(dest, "0.0.0.0") == 0) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Static route against 0.0.0.0 network is not allowed");
        return -260;
    }
    SL_LOG_AS(SL_LOG_DEBUG, fn, "DestIP:%s NetMask:%s GatewayIP:%s Device:%s bOper:%d", dest, mask, gw, device, 1);
    if (sl_validateNwAddrNetmaskSet(dest, mask) != 0) {
        if (SL_COPY_AS(fn, psObjName, unObjNameSize,
                       "Rejecting as improper combination of Network address and Subnetmask") != 0)
            return -1;
        return -217;
    }
    if (duplicateRoute(psObjName, dest, pxTables)) {
        if (SL_COPY_AS(fn, psObjName, unObjNameSize, "Rejecting as duplicate Static Route") != 0) return -1;
        return -217;
    }
    return sl_setStaticRoute(section, device, dest, mask, gw, 1);
}

int sl_configureStaticIPv6RoutingIn(SlRouteTables* pxTables, ObjList* pxList, char* psObjName,
                                    uint32_t /*unObjNameSize*/, uint32_t bOper)
{
    static const char fn[] = "sl_configureStaticIPv6Routing";
    if (psObjName == nullptr) return -1;
    // "route6%s" would give IPv6Forwarding.7 the name of IPv4Forwarding.67 ("route67").
    char section[128];
    int head = routeSection(fn, psObjName, kIPv6FwdPrefix, "IPv6Forwarding", "route6_", bOper, section);
    if (head <= 0) return head;

    char target[128] = {0};
    char hop[128] = {0};
    ParamList* ifParam = nullptr;
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o)) {
        if (!isRouteObject(o, psObjName)) continue;
        for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
            int rc = 0;
            if (p->unParamId == SL_FWD6_DESTPREFIX)
                rc = SL_COPY_AS(fn, target, sizeof target, p->sParamValue);
            else if (p->unParamId == SL_FWD6_NEXTHOP)
                rc = SL_COPY_AS(fn, hop, sizeof hop, p->sParamValue);
            else if (p->unParamId == SL_FWD6_INTERFACE)
                ifParam = p;
            if (rc != 0) return -1;
        }
    }

    char device[128] = {0};
    bool lanRoute = false;
    if (ifParam != nullptr && mapInterface(fn, ifParam, device, lanRoute, pxTables) != 0) return -1;
    if (!lanRoute && strcmp(target, "00:00:00:00:00:00:00:00") == 0) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Static IPv6 route against 00:00:00:00:00:00:00:00 network is not allowed");
        return -260;
    }
    SL_LOG_AS(SL_LOG_DEBUG, fn, "DestIPPREFIX:%s NexthopIP:%s Device:%s bOperIPv6:%d", target, hop, device, 1);
    sl_setStaticIPv6Route(section, device, target, hop, 1);
    return 0;
}
