/* The deletes of the MODIFY dispatcher: a WAN connection, a VLAN termination, an ATM link. Each
 * handles the request object it was dispatched for (outside a dispatch, as the AutoWAN removal
 * calls them, the one its description names). */
#ifndef SL_DELETE_H
#define SL_DELETE_H

#include <stdint.h>

#include "sl_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Removes one WAN connection: its sections, interfaces and bridge membership, the default WAN
 * handed on (not for bAutoWANDel), the host told; the reply gets the objects that go or change
 * with it. 0 deleted; -1 refused or failed; the non-zero result of the lower-layer walk or of
 * the forwarding-entry lookup. Nothing is changed when a check refuses. */
int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel);

/* Removes a VLAN interface. 0 done or kept (another termination names it); -258 with an error
 * object when a LAN VLAN is a bridge port; -1 when a WAN VLAN still carries another connection or
 * a step failed; the non-zero result of the lower-layer walk. */
int sl_VLANDel(SlData* pxSldata);

/* Removes an ATM link's interface. 0 when none is needed; the removal's result; -1 when the link
 * cannot be read; -247 with an error object while a connection or bridge port uses the link. */
int sl_atmDel(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
