// The name services other service libraries call through pxNwSlExports.
#include <cstring>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_handlers.h"
#include "sl_vendor.h"

namespace {

using NameFn = int(const char*, const char*, char*);

// Seeds two WAN connections, each with four different names, so that a service reading the wrong
// field gives a visibly wrong answer. In the LAN entry ConnectionName and BaseInterfaceName are
// both br-lan, so there those two cannot be told apart.
class NameServices : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
           {{"ConnectionName", "wan_eth"}, {"UciSection", "wan1"}, {"BaseInterfaceName", "eth1"},
            {"ConnInterfaceName", "eth1.100"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.",
           {{"ConnectionName", "wan_dsl"}, {"UciSection", "wan2"}, {"BaseInterfaceName", "ptm0"},
            {"ConnInterfaceName", "pppoe-wan2"}});
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.",
           {{"ConnectionName", "br-lan"}, {"UciSection", "lan"}, {"BaseInterfaceName", "br-lan"}});
    }
};

struct ServiceCase {
    const char* service;
    const char* value;
    const char* group;
    int result;
    const char* out;
};

// The service names do not tell which field is searched. sl_getL1IfNameFromConnName matches
// UciSection (wan2 gives ptm0), but sl_getConnIfFromConnName matches ConnectionName (wan_eth gives
// eth1.100). sl_getConnNameFromL1IfName matches ConnectionName too and returns UciSection: wan_dsl
// gives wan2.
TEST_F(NameServices, AnswerFromTheInventory)
{
    const ServiceCase cases[] = {
        {"sl_getL1IfNameFromConnName", "wan2", "WAN", 0, "ptm0"},
        {"sl_getL1IfNameFromConnName", "lan", "LAN", 0, "br-lan"},
        {"sl_getL1IfNameFromConnIfName", "wan_eth", "WAN", 0, "eth1"},
        {"sl_getL1IfNameFromConnIfName", "br-lan", "LAN", 0, "br-lan"},
        {"sl_getConnNameFromL1IfName", "wan_dsl", "WAN", 0, "wan2"},
        {"sl_getConnNameFromL1IfName", "br-lan", "LAN", 0, "lan"},
        {"sl_getConnIfFromConnName", "wan_eth", "WAN", 0, "eth1.100"},
        {"sl_getConnIfFromConnName", "wan_eth", "anything", 0, "eth1.100"},
        // Keys compare whole and case-sensitive.
        {"sl_getL1IfNameFromConnName", "WAN1", "WAN", -1, "untouched"},
        {"sl_getL1IfNameFromConnName", "wan", "WAN", -1, "untouched"},
        {"sl_getConnNameFromL1IfName", "br-lan", "WAN", -1, "untouched"},
    };
    for (const ServiceCase& c : cases) {
        // Refilled for each case, so the -1 cases prove that a failed lookup leaves the caller's
        // buffer alone.
        char out[128] = "untouched";
        EXPECT_EQ(sym<NameFn>(c.service)(c.value, c.group, out), c.result) << c.service << " " << c.value;
        EXPECT_STREQ(out, c.out) << c.service << " " << c.value;
    }
    // Covers the failed lookups as well: they too must release what they allocated.
    EXPECT_EQ(varn_liveBlocks(), liveAtStart);
}

TEST_F(NameServices, NotFoundLogsTheErrorLine)
{
    // Level 3 lets ERROR through and type 2 sends it to the console, where the capture can see it.
    setLog(3, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    char out[128] = "";
    int rc = sym<NameFn>("sl_getConnNameFromL1IfName")("nosuch", "WAN", out);
    std::string text = cap.stop();
    EXPECT_EQ(rc, -1);
    EXPECT_NE(text.find("Connection Information not found for :nosuch\n"), std::string::npos) << text;
}

TEST_F(NameServices, LanConnInterfaceIsRefusedWithoutReadingTheDatabase)
{
    // A database read would go through slot 5; make it fail loudly if it happens.
    host.table.getValueFromDb = nullptr;
    char out[128] = "untouched";
    EXPECT_EQ(sym<NameFn>("sl_getConnIfFromConnName")("br-lan", "LAN", out), -1);
    EXPECT_STREQ(out, "untouched");
    // Refills the table after the slot was cleared. EXPECT does not leave the test, so this also
    // runs when a check above has failed.
    pravex::initTable(host);
}

TEST_F(NameServices, GenericLookupTakesTheFirstMatchAndSkipsOtherTypes)
{
    // Same key in two connections: the first in list order answers; an object of another
    // type with the same parameter ids is never looked at.
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection.3.", {{"ConnectionName", "wan_eth"}, {"UciSection", "wan3"}});
    char out[128] = "";
    auto lookup = sym<decltype(sl_getConnectionInfo)>("sl_getConnectionInfo");
    // wan_eth is the ConnectionName of connections 1 and 3, and wan1 comes back, not wan3. With
    // 441 in place of 434 the same parameter ids find nothing, so this argument selects the object
    // type.
    EXPECT_EQ(lookup(nullptr, "wan_eth", 434, 435, 436, out), 0);
    EXPECT_STREQ(out, "wan1");
    EXPECT_EQ(lookup(nullptr, "wan_eth", 441, 435, 436, out), -1);
}

}  // namespace
