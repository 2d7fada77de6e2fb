// The WAN connection modify through sl_network_handler: the default WAN moved on request and only
// then, a connection rewritten from its database image with the request laid over it (the
// notifications in order, the section through its writer), the refusals that leave everything
// as it was, and the LAN's unique local prefix.
#include <ostream>

#include "dolv.h"
#include "mirel.h"
#include "wan_fixture.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

class WanMod : public Wans {
public:
    using Wans::db;
    using Wans::lanPorts;
    using Wans::set;
    using Wans::staticWan;
    using Wans::twoWans;


    // A PPPoE WAN "pppoe-wan3" on eth1 (PPP interface 1 under IP interface 3), the default WAN.
    void pppoeWan()
    {
        writeFile("etc/config/network", std::string(kBaseNetwork) +
                                            "\n"
                                            "config interface 'wan3'\n"
                                            "\toption proto 'pppoe'\n"
                                            "\toption username 'jane@isp'\n"
                                            "\toption password 'old-secret'\n"
                                            "\toption service 'fiber'\n"
                                            "\toption metric '0'\n"
                                            "\toption ifname 'eth1'\n");
        set("Device.IP.", "InterfaceNumberOfEntries", "3");
        ipIface(3, "pppoe-wan3", "Device.PPP.Interface.1.", "true",
                {{"AddressingType", "X_KOMBEX_COM_PPPoE"}, {"X_KOMBEX_COM_Description", "ETH WAN, Proto: PPPoE"}},
                {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", "true"}, {"Status", "Up"}});
        db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Name", "pppoe-wan3"},
                                       {"LowerLayers", "Device.Ethernet.Link.2."}, {"Username", "jane@isp"},
                                       {"Password", "old-secret"}, {"LCPEcho", "30"}, {"LCPEchoRetry", "5"}});
        db("Device.PPP.Interface.1.PPPoE.", {{"ServiceName", "fiber"}, {"ACName", "bras1"}});
        link(2, "eth1", "Device.Ethernet.Interface.5.");
        wanEntry("pppoe-wan3", "wan3");
    }

    // What a request that must change nothing is compared with: the network file, the commits,
    // the notifications, the LED and the system API.
    struct Still {
        std::string network;
        size_t commits, notifications, led, mirel;
    };
    Still still() const
    {
        return {network(), host.uciCommits.size(), host.notifications.size(), dolv_stub_journalSize(),
                mirel_stub_journalSize()};
    }
    void expectStill(const Still& s) const
    {
        EXPECT_EQ(network(), s.network);
        EXPECT_EQ(host.uciCommits.size(), s.commits) << "a commit was made";
        EXPECT_EQ(host.notifications.size(), s.notifications) << "a notification was sent";
        EXPECT_EQ(dolv_stub_journalSize(), s.led) << "the LED was switched";
        EXPECT_EQ(mirel_stub_journalSize(), s.mirel) << "the system API was used";
    }
};


// ---- the default WAN ----

struct MoveCase {
    const char* name;  // golden file stem and test name
    const char* oldDescription;
    const char* asked;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class DefaultMove : public WanMod, public ::testing::WithParamInterface<MoveCase> {};

// eth1_wan4 becomes the default: both sections' route options, the change with the LED, RIP told,
// the reply's flags.
TEST_P(DefaultMove, BothSectionsAndTheChange)
{
    const MoveCase& c = GetParam();
    twoWans();
    set("Device.IP.Interface.3.IPv4Address.1.", "X_KOMBEX_COM_Description", c.oldDescription);
    timeline();
    Outcome out = request(SL_OP_MODIFY, {{"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", c.asked}}}});
    ASSERT_EQ(out.result, 0);
    expectGolden(std::string(c.name) + ".network", network());
    EXPECT_EQ(timeline(), (std::vector<std::string>{"led on eth1_wan4", "notify 89"}));
    EXPECT_EQ(notes(), (std::vector<std::string>{
                           "89 old_connname=awn1 old_conn_ifname=eth1_awn1 old_mappingobj=Device.IP.Interface.3. "
                           "new_connname=wan4 new_conn_ifname=eth1_wan4 new_mappingobj=Device.IP.Interface.4. "
                           "new_wanstatus=Up"}));
    EXPECT_EQ(dump(out.reply), (std::vector<std::string>{
                                   "Device.IP.Interface.4. 4 X_KOMBEX_COM_DefaultGateway=true",
                                   "Device.Routing.RIP.InterfaceSetting.2. 4 Interface=eth1_wan4",
                                   "Device.IP.Interface.3. 4 X_KOMBEX_COM_DefaultGateway=false"}));
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3.")->param("X_KOMBEX_COM_DefaultGateway")->value, "false");
    EXPECT_TRUE(qvtest::has(readFile("etc/quagga/ripd.conf"), "eth1_wan4")) << readFile("etc/quagga/ripd.conf");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultMove,
    ::testing::Values(MoveCase{"wanmod_default_moved", "ETH AutoWAN, Proto: DHCP", "TRUE"},
                      // The old default keeps its place in its multi-WAN group.
                      MoveCase{"wanmod_default_moved_multiwan", "ETH AutoWAN, Proto: DHCP [MWAN1:member2]", "1"}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

// Only "true" for an interface that is not the default moves it; the request's flags are answered
// as "true" or "false".
TEST_F(WanMod, NoMoveLeavesTheRoutesAlone)
{
    struct Case {
        const char* name;
        RequestObject obj;
        const char* answered;  // the flag in the reply, "<absent>" without one
    };
    const Case cases[] = {
        {"without the flag", {"Device.IP.Interface.4.", MOD, {{"MaxMTUSize", "1400"}}}, "<absent>"},
        {"false", {"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "FALSE"}}}, "false"},
        {"the default already", {"Device.IP.Interface.3.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "1"}}}, "true"},
        // The request interface and an address of it: the interface decides, the address waits.
        {"interface before its address", {"Device.IP.Interface.4.", MOD, {}}, "<absent>"},
    };
    twoWans();
    for (const Case& c : cases) {
        Still s = still();
        std::vector<RequestObject> objs = {c.obj};
        if (std::string(c.name) == "interface before its address")
            objs.push_back({"Device.IP.Interface.4.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.77"}}});
        Outcome out = request(SL_OP_MODIFY, objs);
        EXPECT_EQ(out.result, 0) << c.name;
        expectStill(s);
        EXPECT_EQ(qvtest::value(out.reply, c.obj.name, "X_KOMBEX_COM_DefaultGateway"), c.answered) << c.name;
        EXPECT_EQ(out.reply.size(), objs.size()) << c.name;
    }
}

// A new default without a section of its own is refused before the old one gives the route up.
TEST_F(WanMod, NewDefaultWithoutSectionRefused)
{
    twoWans();
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "ConnectionName", "gone");
    Snapshot before = snapshot();
    Outcome out = request(SL_OP_MODIFY, {{"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "true"}}}});
    EXPECT_EQ(out.result, -1);
    expectUnchanged(before);
}

// A host that does not take the route options' deletes: neither section is deleted with them, and
// the move is refused before anyone hears of it.
TEST_F(WanMod, RefusedRouteOptionDeleteKeepsBothSections)
{
    twoWans();
    const std::string before = network();
    refuseUciDel("option");
    timeline();
    Outcome out = request(SL_OP_MODIFY, {{"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "true"}}}});
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(network(), before);
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3.")->param("X_KOMBEX_COM_DefaultGateway")->value, "true");
}

// ---- the rewrite ----

struct RewriteCase {
    const char* name;  // golden file stem and test name
    void (*setup)(WanMod&);
    std::vector<RequestObject> objects;
    std::vector<std::string> timeline;
    std::vector<std::string> notes;
    std::string entry;  // the connection entry answered: "name k=v ..."
};
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

const char* const kStaticDown = "connname=wan3 conn_ifname=eth1 conntype=ETH mappingobj=Device.IP.Interface.3. "
                                "addrtype=Static defconn=%s family=IPv4 ipaddr=203.0.113.5 subnetmask=255.255.255.0";

std::string staticDown(const char* def)
{
    std::string s = kStaticDown;
    s.replace(s.find("%s"), 2, def);
    return s;
}

const std::string kStaticMod =
    "57 connname=wan3 old_conn_ifname=eth1 new_conn_ifname=eth1 conntype=ETH mappingobj=Device.IP.Interface.3. "
    "addrtype=Static";

const std::vector<RewriteCase>& rewriteCases()
{
    static const std::vector<RewriteCase> cases = {
        // The static default WAN gets a new address and gateway; it keeps the default route.
        {"wanmod_static_default", [](WanMod& f) { f.staticWan(true); },
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.9"}}},
          {"Device.Routing.Router.1.IPv4Forwarding.1.", MOD, {{"GatewayIPAddress", "203.0.113.254"}}}},
         {"dns 74", "notify 74", "led off", "notify 3", "notify 57"},
         {"74 " + staticDown("1"), "3 " + staticDown("1"), kStaticMod},
         "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 4 ConnectionName=eth1 UciSection=wan3 "
         "BaseInterfaceName=eth1"},
        // Another static WAN stays without the default route; a gateway of 0.0.0.0 is none.
        {"wanmod_static_no_gateway", [](WanMod& f) { f.staticWan(false); },
         {{"Device.Routing.Router.1.IPv4Forwarding.1.", MOD, {{"GatewayIPAddress", "0.0.0.0"}}}},
         {"dns 74", "notify 74", "notify 57"},
         {"74 " + staticDown("0"), kStaticMod},
         "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 4 ConnectionName=eth1 UciSection=wan3 "
         "BaseInterfaceName=eth1"},
        // A DHCP connection found through its DHCPv4 client.
        {"wanmod_dhcp_client",
         [](WanMod& f) {
             f.twoWans();
             f.db("Device.DHCPv4.Client.1.", {{"Enable", "true"}, {"Interface", "Device.IP.Interface.4."}});
         },
         {{"Device.DHCPv4.Client.1.", MOD, {{"Enable", "true"}}}},
         {"dns 74", "notify 74", "notify 57"},
         {"74 connname=wan4 conn_ifname=eth1_wan4 conntype=ETH mappingobj=Device.IP.Interface.4. addrtype=DHCP "
          "defconn=0 family=IPv4 ipaddr= subnetmask=",
          "57 connname=wan4 old_conn_ifname=eth1_wan4 new_conn_ifname=eth1_wan4 conntype=ETH "
          "mappingobj=Device.IP.Interface.4. addrtype=DHCP"},
         "Device.X_KOMBEX_COM_NwHardware.WANConnection.2. 4 ConnectionName=eth1_wan4 UciSection=wan4 "
         "BaseInterfaceName=eth1"},
        // A new PPPoE password: the session's other settings stay.
        {"wanmod_pppoe_password", [](WanMod& f) { f.pppoeWan(); },
         {{"Device.PPP.Interface.1.", MOD, {{"Password", "n3w-s3cret"}}}},
         {"dns 74", "notify 74", "led off", "notify 3", "notify 57"},
         {"74 connname=wan3 conn_ifname=pppoe-wan3 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=PPPoE "
          "defconn=1 family=IPv4 ipaddr= subnetmask=",
          "3 connname=wan3 conn_ifname=pppoe-wan3 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=PPPoE "
          "defconn=1 family=IPv4 ipaddr= subnetmask=",
          "57 connname=wan3 old_conn_ifname=pppoe-wan3 new_conn_ifname=pppoe-wan3 conntype=ETH "
          "mappingobj=Device.IP.Interface.3. addrtype=PPPoE"},
         "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 4 ConnectionName=pppoe-wan3 UciSection=wan3 "
         "BaseInterfaceName=eth1"},
        // The LAN's address: the bridge written again with its ports and its unique local prefix; the
        // DNS relay hears of the change before the host.
        {"wanmod_lan_address",
         [](WanMod& f) {
             f.lanPorts();
             f.db("Device.IPv6.", {{"Enable", "true"}});
             f.set("Device.IP.", "ULAPrefix", "fd00:1::/48");
         },
         {{"Device.IP.Interface.1.IPv4Address.1.", MOD, {{"IPAddress", "192.168.5.1"}}}},
         {"notify 1", "notify 137", "dns 90", "notify 90"},
         {"1 connname=lan conn_ifname=br-lan conntype=ETH mappingobj=Device.IP.Interface.1. addrtype=Static defconn=1 "
          "family=IPv4 ipaddr=192.168.1.1 subnetmask=255.255.255.0",
          "137 connname=lan conn_ifname=br-lan conntype=ETH mappingobj=Device.IP.Interface.1. addrtype=Static "
          "defconn=1 family=IPv4 ipaddr=192.168.1.1 subnetmask=255.255.255.0 BridgeMembers=eth0_1,eth0_2 "
          "BridgeType=LAN",
          "90 connname=lan old_conn_ifname=br-lan new_conn_ifname=br-lan conntype=ETH mappingobj=Device.IP.Interface.1. "
          "addrtype=Static old_ipaddr=192.168.1.1 old_subnetmask=255.255.255.0 new_ipaddr=192.168.5.1 "
          "new_subnetmask=255.255.255.0"},
         "Device.X_KOMBEX_COM_NwHardware.LANConnection.1. 4 ConnectionName=br-lan UciSection=lan BaseInterfaceName="},
    };
    return cases;
}

class Rewrites : public WanMod, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(Rewrites, SectionNotificationsAndEntry)
{
    const RewriteCase& c = GetParam();
    c.setup(*this);
    if (HasFatalFailure()) return;
    timeline();
    Outcome out = request(SL_OP_MODIFY, c.objects);
    ASSERT_EQ(out.result, 0);
    expectGolden(std::string(c.name) + ".network", network());
    EXPECT_EQ(timeline(), c.timeline);
    EXPECT_EQ(notes(), c.notes);
    std::vector<std::string> reply = dump(out.reply);
    ASSERT_EQ(reply.size(), c.objects.size() + 1);
    EXPECT_EQ(reply.back(), c.entry);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rewrites, ::testing::ValuesIn(rewriteCases()),
                         [](const ::testing::TestParamInfo<RewriteCase>& i) { return std::string(i.param.name); });

// The PPP password reaches the network file and nothing else.
TEST_F(WanMod, PasswordStaysOutOfLogs)
{
    pppoeWan();
    Outcome out;
    std::string log = logOf([&] { out = request(SL_OP_MODIFY, {{"Device.PPP.Interface.1.", MOD, {{"Password", "n3w-s3cret"}}}}); });
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(network(), "option password 'n3w-s3cret'")) << network();
    EXPECT_FALSE(qvtest::has(log, "n3w-s3cret")) << log;
    EXPECT_FALSE(qvtest::has(log, "old-secret")) << log;
}

// An address inside another interface's subnet: the error object, nothing written.
TEST_F(WanMod, ConflictingAddressRefused)
{
    staticWan(false);
    Snapshot before = snapshot();
    Outcome out = request(SL_OP_MODIFY, {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "192.168.1.77"}}}});
    EXPECT_EQ(out.result, -217);
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "Device.IP.Interface.3.IPv4Address.1.");
    ASSERT_EQ(out.reply[0].params.size(), 1u);
    EXPECT_EQ(out.reply[0].params[0],
              (std::pair<std::string, std::string>{"IPAddress", "Duplicate IP range; Please assign a different IP range."}));
    EXPECT_EQ(out.reply[0].paramIds[0], static_cast<uint32_t>(-217) & 0xFFFFu);
    expectUnchanged(before);
}

// Whatever refuses the rewrite refuses it before the section is removed.
TEST_F(WanMod, RefusedRewriteKeepsTheSection)
{
    struct Case {
        const char* name;
        std::vector<RequestObject> objects;
        void (*setup)(WanMod&);
        const char* log;
    };
    const Case cases[] = {
        {"invalid address",
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.300"}}}},
         nullptr,
         "Invalid IPv4 IP Address/SubnetMask"},
        {"invalid gateway",
         {{"Device.Routing.Router.1.IPv4Forwarding.1.", MOD, {{"GatewayIPAddress", "203.0.113"}}}},
         nullptr,
         "Invalid IPv4 Gateway IP Address"},
        {"no writer for the type",
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.9"}}}},
         [](WanMod& f) { f.set("Device.IP.Interface.3.IPv4Address.1.", "AddressingType", "X_KOMBEX_COM_Auto"); },
         "No rewrite for addressing type [X_KOMBEX_COM_Auto]; wan3 left as it is"},
        {"unfit section",
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.9"}}}},
         [](WanMod& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "UciSection", "wan 3"); },
         "Invalid UCI section name [wan 3]"},
        {"disabled link",
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.9"}}}},
         [](WanMod& f) { f.set("Device.Ethernet.Link.2.", "Enable", "false"); },
         "sl_getConnInfoFromDBConfig() returned failure, skipping modification of "
         "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."},
    };
    staticWan(false);
    for (const Case& c : cases) {
        if (c.setup != nullptr) c.setup(*this);
        Snapshot before = snapshot();
        Outcome out;
        std::string log = logOf([&] { out = request(SL_OP_MODIFY, c.objects); });
        EXPECT_EQ(out.result, -1) << c.name;
        EXPECT_FALSE(out.replaced) << c.name;
        expectUnchanged(before);
        EXPECT_TRUE(qvtest::has(log, c.log)) << c.name << "\n" << log;
        // Back to the connection as it was.
        set("Device.IP.Interface.3.IPv4Address.1.", "AddressingType", "Static");
        set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "UciSection", "wan3");
        set("Device.Ethernet.Link.2.", "Enable", "true");
    }
}

// A PPP interface no connection runs over changes the data model only.
TEST_F(WanMod, PPPInterfaceWithoutConnection)
{
    db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Username", "jane"}});
    Still s = still();
    Outcome out = request(SL_OP_MODIFY, {{"Device.PPP.Interface.1.", MOD, {{"Username", "joe"}}}});
    EXPECT_EQ(out.result, 0);
    expectStill(s);

    // Unless the interface table was not read whole: then the connection may be there unseen.
    set("Device.IP.", "InterfaceNumberOfEntries", "3");
    out = request(SL_OP_MODIFY, {{"Device.PPP.Interface.1.", MOD, {{"Username", "joe"}}}});
    EXPECT_EQ(out.result, -1);
    expectStill(s);
}

// ---- the unique local prefix ----

TEST_F(WanMod, ULAPrefix)
{
    struct Case {
        const char* name;
        const char* ipv6;
        const char* prefix;
        int result;
        bool written;
    };
    const Case cases[] = {
        {"set", "true", "fd12:3456::/48", 0, true},
        {"invalid", "true", "fd12::zz/48", -1, false},
        {"too long a length", "true", "fd12:3456::/129", -1, false},
        {"IPv6 off", "false", "fd12:3456::/48", 0, false},
    };
    db("Device.IPv6.", {{"Enable", "true"}});
    for (const Case& c : cases) {
        set("Device.IPv6.", "Enable", c.ipv6);
        const std::string before = network();
        const size_t commits = host.uciCommits.size();
        Outcome out = request(SL_OP_MODIFY, {{"Device.IP.", MOD, {{"ULAPrefix", c.prefix}}}});
        EXPECT_EQ(out.result, c.result) << c.name;
        if (c.written) {
            EXPECT_TRUE(qvtest::has(section("lan"), std::string("\toption ip6addr '") + c.prefix + "'")) << network();
        } else {
            EXPECT_EQ(network(), before) << c.name;
            EXPECT_EQ(host.uciCommits.size(), commits) << c.name;
        }
    }
}

// Whichever allocation fails, the modify leaves no block behind and ends in a failure or a full
// rewrite or move.
class ModAllocationFailure : public WanMod, public ::testing::WithParamInterface<int> {};

TEST_P(ModAllocationFailure, LeavesNothingBehind)
{
    std::vector<RequestObject> objs;
    if (GetParam() == 0) {
        twoWans();
        objs = {{"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "true"}}}};
    } else {
        pppoeWan();
        objs = {{"Device.PPP.Interface.1.", MOD, {{"Password", "n3w-s3cret"}}}};
    }
    EXPECT_TRUE(eachAllocationFails(objs, [&] { return GetParam() == 0 ? qvtest::has(section("wan4"), "metric '0'") : qvtest::has(network(), "n3w-s3cret"); }));
}

// Whichever single allocation fails, the default never moves half: a default WAN that could not
// be read is not "none", and an old default whose section could not be looked up still holds the
// route. After every attempt at most one WAN section carries the default route, and no announced
// move leaves the old default's section out.
TEST_F(WanMod, NoAllocationFailureMakesASecondDefault)
{
    twoWans();
    size_t seen = 0;
    const long runs = eachAllocationFailsOnce(
        {{"Device.IP.Interface.4.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "true"}}}}, [&](long n) {
            EXPECT_FALSE(qvtest::has(section("awn1"), "metric '0'") && qvtest::has(section("wan4"), "metric '0'"))
                << "allocation " << n << "\n" << network();
            const std::vector<std::string> all = notes();
            for (size_t k = seen; k < all.size(); k++) {
                if (all[k].rfind("89 ", 0) == 0) {
                    EXPECT_FALSE(qvtest::has(all[k], "old_connname= ")) << "allocation " << n << "\n" << all[k];
                }
            }
            seen = all.size();
        });
    EXPECT_GT(runs, 10);
    EXPECT_TRUE(qvtest::has(section("wan4"), "metric '0'")) << "the last run moves the default";
}

// The default WAN rewritten while one allocation fails: a default that could not be read leaves
// the section alone rather than writing it as a WAN without the default route.
TEST_F(WanMod, NoAllocationFailureRewritesTheDefaultAsAnother)
{
    twoWans();
    db("Device.DHCPv4.Client.1.", {{"Enable", "true"}, {"Interface", "Device.IP.Interface.3."}});
    // The runs cover the allocations from the connection's image to its section.
    const long runs = eachAllocationFailsOnce(
        {{"Device.DHCPv4.Client.1.", MOD, {{"Enable", "true"}}}},
        [&](long n) {
            EXPECT_FALSE(qvtest::has(section("awn1"), "defaultroute '0'")) << "allocation " << n << "\n"
                                                                              << section("awn1");
        },
        150, 450);
    EXPECT_GT(runs, 10);
    const std::vector<std::string> all = notes();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().rfind("57 connname=awn1 ", 0), 0u) << all.back();
}

// A WAN added as the new default while one allocation fails: the old default is found or the add
// is refused, so no run leaves two WAN sections with the default route. The runs cover the
// allocations from the interface checks to the protocol section (the whole range takes long).
TEST_F(WanMod, NoAllocationFailureAddsASecondDefault)
{
    twoWans();
    eachAllocationFailsOnce(
        dhcpWan(5, 4, true),
        [&](long n) {
            int defaults = 0;
            for (const char* s : {"awn1", "wan4", "wan5"}) defaults += qvtest::has(section(s), "metric '0'") ? 1 : 0;
            EXPECT_LE(defaults, 1) << "allocation " << n << "\n" << network();
        },
        150, 450);
    EXPECT_TRUE(qvtest::has(section("wan5"), "metric '0'")) << network();
}

INSTANTIATE_TEST_SUITE_P(Requests, ModAllocationFailure, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "DefaultMove" : "PPPoERewrite");
                         });

}  // namespace
