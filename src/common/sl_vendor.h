/* Vendor hardware inventory lookups and name converters. */
#ifndef SL_VENDOR_H
#define SL_VENDOR_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The first object of unObjId whose key parameter equals psConnInInfo gives its output parameter.
 * pxList may be NULL: the inventory is then read and released here. */
SL_EXPORT int sl_getConnectionInfo(ObjList* pxList, const char* psConnInInfo, uint16_t unObjId, uint16_t unKeyParamId,
                                   uint16_t unOutParamId, char* psConnOutInfo);

#ifdef __cplusplus
}
#endif

#endif
