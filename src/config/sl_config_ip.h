/* Writers of IP connections into UCI "network": static (also the LAN bridges and the loopback),
 * DHCP, "auto", and the DHCPv6 companion section. Writes are skipped while bEnable (the L1 link
 * is enabled) is 0; the default-route deletions and the commit run in any case. */
#ifndef SL_CONFIG_IP_H
#define SL_CONFIG_IP_H

#include <stdint.h>

#include "sl_export.h"
#include "sl_nwcfg.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

SL_EXPORT void sl_setConfigStatic(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);
/* 0 once committed, -1 when nothing could be queued. */
SL_EXPORT int sl_setConfigDhcp(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);
SL_EXPORT int sl_setConfigAuto(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable);
/* Adds the "%sv6" DHCPv6 client section to the caller's list; the caller commits. */
SL_EXPORT void sl_setConfigDhcpV6(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable, UciConfigList* pxList);

#ifdef __cplusplus
}
#endif

#endif
