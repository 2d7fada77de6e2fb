/* GET of the interface statistics objects, and UNINIT. */
#ifndef SL_GET_H
#define SL_GET_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the counters of the statistics object psStatsObjName in *ppxList from the interface that
 * its parent names in parameter unNameParamId. 0; -1 when the parent cannot be worked out or a
 * list cannot be made. */
int sl_fillStats(const char* psStatsObjName, uint16_t unNameParamId, ObjList** ppxList);

#ifdef __cplusplus
}
#endif

#endif
