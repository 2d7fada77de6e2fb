// LAN addressing through sl_network_handler: a DHCPv4 client added on the LAN makes it a DHCP client
// (golden), optionally the default gateway in place of the default WAN; a client deleted brings the
// request's static address back. The reply marks the LAN's first IPv4 address.
#include <ostream>

#include "lan_fixture.h"

namespace {
using namespace modtest;
using qvtest::find;
using qvtest::Outcome;
using qvtest::value;

class LanAddressing : public Lan {};

// Null leaves the interface object out, so the request says nothing of the default gateway; any
// other string, an empty one too, is sent as the flag's value.
std::vector<RequestObject> clientAdd(const char* defaultGateway = nullptr)
{
    std::vector<RequestObject> objs = {
        {"Device.DHCPv4.Client.1.", ADD, {{"Enable", "true"}, {"Interface", "Device.IP.Interface.1."}}}};
    if (defaultGateway != nullptr)
        objs.push_back({"Device.IP.Interface.1.", MOD, {{"X_KOMBEX_COM_DefaultGateway", defaultGateway}}});
    return objs;
}

// This is objText's form: name=value pairs in reply order with one blank between them. Comparing
// with it therefore fails on a missing, additional or reordered parameter, not just on a wrong
// value.
const char kDhcpAddress[] =
    "AddressingType=DHCP X_KOMBEX_COM_Description=br-lan, Proto: DHCP IPAddress=__st__ "
    "SubnetMask=__st__";

TEST_F(LanAddressing, ClientAddedMakesTheLanADhcpClient)
{
    Outcome out = request(SL_OP_MODIFY, clientAdd());
    ASSERT_EQ(out.result, 0);
    expectGolden("lan_dhcp.network", network());
    EXPECT_TRUE(host.notifications.empty());
    ASSERT_EQ(out.reply.size(), 2u);
    EXPECT_EQ(out.reply[0].name, "Device.DHCPv4.Client.1.");
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(out.reply[1].name, "Device.IP.Interface.1.IPv4Address.1.");
    EXPECT_EQ(out.reply[1].oper, MOD);
    EXPECT_EQ(objText(out.reply, out.reply[1].name), kDhcpAddress);
    EXPECT_EQ(dbValue("Device.IP.Interface.1.IPv4Address.1.", "AddressingType"), "DHCP");
    EXPECT_EQ(dbValue("Device.DHCPv4.Client.1.", "Interface"), "Device.IP.Interface.1.");
}

// One value sent as the gateway flag and what must follow from it. moved decides the expected
// route options, the number of commits and whether the old default WAN is in the reply.
struct DefaultCase {
    const char* name;
    const char* value;
    bool moved;
    const char* log;  // an ERROR or DEBUG text, or ""
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class DefaultGateway : public LanAddressing, public ::testing::WithParamInterface<DefaultCase> {};

// Only "true" or "1" different from the stored value moves the default route to the LAN.
TEST_P(DefaultGateway, MovesTheDefaultRouteOnlyWhenAsked)
{
    const DefaultCase& c = GetParam();
    // The default WAN must be in place before the request, or there is no route to move and the
    // true cases would end like NoDefaultWanToReplace.
    defaultWan();
    Outcome out;
    const std::string log = logOf([&] { out = request(SL_OP_MODIFY, clientAdd(c.value)); });
    ASSERT_EQ(out.result, 0);
    const std::string net = network();
    // The file is cut at the section headers so that a metric in one section can't be taken for
    // the other's. This needs 'lan' to stand before 'wan1': lan ends at wan1's header, and wan
    // runs from there to the end of the file. A missing 'lan' header makes substr throw.
    const std::string lan = net.substr(net.find("config interface 'lan'"),
                                       net.find("config interface 'wan1'") - net.find("config interface 'lan'"));
    const std::string wan = net.substr(net.find("config interface 'wan1'"));
    EXPECT_TRUE(qvtest::has(lan, "\toption proto 'dhcp'\n")) << lan;
    EXPECT_FALSE(qvtest::has(lan, "ipaddr")) << lan;
    EXPECT_EQ(qvtest::has(lan, "\toption metric '0'\n"), c.moved) << lan;
    EXPECT_EQ(qvtest::has(wan, "\toption defaultroute '0'\n"), c.moved) << wan;
    EXPECT_EQ(qvtest::has(wan, "metric"), !c.moved) << wan;
    const qvtest::ReplyObj* old = find(out.reply, "Device.IP.Interface.3.");
    if (c.moved) {
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->oper, MOD);
        EXPECT_EQ(old->params, (Params{{"X_KOMBEX_COM_DefaultGateway", "false"}}));
        EXPECT_EQ(dbValue("Device.IP.Interface.3.", "X_KOMBEX_COM_DefaultGateway"), "false");
        // The route moves before the addressing changes, in one commit of its own.
        ASSERT_EQ(host.uciCommits.size(), 2u);
        std::string first, second;
        for (const std::string& l : host.uciCommits[0].lines) first += l + "\n";
        for (const std::string& l : host.uciCommits[1].lines) second += l + "\n";
        EXPECT_TRUE(qvtest::has(first, "defaultroute") && !qvtest::has(first, "dhcp")) << first;
        EXPECT_TRUE(qvtest::has(second, "dhcp") && !qvtest::has(second, "defaultroute")) << second;
    } else {
        EXPECT_EQ(old, nullptr);
        EXPECT_EQ(host.uciCommits.size(), 1u);
    }
    EXPECT_EQ(objText(out.reply, "Device.IP.Interface.1.IPv4Address.1."), kDhcpAddress);
    // A case with a text expects it in the log; the others check that their value was not reported
    // as improper, which tells "0" apart from "yes".
    if (*c.log != '\0')
        EXPECT_TRUE(qvtest::has(log, c.log)) << log;
    else
        EXPECT_FALSE(qvtest::has(log, "Improper value")) << log;
}

// The improper value does not fail the request: it must answer 0 and still switch the LAN to DHCP,
// as the checks before the branch are common to all cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultGateway,
    ::testing::Values(DefaultCase{"True", "true", true, ""}, DefaultCase{"One", "1", true, ""},
                      DefaultCase{"False", "false", false, ""}, DefaultCase{"Zero", "0", false, ""},
                      DefaultCase{"StoredValue", "", false, ""},
                      DefaultCase{"Improper", "yes", false, "Improper value of X_KOMBEX_COM_DefaultGateway"}),
    [](const ::testing::TestParamInfo<DefaultCase>& i) { return std::string(i.param.name); });

// The LAN is asked to become the default gateway while no WAN is the default: the addressing
// still changes, the default route does not.
TEST_F(LanAddressing, NoDefaultWanToReplace)
{
    // defaultWan() is not called, so the search for an interface to replace finds none. The
    // request still answers 0: the missing WAN is logged, not returned as an error.
    Outcome out;
    const std::string log = logOf([&] { out = request(SL_OP_MODIFY, clientAdd("true")); });
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(log, "Default WAN IP Object Not found !!!!")) << log;
    EXPECT_TRUE(qvtest::has(network(), "\toption proto 'dhcp'\n")) << network();
    EXPECT_FALSE(qvtest::has(network(), "metric")) << network();
    EXPECT_EQ(host.uciCommits.size(), 1u);
}

// The default WAN has no UCI section: neither section's route options change, nor is the WAN
// answered as no longer the default.
TEST_F(LanAddressing, DefaultWanWithoutSectionKeepsTheRoute)
{
    defaultWan();
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", "eth9");
    Outcome out = request(SL_OP_MODIFY, clientAdd("true"));
    ASSERT_EQ(out.result, 0);
    // The text runs from the header to the metric line without a gap, so it also shows that no
    // option was put in between.
    EXPECT_TRUE(qvtest::has(network(),
                            "config interface 'wan1'\n\toption proto 'dhcp'\n\toption ifname 'eth1'\n"
                            "\toption metric '0'\n"))
        << network();
    EXPECT_FALSE(qvtest::has(network(), "defaultroute")) << network();
    EXPECT_EQ(find(out.reply, "Device.IP.Interface.3."), nullptr);
    EXPECT_EQ(host.uciCommits.size(), 1u);
}

std::vector<RequestObject> clientDelete(bool withAddress)
{
    std::vector<RequestObject> objs = {{"Device.DHCPv4.Client.1.", DEL, {}}};
    if (withAddress)
        objs.push_back({"Device.IP.Interface.1.IPv4Address.1.",
                        MOD,
                        {{"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}}});
    return objs;
}

class ClientDeleted : public LanAddressing {
protected:
    void SetUp() override
    {
        LanAddressing::SetUp();
        if (HasFatalFailure()) return;
        // This replaces the whole file with a LAN already on DHCP. It has a netmask but no ipaddr,
        // so the tests can tell an address that was written from one that was there before.
        writeFile("etc/config/network",
                  "config interface 'lan'\n"
                  "\toption type 'bridge'\n"
                  "\toption ifname 'eth0_1'\n"
                  "\toption proto 'dhcp'\n"
                  "\toption netmask '255.255.255.0'\n");
        // The client to be deleted has to exist in the database too, tied to the LAN's interface,
        // since the request names it by path alone.
        db("Device.DHCPv4.", {{"ClientNumberOfEntries", "1"}});
        db("Device.DHCPv4.Client.1.", {{"Enable", "true"}, {"Interface", "Device.IP.Interface.1."}});
    }
};

TEST_F(ClientDeleted, StaticAddressOfTheRequestComesBack)
{
    Outcome out = request(SL_OP_MODIFY, clientDelete(true));
    ASSERT_EQ(out.result, 0);
    expectGolden("lan_static.network", network());
    ASSERT_EQ(out.reply.size(), 3u);
    EXPECT_EQ(out.reply[2].name, "Device.IP.Interface.1.IPv4Address.1.");
    EXPECT_EQ(out.reply[2].oper, MOD);
    // The address object is in the reply twice under one name. objText shows the first, with the
    // values as requested; reply[2] is the one added by the handler, with the new type and
    // description.
    EXPECT_EQ(objText(out.reply, "Device.IP.Interface.1.IPv4Address.1."),
              "IPAddress=192.168.1.1 SubnetMask=255.255.255.0");
    EXPECT_EQ(out.reply[2].params,
              (Params{{"AddressingType", "Static"}, {"X_KOMBEX_COM_Description", "br-lan, Proto: Static"}}));
    EXPECT_EQ(dbValue("Device.IP.Interface.1.IPv4Address.1.", "AddressingType"), "Static");
    EXPECT_EQ(dbValue("Device.DHCPv4.Client.1.", "Enable"), "<no object>");
}

TEST_F(ClientDeleted, WithoutAddressOnlyTheProtocol)
{
    // Only the proto line differs from the file of SetUp: the netmask stays and no ipaddr is made
    // up.
    Outcome out = request(SL_OP_MODIFY, clientDelete(false));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(network(),
              "config interface 'lan'\n"
              "\toption type 'bridge'\n"
              "\toption ifname 'eth0_1'\n"
              "\toption proto 'static'\n"
              "\toption netmask '255.255.255.0'\n");
    EXPECT_EQ(out.reply.size(), 1u);
}

// An interface without a LAN connection entry: no section to write, nothing answered.
TEST_F(ClientDeleted, InterfaceWithoutSectionWritesNothing)
{
    set("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", "ConnectionName", "br-other");
    // Both directions run on the same gateway, the add after the delete. The file is read anew in
    // each round, so each is compared with what it started from.
    for (const auto& objs : {clientDelete(true), clientAdd("true")}) {
        const std::string file = network();
        Outcome out = request(SL_OP_MODIFY, objs, SL_CALLER_WEB, false);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(network(), file);
        EXPECT_TRUE(host.uciCommits.empty());
        // Each request has two objects, so a third in the reply would be an address answered
        // without having been written.
        EXPECT_EQ(out.reply.size(), objs.size());
    }
}

}  // namespace
