// The WAN connection delete through sl_network_handler: sections and interfaces removed, the
// default WAN handed on, the notifications in order with the DNS relay and the LED between them,
// and the reply applied to the host's database as the daemon does.
#include <algorithm>
#include <ostream>

#include "mirel.h"
#include "wan_fixture.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

class WanDel : public Wans {
public:
    using Wans::bridgedWan;
    using Wans::db;
    using Wans::ipIface;
    using Wans::link;
    using Wans::network;
    using Wans::set;
    using Wans::staticWan;
    using Wans::twoWans;
    using Wans::wanEntry;
    using Wans::writeFile;

};


std::vector<RequestObject> dels(std::initializer_list<const char*> names)
{
    std::vector<RequestObject> out;
    for (const char* n : names) out.push_back({n, DEL, {}});
    return out;
}

struct DelCase {
    const char* name;  // golden file stem and test name
    void (*setup)(WanDel&);
    std::vector<RequestObject> objects;
    std::vector<std::string> timeline;
    std::vector<std::string> notes;
    std::vector<std::string> reply;
    // Reads of the hardware inventory: one for the delete, one each by the section lookups and the
    // down notification, and by the VLAN event of a bridged connection; these take no list.
    long inventoryReads = 3;
};
void PrintTo(const DelCase& c, std::ostream* os) { *os << c.name; }

const char* const kAwnDown =
    "connname=awn1 conn_ifname=eth1_awn1 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=DHCP defconn=1 "
    "family=IPv4 ipaddr=198.51.100.7 subnetmask=255.255.255.0";
const char* const kAwnDel =
    "connname=awn1 conn_ifname=eth1_awn1 default_wan=1 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=DHCP";

const std::vector<DelCase>& delCases()
{
    static const std::vector<DelCase> cases = {
        // The default AutoWAN connection with IPv6: eth1_wan4 takes over. The LED follows the new
        // default at the change and again once the old one is down.
        {"wandel_default_successor", [](WanDel& f) { f.twoWans(); },
         dels({"Device.IP.Interface.3.", "Device.Ethernet.Link.2."}),
         {"led on eth1_wan4", "notify 89", "dns 74", "notify 74", "led off", "notify 3", "dns 56", "led on eth1_wan4",
          "notify 56", "notify 123", "notify 88"},
         {"89 old_connname=awn1 old_conn_ifname=eth1_awn1 old_mappingobj=Device.IP.Interface.3. new_connname=wan4 "
          "new_conn_ifname=eth1_wan4 new_mappingobj=Device.IP.Interface.4. new_wanstatus=Up",
          std::string("74 ") + kAwnDown, std::string("3 ") + kAwnDown, std::string("56 ") + kAwnDel,
          std::string("123 ") + kAwnDel, "88 mode=ETH enable=0"},
         {"Device.IP.Interface.3. 2", "Device.Ethernet.Link.2. 2",
          "Device.Routing.RIP.InterfaceSetting.2. 4 Interface=eth1_wan4", "Device.Routing.Router.1.IPv4Forwarding.1. 2",
          "Device.IP.Interface.4. 4 X_KOMBEX_COM_DefaultGateway=true",
          "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"},
         4},
        // Not the default: no default-WAN change, the LED untouched, no AutoWAN status.
        {"wandel_not_default", [](WanDel& f) { f.twoWans(); },
         dels({"Device.IP.Interface.4.", "Device.Ethernet.Link.3."}),
         {"dns 74", "notify 74", "dns 56", "notify 56"},
         {"74 connname=wan4 conn_ifname=eth1_wan4 conntype=ETH mappingobj=Device.IP.Interface.4. addrtype=DHCP "
          "defconn=0 family=IPv4 ipaddr= subnetmask=",
          "56 connname=wan4 conn_ifname=eth1_wan4 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.4. "
          "addrtype=DHCP"},
         {"Device.IP.Interface.4. 2", "Device.Ethernet.Link.3. 2", "Device.Routing.Router.1.IPv4Forwarding.2. 2",
          "Device.X_KOMBEX_COM_NwHardware.WANConnection.2. 2"}},
        // The last upstream connection: the change names no successor and the LED goes off.
        {"wandel_last_default",
         [](WanDel& f) {
             f.twoWans();
             f.set("Device.IP.Interface.4.", "X_KOMBEX_COM_UpStream", "false");
         },
         dels({"Device.IP.Interface.3."}),
         {"led off", "notify 89", "dns 74", "notify 74", "led off", "notify 3", "dns 56", "led off", "notify 56",
          "notify 123", "notify 88"},
         {"89 old_connname=awn1 old_conn_ifname=eth1_awn1 old_mappingobj=Device.IP.Interface.3. new_connname= "
          "new_conn_ifname= new_mappingobj= new_wanstatus=",
          std::string("74 ") + kAwnDown, std::string("3 ") + kAwnDown, std::string("56 ") + kAwnDel,
          std::string("123 ") + kAwnDel, "88 mode=ETH enable=0"},
         {"Device.IP.Interface.3. 2", "Device.Routing.RIP.InterfaceSetting.2. 4 Interface=",
          "Device.Routing.Router.1.IPv4Forwarding.1. 2", "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"}},
        // A bridged WAN leaves its bridge with the LAN port; the bridge keeps its address.
        {"wandel_bridged", [](WanDel& f) { f.bridgedWan(true, "192.168.2.1"); },
         dels({"Device.IP.Interface.5.", "Device.Ethernet.Link.2.", "Device.Bridging.Bridge.2.Port.2."}),
         {"notify 114", "notify 101", "notify 103"},
         {"114 iface_name=eth1 iface_type=WAN iface_mode=ETH status=0 iface_vlanid=4000",
          "101 connname=wan5 conn_ifname=eth1_wan5 conntype=ETH mappingobj=Device.IP.Interface.5. addrtype=Bridged "
          "vlanid= bridge_connname=br-lan1 bridge_members=eth0_2,eth1_wan5 defconn=0 family=IPv4 ipaddr= subnetmask=",
          "103 connname=wan5 conn_ifname=eth1_wan5 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.5. "
          "addrtype=Bridged"},
         {"Device.IP.Interface.5. 2", "Device.Ethernet.Link.2. 2", "Device.Bridging.Bridge.2.Port.2. 2",
          "Device.Bridging.Bridge.2. 4 X_KOMBEX_COM_BridgeMembers=eth0_2 X_KOMBEX_COM_BridgeType=LANBridge",
          "Device.IP.Interface.4.IPv4Address.1. 4 IPAddress=192.168.2.1 SubnetMask=255.255.255.0",
          "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"},
         4},
        // Its only member gone, the bridge is empty and, a LAN bridge again, takes the next free subnet.
        {"wandel_bridged_only_member", [](WanDel& f) { f.bridgedWan(false, "0.0.0.0"); },
         dels({"Device.IP.Interface.5.", "Device.Ethernet.Link.2.", "Device.Bridging.Bridge.2.Port.2."}),
         {"notify 114", "notify 101", "notify 103"},
         {"114 iface_name=eth1 iface_type=WAN iface_mode=ETH status=0 iface_vlanid=4000",
          "101 connname=wan5 conn_ifname=eth1_wan5 conntype=ETH mappingobj=Device.IP.Interface.5. addrtype=Bridged "
          "vlanid= bridge_connname=br-lan1 bridge_members=eth1_wan5 defconn=0 family=IPv4 ipaddr= subnetmask=",
          "103 connname=wan5 conn_ifname=eth1_wan5 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.5. "
          "addrtype=Bridged"},
         {"Device.IP.Interface.5. 2", "Device.Ethernet.Link.2. 2", "Device.Bridging.Bridge.2.Port.2. 2",
          "Device.Bridging.Bridge.2. 4 X_KOMBEX_COM_BridgeMembers= X_KOMBEX_COM_BridgeType=LANBridge",
          "Device.IP.Interface.4.IPv4Address.1. 4 IPAddress=192.168.2.1 SubnetMask=255.255.255.0",
          "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"},
         4},
        // A static IPv6 connection: its companion section and its address on the LAN go too.
        {"wandel_static_ipv6",
         [](WanDel& f) {
             f.staticWan(false);
             std::string net = f.network();
             const std::string lanAddr = "\toption ipaddr '192.168.1.1'\n\toption netmask '255.255.255.0'\n";
             net.replace(net.find(lanAddr), lanAddr.size(),
                         lanAddr + "\tlist ip6addr 'fd00::1/64'\n\tlist ip6addr '2001:db8:1::1/64'\n");
             f.writeFile("etc/config/network", net + "\nconfig interface 'wan3v6'\n\toption ifname '@wan3'\n");
             f.set("Device.IP.Interface.3.", "IPv6Enable", "true");
             f.db("Device.IP.Interface.3.IPv6Address.1.", {{"Prefix", "2001:db8:1::"}});
         },
         dels({"Device.IP.Interface.3."}),
         {"dns 74", "notify 74", "dns 56", "notify 56", "notify 123"},
         {"74 connname=wan3 conn_ifname=eth1 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=Static "
          "defconn=0 family=IPv4 ipaddr=203.0.113.5 subnetmask=255.255.255.0",
          "56 connname=wan3 conn_ifname=eth1 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.3. "
          "addrtype=Static",
          "123 connname=wan3 conn_ifname=eth1 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.3. "
          "addrtype=Static"},
         {"Device.IP.Interface.3. 2", "Device.Routing.Router.1.IPv4Forwarding.1. 2",
          "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"}},
        // Interface 10 is no default LAN interface.
        {"wandel_interface_10",
         [](WanDel& f) {
             f.writeFile("etc/config/network",
                         f.network() + "\nconfig interface 'wan10'\n\toption proto 'dhcp'\n\toption ifname 'eth1'\n");
             f.ipIface(10, "eth1", "Device.Ethernet.Link.2.", "true", {{"AddressingType", "DHCP"}});
             f.link(2, "eth1", "Device.Ethernet.Interface.5.");
             f.wanEntry("eth1", "wan10");
         },
         dels({"Device.IP.Interface.10."}),
         {"dns 74", "notify 74", "dns 56", "notify 56"},
         {"74 connname=wan10 conn_ifname=eth1 conntype=ETH mappingobj=Device.IP.Interface.10. addrtype=DHCP "
          "defconn=0 family=IPv4 ipaddr= subnetmask=",
          "56 connname=wan10 conn_ifname=eth1 default_wan=0 conntype=ETH mappingobj=Device.IP.Interface.10. "
          "addrtype=DHCP"},
         {"Device.IP.Interface.10. 2", "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 2"}},
    };
    return cases;
}

class DelCases : public WanDel, public ::testing::WithParamInterface<DelCase> {};

TEST_P(DelCases, RemovesAnnouncesAndAnswers)
{
    const DelCase& c = GetParam();
    c.setup(*this);
    if (HasFatalFailure()) return;
    timeline();
    const size_t readsBefore = host.dbReads.size();
    Outcome out = request(SL_OP_MODIFY, c.objects);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(std::count(host.dbReads.begin() + static_cast<long>(readsBefore), host.dbReads.end(),
                         "Device.X_KOMBEX_COM_NwHardware. 4"),
              c.inventoryReads);
    expectGolden(std::string(c.name) + ".network", network());
    EXPECT_EQ(timeline(), c.timeline);
    EXPECT_EQ(notes(), c.notes);
    EXPECT_EQ(dump(out.reply), c.reply);
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, DelCases, ::testing::ValuesIn(delCases()),
                         [](const ::testing::TestParamInfo<DelCase>& i) { return std::string(i.param.name); });

// The connection's MACVLAN device gives its address back; the successor is the default in the
// database once the reply is applied.
TEST_F(WanDel, DefaultHandedOnInTheDatabase)
{
    twoWans();
    ASSERT_EQ(request(SL_OP_MODIFY, dels({"Device.IP.Interface.3.", "Device.Ethernet.Link.2."})).result, 0);
    EXPECT_EQ(macJournalCount("mac: remove eth1_awn1"), 1u);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.4.")->param("X_KOMBEX_COM_DefaultGateway")->value, "true");
    EXPECT_EQ(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.Routing.Router.1.IPv4Forwarding.1."), nullptr);
}

// Each deleted interface of one request is deleted for itself.
TEST_F(WanDel, TwoConnectionsInOneRequest)
{
    twoWans();
    Outcome out = request(SL_OP_MODIFY, dels({"Device.IP.Interface.3.", "Device.Ethernet.Link.2.",
                                              "Device.IP.Interface.4.", "Device.Ethernet.Link.3."}));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(network(), std::string(kBaseNetwork));
    EXPECT_EQ(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANConnection.2."), nullptr);
}

// A connection without its entry has no section to name: no section is deleted, no MACVLAN
// device named after an empty section is touched.
TEST_F(WanDel, WithoutConnectionEntry)
{
    twoWans();
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "ConnectionName", "gone");
    const std::string before = network();
    Outcome out = request(SL_OP_MODIFY, dels({"Device.IP.Interface.4."}));
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(network(), before);
    EXPECT_EQ(macJournalCount("mac: remove"), 0u);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 56}));
}

// Refusals: -1 or the walk's result, and nothing written, sent, released or stored.
struct RefuseCase {
    const char* name;
    void (*setup)(WanDel&);
    std::vector<RequestObject> objects;
    const char* log;  // the line that says why
};
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class DelRefused : public WanDel, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(DelRefused, NothingChanges)
{
    const RefuseCase& c = GetParam();
    twoWans();
    if (c.setup != nullptr) c.setup(*this);
    if (HasFatalFailure()) return;
    Snapshot before = snapshot();
    Outcome out;
    std::string log = logOf([&] { out = request(SL_OP_MODIFY, c.objects); });
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(out.replaced) << "no error object";
    expectUnchanged(before);
    EXPECT_TRUE(qvtest::has(log, c.log)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelRefused,
    ::testing::Values(
        RefuseCase{"DefaultLanFirst", nullptr, dels({"Device.IP.Interface.1.", "Device.IP.Interface.4."}),
                   "Deleting Default LAN Interface is not Allowed"},
        RefuseCase{"DefaultLanAfterAnother", nullptr, dels({"Device.IP.Interface.4.", "Device.IP.Interface.1"}),
                   "Deleting Default LAN Interface is not Allowed"},
        RefuseCase{"LowerLayerUnreadable",
                   [](WanDel& f) { f.set("Device.IP.Interface.4.", "LowerLayers", "Device.Ethernet.Link.9."); },
                   dels({"Device.IP.Interface.4."}),
                   "sl_getConnInfoFromDBConfig() returned failure, skipping deletion of eth1_wan4"},
        RefuseCase{"UnfitSection",
                   [](WanDel& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "UciSection", "wan4;x"); },
                   dels({"Device.IP.Interface.4."}), "Invalid UCI section name [wan4;x]"},
        RefuseCase{"UnfitSuccessorName",
                   [](WanDel& f) {
                       f.set("Device.IP.Interface.4.", "Name", "eth1 wan4");
                       f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "ConnectionName", "eth1 wan4");
                   },
                   dels({"Device.IP.Interface.3."}), "Invalid interface name [eth1 wan4]"},
        // A bridged connection whose request names no bridge port cannot leave its bridge.
        RefuseCase{"BridgeNotNamed", [](WanDel& f) { f.bridgedWan(true, "192.168.2.1"); },
                   dels({"Device.IP.Interface.5."}), "Invalid UCI section name []"}),
    [](const ::testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// Whichever allocation fails, the delete leaves no block behind and ends in a failure or a full
// delete.
class DelAllocationFailure : public WanDel, public ::testing::WithParamInterface<int> {};

TEST_P(DelAllocationFailure, LeavesNothingBehind)
{
    std::vector<RequestObject> objs;
    if (GetParam() == 0) {
        twoWans();
        objs = dels({"Device.IP.Interface.3.", "Device.Ethernet.Link.2."});
    } else {
        bridgedWan(true, "192.168.2.1");
        objs = dels({"Device.IP.Interface.5.", "Device.Ethernet.Link.2.", "Device.Bridging.Bridge.2.Port.2."});
    }
    EXPECT_TRUE(eachAllocationFails(objs, [&] { return GetParam() == 0 ? section("awn1").empty() : section("wan5").empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Requests, DelAllocationFailure, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "DefaultWithSuccessor" : "Bridged");
                         });

}  // namespace
