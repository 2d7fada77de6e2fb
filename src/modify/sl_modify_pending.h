/* Handlers the MODIFY dispatcher and the WAN add call that are not built yet: each records its
 * call with its arguments and answers 0 (or what a test scripted). They go when the real ones land. */
#ifndef SL_MODIFY_PENDING_H
#define SL_MODIFY_PENDING_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Network services. */
SL_EXPORT int dns_modify(SlData* pxSldata);
SL_EXPORT int ripd_modify(SlData* pxSldata);
SL_EXPORT int ripd_modifyIf(SlData* pxSldata, const char* psWanIfName);
SL_EXPORT int sl_IPv6Modify(SlData* pxSldata);

/* Activation of deferred TR-069 changes. */
SL_EXPORT int sl_ProcessActivateDelReq(SlData* pxSldata);

/* Bridges, LAN VLANs and LAN addressing. */
SL_EXPORT int sl_VLANAdd(SlData* pxSldata);
SL_EXPORT int sl_BridgeMod(SlData* pxSldata);
SL_EXPORT int sl_BridgeDel(SlData* pxSldata);
SL_EXPORT int sl_modifyLANAddressing(ObjList** ppxObjList, uint32_t unMode);
/* The bridge add of the dispatcher (it has no entry of its own). */
int sl_bridgeAdd(SlData* pxSldata);

/* WAN modify, WAN and VLAN delete, ATM link removal. */
int sl_wanMod(SlData* pxSldata);
SL_EXPORT int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel);
SL_EXPORT int sl_VLANDel(SlData* pxSldata);
SL_EXPORT int sl_atmDel(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
