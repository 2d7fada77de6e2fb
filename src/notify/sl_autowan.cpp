// The AutoWAN result (notification 87): a WAN connection of the set-up the AutoWAN service found is
// created first; only then is the connection AutoWAN made earlier for the same mode removed. The
// reply carries the new connection's objects and the removed one's DELETEs.
#include <stddef.h>
#include <string.h>

#include "sl_defwan_events.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_naming.h"
#include "sl_utils.h"
#include "sl_wancreate.h"
#include "sl_wanremove.h"

namespace {

// Where each parameter goes; "vlanid", "defaultroute" and "mode" have rules of their own.
struct Field {
    const char* name;
    size_t offset;
    bool secret;
};

const Field kFields[] = {
    {"proto", offsetof(AutoWANConnCfg, sAddrType), false},    {"vpi", offsetof(AutoWANConnCfg, sVPI), false},
    {"vci", offsetof(AutoWANConnCfg, sVCI), false},           {"encap", offsetof(AutoWANConnCfg, sEncaps), false},
    {"linktype", offsetof(AutoWANConnCfg, sLinkType), false}, {"username", offsetof(AutoWANConnCfg, sUserName), false},
    {"password", offsetof(AutoWANConnCfg, sPassword), true},
};

char* fieldAt(AutoWANConnCfg* c, size_t offset)
{
    return reinterpret_cast<char*>(c) + offset;
}

}  // namespace

extern "C" {

int32_t sl_getAutoWANConnInfo(ParamList* pxParams, AutoWANConnCfg* pxConnCfg, uint8_t* pbVLAN,
                              uint8_t* pbDefaultGateway)
{
    if (pxConnCfg == nullptr || pbVLAN == nullptr || pbDefaultGateway == nullptr) return -1;
    const char* const fn = __func__;
    bool ok = true;
    bool bMode = false;
    sl_forEachParam(pxParams != nullptr ? &pxParams->xLink : nullptr, [&](ParamList* p) {
        const char* name = p->sParamName;
        const char* v = p->sParamValue;
        if (strcmp(name, "mode") == 0) {
            bMode = v[0] != '\0';
            ok = bMode && SL_COPY_AS(fn, pxConnCfg->sConnMode, sizeof pxConnCfg->sConnMode, v) == 0;
            if (!bMode) SL_LOG_AS(SL_LOG_ERROR, fn, "WAN Type Not Specified in AutoWAN Notification !!!!\n");
            return ok;
        }
        if (strcmp(name, "vlanid") == 0) {
            *pbVLAN = v[0] != '\0' ? 1 : 0;
            if (*pbVLAN) ok = SL_COPY_AS(fn, pxConnCfg->sVLANId, sizeof pxConnCfg->sVLANId, v) == 0;
            return ok;
        }
        if (strcmp(name, "defaultroute") == 0) {
            if (strcmp(v, "1") == 0) *pbDefaultGateway = 1;
            return true;
        }
        for (const Field& f : kFields) {
            if (strcmp(name, f.name) != 0) continue;
            if (v[0] == '\0') return true;
            // Each becomes a UCI value, which refuses control characters: the connection would be
            // written without it.
            if (!sl_isValidUciValue(v)) {
                SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid value of %s in AutoWAN Notification\n", name);
                ok = false;
                return false;
            }
            char* out = fieldAt(pxConnCfg, f.offset);
            ok = (f.secret ? SL_COPY_SECRET_AS(fn, out, SL_CONNCFG_TEXT, v)
                           : SL_COPY_AS(fn, out, SL_CONNCFG_TEXT, v)) == 0;
            return ok;
        }
        return true;
    });
    // Without a mode the connection has no lower layer to sit on.
    if (ok && !bMode) {
        SL_ERR("WAN Type Not Specified in AutoWAN Notification !!!!\n");
        ok = false;
    }
    return ok ? 0 : -1;
}

int32_t sl_handleAutoWANDiagnostics(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    AutoWANConnCfg xConnCfg;
    memset(&xConnCfg, 0, sizeof xConnCfg);
    uint8_t bVLAN = 0, bDefaultGateway = 0;
    if (sl_getAutoWANConnInfo(pxSldata->pxNotifyParams, &xConnCfg, &bVLAN, &bDefaultGateway) != 0) {
        SL_ERR("Unable to get AutoWAN configuation !!!\n");
        return -1;
    }
    // The section is named by the index: without one there is nothing to name it by.
    const int32_t nIndex = sl_getNextIPIndex();
    if (nIndex < 0) {
        SL_ERR("No free IP interface index for the AutoWAN connection\n");
        return -1;
    }
    // The request's own list stays the host's; the answer is a list of its own.
    ObjList* reply = sl_newWorkList(__func__, false);
    if (reply == nullptr) return -1;
    pxSldata->pxObjList = reply;

    int32_t rc = sl_addWAN(pxSldata, nullptr, &xConnCfg, bVLAN, bDefaultGateway, 1, nIndex);
    if (rc != 0) {
        SL_ERR("AutoWAN creation failed !!!\n");
        if (pxSldata->pxObjList != nullptr) varn_delObj(pxSldata->pxObjList, 4, 2);
        return rc;
    }

    SlData xSubReq;
    memset(&xSubReq, 0, sizeof xSubReq);
    uint8_t bDeleted = 0;
    rc = sl_delWAN(&xConnCfg, &xSubReq, &bDeleted);
    SlObjListGuard removed(xSubReq.pxObjList);  // the sub-request's list is ours
    if (rc != 0) {
        SL_ERR("Existing AutoWAN deletion failed !!!\n");
        return rc;
    }
    if (bDeleted == 1 && removed.p != nullptr) varn_copyCompleteObjList(pxSldata->pxObjList, 4, removed.p);
    return 0;
}

}  // extern "C"
