/* Readers of a connection's gateways (from the database's routing table or from a request) and
 * of a PPP connection's MTU (from the device below it). */
#ifndef SL_GATEWAY_H
#define SL_GATEWAY_H

#include <stdint.h>

#include "sl_export.h"
#include "sl_nwcfg.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gateway of the IP interface psMappingObjName from its non-static IPv4 forwarding entry. 0, -1. */
SL_EXPORT int sl_getGatewayIp(const char* psMappingObjName, NwCfg* pxNwCfg);
/* Next hop of the interface's IPv6 forwarding entry without a prefix. 0, -1. */
SL_EXPORT int sl_getGatewayIPv6IP(const char* psMappingObjName, NwCfg* pxNwCfg);
/* GatewayIPAddress of a WAN request, once the router and the forwarding entry are enabled. 0, -1. */
SL_EXPORT int sl_getConfigGwIp(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* NextHop of a WAN request (an invalid one is wiped in the list). 0, -1. */
SL_EXPORT int sl_getConfigGwIpv6IP(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* The current MTU of a base device (else of the first enabled LAN group's interface). 0, -1.
 * Not exported. */
int sl_getCurMTU(const char* psIfName, int* pnMTU);
/* MTU of a PPP connection from MaxMRUSize and the base device's MTU. 0, -1. */
SL_EXPORT int sl_getConfigMTU(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, const char* psBaseIfName,
                              NwCfg* pxNwCfg);

#ifdef __cplusplus
}
#endif

#endif
