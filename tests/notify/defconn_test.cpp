// The default connection of a WAN mode registered for the first time, made by the WAN add. Each
// test skips while the default connection is still an interim handler.
#include "notify_fixture.h"

namespace {

using namespace nt;
using qvtest::has;
using qvtest::param;

class DefConn : public Notify {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        inventory({{"DefWANMode", "ETH"}});
        db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
    }
    // The registration of a new WAN group of that mode; false when the default connection is
    // still interim.
    bool registerMode(const char* mode, qvtest::Outcome& out)
    {
        out = notify(kRegistration, wanRecord(mode, "eth1", kWanL1));
        for (const std::string& c : pendingCalls())
            if (c.rfind("sl_createDefConn", 0) == 0) return false;
        return true;
    }
    const ReplyObj* added(const Reply& r, const char* table)
    {
        for (const auto& o : r)
            if (o.name == table && o.oper == 1u) return &o;
        return nullptr;
    }
};

TEST_F(DefConn, FirstRegistrationCreatesTheDefaultDhcpConnection)
{
    qvtest::Outcome out;
    if (!registerMode("ETH", out)) GTEST_SKIP() << "sl_createDefConn is still an interim handler";
    EXPECT_EQ(out.result, 0);
    // The connection's stack: Ethernet link over the group, IP interface, DHCP client on it.
    const ReplyObj* eth = added(out.reply, "Device.Ethernet.Link.");
    const ReplyObj* ip = added(out.reply, "Device.IP.Interface.");
    const ReplyObj* dhcp = added(out.reply, "Device.DHCPv4.Client.");
    ASSERT_NE(eth, nullptr);
    ASSERT_NE(ip, nullptr);
    ASSERT_NE(dhcp, nullptr);
    EXPECT_EQ(param(eth, "LowerLayers"), kWanL1);
    EXPECT_EQ(param(ip, "LowerLayers"), "Device.Ethernet.Link." + param(eth, "Alias") + ".");
    EXPECT_EQ(param(dhcp, "Interface"), "Device.IP.Interface." + param(ip, "Alias") + ".");
    // The mode is the default WAN mode and nothing is the default gateway yet.
    EXPECT_EQ(param(ip, "X_KOMBEX_COM_DefaultGateway"), "true");
    // Its section, named by the next IP interface index, and its announcement.
    const std::string net = network();
    EXPECT_TRUE(has(net, "config interface 'wan2'\n\toption proto 'dhcp'")) << net;
    bool announced = false;
    for (const auto& n : host.notifications) announced = announced || n.id == 55;
    EXPECT_TRUE(announced) << "NOTIFY_WAN_ADD";
    // The mode is registered after its connection.
    EXPECT_EQ(out.reply.back().params, (Params{{"RegisteredWANModes", "ETH"}}));
}

TEST_F(DefConn, AnotherModeIsNoDefaultGateway)
{
    qvtest::Outcome out;
    if (!registerMode("PTM", out)) GTEST_SKIP() << "sl_createDefConn is still an interim handler";
    const ReplyObj* ip = added(out.reply, "Device.IP.Interface.");
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(param(ip, "X_KOMBEX_COM_DefaultGateway"), "<absent>");
    EXPECT_TRUE(has(network(), "config interface 'wan2'")) << network();
}

}  // namespace
