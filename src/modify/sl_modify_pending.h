/* Handlers the MODIFY dispatcher and the WAN add call that are not built yet: each records its
 * call with its arguments and answers 0 (or what a test scripted). They go when the real ones land. */
#ifndef SL_MODIFY_PENDING_H
#define SL_MODIFY_PENDING_H

#include <stdint.h>

#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bridges, LAN VLANs and LAN addressing. */
int sl_VLANAdd(SlData* pxSldata);
int sl_BridgeMod(SlData* pxSldata);
int sl_BridgeDel(SlData* pxSldata);
int sl_modifyLANAddressing(ObjList** ppxObjList, uint32_t unMode);
/* The bridge add of the dispatcher (it has no entry of its own). */
int sl_bridgeAdd(SlData* pxSldata);

/* WAN modify, WAN and VLAN delete, ATM link removal. */
int sl_wanMod(SlData* pxSldata);
int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel);
int sl_VLANDel(SlData* pxSldata);
int sl_atmDel(SlData* pxSldata);

/* The two below also do their work: the activation's reply and notifications rest on them.
 * Answers the object whose LowerLayers names psObjName (of type unObjType: 11, 85, 264 or 238)
 * with a MODIFY of an empty LowerLayers appended to *ppxObjList. 0 when one was found, -1. */
int sl_checkForUpperLayer(ObjList** ppxObjList, const char* psObjName, uint32_t unObjType);

/* NOTIFY_DEFAULT_LAN_MODIFY (90), the DNS relay told first. The send's result, or -1. */
int sl_sendLANModNotification(const char* psConnName, const char* psOldConnIfname, const char* psNewConnIfname,
                              const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                              const char* psOldIpAddr, const char* psOldSubnetMask, const char* psNewIpAddr,
                              const char* psNewSubnetMask);

#ifdef __cplusplus
}
#endif

#endif
