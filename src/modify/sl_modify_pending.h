/* Handlers the MODIFY dispatcher and the WAN add call that are not built yet: each records its
 * call with its arguments and answers 0 (or what a test scripted). They go when the real ones land. */
#ifndef SL_MODIFY_PENDING_H
#define SL_MODIFY_PENDING_H

#include <stdint.h>

#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* WAN modify, WAN and VLAN delete, ATM link removal. */
int sl_wanMod(SlData* pxSldata);
int sl_WANDel(SlData* pxSldata, uint32_t bAutoWANDel);
int sl_VLANDel(SlData* pxSldata);
int sl_atmDel(SlData* pxSldata);

/* Also does its work: the activation's notifications rest on it. */
/* NOTIFY_DEFAULT_LAN_MODIFY (90), the DNS relay told first. The send's result, or -1. */
int sl_sendLANModNotification(const char* psConnName, const char* psOldConnIfname, const char* psNewConnIfname,
                              const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                              const char* psOldIpAddr, const char* psOldSubnetMask, const char* psNewIpAddr,
                              const char* psNewSubnetMask);

#ifdef __cplusplus
}
#endif

#endif
