// The default WAN moved on request (154), by force (139) and by the multi-WAN service (130): the
// route options of the two sections in one commit, the default-WAN change notification with the
// LED, RIP, and the default-gateway flags of the reply, applied as the daemon does.
#include "defwan_fixture.h"

namespace {

using namespace dw;
using qvtest::has;

class DefWan : public DefWanGateway {};

// Ethernet takes over from DSL, then DSL takes it back.
TEST_F(DefWan, ChangeRequestByLineWordsSwitchesBothWays)
{
    recordEffects();
    auto out = notify(kDefWanChange, {{"new_def_wan", "Ethernet"}, {"old_def_wan", "DSL"}});
    EXPECT_EQ(out.result, 0);
    expectGolden("defwan_to_ethernet.txt", transcript());
    EXPECT_EQ(effects,
              (std::vector<std::string>{
                  "commit network: [delete network.wan1 -metric] [set network.wan1 defaultroute='0'] [delete "
                  "network.wan2 -defaultroute] "
                  "[set network.wan2 metric='0']",
                  "notify 89 old_connname=wan1 old_conn_ifname=ptm0 old_mappingobj=Device.IP.Interface.2. "
                  "new_connname=wan2 new_conn_ifname=eth1 new_mappingobj=Device.IP.Interface.3. new_wanstatus=Up"}));
    EXPECT_EQ(timeline(), (std::vector<std::string>{"led on eth1", "notify 89"}));
    // RIP follows the new default, and the flags change hands: "false" first, then "true".
    EXPECT_TRUE(has(ripConf(), "network eth1\n")) << ripConf();
    EXPECT_EQ(lines(out.reply),
              (std::vector<std::string>{"Device.Routing.RIP.InterfaceSetting.2. op4 Interface=eth1",
                                        "Device.IP.Interface.2. op4 X_KOMBEX_COM_DefaultGateway=false",
                                        "Device.IP.Interface.3. op4 X_KOMBEX_COM_DefaultGateway=true"}));
    EXPECT_EQ(flag(2), "false");
    EXPECT_EQ(flag(3), "true");

    clearRecords();
    out = notify(kDefWanChange, {{"old_def_wan", "Ethernet"}, {"new_def_wan", "DSL"}});
    EXPECT_EQ(out.result, 0);
    expectGolden("defwan_to_dsl.txt", transcript());
    EXPECT_EQ(paramsOf(0), (Params{{"old_connname", "wan2"},
                                   {"old_conn_ifname", "eth1"},
                                   {"old_mappingobj", "Device.IP.Interface.3."},
                                   {"new_connname", "wan1"},
                                   {"new_conn_ifname", "ptm0"},
                                   {"new_mappingobj", "Device.IP.Interface.2."},
                                   {"new_wanstatus", "Up"}}));
    EXPECT_TRUE(has(ripConf(), "network ptm0\n")) << ripConf();
    EXPECT_EQ(flag(2), "true");
    EXPECT_EQ(flag(3), "false");
}

// A host that does not take the route options' deletes: neither section goes with them, and no
// move is announced.
TEST_F(DefWan, RefusedRouteOptionDeleteKeepsBothSections)
{
    const std::string before = network();
    refuseUciDel("option");
    auto out = notify(kDefWanChange, {{"new_def_wan", "Ethernet"}, {"old_def_wan", "DSL"}});
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(network(), before);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_TRUE(notifyIds().empty());
    EXPECT_EQ(flag(2), "true");
}

// A connection name asks for that connection; a multi-WAN metric of the new default goes, the new
// default is not up (LED off), and the database's default gives up its flag whatever
// "old_def_wan" names.
TEST_F(DefWan, ChangeRequestByName)
{
    set("Device.IP.Interface.4.", "Status", "Down");
    recordEffects();
    auto out = notify(kDefWanChange, {{"new_def_wan", "eth2"}, {"old_def_wan", "eth1"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(effects.at(0),
              "commit network: [delete network.wan2 -metric] [set network.wan2 defaultroute='0'] [delete network.wan3 "
              "-defaultroute] "
              "[set network.wan3 metric='0']");
    EXPECT_EQ(timeline(), (std::vector<std::string>{"led off", "notify 89"}));
    EXPECT_EQ(lines(out.reply).at(1), "Device.IP.Interface.2. op4 X_KOMBEX_COM_DefaultGateway=false");
    EXPECT_EQ(lines(out.reply).at(2), "Device.IP.Interface.4. op4 X_KOMBEX_COM_DefaultGateway=true");
}

// The first entry over ptm0 serves the new name, a later one the old name; a word no entry
// matches is no connection.
TEST_F(DefWan, LineWordsResolveInEntryOrder)
{
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.3.", "ConnectionName", "ptm0.7");
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.3.", "UciSection", "wan3");
    set("Device.IP.Interface.4.", "Name", "ptm0.7");
    auto out = notify(kDefWanChange, {{"new_def_wan", "DSL"}, {"old_def_wan", "DSL"}});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(paramsOf(0).at(0), (std::pair<std::string, std::string>{"old_connname", "wan3"}));
    EXPECT_EQ(paramsOf(0).at(3), (std::pair<std::string, std::string>{"new_connname", "wan1"}));
}

// Nothing is changed for a WAN count out of range, and nothing for names that do not lead to a
// section and an interface object: no step runs with an empty or unfit name.
struct Unresolved {
    const char* name;
    const char* count;
    Params params;
    int result;
    void (*setup)(DefWanGateway&);
    const char* log;  // the message that says why (DEBUG for result 0, ERROR otherwise)
};

class ChangeRequestUnresolved : public DefWanGateway, public ::testing::WithParamInterface<Unresolved> {};

TEST_P(ChangeRequestUnresolved, ChangesNothing)
{
    const Unresolved& c = GetParam();
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", c.count);
    if (c.setup != nullptr) c.setup(*this);
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kDefWanChange, c.params); });
    EXPECT_EQ(out.result, c.result);
    EXPECT_TRUE(logged(log, c.result == 0 ? "DEBUG" : "ERROR", "sl_handleDefWANChange", c.log)) << log;
    expectNothingChanged(out, c.name);
}

void setIn(DefWanGateway& f, const char* path, const char* name, const char* value)
{
    f.change(path, name, value);
}

const Params kEthFromPtm = {{"new_def_wan", "eth1"}, {"old_def_wan", "ptm0"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeRequestUnresolved,
    ::testing::Values(
        Unresolved{"NoConnection", "0", kEthFromPtm, 0, nullptr,
                   "Invalid value of WAN Connection NumberOfEntries [0]\n"},
        Unresolved{"Count129", "129", kEthFromPtm, 0, nullptr,
                   "Invalid value of WAN Connection NumberOfEntries [129]\n"},
        Unresolved{"CountNotANumber", "many", kEthFromPtm, 0, nullptr,
                   "Invalid value of WAN Connection NumberOfEntries [0]\n"},
        Unresolved{"UnknownNewName",
                   "3",
                   {{"new_def_wan", "eth9"}, {"old_def_wan", "ptm0"}},
                   -1,
                   nullptr,
                   "Connection [eth9] section [] object [] not found; default WAN not changed\n"},
        Unresolved{"UnknownOldName",
                   "3",
                   {{"new_def_wan", "eth1"}, {"old_def_wan", "eth9"}},
                   -1,
                   nullptr,
                   "Connection [eth9] section [] object [Device.IP.Interface.2.] not found; default WAN not changed\n"},
        Unresolved{"NoNewName",
                   "3",
                   {{"old_def_wan", "ptm0"}},
                   -1,
                   nullptr,
                   "Connection [] section [] object [] not found; default WAN not changed\n"},
        Unresolved{"DslWithoutDslEntry",
                   "3",
                   {{"new_def_wan", "DSL"}, {"old_def_wan", "Ethernet"}},
                   -1,
                   [](DefWanGateway& f) {
                       setIn(f, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", "atm0");
                   },
                   "Connection [DSL] section [] object [] not found; default WAN not changed\n"},
        Unresolved{"NoDefaultWanInTheDatabase", "3", kEthFromPtm, -1,
                   [](DefWanGateway& f) { setIn(f, "Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "1"); },
                   "Connection [ptm0] section [wan1] object [] not found; default WAN not changed\n"},
        Unresolved{"SectionNoUciNameCanBe", "3", kEthFromPtm, -1,
                   [](DefWanGateway& f) {
                       setIn(f, "Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "UciSection", "wan-2");
                   },
                   "Invalid UCI section name [wan-2]\n"},
        Unresolved{"NewConnectionWithoutInterface", "3", kEthFromPtm, -1,
                   [](DefWanGateway& f) { setIn(f, "Device.IP.Interface.3.", "Name", "eth1_x"); },
                   "Connection [eth1] section [wan2] object [] not found; default WAN not changed\n"}),
    [](const ::testing::TestParamInfo<Unresolved>& i) { return std::string(i.param.name); });

TEST_F(DefWan, ChangeRequestAtTheLargestCountIsHandled)
{
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "128");
    EXPECT_EQ(notify(kDefWanChange, {{"new_def_wan", "eth1"}, {"old_def_wan", "ptm0"}}).result, 0);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{kDefaultWanChange}));
}

// The forced mode is answered in a list of the library's own: the mode in the vendor object, the
// mode's last connection "true", the current default "false"; nothing written or sent.
struct Forced {
    const char* name;
    const char* mode;
    void (*setup)(DefWanGateway&);
    std::vector<std::string> reply;
    const char* level = nullptr;  // with text: the message that says why nothing moves
    const char* text = nullptr;
};

class ForcedMode : public DefWanGateway, public ::testing::WithParamInterface<Forced> {};

TEST_P(ForcedMode, FlipsTheFlagsInTheReplyOnly)
{
    const Forced& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kForceDefWan, {{"def_wan_mode", c.mode}}); });
    EXPECT_EQ(out.result, 0);
    if (c.text != nullptr) {
        EXPECT_TRUE(logged(log, c.level, "sl_handleForceDefWAN", c.text)) << log;
    }
    EXPECT_TRUE(out.replaced) << "the request's list is the host's";
    EXPECT_EQ(lines(out.reply), c.reply);
    EXPECT_EQ(network(), kNetwork);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_TRUE(host.notifications.empty());
}

const std::string kVendor = "Device.X_KOMBEX_COM_NwHardware op4 DefWANMode=";

INSTANTIATE_TEST_SUITE_P(Cases, ForcedMode,
                         ::testing::Values(
                             // Two Ethernet connections: the later entry wins.
                             Forced{"LastConnectionOfTheMode",
                                    "ETH",
                                    nullptr,
                                    {kVendor + "ETH", "Device.IP.Interface.4. op4 X_KOMBEX_COM_DefaultGateway=true",
                                     "Device.IP.Interface.2. op4 X_KOMBEX_COM_DefaultGateway=false"}},
                             Forced{"AlreadyTheDefaultsMode",
                                    "PTM",
                                    nullptr,
                                    {kVendor + "PTM"},
                                    "INFO",
                                    "Current default WAN is based on PTM. Hence no change in default WAN\n"},
                             Forced{"NoConnectionOfTheMode",
                                    "ATM",
                                    nullptr,
                                    {kVendor + "ATM"},
                                    "ERROR",
                                    "CPE doesn't have any WAN with WAN Mode ATM\n"},
                             Forced{"EmptyMode", "", nullptr, {kVendor}},
                             Forced{"NoDefaultWan",
                                    "ETH",
                                    [](DefWanGateway& f) {
                                        setIn(f, "Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "false");
                                    },
                                    {kVendor + "ETH"},
                                    "ERROR",
                                    "CPE doesn't have any default WAN\n"},
                             // The mode's last connection has no interface object: no object without a name.
                             Forced{"LastConnectionWithoutInterface",
                                    "ETH",
                                    [](DefWanGateway& f) { setIn(f, "Device.IP.Interface.4.", "Name", "eth2_0"); },
                                    {kVendor + "ETH"},
                                    "ERROR",
                                    "CPE doesn't have any WAN with WAN Mode ETH\n"}),
                         [](const ::testing::TestParamInfo<Forced>& i) { return std::string(i.param.name); });

TEST_F(DefWan, ForcedModeAppliedMovesTheDefaultInTheDatabase)
{
    EXPECT_EQ(notify(kForceDefWan, {{"def_wan_mode", "ETH"}}).result, 0);
    EXPECT_EQ(flag(2), "false");
    EXPECT_EQ(flag(4), "true");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "DefWANMode"), "ETH");
}

// The multi-WAN service moves the default within its group: the old default keeps its group
// metric, the new one gets metric 0.
TEST_F(DefWan, MultiWanRequestMovesTheDefaultWithinItsGroup)
{
    set("Device.IP.Interface.2.IPv4Address.1.", "X_KOMBEX_COM_Description", "PTM WAN, Proto: DHCP [MWAN1:member2]");
    recordEffects();
    auto out =
        notify(kMwanChange, {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan3"}, {"new_defwan_status", "Down"}});
    EXPECT_EQ(out.result, 0);
    expectGolden("mwan_request.txt", transcript());
    EXPECT_EQ(effects.at(0),
              "commit network: [delete network.wan1 -defaultroute] [set network.wan1 metric='12'] [delete network.wan3 "
              "-defaultroute] "
              "[set network.wan3 metric='0']");
    EXPECT_EQ(paramsOf(0).at(3), (std::pair<std::string, std::string>{"new_connname", "wan3"}));
    EXPECT_EQ(paramsOf(0).at(4), (std::pair<std::string, std::string>{"new_conn_ifname", "eth2"}));
    EXPECT_TRUE(has(ripConf(), "network eth2\n")) << ripConf();
    EXPECT_EQ(lines(out.reply),
              (std::vector<std::string>{"Device.Routing.RIP.InterfaceSetting.2. op4 Interface=eth2",
                                        "Device.IP.Interface.2. op4 X_KOMBEX_COM_DefaultGateway=false",
                                        "Device.IP.Interface.4. op4 X_KOMBEX_COM_DefaultGateway=true"}));
}

// The group is matched by its whole tag; a request that leads nowhere changes nothing.
struct MwanCase {
    const char* name;
    const char* description;  // of the current default's first address
    Params params;
    int result;
    const char* text = nullptr;  // the message that says why (DEBUG for result 0, ERROR otherwise)
};

class MultiWanRequest : public DefWanGateway, public ::testing::WithParamInterface<MwanCase> {};

TEST_P(MultiWanRequest, ChangesNothing)
{
    const MwanCase& c = GetParam();
    set("Device.IP.Interface.2.IPv4Address.1.", "X_KOMBEX_COM_Description", c.description);
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kMwanChange, c.params); });
    EXPECT_EQ(out.result, c.result);
    if (c.text != nullptr) {
        EXPECT_TRUE(logged(log, c.result == 0 ? "DEBUG" : "ERROR", "sl_handleMWANDefWANChangeReq", c.text)) << log;
    }
    expectNothingChanged(out, c.name);
}

const Params kToWan3 = {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan3"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiWanRequest,
    ::testing::Values(
        MwanCase{"NoTag", "PTM WAN, Proto: DHCP", kToWan3, 0,
                 "No need of changing default WAN as it is not part of MultiWAN\n"},
        MwanCase{"GroupThatBeginsAlike", "PTM WAN [MWAN12:member2]", kToWan3, 0},
        MwanCase{"GroupNameOutsideTheTag", "MWAN1 PTM WAN [MWAN2:member1]", kToWan3, 0},
        MwanCase{"NoGroupNamed", "PTM WAN [MWAN1:member2]", {{"new_defwan_connname", "wan3"}}, 0},
        MwanCase{"AlreadyTheDefault",
                 "PTM WAN [MWAN1:member2]",
                 {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan1"}},
                 0,
                 "Requested wan is already default wan; Ignoring default wan change request ...\n"},
        MwanCase{"MalformedTag", "PTM WAN [MWAN1:member2", kToWan3, -1,
                 "Invalid MultiWAN tag in description [PTM WAN [MWAN1:member2]; default WAN not changed\n"},
        MwanCase{
            "UnknownSection", "PTM WAN [MWAN1:member2]", {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan7"}}, -1},
        MwanCase{
            "UnfitSection", "PTM WAN [MWAN1:member2]", {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan3;x"}}, -1},
        MwanCase{"NoSection", "PTM WAN [MWAN1:member2]", {{"mwan_name", "MWAN1"}}, -1}),
    [](const ::testing::TestParamInfo<MwanCase>& i) { return std::string(i.param.name); });

// A list that cannot be made at any point ends the notification with every list released.
TEST_F(DefWan, EveryAllocationFailureReleasesItsLists)
{
    EXPECT_TRUE(everyAllocationFailure(kDefWanChange, {{"new_def_wan", "Ethernet"}, {"old_def_wan", "DSL"}}));
    EXPECT_TRUE(everyAllocationFailure(kForceDefWan, {{"def_wan_mode", "ETH"}}));
    set("Device.IP.Interface.2.IPv4Address.1.", "X_KOMBEX_COM_Description", "PTM WAN [MWAN1:member2]");
    EXPECT_TRUE(everyAllocationFailure(kMwanChange, {{"mwan_name", "MWAN1"}, {"new_defwan_connname", "wan3"}}));
}

}  // namespace
