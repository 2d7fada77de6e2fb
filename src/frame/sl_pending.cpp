#include "sl_pending.h"

#include "sl_journal.h"

namespace {

SlJournal& journal()
{
    static SlJournal j;
    return j;
}

}  // namespace

void sl_pendingRecord(const char* psName, const std::string& args)
{
    journal().lines.push_back(args.empty() ? std::string(psName) : std::string(psName) + " " + args);
}

extern "C" {

const char* sl_pendingJournal(size_t unIndex) { return journal().at(unIndex); }

size_t sl_pendingJournalSize(void) { return journal().size(); }

void sl_pendingReset(void) { journal().reset(); }

}  // extern "C"
