/* The IPv6 side of the LAN: the kernel switches and PPP's IPv6 option at INIT, and MODIFY of the
 * IPv6 subtree (LAN settings, 6rd, DS-Lite). */
#ifndef SL_IPV6_H
#define SL_IPV6_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A refused IPv6 LAN parameter. */
#define SL_ERR_IPV6_LAN_PARAM (-201)

/* INIT: forwarding on, then PPP's IPv6 option and odhcpd (IPv6 on) or odhcpd stopped and IPv6
 * disabled in the kernel (IPv6 off), then 6rd and DS-Lite. 0, or -1 when stopping odhcpd failed. */
SL_EXPORT int sl_IPv6Init(void);

/* Writes the value as decimal text into a file under /proc/sys; 0, or -1 when it cannot be
 * opened (or the path lies elsewhere). */
SL_EXPORT int sl_setIPv6Proc(const char* psPath, int32_t nValue);

/* Appends "+ipv6" to an existing /etc/ppp/options that has none. */
SL_EXPORT void sl_setIPv6Ppp(void);

/* MODIFY of the IPv6 subtree: DS-Lite and 6rd objects go to their tunnels, the other objects
 * change the IPv6 LAN settings and rewrite odhcpd's configuration. 0, the tunnel's result, the
 * refusal's code (-201, -212) with the error reply in the request, or -1. */
int sl_IPv6Modify(SlData* pxSldata);

#ifdef __cplusplus
}
#endif

#endif
