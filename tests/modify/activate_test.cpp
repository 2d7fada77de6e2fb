// Activation of TR-069 changes through sl_network_handler, as the host runs it: the TR-069 MODIFY
// is compared and answered 10, its reply stored in the host's database, then the ACTIVATE request
// rebuilds the connections the changed objects concern and unhooks deleted lower layers.
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "mirel.h"
#include "modify_fixture.h"
#include "scenario.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

constexpr uint32_t NEED_ACTIVATE = VARN_OBJ_ACTIVATE;

class Activation : public Gateway {
public:
    using Gateway::atmLink;
    using Gateway::db;
    using Gateway::ipIface;
    using Gateway::lanGroup;
    using Gateway::link;
    using Gateway::network;
    using Gateway::set;
    using Gateway::vlan;
    using Gateway::wanConn;
    using Gateway::wanGroup;
    using Gateway::writeFile;

protected:
    // The TR-069 agent's change: compared and answered, its objects stored by the host.
    Outcome tr069(const std::vector<RequestObject>& objs) { return request(SL_OP_MODIFY, objs, SL_CALLER_TR069); }
    // The host's ACTIVATE request with the objects the agent changed, flagged as answered.
    Outcome activate(std::vector<RequestObject> objs)
    {
        for (auto& o : objs)
            if (o.oper & MOD) o.oper |= NEED_ACTIVATE;
        return request(SL_OP_MODIFY | SL_OP_ACTIVATE, objs, SL_CALLER_TR069);
    }
    // Both steps; effects are recorded from the ACTIVATE request on.
    Outcome changeAndActivate(const std::vector<RequestObject>& objs)
    {
        EXPECT_EQ(tr069(objs).result, 10);
        recordEffects();
        return activate(objs);
    }

    // The recorded effects in short: "delete <section>" for a commit that only deletes a section,
    // "commit" for any other commit of network, "notify <id>".
    std::vector<std::string> steps() const
    {
        std::vector<std::string> out;
        for (const std::string& e : effects) {
            if (e.rfind("notify ", 0) == 0) {
                out.push_back(e.substr(0, e.find(' ', 7)));
                continue;
            }
            const std::string del = "commit network: [delete network.";
            if (e.rfind(del, 0) == 0 && e.find(']') == e.size() - 1 && e.find(' ', del.size()) == std::string::npos)
                out.push_back("delete " + e.substr(del.size(), e.size() - del.size() - 1));
            else if (e.rfind("commit network:", 0) == 0)
                out.push_back("commit");
        }
        return out;
    }
    // The parameters of the first recorded notification of that id, "k=v ..."; "" when none.
    std::string notified(uint32_t id) const
    {
        const std::string head = "notify " + std::to_string(id) + " ";
        for (const std::string& e : effects)
            if (e.rfind(head, 0) == 0) return e.substr(head.size());
        return "";
    }
    std::string dbValue(const std::string& path, const std::string& name)
    {
        const pravex::DbObject* o = pravex::findObject(host, path);
        const pravex::DbParam* p = o != nullptr ? o->param(name) : nullptr;
        return p != nullptr ? p->value : "<absent>";
    }
};

// The default WAN "wan1": a static connection on eth1 with its gateway.
void staticWan(Activation& f)
{
    f.writeFile("etc/config/network", std::string(kBaseNetwork) +
                                          "\n"
                                          "config interface 'wan1'\n"
                                          "\toption proto 'static'\n"
                                          "\toption ipaddr '203.0.113.5'\n"
                                          "\toption netmask '255.255.255.0'\n"
                                          "\toption gateway '203.0.113.1'\n"
                                          "\toption ifname 'eth1'\n"
                                          "\toption metric '0'\n");
    f.set("Device.IP.", "InterfaceNumberOfEntries", "3");
    f.ipIface(3, "eth1", "Device.Ethernet.Link.2.", "true",
              {{"AddressingType", "Static"}, {"IPAddress", "203.0.113.5"}, {"SubnetMask", "255.255.255.0"},
               {"X_KOMBEX_COM_Description", "ETH WAN, Proto: Static"}},
              {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", "true"}, {"Status", "Up"}});
    f.link(2, "eth1", "Device.Ethernet.Interface.5.");
    f.set("Device.Routing.Router.1.", "IPv4ForwardingNumberOfEntries", "1");
    f.db("Device.Routing.Router.1.IPv4Forwarding.1.",
         {{"Enable", "true"}, {"StaticRoute", "false"}, {"GatewayIPAddress", "203.0.113.1"},
          {"Interface", "Device.IP.Interface.3."}});
    f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "1");
    f.wanConn(1, "eth1", "wan1", "eth1");
}

// Beside the default WAN, the connection "wan2" on eth1 (not the default): its sections, its IP
// interface 4 and its WAN connection entry.
void secondWan(Activation& f, const std::string& sections, const char* name, const char* lower, const char* addrType)
{
    staticWan(f);
    f.writeFile("etc/config/network", f.network() + sections);
    f.set("Device.IP.", "InterfaceNumberOfEntries", "4");
    f.ipIface(4, name, lower, "true", {{"AddressingType", addrType}}, {{"X_KOMBEX_COM_UpStream", "true"}});
    f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "2");
    f.wanConn(2, name, "wan2", "eth1");
}

// "wan2": DHCP over VLAN 100.
void vlanWan(Activation& f)
{
    secondWan(f,
              "\n"
              "config interface 'eth1100'\n"
              "\toption ifname 'eth1.100'\n"
              "\toption enable_vlan '1'\n"
              "\n"
              "config interface 'wan2'\n"
              "\toption proto 'dhcp'\n"
              "\toption ifname 'eth1.100'\n"
              "\toption metric '999'\n",
              "eth1.100", "Device.Ethernet.VLANTermination.1.", "DHCP");
    f.vlan(1, "Device.Ethernet.Link.2.", "100", "33024");
}

// "wan2": PPPoE, PPP interface 1 under IP interface 4.
void pppWan(Activation& f)
{
    secondWan(f,
              "\n"
              "config interface 'wan2'\n"
              "\toption proto 'pppoe'\n"
              "\toption username 'jane@isp'\n"
              "\toption password 's3cr3t-pw'\n"
              "\toption ifname 'eth1'\n",
              "pppoe-wan2", "Device.PPP.Interface.1.", "X_KOMBEX_COM_PPPoE");
    f.set("Device.IP.Interface.4.IPv4Address.1.", "IPAddress", "100.64.0.2");
    f.db("Device.PPP.", {{"InterfaceNumberOfEntries", "1"}});
    f.db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Name", "pppoe-wan2"}, {"LowerLayers", "Device.Ethernet.Link.2."},
                                     {"Username", "jane@isp"}, {"Password", "s3cr3t-pw"}});
    f.db("Device.PPP.Interface.1.PPPoE.", {{"ServiceName", "fiber"}});
}

// "wan2": DHCP over the MACVLAN device eth1_wan2 on Ethernet link 3.
void macvlanWan(Activation& f)
{
    secondWan(f,
              "\n"
              "config device 'eth1wan2'\n"
              "\toption type 'macvlan'\n"
              "\toption name 'eth1_wan2'\n"
              "\toption ifname 'eth1'\n"
              "\toption macaddr '00:00:5e:00:53:09'\n"
              "\n"
              "config interface 'wan2'\n"
              "\toption proto 'dhcp'\n"
              "\toption ifname 'eth1_wan2'\n",
              "eth1_wan2", "Device.Ethernet.Link.3.", "DHCP");
    f.set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "MACVLAN", "true");
    f.link(3, "eth1_wan2", "Device.Ethernet.Interface.5.");
}

// The LAN bridge's management port names its two member ports (eth0_1, eth0_2).
void lanPorts(Activation& f)
{
    f.set("Device.Bridging.Bridge.1.Port.1.", "LowerLayers",
          "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.3.");
    f.db("Device.Bridging.Bridge.1.", {{"PortNumberOfEntries", "3"}, {"X_KOMBEX_COM_BridgeMembers", "eth0_1,eth0_2"}});
    f.db("Device.Bridging.Bridge.1.Port.3.",
         {{"Enable", "true"}, {"Name", "eth0_2"}, {"LowerLayers", "Device.Ethernet.Interface.2."}});
    f.set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "2");
    f.lanGroup(2, "eth0_2", "Device.Ethernet.Interface.2.");
}

// A static WAN's IP interface changed: the section is taken down, written again from the data
// model the host stored when the change was answered 10, and announced 74, 3 (it is the default
// WAN), then 57.
TEST_F(Activation, ChangedInterfaceOfStaticWanIsRebuiltFromTheDataModel)
{
    staticWan(*this);
    const std::vector<RequestObject> change = {
        {"Device.IP.Interface.3.", MOD, {{"MaxMTUSize", "1400"}}},
        {"Device.IP.Interface.3.IPv4Address.1.", MOD,
         {{"IPAddress", "198.51.100.7"}, {"SubnetMask", "255.255.255.128"}}}};
    Outcome first = tr069(change);
    ASSERT_EQ(first.result, 10);
    EXPECT_FALSE(qvtest::has(network(), "198.51.100.7")) << "a deferred change was written at once";
    EXPECT_EQ(first.applied, (std::vector<std::string>{"deferred, modified Device.IP.Interface.3.",
                                                       "deferred, modified Device.IP.Interface.3.IPv4Address.1."}));

    recordEffects();
    const long blocks = varn_liveBlocks();
    Outcome out = activate(change);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(varn_liveBlocks(), blocks);
    expectGolden("activate_static_wan.network", network());
    EXPECT_EQ(steps(), (std::vector<std::string>{"delete wan1", "commit", "commit", "notify 74", "notify 3", "notify 57"}));
    EXPECT_EQ(notified(74), "connname=wan1 conn_ifname=eth1 conntype=ETH mappingobj=Device.IP.Interface.3. "
                            "addrtype=Static defconn=1 family=IPv4 ipaddr=198.51.100.7 subnetmask=255.255.255.128");
    EXPECT_EQ(notified(57), "connname=wan1 old_conn_ifname=eth1 new_conn_ifname=eth1 conntype=ETH "
                            "mappingobj=Device.IP.Interface.3. addrtype=Static");
    // The DNS relay hears of the connection going down before the host does.
    std::vector<std::string> t = timeline();
    EXPECT_NE(std::find(t.begin(), t.end(), "dns 74"), t.end()) << ::testing::PrintToString(t);
    // Nothing is added to the reply.
    EXPECT_EQ(out.reply.size(), change.size());
}

// With IPv6 on the interface the modify notification goes out a second time.
TEST_F(Activation, IPv6EnabledWanIsAnnouncedTwice)
{
    staticWan(*this);
    Outcome out = changeAndActivate({{"Device.IP.Interface.3.", MOD, {{"IPv6Enable", "true"}}}});
    EXPECT_EQ(out.result, 0);
    std::vector<uint32_t> ids = notifyIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(ids.end() - 2, ids.end()), (std::vector<uint32_t>{57, 57}));
}

// A LAN connection is announced with 90 (after its down notifications), never 57.
TEST_F(Activation, LanConnectionIsAnnouncedAsLanModify)
{
    lanPorts(*this);
    Outcome out;
    const std::string log = logOf([&] {
        out = changeAndActivate({{"Device.IP.Interface.1.", MOD, {{"MaxMTUSize", "1400"}}},
                                 {"Device.IP.Interface.1.IPv4Address.1.", MOD, {{"IPAddress", "192.168.7.1"}}}});
    });
    EXPECT_EQ(out.result, 0);
    // No WAN at all: no default WAN, and an empty WAN table still lets the LAN be found.
    EXPECT_TRUE(qvtest::has(log, "Default WAN IP Object Not found !!!!")) << log;
    EXPECT_TRUE(qvtest::has(log, "Invalid value of WAN Connection NumberOfEntries [0]")) << log;
    expectGolden("activate_lan.network", network());
    std::vector<std::string> s = steps();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "delete lan");
    EXPECT_EQ(s.back(), "notify 90");
    std::vector<uint32_t> ids = notifyIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 57u), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1u), 1) << "the default LAN's down notification";
    EXPECT_EQ(notified(90), "connname=lan old_conn_ifname=br-lan new_conn_ifname=br-lan conntype=ETH "
                            "mappingobj=Device.IP.Interface.1. addrtype=Static old_ipaddr=192.168.7.1 "
                            "old_subnetmask=255.255.255.0 new_ipaddr=192.168.7.1 new_subnetmask=255.255.255.0");
    std::vector<std::string> t = timeline();
    EXPECT_NE(std::find(t.begin(), t.end(), "dns 90"), t.end()) << ::testing::PrintToString(t);
}

// ---- which objects rebuild which connection ----

struct RebuildCase {
    const char* name;
    void (*setup)(Activation&);
    std::vector<RequestObject> change;
    std::vector<std::string> deleted;  // sections taken down, in order; none: nothing happens at all
    std::vector<uint32_t> notifications;
    const char* golden;  // network file after the activation, or nullptr
    std::vector<std::string> logs = {};  // lines the activation logs
    const char* down = nullptr;  // part of the first down notification's parameters
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

const RequestObject kServiceChange = {"Device.PPP.Interface.1.PPPoE.", MOD, {{"ServiceName", "copper"}}};

const std::vector<RebuildCase>& rebuildCases()
{
    static const std::vector<RebuildCase> cases = {
        // A VLAN termination rebuilds the connection on it: not the default WAN, so no 3.
        {"VlanIdOfVlanWan", vlanWan, {{"Device.Ethernet.VLANTermination.1.", MOD, {{"VLANID", "200"}}}}, {"wan2"},
         {74, 57}, "activate_vlan_wan.network", {},
         "conn_ifname=eth1.100 conntype=ETH mappingobj=Device.IP.Interface.4. addrtype=DHCP defconn=0"},
        // A web-added VLAN WAN runs on the VLAN device, so the VLAN termination bears its name: the
        // rebuild writes the connection's section all the same.
        {"VlanWanNamedLikeItsVlan",
         [](Activation& f) {
             vlanWan(f);
             f.set("Device.Ethernet.VLANTermination.1.", "Name", "eth1.100");
         },
         {{"Device.IP.Interface.4.", MOD, {{"MaxMTUSize", "1400"}}}}, {"wan2"}, {74, 57},
         "activate_vlan_wan_named_like_its_vlan.network"},
        // A MACVLAN connection's device is taken down too (and its address given back) before it is made again.
        {"MacvlanWan", macvlanWan, {{"Device.IP.Interface.4.", MOD, {{"MaxMTUSize", "1400"}}}}, {"wan2", "eth1wan2"},
         {74, 57}, "activate_macvlan_wan.network"},
        // An Ethernet link rebuilds the IP interface on it.
        {"EthernetLinkOfStaticWan", staticWan, {{"Device.Ethernet.Link.2.", MOD, {{"PriorityTagging", "true"}}}},
         {"wan1"}, {74, 3, 57}, nullptr},
        // The VLAN termination on a link comes before the IP interface on it.
        {"EthernetLinkUnderVlan", vlanWan, {{"Device.Ethernet.Link.2.", MOD, {{"PriorityTagging", "true"}}}},
         {"wan2"}, {74, 57}, nullptr},
        // A bridge port rebuilds the LAN above its Ethernet link.
        {"BridgePortOfLan", [](Activation& f) {
             staticWan(f);
             lanPorts(f);
         }, {{"Device.Bridging.Bridge.1.Port.1.", MOD, {{"Alias", "cpe-port-1"}}}}, {"lan"},
         {1, 137, 90}, nullptr},
        // The PPP connection, however it is reached, is written by the PPP bring-up (the PPPoE
        // settings themselves rebuild nothing, but the host stored them).
        {"PppInterface", pppWan, {kServiceChange, {"Device.PPP.Interface.1.", MOD, {{"MaxMRUSize", "1480"}}}},
         {"wan2"}, {74, 57}, "activate_ppp_wan.network", {},
         "connname=wan2 conn_ifname=pppoe-wan2 conntype=ETH mappingobj=Device.IP.Interface.4. addrtype=PPPoE defconn=0 "
         "family=IPv4 ipaddr=100.64.0.2"},
        {"IPInterfaceOverPpp", pppWan, {kServiceChange, {"Device.IP.Interface.4.", MOD, {{"MaxMTUSize", "1400"}}}},
         {"wan2"}, {74, 57}, "activate_ppp_wan.network"},
        // The PPP interface on a link comes before the IP interface on it.
        {"EthernetLinkUnderPpp", pppWan,
         {kServiceChange, {"Device.Ethernet.Link.2.", MOD, {{"PriorityTagging", "true"}}}}, {"wan2"}, {74, 57},
         "activate_ppp_wan.network"},
        {"PppoeSettingsAlone", pppWan, {kServiceChange}, {}, {}, nullptr},
        // Several changed parameters of one object, in several objects of that name, are one rebuild.
        {"OneObjectTwiceIsOneRebuild", staticWan,
         {{"Device.IP.Interface.3.", MOD, {{"MaxMTUSize", "1400"}}},
          {"Device.IP.Interface.3.", MOD, {{"IPv4Enable", "false"}}}},
         {"wan1"}, {74, 3, 57}, nullptr},
        // Objects that carry no connection of their own rebuild nothing.
        {"IPv4AddressAlone", staticWan,
         {{"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "198.51.100.7"}}}}, {}, {}, nullptr},
        {"IPv4Forwarding", staticWan,
         {{"Device.Routing.Router.1.IPv4Forwarding.1.", MOD, {{"GatewayIPAddress", "203.0.113.254"}}}}, {}, {},
         nullptr,
         {"Unknown type of connection [IP/PPP]",
          "Mapping WAN Object Name not found for Device.Routing.Router.1.IPv4Forwarding.1."}},
        {"AddOnlyObject", staticWan, {{"Device.Ethernet.Link.2.", ADD, {{"PriorityTagging", "true"}}}}, {}, {},
         nullptr},
    };
    return cases;
}

class Rebuild : public Activation, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(Rebuild, TakesDownAndRewritesTheConnectionAbove)
{
    const RebuildCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    // The ADD objects of a change are not compared; the rest must differ from the database.
    std::vector<RequestObject> modified;
    for (const auto& o : c.change)
        if (o.oper & MOD) modified.push_back(o);
    if (!modified.empty()) {
        EXPECT_EQ(tr069(modified).result, 10);
    }
    const Snapshot before = snapshot();
    recordEffects();
    Outcome out;
    const std::string log = logOf([&] { out = activate(c.change); });
    EXPECT_EQ(out.result, 0);
    // A rebuild adds nothing to the reply.
    EXPECT_EQ(out.reply.size(), c.change.size());
    for (const std::string& l : c.logs) EXPECT_TRUE(qvtest::has(log, l)) << l << "\n" << log;
    if (c.deleted.empty()) {
        EXPECT_EQ(network(), before.network);
        EXPECT_EQ(host.uciCommits.size(), before.commits) << "a commit was made";
        EXPECT_EQ(host.notifications.size(), before.notifications) << "a notification was sent";
        return;
    }
    std::vector<std::string> deleted;
    for (const std::string& s : steps())
        if (s.rfind("delete ", 0) == 0) deleted.push_back(s.substr(7));
    EXPECT_EQ(deleted, c.deleted);
    std::vector<uint32_t> ids = notifyIds();
    ids.erase(ids.begin(), ids.begin() + static_cast<long>(before.notifications));
    // The bring-up's own VLAN notification aside.
    ids.erase(std::remove(ids.begin(), ids.end(), 114u), ids.end());
    EXPECT_EQ(ids, c.notifications);
    if (c.golden != nullptr) expectGolden(c.golden, network());
    if (c.down != nullptr) {
        const std::string down = notified(74);
        EXPECT_TRUE(qvtest::has(down, c.down)) << down;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Rebuild, ::testing::ValuesIn(rebuildCases()),
                         [](const ::testing::TestParamInfo<RebuildCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {
using namespace modtest;
using qvtest::Outcome;

// ---- deletions: the object above loses its lower layer ----

// A PPP interface alone on Ethernet link 3, and a VLAN termination on LAN bridge port 3.
void spareLowerLayers(Activation& f)
{
    vlanWan(f);
    f.link(3, "eth2", "Device.Ethernet.Interface.6.");
    f.db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Name", "pppoe-wan3"}, {"LowerLayers", "Device.Ethernet.Link.3."}});
    f.db("Device.PPP.Interface.2.",
         {{"Enable", "true"}, {"Name", "pppoe-wan4"}, {"LowerLayers", "Device.Ethernet.VLANTermination.2."}});
    f.vlan(2, "Device.Ethernet.Link.4.", "7", "33024");
    f.link(4, "eth3", "Device.Ethernet.Interface.7.");
    f.link(5, "eth4", "Device.Ethernet.Interface.8.");
    f.db("Device.Bridging.Bridge.1.Port.3.", {{"Enable", "true"}, {"Name", "eth0_2"}});
    f.vlan(3, "Device.Bridging.Bridge.1.Port.3.", "9", "33024");
}

struct UnhookCase {
    const char* name;
    const char* deleted;
    const char* unhooked;  // the object answered with an empty LowerLayers, or nullptr
    std::vector<std::string> logs = {};
};

void PrintTo(const UnhookCase& c, std::ostream* os) { *os << c.name; }

class Unhook : public Activation, public ::testing::WithParamInterface<UnhookCase> {};

TEST_P(Unhook, ObjectAboveLosesItsLowerLayer)
{
    const UnhookCase& c = GetParam();
    spareLowerLayers(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<RequestObject> del = {{c.deleted, DEL, {}}};
    EXPECT_GE(tr069(del).result, 0);
    const Snapshot before = snapshot();
    Outcome out;
    const std::string log = logOf([&] { out = activate(del); });
    EXPECT_EQ(out.result, 0);
    for (const std::string& l : c.logs) EXPECT_TRUE(qvtest::has(log, l)) << l << "\n" << log;
    ASSERT_GE(out.reply.size(), 1u);
    std::vector<std::string> appended;
    for (size_t i = 1; i < out.reply.size(); i++) {
        const qvtest::ReplyObj& o = out.reply[i];
        appended.push_back(o.name + (o.oper == MOD ? " MODIFY" : " ?") + " " + qvtest::param(&o, "LowerLayers"));
        EXPECT_EQ(o.params.size(), 1u) << o.name;
    }
    if (c.unhooked == nullptr) {
        EXPECT_TRUE(appended.empty()) << ::testing::PrintToString(appended);
    } else {
        EXPECT_EQ(appended, (std::vector<std::string>{std::string(c.unhooked) + " MODIFY "}));
        EXPECT_EQ(dbValue(std::string(c.unhooked) + ".", "LowerLayers"), "") << "the reply was not applied";
    }
    // Deletions rebuild nothing.
    EXPECT_EQ(network(), before.network);
    EXPECT_EQ(host.notifications.size(), before.notifications);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unhook,
    ::testing::Values(
        // A link: the VLAN termination on it first, though an IP interface rests on it too.
        UnhookCase{"LinkUnderVlan", "Device.Ethernet.Link.2.", "Device.Ethernet.VLANTermination.1"},
        UnhookCase{"LinkUnderPpp", "Device.Ethernet.Link.3.", "Device.PPP.Interface.1",
                   {"No VLANTermination Object having Device.Ethernet.Link.3. as LowerLayer",
                    "No IP Object having Device.Ethernet.Link.3. as LowerLayer",
                    "Removing Device.Ethernet.Link.3. from Device.PPP.Interface.1.LowerLayer"}},
        UnhookCase{"LinkUnderNothing", "Device.Ethernet.Link.5.", nullptr,
                   {"No PPP Object having Device.Ethernet.Link.5. as LowerLayer"}},
        UnhookCase{"VlanUnderIP", "Device.Ethernet.VLANTermination.1.", "Device.IP.Interface.4"},
        UnhookCase{"VlanUnderPpp", "Device.Ethernet.VLANTermination.2.", "Device.PPP.Interface.2"},
        UnhookCase{"PppUnderNothing", "Device.PPP.Interface.1.", nullptr},
        UnhookCase{"BridgePortUnderVlan", "Device.Bridging.Bridge.1.Port.3.", "Device.Ethernet.VLANTermination.3"},
        // Objects of other kinds unhook nothing, whatever names them.
        UnhookCase{"IPv4AddressIsNoLowerLayer", "Device.IP.Interface.4.IPv4Address.1.", nullptr}),
    [](const ::testing::TestParamInfo<UnhookCase>& i) { return std::string(i.param.name); });

// A deleted PPP interface unhooks the IP interface on it, and only that one.
TEST_F(Activation, DeletedPppInterfaceUnhooksTheIPInterfaceOnIt)
{
    pppWan(*this);
    const std::vector<RequestObject> del = {{"Device.PPP.Interface.1.", DEL, {}}};
    tr069(del);
    Outcome out = activate(del);
    EXPECT_EQ(out.result, 0);
    ASSERT_EQ(out.reply.size(), 2u);
    EXPECT_EQ(out.reply[1].name, "Device.IP.Interface.4");
    EXPECT_EQ(qvtest::param(&out.reply[1], "LowerLayers"), "");
}

// Modifications are applied before deletions, whatever their order in the request.
TEST_F(Activation, ModificationsComeBeforeDeletions)
{
    vlanWan(*this);
    const std::vector<RequestObject> objs = {{"Device.Ethernet.Link.2.", DEL, {}},
                                             {"Device.IP.Interface.3.", MOD, {{"MaxMTUSize", "1400"}}}};
    EXPECT_EQ(tr069({objs[1]}).result, 10);
    Outcome out;
    const std::string log = logOf([&] { out = activate(objs); });
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(qvtest::value(out.reply, "Device.Ethernet.VLANTermination.1", "LowerLayers"), "");
    const size_t rebuilt = log.find("UCI DEL: psParam:section psValue:wan1");
    const size_t unhooked = log.find("Removing Device.Ethernet.Link.2. from Device.Ethernet.VLANTermination.1");
    ASSERT_NE(rebuilt, std::string::npos) << log;
    ASSERT_NE(unhooked, std::string::npos) << log;
    EXPECT_LT(rebuilt, unhooked);
    EXPECT_TRUE(qvtest::has(network(), "config interface 'wan1'\n\toption proto 'static'\n")) << network();
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 3, 57}));
}

// ---- connections that cannot be rebuilt ----

struct SkipCase {
    const char* name;
    void (*setup)(Activation&);
    std::vector<std::string> logs;
    std::vector<RequestObject> change = {{"Device.IP.Interface.3.", MOD, {{"MaxMTUSize", "1400"}}}};
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class Skip : public Activation, public ::testing::WithParamInterface<SkipCase> {};

// A connection whose section cannot be found or named is left as it is: never written into a
// section without a name, nothing taken down, nothing announced.
TEST_P(Skip, NothingIsTakenDownOrWritten)
{
    const SkipCase& c = GetParam();
    staticWan(*this);
    c.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<RequestObject>& change = c.change;
    EXPECT_EQ(tr069(change).result, 10);
    const Snapshot before = snapshot();
    Outcome out;
    const std::string log = logOf([&] { out = activate(change); });
    EXPECT_EQ(out.result, 0);
    for (const std::string& l : c.logs) EXPECT_TRUE(qvtest::has(log, l)) << l << "\n" << log;
    EXPECT_EQ(network(), before.network);
    EXPECT_EQ(host.uciCommits.size(), before.commits) << "a commit was made";
    EXPECT_EQ(host.notifications.size(), before.notifications) << "a notification was sent";
    EXPECT_EQ(mirel_stub_journalSize(), before.mac) << "the MAC pool was used";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Skip,
    ::testing::Values(
        SkipCase{"InNeitherTable",
                 [](Activation& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", "eth9"); },
                 {"Connection Name (eth1) not found in WAN Connection List",
                  "Connection Name (eth1) not found in LAN Connection List",
                  "No UCI section for connection eth1, skipping modification of Device.IP.Interface.3."}},
        SkipCase{"EmptyWanTable",
                 [](Activation& f) { f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0"); },
                 {"Invalid value of WAN Connection NumberOfEntries [0]"}},
        SkipCase{"EmptyTables",
                 [](Activation& f) {
                     f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0");
                     f.set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "0");
                 },
                 {"Invalid value of WAN Connection NumberOfEntries [0]",
                  "Invalid value of LAN Connection NumberOfEntries [0]"}},
        SkipCase{"EmptySection",
                 [](Activation& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "UciSection", ""); },
                 {"No UCI section for connection eth1"}},
        SkipCase{"UnfitSection",
                 [](Activation& f) {
                     f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "UciSection", "wan1;reboot");
                 },
                 {"Invalid UCI section name [wan1;reboot]"}},
        // A PPP interface no IP interface rests on names no connection.
        SkipCase{"PppWithoutIPInterface",
                 [](Activation& f) {
                     pppWan(f);
                     f.set("Device.IP.Interface.4.", "LowerLayers", "Device.PPP.Interface.2.");
                 },
                 {"No IP Object having Device.PPP.Interface.1. as LowerLayer", "Connection Modification failed for []"},
                 {{"Device.PPP.Interface.1.", MOD, {{"MaxMRUSize", "1480"}}}}}),
    [](const ::testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

// A rebuild that fails does not fail the activation; a connection whose lower layer was
// disabled leaves UCI.
TEST_F(Activation, FailingRebuildStillAnswersZero)
{
    vlanWan(*this);
    Outcome out;
    const std::string log =
        logOf([&] { out = changeAndActivate({{"Device.Ethernet.VLANTermination.1.", MOD, {{"Enable", "false"}}}}); });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(log, "sl_getConnInfoFromDBConfig() returned failure, skipping modification of eth1.100"))
        << log;
    EXPECT_FALSE(qvtest::has(network(), "'wan2'")) << network();
    EXPECT_TRUE(qvtest::has(network(), "'wan1'")) << network();
    EXPECT_EQ(steps(), (std::vector<std::string>{"delete wan2"}));
}

// A bring-up that fails is logged; the connection is still announced.
TEST_F(Activation, FailingBringUpIsLoggedAndAnnounced)
{
    staticWan(*this);
    Outcome out;
    const std::string log = logOf([&] {
        out = changeAndActivate({{"Device.IP.Interface.3.", MOD, {{"MaxMTUSize", "1400"}}},
                                 {"Device.IP.Interface.3.IPv4Address.1.", MOD, {{"IPAddress", "203.0.113.300"}}}});
    });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(qvtest::has(log, "Connection Modification failed for wan1[eth1]")) << log;
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 3, 57}));
}

// A changed password reaches UCI, never a log line.
TEST_F(Activation, PasswordIsNeverLogged)
{
    pppWan(*this);
    const std::string log = logOf([&] {
        EXPECT_EQ(changeAndActivate({{"Device.PPP.Interface.1.", MOD, {{"Password", "n3w-s3cr3t"}}},
                                     {"Device.PPP.Interface.1.", MOD, {{"Username", "john@isp"}}}})
                      .result,
                  0);
    });
    EXPECT_TRUE(qvtest::has(network(), "option password 'n3w-s3cr3t'")) << network();
    EXPECT_TRUE(qvtest::has(network(), "option username 'john@isp'")) << network();
    EXPECT_FALSE(qvtest::has(log, "n3w-s3cr3t"));
    EXPECT_FALSE(qvtest::has(log, "s3cr3t-pw"));
}

// ---- physical links: every WAN connection made on the link ----

// Two connections on link 1 of its kind ("nas0" or "ptm0"): IPoE "wan2" and PPPoE "wan3", both
// over Ethernet link 3; the default WAN "wan1" on eth1 stays out of it.
void linkWans(Activation& f, bool atm, const char* linkName = nullptr)
{
    staticWan(f);
    const char* base = atm ? "nas0" : "ptm0";
    const std::string l1 = atm ? "Device.ATM.Link.1." : "Device.PTM.Link.1.";
    f.set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
    f.wanGroup(2, atm ? "ATM" : "PTM", "", "Device.DSL.Channel.1.", "false");
    if (atm) {
        f.db("Device.ATM.", {{"LinkNumberOfEntries", "1"}});
        f.atmLink(1, linkName != nullptr ? linkName : base, "EoA", "Device.DSL.Channel.1.");
    } else {
        f.db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", linkName != nullptr ? linkName : base},
                                    {"LowerLayers", "Device.DSL.Channel.1."}});
    }
    f.link(3, base, l1.c_str());
    f.writeFile("etc/config/network", f.network() +
                                          "\n"
                                          "config interface 'wan2'\n"
                                          "\toption proto 'dhcp'\n"
                                          "\toption ifname '" + base + "'\n"
                                          "\n"
                                          "config interface 'wan3'\n"
                                          "\toption proto 'pppoe'\n"
                                          "\toption ifname '" + base + "'\n");
    f.set("Device.IP.", "InterfaceNumberOfEntries", "5");
    f.ipIface(4, base, "Device.Ethernet.Link.3.", "true", {{"AddressingType", "DHCP"}});
    f.db("Device.PPP.Interface.1.",
         {{"Enable", "true"}, {"Name", "pppoe-wan3"}, {"LowerLayers", "Device.Ethernet.Link.3."}, {"Username", "u"}});
    // The IP interface on the PPP session has no Name: the PPP interface names the connection.
    f.ipIface(5, "", "Device.PPP.Interface.1.", "true", {{"AddressingType", "X_KOMBEX_COM_PPPoE"}});
    f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "3");
    f.wanConn(2, base, "wan2", base);
    f.wanConn(3, "pppoe-wan3", "wan3", base);
}

struct LinkCase {
    const char* name;
    bool atm;
    const char* linkName;  // nullptr: the base interface name
    const char* wanCount;  // nullptr: as set up
    std::vector<std::string> deleted;
    std::vector<std::string> logs;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PhysicalLink : public Activation, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PhysicalLink, RebuildsTheConnectionsMadeOnIt)
{
    const LinkCase& c = GetParam();
    linkWans(*this, c.atm, c.linkName);
    if (c.wanCount != nullptr) set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", c.wanCount);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<RequestObject> change = {
        {c.atm ? "Device.ATM.Link.1." : "Device.PTM.Link.1.", MOD, {{"Alias", "cpe-dsl-1"}}}};
    EXPECT_EQ(tr069(change).result, 10);
    recordEffects();
    Outcome out;
    const std::string log = logOf([&] { out = activate(change); });
    EXPECT_EQ(out.result, 0);
    std::vector<std::string> deleted;
    for (const std::string& s : steps())
        if (s.rfind("delete ", 0) == 0) deleted.push_back(s.substr(7));
    EXPECT_EQ(deleted, c.deleted);
    for (const std::string& l : c.logs) EXPECT_TRUE(qvtest::has(log, l)) << l << "\n" << log;
    if (c.deleted.empty()) {
        EXPECT_TRUE(effects.empty()) << ::testing::PrintToString(effects);
    } else {
        // Each connection is rewritten by the bring-up of its kind.
        EXPECT_TRUE(qvtest::has(network(), "config interface 'wan2'\n\toption proto 'dhcp'\n")) << network();
        EXPECT_TRUE(qvtest::has(network(), "config interface 'wan3'\n\toption proto 'pppoe'\n")) << network();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicalLink,
    ::testing::Values(
        // In the order of the WAN table.
        LinkCase{"AtmLink", true, nullptr, nullptr, {"wan2", "wan3"},
                 {"Trying to identify and modify WAN Connections on nas0", "WAN Connection nas0 is created on nas0",
                  "Modifying Connection pppoe-wan3 created on nas0"}},
        LinkCase{"PtmLink", false, nullptr, nullptr, {"wan2", "wan3"}, {"WAN Connection ptm0 is created on ptm0"}},
        LinkCase{"AtmLinkWithoutName", true, "", nullptr, {}, {"No physical interface present for Device.ATM.Link.1."}},
        LinkCase{"NoConnectionOnIt", true, "nas1", nullptr, {}, {}},
        LinkCase{"WanTableCountTooLarge", true, nullptr, "40000", {}, {}},
        LinkCase{"WanTableEmpty", false, nullptr, "0", {}, {}}),
    [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

// ---- no list left behind, whichever allocation fails ----

TEST_F(Activation, EveryListIsReleasedWhicheverAllocationFails)
{
    vlanWan(*this);
    EXPECT_EQ(tr069({{"Device.Ethernet.VLANTermination.1.", MOD, {{"VLANID", "200"}}}}).result, 10);
    const std::vector<RequestObject> objs = {
        {"Device.Ethernet.VLANTermination.1.", MOD | NEED_ACTIVATE, {{"VLANID", "200"}}},
        {"Device.Ethernet.VLANTermination.1.", MOD | NEED_ACTIVATE, {{"TPID", "33024"}}},
        {"Device.Ethernet.Link.2.", DEL, {}}};
    bool complete = false;
    for (long n = 0; n < 3000 && !complete; n += n < 120 ? 1 : 7) {
        const long before = varn_liveBlocks();
        const size_t sent = host.notifications.size();
        // Only the library's own allocations fail, from the entry on.
        Outcome out = direct(
            [&](SlData* sd) {
                varn_failAfter(n);
                host.entry(&host.table, sd);
                varn_failAfter(-1);
                return sd->nResult;
            },
            objs, SL_OP_MODIFY | SL_OP_ACTIVATE, SL_CALLER_TR069, false);
        EXPECT_EQ(out.result, 0) << "after failing allocation " << n;
        EXPECT_EQ(varn_liveBlocks(), before) << "after failing allocation " << n;
        complete = out.reply.size() == objs.size() + 1 && host.notifications.size() > sent &&
                   host.notifications.back().id == 57;
    }
    EXPECT_TRUE(complete);
}

}  // namespace

namespace {
using nlohmann::json;

class ActivationScenario : public modtest::Gateway {};

// As the simulator runs it: the TR-069 MODIFY answered 10 and stored, then the ACTIVATE request.
TEST_F(ActivationScenario, DeferredChangesAreAppliedAtActivation)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/modify/activate_scenario.json");
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    opt.keepRoot = false;
    const json t = pravex::runScenario(json::parse(in), opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    const json& steps = t["steps"];
    ASSERT_EQ(steps.size(), 2u);
    for (const auto& st : steps) {
        EXPECT_EQ(st["leakedBlocks"], 0) << st["step"];
        EXPECT_FALSE(st.contains("unexpectedSlots")) << st["step"];
    }
    // 1: compared only; nothing written or sent.
    EXPECT_EQ(steps[0]["result"], 10);
    EXPECT_TRUE(steps[0]["notifications"].empty());
    EXPECT_TRUE(steps[0]["uciCommits"].empty());
    EXPECT_EQ(steps[0]["database"], json::array({"deleted Device.Ethernet.Link.3.",
                                                 "deferred, modified Device.IP.Interface.2.",
                                                 "deferred, modified Device.IP.Interface.2.IPv4Address.1."}));
    // 2: applied.
    EXPECT_EQ(steps[1]["result"], 0);
    std::vector<uint32_t> ids;
    for (const auto& n : steps[1]["notifications"]) ids.push_back(n["id"].get<uint32_t>());
    EXPECT_EQ(ids, (std::vector<uint32_t>{74, 3, 57}));
    const json& reply = steps[1]["reply"];
    ASSERT_EQ(reply.size(), 4u) << reply.dump(1);
    EXPECT_EQ(reply[3]["name"], "Device.Ethernet.VLANTermination.1");
    ASSERT_EQ(reply[3]["params"].size(), 1u) << reply[3].dump();
    EXPECT_EQ(reply[3]["params"][0]["name"], "LowerLayers");
    EXPECT_EQ(reply[3]["params"][0]["value"], "");
    const json& db = steps[1]["database"];
    EXPECT_NE(std::find(db.begin(), db.end(), "modified Device.Ethernet.VLANTermination.1."), db.end()) << db.dump(1);
    expectGolden("activate_scenario.network", t["files"]["etc/config/network"].get<std::string>());
}

}  // namespace
