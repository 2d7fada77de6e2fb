// The default connection of a WAN mode registered for the first time, made by the WAN add.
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
    // The registration of a new WAN group of that mode.
    void registerMode(const char* mode, qvtest::Outcome& out) { out = notify(kRegistration, wanRecord(mode, "eth1", kWanL1)); }
    // The DSL line's PTM link ptm0.
    void ptmLink() { db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}, {"LowerLayers", kDslL1}}); }
    static constexpr const char* kDslL1 = "Device.DSL.Channel.1.";
    static std::vector<const ReplyObj*> all(const Reply& r, const char* name)
    {
        std::vector<const ReplyObj*> out;
        for (const auto& o : r)
            if (o.name == name) out.push_back(&o);
        return out;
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
    registerMode("ETH", out);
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
    registerMode("PTM", out);
    const ReplyObj* ip = added(out.reply, "Device.IP.Interface.");
    ASSERT_NE(ip, nullptr);
    // Not asked to be the default gateway, so the WAN add answers it as none.
    EXPECT_EQ(param(ip, "X_KOMBEX_COM_DefaultGateway"), "false");
    EXPECT_TRUE(has(network(), "config interface 'wan2'\n\toption proto 'dhcp'\n\toption defaultroute '0'\n"))
        << network();
}

// Two new modes in one registration: each default connection is built from its own objects, on
// its own device and in a section of its own.
TEST_F(DefConn, TwoNewModesOfOneRegistration)
{
    ptmLink();
    qvtest::Outcome out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1) + wanRecord("PTM", "ptm0", kDslL1));
    EXPECT_EQ(out.result, 0);
    std::vector<const ReplyObj*> entries = all(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection.");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(param(entries[0], "ConnectionName"), "eth1");
    EXPECT_EQ(param(entries[0], "UciSection"), "wan2");
    EXPECT_EQ(param(entries[1], "ConnectionName"), "ptm0");
    EXPECT_EQ(param(entries[1], "UciSection"), "wan3");
    EXPECT_EQ(param(entries[1], "ConnMode"), "PTM");
    // Each IP interface is named once, by its own connection.
    std::vector<const ReplyObj*> ips = all(out.reply, "Device.IP.Interface.");
    ASSERT_EQ(ips.size(), 2u);
    EXPECT_EQ(ips[0]->params, (Params{{"Enable", "true"},
                                      {"Alias", param(ips[0], "Alias")},
                                      {"X_KOMBEX_COM_DefaultGateway", "true"},
                                      {"LowerLayers", param(ips[0], "LowerLayers")},
                                      {"Name", "eth1"},
                                      {"Status", "Down"},
                                      {"X_KOMBEX_COM_UpStream", "true"}}));
    EXPECT_EQ(param(ips[1], "Name"), "ptm0");
    EXPECT_EQ(param(ips[1], "X_KOMBEX_COM_DefaultGateway"), "false");
    const std::string net = network();
    EXPECT_TRUE(has(net, "config interface 'wan2'\n\toption proto 'dhcp'\n\toption metric '0'\n\toption ifname 'eth1'\n"))
        << net;
    EXPECT_TRUE(has(net, "config interface 'wan3'\n\toption proto 'dhcp'\n\toption defaultroute '0'\n\toption ifname "
                         "'ptm0'\n"))
        << net;
    std::vector<std::string> adds;
    for (const auto& n : host.notifications)
        if (n.id == 55) adds.push_back(n.params[1].second);
    EXPECT_EQ(adds, (std::vector<std::string>{"eth1", "ptm0"})) << "conn_ifname of each NOTIFY_WAN_ADD";
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "UciSection"), "wan3");
}

// A default connection the WAN add refuses leaves the registration's own answer whole: the groups
// and the mode are stored, and no half connection reaches the host.
TEST_F(DefConn, RefusedDefaultConnectionKeepsTheRegistration)
{
    // A connection the database still holds on eth1 forbids a second DHCP one there.
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "1");
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
       {{"ConnectionName", "eth1"}, {"UciSection", "wan9"}, {"BaseInterfaceName", "eth1"}, {"ConnInterfaceName", "eth1"},
        {"ConnMode", "ETH"}, {"AddressType", "DHCP"}});
    qvtest::Outcome out = notify(kRegistration, group("LAN", "eth0_1", "ETH", kLanL1, {{"Bond", "false"}}) +
                                                    wanRecord("ETH", "eth1", kWanL1));
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(added(out.reply, "Device.DHCPv4.Client."), nullptr);
    EXPECT_EQ(all(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection.").size(), 0u);
    for (const auto& o : out.reply) EXPECT_NE(o.name, "") << "an error object in the registration's reply";
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.", "InterfaceName"), "eth0_1");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "InterfaceName"), "eth1");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "RegisteredWANModes"), "ETH");
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3."), nullptr) << "only the LAN group's stack";
    EXPECT_FALSE(has(network(), "proto 'dhcp'")) << network();
    for (const auto& n : host.notifications) EXPECT_NE(n.id, 55u);
}

// Without an IP interface the database cannot give the next index: no section can be named, and
// no connection is made under a name UCI refuses.
TEST_F(DefConn, NoIndexNoConnection)
{
    set("Device.IP.", "InterfaceNumberOfEntries", "0");
    qvtest::Outcome out;
    registerMode("ETH", out);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(added(out.reply, "Device.IP.Interface."), nullptr);
    EXPECT_EQ(all(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection.").size(), 0u);
    for (const auto& c : host.uciCommits) EXPECT_EQ(c.result, 0) << c.package;
    for (const auto& n : host.notifications) EXPECT_NE(n.id, 55u);
}

}  // namespace
