// Connection kind and addressing from a request's objects, and the merge of a partial request over
// the database image of its objects.
#include "sl_proto.h"

#include <string.h>
#include <strings.h>

#include <string_view>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"

namespace {

// True when the components of a are the first components of b (a trailing "." optional), so that
// "Device.IP.Interface.1" leads "Device.IP.Interface.1.IPv4Address.1" but not "Device.IP.Interface.10.".
bool leadsPath(const char* a, const char* b)
{
    std::string_view x(a), y(b);
    if (!x.empty() && x.back() == '.') x.remove_suffix(1);
    if (!y.empty() && y.back() == '.') y.remove_suffix(1);
    if (x.empty() || y.size() < x.size() || y.compare(0, x.size(), x) != 0) return false;
    return y.size() == x.size() || y[x.size()] == '.';
}

}  // namespace

extern "C" {

// The PPP password is copied like any value, but never shown.
int sl_isSecretParam(const ParamList* p)
{
    return p != nullptr && (p->unParamId == SL_PPPIF_PASSWORD || strcasecmp(p->sParamName, "password") == 0);
}

int sl_getPppProto(ObjList*, uint32_t, char* psOut)
{
    // PPPoA is told apart by the callers from the ATM link type.
    if (psOut == nullptr) return -1;
    return SL_COPY(psOut, 128, "PPPoE");
}

int sl_getIPv4Proto(ObjList* pxList, char* psOut)
{
    if (psOut == nullptr) return -1;
    const char* proto = nullptr;
    sl_forEachObj(pxList, [&](ObjList* o) {
        switch (o->unObjId) {
        case SL_OBJ_DHCPV4_CLIENT: proto = "DHCP"; break;
        case SL_OBJ_IPV4ADDR: proto = "Static"; break;
        case SL_OBJ_BRIDGE_PORT: proto = "Bridged"; break;
        case SL_OBJ_AUTO_CLIENT: proto = "Auto"; break;
        default: return true;
        }
        return false;
    });
    if (proto == nullptr) return -1;
    return SL_COPY(psOut, 128, proto);
}

int sl_getConnType(ObjList* pxList)
{
    int kind = -1;
    sl_forEachObj(pxList, [&](ObjList* o) {
        if (o->unObjId >= SL_PPP_ID_FIRST && o->unObjId <= SL_PPP_ID_LAST)
            kind = 1;
        else if (o->unObjId >= SL_IP_ID_FIRST && o->unObjId <= SL_IP_ID_LAST)
            kind = 0;
        return kind < 0;
    });
    return kind;
}

void sl_getIpaddrOrigin(const char* psOrigin, const char* psFamily, char* psOut)
{
    if (psOrigin == nullptr || psFamily == nullptr || psOut == nullptr) return;
    if (strcmp(psFamily, "IPv4") == 0) {
        SL_COPY(psOut, 128, strcmp(psOrigin, "DHCP") == 0 ? "DHCPv4" : psOrigin);
    } else if (strcmp(psFamily, "IPv6") == 0) {
        SL_ERR("IPv6 yet to be Implemented !!!\n");
    } else {
        SL_ERR("Unknown Address Familiy !!!\n");
    }
}

int sl_getDBConfig(ObjList* pxList, SlSubRequest* pxSubReq)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (pxSubReq == nullptr || pxSubReq->pxObjList == nullptr) return -1;
    int rc = 0;
    sl_forEachObj(pxList, [&](ObjList* o) {
        char name[128];
        memset(name, 0, sizeof name);
        sl_getInterfaceObjectName(o->sObjName, name);
        if (VARN_OBJECT_SET(pxSubReq->pxObjList, name, 0, VARN_OBJ_FETCH) != nullptr) return true;
        SL_LOG_AS(SL_LOG_CRITICAL, fn, "VARN_OBJECT_SET failed for %s\n", name);
        rc = -1;
        return false;
    });
    if (rc != 0) return rc;
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    pxSlToCall->getDbObjects(&pxSubReq->pxObjList, info);
    return 0;
}

int sl_updateConfig(ObjList* pxReqList, SlSubRequest* pxSubReq)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (pxSubReq == nullptr) return -1;
    int rc = 0;
    sl_forEachObj(pxReqList, [&](ObjList* req) {
        sl_forEachObj(pxSubReq->pxObjList, [&](ObjList* dbObj) {
            if (!leadsPath(req->sObjName, dbObj->sObjName) && !leadsPath(dbObj->sObjName, req->sObjName)) return true;
            sl_forEachParam(&req->xParamAnchor, [&](ParamList* rp) {
                sl_forEachParam(&dbObj->xParamAnchor, [&](ParamList* dp) {
                    if (dp->unParamId != rp->unParamId) return true;
                    memset(dp->sParamValue, 0, sizeof dp->sParamValue);
                    const size_t size = sizeof dp->sParamValue;
                    int copied = sl_isSecretParam(rp) ? SL_COPY_SECRET_AS(fn, dp->sParamValue, size, rp->sParamValue)
                                              : SL_COPY_AS(fn, dp->sParamValue, size, rp->sParamValue);
                    if (copied != 0) rc = -1;
                    return rc == 0;
                });
                return rc == 0;
            });
            return rc == 0;
        });
        return rc == 0;
    });
    return rc;
}

}  // extern "C"
