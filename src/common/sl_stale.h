/* Taking down what an earlier registration of a group left, and WAN interface removal. */
#ifndef SL_STALE_H
#define SL_STALE_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* pxRemoval is a zeroed record of the caller's; its object list, when made, goes to the caller. */
int sl_delOldConn(SlData* pxRemoval, const char* psIfname, const char* psLowerLayer, const char* psUCISection,
                  ObjList* pxNwHwList);

SL_EXPORT void sl_deleteWANIface(uint8_t bVLAN, int32_t nVLANId, const char* psVLANType, uint8_t bMACVLAN,
                                 const char* psUCISection, const char* psBaseIface, uint8_t bMACCloning);

#ifdef __cplusplus
}
#endif

#endif
