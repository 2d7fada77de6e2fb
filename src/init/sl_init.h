/* Start-up: INIT and the netifd start service. */
#ifndef SL_INIT_H
#define SL_INIT_H

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Asks procd to start netifd; the result of the spawn, -1 when the record cannot be filled. */
SL_EXPORT int sl_initNetwork(void);

#ifdef __cplusplus
}
#endif

#endif
