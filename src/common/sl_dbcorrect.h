/* Corrections of stale interface names in the host database, queued as reply objects. */
#ifndef SL_DBCORRECT_H
#define SL_DBCORRECT_H

#include <stdint.h>

#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Group code 0 for a LAN connection, 1 for a WAN connection. Internal to the library. */
int sl_doDBCorrection(SlData* pxSldata, ObjList* pxIfList, uint32_t nInstance, const char* psConnIfname,
                      const char* psUCISection, uint8_t bWAN, ObjList* pxNwHwList);

#ifdef __cplusplus
}
#endif

#endif
