// Error replies of refused MODIFY requests.
#include "sl_errreply.h"

#include <string.h>

#include "sl_lists.h"
#include "sl_log.h"

extern "C" {

int sl_WANPrepareErrorObj(SlData* pxSldata, const char* psObjName, SlErrInfo* pxErrInfo)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr || psObjName == nullptr || pxErrInfo == nullptr)
        return SL_ERR_NO_MEMORY;

    SlObjListGuard errList(VARN_CREATE_OBJ());
    if (errList.p == nullptr) {
        SL_CRIT("VARN_CREATE_OBJ failed for ErrObj\n");
        return SL_ERR_NO_MEMORY;
    }
    ObjList* pxErrObj = VARN_OBJECT_SET(errList.p, psObjName, pxSldata->unSlId, VARN_OBJ_MODIFY);
    if (pxErrObj == nullptr) {
        SL_CRIT("VARN_OBJECT_SET failed for ErrObj[%s]\n", psObjName);
        return SL_ERR_NO_MEMORY;
    }

    // The host's id fields are 16 bits wide: the code travels as its low 16 bits.
    uint16_t unCode = static_cast<uint16_t>(pxErrInfo->nErrCode);
    if (strnlen(pxErrInfo->sErrParam, sizeof pxErrInfo->sErrParam) > 0) {
        SL_DBG("Specific Parameter == %.*s\n", static_cast<int>(sizeof pxErrInfo->sErrParam), pxErrInfo->sErrParam);
        ParamList* pxParam = VARN_PARAM_SET(pxErrObj, pxErrInfo->sErrParam, pxErrInfo->sErrMsg);
        if (pxParam != nullptr) pxParam->unParamId = unCode;
    } else {
        SL_DBG("Generic/Object Level Failure Error Code == %d\n", pxErrInfo->nErrCode);
        pxErrObj->unObjId = unCode;
    }

    // Whatever the handler had put into the reply goes: an error reply holds the error only. The
    // error object is moved in by relinking, so the reply is never left without it.
    varn_delObj(pxSldata->pxObjList, 4, 2);
    sl_moveObjects(pxSldata->pxObjList, errList.p);
    return pxErrInfo->nErrCode;
}

}  // extern "C"
