/* Start-up: INIT and the netifd start service. */
#ifndef SL_INIT_H
#define SL_INIT_H

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Asks procd to start netifd; the result of the spawn, -1 when the record cannot be filled. */
SL_EXPORT int sl_initNetwork(void);

/* Steps of INIT with names of their own, not exported: whether the macvlan module is loaded (1,
 * else 0; only a /proc/modules line whose first word is exactly "macvlan" counts), and the replay
 * of the static IPv4 and IPv6 routes of the data model. */
int sl_isMACVLANBased(void);
void sl_initStaticRoutes(void);
void sl_initStaticIPv6Routes(void);

#ifdef __cplusplus
}
#endif

#endif
