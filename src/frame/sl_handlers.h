/* Operation handlers the entry dispatches to, and the name services of other libraries. */
#ifndef SL_HANDLERS_H
#define SL_HANDLERS_H

#include "sl_data.h"
#include "sl_export.h"
#include "sl_tocall.h"

#ifdef __cplusplus
extern "C" {
#endif

SL_EXPORT void sl_network_handler(SlToCall* pxToCall, SlData* pxSldata);

SL_EXPORT int sl_handleNetworkInit(SlData* pxSldata);
SL_EXPORT int sl_handleNetworkUninit(SlData* pxSldata);
SL_EXPORT int sl_handleNetworkGet(SlData* pxSldata);
SL_EXPORT int sl_handleNetworkModify(SlData* pxSldata);
SL_EXPORT int sl_handleNetworkNotify(SlData* pxSldata);

/* Name services: value, group type ("LAN" or other), 128-character output. */
SL_EXPORT int sl_getL1IfNameFromConnName(const char* psValue, const char* psGroupType, char* psOut);
SL_EXPORT int sl_getL1IfNameFromConnIfName(const char* psValue, const char* psGroupType, char* psOut);
SL_EXPORT int sl_getConnNameFromL1IfName(const char* psValue, const char* psGroupType, char* psOut);
SL_EXPORT int sl_getConnIfFromConnName(const char* psValue, const char* psGroupType, char* psOut);

#ifdef __cplusplus
}
#endif

#endif
