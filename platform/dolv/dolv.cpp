// Stand-in for the functional API: records LED states, answers VLAN checks from a table.
#include "dolv.h"

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_journal;
}

extern "C" {

int DOLV_InterfaceSetState(uint32_t unLed, uint32_t unOn, LedRecord* pxRecord)
{
    g_journal.push_back("led: " + std::to_string(unLed) + " " + std::to_string(unOn) + " " +
                        (pxRecord ? pxRecord->DevName : "(null)"));
    return 0;
}
int dolv_validateVLAN(const char*, int32_t*) { return -1; }
void dolv_stub_reset(void) { g_journal.clear(); }
int dolv_stub_configure(const char*) { return 0; }
const char* dolv_stub_journal(size_t unIndex) { return unIndex < g_journal.size() ? g_journal[unIndex].c_str() : nullptr; }

}
