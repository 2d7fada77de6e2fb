// The entry's dispatch as the handlers see it: which handler runs when several operation bits are
// set, and the CPU-steering setting each one finds. The handlers are replaced at link time
// (--wrap), so the entry itself is what runs here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sl_cpu_conf.h"
#include "sl_handlers.h"

namespace {

struct Seen {
    std::string handler;
    bool cpuReset;
};
std::vector<Seen> g_seen;

// Notes the call and what xCpuConf held, then changes it, as a handler writing sections may.
int handled(const char* name, int result)
{
    g_seen.push_back({name, xCpuConf.enable == 1 && strcmp(xCpuConf.rps, "0") == 0 && strcmp(xCpuConf.xps, "0") == 0});
    xCpuConf.enable = 0;
    memcpy(xCpuConf.rps, "f", 2);
    memcpy(xCpuConf.xps, "3", 2);
    return result;
}

uint32_t noProfile(uint16_t) { return 0; }

}  // namespace

extern "C" {
int __wrap_sl_handleNetworkInit(SlData*) { return handled("INIT", 101); }
int __wrap_sl_handleNetworkGet(SlData*) { return handled("GET", 102); }
int __wrap_sl_handleNetworkModify(SlData*) { return handled("MODIFY", 103); }
int __wrap_sl_handleNetworkNotify(SlData*) { return handled("NOTIFY", 104); }
}

namespace {

TEST(EntryOrder, TheFirstBitInTheFixedOrderRunsAndFindsTheSettingReset)
{
    // UNINIT's handler lives in the entry's own file and cannot be replaced: it is the call
    // where none of the others runs and the result is 0.
    struct {
        uint32_t ops;
        const char* handler;  // "" for UNINIT or none
        int result;
    } const cases[] = {
        {0x4, "INIT", 101},     {0xC, "INIT", 101},   {0x1F, "INIT", 101},  {0x6, "INIT", 101},
        {0x8, "", 0},           {0x9, "", 0},         {0x18, "", 0},        {0x1, "GET", 102},
        {0x11, "GET", 102},     {0x3, "GET", 102},    {0x2, "MODIFY", 103}, {0x12, "MODIFY", 103},
        {0x2002, "MODIFY", 103}, {0x10, "NOTIFY", 104}, {0x2010, "NOTIFY", 104}, {0x0, "", -10},
        {0x2000, "", -10},      {0x20, "", -10},
    };
    SlToCall table{};
    table.getLogProfile = noProfile;
    for (const auto& c : cases) {
        g_seen.clear();
        SlData sd{};
        sd.unOps = c.ops;
        sl_network_handler(&table, &sd);
        EXPECT_EQ(sd.nResult, c.result) << std::hex << c.ops;
        if (*c.handler == '\0') {
            EXPECT_TRUE(g_seen.empty()) << std::hex << c.ops << " ran " << g_seen[0].handler;
            continue;
        }
        ASSERT_EQ(g_seen.size(), 1u) << std::hex << c.ops;
        EXPECT_EQ(g_seen[0].handler, c.handler) << std::hex << c.ops;
        EXPECT_TRUE(g_seen[0].cpuReset) << std::hex << c.ops << ": xCpuConf as the handler found it";
    }
}

}  // namespace
