/* Layer-2 interfaces under connections: VLAN interfaces and devices, MACVLAN devices, and the MAC
 * addresses they take from the system pool. */
#ifndef SL_WAN_IFACE_H
#define SL_WAN_IFACE_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the VLAN and/or MACVLAN device a WAN connection sits on. psBaseIface (128, in and out)
 * becomes the VLAN device name when bVLAN is set; psIfname (128, out) is the device the
 * connection is configured on; psMacAddr (32, in and out) is the address to clone, or receives
 * the MACVLAN device's pool address. 0, -1, or the non-zero status of the pool or MAC check. */
SL_EXPORT int sl_createWANIface(uint32_t bVLAN, int32_t nVLANId, const char* psVLANType, uint32_t bMACVLAN,
                                const char* psUCISection, char* psBaseIface, ObjList* pxObjList, uint8_t bEnable,
                                char* psIfname, uint8_t bMACCloning, char* psMacAddr);

/* Adds (bAdd) or removes one VLAN interface without MACVLAN. 0, -1, or the pool's status. */
SL_EXPORT int sl_addRemVLANInterface(const char* psBaseIface, int32_t nVLANId, const char* psVLANType,
                                     uint32_t bWAN, uint8_t bMACVLAN, uint8_t bAdd, uint8_t bEnable);

/* NOTIFY_VLAN_CONFIG for the base interface and id; pxObjList (vendor objects) may be NULL.
 * 0 once handed to the sender, -1 when the device name cannot be formatted. */
SL_EXPORT int sl_handleVLANAddRemEvent(const char* psBaseIface, int32_t nVLANId, const char* psVLANType,
                                       ObjList* pxObjList, uint8_t bAdd);

#ifdef __cplusplus
}
#endif

#endif
