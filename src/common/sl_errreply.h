/* Error replies: a refused MODIFY answers with one error object in place of the request's list. */
#ifndef SL_ERRREPLY_H
#define SL_ERRREPLY_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of refusals. */
#define SL_ERR_NO_MEMORY (-212)
#define SL_ERR_INVALID_VALUE (-217)
#define SL_ERR_VLAN_NOT_ALLOWED (-250)
#define SL_ERR_ZERO_ROUTE (-260)

/* Filled by the refusing handler (zeroed first). An empty sErrParam is an error of the whole
 * object: the code then travels in the object id and the message is not sent. */
typedef struct SlErrInfo {
    int32_t nErrCode;
    char sErrParam[256];
    char sErrMsg[128];
} SlErrInfo;

/* Replaces the request's object list by one MODIFY object named psObjName carrying the error; the
 * code travels as its low 16 bits. Returns the record's code, or -212 (request list unchanged)
 * when the error object cannot be built. */
SL_EXPORT int sl_WANPrepareErrorObj(SlData* pxSldata, const char* psObjName, SlErrInfo* pxErrInfo);

#ifdef __cplusplus
}
#endif

#endif
