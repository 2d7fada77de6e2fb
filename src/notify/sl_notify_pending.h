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

SL_EXPORT int32_t sl_handleIfaceIpaddrAdd(SlData* pxSldata);        /* 70 */
SL_EXPORT int32_t sl_handleIPv6PrefixUpdate(SlData* pxSldata);      /* 92 */

#ifdef __cplusplus
}
#endif

#endif
