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

/* WAN modify, WAN and VLAN delete, ATM link removal. */
int sl_wanMod(SlData* pxSldata);
int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel);
int sl_VLANDel(SlData* pxSldata);
int sl_atmDel(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
