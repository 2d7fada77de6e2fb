/*
 * Keeps one journal of calls and one table of scripted results for the whole process:
 * sl_pendingRecord appends a line and answers from the table, and the exported functions read,
 * script or clear them.
 */
#include "sl_pending.h"

#include <map>

#include "sl_journal.h"

namespace {

SlJournal& journal()
{
    static SlJournal j;
    return j;
}

std::map<std::string, int>& scripted()
{
    static std::map<std::string, int> m;
    return m;
}

}  // namespace

int sl_pendingRecord(const char* psName, const std::string& args)
{
    journal().lines.push_back(args.empty() ? std::string(psName) : std::string(psName) + " " + args);
    auto it = scripted().find(psName);
    return it != scripted().end() ? it->second : 0;
}

extern "C" {

// The text is valid only until the next recorded call or reset.
const char* sl_pendingJournal(size_t unIndex) { return journal().at(unIndex); }

size_t sl_pendingJournalSize(void) { return journal().size(); }

void sl_pendingReset(void)
{
    journal().reset();
    scripted().clear();
}

void sl_pendingScript(const char* psName, int nResult)
{
    if (psName != nullptr) scripted()[psName] = nResult;
}

}  // extern "C"
