/* Vendor hardware inventory lookups and name converters. */
#ifndef SL_VENDOR_H
#define SL_VENDOR_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The first object of unObjId whose key parameter equals psConnInInfo gives its output parameter.
 * pxList may be NULL: the inventory is then read and released here. */
SL_EXPORT int sl_getConnectionInfo(ObjList* pxList, const char* psConnInInfo, uint16_t unObjId, uint16_t unKeyParamId,
                                   uint16_t unOutParamId, char* psConnOutInfo);

/* Name converters over the inventory. psKind "LAN" selects the LAN groups or connections, any other
 * text the WAN ones. pxList may be NULL. psOut holds 128 characters. */
SL_EXPORT int sl_getConnnameFromConnIfname(ObjList* pxList, const char* psKind, const char* psValue, char* psOut);
SL_EXPORT int sl_getGrModeFromL1ObjName(ObjList* pxList, const char* psL1ObjName, const char* psKind, char* psOut);
SL_EXPORT int sl_getL1ObjNameFromGrMode(ObjList* pxList, const char* psMode, const char* psKind, char* psOut);
SL_EXPORT int sl_getGrModeFromBaseIfname(ObjList* pxList, const char* psBaseIfname, const char* psKind, char* psOut);
SL_EXPORT int sl_getBaseIfnameFromGrMode(ObjList* pxList, const char* psMode, const char* psKind, char* psOut);
SL_EXPORT int sl_getGrModeFromConnIfname(ObjList* pxList, const char* psValue, const char* psKind, char* psOut);

/* Kind ("WAN" or "LAN") and Mode of the group a base interface belongs to. */
SL_EXPORT int sl_getIfaceModeType(const char* psBaseIfname, ObjList* pxList, char* psKind, char* psMode);
/* Base interface and lower layer of an ATM or PTM link; nCheckMode 2 skips the Enable test. */
SL_EXPORT int sl_getDslL1Ifname(const char* psL1MappingObj, uint32_t nCheckMode, char* psL1ObjName,
                                char* psBaseIfname);
/* Base interface of any other L1 object, from the groups. */
SL_EXPORT int sl_getNonDslL1Ifname(const char* psL1MappingObj, ObjList* pxList, char* psL1ObjName,
                                   char* psBaseIfname);
/* WAN mode of a connection's L1 object. */
SL_EXPORT int sl_getConnectionType(const char* psL1ObjName, ObjList* pxList, char* psOut);

/* Splits "first,second" (cut in place). */
SL_EXPORT int sl_getNames(char* psPair, char* psFirst, char* psSecond);
/* Copies section and interface for the first IPv4 address only: 0 copied, 1 other instance,
 * -1 when a copy fails. */
SL_EXPORT int sl_getNewNames(const char* psUCISection, const char* psIface, int nIPv4Instance, char* psOutSection,
                             char* psOutIface);
/* Edits an interface-name array ";ifname,section,base;..."; nOper 1 add, 2 delete, 4 modify.
 * psOut holds 128 characters. */
SL_EXPORT int sl_updateIfnamesArray(char* psIfnamesArr, const char* psOldIfname, const char* psNewIfname,
                                    const char* psUCISection, const char* psBaseIfaceName, uint32_t nOper,
                                    char* psOut);

#ifdef __cplusplus
}
#endif

#endif
