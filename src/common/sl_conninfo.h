/* What lies below one connection: the lower-layer walks over the database and over a request. */
#ifndef SL_CONNINFO_H
#define SL_CONNINFO_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Walks the chain below sLowerLayer in the database. Text outputs are 128 bytes, psMacAddr 32.
 * 0, -1, or the non-zero result of the L1 lookup. */
SL_EXPORT int sl_getConnInfoFromDBConfig(const char* sLowerLayer, uint32_t nCheckMode, ObjList* pxVendorList,
                                         char* sL1MappingObjName, uint8_t* pbL1LinkEnabled, uint8_t* bVLAN,
                                         int32_t* nVLANId, char* psVLANType, uint8_t* pbMACVLAN, char* psBaseIface,
                                         uint8_t* bMACCloning, char* psMacAddr);

/* The start-up walk: also the Ethernet link's object and interface names, and the repair of the
 * "eth1_wan1" link's lower layer queued in the request's object list. */
SL_EXPORT int sl_getInitConnInfoFromDBConfig(SlData* pxSlData, const char* sLowerLayer, uint32_t nCheckMode,
                                             ObjList* pxVendorList, char* sL1MappingObjName,
                                             uint8_t* pbL1LinkEnabled, uint8_t* bVLAN, int32_t* nVLANId,
                                             char* psVLANType, uint8_t* pbMACVLAN, char* psBaseIface,
                                             char* psEthLinkObjName, char* psEthLinkIfname);

/* 0 when the vendor group owning the L1 object is enabled (or the test does not apply), else -1;
 * *pbL1LinkEnabled gets the group's link state. */
SL_EXPORT int sl_isL1Enabled(const char* sL1MappingObjName, ObjList* pxVendorList, uint32_t nCheckMode,
                             uint8_t* pbL1LinkEnabled);

/* MACVLAN flag of the WAN group with this L1 object and the mapping object's mode; 0, or -1 when
 * no list can be made. No matching group leaves *pbMACVLAN untouched. */
SL_EXPORT int sl_CheckMACVLANSupport(const char* psL1ObjectName, const char* sL1MappingObjName,
                                     ObjList* pxVendorList, uint8_t* pbMACVLAN);

/* Walks the chain of a new connection through the request's objects; bit 0x1 of unFlags: the
 * connection is made by the library itself. */
SL_EXPORT int sl_getConnInfoFromPravexConfig(ObjList* pxReqList, uint32_t unFlags, const char* sLowerLayer,
                                             ObjList* pxVendorList, uint32_t nCheckMode, char* sL1MappingObjName,
                                             uint8_t* pbL1LinkEnabled, uint8_t* bVLAN, int32_t* nVLANId,
                                             char* psVLANType, uint8_t* pbMACVLAN, char* psBaseIface,
                                             uint8_t* bMACCloning, char* psMacAddr);

#ifdef __cplusplus
}
#endif

#endif
