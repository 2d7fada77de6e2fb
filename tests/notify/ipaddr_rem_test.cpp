// An address lost: the connection is announced down (the DNS relay first, the Internet LED off for
// the default WAN), a DS-Lite tunnel over it stops, and the reply records the down state.
#include <functional>
#include <string>
#include <vector>

#include "ipaddr_fixture.h"

namespace {

using ipaddrtest::Gateway;
using qvtest::has;
using qvtest::Params;
using Lines = std::vector<std::string>;

class IpaddrRem : public Gateway {};

// The two names are enough for the handler; type, addresses and object path in the announcement
// come from the database.
const Params kWanDown = {{"conn_ifname", "eth1"}, {"connname", "wan1"}};

TEST_F(IpaddrRem, DhcpDefaultWan)
{
    // Kept to show at the end that losing the address writes nothing to the network configuration
    // when no tunnel is set up.
    const std::string before = network();
    qvtest::Outcome o;
    std::string log = logOf([&] { o = rem(kWanDown); }, 6);
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(has(log, "libquorvel{sl_handleIfaceIpaddrRem, ")) << log;
    EXPECT_TRUE(has(log, "Processing NOTIFY_NETIFD_IPADDRESS_DEL ...")) << log;
    // The order is part of the check: the DNS relay hears of 74 before the notification goes out,
    // and the LED goes off before notification 3.
    EXPECT_EQ(timeline(), (Lines{"dns 74", "notify 74", "led off", "notify 3"}));
    // The address and mask are still the old ones, because the announcement is made before the
    // reply that empties them is applied.
    const Params down = {{"connname", "wan1"},
                         {"conn_ifname", "eth1"},
                         {"conntype", "ETH"},
                         {"mappingobj", "Device.IP.Interface.2."},
                         {"addrtype", "DHCP"},
                         {"defconn", "1"},
                         {"family", "IPv4"},
                         {"ipaddr", "192.0.2.10"},
                         {"subnetmask", "255.255.255.0"}};
    // Both notifications, 74 and 3, carry the same parameters.
    EXPECT_EQ(paramsOf(0), down);
    EXPECT_EQ(paramsOf(1), down);
    // The objects tied to interface 2 are set down: the interface, its address, the forwarding
    // entry and the DHCP client. Forwarding entry 2 belongs to interface 3 and must not appear.
    EXPECT_EQ(lines(o.reply), (Lines{"4 Device.IP.Interface.2.: Status=Down",
                                     "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled IPAddress= SubnetMask=",
                                     "4 Device.Routing.Router.1.IPv4Forwarding.1.: GatewayIPAddress= Status=Disabled",
                                     "4 Device.DHCPv4.Client.1.: Status=Disabled"}));
    // The applied reply leaves the parameter present but empty; dbValue would give "<absent>" if
    // it had been removed.
    EXPECT_EQ(dbValue("Device.IP.Interface.2.IPv4Address.1.", "IPAddress"), "");
    EXPECT_EQ(dbValue("Device.Routing.Router.1.IPv4Forwarding.1.", "GatewayIPAddress"), "");
    EXPECT_EQ(network(), before);
}

// A static address keeps its values; a connection that is not the default WAN leaves the LED; a
// LAN bridge is announced as the default LAN and as a bridge.
TEST_F(IpaddrRem, ByConnection)
{
    // setup changes one aspect of a new gateway before the event. timeline and reply are compared
    // whole, so an additional effect or object fails the case just as a missing one does.
    struct Case {
        const char* name;
        std::function<void(Gateway&)> setup;
        Params params;
        Lines timeline;
        Lines reply;
    } cases[] = {
        {"static WAN",
         [](Gateway& g) { g.set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "Static"); },
         kWanDown,
         {"dns 74", "notify 74", "led off", "notify 3"},
         {"4 Device.IP.Interface.2.: Status=Down", "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled",
          "4 Device.Routing.Router.1.IPv4Forwarding.1.: Status=Disabled"}},
        {"other WAN",
         [](Gateway& g) { g.set("Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "false"); },
         kWanDown,
         {"dns 74", "notify 74"},
         {"4 Device.IP.Interface.2.: Status=Down",
          "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled IPAddress= SubnetMask=",
          "4 Device.Routing.Router.1.IPv4Forwarding.1.: GatewayIPAddress= Status=Disabled",
          "4 Device.DHCPv4.Client.1.: Status=Disabled"}},
        {"another WAN is the default",
         [](Gateway& g) {
             // Both flags have to change, or two interfaces would be marked as default. With the
             // mark on interface 3, eth1 going down must neither switch the LED off nor send
             // notification 3.
             g.set("Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", "false");
             g.set("Device.IP.Interface.3.", "X_KOMBEX_COM_DefaultGateway", "true");
         },
         kWanDown,
         {"dns 74", "notify 74"},
         {"4 Device.IP.Interface.2.: Status=Down",
          "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled IPAddress= SubnetMask=",
          "4 Device.Routing.Router.1.IPv4Forwarding.1.: GatewayIPAddress= Status=Disabled",
          "4 Device.DHCPv4.Client.1.: Status=Disabled"}},
        {"no forwarding entry",
         [](Gateway& g) {
             // The gateway has interfaces 1 to 3, so 9 matches none. With the forwarding entry and
             // the DHCP client pointing there, the reply shrinks to the interface and its address.
             g.set("Device.Routing.Router.1.IPv4Forwarding.1.", "Interface", "Device.IP.Interface.9.");
             g.set("Device.DHCPv4.Client.1.", "Interface", "Device.IP.Interface.9.");
         },
         kWanDown,
         {"dns 74", "notify 74", "led off", "notify 3"},
         {"4 Device.IP.Interface.2.: Status=Down",
          "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled IPAddress= SubnetMask="}},
        {"default LAN, no WAN connections",
         [](Gateway& g) { g.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0"); },
         {{"conn_ifname", "br-lan"}, {"connname", "lan"}},
         {"notify 1", "notify 137"},
         {"4 Device.IP.Interface.1.: Status=Down", "4 Device.IP.Interface.1.IPv4Address.1.: Status=Disabled"}},
        // Without any default WAN the connection is not the default one.
        {"no default WAN",
         [](Gateway& g) { g.set("Device.IP.Interface.2.", "X_KOMBEX_COM_DefaultGateway", ""); },
         {{"conn_ifname", "eth1"}, {"connname", "wan1"}, {"device", "eth9"}},
         {"dns 74", "notify 74"},
         {"4 Device.IP.Interface.2.: Status=Down",
          "4 Device.IP.Interface.2.IPv4Address.1.: Status=Disabled IPAddress= SubnetMask=",
          "4 Device.Routing.Router.1.IPv4Forwarding.1.: GatewayIPAddress= Status=Disabled",
          "4 Device.DHCPv4.Client.1.: Status=Disabled"}},
        // IPv6: only a static address is recorded; the interface keeps its status.
        {"IPv6 DHCP", [](Gateway&) {}, {{"conn_ifname", "eth1"}, {"connname", "wan1v6"}},
         {"dns 74", "notify 74", "led off", "notify 3"}, {"4 Device.IP.Interface.2.:"}},
        {"IPv6 static",
         [](Gateway& g) { g.set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "Static"); },
         {{"conn_ifname", "eth1"}, {"connname", "wan1_6"}},
         {"dns 74", "notify 74", "led off", "notify 3"},
         {"4 Device.IP.Interface.2.:", "4 Device.IP.Interface.2.IPv6Address.1.: Status=Disabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case's setup and the down state its reply recorded, and empties the
        // notification records.
        fresh();
        // The lambdas receive the fixture as Gateway&, whose using-declarations make set() and
        // db() public and so callable from the table.
        c.setup(*this);
        qvtest::Outcome o = rem(c.params);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(timeline(), c.timeline);
        EXPECT_EQ(lines(o.reply), c.reply);
    }
    // The static WAN's values stay as configured.
    fresh();
    set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", "Static");
    // The reply for a static address changes Status alone, so after it is applied the address and
    // gateway can still be read, where the DHCP case finds empty strings.
    rem(kWanDown);
    EXPECT_EQ(dbValue("Device.IP.Interface.2.IPv4Address.1.", "IPAddress"), "192.0.2.10");
    EXPECT_EQ(dbValue("Device.Routing.Router.1.IPv4Forwarding.1.", "GatewayIPAddress"), "192.0.2.1");
}

// A DS-Lite tunnel stops with its connection's address when the connection carries IPv6.
TEST_F(IpaddrRem, DsliteTunnelStops)
{
    // Written straight into the network file as the state before the event, so the test does not
    // depend on an address event having made the tunnel first.
    const char* kTunnel = "config interface 'dslite'\n\toption proto 'dslite'\n\toption peeraddr '2001:db8:ff::1'\n";
    db("Device.DSLite.", {{"Enable", "true"}, {"InterfaceSettingNumberOfEntries", "1"}});
    db("Device.DSLite.InterfaceSetting.1.",
       {{"Enable", "true"}, {"EndpointAssignmentPrecedence", "Static"}, {"TunnelInterface", "eth1"}});
    // The gateway is not rebuilt between the two rounds. The network file and IPv6Enable are set
    // anew in both, and those are what the check depends on.
    for (const char* ipv6 : {"false", "true"}) {
        SCOPED_TRACE(ipv6);
        writeFile("etc/config/network", kTunnel);
        set("Device.IP.Interface.2.", "IPv6Enable", ipv6);
        // The same IPv4-style name, wan1, is used in both rounds, so the difference comes from the
        // interface's IPv6Enable and not from the connection name.
        EXPECT_EQ(rem(kWanDown).result, 0);
        // With "false" the right side is true and the section must still be there; with "true" it
        // is false and the section must be gone.
        EXPECT_EQ(has(network(), "config interface 'dslite'"), std::string(ipv6) == "false") << network();
    }
}

// Refused before anything is announced or recorded.
TEST_F(IpaddrRem, Refusals)
{
    // The cases break successive lookups. A device parameter does not stand in for conn_ifname;
    // the second message names the interface eth9, not the connection wan9; an empty
    // InterfaceNumberOfEntries counts as 0; and renaming interface 2 leaves the known connection
    // eth1 without an IP interface. 72 is the removal event.
    expectRefusals("sl_handleIfaceIpaddrRem", 72, {
        {"no conn_ifname", [](Gateway&) {}, {{"connname", "wan1"}, {"device", "eth1"}},
         "conn_ifname: is not found in Notification ParamList !!!!!"},
        {"unknown connection", [](Gateway&) {}, {{"conn_ifname", "eth9"}, {"connname", "wan9"}},
         "Connection Name (eth9) not found in WAN Connection List"},
        {"no IP interfaces", [](Gateway& g) { g.set("Device.IP.", "InterfaceNumberOfEntries", ""); }, kWanDown,
         "Invalid value of IP InterfaceNumberOfEntries [0]"},
        {"no IP interface of that name", [](Gateway& g) { g.set("Device.IP.Interface.2.", "Name", "eth2"); },
         kWanDown, "conn_ifname not found in Device.IP. Object"},
    });
}

// The parse and the group's line: the group is shown, whatever its type.
TEST_F(IpaddrRem, DebugLineShowsTheGroup)
{
    // Neither event passes a family, and both lines show IPv4. The WAN connection shows bGroup:1
    // and the LAN bridge bGroup:0.
    std::string log = logOf([&] { rem(kWanDown); }, 7);
    EXPECT_TRUE(has(log, "sConnname:wan1 sConnIfname:eth1 sFamily:IPv4 bGroup:1")) << log;
    log = logOf([&] { rem({{"conn_ifname", "br-lan"}, {"connname", "lan"}}); }, 7);
    EXPECT_TRUE(has(log, "sConnname:lan sConnIfname:br-lan sFamily:IPv4 bGroup:0")) << log;
}

}  // namespace
