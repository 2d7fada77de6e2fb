// Interim network services: each entry records its call and succeeds, until the IPv6 LAN side is
// built.
#include "sl_services.h"

#include "sl_journal.h"
#include "sl_log.h"

namespace {

SlJournal& journal()
{
    static SlJournal j;
    return j;
}

}  // namespace

extern "C" {

int sl_IPv6Init(void)
{
    SL_DBG("IPv6 LAN start requested\n");
    journal().lines.emplace_back("sl_IPv6Init");
    return 0;
}

const char* sl_servicesPlaceholderJournal(size_t unIndex) { return journal().at(unIndex); }

size_t sl_servicesPlaceholderJournalSize(void) { return journal().size(); }

void sl_servicesPlaceholderReset(void) { journal().reset(); }

}  // extern "C"
