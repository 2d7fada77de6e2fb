/* The default Ethernet LAN: the objects of bridge "br-lan" appended to a request, and its UCI
 * section "lan". */
#ifndef SL_LAN_DEFAULT_H
#define SL_LAN_DEFAULT_H

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* pxNwHwList holds the Device.X_KOMBEX_COM_NwHardware. objects. 0, or -1 (bad LAN group count,
 * a text that does not fit, a mode other than "ETH"). */
SL_EXPORT int sl_addLAN(SlData* pxSlData, ObjList* pxNwHwList, const char* psConnMode);

#ifdef __cplusplus
}
#endif

#endif
