/* Which WAN carries the default route, which takes over, and the multi-WAN metric. */
#ifndef SL_DEFWAN_H
#define SL_DEFWAN_H

#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Object name (ending in ".") of the IP interface marked as default gateway. */
SL_EXPORT int32_t sl_getDefaultWANObjName(uint32_t unSize, char* psOut);
/* As sl_getDefaultWANObjName for callers that must tell "none" from "not read": 0 found, 1 there
 * is none (the whole interface table was read and none is marked), -1 the tables could not be
 * read. Not exported. */
int32_t sl_findDefaultWANObjName(uint32_t unSize, char* psOut);
/* Last upstream IP interface, or the one before it when the last is psCurIPObj. */
SL_EXPORT int32_t sl_getLastWANConnection(const char* psCurIPObj, char* psOut);
/* 999 outside multi-WAN groups, group and member digits as a number inside, -1 on a bad tag. */
SL_EXPORT int32_t sl_getWANMetric(const char* psDescription);

#ifdef __cplusplus
}
#endif

#endif
