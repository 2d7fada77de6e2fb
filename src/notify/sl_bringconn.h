/* The connections over a registered group: a LAN group's are brought up at once; a WAN mode seen
 * for the first time is registered and gets its default connection; a registered mode gets the
 * vendor entries its upstream interfaces lack and its connections brought up. */
#ifndef SL_BRINGCONN_H
#define SL_BRINGCONN_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 for a LAN or WAN group, -1 for another type or when the registered modes cannot be extended. */
int32_t sl_bringConnections(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxDbList,
                            uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled);

/* Adds a WANConnection entry (reply and pxDbList) for every upstream IP interface over the group's
 * L1 object that has none. 0, the last result of the lower-layer walk, or -1. */
int32_t sl_createMissingVendorObjs(SlData* pxSldata, ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo);

#ifdef __cplusplus
}
#endif

#endif
