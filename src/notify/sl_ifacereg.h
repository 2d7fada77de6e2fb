/* Interface registration (notification 13) and WAN mode change (notification 117): the groups a
 * notification carries are recorded in the vendor hardware objects, their interface sections
 * written, and their connections brought up. */
#ifndef SL_IFACEREG_H
#define SL_IFACEREG_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Parses the groups of a notification, one record per "Type" parameter, in order. *ppxHead gets
 * the first record (allocated with varn_calloc, released with varn_free), or stays as it was when
 * there is none or the parse failed. */
void sl_getConnGrpInfo(ParamList* pxParams, ConnGrpInfo** ppxHead);

int32_t sl_handleIfaceRegistration(SlData* pxSldata);
int32_t sl_WANModeChange(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
