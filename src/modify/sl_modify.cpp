// MODIFY: the entry, the dispatcher that picks the handler of a request, the TR-069 change
// detection and the static routes the dispatcher adds and removes itself.
#include "sl_modify.h"

#include <string.h>

#include "sl_activate.h"
#include "sl_delete.h"
#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_handlers.h"
#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_delete.h"
#include "sl_lan_modify.h"
#include "sl_wan_modify.h"
#include "sl_services.h"
#include "sl_ripd.h"
#include "sl_proto.h"
#include "sl_routes.h"
#include "sl_tocall.h"
#include "sl_utils.h"
#include "sl_wan_modify.h"
#include "sl_wanadd.h"

namespace {

// Log lines of the passes belong to the dispatcher.
constexpr const char* kFn = "sl_wanModify";
constexpr size_t kRouteNameSize = 256;

// Object ids the dispatcher decides on that no shared header names.
constexpr uint32_t kObjDnsClient = 447;
constexpr uint32_t kObjDnsRelay = 458;
constexpr uint32_t kObjDnsForwarding = 462;
constexpr uint32_t kObjIPv6First = 482;
constexpr uint32_t kObjIPv6Last = 633;

ObjList* g_dispatched = nullptr;

// The object a handler is called for, while it runs.
struct Dispatch {
    ObjList* saved;
    explicit Dispatch(ObjList* o) : saved(g_dispatched) { g_dispatched = o; }
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch() { g_dispatched = saved; }
};

uint32_t objCount(ObjList* list)
{
    uint32_t n = 0;
    sl_forEachObj(list, [&](ObjList*) {
        n++;
        return true;
    });
    return n;
}

// The n-th object (from 1) in list order, NULL past the end.
ObjList* objAt(ObjList* list, uint32_t n)
{
    ObjList* found = nullptr;
    uint32_t i = 0;
    sl_forEachObj(list, [&](ObjList* o) {
        if (++i != n) return true;
        found = o;
        return false;
    });
    return found;
}

// Walks the objects the request held when the walk began, by position, so that objects a handler
// appends are not walked and a list a handler replaced is never read through a freed node. f
// returns true to stop; true when it stopped.
template <typename F>
bool forEachRequestObj(SlData* sd, F&& f)
{
    const uint32_t count = objCount(sd->pxObjList);
    for (uint32_t i = 1; i <= count; i++) {
        ObjList* o = objAt(sd->pxObjList, i);
        if (o == nullptr) break;
        if (f(o)) return true;
    }
    return false;
}

bool hasObjId(ObjList* list, uint32_t id)
{
    bool found = false;
    sl_forEachObj(list, [&](ObjList* o) {
        found = o->unObjId == id;
        return !found;
    });
    return found;
}

// Whether the request names a connection the WAN connection modify can find: the IP root, an IP
// interface, an IPv4 address, a PPP interface, a DHCPv4 client or an IPv4 forwarding entry.
bool namesConnection(ObjList* list)
{
    bool found = false;
    sl_forEachObj(list, [&](ObjList* o) {
        switch (o->unObjId) {
        case SL_OBJ_IP:
        case SL_OBJ_IP_IFACE:
        case SL_OBJ_IPV4ADDR:
        case SL_OBJ_PPP_IFACE:
        case SL_OBJ_DHCPV4_CLIENT:
        case SL_OBJ_IPV4FWD: found = true; break;
        default: break;
        }
        return !found;
    });
    return found;
}

// ---- TR-069: changes are compared and wait for activation ----

int tr069Path(SlData* sd)
{
    const uint32_t ops = sd->unOps;
    if ((ops | SL_OP_MODIFY) == SL_OP_MODIFY) {
        int result = 0;
        bool changed = false;
        sl_forEachObj(sd->pxObjList, [&](ObjList* o) {
            if (o->unObjOper & VARN_OBJ_ADD) {
                o->unObjOper = VARN_OBJ_MODIFY;
                result = 0;
                return true;
            }
            if (sl_checkDiff(o) != 0) changed = true;
            if (changed)
                result = 10;
            else
                SL_LOG_AS(SL_LOG_DEBUG, kFn, "No Change found in %s", o->sObjName);
            return true;
        });
        return result;
    }
    if ((ops & (SL_OP_ACTIVATE | SL_OP_MODIFY)) == (SL_OP_ACTIVATE | SL_OP_MODIFY)) {
        // The host only learns whether the request arrived; the activation reports its own failures.
        sl_ProcessActivateDelReq(sd);
        return 0;
    }
    return 0;
}

// ---- static routes ----

int addStaticRoutes(SlData* sd, bool ipv6)
{
    ObjList* list = sd->pxObjList;
    // A new connection brings its own forwarding entry.
    if (hasObjId(list, SL_OBJ_IP_IFACE)) return 0;
    if (ipv6)
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Adding an IPv6 Static Route");
    else
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Adding a Static Route");
    const uint32_t id = ipv6 ? SL_OBJ_IPV6FWD : SL_OBJ_IPV4FWD;
    int r = 0;
    bool failed = false;
    SlErrInfo err;
    char errObj[kRouteNameSize] = {0};
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != id) return true;
        if (ipv6)
            varn_addParamList(o, "Origin", SL_FWD6_ORIGIN, "Static", 0);
        else
            varn_addParamList(o, "StaticRoute", SL_FWD4_STATICROUTE, "true", 0);
        o->unObjOper = VARN_OBJ_MODIFY;
        char name[kRouteNameSize];
        if (SL_FMT_AS(kFn, name, sizeof name, "%s", o->sObjName) != 0) {
            r = -1;
            return false;
        }
        r = ipv6 ? sl_configureStaticIPv6Routing(list, name, sizeof name, 1)
                 : sl_configureStaticRouting(list, name, sizeof name, 1);
        if (r >= 0) return true;
        failed = true;
        memset(&err, 0, sizeof err);
        err.nErrCode = r;
        if (!ipv6 && r == SL_ERR_INVALID_VALUE) {
            // The refusal's reason came back in the name buffer.
            SL_FMT_AS(kFn, err.sErrParam, sizeof err.sErrParam, "%s", "DestIPAddress");
            SL_FMT_AS(kFn, err.sErrMsg, sizeof err.sErrMsg, "%s", name);
            SL_FMT_AS(kFn, errObj, sizeof errObj, "%s", "Device.Routing.Router.1.IPv4Forwarding.");
        } else {
            SL_FMT_AS(kFn, errObj, sizeof errObj, "%s", o->sObjName);
        }
        return false;
    });
    if (failed) return sl_WANPrepareErrorObj(sd, errObj, &err);
    return r;
}

// A forwarding entry's route is removed only when the database holds it as a static one; rc gets
// the removal's result then. false when no list can be made.
bool removeStaticRoute(ObjList* o, bool ipv6, int& rc)
{
    SlObjListGuard db(VARN_CREATE_OBJ());
    if (db.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "VARN_CREATE_OBJ() Failed");
        return false;
    }
    sl_dbReadObject(db.p, o->sObjName);
    char value[128] = {0};
    if (ipv6) {
        VARN_GET_VALUE(db.p, SL_OBJ_IPV6FWD, 1, SL_FWD6_ORIGIN, value);
        if (strcmp(value, "Static") != 0 && strcmp(value, "1") != 0) return true;
    } else {
        VARN_GET_VALUE(db.p, SL_OBJ_IPV4FWD, 1, SL_FWD4_STATICROUTE, value);
        if (strcmp(value, "true") != 0 && strcmp(value, "1") != 0) return true;
    }
    char name[kRouteNameSize];
    if (SL_FMT_AS(kFn, name, sizeof name, "%s", o->sObjName) != 0) return false;
    rc = ipv6 ? sl_configureStaticIPv6Routing(db.p, name, sizeof name, 0)
              : sl_configureStaticRouting(db.p, name, sizeof name, 0);
    return true;
}

// ---- the direct path (web interface and pravex) ----

// Every DELETE object of the request, each handed to its handler once.
int deletePass(SlData* sd)
{
    int result = 0;
    forEachRequestObj(sd, [&](ObjList* o) {
        if (!(o->unObjOper & VARN_OBJ_DELETE)) return false;
        Dispatch d(o);
        switch (o->unObjId) {
        case SL_OBJ_IP_IFACE: result = sl_WANDel(sd, 0); return false;
        case SL_OBJ_VLAN_TERM: result = sl_VLANDel(sd); return false;
        case SL_OBJ_ATM_LINK: result = sl_atmDel(sd); return true;
        case SL_OBJ_IPV4FWD:
        case SL_OBJ_IPV6FWD:
            if (removeStaticRoute(o, o->unObjId == SL_OBJ_IPV6FWD, result)) return false;
            result = -1;
            return true;
        case SL_OBJ_DHCPV4_CLIENT: sl_modifyLANAddressing(&sd->pxObjList, 2); return true;
        default: return false;
        }
    });
    return result;
}

// The WAN add of the request's new IP interface.
int wanAdd(SlData* sd, ObjList* o)
{
    char name[128] = {0};
    sl_getObjName(sd->pxObjList, SL_OBJ_IP_IFACE, 1, name);
    Dispatch d(o);
    return sl_WANAdd(sd, nullptr, 0, -1, name);
}

int directPath(SlData* sd)
{
    ObjList* list = sd->pxObjList;

    // Bridge pass: a bridge object anywhere takes the whole request.
    int result = 0;
    bool decided = false;
    sl_forEachObj(list, [&](ObjList* o) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "unObjOper: %d", o->unObjOper);
        if (o->unObjId != SL_OBJ_BRIDGE) return true;
        Dispatch d(o);
        decided = true;
        if (o->unObjOper & VARN_OBJ_ADD) {
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Adding a new bridge");
            result = sl_bridgeAdd(sd);
        } else if (o->unObjOper & VARN_OBJ_DELETE) {
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Deleting a bridge");
            result = sl_BridgeDel(sd);
        } else if (o->unObjOper & VARN_OBJ_MODIFY) {
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Modifying a bridge");
            result = sl_BridgeMod(sd);
        } else {
            decided = false;
        }
        return !decided;
    });
    if (decided) return result;

    // DNS pass: the relay objects each, the server and forwarding entries once.
    bool relay = false, forwarding = false;
    int dns = 0;
    forEachRequestObj(sd, [&](ObjList* o) {
        const uint32_t id = o->unObjId;
        if ((id == SL_OBJ_DNS_SERVER || id == kObjDnsForwarding) && !forwarding) {
            Dispatch d(o);
            dns = dns_modify(sd);
            // A refused or failed entry is the request's answer, never a success.
            if (dns != 0) return true;
            forwarding = true;
        } else if (id == kObjDnsClient || id == kObjDnsRelay) {
            Dispatch d(o);
            dns = dns_modify(sd);
            if (dns != 0) return true;
            relay = true;
        }
        return false;
    });
    if (dns != 0) return dns;
    if (relay) return 0;

    // Operation pass: the first object whose operation and id decide ends the request.
    list = sd->pxObjList;
    bool done = false;
    sl_forEachObj(list, [&](ObjList* o) {
        result = 0;
        const uint32_t op = o->unObjOper;
        const uint32_t id = o->unObjId;
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "unObjOper: %d", op);
        done = true;
        if (op & VARN_OBJ_ADD) {
            switch (id) {
            case SL_OBJ_IP_IFACE: result = wanAdd(sd, o); return false;
            case SL_OBJ_VLAN_TERM: {
                Dispatch d(o);
                result = sl_VLANAdd(sd);
                return false;
            }
            case SL_OBJ_IPV4FWD: result = addStaticRoutes(sd, false); return false;
            case SL_OBJ_IPV6FWD: result = addStaticRoutes(sd, true); return false;
            case SL_OBJ_DHCPV4_CLIENT: {
                Dispatch d(o);
                sl_modifyLANAddressing(&sd->pxObjList, 1);
                result = 0;
                return false;
            }
            default: break;
            }
        }
        if (op & VARN_OBJ_DELETE) {
            result = deletePass(sd);
            return false;
        }
        if (op & VARN_OBJ_MODIFY) {
            if (id == SL_OBJ_PPPOE || id == SL_OBJ_ATM_QOS) {
                done = false;
                return true;
            }
            Dispatch d(o);
            if (id >= kObjIPv6First && id <= kObjIPv6Last) {
                result = sl_IPv6Modify(sd);
                return false;
            }
            // Service objects alone (RIP, DNS entries) concern no connection.
            if (!namesConnection(list)) {
                done = false;
                return true;
            }
            if (sl_configureRepeaterMode(list) == 0) {
                result = 0;
                return false;
            }
            result = sl_wanMod(sd);
            return false;
        }
        done = false;
        return true;
    });
    return done ? result : 0;
}

}  // namespace

extern "C" {

ObjList* sl_dispatchedObject(void) { return g_dispatched; }

int sl_handleNetworkModify(SlData* pxSldata)
{
    int r = sl_wanModify(pxSldata);
    SL_DBG("WAN modify : return status- %d", r);
    if (r != 0) return r;
    r = ripd_modify(pxSldata);
    SL_DBG("RIP modify : return status- %d", r);
    return r;
}

int sl_wanModify(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    SL_DBG("Modification request from:0x%x [TR69:0x%x WEB:0x%x PRAVEX:0x%x]", pxSldata->unCaller, SL_CALLER_TR069,
           SL_CALLER_WEB, SL_CALLER_PRAVEX);
    if (pxSldata->pxObjList == nullptr) return 0;
    // Request values become UCI values, which refuse control characters: one of them would be
    // dropped from a section already rewritten, so the request is refused before anything is.
    ObjList* badObj = nullptr;
    ParamList* badParam = nullptr;
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (sl_isValidUciValue(p->sParamValue)) return true;
            badParam = p;
            return false;
        });
        badObj = o;
        return badParam == nullptr;
    });
    if (badParam != nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_wanModify", "Invalid value of %s%s", badObj->sObjName, badParam->sParamName);
        SlErrInfo err;
        memset(&err, 0, sizeof err);
        err.nErrCode = SL_ERR_INVALID_VALUE;
        SL_COPY_AS("sl_wanModify", err.sErrParam, sizeof err.sErrParam, badParam->sParamName);
        SL_COPY_AS("sl_wanModify", err.sErrMsg, sizeof err.sErrMsg, "Invalid value");
        return sl_WANPrepareErrorObj(pxSldata, badObj->sObjName, &err);
    }
    if (pxSldata->unCaller & SL_CALLER_TR069) return tr069Path(pxSldata);
    return directPath(pxSldata);
}

int sl_checkDiff(ObjList* pxObj)
{
    if (pxObj == nullptr) return 0;
    SlObjListGuard db(VARN_CREATE_OBJ());
    if (db.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed");
        return 0;
    }
    sl_dbReadObject(db.p, pxObj->sObjName);
    bool changed = false;
    sl_forEachObj(db.p, [&](ObjList* dbObj) {
        if (dbObj->unObjId != pxObj->unObjId) return true;
        sl_forEachParam(&pxObj->xParamAnchor, [&](ParamList* rp) {
            ParamList* dp = sl_findParamById(dbObj, rp->unParamId);
            if (dp == nullptr || strncmp(dp->sParamValue, rp->sParamValue, sizeof rp->sParamValue) == 0) return true;
            const bool secret = sl_isSecretParam(rp);
            SL_LOG_AS(SL_LOG_DEBUG, "sl_checkDiff", "Value of %s%s is modified [Old:%.*s New:%.*s] requesting NEED_ACTIVATE",
                      pxObj->sObjName, rp->sParamName, secret ? 0 : (int)sizeof dp->sParamValue, dp->sParamValue,
                      secret ? 0 : (int)sizeof rp->sParamValue, rp->sParamValue);
            pxObj->unObjOper |= VARN_OBJ_ACTIVATE;
            changed = true;
            return true;
        });
        return true;
    });
    return changed ? 1 : 0;
}

ObjList* sl_initSubRequest(SlSubRequest* pxSubReq)
{
    if (pxSubReq == nullptr) return nullptr;
    memset(pxSubReq, 0, sizeof *pxSubReq);
    pxSubReq->aunHeader[0] = 1;
    pxSubReq->aunHeader[1] = 4;
    pxSubReq->aunHeader[2] = 4;
    pxSubReq->aunHeader[3] = 1;
    pxSubReq->pxObjList = VARN_CREATE_OBJ();
    return pxSubReq->pxObjList;
}

}  // extern "C"
