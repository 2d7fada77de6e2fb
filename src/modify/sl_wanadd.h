/* The WAN add: a new WAN connection from a request's objects, validated whole, written to UCI
 * "network", announced, and answered in the request's own list. */
#ifndef SL_WANADD_H
#define SL_WANADD_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flag bits of the WAN add. */
#define SL_WANADD_OWN_SL 0x1u   /* the library built the request itself */
#define SL_WANADD_AUTOWAN 0x2u  /* an AutoWAN connection */

/* pxVendorList: the Device.X_KOMBEX_COM_NwHardware. objects, or NULL (read where needed).
 * nWANIndex names the section of a request the library built; psMappingObjName is the new
 * connection's Device.IP.Interface object. 0 added; -1 refused without error object or failed;
 * otherwise the error object's code (-212 when it cannot be built). Nothing is written, taken
 * from the MAC pool or announced before every check has passed. */
int sl_WANAdd(SlData* pxSldata, ObjList* pxVendorList, uint32_t unFlags, int32_t nWANIndex,
                        const char* psMappingObjName);

/* Whether a connection of psAddrType may join the connections already on the device psConnIfname:
 * 0, or -253 (bridged next to any), -254 (PPPoE next to bridged), -255 (static or DHCP next to
 * static, DHCP or bridged). pxVendorList may be NULL. */
int sl_validateRequest(const char* psAddrType, ObjList* pxVendorList, const char* psConnIfname);

/* 0 when no bridge port and no Ethernet link of the database lies on the L1 object (an ATM link
 * of an IPoA or PPPoA connection), -1 when one does. */
int sl_isFirstConn(const char* psL1ObjName);

/* NOTIFY_STATIC_ROUTE of a static connection's IPv6 route; the send's result, or -1. */
int sl_sendStaticRouteNotification(const char* psConnIfname, const char* psPrefix, const char* psNextHop);

#ifdef __cplusplus
}
#endif

#endif
