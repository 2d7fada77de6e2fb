/* Names of WAN devices and UCI sections, and the VLAN type check on one base interface. */
#ifndef SL_NAMING_H
#define SL_NAMING_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the Linux device name of a WAN connection into psOut (128 bytes). */
SL_EXPORT void sl_getWANIfaceName(uint8_t bVLAN, int32_t nVLANId, const char* psVLANType, uint8_t bMACVLAN,
                                  const char* psUCISection, const char* psBaseIface, char* psOut);

/* Interface section of a new WAN connection ("wan%d"/"awn%d") into psOut (128 bytes); 0 or -1. */
SL_EXPORT int sl_nextUCISection(ObjList* pxObjList, uint32_t unFlags, int32_t nIndex, char* psOut);

/* Instance number the next Device.IP.Interface object gets, or -1. */
SL_EXPORT int sl_getNextIPIndex(void);

/* 1 when the L1 object is an ATM link, else 0. */
SL_EXPORT int sl_isATMWAN(const char* psL1ObjName);

/* 0 when a VLAN of this type may be made on the base and id; -1 (message in psMsg) when a VLAN of
 * the other type already holds them, or when the check itself failed. */
SL_EXPORT int sl_validateVLANType(int32_t nVLANId, const char* psBaseIface, const char* psVLANType,
                                  uint32_t unMsgSize, char* psMsg);

/* VLAN and MACVLAN device names of a WAN connection (128-byte buffers); 0 or -1 (outputs cleared). */
SL_EXPORT int sl_getAllWANIfNames(const char* psConnIfName, uint8_t* pbVLAN, char* psVLANName, uint8_t* pbMACVLAN,
                                  char* psMACVLANName, char* psBaseIface);

#ifdef __cplusplus
}

/* The decimal instance that follows psPrefix in psName, up to the next "."; -1 when there is none. */
long sl_instanceAfter(const char* psName, const char* psPrefix);
#endif

#endif
