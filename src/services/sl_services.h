/* Entry points of the network services (DNS relay, IPv6 LAN side) used by start-up and the
 * notification senders. */
#ifndef SL_SERVICES_H
#define SL_SERVICES_H

#include "network_dns.h"
#include "sl_ipv6.h"

#endif
