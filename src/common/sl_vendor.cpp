// Lookups over the vendor hardware inventory (Device.X_KOMBEX_COM_NwHardware.).
#include "sl_vendor.h"

#include <string.h>

#include "sl_format.h"
#include "sl_handlers.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

const char kNwHardwarePath[] = "Device.X_KOMBEX_COM_NwHardware.";

ParamList* findParam(ObjList* obj, uint16_t id)
{
    ParamList* found = nullptr;
    sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
        if (p->unParamId != id) return true;
        found = p;
        return false;
    });
    return found;
}

}  // namespace

extern "C" {

int sl_getConnectionInfo(ObjList* pxList, const char* psConnInInfo, uint16_t unObjId, uint16_t unKeyParamId,
                         uint16_t unOutParamId, char* psConnOutInfo)
{
    if (psConnInInfo == nullptr || psConnOutInfo == nullptr) return -1;
    SlObjListGuard owned(nullptr);
    if (pxList == nullptr) {
        char info[SL_DB_INFO_SIZE];
        memset(info, 0, sizeof info);
        owned.p = VARN_CREATE_OBJ();
        if (owned.p == nullptr) {
            SL_ERR("VARN_CREATE_OBJ() Failed");
            return -1;
        }
        pxSlToCall->getValueFromDb(owned.p, info, kNwHardwarePath, SL_DB_MODE_OBJECT, (const char*)nullptr);
        pxList = owned.p;
    }

    int nResult = 1;  // 1: still searching
    sl_forEachObj(pxList, [&](ObjList* obj) {
        if (obj->unObjId != unObjId) return true;
        bool keyMatched = false;
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != unKeyParamId) return true;
            SL_DBG("pxParam->sParamValue:|%s| psConnInInfo:|%s|\n", p->sParamValue, psConnInInfo);
            if (strcmp(p->sParamValue, psConnInInfo) != 0) return true;
            keyMatched = true;
            return false;
        });
        if (!keyMatched) return true;
        ParamList* out = findParam(obj, unOutParamId);
        if (out == nullptr) return true;  // matching key without the wanted value: keep looking
        char value[sizeof out->sParamValue];
        nResult = SL_COPY(value, sizeof value, out->sParamValue);
        if (nResult == 0) {
            memcpy(psConnOutInfo, value, strlen(value) + 1);
            SL_DBG("psConnOutInfo:|%s|\n", psConnOutInfo);
        }
        SL_ERR("Desired Information for %s:%s\n", psConnInInfo, value);
        return false;
    });
    if (nResult == 1) {
        SL_ERR("Connection Information not found for :%s\n", psConnInInfo);
        return -1;
    }
    return nResult;
}

int sl_getL1IfNameFromConnIfName(const char* psValue, const char* psGroupType, char* psOut)
{
    if (psGroupType != nullptr && strcmp(psGroupType, "LAN") == 0)
        return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_LANCONN, SL_LANCONN_NAME, SL_LANCONN_BASEIFNAME, psOut);
    return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_BASEIFNAME, psOut);
}

}  // extern "C"
