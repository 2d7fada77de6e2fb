// Interim network services: each entry records its call and succeeds, until the DNS relay is
// built.
#include "sl_services.h"

#include <string>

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

int sl_initDNS(void)
{
    SL_DBG("DNS relay start requested\n");
    journal().lines.emplace_back("sl_initDNS");
    return 0;
}

int dns_notify(SlData* pxSldata, SlNotifyRecord* pxRecord)
{
    uint32_t unId = pxRecord != nullptr ? pxRecord->unNotifyId : 0;
    if (pxSldata == nullptr) SL_INFO("received NULL pxSldata in notify %d\n", unId);
    SL_DBG("DNS relay event %u\n", unId);
    std::string line = "dns_notify " + std::to_string(unId) + (pxSldata != nullptr ? " request " : " null ");
    line += sl_journalParams(pxRecord != nullptr ? pxRecord->pxParams : nullptr);
    journal().lines.push_back(std::move(line));
    return 0;
}

const char* sl_servicesPlaceholderJournal(size_t unIndex) { return journal().at(unIndex); }

size_t sl_servicesPlaceholderJournalSize(void) { return journal().size(); }

void sl_servicesPlaceholderReset(void) { journal().reset(); }

}  // extern "C"
