/* Event handling that is not built yet: each call is recorded with its parameters, so that the
 * code calling it can be checked. */
#ifndef SL_NOTIFY_PLACEHOLDERS_H
#define SL_NOTIFY_PLACEHOLDERS_H

#include <stddef.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Address removal of one connection (notification 72); the request's notification parameters
 * hold "connname", "conn_ifname" and "device". */
SL_EXPORT int sl_handleIfaceIpaddrRem(SlData* pxSldata);

/* Interim journal: "sl_handleIfaceIpaddrRem <name=value,...>" per call. */
SL_EXPORT const char* sl_notifyPlaceholderJournal(size_t unIndex); /* NULL past the end */
SL_EXPORT size_t sl_notifyPlaceholderJournalSize(void);
SL_EXPORT void sl_notifyPlaceholderReset(void);

#ifdef __cplusplus
}
#endif

#endif
