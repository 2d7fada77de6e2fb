// Multi-WAN membership (127): each member's metric in UCI and its tag in the description of its
// first IPv4 address; under FailOver the default WAN moves to member 1 of a group that holds it.
#include "defwan_fixture.h"

namespace {

using namespace dw;
using qvtest::has;

// The parameters of one member.
Params member(const char* section, const char* group, const char* id, const char* oper)
{
    // The group comes before the member id, and the metric is the two written one after the other:
    // group "1", member "2" gives 12.
    Params p = {{"conn_name", section}, {"mwan_id", group}, {"member_id", id}};
    // A null oper leaves the parameter out altogether, which is not the same as an empty value.
    // MembersLeave uses it for a member that leaves by default.
    if (oper != nullptr) p.emplace_back("oper", oper);
    return p;
}

// Appends and keeps duplicate names, since a notification repeats conn_name, mwan_id, member_id
// and oper for each member. The order has meaning: the last member's result is the answer, and the
// later of two members 1 becomes the target.
Params operator+(Params a, const Params& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// In these tests wan1, wan2 and wan3 are the IP interfaces 2, 3 and 4, which are the numbers
// flag() and description() take. wan1 starts as the default WAN.
class Mwan : public DefWanGateway {
protected:
    // The route options of a section as the file holds them: "metric=12 ", "defaultroute=0 ".
    std::string routeOf(const char* section)
    {
        // The added newline gives a last section that ends in a single newline the same blank-line
        // end as the sections before it.
        const std::string net = network() + "\n";
        size_t at = net.find(std::string("config interface '") + section + "'\n");
        // Kept apart from the empty string, which means a section with neither option.
        if (at == std::string::npos) return "<no section>";
        // Cutting at the blank line keeps an option of a later section from being taken for one of
        // this section.
        const std::string s = net.substr(at, net.find("\n\n", at) - at);
        std::string out;
        // Looked up in this fixed order, so the result does not depend on how the file orders the
        // options.
        for (const std::string o : {"metric", "defaultroute"}) {
            const std::string key = "\toption " + o + " '";
            size_t p = s.find(key);
            // The key ends with the opening quote, so the value runs from there to the next quote:
            // "option metric '12'" gives "metric=12 ".
            if (p != std::string::npos)
                out += o + "=" + s.substr(p + key.size(), s.find('\'', p + key.size()) - p - key.size()) + " ";
        }
        return out;
    }
};

// wan1, the default WAN, is member 2 of a FailOver group whose member 1 is wan2: the default WAN
// moves to wan2, which keeps the default route; wan1 gets its group metric.
TEST_F(Mwan, FailOverMovesTheDefaultToMemberOne)
{
    // Has to come before the notification, as it starts the recording of notifications and commits
    // in one common sequence.
    recordEffects();
    qvtest::Outcome out;
    const std::string log = logOf([&] {
        // The default WAN is listed first and its successor second, so the target is not simply
        // the first member of the list.
        out = notify(kMwanInfo,
                     Params{{"policy", "FailOver"}} + member("wan1", "1", "2", "1") + member("wan2", "1", "1", "1"));
    });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(logged(log, "DEBUG", "sl_getMWANGrpInfo", "Multiwan is configured in FailOver policy\n")) << log;
    EXPECT_TRUE(
        logged(log, "DEBUG", "sl_handleSingleMWANInfo", "MWAN Id:1 Member Id:2 Connection Name:wan1 Operation:1\n"))
        << log;
    EXPECT_TRUE(logged(log, "DEBUG", "sl_handleSingleMWANInfo", "Setting metric 12 to connection wan1\n")) << log;
    EXPECT_TRUE(logged(log, "DEBUG", "sl_handleSingleMWANInfo",
                       "Modified Description for MWAN Add:|PTM WAN, Proto: DHCP [MWAN1:member2]|\n"))
        << log;
    expectGolden("mwan_failover.txt", transcript());
    // The move is announced before a metric is committed. wan1 then gets 12, from group 1 and
    // member 2, while wan2 gets 0 instead of 11 because it is the default by now. Each member has
    // its own commit.
    EXPECT_EQ(effects,
              (std::vector<std::string>{
                  "notify 89 old_connname=wan1 old_conn_ifname=ptm0 old_mappingobj=Device.IP.Interface.2. "
                  "new_connname=wan2 new_conn_ifname=eth1 new_mappingobj=Device.IP.Interface.3. new_wanstatus=Up",
                  "commit network: [set network.wan1 metric='12'] [delete network.wan1 -defaultroute]",
                  "commit network: [set network.wan2 metric='0'] [delete network.wan2 -defaultroute]"}));
    EXPECT_TRUE(has(ripConf(), "network eth1\n")) << ripConf();
    // The reply follows the same order: the RIP interface, the old default's flag, the new
    // default's flag, then the descriptions in the order of the members.
    EXPECT_EQ(
        lines(out.reply),
        (std::vector<std::string>{
            "Device.Routing.RIP.InterfaceSetting.2. op4 Interface=eth1",
            "Device.IP.Interface.2. op4 X_KOMBEX_COM_DefaultGateway=false",
            "Device.IP.Interface.3. op4 X_KOMBEX_COM_DefaultGateway=true",
            "Device.IP.Interface.2.IPv4Address.1. op4 X_KOMBEX_COM_Description=PTM WAN, Proto: DHCP [MWAN1:member2]",
            "Device.IP.Interface.3.IPv4Address.1. op4 X_KOMBEX_COM_Description=ETH WAN, Proto: DHCP [MWAN1:member1]"}));
    // Read from the database, so these show the reply as applied and not merely as returned.
    EXPECT_EQ(flag(2), "false");
    EXPECT_EQ(flag(3), "true");
    EXPECT_EQ(description(2), "PTM WAN, Proto: DHCP [MWAN1:member2]");
}

// No move: the members get their options and tags, the default WAN keeps metric 0.
struct NoMove {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    Params params;
    std::vector<std::string> routes;  // wan1, wan2, wan3
};

// Takes the gateway and routeOf() from Mwan and GetParam() from the interface class.
class MwanNoMove : public Mwan, public ::testing::WithParamInterface<NoMove> {};

TEST_P(MwanNoMove, OnlyTheMembersChange)
{
    const NoMove& c = GetParam();
    auto out = notify(kMwanInfo, c.params);
    EXPECT_EQ(out.result, 0);
    // A move would have announced itself with notification 89.
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_FALSE(has(ripConf(), "network")) << ripConf();
    // Descriptions are the one thing the reply may change; a default flag or a RIP interface here
    // would mean a move.
    for (const auto& l : lines(out.reply)) EXPECT_TRUE(has(l, "IPv4Address.1. op4 X_KOMBEX_COM_Description=")) << l;
    EXPECT_EQ((std::vector<std::string>{routeOf("wan1"), routeOf("wan2"), routeOf("wan3")}), c.routes);
    // Interface 2 is wan1, which must still be the default WAN.
    EXPECT_EQ(flag(2), "true");
}

// As the default, wan1 shows metric 0 even where its ids would give 12. A connection outside the
// group keeps the "defaultroute" "0" it began with. FirstMemberLeaves has the same wan1 and wan2
// as the FailOver test, but a leaving member in front of them: wan2 then gets its plain 11 and
// nothing moves. PolicyComparedExactly differs from the real policy name in one letter's case, and
// also puts the policy after the members.
INSTANTIATE_TEST_SUITE_P(
    Cases, MwanNoMove,
    ::testing::Values(
        NoMove{"AnotherPolicy",
               Params{{"policy", "LoadBalance"}} + member("wan1", "1", "2", "1") + member("wan2", "1", "1", "1"),
               {"metric=0 ", "metric=11 ", "defaultroute=0 "}},
        NoMove{"DefaultNotAMember",
               Params{{"policy", "FailOver"}} + member("wan2", "2", "2", "1") + member("wan3", "2", "1", "1"),
               {"metric=0 ", "metric=22 ", "metric=21 "}},
        NoMove{"FirstMemberLeaves",
               Params{{"policy", "FailOver"}} + member("wan3", "1", "3", "0") + member("wan1", "1", "2", "1") +
                   member("wan2", "1", "1", "1"),
               {"metric=0 ", "metric=11 ", "defaultroute=0 "}},
        // No member of priority 1: the default WAN stays where it is.
        NoMove{"FailOverWithoutMemberOne",
               Params{{"policy", "FailOver"}} + member("wan1", "1", "2", "1") + member("wan2", "1", "3", "1"),
               {"metric=0 ", "metric=13 ", "defaultroute=0 "}},
        NoMove{"PolicyComparedExactly",
               member("wan1", "1", "2", "1") + member("wan2", "1", "1", "1") + Params{{"policy", "Failover"}},
               {"metric=0 ", "metric=11 ", "defaultroute=0 "}}),
    [](const ::testing::TestParamInfo<NoMove>& i) { return std::string(i.param.name); });

TEST_F(Mwan, TheLaterMemberOneIsTheFailOverTarget)
{
    // wan2 and wan3 both claim member id 1 of group 1.
    auto out = notify(kMwanInfo, Params{{"policy", "FailOver"}} + member("wan1", "1", "2", "1") +
                                     member("wan2", "1", "1", "1") + member("wan3", "1", "1", "1"));
    EXPECT_EQ(out.result, 0);
    // Index 3 is the fourth parameter of the move notification, after the three that describe the
    // old connection.
    EXPECT_EQ(paramsOf(0).at(3), (std::pair<std::string, std::string>{"new_connname", "wan3"}));
    // The target gets 0 as the new default, while wan2, passed over, gets the metric its ids give,
    // 11.
    EXPECT_EQ(routeOf("wan3"), "metric=0 ");
    EXPECT_EQ(routeOf("wan2"), "metric=11 ");
    EXPECT_EQ(flag(4), "true");
}

// Leaving the group: the metric goes and "defaultroute" "0" comes, the tag and the blank before it
// go; the default WAN keeps metric 0; a member without "oper" leaves.
TEST_F(Mwan, MembersLeave)
{
    // Replaces the network file so that all three sections start with a metric and none with a
    // defaultroute option; the options found afterwards come from the event.
    writeFile("etc/config/network",
              "config interface 'wan1'\n\toption metric '0'\n\nconfig interface 'wan2'\n\toption metric '12'\n\n"
              "config interface 'wan3'\n\toption metric '13'\n");
    set("Device.IP.Interface.3.IPv4Address.1.", "X_KOMBEX_COM_Description", "Office [MWAN1:member2]");
    set("Device.IP.Interface.4.IPv4Address.1.", "X_KOMBEX_COM_Description", "Lab [MWAN1:member3]");
    qvtest::Outcome out;
    const std::string log = logOf([&] {
        // wan1 leaves while it is the default WAN, wan2 leaves with oper "0", and wan3 has no oper
        // at all.
        out = notify(kMwanInfo,
                     member("wan1", "1", "1", "0") + member("wan2", "1", "2", "0") + member("wan3", "1", "3", nullptr));
    });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(logged(log, "DEBUG", "sl_handleSingleMWANInfo", "Removing metric from connection wan3\n")) << log;
    EXPECT_TRUE(logged(log, "DEBUG", "sl_handleSingleMWANInfo", "Modified Description for MWAN Del:|Office|\n")) << log;
    expectGolden("mwan_leave.txt", network());
    EXPECT_EQ(description(3), "Office");
    EXPECT_EQ(description(4), "Lab");
    // wan1's description had no tag, so leaving the group must not shorten it.
    EXPECT_EQ(description(2), "PTM WAN, Proto: DHCP");
}

// The description a member's address gets, joining (oper "1") and leaving (oper "0").
struct Tagging {
    // in is stored as the description before the event and out is what the reply must carry; name
    // ends up in the test's name.
    const char* name;
    const char* oper;
    const char* in;
    const char* out;
};

// Works on wan3, which is not the default WAN, so its metric follows its ids.
class MwanDescription : public Mwan, public ::testing::WithParamInterface<Tagging> {};

TEST_P(MwanDescription, TaggedAndStripped)
{
    const Tagging& c = GetParam();
    set("Device.IP.Interface.4.IPv4Address.1.", "X_KOMBEX_COM_Description", c.in);
    qvtest::Outcome out;
    // Group 2 and member 3 give the tag "[MWAN2:member3]" and, on joining, the metric 23.
    const std::string log = logOf([&] { out = notify(kMwanInfo, member("wan3", "2", "3", c.oper)); });
    EXPECT_EQ(out.result, 0);
    // A leaving member without a description to strip is reported.
    const bool invalid = std::string(c.oper) == "0" && std::string(c.in).find_first_not_of('[') == std::string::npos;
    // For "" and for "[[" find_first_not_of gives npos, so those two count as invalid when
    // leaving. The comparison works both ways: the error must be logged for them and must not be
    // logged for the others.
    EXPECT_EQ(has(log, "[ERROR] libquorvel{sl_handleSingleMWANInfo, "), invalid) << log;
    if (invalid) {
        EXPECT_TRUE(has(log, std::string("Invalid Description field for Multiwan member:wan3 [") + c.in + "]\n"))
            << log;
    }
    // The reply holds the description in the invalid cases too: "[[" becomes the empty string, and
    // the empty one stays empty.
    EXPECT_EQ(lines(out.reply), (std::vector<std::string>{"Device.IP.Interface.4.IPv4Address.1. op4 "
                                                          "X_KOMBEX_COM_Description=" +
                                                          std::string(c.out)}));
    // The route options do not depend on the description: a member whose description is reported
    // as invalid still leaves, with result 0.
    EXPECT_EQ(routeOf("wan3"), std::string(c.oper) == "1" ? "metric=23 " : "defaultroute=0 ");
}

// Joining puts a blank and the tag at the end, even after an empty description. An old group tag
// is replaced, so "Office [MWAN1:member1]" does not end up with two, but other bracketed text such
// as "[2nd floor]" stays. Leaving removes the tag with or without a blank before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MwanDescription,
    ::testing::Values(Tagging{"JoinPlain", "1", "Office", "Office [MWAN2:member3]"},
                      Tagging{"JoinAgainReplacesTheTag", "1", "Office [MWAN1:member1]", "Office [MWAN2:member3]"},
                      Tagging{"JoinEmpty", "1", "", " [MWAN2:member3]"},
                      Tagging{"JoinWithBracketsButNoTag", "1", "Lab [2nd floor]", "Lab [2nd floor] [MWAN2:member3]"},
                      Tagging{"JoinDescriptionWithProtocol", "1", "ETH WAN, Proto: DHCP, VLAN: 7",
                              "ETH WAN, Proto: DHCP, VLAN: 7 [MWAN2:member3]"},
                      Tagging{"LeaveTagged", "0", "Office [MWAN2:member3]", "Office"},
                      Tagging{"LeaveTagWithoutBlank", "0", "Office[MWAN2:member3]", "Office"},
                      Tagging{"LeaveUntagged", "0", "Office", "Office"}, Tagging{"LeaveEmpty", "0", "", ""},
                      Tagging{"LeaveOnlyBrackets", "0", "[[", ""}),
    [](const ::testing::TestParamInfo<Tagging>& i) { return std::string(i.param.name); });

// A notification that cannot be read changes nothing; the reply is a list of the library's own.
TEST_F(Mwan, UnreadableNotificationChangesNothing)
{
    struct Case {
        const char* name;
        Params params;
        const char* why;
    };
    // In the first case the bad oper belongs to the second member, yet wan2 in front of it must
    // stay unchanged too: the whole list is read before the first member is handled.
    const Case cases[] = {
        {"oper 2", member("wan2", "1", "1", "1") + member("wan3", "1", "2", "2"), "Invalid MWAN Operation [2]\n"},
        {"no conn_name", Params{{"policy", "FailOver"}, {"mwan_id", "1"}, {"member_id", "1"}, {"oper", "1"}},
         "conn_name not found in MWAN Notification\n"},
        {"nothing", {}, "conn_name not found in MWAN Notification\n"},
    };
    for (const Case& c : cases) {
        qvtest::Outcome out;
        const std::string log = logOf([&] { out = notify(kMwanInfo, c.params); });
        EXPECT_EQ(out.result, -1) << c.name;
        EXPECT_TRUE(logged(log, "ERROR", "sl_getMWANGrpInfo", c.why)) << log;
        EXPECT_TRUE(logged(log, "ERROR", "sl_handleMWANInfo", "Unable to fetch MultiWan Information\n")) << log;
        // The call fails with -1 and still hands back a list, unlike a failure that leaves the
        // caller's list in place.
        EXPECT_TRUE(out.replaced) << c.name;
        expectNothingChanged(out, c.name);
    }
}

// A member that names no connection, or that would get a malformed tag or metric, is refused
// whole; the others are handled; the last member's result is the answer.
struct Refused {
    // bad is the refused member's parameters. setup may alter the gateway first; when it is null
    // the case runs on the gateway as built.
    const char* name;
    Params bad;
    void (*setup)(DefWanGateway&) = nullptr;
};

class MwanRefusedMember : public Mwan, public ::testing::WithParamInterface<Refused> {};

TEST_P(MwanRefusedMember, ChangesNothingOfIt)
{
    const Refused& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    // The refused member comes first and a good one second, which shows that the refusal does not
    // end the loop.
    auto out = notify(kMwanInfo, c.bad + member("wan3", "1", "3", "1"));
    EXPECT_EQ(out.result, 0) << "the last member decides";
    // The value wan2 had before the event: neither a metric was set nor the option removed.
    EXPECT_EQ(routeOf("wan2"), "defaultroute=0 ");
    EXPECT_EQ(routeOf("wan3"), "metric=13 ");
    // The single commit is the one for wan3.
    EXPECT_EQ(host.uciCommits.size(), 1u);
    EXPECT_EQ(lines(out.reply), (std::vector<std::string>{"Device.IP.Interface.4.IPv4Address.1. op4 "
                                                          "X_KOMBEX_COM_Description=ETH WAN, Proto: DHCP "
                                                          "[MWAN1:member3]"}));

    // Commits are counted anew for the second run, in which the order is reversed: wan3 leaves
    // first and the refused member, now last, makes the answer -1.
    clearRecords();
    out = notify(kMwanInfo, member("wan3", "1", "3", "0") + c.bad);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(host.uciCommits.size(), 1u);
    EXPECT_EQ(routeOf("wan2"), "defaultroute=0 ");
}

// wan2 exists in most cases, so it is the one bad value that causes the refusal. NoInterface
// renames interface 3, so that wan2's eth1 finds no IP interface. In MetricTooLong both ids are
// plain digits, but joined they make the ten digits 1234567890.
INSTANTIATE_TEST_SUITE_P(
    Cases, MwanRefusedMember,
    ::testing::Values(Refused{"UnknownSection", member("wan9", "1", "1", "1")},
                      Refused{"UnfitSection", member("wan2.1", "1", "1", "1")},
                      Refused{"NoInterface", member("wan2", "1", "1", "1"),
                              [](DefWanGateway& f) { f.change("Device.IP.Interface.3.", "Name", "eth1_x"); }},
                      Refused{"NoMemberId", Params{{"conn_name", "wan2"}, {"mwan_id", "1"}, {"oper", "1"}}},
                      Refused{"GroupIdNotDigits", member("wan2", "1a", "1", "1")},
                      Refused{"MemberIdNotDigits", member("wan2", "1", "-1", "1")},
                      Refused{"MetricTooLong", member("wan2", "12345", "67890", "1")}),
    [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

// A list or a member record that cannot be made at any point ends the notification with every
// list and record released.
TEST_F(Mwan, EveryAllocationFailureReleasesItsListsAndRecords)
{
    // The members cover a default WAN that moves, its successor and a member that leaves, so the
    // failing allocation falls in each of these paths in turn.
    EXPECT_TRUE(everyAllocationFailure(kMwanInfo, Params{{"policy", "FailOver"}} + member("wan1", "1", "2", "1") +
                                                      member("wan2", "1", "1", "1") + member("wan3", "1", "3", "0")));
}

}  // namespace
