/* The WAN connection modify: the LAN's unique local IPv6 prefix, the default WAN moved to the
 * interface asked for, and a connection rewritten from its database image with the request's
 * changes laid over it. */
#ifndef SL_WAN_MODIFY_H
#define SL_WAN_MODIFY_H

#include <stdint.h>

#include "sl_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The last case of the MODIFY dispatcher. 0 done; -1 refused or failed (nothing written when a
 * check refused); the error object's code for an address that conflicts with another
 * interface's subnet; the non-zero result of the lower-layer walk. */
int sl_wanMod(SlData* pxSldata);

/* NOTIFY_DEFAULT_LAN_MODIFY (90), handed to the DNS relay first. The host's result of the send;
 * -1 when the parameter list cannot be made. */
int sl_sendLANModNotification(const char* psConnName, const char* psOldConnIfname, const char* psNewConnIfname,
                              const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                              const char* psOldIpAddr, const char* psOldSubnetMask, const char* psNewIpAddr,
                              const char* psNewSubnetMask);

#ifdef __cplusplus
}
#endif

#endif
