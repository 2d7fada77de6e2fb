/* Writers of PPP and bridged WAN connections into UCI "network". Same rules as the IP writers:
 * bEnable 0 skips the writes, the default-route deletions and the commit run in any case. */
#ifndef SL_CONFIG_PPP_H
#define SL_CONFIG_PPP_H

#include <stdint.h>

#include "sl_export.h"
#include "sl_nwcfg.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 once committed, -1 when nothing could be queued. */
SL_EXPORT int sl_setConfigPPPoE(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);
SL_EXPORT int sl_setConfigPPPoA(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);
/* The connection's section, and the LAN bridge section psBrSection's "ifname" set to psBrIfnames. */
SL_EXPORT int sl_setConfigBridgedAdd(const char* psSection, NwCfg* pxNwCfg, const char* psBrSection,
                                     const char* psBrIfnames, uint8_t bEnable);
/* The connection's section only. */
SL_EXPORT void sl_setConfigBridgedInit(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);

#ifdef __cplusplus
}
#endif

#endif
