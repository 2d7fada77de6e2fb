/* Addresses and IPv6 prefixes the running connections gain and lose: the data model follows what
 * netifd reports. */
#ifndef SL_IPADDR_H
#define SL_IPADDR_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Group of a connection. */
#define SL_LANGROUP 0
#define SL_WANGROUP 1

/* NOTIFY_NETIFD_IPADDRESS_ADD: the connection is announced up and the reply records its
 * addresses. 0, or -1 / the failing lookup's result. */
int sl_handleIfaceIpaddrAdd(SlData* pxSldata);

/* NOTIFY_NETIFD_IPADDRESS_DEL, and the removal of a stale connection: the connection is announced
 * down and the reply records its down state. The notification parameters hold "conn_ifname" and
 * "connname". 0, or -1 / the failing lookup's result. */
SL_EXPORT int sl_handleIfaceIpaddrRem(SlData* pxSldata);

/* NOTIFY_IPV6_PREFIX_UPDATE: the reply (a new list) adds or updates the connection's IPv6Prefix
 * object. 0 or -1. */
int sl_handleIPv6PrefixUpdate(SlData* pxSldata);

/* Reads "conn_ifname" and "connname" (128 characters each) and the connection's group. 0, or -1
 * when "conn_ifname" is missing, unknown or cannot be copied. */
int sl_parseNotifictionParams(ParamList* pxParams, char* psConnIfname, char* psConnName, uint8_t* pbGroup);

/* 0 with *pbGroup SL_WANGROUP or SL_LANGROUP; -1 when the connection is in neither table. */
int sl_getConnectionGroup(const char* psConnIfname, uint8_t* pbGroup);

/* "IPv6" when the netifd interface name holds "v6" or "_6", else "IPv4" (128 characters). */
void sl_getAddrFamily(const char* psName, char* psOut);

#ifdef __cplusplus
}
#endif

#endif
