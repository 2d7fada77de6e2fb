// Stand-in for the system API: records what it is asked and never runs a command.
#include "mirel.h"

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_journal;
}

extern "C" {

int mirel_spawn(const char* psCommand, int, int* pnExitStatus)
{
    g_journal.push_back(std::string("spawn: ") + (psCommand ? psCommand : ""));
    if (pnExitStatus) *pnExitStatus = 0;
    return 0;
}
int mirel_procdSpawn(const char* psAction, MirelProcdSpawn* pxSpawn)
{
    g_journal.push_back(std::string("procd: ") + (psAction ? psAction : "") + " " + (pxSpawn ? pxSpawn->sName : ""));
    return 0;
}
int mirel_killAll(const char* psProcess, int nSignal)
{
    g_journal.push_back(std::string("killall: ") + (psProcess ? psProcess : "") + " " + std::to_string(nSignal));
    return 0;
}
int mirel_getNextMacaddr(const char*, uint32_t, char* psOut)
{
    if (psOut) psOut[0] = '\0';
    return -1;
}
int mirel_removeNextMacaddr(const char*) { return 0; }
int mirel_swapNextMacaddr(const char*, const char*) { return 0; }
int mirel_isValidMacAddress(const char*) { return -1; }
int mirel_ifconfigStats(const char*, MirelIfStats*) { return -1; }
void mirel_stub_reset(void) { g_journal.clear(); }
int mirel_stub_configure(const char*) { return 0; }
const char* mirel_stub_journal(size_t unIndex) { return unIndex < g_journal.size() ? g_journal[unIndex].c_str() : nullptr; }
const char* mirel_stub_poolAddress(const char*) { return nullptr; }

}
