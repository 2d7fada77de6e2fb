// Interface registration (13) and WAN mode change (117) through the entry: what the reply tells the
// host, what reaches UCI, and what is left for the bring-up.
#include <regex>

#include "notify_fixture.h"

namespace {

using namespace nt;
using qvtest::has;
using qvtest::param;

// Bit tested with a mask on the three stack objects of a LAN group. The group object in front of
// them must carry flags 0, so the bit tells objects the library created from the record that was
// notified.
constexpr uint32_t kStackFlag = 0x400;

class Registration : public Notify {};

// The alias number of an alias text such as "cpe-SL-EthernetLink-17", or -1.
int aliasNumber(const std::string& alias, const std::string& prefix)
{
    // rfind with position 0 can match only at the very start, so this is a starts-with test that
    // doesn't search the rest of the text.
    if (alias.rfind(prefix, 0) != 0) return -1;
    // stoi throws when no digit follows the prefix, which gtest reports as a failure of the
    // running test. It would accept "17x" as 17, but the caller rebuilds the alias from the number
    // and compares the whole text, so trailing characters still show.
    return std::stoi(alias.substr(prefix.size()));
}

// Follows one LAN and one WAN group through the reply, the UCI commits and the stored data model,
// then sends the same notification again. The second half depends on the first: it is the groups
// stored by the first call that make the repeat a no-op.
TEST_F(Registration, LanAndWanGroupsOfOneNotification)
{
    inventory();
    // Both groups travel in one flat parameter list, where the second "Type" marks the start of
    // the WAN group. The LAN record has to give Bond itself, while wanRecord already contains it.
    auto out = notify(kRegistration, group("LAN", "eth0_1", "ETH", kLanL1, {{"Bond", "false"}}) +
                                         wanRecord("ETH", "eth1", kWanL1));
    EXPECT_EQ(out.result, 0);
    ASSERT_TRUE(out.replaced) << "the reply is a list of the library's own";
    // Four LAN objects, the WAN group and the mode list make six. The check is fatal because the
    // fixed indices below would otherwise run past the end. It is a lower bound since the default
    // connection may put further objects between the WAN group and the mode list.
    ASSERT_GE(out.reply.size(), 6u);
    const Reply& r = out.reply;

    EXPECT_EQ(r[0].name, "Device.X_KOMBEX_COM_NwHardware.LANGroup.");
    EXPECT_EQ(r[0].oper, 1u);
    EXPECT_EQ(r[0].flags, 0u);
    EXPECT_EQ(r[0].params, (Params{{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"},
                                   {"InterfaceName", "eth0_1"}, {"MappingLowerLayer", kLanL1}, {"L1ObjectName", kLanL1},
                                   {"Bond", "false"}, {"BondMembers", ""}}));

    // The LAN group's stack: three objects sharing one alias number, flagged as the library's own.
    ASSERT_EQ(r[1].name, "Device.Ethernet.Link.");
    // The number differs from run to run, so the test reads it from the first stack object and
    // derives the other aliases from it. With 17, the link is "cpe-SL-EthernetLink-17" and the IP
    // interface must be "cpe-SL-IPInterface-17".
    const int n = aliasNumber(param(&r[1], "Alias"), "cpe-SL-EthernetLink-");
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 999);
    const std::string eth = "cpe-SL-EthernetLink-" + std::to_string(n);
    const std::string ip = "cpe-SL-IPInterface-" + std::to_string(n);
    EXPECT_EQ(r[1].params, (Params{{"Enable", "true"}, {"Alias", eth}, {"Name", "eth0_1"}, {"LowerLayers", kLanL1}}));
    EXPECT_EQ(r[2].name, "Device.IP.Interface.");
    // The lower layer is named by alias because the new link has no instance number until the host
    // stores it. The database checks further down show the same reference resolved to
    // "Device.Ethernet.Link.1.".
    EXPECT_EQ(r[2].params, (Params{{"Name", "eth0_1"}, {"Alias", ip}, {"LowerLayers", "Device.Ethernet.Link." + eth + "."},
                                   {"X_KOMBEX_COM_UpStream", "false"}}));
    EXPECT_EQ(r[3].name, "Device.Routing.Router.1.IPv4Forwarding.");
    EXPECT_EQ(r[3].params, (Params{{"StaticRoute", "false"}, {"Interface", "Device.IP.Interface." + ip + "."},
                                   {"GatewayIPAddress", ""}}));
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(r[i].oper, 1u) << r[i].name;
        // Masking leaves the other flag bits open, so the test holds if the library sets more of
        // them.
        EXPECT_EQ(r[i].flags & kStackFlag, kStackFlag) << r[i].name;
    }

    EXPECT_EQ(r[4].name, "Device.X_KOMBEX_COM_NwHardware.WANGroup.");
    EXPECT_EQ(r[4].oper, 1u);
    EXPECT_EQ(r[4].params, (Params{{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"}, {"InterfaceName", "eth1"},
                                   {"BondMembers", ""}, {"MappingLowerLayer", kWanL1}, {"L1ObjectName", kWanL1},
                                   {"MACVLAN", "false"}, {"Bond", "false"}, {"Protos", "IPv4"}}));
    // The mode's default connection comes before the mode is registered.
    const ReplyObj& modes = r.back();
    EXPECT_EQ(modes.name, "Device.X_KOMBEX_COM_NwHardware.");
    EXPECT_EQ(modes.oper, 4u);
    EXPECT_EQ(modes.objId, 406u);
    EXPECT_EQ(modes.params, (Params{{"RegisteredWANModes", "ETH"}}));

    // A LAN group takes a locally administered address, a plain WAN a global one.
    const std::vector<std::string> c = commits();
    // Commits are compared by position, so the LAN section has to be written before the WAN one.
    // Further commits may follow and are not looked at.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0], "network: [add network.iface_eth0_1=interface ifname='eth0_1' macaddr='02:00:5e:00:53:01' rps='0' "
                    "xps='0']");
    EXPECT_EQ(c[1], "network: [add network.iface_eth1=interface ifname='eth1' macaddr='00:00:5e:00:53:01' rps='0' "
                    "xps='0']");

    // The host stores the groups and resolves the stack's aliases.
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.", "InterfaceName"), "eth0_1");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "InterfaceName"), "eth1");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "RegisteredWANModes"), "ETH");
    // The inventory started at "0", so this shows that the count follows the stored group. Later
    // registrations depend on it to find that group.
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries"), "1");
    EXPECT_EQ(dbValue("Device.IP.Interface.1.", "LowerLayers"), "Device.Ethernet.Link.1.");
    EXPECT_EQ(dbValue("Device.Routing.Router.1.IPv4Forwarding.1.", "Interface"), "Device.IP.Interface.1.");

    // The same groups again: nothing new, nothing written, nothing brought up.
    clearRecords();
    // Only the paths are compared, in order. An added, removed or moved object would show, a
    // changed value inside an existing object would not.
    std::vector<std::string> before;
    for (const auto& o : host.db) before.push_back(o.path);
    auto again = notify(kRegistration, group("LAN", "eth0_1", "ETH", kLanL1, {{"Bond", "false"}}) +
                                           wanRecord("ETH", "eth1", kWanL1));
    EXPECT_EQ(again.result, 0);
    // Even the mode list is missing this time, since ETH was registered by the first notification.
    EXPECT_TRUE(again.reply.empty()) << again.reply.size();
    EXPECT_EQ(commits(), std::vector<std::string>{});
    std::vector<std::string> after;
    for (const auto& o : host.db) after.push_back(o.path);
    EXPECT_EQ(after, before) << "no second stack for a stored group";
}

TEST_F(Registration, WithoutATypeNothingButAnEmptyReply)
{
    // The record looks like a usable WAN group except that no "Type" opens it. The call still
    // succeeds and hands back a list of its own, which is empty.
    inventory();
    auto out = notify(kRegistration, {{"Ifname", "eth1"}, {"Mode", "ETH"}, {"Enable", "true"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.replaced);
    EXPECT_TRUE(out.reply.empty());
    EXPECT_TRUE(host.uciCommits.empty());
}

TEST_F(Registration, OnlyTrueSurvivesAsBond)
{
    // With ETH already registered, the reply holds no default connection and no mode list for it,
    // which keeps the objects below down to the groups and the LAN stack.
    inventory({{"RegisteredWANModes", "ETH"}});
    // Three ways of not saying "true": "1", no Bond value at all and "TRUE". The first record
    // holds Bond twice, "false" from wanRecord and then "1", and the later one counts.
    auto out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1, {{"Bond", "1"}, {"BondMembers", "eth2 eth3"}}) +
                                         group("WAN", "eth4", "ETH", "Device.Ethernet.Interface.6.") +
                                         group("LAN", "eth0_1", "ETH", kLanL1, {{"Bond", "TRUE"}}));
    Params bonds;
    for (const auto& o : out.reply)
        if (o.name.find("Group.") != std::string::npos) bonds.emplace_back(param(&o, "InterfaceName"), param(&o, "Bond"));
    // The LAN group comes first in the reply although it was notified last; the two WAN groups
    // keep their order.
    EXPECT_EQ(bonds, (Params{{"eth0_1", "false"}, {"eth1", "false"}, {"eth4", "false"}}));
    // Written as plain interfaces, not as bonds.
    EXPECT_TRUE(has(network(), "config interface 'iface_eth1'")) << network();
    // SetUp wrote this file empty, so any content would mean that a group had been treated as a
    // bond.
    EXPECT_EQ(zuq(), "");
}

// Covers two LAN groups in one notification: each gets its own stack, but the connections are
// brought up a single time. The stored connection has no objects behind it, so its bring-up fails
// with a CRITICAL line while the registration still returns 0.
TEST_F(Registration, TwoLanGroupsTwoStacksOneBringUp)
{
    // A stored LAN connection the data model does not hold.
    inventory({{"LANConnectionNumberOfEntries", "1"}});
    lanConn(1, "br-lan", "lan");
    qvtest::Outcome out;
    const std::string log = logOf([&] {
        // The first group's link is down: the LAN connections come up all the same.
        out = notify(kRegistration, group("LAN", "eth0_1", "ETH", "Device.Ethernet.Interface.1.",
                                          {{"LinkEnable", "false"}}) +
                                        group("LAN", "eth0_2", "SFP", "Device.Ethernet.Interface.2."));
    });
    EXPECT_EQ(out.result, 0);
    std::vector<std::string> names;
    for (const auto& o : out.reply) names.push_back(o.name);
    const std::vector<std::string> stack = {"Device.X_KOMBEX_COM_NwHardware.LANGroup.", "Device.Ethernet.Link.",
                                            "Device.IP.Interface.", "Device.Routing.Router.1.IPv4Forwarding."};
    // Two groups with four objects each, the first stack complete before the second begins. The
    // fatal check protects the iterator arithmetic that follows.
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), stack);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()), stack);
    // Index 5 is the Ethernet link of the second stack: four objects of the first group, then the
    // second group's own object at 4.
    EXPECT_EQ(param(&out.reply[5], "Name"), "eth0_2");
    // The LAN connections are brought up once, for the first group, after both are stored.
    size_t bringUps = 0;
    // Each search starts one character after the previous hit, so every occurrence is counted once
    // and the loop ends at npos.
    for (size_t at = log.find("Bring up connection for Mode"); at != std::string::npos;
         at = log.find("Bring up connection for Mode", at + 1))
        bringUps++;
    EXPECT_EQ(bringUps, 1u) << log;
    // ETH is the mode of the first group and SFP that of the second, so the mode in the line shows
    // which group triggered the bring-up.
    EXPECT_TRUE(has(log, "Bring up connection for Mode ETH")) << log;
    EXPECT_TRUE(has(log, "libquorvel{sl_initConn, ")) << log;
    // The link flag reads 1 although the first group was notified with LinkEnable "false": a LAN
    // bring-up doesn't depend on the link of the group that triggers it.
    EXPECT_TRUE(has(log, "bNewConnGroup:1 bL1Enabled:1 bL1LinkEnabled:1")) << log;
    EXPECT_TRUE(has(log, "[CRITICAL] libquorvel{sl_initConn, ")) << log;
    EXPECT_TRUE(has(log, "Not able to bring up lan [br-lan]")) << log;
    // Inside a lambda __func__ is "operator()", so a log call placed there would lose the name of
    // the enclosing function.
    EXPECT_FALSE(has(log, "operator()")) << "lines carry the function's name";
}

// One stored group against one new record.
struct ReRegCase {
    const char* name;
    bool lan;
    // Both override lists are appended to the defaults, where a later value of the same name wins.
    // A case therefore names just the values that differ from an otherwise matching pair.
    Params stored;  // overrides of the stored group
    Params record;  // overrides of the identical record
    const char* oper;        // reply object: "" none, "ADD", "MODIFY"
    // Expected commits of interface sections only, in the order they are written. A changed group
    // has two, the deletion and then the new section.
    std::vector<std::string> commits;
    bool broughtUp;
    const char* logLine = "";  // a line the handling must log
};

// Notify is already a gtest fixture, so the parameter is mixed in through WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class ReRegistration : public Notify, public ::testing::WithParamInterface<ReRegCase> {};

TEST_P(ReRegistration, ComparesWithTheStoredGroup)
{
    const ReRegCase& c = GetParam();
    // Only the table under test has a count of 1. The other one stays at 0, so no group of the
    // other kind can take part in the comparison.
    inventory({{"WANGroupNumberOfEntries", c.lan ? "0" : "1"}, {"LANGroupNumberOfEntries", c.lan ? "1" : "0"},
               {"RegisteredWANModes", "ETH"}});
    if (c.lan)
        storedLan(1, "eth0_1", kLanL1, c.stored);
    else
        storedWan(1, "ETH", "eth1", kWanL1, c.stored);
    // Without overrides the record equals the stored group, value by value. The names differ in
    // one place: the record's "Ifname" is compared with the stored "InterfaceName".
    const Params record = c.lan ? group("LAN", "eth0_1", "ETH", kLanL1, Params{{"Bond", "false"}} + c.record)
                                : wanRecord("ETH", "eth1", kWanL1, c.record);
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kRegistration, record); });
    EXPECT_EQ(out.result, 0);
    // Compared with the flag in both directions, so an unexpected bring-up fails just like a
    // missing one.
    EXPECT_EQ(has(log, "Bring up connection for Mode ETH"), c.broughtUp) << log;
    EXPECT_TRUE(has(log, c.logLine)) << log;

    const std::string table = c.lan ? "Device.X_KOMBEX_COM_NwHardware.LANGroup." : "Device.X_KOMBEX_COM_NwHardware.WANGroup.";
    // An added group is named by its table path, for which the host picks the instance; a modified
    // one by the path of instance 1. The lookup is by whole name, so "WANGroup.1." is not found as
    // "WANGroup.".
    const ReplyObj* added = qvtest::find(out.reply, table);
    const ReplyObj* modified = qvtest::find(out.reply, table + "1.");
    // The conversion to std::string compares the text. Comparing the two char pointers directly
    // would depend on where the literals are placed.
    if (std::string(c.oper) == "") {
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(modified, nullptr);
    } else if (std::string(c.oper) == "ADD") {
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->oper, 1u);
        EXPECT_EQ(modified, nullptr);
    } else {
        ASSERT_NE(modified, nullptr);
        EXPECT_EQ(modified->oper, 4u);
        EXPECT_EQ(added, nullptr);
        // Looks up each override in the reply under its record name, so a MODIFY case may only
        // change names that both sides share. "Ifname" becomes "InterfaceName" in the reply; the
        // cases that change it are all ADD. Values come back as notified: LinkEnable "0" stays
        // "0".
        for (const auto& p : c.record) EXPECT_EQ(param(modified, p.first), p.second) << p.first;
    }
    std::vector<std::string> got;
    // A bring-up may commit other sections as well. Only commits that mention an interface section
    // are compared.
    for (const auto& l : commits())
        if (has(l, "iface_")) got.push_back(l);
    EXPECT_EQ(got, c.commits);
}

// The address shows how the section was classified: 00 in the first octet for a plain WAN, 02 for
// a LAN group or a WAN with MACVLAN on.
const std::string kWanAdd = "network: [add network.iface_eth1=interface ifname='eth1' macaddr='00:00:5e:00:53:01' rps='0' xps='0']";
const std::string kWanDel = "network: [delete network.iface_eth1]";
const std::string kLanAdd =
    "network: [add network.iface_eth0_1=interface ifname='eth0_1' macaddr='02:00:5e:00:53:01' rps='0' xps='0']";
const std::string kLanDel = "network: [delete network.iface_eth0_1]";

// Each case becomes a test named after its first field, so names must be unique and made of
// letters, digits or underscores. In WanLinkChanged the stored link is "false" and the record says
// "true": the group is modified and its section deleted and added again. In WanDisabled and
// WanLinkDown the section is only deleted, yet the bring-up still runs. Enable accepts "1" as well
// as "true", unlike Bond.
INSTANTIATE_TEST_SUITE_P(
    Table, ReRegistration,
    ::testing::Values(
        ReRegCase{"WanIdentical", false, {}, {}, "", {}, false,
                  "No new information found in this Interface Registration Notification"},
        ReRegCase{"WanLinkChanged", false, {{"LinkEnable", "false"}}, {}, "MODIFY", {kWanDel, kWanAdd}, true},
        ReRegCase{"WanL1Changed", false, {}, {{"L1ObjectName", "Device.Ethernet.Interface.6."}}, "MODIFY",
                  {kWanDel, "network: [add network.iface_eth1=interface ifname='eth1' macaddr='00:00:5e:00:53:01' "
                            "rps='0' xps='0']"},
                  true},
        ReRegCase{"WanDisabled", false, {}, {{"Enable", "false"}}, "MODIFY", {kWanDel}, true,
                  "Disabled Connection Mode[ETH]; Not adding Interface UCI Section"},
        ReRegCase{"WanLinkDown", false, {}, {{"LinkEnable", "0"}}, "MODIFY", {kWanDel}, true},
        ReRegCase{"WanProtosChanged", false, {}, {{"Protos", "IPv4,IPv6"}}, "MODIFY", {kWanDel, kWanAdd}, true},
        // Protos count only against the group of the same mode.
        ReRegCase{"WanProtosOfAnotherMode", false, {{"Mode", "PTM"}}, {{"Protos", "IPv6"}}, "", {}, false},
        ReRegCase{"WanNewInterface", false, {}, {{"Ifname", "eth2"}}, "ADD",
                  {"network: [add network.iface_eth2=interface ifname='eth2' macaddr='00:00:5e:00:53:01' rps='0' "
                   "xps='0']"},
                  true},
        ReRegCase{"WanNewEnabledByOne", false, {}, {{"Ifname", "eth2"}, {"Enable", "1"}}, "ADD",
                  {"network: [add network.iface_eth2=interface ifname='eth2' macaddr='00:00:5e:00:53:01' rps='0' "
                   "xps='0']"},
                  true},
        // The changed value is seen by the section written in the same notification.
        ReRegCase{"WanMacvlanTurnedOn", false, {}, {{"MACVLAN", "true"}}, "MODIFY",
                  {kWanDel, "network: [add network.iface_eth1=interface ifname='eth1' macaddr='02:00:5e:00:53:01' "
                            "rps='0' xps='0']"},
                  true},
        ReRegCase{"WanNewDisabled", false, {}, {{"Ifname", "eth2"}, {"Enable", "false"}}, "ADD", {}, true},
        // The LAN connections come up on every registration.
        ReRegCase{"LanIdentical", true, {}, {}, "", {}, true},
        ReRegCase{"LanModeChanged", true, {{"Mode", "SFP"}}, {}, "MODIFY", {kLanDel, kLanAdd}, true},
        // Whole member lists: "eth1" is not the stored "eth10".
        ReRegCase{"LanBondMembersWhole", true, {{"BondMembers", "eth10"}}, {{"BondMembers", "eth1"}}, "MODIFY",
                  {kLanDel, kLanAdd}, true},
        ReRegCase{"LanNewInterface", true, {}, {{"Ifname", "eth0_2"}}, "ADD",
                  {"network: [add network.iface_eth0_2=interface ifname='eth0_2' macaddr='02:00:5e:00:53:01' "
                   "rps='0' xps='0']"},
                  true}),
    [](const ::testing::TestParamInfo<ReRegCase>& i) { return std::string(i.param.name); });

// Guards state carried from one group to the next. If the "stored" or "unchanged" result of eth1
// leaked into ptm0, the new group would be skipped or sent as a change to WANGroup.1.
TEST_F(Registration, EveryGroupStartsWithFreshFlags)
{
    // A stored, unchanged group followed by a new one: the new one is added under its own table
    // name and written, never taken for the group before it.
    inventory({{"WANGroupNumberOfEntries", "1"}, {"RegisteredWANModes", "ETH,PTM"}});
    storedWan(1, "ETH", "eth1", kWanL1);
    auto out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1) +
                                         wanRecord("PTM", "ptm0", "Device.DSL.Line.1."));
    // One object in total: nothing for the unchanged eth1, and no mode list because both modes are
    // registered already.
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "Device.X_KOMBEX_COM_NwHardware.WANGroup.");
    EXPECT_EQ(out.reply[0].oper, 1u);
    EXPECT_EQ(param(&out.reply[0], "InterfaceName"), "ptm0");
    // A DSL line is not used as the lower layer directly. It is mapped to the PTM link above it,
    // whereas an Ethernet interface maps to its own path.
    EXPECT_EQ(param(&out.reply[0], "MappingLowerLayer"), "Device.PTM.Link.1.");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANGroup.2.", "InterfaceName"), "ptm0");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "InterfaceName"), "eth1");
    // The missing delete in front shows that ptm0 was handled as new, and the missing eth1 that
    // the stored group's section was left alone.
    EXPECT_EQ(commits(), (std::vector<std::string>{"network: [add network.iface_ptm0=interface ifname='ptm0' "
                                                   "macaddr='00:00:5e:00:53:01' rps='0' xps='0']"}));
}

// The same check for LAN groups, where a leaked result would also decide whether the IP stack is
// created.
TEST_F(Registration, EveryLanGroupStartsWithFreshFlags)
{
    inventory({{"LANGroupNumberOfEntries", "1"}});
    storedLan(1, "eth0_1", kLanL1);
    auto out = notify(kRegistration, group("LAN", "eth0_1", "ETH", kLanL1, {{"Bond", "false"}}) +
                                         group("LAN", "eth0_2", "ETH", "Device.Ethernet.Interface.2."));
    // Fatal, because the objects are then read by index: 0 is the group and 1 the Ethernet link of
    // its stack.
    ASSERT_EQ(out.reply.size(), 4u) << "the new group and its stack, nothing for the stored one";
    EXPECT_EQ(out.reply[0].name, "Device.X_KOMBEX_COM_NwHardware.LANGroup.");
    EXPECT_EQ(param(&out.reply[0], "InterfaceName"), "eth0_2");
    EXPECT_EQ(param(&out.reply[1], "Name"), "eth0_2");
}

// The interface name matches the stored group but the mode doesn't, and LinkEnable differs. The
// change has no object of mode ETH to go to, so it is logged and dropped, neither sent with an
// empty name nor added as a second group for eth1.
TEST_F(Registration, AStoredGroupOfAnotherModeIsNotModifiedUnderNoName)
{
    inventory({{"WANGroupNumberOfEntries", "1"}, {"RegisteredWANModes", "ETH"}});
    storedWan(1, "PTM", "eth1", kWanL1);
    std::string log = logOf([&] {
        auto out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1, {{"LinkEnable", "false"}}));
        for (const auto& o : out.reply) EXPECT_FALSE(o.name.empty());
        EXPECT_EQ(qvtest::find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANGroup."), nullptr);
    });
    EXPECT_TRUE(has(log, "No stored group object to modify for eth1 [ETH]")) << log;
}

// Names that reach UCI sections, device names and the MAC pool.
struct NameCase {
    const char* name;
    Params record;
    // The text names the offending part, which can be the interface, one bond member, the derived
    // bond device or the section name.
    const char* refused;  // the ERROR line
};

// Each case puts an unfit group in front of a fit one, so a refusal that ended the whole
// notification would show up as a missing eth2.
class UnfitNames : public Notify, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnfitNames, RefuseTheGroupBeforeAnythingIsWritten)
{
    const NameCase& c = GetParam();
    inventory({{"RegisteredWANModes", "ETH"}});
    // The journal may already hold entries, so the test counts from here. Exactly one more request
    // may follow, the one for eth2: a refused group must not use up an address.
    const size_t macCalls = macJournalCount("mac: get");
    qvtest::Outcome out;
    const std::string log = logOf([&] {
        out = notify(kRegistration, c.record + wanRecord("ETH", "eth2", "Device.Ethernet.Interface.6."));
    });
    EXPECT_TRUE(has(log, "[ERROR] libquorvel{sl_handleIfaceRegistration, ")) << log;
    EXPECT_TRUE(has(log, c.refused)) << log;
    // Only the fit group of the same notification is handled.
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(param(&out.reply[0], "InterfaceName"), "eth2");
    // The whole commit list is compared, unfiltered, so a half-written section of the refused
    // group would be seen.
    EXPECT_EQ(commits(), (std::vector<std::string>{"network: [add network.iface_eth2=interface ifname='eth2' "
                                                   "macaddr='00:00:5e:00:53:01' rps='0' xps='0']"}));
    EXPECT_EQ(macJournalCount("mac: get"), macCalls + 1);
    EXPECT_EQ(zuq(), "");
}

// Linux limits an interface name to 15 characters, and "eth1234567890abc" has 16.
// "bonding-LONGMODE1" has 17: 8 for the prefix, 8 for the mode and 1 for the digit. UCI section
// names take letters, digits and underscores, so "eth1.5" passes as a device but "iface_eth1.5"
// fails as a section. "bonding-A-B1" is short enough for a device, which leaves the section "A-B1"
// to be refused. Bond members are checked one by one: "eth1" passes and "$(x)" is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, UnfitNames,
    ::testing::Values(
        NameCase{"ShellInName", wanRecord("ETH", "eth1;reboot", kWanL1), "Invalid interface name [eth1;reboot]"},
        NameCase{"Empty", wanRecord("ETH", "", kWanL1), "Invalid interface name []"},
        NameCase{"SixteenCharacters", wanRecord("ETH", "eth1234567890abc", kWanL1),
                 "Invalid interface name [eth1234567890abc]"},
        // A valid device name that cannot name a section.
        NameCase{"DotInSection", wanRecord("ETH", "eth1.5", kWanL1), "Invalid UCI section name [iface_eth1.5]"},
        NameCase{"LanGroup", group("LAN", "../x", "ETH", kLanL1), "Invalid interface name [../x]"},
        NameCase{"BondMember", wanRecord("ETH", "bond0", kWanL1, {{"Bond", "true"}, {"BondMembers", "eth1 $(x)"}}),
                 "Invalid interface name [$(x)]"},
        // "bonding-" and the mode's bond interface exceed an interface name.
        NameCase{"BondDevice", wanRecord("LONGMODE", "bond0", kWanL1, {{"Bond", "true"}, {"BondMembers", "eth1"}}),
                 "Invalid interface name [bonding-LONGMODE1]"},
        NameCase{"BondSection", wanRecord("A-B", "bond0", kWanL1, {{"Bond", "true"}, {"BondMembers", "eth1"}}),
                 "Invalid UCI section name [A-B1]"}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// Repeats one registration with the failure point moved one allocation further each time, until a
// run gets through. After each run the number of live blocks must be back where it was, whichever
// allocation failed.
TEST_F(Registration, EveryAllocationFailureLeavesNothingBehind)
{
    inventory({{"RegisteredWANModes", "ETH"}});
    // The link is stored as "false" and notified as "true", which makes this a changed group and
    // takes the run through the modify path too.
    storedWan(1, "ETH", "eth1", kWanL1, {{"LinkEnable", "false"}});
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "1");
    // A LAN group with its stack, a changed WAN group, a new bonded one.
    const Params params = group("LAN", "eth0_1", "ETH", kLanL1) + wanRecord("ETH", "eth1", kWanL1) +
                          wanRecord("PTM", "ptm0", "Device.DSL.Line.1.", {{"Bond", "true"}, {"BondMembers", "a b"}});
    bool completed = false;
    // The limit of 400 ends the loop if the registration never completes. It has to stay above the
    // number of allocations one run makes, or the final check fails.
    for (long k = 0; k < 400 && !completed; k++) {
        // The request as the daemon builds it, through the entry.
        std::string err;
        // Value initialization zeroes the fields that are not set below, nResult among them.
        SlData sd{};
        sd.unSlId = 1;
        sd.unOps = SL_OP_NOTIFY;
        sd.unCaller = SL_CALLER_PRAVEX;
        sd.unNotifyId = kRegistration;
        sd.pxObjList = pravex::buildObjList(host, {}, err);
        sd.pxNotifyParams = pravex::buildParamList(params);
        // The entry may put a list of its own into sd.pxObjList. The request pointer is kept to
        // notice that and to free the request in either case.
        ObjList* request = sd.pxObjList;
        // Counted after the request and the parameters are built, so both are part of the baseline
        // and only what the entry leaves behind makes a difference.
        const long before = varn_liveBlocks();
        varn_failAfter(k);
        host.entry(&host.table, &sd);
        // Switched off straight after the call, so that the checks and the next round's request
        // are not hit by the failure.
        varn_failAfter(-1);
        const int rc = sd.nResult;
        // Both results are accepted, so a run with a failed allocation may also return 0. That is
        // why completion is judged by more than the result.
        EXPECT_TRUE(rc == 0 || rc == -1) << k;
        // A replaced list belongs to the caller and is freed before the blocks are counted.
        // Without the comparison an unreplaced request would be freed here and again below.
        if (sd.pxObjList != request) {
            // Six objects are the LAN group with its three stack objects, the modified WAN group
            // and the new bonded one. A run that returns 0 with a shorter list doesn't end the
            // loop.
            completed = rc == 0 && varn_objCount(sd.pxObjList) >= 6;
            varn_delObj(sd.pxObjList, 4, 3);
        }
        EXPECT_EQ(varn_liveBlocks(), before) << "after failing allocation " << k;
        varn_delObj(request, 4, 3);
        varn_delParam(sd.pxNotifyParams, 4);
    }
    EXPECT_TRUE(completed) << "the registration completes once allocations succeed";
}

class ModeChange : public Notify {
protected:
    // The two stored groups differ in interface, protocols and MACVLAN, so the reply shows which
    // of them was picked. ETH has its link down, so a notified "true" is a real change.
    void SetUp() override
    {
        // Has to come first: the base SetUp prepares the fixture that the inventory and the groups
        // are written into.
        Notify::SetUp();
        inventory({{"WANGroupNumberOfEntries", "2"}, {"RegisteredWANModes", "ETH,PTM"}});
        storedWan(1, "ETH", "eth1", kWanL1, {{"LinkEnable", "false"}});
        storedWan(2, "PTM", "ptm0", "Device.DSL.Line.1.", {{"MACVLAN", "true"}, {"Protos", "PPPoE"}});
    }
};

TEST_F(ModeChange, TakesTheStoredGroupOfTheModeAndTheNotifiedLink)
{
    // Only the mode and the link state are given; "LAN" becomes a WAN group of that mode.
    qvtest::Outcome out;
    std::string log = logOf([&] {
        // Neither Protos nor a lower layer is given, and the interface name is a wrong one on
        // purpose. "eth1" and "IPv4" in the reply can only come from the stored group.
        out = notify(kModeChange, {{"Type", "LAN"}, {"Mode", "ETH"}, {"LinkEnable", "true"}, {"Ifname", "ignored"}});
    });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(has(log, "Processing WAN Mode ETH ...")) << log;
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "Device.X_KOMBEX_COM_NwHardware.WANGroup.1.");
    EXPECT_EQ(out.reply[0].oper, 4u);
    EXPECT_EQ(param(&out.reply[0], "InterfaceName"), "eth1");
    EXPECT_EQ(param(&out.reply[0], "LinkEnable"), "true");
    EXPECT_EQ(param(&out.reply[0], "Protos"), "IPv4");
    // The link went from "false" to "true", so the section is replaced as in a registration:
    // deleted first, then added.
    EXPECT_EQ(commits(), (std::vector<std::string>{"network: [delete network.iface_eth1]",
                                                   "network: [add network.iface_eth1=interface ifname='eth1' "
                                                   "macaddr='00:00:5e:00:53:01' rps='0' xps='0']"}));
    EXPECT_TRUE(has(log, "Bring up connection for Mode ETH")) << log;
}

// No stored group has the mode PON, so the notified record is used as it is and added as a new
// group.
TEST_F(ModeChange, AModeWithoutAStoredGroupKeepsWhatItWasGiven)
{
    auto out = notify(kModeChange, wanRecord("PON", "pon0", "Device.Optical.Interface.1."));
    // A lower bound, because PON is not among the registered modes and its registration may add
    // objects after the group.
    ASSERT_GE(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "Device.X_KOMBEX_COM_NwHardware.WANGroup.");
    EXPECT_EQ(param(&out.reply[0], "InterfaceName"), "pon0");
    EXPECT_EQ(param(&out.reply[0], "Mode"), "PON");
    // A LAN record whose mode no WAN group has is no WAN group.
    auto lan = notify(kModeChange, group("LAN", "eth0_1", "SFP", kLanL1));
    // Unlike the ETH record sent as "LAN", this one finds no stored group of its mode that could
    // turn it into a WAN group, and the reply stays empty.
    EXPECT_TRUE(lan.reply.empty());
}

// Only the count is set to 0; the two group objects from SetUp stay in the database. The count
// decides, so the ETH group stored as instance 1 is not found, the problem is logged as CRITICAL
// and the notified eth9 is added.
TEST_F(ModeChange, WithoutStoredGroupsTheNotifiedValuesCount)
{
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "0");
    qvtest::Outcome out;
    std::string log = logOf([&] { out = notify(kModeChange, wanRecord("ETH", "eth9", kWanL1)); });
    EXPECT_TRUE(has(log, "[CRITICAL] libquorvel{sl_WANModeChange, ")) << log;
    EXPECT_TRUE(has(log, "Invalid value of WAN Group Count [0]")) << log;
    EXPECT_EQ(qvtest::value(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANGroup.", "InterfaceName"), "eth9");
}

}  // namespace

namespace {

using nt::Notify;

// A registration brings up every LAN connection and checks each bridge port against the LAN
// groups; with DEBUG off the groups are looked up through an index instead of walked, so the two
// must come to the same result.
class LanBridges : public Notify {
protected:
    // Builds a bridge with its ports in the data model. Port 1 is the management port and bears
    // the bridge's name; the given ports start at 2. Four ports therefore make a
    // PortNumberOfEntries of 5 and the instances 2 to 5.
    void bridge(int k, const char* name, const std::vector<std::pair<std::string, Params>>& ports)
    {
        const std::string path = "Device.Bridging.Bridge." + std::to_string(k) + ".";
        std::string members;
        // Members are joined with commas and no trailing one: {"eth0_1", "eth0_9"} gives
        // "eth0_1,eth0_9".
        for (const auto& p : ports) members += (members.empty() ? "" : ",") + p.first;
        db(path, {{"Enable", "true"},
                  {"X_KOMBEX_COM_Name", name},
                  {"X_KOMBEX_COM_BridgeMembers", members},
                  {"X_KOMBEX_COM_BridgeType", "LAN"},
                  {"PortNumberOfEntries", std::to_string(ports.size() + 1)}});
        db(path + "Port.1.", {{"Enable", "true"}, {"Name", name}, {"ManagementPort", "true"}});
        int n = 2;
        // The + for Params lives in nt and is visible through the using-directive further up,
        // since all unnamed namespace blocks of a file are one namespace. Values in p.second come
        // after the name.
        for (const auto& p : ports) db(path + "Port." + std::to_string(n++) + ".", Params{{"Name", p.first}} + p.second);
    }
};

// Flattens the result, the reply, the host notifications and the network file into one text, so
// two runs can be compared with a single EXPECT_EQ and searched for expected parts. An object is
// written as its name, a space and its operation.
std::string outcomeText(const qvtest::Outcome& o, const pravex::Host& host, const std::string& network)
{
    std::string s = "result " + std::to_string(o.result) + "\n";
    for (const auto& r : o.reply) {
        s += r.name + " " + std::to_string(r.oper) + "\n";
        for (const auto& p : r.params) s += "  " + p.first + "=" + p.second + "\n";
    }
    for (const auto& n : host.notifications) {
        s += "notify " + std::to_string(n.id) + "\n";
        for (const auto& p : n.params) s += "  " + p.first + "=" + p.second + "\n";
    }
    // Alias numbers are drawn anew for every stack.
    return std::regex_replace(s + network, std::regex("(cpe-SL-[A-Za-z]+-)[0-9]+"), "$1N");
}

// Runs one registration twice from the same starting state, at level 7 with DEBUG on and at level
// 3 with it off, and compares outcome, error lines and IPv6 reads. The data covers the cases in
// which walking the groups and using an index could disagree: two groups on one line, two of one
// mode, a disabled group and a line without a group.
TEST_F(LanBridges, RegistrationIsTheSameAtEveryLogLevel)
{
    inventory({{"LANGroupNumberOfEntries", "6"}, {"LANConnectionNumberOfEntries", "3"}});
    const char* const eth = "Device.Ethernet.Interface.";
    storedLan(1, "eth0_1", "Device.Ethernet.Interface.1.");
    storedLan(2, "eth0_2", "Device.Ethernet.Interface.2.");
    storedLan(3, "eth0_3", "Device.Ethernet.Interface.3.", {{"Enable", "false"}});
    storedLan(4, "eth0_4", "Device.Ethernet.Interface.4.", {{"Mode", "SFP"}});
    // A second group on line 2, written without the final ".": both correct a port of that line.
    storedLan(5, "eth0_5", "Device.Ethernet.Interface.2");
    storedLan(6, "eth0_6", "Device.Ethernet.Interface.6.", {{"Mode", "SFP"}});
    db("Device.IP.", {{"InterfaceNumberOfEntries", "3"}});
    const Params addr = {{"Enable", "true"}, {"AddressingType", "Static"}, {"SubnetMask", "255.255.255.0"}};
    const char* const names[3] = {"br-lan", "br-lan2", "br-lan3"};
    const char* const sections[3] = {"lan", "lan2", "lan3"};
    // Builds the layers of each LAN connection from the bottom up: bridge k, Ethernet link k on
    // top of it, IP interface k on top of that. Connection 2 alone has IPv6 enabled, so its
    // address is the one expected among the reads.
    for (int k = 1; k <= 3; k++) {
        lanConn(k, names[k - 1], sections[k - 1]);
        link(k, names[k - 1], ("Device.Bridging.Bridge." + std::to_string(k) + ".").c_str());
        ipIface(k, names[k - 1], ("Device.Ethernet.Link." + std::to_string(k) + ".").c_str(), "true",
                addr + Params{{"IPAddress", "192.168." + std::to_string(k) + ".1"}},
                k == 2 ? Params{{"IPv6Enable", "true"}} : Params{{"IPv6Enable", "false"}});
    }
    auto lower = [&](int i) { return Params{{"LowerLayers", eth + std::to_string(i) + "."}}; };
    // The IPv6 connection's static address.
    db("Device.IP.Interface.2.IPv6Address.1.", {{"Enable", "true"}, {"IPAddress", "2001:db8::1"}, {"Origin", "Static"}});
    bridge(1, "br-lan", {{"eth0_1", lower(1)}, {"eth0_9", lower(2)}});
    // Joins by its line; then by its group's name; refused by a disabled group; joins by its mode
    // (the first SFP group, 4, not 6).
    bridge(2, "br-lan2", {{"eth0_2.5", lower(2)}, {"eth0_3", lower(3)}, {"sfp0", {{"X_KOMBEX_COM_Mode", "SFP"}}},
                          {"eth0_7", lower(7)}});
    // A port name with a "-3" suffix, and the second SFP group found by its own line, although a
    // lookup by mode would stop at group 4.
    bridge(3, "br-lan3", {{"eth0_1-3", lower(1)}, {"eth0_6", lower(6)}});

    // The first run rewrites the network file, so its starting content is kept and put back before
    // each run.
    const std::string before = network();
    std::string outcome[2];
    std::string lines[2];
    std::string v6Reads[2];
    // The order matters for reading a failure: index 0 is the run that walks the groups, index 1
    // the one that uses the index.
    const uint16_t levels[2] = {7, 3};
    for (int i = 0; i < 2; i++) {
        writeFile("etc/config/network", before);
        host.notifications.clear();
        // The reads and notifications of the previous run would otherwise be counted to this one.
        host.dbReads.clear();
        qvtest::Outcome out;
        const std::string log = logOf([&] {
            out = notify(kRegistration, group("LAN", "eth0_8", "ETH", "Device.Ethernet.Interface.8."), false);
        }, levels[i]);
        outcome[i] = outcomeText(out, host, network());
        // A LAN connection's IPv6 shows only in what its bring-up reads.
        for (const auto& r : host.dbReads)
            if (has(r, "IPv6Address.")) v6Reads[i] += r + "\n";
        // The lines up to ERROR, which both levels print: "[LEVEL] libquorvel{<function>, <line>}:<text>"
        // up to the console's colour code.
        for (size_t at = log.find("libquorvel{"); at != std::string::npos; at = log.find("libquorvel{", at + 1)) {
            // Searches backwards from the library's name to the bracket that opens the level, so
            // the cut-out text is the level with its brackets, such as "[ERROR] ".
            const size_t open = log.rfind('[', at);
            const std::string level = log.substr(open, at - open);
            // These levels are printed at 7 but not at 3. Any other level is compared, so it must
            // appear in both runs.
            if (has(level, "DEBUG") || has(level, "INFO") || has(level, "NOTICE")) continue;
            // If no colour code follows, find returns npos and the length becomes huge; substr
            // then stops at the end of the log.
            lines[i] += level + log.substr(at, log.find('\x1B', at) - at) + "\n";
        }
    }
    EXPECT_EQ(outcome[0], outcome[1]);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(v6Reads[0], v6Reads[1]);
    // Two empty strings would also be equal, so this confirms that the IPv6 address was read at
    // all.
    EXPECT_TRUE(has(v6Reads[1], "Device.IP.Interface.2.IPv6Address.1.")) << v6Reads[1];
    const std::string& o = outcome[1];
    // The corrected port names reach the reply, the admitted ports the bridges' devices.
    EXPECT_TRUE(has(o, "Device.Bridging.Bridge.1.Port.3. ")) << o;
    EXPECT_TRUE(has(o, "  Name=eth0_2\n")) << o;
    EXPECT_TRUE(has(o, "  Name=eth0_5\n")) << o;
    // A correction keeps the ".5" suffix of the port name. Either group of the line may supply the
    // part in front of it.
    EXPECT_TRUE(has(o, "  Name=eth0_2.5\n") || has(o, "  Name=eth0_5.5\n")) << o;
    EXPECT_TRUE(has(o, "option ifname 'eth0_1'")) << o;
    // Of the four ports of bridge 2, eth0_2.5 joins under its own name and sfp0 as eth0_4, the
    // first SFP group. The disabled eth0_3 and eth0_7, whose line has no group, stay out.
    EXPECT_TRUE(has(o, "option ifname 'eth0_2.5 eth0_4'")) << o;
    EXPECT_TRUE(has(o, "option ifname 'eth0_1-3 eth0_6'") || has(o, "option ifname 'eth0_1.3 eth0_6'")) << o;
}

}  // namespace
