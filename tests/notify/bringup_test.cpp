// The bring-up of a registered group: WAN modes registered once with their default connection,
// vendor entries for upstream interfaces that lack one, and the stored connections brought up.
#include "notify_fixture.h"

namespace {

using namespace nt;
using qvtest::has;
using qvtest::param;

// One row of the table. For Atm, "ETH" is stored, "ATM" is reported, and `after` holds the whole
// list expected, "ETH,ATM", in both the reply and the database. `defaultConn` is compared with the
// result of `defaultConnCreated`, so false means that the reply does not hold exactly one pair of
// interface and entry.
struct ModeCase {
    const char* name;
    const char* mode;
    const char* registered;  // RegisteredWANModes before
    bool defaultConn;
    const char* after;
};

// The default connection is made by the WAN add: its IP interface and its connection entry come
// in the reply. The database lets it be made: an IP interface to count from and the PTM link.
class FirstMode : public Notify, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.");
        // The link sits on `kWanL1`, the same lower layer the parameterized test puts in its WAN
        // record, so the PTM row has a link to build its default connection on.
        db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}, {"LowerLayers", kWanL1}});
    }
    // Counts IP interfaces added with operation 1 and connection entries under any operation; both
    // counts must equal `calls`, so an interface without its entry, or a pair made twice, fails.
    bool defaultConnCreated(const Reply& reply, size_t calls = 1)
    {
        size_t n = 0, entries = 0;
        for (const auto& o : reply) {
            n += o.name == "Device.IP.Interface." && o.oper == 1u ? 1 : 0;
            // The name ends with a dot here, while `RegisteredMode::entries` matches the same
            // table without one. The two helpers therefore pick up different reply objects, and
            // neither can stand in for the other.
            entries += o.name == "Device.X_KOMBEX_COM_NwHardware.WANConnection." ? 1 : 0;
        }
        return n == calls && entries == calls;
    }
};

TEST_P(FirstMode, RegistersTheModeAndCreatesItsDefaultConnection)
{
    const ModeCase& c = GetParam();
    inventory({{"RegisteredWANModes", c.registered}, {"WANConnectionNumberOfEntries", "1"}});
    // This stored connection gives the last two checks something to catch: if the first
    // registration brought it up, `sl_initConn` would show in the log and 'wan1' in the network
    // file.
    wanConn(1, "eth1", "wan1", "eth1");
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kRegistration, wanRecord(c.mode, "eth1", kWanL1)); });
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(defaultConnCreated(out.reply), c.defaultConn);
    // Stops the test here on an empty reply, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(out.reply.empty());
    EXPECT_EQ(out.reply.back().name, "Device.X_KOMBEX_COM_NwHardware.");
    // The whole parameter list is compared, so the closing object may carry nothing besides the
    // mode list.
    EXPECT_EQ(out.reply.back().params, (Params{{"RegisteredWANModes", c.after}}));
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "RegisteredWANModes"), c.after);
    // The mode's stored connections wait for its next registration.
    EXPECT_FALSE(has(log, "libquorvel{sl_initConn, ")) << log;
    EXPECT_FALSE(has(network(), "'wan1'"));
}

// In PartOfAnotherMode, "TM" occurs inside the stored "PTM"; a plain substring search would take
// it as registered and skip both the append and the default connection. The last argument turns
// each row's name into the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, FirstMode,
                         ::testing::Values(ModeCase{"Ptm", "PTM", "", true, "PTM"},
                                           ModeCase{"Atm", "ATM", "ETH", false, "ETH,ATM"},
                                           ModeCase{"Pon", "PON", "ETH", false, "ETH,PON"},
                                           // Whole items: "ETH" is not registered by "ETH2".
                                           ModeCase{"InsideAnotherMode", "ETH", "ETH2", true, "ETH2,ETH"},
                                           ModeCase{"PartOfAnotherMode", "TM", "PTM", true, "PTM,TM"}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// Both records travel in one notification, so the second must see the mode the first has just
// registered: one default connection and one "PTM", not "PTM,PTM". As a plain `TEST_F` on a
// parameterized fixture, this body must not call `GetParam()`.
TEST_F(FirstMode, ASecondGroupOfTheModeFindsItRegistered)
{
    inventory();
    auto out = notify(kRegistration, wanRecord("PTM", "ptm0", "Device.DSL.Line.1.") +
                                         wanRecord("PTM", "ptm1", "Device.DSL.Line.2."));
    EXPECT_TRUE(defaultConnCreated(out.reply, 1));
    EXPECT_EQ(qvtest::all(out.reply, "Device.X_KOMBEX_COM_NwHardware."), (Params{{"RegisteredWANModes", "PTM"}}));
}

TEST_F(Notify, AFullModeListIsNotCut)
{
    // Appending ",ETH" to these 127 characters would need 131. The registration is refused as a
    // whole: result -1, no mode list in the reply and the stored value unchanged.
    const std::string full(127, 'M');
    inventory({{"RegisteredWANModes", full}});
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1)); });
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(has(log, "[CRITICAL] libquorvel{sl_bringConnections, ")) << log;
    EXPECT_TRUE(has(log, "Error[-1] : ,ETH")) << log;
    EXPECT_EQ(qvtest::find(out.reply, "Device.X_KOMBEX_COM_NwHardware."), nullptr);
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "RegisteredWANModes"), full);
}

// A registered mode whose group changed: the stored connections come up, and upstream interfaces
// over the group that have no vendor entry get one first.
class RegisteredMode : public Notify {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        // Both modes are already listed, so a registration here takes the path for stored
        // connections. The entry count of 1 matches the single `wanConn` below, which is why a
        // created entry becomes number 2.
        inventory({{"WANGroupNumberOfEntries", "2"}, {"RegisteredWANModes", "ETH,PTM"},
                   {"WANConnectionNumberOfEntries", "1"}});
        storedWan(1, "ETH", "eth1", kWanL1, {{"LinkEnable", "false"}});
        storedWan(2, "PTM", "ptm0", "Device.DSL.Line.1.");
        wanConn(1, "eth1", "wan1", "eth1");
        db("Device.IP.", {{"InterfaceNumberOfEntries", "0"}});
    }
    // Numbers the Ethernet links and doubles as the stored interface count. The IP instance is
    // passed apart from it because it may be an alias: "cpe-wan" added second sits on link 2 and
    // raises the count to 2.
    int ipCount = 0;
    // An upstream (or not) DHCP interface over its own Ethernet link.
    void iface(const std::string& inst, const char* name, const char* l1, const char* upstream = "true")
    {
        ipCount++;
        const std::string linkPath = "Device.Ethernet.Link." + std::to_string(ipCount) + ".";
        db(linkPath, {{"Enable", "true"}, {"Name", name}, {"LowerLayers", l1}});
        const std::string path = "Device.IP.Interface." + inst + ".";
        db(path, {{"Enable", "true"}, {"Name", name}, {"LowerLayers", linkPath}, {"X_KOMBEX_COM_UpStream", upstream},
                  {"IPv4AddressNumberOfEntries", "1"}});
        // The addressing type set here is what the created entry reports as its `AddressType`,
        // "DHCP".
        db(path + "IPv4Address.1.", {{"Enable", "true"}, {"AddressingType", "DHCP"}});
        set("Device.IP.", "InterfaceNumberOfEntries", std::to_string(ipCount));
    }
    // The pointers refer into `r`, so the reply must outlive the returned vector.
    std::vector<const ReplyObj*> entries(const Reply& r)
    {
        std::vector<const ReplyObj*> out;
        for (const auto& o : r)
            if (o.name == "Device.X_KOMBEX_COM_NwHardware.WANConnection") out.push_back(&o);
        return out;
    }
};

TEST_F(RegisteredMode, CreatesMissingEntriesAndBringsThemUp)
{
    // Already covered by the stored entry 'wan1', so it must not get a second one.
    iface("1", "eth1", kWanL1);
    iface("2", "eth1_down", kWanL1, "false");  // not upstream: no entry
    // The one interface that meets every condition: upstream, over the group's hardware and
    // without an entry. Its instance, 3, matches the section name 'wan3'.
    iface("3", "eth1_wan3", kWanL1);
    iface("4", "br-lan", kLanL1, "false");
    iface("5", "eth3", "Device.Ethernet.Interface.6.");
    auto out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1));
    EXPECT_EQ(out.result, 0);
    auto e = entries(out.reply);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->oper, 1u);
    EXPECT_EQ(e[0]->params, (Params{{"ConnectionName", "eth1_wan3"}, {"UciSection", "wan3"},
                                    {"BaseInterfaceName", "eth1"}, {"ConnInterfaceName", "eth1_wan3"},
                                    {"ConnMode", "ETH"}, {"AddressType", "DHCP"}}));
    // Both connections of the group are brought up in the same call.
    const std::string net = network();
    EXPECT_TRUE(has(net, "config interface 'wan1'")) << net;
    EXPECT_TRUE(has(net, "config interface 'wan3'")) << net;
    EXPECT_FALSE(has(net, "'wan2'")) << net;
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "UciSection"), "wan3");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries"), "2");
}

TEST_F(RegisteredMode, ADslGroupStandsForItsFirstPtmLink)
{
    db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}, {"LowerLayers", "Device.DSL.Channel.1."}});
    // "Device.PTM.Link.1" without its final dot is also the start of "Device.PTM.Link.10.", so a
    // match that drops the dot would wrongly give `ptm9_wan3` an entry too.
    db("Device.PTM.Link.10.", {{"Enable", "true"}, {"Name", "ptm9"}, {"LowerLayers", "Device.DSL.Channel.2."}});
    iface("1", "eth1", kWanL1);
    iface("2", "ptm0_wan2", "Device.PTM.Link.1.");
    iface("3", "ptm9_wan3", "Device.PTM.Link.10.");
    auto out = notify(kRegistration, wanRecord("PTM", "ptm0", "Device.DSL.Line.1.", {{"Protos", "PPPoE"}}));
    auto e = entries(out.reply);
    ASSERT_EQ(e.size(), 1u) << "Device.PTM.Link.10. is not under Device.PTM.Link.1";
    EXPECT_EQ(param(e[0], "ConnectionName"), "ptm0_wan2");
    EXPECT_EQ(param(e[0], "BaseInterfaceName"), "ptm0");
    EXPECT_EQ(param(e[0], "ConnMode"), "PTM");
}

TEST_F(RegisteredMode, AnInterfaceNamedByItsAliasGetsNoSection)
{
    iface("1", "eth1", kWanL1);
    // The alias holds no instance number to name a section by. It is skipped with a log message
    // and the walk goes on, so the interface after it still gets 'wan3'.
    iface("cpe-wan", "eth1_x", kWanL1);
    iface("3", "eth1_wan3", kWanL1);
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1)); });
    EXPECT_TRUE(has(log, "Object instance not found in IP Interface Object Name [Device.IP.Interface.cpe-wan.]"))
        << log;
    auto e = entries(out.reply);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(param(e[0], "UciSection"), "wan3");
    // Catches a section name built from -1 as the instance number.
    EXPECT_FALSE(has(network(), "wan-1"));
}

TEST_F(RegisteredMode, AWalkThatFailsStopsTheEntries)
{
    // The interface over hardware no group stands for comes first: the later one gets no entry.
    iface("1", "eth1", kWanL1);
    // Its place before `eth1_wan3` matters: that interface would qualify for an entry by itself,
    // so an empty result shows that the walk stopped here and did not just skip one interface.
    iface("2", "eth9", "Device.Ethernet.Interface.9.");
    iface("3", "eth1_wan3", kWanL1);
    qvtest::Outcome out;
    std::string log = logOf([&] { out = notify(kRegistration, wanRecord("ETH", "eth1", kWanL1)); });
    EXPECT_TRUE(has(log, "[ERROR] libquorvel{sl_createMissingVendorObjs, ")) << log;
    EXPECT_TRUE(has(log, "sl_getInitConnInfoFromDBConfig failed")) << log;
    EXPECT_TRUE(entries(out.reply).empty());
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries"), "1");
    // The group's stored connection still comes up.
    EXPECT_TRUE(has(network(), "config interface 'wan1'")) << network();
}

}  // namespace
