// The entry: operation bits, log profile, xCpuConf and the current operations table.
#include <cstring>

#include "capture.h"
#include "sl_cpu_conf.h"
#include "so_fixture.h"

namespace {

using qvtest::HostFixture;

// One request and what it must leave behind. The expected line shows the operation bits in
// decimal, so the case 0x12 looks for "ops = 18".
struct DispatchCase {
    uint32_t ops;
    const char* expectedLine;  // the entry's DEBUG line, or "" when the operation logs none
    int result;
};

TEST_F(HostFixture, FirstOperationBitWinsInTheFixedOrder)
{
    host.logProfile = 720;  // level 7, console
    const DispatchCase cases[] = {
        {0x4, "NETWORK >> INIT function: ops = 4", 0},
        {0x6, "NETWORK >> INIT function: ops = 6", 0},      // INIT before MODIFY
        {0x8, "NETWORK >> UNINIT function: ops = 8", 0},
        {0x9, "NETWORK >> UNINIT function: ops = 9", 0},    // UNINIT before GET
        {0x3, "", 0},                                       // GET before MODIFY: GET logs nothing
        {0x12, "NETWORK >> MODIFY function: ops = 18", 0},  // MODIFY before NOTIFY
        {0x10, "", 0},
        {0x0, "", -10},
        {0x2000, "", -10},
        {0x20, "", -10},
    };
    // The bits are tried in the order INIT, UNINIT, GET, MODIFY, NOTIFY, and one handler runs per
    // call: 0x9 holds UNINIT and GET and logs as UNINIT.
    for (const DispatchCase& c : cases) {
        qvtest::StdoutCapture cap;
        cap.start();
        SlData sd = call(c.ops);
        std::string out = cap.stop();
        // The handlers' own results are theirs; unsupported bits are the entry's -10.
        if (c.result == -10) {
            EXPECT_EQ(sd.nResult, -10) << std::hex << c.ops;
        } else {
            EXPECT_NE(sd.nResult, -10) << std::hex << c.ops;
        }
        // An empty expected line starts with its terminator, so this is false for it and the else
        // branch requires that no operation line was printed.
        if (*c.expectedLine) {
            EXPECT_NE(out.find(c.expectedLine), std::string::npos) << std::hex << c.ops << out;
        } else {
            EXPECT_EQ(out.find("NETWORK >>"), std::string::npos) << std::hex << c.ops << out;
        }
        if (c.result == -10) {
            EXPECT_EQ(out, "") << "unsupported bits log nothing";
        }
        // The table is stored even when the operation bits are refused, so this holds for the -10
        // cases too.
        EXPECT_EQ(*sym<SlToCall*>("pxSlToCall"), &host.table);
    }
}

TEST_F(HostFixture, ModifyLogsItsResultAfterStoringIt)
{
    host.logProfile = 720;
    qvtest::StdoutCapture cap;
    cap.start();
    call(0x2);
    std::string out = cap.stop();
    EXPECT_NE(out.find("libquorvel{sl_network_modify, "), std::string::npos) << out;
    EXPECT_NE(out.find("Network Modify Operation exit status:0"), std::string::npos) << out;
}

TEST_F(HostFixture, LogProfileSetsLevelAndTypeOrKeepsThem)
{
    // The hundreds digit is the level and the tens digit the type: 735 gives 7 and 3, 199 gives 1
    // and 9, 5 gives 0 and 0. A profile of 0 changes neither, so its case must directly follow
    // 735, whose values it expects to find. The host is asked three times for a nonzero profile
    // and once for 0.
    struct {
        uint32_t profile;
        uint16_t level, type;
        int calls;
    } const cases[] = {{735, 7, 3, 3}, {0, 7, 3, 1}, {5, 0, 0, 3}, {199, 1, 9, 3}};
    auto* level = sym<uint16_t>("unlibquorvelLogLevel");
    auto* type = sym<uint16_t>("unlibquorvelLogType");
    for (const auto& c : cases) {
        host.logProfile = c.profile;
        host.logProfileCalls = 0;
        qvtest::StdoutCapture cap;  // level 7 type 3 would print; keep the test output clean
        cap.start();
        call(SL_OP_UNINIT);
        cap.stop();
        EXPECT_EQ(*level, c.level) << c.profile;
        EXPECT_EQ(*type, c.type) << c.profile;
        EXPECT_EQ(host.logProfileCalls, c.calls) << c.profile;
    }
}

TEST_F(HostFixture, TheLogProfileIsAskedForTheRequestsId)
{
    host.logProfile = 700;  // level 7, no output
    auto* level = sym<uint16_t>("unlibquorvelLogLevel");
    // The range ends are included because an id cut or replaced on its way to the host would show
    // there. The level is set to 1 first, so the 7 can only come from this call.
    for (uint16_t id : {0, 42, 0xffff}) {
        *level = 1;
        host.logProfileCalls = 0;
        SlData sd{};
        sd.unSlId = id;
        sd.unOps = SL_OP_UNINIT;
        host.entry(&host.table, &sd);
        EXPECT_EQ(*level, 7) << id;
        EXPECT_EQ(host.logProfileCalls, 3) << id;
        EXPECT_EQ(host.unexpectedSlots, std::vector<std::string>{}) << "asked for another id than " << id;
    }
}

TEST_F(HostFixture, CpuConfIsResetOnEveryCall)
{
    auto* conf = sym<SlCpuConf>("xCpuConf");
    // The 0 matches no operation, so the reset cannot depend on a handler being chosen.
    for (uint32_t ops : {SL_OP_UNINIT, SL_OP_GET, SL_OP_NOTIFY, 0u}) {
        conf->enable = 0;
        // Two bytes are the digit and its terminator.
        memcpy(conf->rps, "f", 2);
        memcpy(conf->xps, "3", 2);
        call(ops);
        EXPECT_EQ(conf->enable, 1);
        EXPECT_STREQ(conf->rps, "0");
        EXPECT_STREQ(conf->xps, "0");
    }
}

TEST_F(HostFixture, EveryCallUsesTheTableItWasGiven)
{
    pravex::Host other;
    other.schema = host.schema;
    pravex::initTable(other);
    SlData sd{};
    sd.unOps = SL_OP_UNINIT;
    pravex::setCurrent(&other);
    host.entry(&other.table, &sd);
    EXPECT_EQ(*sym<SlToCall*>("pxSlToCall"), &other.table);
    // One question is the count for a profile of 0, and the fixture's host must get none.
    EXPECT_EQ(other.logProfileCalls, 1);
    EXPECT_EQ(host.logProfileCalls, 0);
    // The second host ends with this test, so the fixture's host has to be current again before
    // that.
    pravex::setCurrent(&host);
}

}  // namespace
