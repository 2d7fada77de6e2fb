/* Event handlers that are not built yet: each records its call with the notification's parameters
 * and answers 0, so that the dispatch to it can be checked and the simulator shows the call. */
#ifndef SL_NOTIFY_PENDING_H
#define SL_NOTIFY_PENDING_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

SL_EXPORT int32_t sl_handleAutoWANDiagnostics(SlData* pxSldata);    /* 87 */
SL_EXPORT int32_t sl_handleMWANInfo(SlData* pxSldata);              /* 127 */
SL_EXPORT int32_t sl_handleMWANDefWANChangeReq(SlData* pxSldata);   /* 130 */
SL_EXPORT int32_t sl_handleForceDefWAN(SlData* pxSldata);           /* 139 */
SL_EXPORT int32_t sl_handleDefWANChange(SlData* pxSldata);          /* 154 */
SL_EXPORT int32_t sl_updateMACAddress(ParamList* pxNotifyParams);   /* 156 */

#ifdef __cplusplus
}
#endif

#endif
