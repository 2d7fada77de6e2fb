// AutoWAN results (87): the reported connection is created through the WAN add, then the AutoWAN
// connection made earlier for the same mode is removed; the reply carries the new stack and the
// old one's DELETEs.
#include <algorithm>

#include "defwan_fixture.h"
#include "qvuci.h"

namespace {

using qvtest::has;
using qvtest::Params;
using qvtest::Reply;

constexpr uint32_t kAutoWan = 87;
constexpr const char* kPassword = "pw-s3cr3t!";

constexpr const char* kBaseNetwork =
    "config interface 'loopback'\n"
    "\toption ifname 'lo'\n"
    "\toption proto 'static'\n"
    "\toption ipaddr '127.0.0.1'\n"
    "\toption netmask '255.0.0.0'\n"
    "\n"
    "config interface 'lan'\n"
    "\toption type 'bridge'\n"
    "\toption ifname 'eth0_1'\n"
    "\toption proto 'static'\n"
    "\toption ipaddr '192.168.1.1'\n"
    "\toption netmask '255.255.255.0'\n";

// The LAN bridge on eth0_1, the loopback and an Ethernet WAN group on eth1 with no connection yet.
class AutoWan : public dw::FailingAllocations<nt::Notify> {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        if (HasFatalFailure()) return;
        writeFile("etc/config/network", kBaseNetwork);
        db("Device.IP.", {{"InterfaceNumberOfEntries", "2"}});
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}},
                {{"X_KOMBEX_COM_UpStream", "false"}});
        ipIface(2, "lo", "", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "127.0.0.1"}, {"SubnetMask", "255.0.0.0"}});
        link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
        db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                         {"X_KOMBEX_COM_BridgeMembers", "eth0_1"},
                                         {"X_KOMBEX_COM_BridgeType", "LAN"}});
        db("Device.Bridging.Bridge.1.Port.1.", {{"Enable", "true"}, {"Name", "br-lan"}, {"ManagementPort", "true"}});
        db("Device.Bridging.Bridge.1.Port.2.",
           {{"Enable", "true"}, {"Name", "eth0_1"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
        db("Device.Routing.Router.1.", {{"Enable", "true"}});
        inventory({{"WANGroupNumberOfEntries", "1"},
                   {"LANGroupNumberOfEntries", "1"},
                   {"LANConnectionNumberOfEntries", "1"},
                   {"MACVLANEnable", "false"}});
        wanGroup(1, "ETH", "eth1", nt::kWanL1, "false");
        lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
        lanConn(1, "br-lan", "lan");
    }
    static Params pppoe(const char* user)
    {
        return {{"mode", "ETH"},       {"vlanid", ""},     {"proto", "PPPoE"},
                {"defaultroute", "1"}, {"username", user}, {"password", kPassword}};
    }
    static const qvtest::ReplyObj* added(const Reply& r, const char* table)
    {
        for (const auto& o : r)
            if (o.name == table && o.oper == VARN_OBJ_ADD) return &o;
        return nullptr;
    }
    static std::vector<std::string> deletes(const Reply& r)
    {
        std::vector<std::string> out;
        for (const auto& o : r)
            if (o.oper == VARN_OBJ_DELETE) out.push_back(o.name);
        return out;
    }
};

// A first result: the connection's stack with the account, its AutoWAN section, its announcement;
// no earlier AutoWAN connection, so nothing is deleted. The password reaches UCI and the reply,
// never the log or standard output.
TEST_F(AutoWan, FirstResultCreatesTheConnection)
{
    qvtest::Outcome out;
    std::string log = logOf([&] { out = notify(kAutoWan, pppoe("jane@isp")); });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.replaced);
    EXPECT_FALSE(has(log, kPassword)) << "the password was logged";

    const qvtest::ReplyObj* eth = added(out.reply, "Device.Ethernet.Link.");
    const qvtest::ReplyObj* ppp = added(out.reply, "Device.PPP.Interface.");
    const qvtest::ReplyObj* ip = added(out.reply, "Device.IP.Interface.");
    ASSERT_NE(eth, nullptr);
    ASSERT_NE(ppp, nullptr);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(out.reply.front().name, "Device.Ethernet.Link.") << "the stack comes first";
    EXPECT_EQ(qvtest::param(eth, "LowerLayers"), nt::kWanL1);
    EXPECT_EQ(added(out.reply, "Device.Ethernet.VLANTermination."), nullptr) << "an empty vlanid is no VLAN";
    EXPECT_EQ(added(out.reply, "Device.DHCPv4.Client."), nullptr);
    EXPECT_EQ(qvtest::param(ppp, "Username"), "jane@isp");
    EXPECT_EQ(qvtest::param(ppp, "Password"), kPassword);
    EXPECT_EQ(qvtest::param(ip, "X_KOMBEX_COM_DefaultGateway"), "true");
    EXPECT_TRUE(deletes(out.reply).empty());

    // The section is named by the next interface index, with the AutoWAN mark.
    expectGolden("autowan_first.network", network());
    EXPECT_TRUE(has(network(), std::string("option password '") + kPassword + "'")) << network();
    std::vector<uint32_t> ids = notifyIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 55u), ids.end()) << "NOTIFY_WAN_ADD";
}

// A second result of the mode: the new stack, then the first connection's DELETEs, which the
// host applies.
TEST_F(AutoWan, SecondResultReplacesTheFirst)
{
    ASSERT_EQ(notify(kAutoWan, pppoe("jane@isp")).result, 0);
    const pravex::DbObject* oldIp = pravex::findObject(host, "Device.IP.Interface.3.");
    ASSERT_NE(oldIp, nullptr);
    const std::string oldPpp = oldIp->param("LowerLayers")->value;
    const pravex::DbObject* pppObj = pravex::findObject(host, oldPpp);
    ASSERT_NE(pppObj, nullptr);
    const std::string oldLink = pppObj->param("LowerLayers")->value;

    auto out = notify(kAutoWan, pppoe("john@isp"));
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(qvtest::param(added(out.reply, "Device.PPP.Interface."), "Username"), "john@isp");
    // The stack of the old connection, then what its WAN delete removes with it: its forwarding
    // entry and its connection entry.
    EXPECT_EQ(deletes(out.reply),
              (std::vector<std::string>{"Device.IP.Interface.3.", oldPpp, oldLink,
                                        "Device.Routing.Router.1.IPv4Forwarding.1.",
                                        "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."}));
    EXPECT_EQ(out.reply.back().oper, (uint32_t)VARN_OBJ_DELETE) << "the DELETEs follow the new stack";
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3."), nullptr);
    EXPECT_TRUE(has(network(), "config interface 'awn4'")) << network();
}

// What the notification says reaches the stack: VLAN, address type, default route, ATM values.
TEST_F(AutoWan, ReportedSettingsShapeTheStack)
{
    auto out = notify(kAutoWan, {{"mode", "ETH"}, {"proto", "DHCP"}, {"vlanid", "7"}, {"defaultroute", "0"}});
    ASSERT_EQ(out.result, 0);
    const qvtest::ReplyObj* vlan = added(out.reply, "Device.Ethernet.VLANTermination.");
    ASSERT_NE(vlan, nullptr);
    EXPECT_EQ(qvtest::param(vlan, "VLANID"), "7");
    EXPECT_NE(added(out.reply, "Device.DHCPv4.Client."), nullptr);
    EXPECT_EQ(added(out.reply, "Device.PPP.Interface."), nullptr);
    EXPECT_NE(qvtest::param(added(out.reply, "Device.IP.Interface."), "X_KOMBEX_COM_DefaultGateway"), "true");
    EXPECT_TRUE(has(network(), "config interface 'awn3'")) << network();
}

TEST_F(AutoWan, AtmValuesMakeTheAtmLink)
{
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
    wanGroup(2, "ATM", "", "Device.DSL.Channel.1.", "false");
    db("Device.ATM.", {{"LinkNumberOfEntries", "0"}});
    auto out = notify(
        kAutoWan,
        {{"mode", "ATM"}, {"proto", "DHCP"}, {"vpi", "0"}, {"vci", "38"}, {"encap", "LLC"}, {"linktype", "PPPoA"}});
    const qvtest::ReplyObj* atm = added(out.reply, "Device.ATM.Link.");
    ASSERT_NE(atm, nullptr) << out.result;
    EXPECT_EQ(qvtest::param(atm, "DestinationAddress"), "0/38");
    EXPECT_EQ(qvtest::param(atm, "Encapsulation"), "LLC");
    EXPECT_EQ(qvtest::param(atm, "LinkType"), "EoA") << "the reported link type is not used";
}

// Refused before anything is made: no mode, or no index to name the section by.
TEST_F(AutoWan, RefusedResultsChangeNothing)
{
    const std::vector<std::pair<const char*, Params>> cases = {
        {"empty mode", {{"mode", ""}, {"proto", "DHCP"}}},
        {"no mode", {{"proto", "DHCP"}, {"vlanid", "7"}}},
        {"empty mode after a mode", {{"mode", "ETH"}, {"mode", ""}}},
    };
    for (const auto& c : cases) {
        qvtest::Outcome out;
        const std::string log = logOf([&] { out = notify(kAutoWan, c.second); });
        EXPECT_EQ(out.result, -1) << c.first;
        EXPECT_FALSE(out.replaced) << c.first;
        EXPECT_TRUE(
            dw::logged(log, "ERROR", "sl_getAutoWANConnInfo", "WAN Type Not Specified in AutoWAN Notification !!!!\n"))
            << log;
        EXPECT_TRUE(dw::logged(log, "ERROR", "sl_handleAutoWANDiagnostics", "Unable to get AutoWAN configuation !!!\n"))
            << log;
    }
    // No IP interface index: the count is not a valid one.
    set("Device.IP.", "InterfaceNumberOfEntries", "0");
    auto out = notify(kAutoWan, pppoe("jane@isp"));
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(out.replaced);

    EXPECT_EQ(network(), kBaseNetwork);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(deletes(out.reply).empty()) << "nothing was removed";
}

// An add the WAN add refuses leaves an empty reply and the earlier connection alone.
TEST_F(AutoWan, RefusedAddRemovesNothing)
{
    qvtest::Outcome out;
    const std::string log = logOf([&] {
        out = notify(kAutoWan, {{"mode", "ETH"}, {"proto", "DHCP"}, {"vlanid", "5000"}});
    });
    EXPECT_NE(out.result, 0);
    EXPECT_TRUE(dw::logged(log, "ERROR", "sl_handleAutoWANDiagnostics", "AutoWAN creation failed !!!\n")) << log;
    EXPECT_TRUE(out.replaced);
    EXPECT_TRUE(out.reply.empty());
    EXPECT_EQ(network(), kBaseNetwork);
    EXPECT_TRUE(host.notifications.empty());
}

// A list that cannot be made at any point of the add or the removal ends the notification with
// every list released, the removal's own list among them.
TEST_F(AutoWan, EveryAllocationFailureReleasesItsLists)
{
    EXPECT_TRUE(everyAllocationFailure(kAutoWan, pppoe("jane@isp")));
}

// The account's values become UCI values: shell and quote characters are written quoted and read
// back unchanged; one with a control character other than tab is refused before anything is
// written or announced, where the connection would have been written without it.
TEST_F(AutoWan, AccountValuesAreWrittenQuotedOrRefused)
{
    const std::string accepted[] = {"a;reboot", "$(reboot)", "`id`", "o'brien", "a\tb", "j\xc3\xa9\xff", "../.."};
    for (const std::string& user : accepted) {
        SCOPED_TRACE(user);
        host.notifications.clear();
        ASSERT_EQ(notify(kAutoWan, pppoe(user.c_str())).result, 0);
        qvuci::Package pkg;
        qvuci::Error err;
        ASSERT_TRUE(qvuci::parse(network(), "network", pkg, err)) << err.text();
        const qvuci::Section* awn = nullptr;
        for (const auto& sec : pkg.sections)
            if (sec.name.rfind("awn", 0) == 0) awn = &sec;
        ASSERT_NE(awn, nullptr) << network();
        ASSERT_NE(awn->option("username"), nullptr) << network();
        EXPECT_EQ(awn->option("username")->values, std::vector<std::string>{user});
    }
    for (const char* user : {"jane\nx", "jane\x7f"}) {
        const std::string before = network();
        const size_t commits = host.uciCommits.size();
        host.notifications.clear();
        qvtest::Outcome out;
        const std::string log = logOf([&] { out = notify(kAutoWan, pppoe(user)); });
        EXPECT_EQ(out.result, -1);
        EXPECT_FALSE(out.replaced);
        EXPECT_TRUE(dw::logged(log, "ERROR", "sl_getAutoWANConnInfo", "Invalid value of username in AutoWAN Notification\n"))
            << log;
        EXPECT_EQ(network(), before);
        EXPECT_EQ(host.uciCommits.size(), commits);
        EXPECT_TRUE(notifyIds().empty());
    }
}

}  // namespace
