// Interim event handling: the address removal records its call and succeeds until it is built.
#include "sl_notify_placeholders.h"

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

int sl_handleIfaceIpaddrRem(SlData* pxSldata)
{
    std::string params = sl_journalParams(pxSldata != nullptr ? pxSldata->pxNotifyParams : nullptr);
    SL_DBG("Address removal requested [%s]\n", params.c_str());
    journal().lines.push_back("sl_handleIfaceIpaddrRem " + params);
    return 0;
}

const char* sl_notifyPlaceholderJournal(size_t unIndex) { return journal().at(unIndex); }

size_t sl_notifyPlaceholderJournalSize(void) { return journal().size(); }

void sl_notifyPlaceholderReset(void) { journal().reset(); }

}  // extern "C"
