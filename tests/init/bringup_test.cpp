// Bring-up of IP and PPP connections from database fixtures into etc/config/network, compared
// with golden files, with the notifications and the UCI transcript they leave.
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dolv.h"
#include "mirel.h"
#include "sl_bringup.h"
#include "qv_fixture.h"

namespace {

// Params are compared as a whole, order included, while exact is true. With exact false and no
// params, as in "vlan_termination_only", just the id is checked.
struct Notif {
    uint32_t id;
    qvtest::Params params;
    bool exact = true;  // false: these parameters among others
};

// The rows of cases() fill these fields by position, so a new field in the middle shifts the
// values after it in each row.
struct BringCase {
    const char* name;  // golden file stem; also the test name
    // A plain function pointer, so the lambdas in the table cannot capture anything; what varies
    // between cases goes in as arguments of the builder functions.
    void (*build)(class Bringup&);
    bool ppp;
    uint32_t instance;
    const char* ifname;
    const char* section;
    const char* defGw;  // nullptr: the caller knows none
    uint8_t wan;
    int rc;
    std::vector<Notif> notifs;
    // Both lists hold plain substrings, searched in the host's UCI calls together with the
    // committed lines. A text in traceLacks must therefore appear in neither of them.
    std::vector<std::string> traceHas;
    std::vector<std::string> traceLacks;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the structure.
void PrintTo(const BringCase& c, std::ostream* os) { *os << c.name; }

// The builders are free functions, so the helpers they use have to be public here. A builder fills
// the database, files and stubs, and the test body then runs one bring-up on them.
class Bringup : public qvtest::Fixture, public ::testing::WithParamInterface<BringCase> {
public:
    using qvtest::Fixture::db;
    using qvtest::Fixture::link;
    using qvtest::Fixture::writeFile;

    // Device switches, vendor groups and the two LAN bridges every fixture shares.
    void base(const char* ipv6 = "true", const char* ifCount = "2")
    {
        db("Device.IPv6.", {{"Enable", ipv6}});
        // The interface count is given by hand and not taken from the objects. A builder that
        // places an IP interface at instance 3 passes "3".
        db("Device.IP.", {{"ULAPrefix", "fd00:abcd:1234::/48"}, {"InterfaceNumberOfEntries", ifCount}});
        db("Device.PPP.", {{"InterfaceNumberOfEntries", "1"}});
        db("Device.X_KOMBEX_COM_NwHardware.",
           {{"WANGroupNumberOfEntries", "4"}, {"LANGroupNumberOfEntries", "2"}, {"MACVLANEnable", "true"}});
        group("WAN", 1, {{"Mode", "ETH"}, {"InterfaceName", "eth1"}, {"L1ObjectName", "Device.Ethernet.Interface.2."},
                         {"MACVLAN", "false"}});
        // The MACVLAN switch is on for groups 2 and 3 and off for group 1. An IP interface gets to
        // its group through its link: Device.Ethernet.Link.3. is eth2 on
        // Device.Ethernet.Interface.3., which is the L1 object of this group.
        group("WAN", 2, {{"Mode", "SFP"}, {"InterfaceName", "eth2"}, {"L1ObjectName", "Device.Ethernet.Interface.3."},
                         {"MACVLAN", "true"}});
        group("WAN", 3, {{"Mode", "BOND"}, {"InterfaceName", "bond-bond0"},
                         {"L1ObjectName", "Device.Ethernet.Interface.4."}, {"MACVLAN", "true"}});
        // This group has no interface name. Its L1 object is the DSL channel that lies under the
        // ATM link of the "pppoa" case.
        group("WAN", 4, {{"Mode", "ATM"}, {"InterfaceName", ""}, {"L1ObjectName", "Device.DSL.Channel.1."}});
        group("LAN", 1, {{"Mode", "ETH"}, {"InterfaceName", "eth0_1"}, {"L1ObjectName", "Device.Ethernet.Interface.1."}});
        group("LAN", 2, {{"Mode", "WLAN"}, {"InterfaceName", "wl0"}, {"L1ObjectName", "Device.WiFi.Radio.1."}});

        // br-lan: eth0_1 by L1 and name, eth0-5 by mode (a VLAN port), wl0 by mode.
        bridge(1, "br-lan", "eth0_1,eth0_1.5,wl0",
               {{"br-lan", "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.3.", ""},
                {"eth0_1", "Device.Ethernet.Interface.1.", ""},
                {"eth0-5", "Device.Ethernet.Interface.1.", "ETH"},
                {"wl0", "Device.WiFi.SSID.1.", "WLAN"}});
        // br-lan1: a WLAN VLAN port and the bridged WAN's device, admitted through its WAN group.
        bridge(2, "br-lan1", "wl0.2,bnd0_wan5",
               {{"br-lan1", "Device.Bridging.Bridge.2.Port.2.,Device.Bridging.Bridge.2.Port.3.", ""},
                {"wl0-2", "Device.WiFi.SSID.2.", "WLAN"},
                {"bnd0_wan5", "Device.Ethernet.Interface.4.", ""}});
        // The instance numbers matter, because the builders name these links by path in
        // LowerLayers: 1 and 5 are the bridges, 2 to 4 the WAN devices. The "pppoa" case adds its
        // own link as 6.
        link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
        link(2, "eth1", "Device.Ethernet.Interface.2.");
        link(3, "eth2", "Device.Ethernet.Interface.3.");
        link(4, "bond-bond0", "Device.Ethernet.Interface.4.");
        link(5, "br-lan1", "Device.Bridging.Bridge.2.Port.1.");
    }
    void group(const std::string& kind, int i, qvtest::Params p)
    {
        // The parameters come in by value, so the two switches can be put in front without
        // changing the caller's list.
        p.insert(p.begin(), {{"Enable", "true"}, {"LinkEnable", "true"}});
        db("Device.X_KOMBEX_COM_NwHardware." + kind + "Group." + std::to_string(i) + ".", p);
    }
    struct Port {
        const char* name;
        const char* lower;
        const char* mode;
    };
    // Ports are numbered from 1 in the order of the list, and the entry count follows from its
    // size. The member string is independent of the ports: a caller has to keep the two in step by
    // hand, with a VLAN port such as "eth0-5" standing as "eth0_1.5" among the members.
    void bridge(int b, const char* name, const char* members, const std::vector<Port>& ports)
    {
        std::string path = "Device.Bridging.Bridge." + std::to_string(b) + ".";
        db(path, {{"X_KOMBEX_COM_Name", name},
                  {"X_KOMBEX_COM_BridgeMembers", members},
                  {"PortNumberOfEntries", std::to_string(ports.size())}});
        for (size_t i = 0; i < ports.size(); i++)
            db(path + "Port." + std::to_string(i + 1) + ".",
               {{"Enable", "true"},
                {"Name", ports[i].name},
                {"LowerLayers", ports[i].lower},
                {"X_KOMBEX_COM_Mode", ports[i].mode}});
    }
    // An IP interface with its IPv4 addresses (each a parameter set).
    void ipIface(int i, qvtest::Params p, const std::vector<qvtest::Params>& addrs)
    {
        std::string path = "Device.IP.Interface." + std::to_string(i) + ".";
        // The address count is taken from the list here. A case that adds an address afterwards
        // through db() has to raise the count itself.
        p.insert(p.begin(), {{"Enable", "true"}, {"IPv4AddressNumberOfEntries", std::to_string(addrs.size())}});
        db(path, p);
        for (size_t n = 0; n < addrs.size(); n++) db(path + "IPv4Address." + std::to_string(n + 1) + ".", addrs[n]);
    }
    // The default LAN interface at instance 1.
    void lanIface(const char* ipv6 = "false", const char* repeater = "")
    {
        // Sits on link 1, the br-lan bridge, with one static address. The IPv6 switch set here is
        // the interface's own and separate from the device switch that base() sets.
        ipIface(1,
                {{"Name", "br-lan"}, {"LowerLayers", "Device.Ethernet.Link.1."}, {"IPv6Enable", ipv6},
                 {"X_KOMBEX_COM_RepeaterMode", repeater}},
                {{{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}}});
    }
    void router(const char* gateway)
    {
        db("Device.Routing.Router.1.", {{"Enable", "true"}, {"IPv4ForwardingNumberOfEntries", "1"}});
        // The route is bound to IP interface 2, the place where staticWan() puts its WAN. The
        // gateway is a parameter so that it can be matched to that WAN's subnet.
        db("Device.Routing.Router.1.IPv4Forwarding.1.", {{"Enable", "true"},
                                                          {"StaticRoute", "false"},
                                                          {"Interface", "Device.IP.Interface.2."},
                                                          {"GatewayIPAddress", gateway}});
    }
    void dns(const std::vector<std::pair<const char*, const char*>>& servers)
    {
        // An empty server list still writes the client object, with a count of "0" and no server
        // below it.
        db("Device.DNS.Client.", {{"ServerNumberOfEntries", std::to_string(servers.size())}});
        for (size_t i = 0; i < servers.size(); i++)
            db("Device.DNS.Client.Server." + std::to_string(i + 1) + ".",
               {{"DNSServer", servers[i].first}, {"Interface", servers[i].second}});
    }
    void platform(const char* json)
    {
        // Both stubs get the same text, so one JSON can set things for either. A failed assertion
        // returns from this helper alone; the test body notices it through HasFatalFailure() after
        // the build.
        ASSERT_EQ(dolv_stub_configure(json), 0) << json;
        ASSERT_EQ(mirel_stub_configure(json), 0) << json;
    }

    // The golden network file; QV_UPDATE_GOLDEN=1 writes it from what the bring-up left.
    std::string golden(const std::string& stem)
    {
        const std::string path = std::string(QV_GOLDEN_DIR) + "/" + stem + ".network";
        const char* update = getenv("QV_UPDATE_GOLDEN");
        // In update mode the file is written first and then read back, so the comparison passes by
        // construction and the new file has to be looked at by hand. The temporary stream is
        // closed at the end of this statement, before the file is opened for reading. A golden
        // file that cannot be opened reads as empty text, which differs from any bring-up that
        // wrote something.
        if (update != nullptr && strcmp(update, "1") == 0) std::ofstream(path) << readFile("etc/config/network");
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The host's UCI calls, then the lines of every commit.
    std::string callsAndCommits() const
    {
        // Refused or uncommitted calls show in the first part and what was really committed in the
        // second, so a search over this text covers both.
        std::string t = trace();
        for (const auto& c : host.uciCommits)
            for (const auto& l : c.lines) t += "commit " + c.package + ": " + l + "\n";
        return t;
    }
};

// ---- Fixtures -------------------------------------------------------------------------------

void dhcpDefaultWan(Bringup& b, const char* ipv6)
{
    b.base();
    b.lanIface();
    // The interface carries the default gateway switch in each case built here. Notification 122
    // is expected only when IPv6 is on and the caller also names this interface as the default
    // gateway object.
    b.ipIface(2,
              {{"Name", "eth1"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"IPv6Enable", ipv6},
               {"X_KOMBEX_COM_DefaultGateway", "true"}},
              {{{"AddressingType", "DHCP"}}});
}

void staticWan(Bringup& b, const std::vector<std::pair<const char*, const char*>>& servers)
{
    b.base();
    b.lanIface();
    // The address and the gateway given to router() below lie in the same /24, so the plain cases
    // have a usable route; "static_wan_bad_gateway" replaces the gateway afterwards.
    b.ipIface(2, {{"Name", "eth1"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"IPv6Enable", "false"}},
              {{{"AddressingType", "Static"},
                {"IPAddress", "198.51.100.10"},
                {"SubnetMask", "255.255.255.0"},
                {"X_KOMBEX_COM_Description", "Internet [MWAN1:member2]"}}});
    b.router("198.51.100.1");
    b.dns(servers);
}

void vlanWan(Bringup& b, const char* ifname)
{
    b.base();
    b.lanIface();
    // The termination tags eth1, through link 2, with VLAN 100. The name given to the IP interface
    // above it makes the difference between the cases: "eth1.100" is the device, "vlan100" the
    // termination's own name.
    b.db("Device.Ethernet.VLANTermination.1.", {{"Enable", "true"},
                                                {"Name", "vlan100"},
                                                {"LowerLayers", "Device.Ethernet.Link.2."},
                                                {"VLANID", "100"},
                                                {"TPID", "33024"}});
    b.ipIface(2, {{"Name", ifname}, {"LowerLayers", "Device.Ethernet.VLANTermination.1."}, {"IPv6Enable", "false"}},
              {{{"AddressingType", "DHCP"}}});
}

void pppBase(Bringup& b, const char* lower, const char* ifname)
{
    b.base();
    b.lanIface();
    // The password is a text that occurs nowhere else in the fixtures. The "pppoe_vlan" and
    // "pppoa" cases search for it to show that it stays out of the UCI trace, so a change here has
    // to be made in their lists too.
    b.db("Device.PPP.Interface.1.", {{"Enable", "true"},
                                     {"Name", ifname},
                                     {"LowerLayers", lower},
                                     {"Username", "user@isp"},
                                     {"Password", "s3cret"},
                                     {"LCPEcho", "30"},
                                     {"LCPEchoRetry", "5"}});
    b.db("Device.PPP.Interface.1.PPPoE.", {{"ServiceName", "svc1"}, {"ACName", ""}});
    // The base device's MTU, and the first LAN group's for a link without a device.
    b.writeFile("sys/class/net/eth1.7/mtu", "1500\n");
    b.writeFile("sys/class/net/eth0_1/mtu", "1500\n");
}

// The second LAN bridge's interface beside the default LAN, each with its repeater switch.
void lan1Bridge(Bringup& b, const char* firstRepeater, const char* ownRepeater)
{
    // The count is "3" because the second bridge's interface stands at instance 3. The two
    // repeater switches are separate arguments so that the cases can set them against each other
    // and show which one decides the metric.
    b.base("true", "3");
    b.lanIface("false", firstRepeater);
    b.ipIface(3,
              {{"Name", "br-lan1"}, {"LowerLayers", "Device.Ethernet.Link.5."},
               {"X_KOMBEX_COM_RepeaterMode", ownRepeater}},
              {{{"AddressingType", "Static"}, {"IPAddress", "192.168.2.1"}, {"SubnetMask", "255.255.255.0"}}});
}

// PPPoE over VLAN 7 of eth1 with IPv6 on; extra: further values of its IP interface.
void pppoeVlan(Bringup& b, const qvtest::Params& extra)
{
    // The layers run from IP interface 2 over PPP interface 1 and VLAN termination 1 to link 2,
    // which is eth1. With VLAN 7 the base device is eth1.7, the one pppBase() writes an MTU for.
    pppBase(b, "Device.Ethernet.VLANTermination.1.", "pppoe-wan6");
    b.db("Device.Ethernet.VLANTermination.1.", {{"Enable", "true"},
                                                {"Name", "vlan7"},
                                                {"LowerLayers", "Device.Ethernet.Link.2."},
                                                {"VLANID", "7"},
                                                {"TPID", "33024"}});
    qvtest::Params p = {{"Name", "pppoe-wan6"}, {"LowerLayers", "Device.PPP.Interface.1."}, {"IPv6Enable", "true"}};
    // The additions go behind the fixed values. With DefaultGateway among them the interface is
    // the default WAN; with an empty list it is an ordinary one.
    p.insert(p.end(), extra.begin(), extra.end());
    b.ipIface(2, p, {{{"AddressingType", "IPCP"}}});
}

// Ports admitted to a bridge by their LAN group whose names together overflow its member list.
void manyPorts(Bringup& b, int bridge, int first, int count, const char* prefix, const char* lower,
               const char* mode)
{
    std::string path = "Device.Bridging.Bridge." + std::to_string(bridge) + ".";
    for (int i = 0; i < count; i++) {
        // Starting at 1000000 gives each name the same length. "eth0_1." makes 14 characters, so
        // nine ports need 126 plus 8 separators, 134 in all; "wl0." makes 11, so twelve ports need
        // 132 plus 11, 143 in all. The members the bridge already has come on top.
        std::string name = prefix + std::to_string(1000000 + i);
        b.db(path + "Port." + std::to_string(first + i) + ".",
             {{"Enable", "true"}, {"Name", name}, {"LowerLayers", lower}, {"X_KOMBEX_COM_Mode", mode}});
    }
    // The count has to reach the last port added. With first = 5 and count = 9 the ports are 5 to
    // 13, and 5 + 9 - 1 = 13. To leave no gap, first has to be one more than the ports base()
    // made: 4 on bridge 1, 3 on bridge 2.
    b.db(path, {{"PortNumberOfEntries", std::to_string(first + count - 1)}});
}

const std::vector<BringCase>& cases()
{
    // A local static is built at the first call, so the suite registration below can use the table
    // whatever the order in which global objects are set up.
    static const std::vector<BringCase> all = {
        {"dhcp_default_wan", [](Bringup& b) { dhcpDefaultWan(b, "true"); }, false, 2, "eth1", "wan1",
         "Device.IP.Interface.2.", 1, 0,
         {{122,
           {{"connname", "wan1"},
            {"conn_ifname", "eth1"},
            {"default_wan", "1"},
            {"conntype", "ETH"},
            {"mappingobj", "Device.IP.Interface.2."},
            {"addrtype", "DHCP"}}}},
         {"uciDel(option, 'defaultroute', 1)"},
         {"uciAdd(defaultroute,"}},
        {"dhcp_wan_ipv6_off", [](Bringup& b) { dhcpDefaultWan(b, "false"); }, false, 2, "eth1", "wan1",
         "Device.IP.Interface.2.", 1, 0, {}, {}, {"wan1v6"}},
        // A second address has no section of its own: nothing reaches the host without a name.
        {"dhcp_wan_two_addresses",
         [](Bringup& b) {
             dhcpDefaultWan(b, "false");
             // Raised by hand, because the second address is added outside ipIface(), which
             // counted one.
             b.db("Device.IP.Interface.2.", {{"IPv4AddressNumberOfEntries", "2"}});
             b.db("Device.IP.Interface.2.IPv4Address.2.",
                  {{"AddressingType", "Static"}, {"IPAddress", "10.0.0.5"}, {"SubnetMask", "255.0.0.0"}});
         },
         false, 2, "eth1", "wan1", "Device.IP.Interface.2.", 1, 0, {}, {}, {"10.0.0.5"}},
        {"static_wan_dns",
         [](Bringup& b) {
             // The first server belongs to the WAN, the second to the LAN interface and must not
             // appear in the trace. The third names the WAN without the closing dot and is an IPv6
             // address.
             staticWan(b, {{"192.0.2.53", "Device.IP.Interface.2."},
                           {"203.0.113.9", "Device.IP.Interface.1."},
                           {"2001:db8::53", "Device.IP.Interface.2"}});
         },
         false, 2, "eth1", "wan2", "", 1, 0, {}, {"uciDel(option, 'defaultroute', 1)"}, {"203.0.113.9"}},
        {"static_wan_bad_dns",
         [](Bringup& b) {
             staticWan(b, {{"192.0.2.53", "Device.IP.Interface.2."},
                           {"dns.example", "Device.IP.Interface.2."},
                           {"192.0.2.54", "Device.IP.Interface.2."}});
         },
         false, 2, "eth1", "wan2", "", 1, -1, {}, {}, {"192.0.2.54"}},
        {"dhcp_vlan_wan", [](Bringup& b) { vlanWan(b, "eth1.100"); }, false, 2, "eth1.100", "wan3", "", 1, 0,
         {{114,
           {{"iface_name", "eth1"},
            {"iface_type", "WAN"},
            {"iface_mode", "ETH"},
            {"status", "1"},
            {"iface_vlanid", "100"}}}},
         {"uciDel(option, 'metric', 1)"},
         {}},
        // The VLAN termination's own interface, in the VLAN's own section, only gets its VLAN.
        {"vlan_termination_only", [](Bringup& b) { vlanWan(b, "vlan100"); }, false, 2, "vlan100", "eth1100", "", 1, 0,
         {{114, {}, false}}, {}, {"proto"}},
        // A connection of its own over the VLAN bears the VLAN's name (it runs on the VLAN device):
        // its section is written beside the VLAN's.
        {"vlan_wan_named_like_its_vlan", [](Bringup& b) { vlanWan(b, "vlan100"); }, false, 2, "vlan100", "wan3", "",
         1, 0, {{114, {}, false}}, {"uciDel(option, 'metric', 1)"}, {}},
        {"macvlan_wan",
         [](Bringup& b) {
             b.base();
             b.lanIface();
             // Link 3 leads to eth2 and so to WAN group 2, which has MACVLAN on. The default
             // gateway object passed for this case is interface 7, so the connection is not the
             // default WAN.
             b.ipIface(2, {{"Name", "eth2_wan4"}, {"LowerLayers", "Device.Ethernet.Link.3."}},
                       {{{"AddressingType", "DHCP"}}});
         },
         false, 2, "eth2_wan4", "wan4", "Device.IP.Interface.7.", 1, 0, {}, {}, {}},
        // Bridged on a bond with MACVLAN: the dummy VLAN goes under the MACVLAN device, whose section
        // has no "-"; the bridged WAN never carries the default route, not even as the default WAN.
        {"bridged_wan",
         [](Bringup& b) {
             b.base("true", "3");
             b.lanIface();
             b.ipIface(3, {{"Name", "br-lan1"}, {"LowerLayers", "Device.Ethernet.Link.5."}},
                       {{{"AddressingType", "Static"}, {"IPAddress", "192.168.2.1"}, {"SubnetMask", "255.255.255.0"}}});
             // Link 4 is the bond, whose WAN group has MACVLAN on. The interface's name is also
             // that of port 3 on bridge 2, which ties the bridged WAN to br-lan1.
             b.ipIface(2, {{"Name", "bnd0_wan5"}, {"LowerLayers", "Device.Ethernet.Link.4."}},
                       {{{"AddressingType", "X_KOMBEX_COM_Bridged"}}});
             // The test empties the network file before the build runs, so this text is what the
             // bring-up finds. The section "lan1" exists with an old device, and the golden file
             // shows what becomes of it.
             b.writeFile("etc/config/network", "config interface 'lan1'\n\toption proto 'static'\n"
                                               "\toption ifname 'old0'\n");
             // The stub reports VLAN 4000 for the bond, and the same number is expected back in
             // notification 114 as iface_vlanid.
             b.platform(R"({"vlans": {"bond-bond0": {"vlan": 4000}}})");
         },
         false, 2, "bnd0_wan5", "wan5", "Device.IP.Interface.2.", 1, 0, {{114, {{"iface_vlanid", "4000"}}, false}},
         {"uciDel(option, 'metric', 1)"},
         {"FAILED"}},
        {"pppoe_vlan",
         [](Bringup& b) { pppoeVlan(b, {{"X_KOMBEX_COM_DefaultGateway", "true"}}); },
         true, 1, "pppoe-wan6", "wan6", "Device.IP.Interface.2.", 1, 0,
         {{114, {{"iface_vlanid", "7"}}, false},
          {122,
           {{"connname", "wan6"},
            {"conn_ifname", "pppoe-wan6"},
            {"default_wan", "1"},
            {"conntype", "ETH"},
            {"mappingobj", "Device.IP.Interface.2."},
            {"addrtype", "PPPoE"}}}},
         {},
         {"s3cret"}},
        // PPP over an ATM link of type PPPoA: no layer-2 interface and no "ifname".
        {"pppoa",
         [](Bringup& b) {
             // Link 6 is not among those of base(), so the case makes it itself. The path goes
             // from PPP over link 6 and the ATM link to the DSL channel, the L1 object of WAN
             // group 4.
             pppBase(b, "Device.Ethernet.Link.6.", "pppoa-wan7");
             b.link(6, "atm0", "Device.ATM.Link.1.");
             b.db("Device.ATM.Link.1.", {{"Enable", "true"},
                                         {"Name", ""},
                                         {"LinkType", "PPPoA"},
                                         {"LowerLayers", "Device.DSL.Channel.1."},
                                         {"DestinationAddress", "8/35"},
                                         {"Encapsulation", "VCMUX"}});
             b.ipIface(2, {{"Name", "pppoa-wan7"}, {"LowerLayers", "Device.PPP.Interface.1."}},
                       {{{"AddressingType", "IPCP"}}});
         },
         true, 1, "pppoa-wan7", "wan7", "", 1, 0, {}, {}, {"ifname", "s3cret"}},
        // The default LAN: the unique local address only for exactly "lan" with IPv6 on in the device.
        {"lan_bridge",
         [](Bringup& b) {
             b.base();
             // IPv6 is off on the interface itself but on in the device. The next case keeps this
             // interface and turns the device switch off, so the pair shows that the device switch
             // decides about "ip6addr".
             b.lanIface("false", "true");
         },
         false, 1, "br-lan", "lan", "Device.IP.Interface.2.", 0, 0, {}, {}, {}},
        {"lan_bridge_ipv6_off",
         [](Bringup& b) {
             b.base("false");
             b.lanIface("false", "true");
         },
         false, 1, "br-lan", "lan", "Device.IP.Interface.2.", 0, 0, {}, {}, {"ip6addr"}},
        {"lan1_bridge", [](Bringup& b) { lan1Bridge(b, "", ""); },
         false, 2, "br-lan1", "lan1", "Device.IP.Interface.2.", 0, 0, {}, {}, {"ip6addr"}},
        {"loopback",
         [](Bringup& b) {
             // The loopback is the single IP interface of this fixture, hence the count "1". The
             // caller passes no default gateway object either, and neither a metric nor a default
             // route may be written.
             b.base("true", "1");
             b.ipIface(1, {{"Name", "lo"}}, {{{"AddressingType", "Static"}, {"IPAddress", "127.0.0.1"},
                                              {"SubnetMask", "255.0.0.0"}}});
         },
         false, 1, "lo", "loopback", nullptr, 0, 0, {}, {}, {"metric", "defaultroute"}},
        // A refused layer-2 device stops the bring-up before the connection is written or announced.
        {"vlan_wan_dry_pool",
         [](Bringup& b) {
             vlanWan(b, "eth1.100");
             // The dry pool leaves the VLAN device without an address. The trace must not hold
             // "wan3" anywhere, so the connection's section is not even attempted.
             b.platform(R"({"macPool": {"dry": true}})");
         },
         false, 2, "eth1.100", "wan3", "", 1, -1, {}, {}, {"wan3"}},
        {"macvlan_wan_unfit_device_name",
         [](Bringup& b) {
             b.base();
             b.lanIface();
             // The build is that of "macvlan_wan"; the section name "wan_internet4" is what makes
             // the device name unfit. No text with "uci" may appear in the trace, so the refusal
             // has to come before the first call to the host.
             b.ipIface(2, {{"Name", "eth2_wan4"}, {"LowerLayers", "Device.Ethernet.Link.3."}},
                       {{{"AddressingType", "DHCP"}}});
         },
         false, 2, "eth2_wan4", "wan_internet4", "Device.IP.Interface.2.", 1, -1, {}, {}, {"uci"}},
        {"pppoe_vlan_dry_pool",
         [](Bringup& b) {
             pppoeVlan(b, {{"X_KOMBEX_COM_DefaultGateway", "true"}});
             b.platform(R"({"macPool": {"dry": true}})");
         },
         true, 1, "pppoe-wan6", "wan6", "Device.IP.Interface.2.", 1, -1, {}, {}, {"wan6"}},
        // A dummy VLAN that gets no address is neither written nor announced; the bridged WAN
        // goes on without it: its MACVLAN device is pointed at the VLAN device and the
        // connection and its bridge are written.
        {"bridged_wan_dry_pool",
         [](Bringup& b) {
             b.base("true", "3");
             b.lanIface();
             b.ipIface(2, {{"Name", "bnd0_wan5"}, {"LowerLayers", "Device.Ethernet.Link.4."}},
                       {{{"AddressingType", "X_KOMBEX_COM_Bridged"}}});
             b.writeFile("etc/config/network", "config interface 'lan1'\n\toption proto 'static'\n"
                                               "\toption ifname 'old0'\n");
             // The VLAN number is still known, but the pool has no address for its device. Unlike
             // "vlan_wan_dry_pool" this case expects 0, since the dummy VLAN is not needed for the
             // bridged connection itself.
             b.platform(R"({"vlans": {"bond-bond0": {"vlan": 4000}}, "macPool": {"dry": true}})");
         },
         false, 2, "bnd0_wan5", "wan5", "Device.IP.Interface.2.", 1, 0, {},
         {"set network.bondbond0wan5 ifname='bond-bond0.4000'", "add network.wan5=interface"},
         {"add network.bondbond04000", "FAILED"}},
        // A member list that does not fit is never written cut short.
        {"lan_bridge_members_overflow",
         [](Bringup& b) {
             b.base();
             b.lanIface("false", "true");
             // Adds ports 5 to 13 behind the four of br-lan. They have no mode and are admitted
             // through the Ethernet interface of LAN group 1.
             manyPorts(b, 1, 5, 9, "eth0_1.", "Device.Ethernet.Interface.1.", "");
         },
         false, 1, "br-lan", "lan", "Device.IP.Interface.2.", 0, -1, {}, {}, {"uci"}},
        {"bridged_wan_members_overflow",
         [](Bringup& b) {
             b.base("true", "3");
             b.lanIface();
             b.ipIface(2, {{"Name", "bnd0_wan5"}, {"LowerLayers", "Device.Ethernet.Link.4."}},
                       {{{"AddressingType", "X_KOMBEX_COM_Bridged"}}});
             // Adds ports 4 to 15 to br-lan1, admitted by the mode "WLAN". The list that overflows
             // is the bridge's, yet the bridged WAN's own section must not be written either.
             manyPorts(b, 2, 4, 12, "wl0.", "Device.WiFi.SSID.2.", "WLAN");
         },
         false, 2, "bnd0_wan5", "wan5", "Device.IP.Interface.2.", 1, -1, {}, {}, {"'wan5'"}},
        // A LAN is no IPv6 WAN: the default LAN with IPv6 on is never announced with 122.
        {"lan_bridge_ipv6",
         [](Bringup& b) {
             b.base();
             // The default gateway object passed for this case is the LAN's own interface, so
             // everything but its being a LAN speaks for notification 122, and still none is
             // expected.
             b.lanIface("true", "true");
         },
         false, 1, "br-lan", "lan", "Device.IP.Interface.1.", 0, 0, {}, {}, {}},
        // The LAN metric is the first IP interface's switch (instance 0), not the connection's own.
        {"lan1_bridge_first_repeater",
         [](Bringup& b) { lan1Bridge(b, "true", "false"); },
         false, 2, "br-lan1", "lan1", "Device.IP.Interface.2.", 0, 0, {}, {}, {}},
        {"lan1_bridge_own_repeater",
         [](Bringup& b) { lan1Bridge(b, "false", "true"); },
         false, 2, "br-lan1", "lan1", "Device.IP.Interface.2.", 0, 0, {}, {}, {}},
        // Without a default-gateway object (the caller knows none) no IPv6 WAN is announced.
        {"dhcp_wan_ipv6_no_default_object", [](Bringup& b) { dhcpDefaultWan(b, "true"); }, false, 2, "eth1", "wan1",
         nullptr, 1, 0, {}, {}, {}},
        {"auto_wan",
         [](Bringup& b) {
             b.base();
             b.lanIface();
             // IPv6Enable is not set, so no notification is expected although this is the default
             // WAN.
             b.ipIface(2,
                       {{"Name", "eth1"}, {"LowerLayers", "Device.Ethernet.Link.2."},
                        {"X_KOMBEX_COM_DefaultGateway", "true"}},
                       {{{"AddressingType", "X_KOMBEX_COM_Auto"}}});
         },
         false, 2, "eth1", "wan1", "Device.IP.Interface.2.", 1, 0, {}, {"uciAdd(proto, 'auto', 0)"}, {}},
        // A WAN gateway that is no IPv4 address refuses the connection before it is written.
        {"static_wan_bad_gateway",
         [](Bringup& b) {
             staticWan(b, {});
             // Replaces the good gateway of staticWan() with one of three parts, which is no
             // complete IPv4 address. The address itself stays valid, so the gateway alone causes
             // the refusal.
             b.db("Device.Routing.Router.1.IPv4Forwarding.1.", {{"GatewayIPAddress", "198.51.100"}});
         },
         false, 2, "eth1", "wan2", "", 1, -1, {}, {}, {"'wan2'"}},
        // Only the default WAN's own connection is announced as the default WAN.
        {"pppoe_vlan_not_default",
         [](Bringup& b) { pppoeVlan(b, {}); },
         true, 1, "pppoe-wan6", "wan6", "Device.IP.Interface.7.", 1, 0,
         {{114, {{"iface_vlanid", "7"}}, false}, {122, {{"conn_ifname", "pppoe-wan6"}, {"default_wan", "0"}}, false}},
         {},
         {}},
        // A LAN PPP connection stands on the bridge named like it: its device is the bridge's members.
        {"ppp_lan",
         [](Bringup& b) {
             pppBase(b, "Device.Ethernet.Link.1.", "br-lan");
             // Puts the PPP interface under the LAN's IP interface, which lanIface() had placed
             // directly on link 1. The expected device text is the member string of br-lan,
             // "eth0_1,eth0_1.5,wl0", with spaces in place of the commas.
             b.db("Device.IP.Interface.1.", {{"LowerLayers", "Device.PPP.Interface.1."}});
         },
         true, 1, "br-lan", "lan", "", 0, 0, {}, {"uciAdd(ifname, 'eth0_1 eth0_1.5 wl0', 0)"}, {}},
        {"disabled_iface",
         [](Bringup& b) {
             dhcpDefaultWan(b, "true");
             // Written as "0" where the other fixtures use "true" or "false". A disabled interface
             // has to fail before any UCI call.
             b.db("Device.IP.Interface.2.", {{"Enable", "0"}});
         },
         false, 2, "eth1", "wan1", "Device.IP.Interface.2.", 1, -1, {}, {}, {"uci"}},
    };
    return all;
}

TEST_P(Bringup, WritesTheGoldenNetworkFile)
{
    const BringCase& c = GetParam();
    // This has to come before the build, because some cases write a network file of their own that
    // must not be wiped.
    writeFile("etc/config/network", "");  // the booted gateway's file
    c.build(*this);
    if (HasFatalFailure()) return;
    call(SL_OP_UNINIT);
    if (getenv("QV_BRINGUP_LOG") != nullptr) setLog(7, 2);
    std::string err;
    // The list is a picture of the host database after the build, and the bring-up works on it.
    ObjList* list = pravex::buildObjList(host, {}, err);
    ASSERT_NE(list, nullptr) << err;
    char info[SL_DB_INFO_SIZE] = {0};
    ASSERT_EQ(pravex::slotGetValueFromDb(list, info, c.ppp ? "Device.PPP." : "Device.IP.", SL_DB_MODE_OBJECT,
                                         (const char*)nullptr),
              0);
    // Taken after the list is built and compared before it is freed, so the difference is what the
    // bring-up alone left behind.
    long live = varn_liveBlocks();
    // Both entry points are called through the type of sl_bringIPConn. They are looked up by name,
    // so the compiler does not notice if the signature of sl_bringPPPConn comes to differ.
    auto fn = sym<decltype(sl_bringIPConn)>(c.ppp ? "sl_bringPPPConn" : "sl_bringIPConn");
    // For PPP the instance is that of the PPP interface: "pppoe_vlan" passes 1 although its IP
    // interface is number 2.
    int rc = fn(list, c.instance, c.ifname, c.section, c.defGw, c.wan, nullptr);
    EXPECT_EQ(varn_liveBlocks(), live) << "list blocks left behind by the bring-up";
    varn_delObj(list, 4, 3);
    EXPECT_EQ(rc, c.rc);

    // Refused cases are compared as well: their golden file holds what may remain after the stop.
    EXPECT_EQ(readFile("etc/config/network"), golden(c.name)) << callsAndCommits();

    // This has to be fatal, since the loop below indexes the host's notifications by the expected
    // count.
    ASSERT_EQ(host.notifications.size(), c.notifs.size()) << callsAndCommits();
    for (size_t i = 0; i < c.notifs.size(); i++) {
        EXPECT_EQ(host.notifications[i].id, c.notifs[i].id);
        if (c.notifs[i].exact) {
            EXPECT_EQ(host.notifications[i].params, c.notifs[i].params);
        } else {
            for (const auto& p : c.notifs[i].params) {
                bool found = false;
                // An inexact case asks for each listed pair somewhere among the parameters, so
                // order and further parameters do not matter.
                for (const auto& q : host.notifications[i].params) found = found || q == p;
                EXPECT_TRUE(found) << p.first << "=" << p.second;
            }
        }
    }
    const std::string t = callsAndCommits();
    for (const auto& s : c.traceHas) EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
    for (const auto& s : c.traceLacks) EXPECT_EQ(t.find(s), std::string::npos) << s << "\n" << t;
    // None of the bridges exists as a Linux interface here, so nothing is re-raised.
    for (size_t i = 0; i < mirel_stub_journalSize(); i++)
        EXPECT_NE(strncmp(mirel_stub_journal(i), "spawn:", 6), 0) << mirel_stub_journal(i);
}

// The case's name becomes the last part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, Bringup, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<BringCase>& i) { return std::string(i.param.name); });

}  // namespace
