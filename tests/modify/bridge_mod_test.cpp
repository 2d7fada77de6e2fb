// The bridge modify through sl_network_handler: the primary LAN bridge keeps a LAN port, a port
// change rewrites the bridge's section (golden), is announced and raises the interface, and every
// port is answered anew; a bridged WAN member's link is pointed at its new port.
#include <ostream>
#include <set>

#include "lan_fixture.h"
#include "mirel.h"

namespace {
using namespace modtest;
using qvtest::find;
using qvtest::Outcome;
using qvtest::ReplyObj;
using qvtest::value;

class BridgeMod : public Lan {};

// Builds a MODIFY with the member list as its only parameter. An empty list is still sent as a
// parameter, which is a different request from one that leaves the parameter out.
std::vector<RequestObject> members(const char* bridge, const char* list)
{
    return {{bridge, MOD, {{"X_KOMBEX_COM_BridgeMembers", list}}}};
}

// Collects the ports added for a bridge, in reply order. The bridge name must end in a dot because
// "Port." is appended directly. The pointers refer into r, which must outlive the result.
std::vector<const ReplyObj*> ports(const qvtest::Reply& r, const std::string& bridge)
{
    std::vector<const ReplyObj*> out;
    for (const auto& o : r)
        if (o.name == bridge + "Port." && o.oper == ADD) out.push_back(&o);
    return out;
}

// br-lan refuses a member list without a LAN port; nothing is written, sent or run.
TEST_F(BridgeMod, PrimaryBridgeKeepsALanPort)
{
    // The lists hold no LAN port, nothing at all, no member parameter, and two near misses. In the
    // last one eth0_1 is the start of eth0_10 and the end of xeth0_1, so a plain substring search
    // would wrongly accept it.
    const std::vector<std::vector<RequestObject>> requests = {
        members("Device.Bridging.Bridge.1.", "wlan0,eth1"),
        members("Device.Bridging.Bridge.1.", ""),
        {{"Device.Bridging.Bridge.1.", MOD, {{"Enable", "true"}}}},
        // A LAN port's name only inside another member's name is none.
        members("Device.Bridging.Bridge.1.", "eth0_10,xeth0_1"),
    };
    for (const auto& objs : requests) {
        SCOPED_TRACE(objs[0].params[0].second);
        // Taken anew for each request, so a change is blamed on the request that caused it.
        const Snapshot before = snapshot();
        Outcome out;
        const std::string log = logOf([&] { out = request(SL_OP_MODIFY, objs); });
        expectError(out, "Device.Bridging.Bridge.1.", -261);
        expectUnchanged(before);
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(qvtest::has(log, "Bridge(br-lan) should have atleast one lan port")) << log;
    }
}

TEST_F(BridgeMod, PrimaryBridgeWithALanPortKeepsItsAddress)
{
    // Two stored ports here account for the two port DELETEs expected at the end of this test.
    db("Device.Bridging.Bridge.1.", {{"PortNumberOfEntries", "2"}});
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.1.", "eth0_1,wlan0"));
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(network(),
                            "config interface 'lan'\n\toption type 'bridge'\n\toption ifname 'eth0_1 wlan0'\n"
                            "\toption proto 'static'\n\toption ipaddr '192.168.1.1'\n"
                            "\toption netmask '255.255.255.0'\n\toption bridge_empty '0'\n"))
        << network();
    EXPECT_FALSE(qvtest::has(trace(), "ipaddr")) << trace();
    // The modify is announced as 135 with the old and the new member list. The flag
    // default_lan_bridge is 1 for br-lan and 0 for the second bridge in the next test.
    ASSERT_EQ(notifyIds(), std::vector<uint32_t>{135});
    EXPECT_EQ(paramsOf(0), (Params{{"bridge_connname", "br-lan"},
                                   {"old_bridge_members", "eth0_1"},
                                   {"new_bridge_members", "eth0_1,wlan0"},
                                   {"default_lan_bridge", "1"}}));
    // The interface is raised by its section name, lan, and not by the bridge name br-lan.
    EXPECT_EQ(commands(), std::vector<std::string>{"/sbin/ifup lan"});
    // Since br-lan keeps its address, no address object is answered, unlike for the second bridge
    // below.
    for (const auto& o : out.reply) EXPECT_EQ(o.name.find("IPv4Address"), std::string::npos) << o.name;
    EXPECT_EQ(namesWith(out.reply, DEL),
              (std::vector<std::string>{"Device.Bridging.Bridge.1.Port.1.", "Device.Bridging.Bridge.1.Port.2."}));
    EXPECT_EQ(value(out.reply, "Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", "BaseInterfaceName"), "eth0_1,wlan0");
}

TEST_F(BridgeMod, PortChangeRewritesAnnouncesRaisesAndAnswersEveryPort)
{
    secondBridge("eth0_2");
    // A fixed seed makes numbers drawn from rand() repeat on every run. No expected value below
    // depends on them; the aliases are read back from the reply.
    srand(7);
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", "eth0_2,eth0_3,wlan0"));
    ASSERT_EQ(out.result, 0);
    expectGolden("bridge_mod.network", network());
    ASSERT_EQ(notifyIds(), std::vector<uint32_t>{135});
    EXPECT_EQ(paramsOf(0), (Params{{"bridge_connname", "br-lan2"},
                                   {"old_bridge_members", "eth0_2"},
                                   {"new_bridge_members", "eth0_2,eth0_3,wlan0"},
                                   {"default_lan_bridge", "0"}}));
    EXPECT_EQ(commands(), std::vector<std::string>{"/sbin/ifup lan2"});

    // The order of the answer: type, address, the stored ports deleted, the new ones, the entry.
    ASSERT_FALSE(out.replaced);
    // Each object becomes its name and its operation number, so one comparison covers order, names
    // and operations: 4 stands for MOD, 2 for DEL and 1 for ADD.
    std::vector<std::string> names;
    for (const auto& o : out.reply) names.push_back(o.name + " " + std::to_string(o.oper));
    EXPECT_EQ(names,
              (std::vector<std::string>{"Device.Bridging.Bridge.2. 4", "Device.IP.Interface.4.IPv4Address.1. 4",
                                        "Device.Bridging.Bridge.2.Port.1. 2", "Device.Bridging.Bridge.2.Port.2. 2",
                                        "Device.Bridging.Bridge.2.Port. 1", "Device.Bridging.Bridge.2.Port. 1",
                                        "Device.Bridging.Bridge.2.Port. 1", "Device.Bridging.Bridge.2.Port. 1",
                                        "Device.X_KOMBEX_COM_NwHardware.LANConnection.2. 4"}));
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType"), "LANBridge");
    EXPECT_EQ(objText(out.reply, "Device.IP.Interface.4.IPv4Address.1."),
              "IPAddress=192.168.2.1 SubnetMask=255.255.255.0");
    std::vector<const ReplyObj*> added = ports(out.reply, "Device.Bridging.Bridge.2.");
    // Three members and the bridge's own port make four. The loop below indexes up to added[3], so
    // fewer must stop the test.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0]->params, (Params{{"Name", "br-lan2"}, {"Enable", "true"}}));
    // What each member's port should carry. A null mode means that the parameter must be missing,
    // as for wlan0, which also has an empty lower layer.
    const struct {
        const char* name;
        const char* lower;
        const char* mode;
    } want[] = {{"eth0_2", "Device.Ethernet.Interface.2.", "ETH"},
                {"eth0_3", "Device.Ethernet.Interface.3.", "ETH3"},
                {"wlan0", "", nullptr}};
    std::set<std::string> aliases;
    for (size_t i = 0; i < 3; i++) {
        // Skips added[0], the bridge's own port, which is sent without an alias.
        const ReplyObj* p = added[i + 1];
        const std::string alias = qvtest::param(p, "Alias");
        EXPECT_EQ(alias.rfind("cpe-SL-BridgePort-", 0), 0u) << alias;
        aliases.insert(alias);
        // The alias cannot be known beforehand, so the one received is put into the expected list.
        // Its prefix and its uniqueness are checked separately, and this comparison covers the
        // remaining values and the parameter order.
        Params expect = {{"Name", want[i].name}, {"Alias", alias}, {"Enable", "true"}, {"LowerLayers", want[i].lower}};
        if (want[i].mode != nullptr) expect.emplace_back("X_KOMBEX_COM_Mode", want[i].mode);
        EXPECT_EQ(p->params, expect);
    }
    // The set drops duplicates, so it holds three entries only if no two ports share an alias.
    EXPECT_EQ(aliases.size(), 3u) << "each port its own alias";
    EXPECT_EQ(objText(out.reply, "Device.X_KOMBEX_COM_NwHardware.LANConnection.2."),
              "BaseInterfaceName=eth0_2,eth0_3,wlan0");

    // Applied: the bridge holds the four new ports.
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.", "PortNumberOfEntries"), "4");
    // The stored ports are deleted before the new ones are added, so numbering begins at 1 again:
    // the bridge's own port is 1, eth0_2 is 2, eth0_3 is 3 and wlan0 is 4.
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.Port.4.", "Name"), "wlan0");
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.Port.2.", "X_KOMBEX_COM_Mode"), "ETH");
    expectNoBlocksLeft();
}

// No member left: the bridge is flagged empty, its ifname goes, and only its own port remains.
TEST_F(BridgeMod, EmptyMemberListEmptiesTheBridge)
{
    // Two members and the bridge's own port make the three stored ports that are expected to be
    // deleted below.
    secondBridge("eth0_2,eth0_3");
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", ""));
    ASSERT_EQ(out.result, 0);
    expectGolden("bridge_mod_empty.network", network());
    // The interface is raised even though the bridge has no members left.
    EXPECT_EQ(commands(), std::vector<std::string>{"/sbin/ifup lan2"});
    EXPECT_EQ(namesWith(out.reply, DEL),
              (std::vector<std::string>{"Device.Bridging.Bridge.2.Port.1.", "Device.Bridging.Bridge.2.Port.2.",
                                        "Device.Bridging.Bridge.2.Port.3."}));
    // The bridge's own port was deleted along with the others, so it has to be added again and is
    // the only new one.
    EXPECT_EQ(ports(out.reply, "Device.Bridging.Bridge.2.").size(), 1u);
    EXPECT_EQ(value(out.reply, "Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "BaseInterfaceName"), "");
}

// One row pairs the address stored for the bridge and the new member list with the address, mask
// and type expected in both the section and the reply.
struct AddressCase {
    const char* name;
    const char* stored;
    const char* memberList;
    const char* addr;
    const char* mask;
    const char* type;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class Addresses : public BridgeMod, public ::testing::WithParamInterface<AddressCase> {};

// The address a bridge other than br-lan is written and answered with.
TEST_P(Addresses, WrittenAndAnswered)
{
    const AddressCase& c = GetParam();
    // Makes eth1 a WAN interface in every row, although only the row that lists eth1 as a member
    // depends on it.
    defaultWan();
    secondBridge("eth0_2", c.stored);
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", c.memberList));
    ASSERT_EQ(out.result, 0);
    // Starts at the bridge's own section, so the address lines of br-lan before it cannot satisfy
    // the checks.
    const std::string section = network().substr(network().find("config interface 'lan2'"));
    EXPECT_TRUE(qvtest::has(section, std::string("\toption ipaddr '") + c.addr + "'\n")) << section;
    EXPECT_TRUE(qvtest::has(section, std::string("\toption netmask '") + c.mask + "'\n")) << section;
    EXPECT_EQ(value(out.reply, "Device.IP.Interface.4.IPv4Address.1.", "IPAddress"), c.addr);
    EXPECT_EQ(value(out.reply, "Device.IP.Interface.4.IPv4Address.1.", "SubnetMask"), c.mask);
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType"), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Addresses,
    ::testing::Values(
        AddressCase{"StoredAddressKept", "10.20.0.1", "eth0_3", "10.20.0.1", "255.255.255.0", "LANBridge"},
        // 192.168.2.x is not taken by the bridge's own interface; the search starts at 2.
        AddressCase{"ZeroAddressGetsTheNextSubnet", "0.0.0.0", "eth0_3", "192.168.2.1", "255.255.255.0", "LANBridge"},
        AddressCase{"EmptyAddressGetsTheNextSubnet", "", "eth0_3", "192.168.2.1", "255.255.255.0", "LANBridge"},
        AddressCase{"WanMemberMakesAWanBridge", "10.20.0.1", "eth0_3,eth1", "0.0.0.0", "0.0.0.0", "WANBridge"}),
    [](const ::testing::TestParamInfo<AddressCase>& i) { return std::string(i.param.name); });

// A bridge without an IP interface has no address to keep or choose: none is written, no subnet
// is used up, and no address object is answered.
TEST_F(BridgeMod, BridgeWithoutIPInterfaceAnswersNoAddress)
{
    secondBridge("eth0_2", "0.0.0.0");
    set("Device.IP.Interface.4.", "Name", "br-other");
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", "eth0_3"));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(nextCount(), 2u);
    EXPECT_FALSE(qvtest::has(trace(), "ipaddr")) << trace();
    for (const auto& o : out.reply) {
        EXPECT_EQ(o.name.find("IPv4Address"), std::string::npos) << o.name;
        EXPECT_NE(o.name, "") << "an object without a name";
    }
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("created"), std::string::npos) << line;
}

// A bridged WAN member: its port lies on the WAN's L1 object, and its link is answered with a
// LowerLayers that names the new port by its alias, which the daemon resolves.
TEST_F(BridgeMod, BridgedWanLinkFollowsItsNewPort)
{
    secondBridge("eth0_2");
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "1");
    // The member is the WAN connection eth1_wan5 on base interface eth1. Before the request, link
    // 6 lies on port 3 of the bridge, and that port lies on Ethernet interface 5.
    wanConn(1, "eth1_wan5", "wan5", "eth1");
    db("Device.Bridging.Bridge.2.Port.3.",
       {{"Enable", "true"}, {"Name", "eth1_wan5"}, {"LowerLayers", "Device.Ethernet.Interface.5."}});
    set("Device.Bridging.Bridge.2.", "PortNumberOfEntries", "3");
    link(6, "eth1_wan5", "Device.Bridging.Bridge.2.Port.3");
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", "eth0_2,eth1_wan5"));
    ASSERT_EQ(out.result, 0);
    const std::vector<const ReplyObj*> added = ports(out.reply, "Device.Bridging.Bridge.2.");
    // The own port comes first, then eth0_2, then eth1_wan5, which is therefore added[2] in the
    // checks below.
    ASSERT_EQ(added.size(), 3u);
    const std::string alias = qvtest::param(added[2], "Alias");
    EXPECT_EQ(qvtest::param(added[2], "LowerLayers"), "Device.Ethernet.Interface.5.");
    const ReplyObj* link = find(out.reply, "Device.Ethernet.Link.6.");
    // The link's operation and parameters are read through this pointer, so it must be checked
    // first.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->oper, MOD);
    // The stored port 3 is deleted and the new one has no number yet, so the link can refer to it
    // only by the alias sent with that port.
    EXPECT_EQ(link->params, (Params{{"LowerLayers", "Device.Bridging.Bridge.2.Port." + alias}}));
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType"), "WANBridge");
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.Port.3.", "Name"), "eth1_wan5");
    // The new port becomes number 3 again, after the own port and eth0_2, so the stored text
    // equals the one set up at the start. The MODIFY checked above is what proves that the link
    // was answered anew; this line proves that the alias was resolved.
    EXPECT_EQ(dbValue("Device.Ethernet.Link.6.", "LowerLayers"), "Device.Bridging.Bridge.2.Port.3");
}

// One row holds the stub's answer to the ifup command, the new member list, and the result and log
// text expected from them.
struct IfupCase {
    const char* name;
    const char* script;
    const char* memberList;
    int result;
    // An empty text means that neither failure message may appear in the log.
    const char* log;
};

void PrintTo(const IfupCase& c, std::ostream* os) { *os << c.name; }

class Ifup : public BridgeMod, public ::testing::WithParamInterface<IfupCase> {};

// A failed raise is logged; it is the answer only while no member port follows it.
TEST_P(Ifup, FailureAndTheAnswer)
{
    const IfupCase& c = GetParam();
    secondBridge("eth0_2");
    // The answer must be in place before the request runs the command. If the stub rejected the
    // script, the row would test something else, so this stops the test.
    ASSERT_EQ(mirel_stub_configure(c.script), 0);
    Outcome out;
    const std::string log =
        logOf([&] { out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", c.memberList)); }, 3);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(commands(), std::vector<std::string>{"/sbin/ifup lan2"});
    if (*c.log == '\0') {
        EXPECT_FALSE(qvtest::has(log, "Command Failed")) << log;
        EXPECT_FALSE(qvtest::has(log, "Spwaning Error")) << log;
    } else {
        // The function name and the message are looked for separately, so what the log puts
        // between them does not matter.
        EXPECT_TRUE(qvtest::has(log, std::string("libquorvel{sl_BridgeMod, ")) && qvtest::has(log, c.log)) << log;
    }
}

// The limit lies between exit status 127, which counts as success, and 128, which does not. The
// two rows with 128 differ only in their members: with eth0_3 the result of the port work replaces
// the failure and gives 0, without members the -1 remains. A command that cannot be started gives
// a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ifup,
    ::testing::Values(
        IfupCase{"Exit127IsSuccess", R"({"commands":[{"match":"/sbin/ifup lan2","status":127}]})", "", 0, ""},
        IfupCase{"Exit128WithMembersAnswers0", R"({"commands":[{"match":"/sbin/ifup lan2","status":128}]})", "eth0_3",
                 0, "Command Failed :[Cmd:/sbin/ifup lan2 Exit Status:128]"},
        IfupCase{"Exit128WithoutMembersFails", R"({"commands":[{"match":"/sbin/ifup lan2","status":128}]})", "", -1,
                 "Command Failed :[Cmd:/sbin/ifup lan2 Exit Status:128]"},
        IfupCase{"NotRunnable", R"({"commands":[{"match":"/sbin/ifup lan2","run":1}]})", "", -1,
                 "Spwaning Error :[/sbin/ifup lan2]"}),
    [](const ::testing::TestParamInfo<IfupCase>& i) { return std::string(i.param.name); });

// A bridge whose section cannot be found or cannot be named: nothing is written or run, -1.
class Unusable : public BridgeMod, public ::testing::WithParamInterface<const char*> {};

TEST_P(Unusable, SectionWritesAndRunsNothing)
{
    secondBridge("eth0_2");
    set("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "UciSection", GetParam());
    // Read after the UciSection was changed, so the comparison covers only what the request does.
    const std::string file = network();
    Outcome out = request(SL_OP_MODIFY, members("Device.Bridging.Bridge.2.", "eth0_3"));
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(network(), file);
    // An unchanged file alone would not rule out a commit without changes, so the commits are
    // checked as well.
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_TRUE(commands().empty());
    for (const auto& o : out.reply) EXPECT_NE(o.name, "") << "an object without a name";
}

// An empty UciSection leaves the bridge without a section. The other value contains a semicolon,
// which a UCI section name may not hold. The name would be used in the configuration and in the
// ifup command, so both must stay untouched.
INSTANTIATE_TEST_SUITE_P(Sections, Unusable, ::testing::Values("", "lan2;reboot"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // The values cannot serve as test names themselves, because
                             // GoogleTest does not accept an empty name or one with a semicolon.
                             return std::string(*i.param == '\0' ? "None" : "Unfit");
                         });

}  // namespace
