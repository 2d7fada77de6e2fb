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

/* Activation of deferred TR-069 changes. */
int sl_ProcessActivateDelReq(SlData* pxSldata);

/* Bridges, LAN VLANs and LAN addressing. */
int sl_VLANAdd(SlData* pxSldata);
int sl_BridgeMod(SlData* pxSldata);
int sl_BridgeDel(SlData* pxSldata);
int sl_modifyLANAddressing(ObjList** ppxObjList, uint32_t unMode);
/* The bridge add of the dispatcher (it has no entry of its own). */
int sl_bridgeAdd(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
