/* Activation of the changes the TR-069 agent made earlier: connections above modified objects are
 * rebuilt from the data model, objects above deleted ones lose their lower layer. */
#ifndef SL_ACTIVATE_H
#define SL_ACTIVATE_H

#include <stdint.h>

#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Connection types of a rebuild. */
#define SL_CONN_IP 0
#define SL_CONN_PPP 1

/* The ACTIVATE request: modifications first, then deletions, each in request order. 0 once
 * processed (whatever the single steps gave), -1 when a working list cannot be made. */
int sl_ProcessActivateDelReq(SlData* pxSldata);

/* Rebuilds the connections the objects of pxModList concern. -1 when a list cannot be made,
 * otherwise the result of the last step it ran. */
int sl_ProcessActivateModReq(ObjList* pxModList, SlData* pxSldata);

/* The IP or PPP interface a lower-layer object (Ethernet link, VLAN termination, IPv4 forwarding
 * entry, bridge port) carries, into psWANObjName (128); *pbIsPPP 1 for PPP. 0, or -1 when none. */
int sl_getWANObjectName(ObjList* pxObj, char* psWANObjName, uint32_t* pbIsPPP);

/* Rebuilds one connection named by its IP (nConnType 0) or PPP interface object: section and
 * MACVLAN device removed, written again, down and modify notifications. psObjName is a buffer of
 * unObjNameSize characters; a "." is appended in it when missing. The bring-up's result, or -1. */
int sl_activateStateConnMod(SlData* pxSldata, ObjList* pxNwHwList, char* psDefWANObj, char* psObjName,
                            uint32_t unObjNameSize, int32_t nConnType);

/* Rebuilds every WAN connection made on one physical interface (an ATM or PTM link's Name). The
 * last rebuild's result, 0 when none ran, -1 when a list cannot be made. */
int sl_activateStateConnIdnetifyMod(SlData* pxSldata, char* psBaseIfaceName, char* psDefWANObj,
                                    ObjList* pxNwHwList);

#ifdef __cplusplus
}
#endif

#endif
