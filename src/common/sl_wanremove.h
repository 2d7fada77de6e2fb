/* Removal of the AutoWAN connection a new AutoWAN result replaces. */
#ifndef SL_WANREMOVE_H
#define SL_WANREMOVE_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "sl_wancreate.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Finds the old AutoWAN connection of the new connection's mode, deletes its objects through the
 * WAN and VLAN delete handlers on the caller's zeroed sub-request (whose list then holds the DELETE
 * entries and belongs to the caller) and sets *pbDeleted. 0 when there was none; the WAN delete's
 * result when there was one; -1 when a list or a text cannot be made. */
SL_EXPORT int sl_delWAN(AutoWANConnCfg* pxConnCfg, SlData* pxSubRequest, uint8_t* pbDeleted);

#ifdef __cplusplus
}
#endif

#endif
