/* Object lookups in lists and in the host database, and the climbs from a lower-layer object up
 * to the PPP or IP interface on top of it. */
#ifndef SL_LOOKUP_H
#define SL_LOOKUP_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when two object paths name the same object: whole components, a trailing "." on either side
 * optional ("Device.IP.Interface.1" equals "Device.IP.Interface.1." but not "Device.IP.Interface.10."). */
int sl_pathEquals(const char* psA, const char* psB);

/* Name of the unInstance-th (1-based, list order) object with that id, "." appended when missing.
 * 0 found; -1 otherwise. psOut holds 128 characters. */
SL_EXPORT int sl_getObjName(ObjList* pxList, uint32_t unObjId, uint32_t unInstance, char* psOut);
/* As sl_getObjName, also handing back the node itself. */
SL_EXPORT int sl_getObjPtr(ObjList* pxList, uint32_t nOid, uint32_t nInstance, char* psOut, ObjList** ppxObjPtr);
/* The IP or PPP interface an object lies under; any other name unchanged. */
SL_EXPORT void sl_getInterfaceObjectName(const char* psObjName, char* psOut);

/* UCI section and connection-table entry of a connection name (bWAN non-zero: WAN table). */
SL_EXPORT int sl_getUCISection(const char* psConnIfname, int bWAN, char* psUCISection, char* psConnObjName);
/* As sl_getUCISection for callers that must tell "not there" from "not read": 0 found, 1 no entry
 * of that name (every entry the table counts was read), -1 the table could not be read. Logs as
 * sl_getUCISection. Not exported. */
int sl_findUCISection(const char* psConnIfname, int bWAN, char* psUCISection, char* psConnObjName);
/* The object below a connection's Ethernet link (empty when the chain is lost). */
SL_EXPORT void sl_getL1Object(const char* sLowerLayer, char* psOut);

/* Adders: find the object belonging to a connection and append it to a list. */
SL_EXPORT int sl_populateRouterObject(const char* psIPObjName, ObjList* pxList);
SL_EXPORT int sl_getRouterObject(const char* psMappingObjName, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj);
SL_EXPORT int sl_getDhcp4ClientObject(const char* psMappingObjName, uint32_t unOper, SlData* pxSlData,
                                      ObjList** ppxObj);
SL_EXPORT int sl_getPPPObject(const char* psConnIfname, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj);
SL_EXPORT int sl_getBridgePortObject(const char* psPortName, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj);

/* Upward climbs; psOut holds 128 characters. 0 found; -1 otherwise. */
SL_EXPORT int sl_findUpperLayerMapping(const char* psLowerName, uint32_t unObjType, char* psOut);
/* The same search where a LowerLayers must hold exactly psLowerName (not exported). */
int sl_findUpperLayerMappingExact(const char* psLowerName, uint32_t unObjType, char* psOut);
SL_EXPORT int sl_findPPPMapping(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_findIPMapping(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_findVLANMapping(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_findEthLinkMapping(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_getMapObjFromEthVLANTermination(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_getMapObjFromEthLink(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_getMapObjFromBridgePort(const char* psSrcObjName, char* psOut);
SL_EXPORT int sl_getMapObjFromIPv4Forwarding(const char* psSrcObjName, char* psOut);
/* The IP interface whose Name is psIfname. */
SL_EXPORT int sl_getMappingIPObjName(const char* psIfname, char* psOut);

/* The IPv4 address object of an IP interface object in a Device.IP. list: the first one after it
 * and before the next interface; NULL when it has none. Not exported. */
ObjList* sl_ipv4ObjectOf(ObjList* pxHead, ObjList* pxIface);

#ifdef __cplusplus
}
#endif

#endif
