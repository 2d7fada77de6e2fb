// An address gained: the connection is announced up (the DNS relay first, the Internet LED for the
// default WAN) before the reply records its addresses; nothing is written to UCI.
#include <string>
#include <vector>

#include "ipaddr_fixture.h"

namespace {

using ipaddrtest::Gateway;
using qvtest::has;
using qvtest::Params;
using Lines = std::vector<std::string>;

const Params kDhcpUp = {{"conn_ifname", "eth1"}, {"connname", "wan1"},  {"ipaddr", "192.0.2.20"},
                        {"prefix", "24"},        {"nexthop", "192.0.2.1"}, {"dns1", "198.51.100.1"},
                        {"dns2", "198.51.100.2"}};

class IpaddrAdd : public Gateway {};

TEST_F(IpaddrAdd, DhcpDefaultWan)
{
    const std::string before = network();
    qvtest::Outcome o;
    std::string log = logOf([&] { o = add(kDhcpUp); }, 6);
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(has(log, "libquorvel{sl_handleIfaceIpaddrAdd, ")) << log;
    EXPECT_TRUE(has(log, "Processing NOTIFY_NETIFD_IPADDRESS_ADD ...")) << log;
    EXPECT_EQ(timeline(), (Lines{"dns 73", "notify 73", "led on eth1", "notify 2"}));
    Params up = kDhcpUp;
    up.insert(up.end(), {{"family", "IPv4"},
                         {"subnetmask", "255.255.255.0"},
                         {"conntype", "ETH"},
                         {"mappingobj", "Device.IP.Interface.2."},
                         {"addrtype", "DHCP"},
                         {"defconn", "1"}});
    EXPECT_EQ(paramsOf(0), up);
    EXPECT_EQ(paramsOf(1), up);
    EXPECT_EQ(lines(o.reply),
              (Lines{"4 Device.IP.Interface.2.: Name=eth1 Status=Up",
                     "4 Device.IP.Interface.2.IPv4Address.1.: Status=Enabled IPAddress=192.0.2.20 "
                     "SubnetMask=255.255.255.0",
                     "4 Device.Routing.Router.1.IPv4Forwarding.1.: Status=Enabled GatewayIPAddress=192.0.2.1 "
                     "Origin=DHCPv4",
                     "4 Device.DHCPv4.Client.1.: Status=Enabled IPAddress=192.0.2.20 SubnetMask=255.255.255.0 "
                     "IPRouters=192.0.2.1 DNSServers=198.51.100.1,198.51.100.2"}));
    // The data model follows; UCI does not.
    EXPECT_EQ(dbValue("Device.IP.Interface.2.", "Status"), "Up");
    EXPECT_EQ(dbValue("Device.DHCPv4.Client.1.", "IPRouters"), "192.0.2.1");
    EXPECT_EQ(network(), before);
    EXPECT_TRUE(host.uciCommits.empty());
}

// The client's DNSServers lists the servers given, in order; a server text longer than an IPv4
// address refuses the event after its announcement.
TEST_F(IpaddrAdd, DhcpDnsServers)
{
    struct Case {
        const char* dns1;
        const char* dns2;
        int rc;
        const char* servers;
    } cases[] = {
        {"198.51.100.1", "198.51.100.2", 0, "198.51.100.1,198.51.100.2"},
        {"198.51.100.1", "", 0, "198.51.100.1"},
        {"", "", 0, ""},
        {"", "198.51.100.2", 0, "198.51.100.2"},
        {"198.51.100.100x", "", 0, "198.51.100.100x"},
        {"198.51.100.1000x", "", -1, "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dns1) + "|" + c.dns2);
        fresh();
        qvtest::Outcome o = add({{"conn_ifname", "eth1"}, {"connname", "wan1"}, {"dns1", c.dns1}, {"dns2", c.dns2}});
        EXPECT_EQ(o.result, c.rc);
        EXPECT_EQ(qvtest::value(o.reply, "Device.DHCPv4.Client.1.", "DNSServers"), c.servers);
        EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{73, 2}));
    }
}

// A static address is only marked enabled: its values are the configured ones.
TEST_F(IpaddrAdd, StaticWan)
{
    set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "Static");
    qvtest::Outcome o = add(kDhcpUp);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(lines(o.reply), (Lines{"4 Device.IP.Interface.2.: Name=eth1 Status=Up",
                                     "4 Device.IP.Interface.2.IPv4Address.1.: Status=Enabled",
                                     "4 Device.Routing.Router.1.IPv4Forwarding.1.: Status=Enabled"}));
    EXPECT_EQ(paramsOf(0).back(), (std::pair<std::string, std::string>{"defconn", "1"}));
}

// A PPP connection (PPPoE or PPPoA): the PPP interface is connected, its current MRU read from the
// device's mtu file.
TEST_F(IpaddrAdd, PppConnection)
{
    for (const char* type : {"X_KOMBEX_COM_PPPoE", "X_KOMBEX_COM_PPPoA"}) {
        SCOPED_TRACE(type);
        fresh();
        set("Device.IP.Interface.3.IPv4Address.1.", "AddressingType", type);
        writeFile("sys/class/net/pppoe-wan2/mtu", "1492\n");
        qvtest::Outcome o = add({{"conn_ifname", "pppoe-wan2"}, {"connname", "wan2"}, {"ipaddr", "203.0.113.5"},
                                 {"prefix", "32"}, {"nexthop", "203.0.113.1"}});
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(lines(o.reply),
                  (Lines{"4 Device.IP.Interface.3.: Name=pppoe-wan2 Status=Up",
                         "4 Device.IP.Interface.3.IPv4Address.1.: Status=Enabled IPAddress=203.0.113.5 "
                         "SubnetMask=255.255.255.255",
                         "4 Device.Routing.Router.1.IPv4Forwarding.2.: Status=Enabled GatewayIPAddress=203.0.113.1 "
                         "Origin=" + std::string(type),
                         "4 Device.PPP.Interface.1: Status=Up ConnectionStatus=Connected CurrentMRUSize=1492"}));
        EXPECT_EQ(at(paramsOf(0), "addrtype"), type + 13);
        EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{73}));  // not the default WAN
        EXPECT_EQ(dbValue("Device.PPP.Interface.1.", "CurrentMRUSize"), "1492");
    }
}

// The PPP interface's values fail without a readable mtu file, and without a PPP interface of
// that name. The interface name forms the file's path only when it is a plain interface name: one
// that climbs out of /sys/class/net reads nothing.
TEST_F(IpaddrAdd, PppFailures)
{
    struct Case {
        const char* name;
        const char* ifname;  // also its WAN connection, IP and PPP interface name
        const char* file;    // written under the root ("" none)
        const char* log;
    } cases[] = {
        {"no mtu file", "pppoe-wan2", "", "Unable to open /sys/class/net/pppoe-wan2/mtu"},
        {"climbs out", "../../../etc", "etc/mtu", "Invalid interface name [../../../etc]"},
        {"parent folder", "..", "sys/class/mtu", "Invalid interface name [..]"},
        {"no PPP interface", "pppoe-wan9", "sys/class/net/pppoe-wan9/mtu",
         "PPP Object Name not found for connection: pppoe-wan9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        set("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "ConnectionName", c.ifname);
        set("Device.IP.Interface.3.", "Name", c.ifname);
        if (std::string(c.name) != "no PPP interface") set("Device.PPP.Interface.1.", "Name", c.ifname);
        if (c.file[0] != '\0') writeFile(c.file, "9000\n");
        qvtest::Outcome o;
        std::string log = logOf([&] { o = add({{"conn_ifname", c.ifname}, {"connname", "wan2"}}); }, 3);
        EXPECT_EQ(o.result, -1);
        EXPECT_TRUE(has(log, c.log)) << log;
        EXPECT_EQ(qvtest::value(o.reply, "Device.PPP.Interface.1", "CurrentMRUSize"), "<absent>");
        // Announced before the reply was built.
        EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{73}));
    }
}

// Which notifications an address brings, by connection kind; the LAN bridge is found also on a
// box without WAN connections.
TEST_F(IpaddrAdd, NotificationsByConnection)
{
    struct Case {
        const char* name;
        std::function<void(Gateway&)> setup;
        const char* ifname;
        std::vector<uint32_t> ids;
        Lines timeline;
    } cases[] = {
        {"default WAN", [](Gateway&) {}, "eth1", {73, 2}, {"dns 73", "notify 73", "led on eth1", "notify 2"}},
        {"other WAN", [](Gateway& g) { g.set("Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "false"); },
         "eth1", {73}, {"dns 73", "notify 73"}},
        {"bridged WAN",
         [](Gateway& g) {
             g.set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "X_KOMBEX_COM_Bridged");
             g.set("Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "false");
         },
         "eth1", {100}, {"notify 100"}},
        {"default LAN", [](Gateway&) {}, "br-lan", {0, 136}, {"dns 0", "notify 0", "notify 136"}},
        {"loopback",
         [](Gateway& g) {
             g.set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "2");
             g.lanConn(2, "lo", "loopback");
             g.set("Device.IP.Interface.2.", "Name", "lo");
         },
         "lo", {95}, {"notify 95"}},
        {"default LAN, no WAN connections",
         [](Gateway& g) { g.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0"); }, "br-lan",
         {0, 136}, {"dns 0", "notify 0", "notify 136"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.setup(*this);
        qvtest::Outcome o = add({{"conn_ifname", c.ifname}, {"connname", "x"}});
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(notifyIds(), c.ids);
        EXPECT_EQ(timeline(), c.timeline);
        EXPECT_EQ(qvtest::value(o.reply, std::string("Device.IP.Interface.") + (c.ifname[0] == 'b' ? "1." : "2."),
                                "Status"),
                  "Up");
    }
}

// A bridged WAN carries the VLAN id of the termination below it.
TEST_F(IpaddrAdd, BridgedWanVlan)
{
    set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "X_KOMBEX_COM_Bridged");
    set("Device.IP.Interface.2.", "LowerLayers", "Device.Ethernet.VLANTermination.1.");
    vlan(1, "Device.Ethernet.Link.2.", "100", "33024");
    db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-wan"}, {"X_KOMBEX_COM_BridgeMembers", "eth1,eth0_2"}});
    qvtest::Outcome o = add({{"conn_ifname", "eth1"}, {"connname", "wan1"}});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{100, 100}));
    EXPECT_EQ(at(paramsOf(0), "vlanid"), "100");
    EXPECT_EQ(at(paramsOf(0), "bridge_connname"), "br-wan");
    EXPECT_EQ(at(paramsOf(0), "addrtype"), "Bridged");
}

// Refused before anything is announced or recorded.
TEST_F(IpaddrAdd, Refusals)
{
    expectRefusals("sl_handleIfaceIpaddrAdd", 70, {
        {"no conn_ifname", [](Gateway&) {}, {{"connname", "wan1"}},
         "conn_ifname: is not found in Notification ParamList !!!!!"},
        {"unknown connection", [](Gateway&) {}, {{"conn_ifname", "eth9"}},
         "Connection Name (eth9) is not FINAL LAN/WAN Interface ..."},
        {"no connection tables",
         [](Gateway& g) {
             g.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0");
             g.set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "0");
         },
         {{"conn_ifname", "br-lan"}}, "Invalid value of LAN Connection NumberOfEntries [0]"},
        {"no IP interfaces", [](Gateway& g) { g.set("Device.IP.", "InterfaceNumberOfEntries", "0"); },
         {{"conn_ifname", "eth1"}}, "Improper value of IP InterfaceNumberOfEntries [0]"},
        {"too many IP interfaces", [](Gateway& g) { g.set("Device.IP.", "InterfaceNumberOfEntries", "32767"); },
         {{"conn_ifname", "eth1"}}, "Improper value of IP InterfaceNumberOfEntries [32767]"},
        {"no IP interface of that name", [](Gateway& g) { g.set("Device.IP.Interface.2.", "Name", "eth2"); },
         {{"conn_ifname", "eth1"}}, "conn_ifname not found in Device.IP. Object"},
    });
}

// The later interface of the same name is the connection's.
TEST_F(IpaddrAdd, LastInterfaceOfTheNameWins)
{
    set("Device.IP.Interface.3.", "Name", "eth1");
    set("Device.IP.Interface.3.IPv4Address.1.", "AddressingType", "Static");
    qvtest::Outcome o = add({{"conn_ifname", "eth1"}, {"connname", "wan1"}});
    EXPECT_EQ(o.result, 0);
    ASSERT_FALSE(o.reply.empty());
    EXPECT_EQ(o.reply[0].name, "Device.IP.Interface.3.");
    EXPECT_EQ(qvtest::value(o.reply, "Device.IP.Interface.3.IPv4Address.1.", "Status"), "Enabled");
}

// An interface without an IPv4 address object has no addressing type: the address object of the
// interface after it is not its own.
TEST_F(IpaddrAdd, AddressObjectOfTheInterfaceItself)
{
    set("Device.IP.", "InterfaceNumberOfEntries", "5");
    ipIface(4, "eth1", "Device.Ethernet.Link.2.");
    ipIface(5, "pppoe-wan5", "Device.PPP.Interface.1.", "true", {{"AddressingType", "X_KOMBEX_COM_PPPoE"}});
    qvtest::Outcome o = add({{"conn_ifname", "eth1"}, {"connname", "wan1"}, {"ipaddr", "192.0.2.30"}});
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(at(paramsOf(0), "addrtype"), "");
    EXPECT_EQ(lines(o.reply), (Lines{"4 Device.IP.Interface.4.: Name=eth1 Status=Up",
                                     "4 Device.IP.Interface.4.IPv4Address.1.: Status=Enabled IPAddress=192.0.2.30"}));
}

}  // namespace
