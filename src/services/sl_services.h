/* Entry points of the network services (DNS relay, IPv6 LAN side) used by start-up and the
 * notification senders. */
#ifndef SL_SERVICES_H
#define SL_SERVICES_H

#include <stddef.h>

#include "network_dns.h"
#include "sl_data.h"
#include "sl_export.h"
#include "sl_notify_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the IPv6 LAN side, then 6rd and DS-Lite. */
SL_EXPORT int sl_IPv6Init(void);

/* Interim services: every call is journalled ("sl_IPv6Init"). */
SL_EXPORT const char* sl_servicesPlaceholderJournal(size_t unIndex); /* NULL past the end */
SL_EXPORT size_t sl_servicesPlaceholderJournalSize(void);
SL_EXPORT void sl_servicesPlaceholderReset(void);

#ifdef __cplusplus
}
#endif

#endif
