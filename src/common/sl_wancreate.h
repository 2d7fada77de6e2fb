/* WAN connections the library creates itself: the default connection of a newly registered WAN
 * mode and the connections of AutoWAN results. */
#ifndef SL_WANCREATE_H
#define SL_WANCREATE_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "sl_data.h"
#include "sl_export.h"
#include "sl_lists.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the default DHCP connection of the group's WAN mode in the request's object list and
 * adds it through the WAN add. The three group flags of the registration are passed on unused. */
SL_EXPORT int sl_createDefConn(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxVendorList,
                               uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled);

#ifdef __cplusplus
}
#endif

#endif
