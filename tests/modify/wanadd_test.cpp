// Web WAN adds through sl_network_handler: the network file (golden), the notifications in order,
// the commands, the interim calls and the reply, applied to the host's database as the daemon does.
#include <algorithm>
#include <ostream>

#include "dolv.h"
#include "mirel.h"
#include "modify_fixture.h"

namespace {
using namespace modtest;
using qvtest::find;
using qvtest::Outcome;
using qvtest::param;
using qvtest::value;

class WanAdd : public Gateway {
public:
    using Gateway::db;
    using Gateway::defaultWan;
    using Gateway::set;
    using Gateway::writeFile;

    // RIP was told of the new default WAN: ripd.conf rewritten for it, quagga signalled, and the
    // name recorded in the WAN side's interface setting through the reply; or nothing of it.
    void expectRipTold(const Outcome& out, const char* wan)
    {
        const std::string setting = "Device.Routing.RIP.InterfaceSetting.2.";
        if (wan == nullptr) {
            EXPECT_EQ(find(out.reply, setting), nullptr);
            EXPECT_EQ(quaggaSignals(), 0);
            return;
        }
        EXPECT_EQ(value(out.reply, setting, "Interface"), wan);
        EXPECT_TRUE(qvtest::has(ripdConf(), "network " + std::string(wan) + "\n!\ninterface " + wan + "\n"))
            << ripdConf();
        EXPECT_EQ(quaggaSignals(), 1);
        if (out.result >= 0) {
            EXPECT_EQ(pravex::findObject(host, setting)->param("Interface")->value, wan) << "the reply was applied";
        }
    }
};

struct AddCase {
    const char* name;  // golden file stem; also the test name
    void (*setup)(WanAdd&);
    std::vector<RequestObject> objects;
    std::vector<uint32_t> notifications;
    std::vector<std::string> commands;
    const char* ripWan;  // the new default WAN that RIP was told of; nullptr: none
    std::vector<std::string> services;  // as Gateway::services() sees them
    // Reply values: object name, parameter, value ("<absent>" when it must not be there).
    std::vector<std::vector<std::string>> reply;
    // Reads of the hardware inventory: one for the add, one more where a step takes no list (the
    // old default's section lookup, the VLAN event's mode lookup).
    long inventoryReads = 1;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

std::vector<RequestObject> staticWan()
{
    return {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.IP.Interface.3.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"X_KOMBEX_COM_DefaultGateway", "1"}}},
            {"Device.IP.Interface.3.IPv4Address.1.", ADD,
             {{"Enable", "true"}, {"IPAddress", "203.0.113.5"}, {"SubnetMask", "255.255.255.0"}}},
            {"Device.Routing.Router.1.IPv4Forwarding.1.", ADD,
             {{"Enable", "true"}, {"GatewayIPAddress", "203.0.113.1"}, {"Interface", "Device.IP.Interface.3."}}},
            {"Device.DNS.Client.Server.1.", ADD, {{"DNSServer", "8.8.8.8"}, {"Interface", "Device.IP.Interface.3."}}},
            {"Device.DNS.Client.Server.2.", ADD,
             {{"DNSServer", "2001:db8::53"}, {"Interface", "Device.IP.Interface.3."}}}};
}

std::vector<RequestObject> pppoeWan()
{
    return {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.PPP.Interface.1.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"Username", "jane@isp"},
              {"Password", "s3cr3t-pw"}}},
            {"Device.PPP.Interface.1.PPPoE.", ADD, {{"ServiceName", "fiber"}, {"ACName", "bras1"}}},
            {"Device.IP.Interface.3.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.PPP.Interface.1."}, {"X_KOMBEX_COM_DefaultGateway", "true"}}}};
}

// A PPPoA link: ATM link 1 ("nas0") of an ATM WAN group.
void pppoaSetup(WanAdd& f)
{
    f.set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
    f.db("Device.X_KOMBEX_COM_NwHardware.WANGroup.2.",
         {{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ATM"}, {"L1ObjectName", "Device.DSL.Channel.1."}});
    f.db("Device.ATM.", {{"LinkNumberOfEntries", "1"}});
    f.db("Device.ATM.Link.1.", {{"Enable", "true"}, {"Name", "nas0"}, {"LinkType", "PPPoA"},
                                {"DestinationAddress", "8/35"}, {"Encapsulation", "VCMUX"},
                                {"LowerLayers", "Device.DSL.Channel.1."}});
}

std::vector<RequestObject> pppoaWan()
{
    std::vector<RequestObject> objs = pppoeWan();
    objs.erase(objs.begin() + 2);  // no PPPoE settings
    objs[0].params[1].second = "Device.ATM.Link.1.";
    return objs;
}

// A bridged WAN: eth1 joins LAN bridge br-lan1 over a MACVLAN device, with the dummy VLAN eth1 needs.
void bridgedSetup(WanAdd& f)
{
    f.writeFile("etc/config/network", std::string(kBaseNetwork) +
                                          "\n"
                                          "config interface 'lan1'\n"
                                          "\toption type 'bridge'\n"
                                          "\toption proto 'static'\n"
                                          "\toption ipaddr '192.168.2.1'\n"
                                          "\toption netmask '255.255.255.0'\n"
                                          "\toption bridge_empty '1'\n");
    f.set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "MACVLAN", "true");
    f.set("Device.IP.", "InterfaceNumberOfEntries", "3");
    f.db("Device.IP.Interface.4.", {{"Enable", "true"}, {"Name", "br-lan1"}});
    f.db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-lan1"}, {"X_KOMBEX_COM_BridgeType", "LAN"},
                                       {"PortNumberOfEntries", "2"}});
    f.db("Device.Bridging.Bridge.2.Port.1.", {{"Enable", "true"}, {"Name", "br-lan1"}, {"ManagementPort", "true"}});
    // The bridge already holds the LAN port eth0_2.
    f.set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "2");
    f.db("Device.X_KOMBEX_COM_NwHardware.LANGroup.2.", {{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"},
                                                        {"InterfaceName", "eth0_2"},
                                                        {"L1ObjectName", "Device.Ethernet.Interface.2."}});
    f.db("Device.Bridging.Bridge.2.Port.3.",
         {{"Enable", "true"}, {"Name", "eth0_2"}, {"LowerLayers", "Device.Ethernet.Interface.2."}});
    ASSERT_EQ(dolv_stub_configure(R"({"vlans":{"eth1":{"vlan":4000}}})"), 0);
}

std::vector<RequestObject> bridgedWan()
{
    return {{"Device.Bridging.Bridge.2.Port.2.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Bridging.Bridge.2.Port.2."}}},
            {"Device.IP.Interface.5.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}}};
}

const std::vector<AddCase>& addCases()
{
    static const std::vector<AddCase> cases = {
        {"dhcp_first_default", nullptr, dhcpWan(3, 2, true), {55, 89}, {},
         "eth1", {"ripd_modify 0"},
         {{"Device.IP.Interface.3.", "Name", "eth1"},
          {"Device.IP.Interface.3.", "Status", "Down"},
          {"Device.IP.Interface.3.", "X_KOMBEX_COM_UpStream", "true"},
          {"Device.IP.Interface.3.", "X_KOMBEX_COM_DefaultGateway", "true"},
          {"Device.Ethernet.Link.2.", "Name", "eth1"},
          {"Device.IP.Interface.3.IPv4Address", "AddressingType", "DHCP"},
          {"Device.IP.Interface.3.IPv4Address", "X_KOMBEX_COM_Description", "ETH WAN, Proto: DHCP"},
          {"Device.Routing.Router.1.IPv4Forwarding.", "Interface", "Device.IP.Interface.3."},
          {"Device.Routing.Router.1.IPv4Forwarding.", "StaticRoute", "false"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "UciSection", "wan3"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnectionName", "eth1"}}},
        {"dhcp_vlan_replaces_multiwan_default",
         [](WanAdd& f) { f.defaultWan("ETH WAN, Proto: DHCP [MWAN1:member2]"); },
         dhcpWan(4, 3, true, "100"), {114, 55, 89}, {"route del default dev eth1"},
         "eth1.100", {"ripd_modify 0"},
         {{"Device.Ethernet.VLANTermination.1.", "Name", "eth1.100"},
          {"Device.IP.Interface.4.", "Name", "eth1.100"},
          {"Device.IP.Interface.3.", "X_KOMBEX_COM_DefaultGateway", "false"},
          {"Device.IP.Interface.4.IPv4Address", "X_KOMBEX_COM_Description", "ETH WAN, Proto: DHCP, VLAN: 100"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnInterfaceName", "eth1.100"}},
         2},
        {"static_with_dns", nullptr, staticWan(), {55, 89, 91}, {},
         "eth1", {"dns_modify", "ripd_modify 0"},
         {{"Device.IP.Interface.3.IPv4Address.1.", "AddressingType", "Static"},
          {"Device.IP.Interface.3.IPv4Address.1.", "X_KOMBEX_COM_Description", "ETH WAN, Proto: Static"},
          {"Device.Routing.Router.1.IPv4Forwarding.1.", "StaticRoute", "false"},
          // A static connection brings its own forwarding entry and address object.
          {"Device.Routing.Router.1.IPv4Forwarding.", "Interface", "<absent>"},
          {"Device.IP.Interface.3.IPv4Address", "AddressingType", "<absent>"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "AddressType", "Static"}}},
        {"pppoe_lcp_echo", nullptr, pppoeWan(), {55, 89}, {}, "pppoe-wan3", {"ripd_modify 0"},
         {{"Device.PPP.Interface.1.", "Name", "pppoe-wan3"},
          {"Device.PPP.Interface.1.", "LCPEcho", "30"},
          {"Device.PPP.Interface.1.", "LCPEchoRetry", "5"},
          {"Device.IP.Interface.3.", "Name", "pppoe-wan3"},
          {"Device.IP.Interface.3.IPv4Address", "AddressingType", "X_KOMBEX_COM_PPPoE"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnectionName", "pppoe-wan3"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "UciSection", "wan3"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnInterfaceName", "eth1"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "AddressType", "PPPoE"}}},
        {"bridged_dummy_vlan", bridgedSetup, bridgedWan(), {114, 102}, {}, nullptr, {"ripd_modify 0"},
         {{"Device.Bridging.Bridge.2.Port.2.", "Name", "eth1_wan5"},
          {"Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeMembers", "eth0_2,eth1_wan5"},
          {"Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType", "WANBridge"},
          {"Device.IP.Interface.4.IPv4Address.1.", "IPAddress", "0.0.0.0"},
          {"Device.IP.Interface.5.", "X_KOMBEX_COM_DefaultGateway", "false"},
          {"Device.IP.Interface.5.IPv4Address", "AddressingType", "X_KOMBEX_COM_Bridged"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "AddressType", "Bridged"}},
         2},
        // No interface of its own: the ATM link carries the PPP session.
        {"pppoa", pppoaSetup, pppoaWan(), {55, 89}, {}, "pppoa-wan3", {"ripd_modify 0"},
         {{"Device.Ethernet.Link.2.", "Name", "pppoa-wan3"},
          {"Device.IP.Interface.3.", "Name", "pppoa-wan3"},
          {"Device.IP.Interface.3.IPv4Address", "AddressingType", "X_KOMBEX_COM_PPPoA"},
          {"Device.IP.Interface.3.IPv4Address", "X_KOMBEX_COM_Description", "ATM WAN, Proto: PPPoA"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnectionName", "pppoa-wan3"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "ConnInterfaceName", ""},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "BaseInterfaceName", "nas0"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "AddressType", "PPPoA"}}},
        {"dhcp_not_default", nullptr, dhcpWan(3, 2, false), {55}, {}, nullptr, {"ripd_modify 0"},
         {{"Device.IP.Interface.3.", "X_KOMBEX_COM_DefaultGateway", "false"},
          {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", "UciSection", "wan3"}}},
    };
    return cases;
}

class WanAddCases : public WanAdd, public ::testing::WithParamInterface<AddCase> {};

TEST_P(WanAddCases, WritesAnnouncesAndAnswers)
{
    const AddCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    if (HasFatalFailure()) return;
    const size_t readsBefore = host.dbReads.size();
    Outcome out = request(SL_OP_MODIFY, c.objects);
    ASSERT_EQ(out.result, 0);
    // The hardware inventory is read once for the whole add, not once by each step that needs it.
    EXPECT_EQ(std::count(host.dbReads.begin() + static_cast<long>(readsBefore), host.dbReads.end(),
                         "Device.X_KOMBEX_COM_NwHardware. 4"),
              c.inventoryReads);
    expectGolden(std::string(c.name) + ".network", network());
    EXPECT_EQ(notifyIds(), c.notifications);
    EXPECT_EQ(commands(), c.commands);
    EXPECT_EQ(services(), c.services);
    expectRipTold(out, c.ripWan);
    EXPECT_FALSE(out.replaced);
    // Every object the request added is answered as MODIFY; the new WAN connection entry is added.
    for (const RequestObject& ro : c.objects) {
        const qvtest::ReplyObj* o = find(out.reply, ro.name);
        ASSERT_NE(o, nullptr) << ro.name;
        EXPECT_EQ(o->oper, MOD) << ro.name;
    }
    const qvtest::ReplyObj* conn = find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection.");
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->oper, ADD);
    for (const auto& r : c.reply) EXPECT_EQ(value(out.reply, r[0], r[1]), r[2]) << r[0] << " " << r[1];
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    EXPECT_NE(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, WanAddCases, ::testing::ValuesIn(addCases()),
                         [](const ::testing::TestParamInfo<AddCase>& i) { return std::string(i.param.name); });

// The connection-add and default-WAN notifications carry their parameters in this order.
TEST_F(WanAdd, NotificationParametersInOrder)
{
    defaultWan();
    ASSERT_EQ(request(SL_OP_MODIFY, dhcpWan(4, 3, true, "7")).result, 0);
    ASSERT_EQ(notifyIds(), (std::vector<uint32_t>{114, 55, 89}));
    EXPECT_EQ(paramsOf(1), (Params{{"connname", "wan4"},
                                  {"conn_ifname", "eth1.7"},
                                  {"default_wan", "1"},
                                  {"conntype", "ETH"},
                                  {"mappingobj", "Device.IP.Interface.4."},
                                  {"addrtype", "DHCP"}}));
    EXPECT_EQ(paramsOf(2), (Params{{"old_connname", "wan1"},
                                  {"old_conn_ifname", "eth1"},
                                  {"old_mappingobj", "Device.IP.Interface.3."},
                                  {"new_connname", "wan4"},
                                  {"new_conn_ifname", "eth1.7"},
                                  {"new_mappingobj", "Device.IP.Interface.4."},
                                  {"new_wanstatus", ""}}));
    // No multi-WAN tag: the old default gives up the default route.
    EXPECT_TRUE(qvtest::has(network(), "config interface 'wan1'\n\toption proto 'dhcp'\n\toption ifname 'eth1'\n"
                                       "\toption defaultroute '0'\n"))
        << network();
}

TEST_F(WanAdd, FirstDefaultAnnouncesEmptyOldValues)
{
    ASSERT_EQ(request(SL_OP_MODIFY, dhcpWan(3, 2, true)).result, 0);
    ASSERT_EQ(notifyIds(), (std::vector<uint32_t>{55, 89}));
    Params p = paramsOf(1);
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], (std::pair<std::string, std::string>{"old_connname", ""}));
    EXPECT_EQ(p[1], (std::pair<std::string, std::string>{"old_conn_ifname", ""}));
    EXPECT_EQ(p[2], (std::pair<std::string, std::string>{"old_mappingobj", ""}));
    EXPECT_EQ(p[3].second, "wan3");
}

// The PPP password reaches the network file and nothing else: no log line, no standard output.
TEST_F(WanAdd, PasswordStaysOutOfLogs)
{
    Outcome out;
    std::string log = logOf([&] { out = request(SL_OP_MODIFY, pppoeWan()); });
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(network(), "option password 's3cr3t-pw'")) << network();
    EXPECT_FALSE(qvtest::has(log, "s3cr3t-pw")) << log;
}

// With the new connection's link down nothing of it is set; the old default still gives up the
// default route, section keys and all.
TEST_F(WanAdd, OldDefaultDemotedWhileNewLinkIsDown)
{
    defaultWan("ETH WAN, Proto: DHCP [MWAN2:member1]");
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "LinkEnable", "false");
    ASSERT_EQ(request(SL_OP_MODIFY, dhcpWan(4, 3, true, "7")).result, 0);
    EXPECT_TRUE(qvtest::has(network(), "config interface 'wan1'\n\toption proto 'dhcp'\n\toption ifname 'eth1'\n"
                                       "\toption metric '21'\n"))
        << network();
    EXPECT_FALSE(qvtest::has(network(), "wan4")) << network();
    for (const auto& c : host.uciCommits) EXPECT_EQ(c.result, 0) << c.package;
}

// The old default's route goes only through a name fit for a command line; a failed removal makes
// the answer -1 but the connection is added and the reply complete.
struct RouteDelCase {
    const char* name;
    const char* oldName;
    const char* script;
    int result;
    std::vector<std::string> commands;
};
void PrintTo(const RouteDelCase& c, std::ostream* os) { *os << c.name; }

class RouteDel : public WanAdd, public ::testing::WithParamInterface<RouteDelCase> {};

TEST_P(RouteDel, OldDefaultRouteRemoval)
{
    const RouteDelCase& c = GetParam();
    defaultWan();
    set("Device.IP.Interface.3.", "Name", c.oldName);
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", c.oldName);
    if (c.script != nullptr) {
        ASSERT_EQ(mirel_stub_configure(c.script), 0);
    }
    Outcome out = request(SL_OP_MODIFY, dhcpWan(4, 3, true, "7"));
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(commands(), c.commands);
    EXPECT_NE(find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection."), nullptr);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114, 55, 89}));
    // The RIP service hears of the new default; its modify runs only after a result of 0.
    expectRipTold(out, "eth1.7");
    EXPECT_EQ(services(), c.result == 0 ? std::vector<std::string>{"ripd_modify 0"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteDel,
    ::testing::Values(
        RouteDelCase{"Removed", "eth1", nullptr, 0, {"route del default dev eth1"}},
        RouteDelCase{"Exit127IsSuccess", "eth1", R"({"commands":[{"prefix":"route del","status":127}]})", 0,
                     {"route del default dev eth1"}},
        RouteDelCase{"Exit128Fails", "eth1", R"({"commands":[{"prefix":"route del","status":128}]})", -1,
                     {"route del default dev eth1"}},
        RouteDelCase{"NotRunnable", "eth1", R"({"commands":[{"prefix":"route del","run":-1}]})", -1,
                     {"route del default dev eth1"}},
        RouteDelCase{"UnfitName", "eth1;reboot", nullptr, -1, {}}),
    [](const ::testing::TestParamInfo<RouteDelCase>& i) { return std::string(i.param.name); });

// Reply values the library fills itself carry the flag 0x400.
TEST_F(WanAdd, OwnReplyValuesFlagged)
{
    Outcome out = request(SL_OP_MODIFY, dhcpWan(3, 2, true));
    ASSERT_EQ(out.result, 0);
    auto flagOf = [&](const std::string& obj, const std::string& name) -> int {
        const qvtest::ReplyObj* o = find(out.reply, obj);
        if (o == nullptr) return -1;
        for (size_t i = 0; i < o->params.size(); i++)
            if (o->params[i].first == name) return static_cast<int>(o->paramFlags[i]);
        return -1;
    };
    EXPECT_EQ(flagOf("Device.IP.Interface.3.", "Status"), 0x400);
    EXPECT_EQ(flagOf("Device.IP.Interface.3.", "Enable"), 0x400);
    EXPECT_EQ(flagOf("Device.IP.Interface.3.", "Name"), 0);
    EXPECT_EQ(flagOf("Device.IP.Interface.3.IPv4Address", "IPAddress"), 0x400);
    EXPECT_EQ(flagOf("Device.Routing.Router.1.IPv4Forwarding.", "GatewayIPAddress"), 0x400);
    EXPECT_EQ(flagOf("Device.Routing.Router.1.IPv4Forwarding.", "StaticRoute"), 0);
}

// An IPv6 connection that is not static gets an IPv6 address object and the IPv6 add notification.
TEST_F(WanAdd, IPv6ConnectionGetsItsAddressObject)
{
    auto objs = dhcpWan(3, 2, false);
    objs[1].params.emplace_back("IPv6Enable", "TRUE");
    Outcome out = request(SL_OP_MODIFY, objs);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{55, 122}));
    EXPECT_EQ(value(out.reply, "Device.IP.Interface.3.IPv6Address", "Status"), "Disabled");
    EXPECT_EQ(value(out.reply, "Device.IP.Interface.3.IPv6Address", "IPAddress"), "");
}

}  // namespace

namespace {

// Whichever allocation fails, the WAN add leaves no block behind and answers a failure or a full add.
// Every allocation of the checks and the interfaces fails once; in the reply, where every object
// and value is one allocation of the same kind, every eleventh.
class AllocationFailure : public WanAdd, public ::testing::WithParamInterface<int> {};

TEST_P(AllocationFailure, LeavesNothingBehind)
{
    defaultWan("ETH WAN, Proto: DHCP [MWAN1:member2]");
    bridgedSetup(*this);
    const std::vector<std::vector<RequestObject>> requests = {dhcpWan(4, 3, true, "100"), staticWan(), bridgedWan()};
    const std::vector<RequestObject>& objs = requests[static_cast<size_t>(GetParam())];
    bool succeeded = false;
    for (long n = 0; n < 3000 && !succeeded; n += n < 80 ? 1 : 11) {
        std::string err;
        const long before = varn_liveBlocks();
        SlData sd{};
        sd.unSlId = 1;
        sd.unOps = SL_OP_MODIFY;
        sd.unCaller = SL_CALLER_WEB;
        sd.pxObjList = pravex::buildObjList(host, objs, err);
        ASSERT_NE(sd.pxObjList, nullptr) << err;
        ObjList* request = sd.pxObjList;
        varn_failAfter(n);
        host.entry(&host.table, &sd);
        varn_failAfter(-1);
        if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
        varn_delObj(request, 4, 3);
        EXPECT_EQ(varn_liveBlocks(), before) << "after failing allocation " << n;
        succeeded = sd.nResult == 0;
    }
    EXPECT_TRUE(succeeded);
}

INSTANTIATE_TEST_SUITE_P(Requests, AllocationFailure, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "DhcpVlanDefault" : i.param == 1 ? "Static" : "Bridged");
                         });

}  // namespace

namespace {

// A bridged WAN never takes the default route, also when asked to.
TEST_F(WanAdd, BridgedNeverTheDefaultRoute)
{
    bridgedSetup(*this);
    std::vector<RequestObject> objs = bridgedWan();
    objs[2].params.emplace_back("X_KOMBEX_COM_DefaultGateway", "true");
    ASSERT_EQ(request(SL_OP_MODIFY, objs).result, 0);
    EXPECT_TRUE(qvtest::has(network(), "config interface 'wan5'\n\toption ifname 'eth1_wan5'\n"
                                       "\toption defaultroute '0'\n"))
        << network();
}

// An interface the system cannot make (no MAC address left) is answered with an error object and
// nothing is written.
TEST_F(WanAdd, InterfaceCreationRefused)
{
    ASSERT_EQ(mirel_stub_configure(R"({"macPool":{"dry":true}})"), 0);
    const std::string before = network();
    Outcome out = request(SL_OP_MODIFY, dhcpWan(3, 2, true, "100"));
    EXPECT_EQ(out.result, -1);
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "");
    EXPECT_EQ(out.reply[0].objId, 0xFFFFu);
    EXPECT_EQ(network(), before);
    EXPECT_TRUE(host.notifications.empty());
}

// An old default whose connection entry is gone keeps its options; nothing is written to a section
// that cannot be named.
TEST_F(WanAdd, OldDefaultWithoutEntry)
{
    defaultWan();
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", "gone");
    ASSERT_EQ(request(SL_OP_MODIFY, dhcpWan(4, 3, true, "7")).result, 0);
    EXPECT_TRUE(qvtest::has(network(), "config interface 'wan1'\n\toption proto 'dhcp'\n\toption ifname 'eth1'\n"
                                       "\toption metric '0'\n"))
        << network();
    for (const auto& c : host.uciCommits) EXPECT_EQ(c.result, 0) << c.package;
}

}  // namespace

namespace {

// A static connection announces its IPv6 route with the values as the request gave them; the reply
// carries the prefix as a bare address and no unusable next hop.
TEST_F(WanAdd, StaticRouteNotification)
{
    std::vector<RequestObject> objs = staticWan();
    ASSERT_EQ(request(SL_OP_MODIFY, objs).result, 0);
    ASSERT_EQ(notifyIds().back(), 91u);
    EXPECT_EQ(paramsOf(host.notifications.size() - 1),
              (Params{{"conn_ifname", "eth1"}, {"prefix", ""}, {"nexthop", ""}, {"origin", "Static"}}));
}

TEST_F(WanAdd, StaticIPv6RouteNotification)
{
    std::vector<RequestObject> objs = staticWan();
    objs.insert(objs.begin() + 3, {"Device.IP.Interface.3.IPv6Address.1.", ADD, {{"Prefix", "2001:db8:5::/0"}}});
    objs.push_back({"Device.Routing.Router.1.IPv6Forwarding.1.", ADD,
                    {{"NextHop", "fe80::1"}, {"Interface", "Device.IP.Interface.3."}}});
    Outcome out = request(SL_OP_MODIFY, objs);
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(notifyIds().back(), 91u);
    EXPECT_EQ(paramsOf(host.notifications.size() - 1),
              (Params{{"conn_ifname", "eth1"}, {"prefix", "2001:db8:5::/0"}, {"nexthop", "fe80::1"},
                      {"origin", "Static"}}));
    EXPECT_EQ(value(out.reply, "Device.IP.Interface.3.IPv6Address.1.", "Prefix"), "2001:db8:5::");
}

}  // namespace

namespace {

// A web-added WAN over a VLAN without MACVLAN runs on the VLAN device itself, so its IP interface
// and its VLAN termination share the name "eth1.100". The group's next registration rebuilds the
// stored connection: its own section comes back beside the VLAN's.
TEST_F(WanAdd, VlanWanKeepsItsSectionWhenItsGroupRegisters)
{
    ASSERT_EQ(request(SL_OP_MODIFY, dhcpWan(3, 2, true, "100")).result, 0);
    ASSERT_EQ(pravex::findObject(host, "Device.IP.Interface.3.")->param("Name")->value, "eth1.100");
    ASSERT_EQ(pravex::findObject(host, "Device.Ethernet.VLANTermination.1.")->param("Name")->value, "eth1.100");
    const std::string added = network();
    ASSERT_TRUE(qvtest::has(added, "config interface 'wan3'\n\toption proto 'dhcp'\n")) << added;
    set("Device.X_KOMBEX_COM_NwHardware.", "RegisteredWANModes", "ETH");

    Outcome out = notify(13, {{"Type", "WAN"},
                              {"Enable", "true"},
                              {"LinkEnable", "true"},
                              {"Mode", "ETH"},
                              {"Ifname", "eth1"},
                              {"L1ObjectName", "Device.Ethernet.Interface.5."},
                              {"MACVLAN", "false"},
                              {"Bond", "false"},
                              {"Protos", "IPv4"}});
    EXPECT_EQ(out.result, 0);
    const std::string after = network();
    EXPECT_TRUE(qvtest::has(after, "config interface 'wan3'\n\toption proto 'dhcp'\n")) << after;
    EXPECT_TRUE(qvtest::has(after, "\toption ifname 'eth1.100'\n\toption enable_vlan '1'\n")) << after;
}

}  // namespace
