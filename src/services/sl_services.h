/* Entry points of the DNS relay used by start-up and the
 * notification senders. */
#ifndef SL_SERVICES_H
#define SL_SERVICES_H

#include <stddef.h>

#include "sl_data.h"
#include "sl_export.h"
#include "sl_notify_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the DNS relay. */
SL_EXPORT int sl_initDNS(void);
/* Hands a connection event to the DNS relay before it is sent; pxSldata may be NULL. */
SL_EXPORT int dns_notify(SlData* pxSldata, SlNotifyRecord* pxRecord);

/* Interim services: every call is journalled ("sl_initDNS",
 * "dns_notify <id> <request|null> <name=value,...>"). */
SL_EXPORT const char* sl_servicesPlaceholderJournal(size_t unIndex); /* NULL past the end */
SL_EXPORT size_t sl_servicesPlaceholderJournalSize(void);
SL_EXPORT void sl_servicesPlaceholderReset(void);

#ifdef __cplusplus
}
#endif

#endif
