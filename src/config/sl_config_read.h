/* Readers that fill an NwCfg from an object list (a request's or one read from the database).
 * Objects are the nth of their id in list order, counted from 1; parameters are matched by id.
 * A missing object or parameter leaves the record untouched. */
#ifndef SL_CONFIG_READ_H
#define SL_CONFIG_READ_H

#include <stdint.h>

#include "sl_export.h"
#include "sl_nwcfg.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* IPAddress and SubnetMask of an IPv4 address object; 0, -1 on an invalid value. */
SL_EXPORT int sl_getConfigStatic(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* Every DNSServer of every object of the id into the four slots; 0, -1 on an invalid server. */
SL_EXPORT int sl_getConfigStaticDns(ObjList* pxList, uint16_t unObjId, NwCfg* pxNwCfg);
/* IPv6 address ("%s/64") and LAN address from the prefix ("%s1/64"); invalid values are wiped
 * in the list. */
SL_EXPORT void sl_getConfigIPv6Static(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* IPv6Enable of an IP interface: the DHCPv6 client options. */
SL_EXPORT void sl_getConfigDhcpV6(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* The DHCPv4 client needs nothing; only the DHCPv6 options of the IP interface (id ignored). */
SL_EXPORT void sl_getConfigDhcp(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* User name, password and keepalive of a PPP interface, then the DHCPv6 options. */
SL_EXPORT void sl_getConfigPPPoE(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* User name and password of a PPP interface, then the DHCPv6 options. */
SL_EXPORT void sl_getConfigPPPoA(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);
/* VPI, VCI and encapsulation of an ATM link; 0, -1 on a missing or out-of-range value. */
SL_EXPORT int sl_getConfigATM(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg);

#ifdef __cplusplus
}
#endif

#endif
