/* The subnet selection of the bridge add, not built yet: the WAN delete asks it for a bridge that
 * has no address of its own once its WAN member is gone. It goes when the real one lands. */
#ifndef SL_BRIDGEIP_PENDING_H
#define SL_BRIDGEIP_PENDING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next free 192.168.N.1/24 for the bridge: 0 with both written, -1 when none is free. */
int sl_selectNextBrIP(char* psBridgeIfname, char* psAddress, char* psMask, uint32_t unAddressSize,
                      uint32_t unMaskSize);

#ifdef __cplusplus
}
#endif

#endif
