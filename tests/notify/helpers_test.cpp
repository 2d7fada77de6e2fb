// Event-side helpers on the static archive, for what no notification can bring them: the address
// family of any netifd name, a group of neither type, the section writer's own name check (the
// registration refuses such names first) and a switched-off CPU steering (the entry switches it on
// before every call).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "sl_bringconn.h"
#include "sl_cpu_conf.h"
#include "sl_ifacesect.h"
#include "sl_ipaddr.h"
#include "sl_lists.h"
#include "sl_tocall.h"
#include "so_fixture.h"

namespace {

constexpr const char* kWanL1 = "Device.Ethernet.Interface.5.";

TEST(AddressFamily, ByTheNetifdName)
{
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {{"wan1", "IPv4"}, {"wan1v6", "IPv6"}, {"wan_6", "IPv6"}, {"v6wan", "IPv6"},
                 {"wan6", "IPv4"}, {"wanV6", "IPv4"}, {"", "IPv4"}};
    for (const Case& c : cases) {
        char out[128] = "x";
        sl_getAddrFamily(c.name, out);
        EXPECT_STREQ(out, c.family) << c.name;
    }
}

TEST(BringUp, AGroupOfAnotherTypeIsNotBroughtUp)
{
    LogCapture log;
    SlData sd{};
    ConnGrpInfo g{};
    strcpy(g.sType, "DMZ");
    EXPECT_EQ(sl_bringConnections(&sd, &g, nullptr, 1, 1, 1), -1);
    EXPECT_TRUE(log.has(SL_LOG_ERROR, "Unknown Connection Type:DMZ[LAN/WAN]")) << log.dump();
    bool named = false;
    for (const LogLine& l : capturedLog())
        named = named || (l.level == SL_LOG_ERROR && l.text.find("libquorvel{sl_bringConnections, ") == 0);
    EXPECT_TRUE(named) << log.dump();
}

// The section writer over the stand-in host, with the vendor inventory read as the registration
// reads it.
class SectionWriter : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        if (HasFatalFailure()) return;
        writeFile("etc/config/network", "");
        db("Device.X_KOMBEX_COM_NwHardware.", {{"WANGroupNumberOfEntries", "0"},
                                               {"LANGroupNumberOfEntries", "0"},
                                               {"MACVLANEnable", "true"},
                                               {"DefWANMode", "ETH"}});
        pxSlToCall = &host.table;
        saved_ = xCpuConf;
        inventory_ = sl_newWorkList("SectionWriter");
        ASSERT_NE(inventory_, nullptr);
        sl_dbReadObject(inventory_, "Device.X_KOMBEX_COM_NwHardware.");
    }
    void TearDown() override
    {
        varn_delObj(inventory_, 4, 3);
        xCpuConf = saved_;
        pxSlToCall = nullptr;
        HostFixture::TearDown();
    }
    static ConnGrpInfo record(const char* type, const char* ifname, const char* mode)
    {
        ConnGrpInfo g{};
        strcpy(g.sType, type);
        strcpy(g.sIfname, ifname);
        strcpy(g.sMode, mode);
        strcpy(g.sL1ObjectName, kWanL1);
        strcpy(g.sBond, "false");
        return g;
    }
    ObjList* inventory_ = nullptr;
    SlCpuConf saved_{};
};

TEST_F(SectionWriter, WithoutCpuSteeringNoRpsOrXps)
{
    ConnGrpInfo g = record("WAN", "eth1", "ETH");
    xCpuConf = SlCpuConf{0, "0", "0"};
    sl_addRemInterfaceUCISection(inventory_, &g, 1);
    xCpuConf.enable = 1;
    sl_addRemInterfaceUCISection(inventory_, &g, 2);
    EXPECT_EQ(commits(), (std::vector<std::string>{
                             "network: [add network.iface_eth1=interface ifname='eth1' macaddr='00:00:5e:00:53:01']",
                             "network: [delete network.iface_eth1]"}));
    // Removing the section keeps the address in the pool.
    EXPECT_EQ(macJournalCount("mac: remove"), 0u);
}

TEST_F(SectionWriter, ChecksNamesItself)
{
    LogCapture log;
    ConnGrpInfo g = record("WAN", "eth1 ;x", "ETH");
    for (uint32_t op : {1u, 2u}) sl_addRemInterfaceUCISection(inventory_, &g, op);
    bool named = false;
    for (const LogLine& l : capturedLog())
        named = named || (l.level == SL_LOG_ERROR && l.text.find("libquorvel{sl_addRemInterfaceUCISection, ") == 0);
    EXPECT_TRUE(named) << log.dump();
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(macJournalCount("mac: get"), 0u);
}

}  // namespace
