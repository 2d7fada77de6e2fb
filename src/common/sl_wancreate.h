/* WAN connections the library creates itself: the default connection of a newly registered WAN
 * mode and the connections of AutoWAN results; and the lookups of the default WAN's mode and of
 * the last connection of a mode. */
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

#define SL_CONNCFG_TEXT 128

/* The settings of a WAN connection the library creates (zeroed, then filled; empty is "not
 * given"). Both the AutoWAN result and the default connection of a new mode use it. */
typedef struct AutoWANConnCfg {
    char sConnMode[SL_CONNCFG_TEXT]; /* "ATM", "PTM" or a vendor WAN group's mode */
    char sAddrType[SL_CONNCFG_TEXT]; /* "PPPoE", "DHCP" or another type */
    char sVLANId[SL_CONNCFG_TEXT];
    char sVPI[SL_CONNCFG_TEXT];
    char sVCI[SL_CONNCFG_TEXT];
    char sEncaps[SL_CONNCFG_TEXT];
    char sLinkType[SL_CONNCFG_TEXT]; /* kept, not used: the ATM link is always "EoA" */
    char sUserName[SL_CONNCFG_TEXT];
    char sPassword[SL_CONNCFG_TEXT]; /* secret: never logged */
} AutoWANConnCfg;
typedef AutoWANConnCfg ConnCfg;

/* Appends the object stack of the connection (every object ADD, one alias number shared) to the
 * request's list and adds it through the WAN add (flags 1, or 3 for AutoWAN). pxVendorList may be
 * NULL. The WAN add's result, or -1 when the stack cannot be built (objects appended so far stay). */
SL_EXPORT int sl_addWAN(SlData* pxSldata, ObjList* pxVendorList, AutoWANConnCfg* pxConnCfg, int bVLAN,
                        uint8_t bDefaultGateway, uint8_t bAutoWAN, int nWANIndex);

/* Creates the default DHCP connection of the group's WAN mode through sl_addWAN; it takes the
 * default route when the mode is the configured default WAN mode and no interface has it. The
 * three group flags of the registration are not used. pxVendorList may be NULL. */
SL_EXPORT int sl_createDefConn(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxVendorList,
                               uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled);

/* The default WAN's IP interface (psObjOut, "." ended) and the WAN mode of its connection
 * (psModeOut, left alone when no entry matches). 0, or -1 when no interface is the default. */
SL_EXPORT int sl_getDefWANMode(uint32_t unModeSize, char* psModeOut, uint32_t unObjSize, char* psObjOut);

/* The IP interface of the last WAN connection (in table order) of a mode into psOut (128).
 * 0, or -1 when there is none. */
SL_EXPORT int sl_getLastWANByMode(const char* psMode, char* psOut);

#ifdef __cplusplus
}
#endif

#endif
