// The bring-up of a registering group's stored connections, as the event side calls it: which
// entries are taken, what is written, the reply's Enable values and the database corrections.
#include "mirel.h"
#include "qv_fixture.h"
#include "sl_initconn.h"

namespace {

using qvtest::Params;

// Seeds a host-side database with stored connections, brings up one group through registerGroup,
// and compares three outputs: the UCI network file, the reply objects and the result code. The
// database has to be complete before the call, because the group's connections are found by
// following names and object paths in it. wanSetup gives the common WAN starting state, and tests
// that need another shape store their own objects. Two tests call sl_initIpConfig directly to
// reach a single connection, so they build and free the object lists themselves. Tests that loop
// over cases share one fixture, so they clear whatever an earlier case could leave behind.
class InitConn : public qvtest::Fixture {
protected:
    // WAN group eth1 (MACVLAN) with an IP connection held disabled, a disabled and an enabled
    // PPPoE connection; WAN group eth2 with one more; the default LAN.
    void wanSetup(const char* macvlanEnable, const char* defaultGw)
    {
        writeFile("sys/class/net/eth1/mtu", "1500\n");
        // The counts are stored apart from the entries and have to match the calls below: five
        // ipIface and two ppp. A new entry needs its count raised as well.
        db("Device.IP.", {{"InterfaceNumberOfEntries", "5"}});
        db("Device.PPP.", {{"InterfaceNumberOfEntries", "2"}});
        hardware({{"WANGroupNumberOfEntries", "2"}, {"LANGroupNumberOfEntries", "1"},
                  {"WANConnectionNumberOfEntries", "4"}, {"LANConnectionNumberOfEntries", "1"},
                  {"MACVLANEnable", macvlanEnable}});
        wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.2.", "true");
        wanGroup(2, "SFP", "eth2", "Device.Ethernet.Interface.3.", "false");
        lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
        // The last argument is the base interface that ties a connection to its group: entries 1
        // to 3 belong to eth1 and entry 4 to eth2. Registering eth1 should therefore leave wan5
        // alone.
        wanConn(1, "eth1_wan2", "wan2", "eth1");
        wanConn(2, "pppoe-wan3", "wan3", "eth1");
        wanConn(3, "pppoe-wan4", "wan4", "eth1");
        wanConn(4, "eth2", "wan5", "eth2");
        lanConn(1, "br-lan", "lan");
        link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
        // Links 2 to 4 share the L1 object of the eth1 group. The stack is joined by paths, so
        // wan4 runs from IP interface 4 to PPP interface 2, then Ethernet link 4, then Ethernet
        // interface 2.
        link(2, "eth1_wan2", "Device.Ethernet.Interface.2.");
        link(3, "eth1_wan3", "Device.Ethernet.Interface.2.");
        link(4, "eth1_wan4", "Device.Ethernet.Interface.2.");
        link(5, "eth2", "Device.Ethernet.Interface.3.");
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
        // This is the interface held disabled, and also the only one given a default gateway
        // value. With defaultGw "true" the bring-up of eth1 returns 0, and with "false" it returns
        // -1.
        ipIface(2, "eth1_wan2", "Device.Ethernet.Link.2.", "false", {{"AddressingType", "DHCP"}},
                {{"X_KOMBEX_COM_DefaultGateway", defaultGw}});
        ipIface(3, "pppoe-wan3", "Device.PPP.Interface.1.", "true", {{"AddressingType", "IPCP"}});
        ipIface(4, "pppoe-wan4", "Device.PPP.Interface.2.", "true", {{"AddressingType", "IPCP"}});
        ipIface(5, "eth2", "Device.Ethernet.Link.5.", "true", {{"AddressingType", "DHCP"}});
        // Only the PPP interface is disabled here; IP interface 3 above it stays enabled. That
        // separates the two switches: the PPP one keeps wan3 out of the network file.
        ppp(1, "pppoe-wan3", "Device.Ethernet.Link.3.", "false");
        ppp(2, "pppoe-wan4", "Device.Ethernet.Link.4.", "true");
    }
    void ppp(int i, const char* name, const char* lower, const char* enable)
    {
        std::string path = "Device.PPP.Interface." + std::to_string(i) + ".";
        db(path, {{"Enable", enable}, {"Name", name}, {"LowerLayers", lower}, {"Username", "user"},
                  {"Password", "pw"}});
        db(path + "PPPoE.", {{"ServiceName", ""}});
    }
};

// Registers eth1 as a new group with both the group and its link up, so the full path runs:
// sections are written and Enable values are reported. MACVLAN is on and the stored names already
// fit it, so the reply should hold no corrections.
TEST_F(InitConn, WanGroupWritesEveryConnectionOnItsInterface)
{
    wanSetup("true", "true");
    // 99 is neither of the two expected results, so a call that never sets rc fails the check.
    int rc = 99;
    qvtest::Reply r = registerGroup("WAN", "eth1", 1, 1, 1, &rc);
    EXPECT_EQ(rc, 0);
    std::string net = network();
    // The IP interface is written although the database holds it disabled; the disabled PPP
    // interface is not; the other group's connection is not.
    EXPECT_NE(net.find("config interface 'wan2'"), std::string::npos) << net;
    // Of the WAN entries only wan2 and wan5 use DHCP, and wan5 must be absent, so this line
    // belongs to wan2.
    EXPECT_NE(net.find("option proto 'dhcp'"), std::string::npos) << net;
    EXPECT_NE(net.find("config interface 'wan4'"), std::string::npos) << net;
    EXPECT_NE(net.find("option proto 'pppoe'"), std::string::npos) << net;
    EXPECT_EQ(net.find("'wan3'"), std::string::npos) << net;
    EXPECT_EQ(net.find("'wan5'"), std::string::npos) << net;

    EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.2."), (Params{{"Enable", "true"}}));
    // The reply and the network file differ on purpose for wan3: its PPP interface is disabled and
    // no section is written, yet its IP interface is still reported as enabled.
    EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.3."), (Params{{"Enable", "true"}}));
    EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.4."), (Params{{"Enable", "true"}}));
    EXPECT_EQ(qvtest::find(r, "Device.IP.Interface.5."), nullptr);
    for (const auto& o : r) {
        EXPECT_EQ(o.oper, 4u) << o.name;
        EXPECT_FALSE(o.name.empty());
    }
    // A new group has nothing left over to take down.
    for (const auto& n : host.notifications) EXPECT_NE(n.id, 89u);
}

// Same stack as before except that DefaultGateway is "false". The result becomes -1 although wan4
// is written and its Enable is reported, so a caller must not read -1 as "nothing was done".
TEST_F(InitConn, ResultFollowsTheDefaultWanLookupAfterTheWholeWalk)
{
    wanSetup("true", "false");
    int rc = 99;
    qvtest::Reply r = registerGroup("WAN", "eth1", 1, 1, 1, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_NE(network().find("config interface 'wan4'"), std::string::npos);
    EXPECT_NE(qvtest::find(r, "Device.IP.Interface.4."), nullptr);
}

// Names made while the system had MACVLAN support are corrected when it no longer has it.
TEST_F(InitConn, WanNamesAreCorrectedInTheReply)
{
    // With MACVLAN off, the part behind the base name goes away: the stored "eth1_wan2" becomes
    // "eth1".
    wanSetup("false", "true");
    int rc = 99;
    qvtest::Reply r = registerGroup("WAN", "eth1", 1, 1, 1, &rc);
    EXPECT_EQ(rc, 0);
    // all() joins the parameters of the reply objects that share a name. Name and Enable are
    // queued as two separate objects, as the ReplyOrder test shows.
    EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.2."), (Params{{"Name", "eth1"}, {"Enable", "true"}}));
    // For plain IP over Ethernet the connection is named after its device, so both names change. A
    // PPPoE connection is named after its own "pppoe-" interface, so only the device below it
    // changes.
    EXPECT_EQ(qvtest::all(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."),
              (Params{{"ConnectionName", "eth1"}, {"ConnInterfaceName", "eth1"}}));
    EXPECT_EQ(qvtest::all(r, "Device.Ethernet.Link.2."), (Params{{"Name", "eth1"}}));
    // A PPP connection keeps its IP interface's name and its connection name.
    EXPECT_EQ(qvtest::all(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.3."),
              (Params{{"ConnInterfaceName", "eth1"}}));
    EXPECT_EQ(qvtest::all(r, "Device.Ethernet.Link.4."), (Params{{"Name", "eth1"}}));
    EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.4."), (Params{{"Enable", "true"}}));
    // Entry 4 sits on eth2, which is not the group being registered, so it is left uncorrected.
    EXPECT_EQ(qvtest::find(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.4."), nullptr);
}

// The reply in the order the host applies it: per connection, in the order of its entries, the
// corrections first, then the IP interface's Enable, then what the removal of the old connection
// reports.
TEST_F(InitConn, ReplyOrder)
{
    wanSetup("false", "true");
    int rc = 99;
    // The third argument is 0 here, where the other tests pass 1 for a new group. An existing
    // group first has its old connections taken down, and that adds the Status=Down and
    // IPv4Address objects to the reply.
    qvtest::Reply r = registerGroup("WAN", "eth1", 0, 1, 1, &rc);
    std::vector<std::string> got;
    for (const auto& o : r) {
        // Each reply object is flattened to its name followed by its parameters as "name=value",
        // so a single comparison covers the order of objects, the order of parameters and any
        // surplus object.
        std::string line = o.name;
        for (const auto& p : o.params) line += " " + p.first + "=" + p.second;
        got.push_back(line);
    }
    // Sixteen objects: six for the IP connection and five for each PPPoE one, which has no Name
    // correction on its IP interface. The PPPoE connection disabled in the database (wan3) goes
    // through the same steps as the enabled one.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Device.IP.Interface.2. Name=eth1",
                       "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. ConnectionName=eth1 ConnInterfaceName=eth1",
                       "Device.Ethernet.Link.2. Name=eth1",
                       "Device.IP.Interface.2. Enable=true",
                       "Device.IP.Interface.2. Status=Down",
                       "Device.IP.Interface.2.IPv4Address.1. Status=Disabled IPAddress= SubnetMask=",
                       "Device.X_KOMBEX_COM_NwHardware.WANConnection.2. ConnInterfaceName=eth1",
                       "Device.Ethernet.Link.3. Name=eth1",
                       "Device.IP.Interface.3. Enable=true",
                       "Device.IP.Interface.3. Status=Down",
                       "Device.IP.Interface.3.IPv4Address.1. Status=Disabled IPAddress= SubnetMask=",
                       "Device.X_KOMBEX_COM_NwHardware.WANConnection.3. ConnInterfaceName=eth1",
                       "Device.Ethernet.Link.4. Name=eth1",
                       "Device.IP.Interface.4. Enable=true",
                       "Device.IP.Interface.4. Status=Down",
                       "Device.IP.Interface.4.IPv4Address.1. Status=Disabled IPAddress= SubnetMask=",
                   }));
}

// Separates the two switches. A disabled group reports Enable=false and skips the corrections,
// while a group whose link alone is disabled reports Enable=true and is still corrected. Neither
// writes a section, which is why one wanSetup can serve both cases.
TEST_F(InitConn, GroupAndLinkStates)
{
    struct Case {
        const char* name;
        // Passed on as the fourth and fifth arguments of registerGroup: the state of the group,
        // then the state of its link.
        uint8_t l1, link;
        const char* enable;
        bool corrected;
    } cases[] = {
        {"group disabled", 0, 1, "false", false},
        {"link disabled", 1, 0, "true", true},
    };
    wanSetup("false", "true");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int rc = 99;
        qvtest::Reply r = registerGroup("WAN", "eth1", 1, c.l1, c.link, &rc);
        EXPECT_EQ(network(), "");
        EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.2.", "Enable"), c.enable);
        EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.4.", "Enable"), c.enable);
        EXPECT_EQ(qvtest::find(r, "Device.Ethernet.Link.2.") != nullptr, c.corrected);
    }
}

// The ATM group owns every "nas" interface and the PPPoA connections, which have no base.
TEST_F(InitConn, AtmGroupTakesNasAndPppoaEntries)
{
    db("Device.IP.", {{"InterfaceNumberOfEntries", "4"}});
    db("Device.PPP.", {{"InterfaceNumberOfEntries", "1"}});
    hardware({{"WANConnectionNumberOfEntries", "4"}});
    wanConn(1, "nas0", "ipoa_0", "nas0");
    // The PPPoA entry has an empty base interface and is recognised by its name. Entry 3 is the
    // counterexample: its base is empty too, but "eth9" is neither a "nas" nor a PPPoA name, so an
    // empty base alone must not be enough.
    wanConn(2, "pppoa-wan8", "wan8", "");
    wanConn(3, "eth9", "wan9", "");
    wanConn(4, "eth1", "wan1", "eth1");
    ipIface(1, "nas0", "", "true", {{"AddressingType", "Static"}});
    ipIface(2, "pppoa-wan8", "Device.PPP.Interface.1.", "true", {{"AddressingType", "IPCP"}});
    ipIface(3, "eth9", "", "true", {{"AddressingType", "DHCP"}});
    ipIface(4, "eth1", "", "true", {{"AddressingType", "DHCP"}});
    db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Name", "pppoa-wan8"}});
    int rc = 99;
    // Both states are 0, so nothing is brought up and the reply only shows which entries the group
    // claims, with Enable "false".
    qvtest::Reply r = registerGroup("WAN", "atm", 1, 0, 0, &rc);
    EXPECT_EQ(rc, -1);  // no default WAN
    // Fatal on a wrong size because the lines below index the reply. Two of the four stored
    // entries are expected, in entry order.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "Device.IP.Interface.1.");
    EXPECT_EQ(r[1].name, "Device.IP.Interface.2.");
    EXPECT_EQ(qvtest::param(&r[1], "Enable"), "false");
}

// Registers a LAN group whose bridge ports carry names that do not start with the group's
// interface name. A port is matched to a group by its lower layer, renamed to that group's
// interface with any ".5" style suffix kept, and the bridge's member list is rewritten to agree.
TEST_F(InitConn, LanGroupBringsUpEveryLanConnectionAndCorrectsPortNames)
{
    db("Device.IP.", {{"InterfaceNumberOfEntries", "2"}});
    hardware({{"LANGroupNumberOfEntries", "1"}, {"LANConnectionNumberOfEntries", "2"}, {"MACVLANEnable", "true"}});
    lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
    lanConn(1, "br-lan", "lan");
    lanConn(2, "br-lan1", "lan1");
    db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                     {"X_KOMBEX_COM_BridgeMembers", "lan1p,eth9.5,wl0"},
                                     {"PortNumberOfEntries", "4"}});
    db("Device.Bridging.Bridge.1.Port.1.",
       {{"Enable", "true"}, {"Name", "br-lan"},
        {"LowerLayers", "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.3."}});
    db("Device.Bridging.Bridge.1.Port.2.",
       {{"Enable", "true"}, {"Name", "lan1p"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    db("Device.Bridging.Bridge.1.Port.3.",
       {{"Enable", "true"}, {"Name", "eth9.5"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    db("Device.Bridging.Bridge.1.Port.4.",
       {{"Enable", "true"}, {"Name", "wl0"}, {"LowerLayers", "Device.WiFi.SSID.1."}});
    db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-lan1"}, {"X_KOMBEX_COM_BridgeMembers", ""},
                                     {"PortNumberOfEntries", "1"}});
    db("Device.Bridging.Bridge.2.Port.1.",
       {{"Enable", "true"}, {"Name", "br-lan1"}, {"LowerLayers", "Device.WiFi.SSID.2."}});
    link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
    link(2, "br-lan1", "Device.Ethernet.Interface.1.");
    ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
    // Stored as disabled, yet section lan1 is written and Enable=true is reported. As on the WAN
    // side, the stored Enable of an IP interface does not hold the connection back.
    ipIface(2, "br-lan1", "Device.Ethernet.Link.2.", "false",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.2.1"}, {"SubnetMask", "255.255.255.0"}});

    int rc = 99;
    qvtest::Reply r = registerGroup("LAN", "eth0_1", 1, 1, 1, &rc);
    // No entry here has a default gateway, so the result is -1 even though both LAN sections are
    // written.
    EXPECT_EQ(rc, -1);
    std::string net = network();
    EXPECT_NE(net.find("config interface 'lan'"), std::string::npos) << net;
    EXPECT_NE(net.find("config interface 'lan1'"), std::string::npos) << net;
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1.Port.2."), (Params{{"Name", "eth0_1"}}));
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1.Port.3."), (Params{{"Name", "eth0_1.5"}}));
    EXPECT_EQ(qvtest::find(r, "Device.Bridging.Bridge.1.Port.4."), nullptr);
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1."),
              (Params{{"X_KOMBEX_COM_BridgeMembers", "eth0_1,eth0_1.5,wl0"}}));
    // A bridge with its own port only is left alone.
    EXPECT_EQ(qvtest::find(r, "Device.Bridging.Bridge.2."), nullptr);
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Enable"), "true");
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.2.", "Enable"), "true");
}

// The port corrections and the bridge's own member list judge a port alike: a port that already
// carries its group's prefix is left alone, a port over an ATM link is matched by the link's own
// lower layer, and a lower layer is a path with the final "." optional.
TEST_F(InitConn, LanPortCorrectionRules)
{
    db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
    hardware({{"LANGroupNumberOfEntries", "3"}, {"LANConnectionNumberOfEntries", "1"}, {"MACVLANEnable", "true"}});
    lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
    lanGroup(2, "eth0_3", "Device.Ethernet.Interface.3.");
    lanGroup(3, "eth0_4", "Device.Ethernet.Interface.4.");
    lanConn(1, "br-lan", "lan");
    // A port over an ATM link reaches its group one step later: port 3 points to ATM link 1, that
    // link points to Ethernet interface 3, and this is the L1 object of group 2. So "dsl0" becomes
    // "eth0_3".
    db("Device.ATM.Link.1.", {{"Name", "nas0"}, {"LowerLayers", "Device.Ethernet.Interface.3."}});
    db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                     {"X_KOMBEX_COM_BridgeMembers", "eth0_1.7,dsl0,lan4,eth0_4.2"},
                                     {"PortNumberOfEntries", "5"}});
    db("Device.Bridging.Bridge.1.Port.1.",
       {{"Enable", "true"}, {"Name", "br-lan"},
        {"LowerLayers", "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.5."}});
    // Already starts with its group's name "eth0_1", so the ".7" port needs no correction.
    db("Device.Bridging.Bridge.1.Port.2.",
       {{"Enable", "true"}, {"Name", "eth0_1.7"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    db("Device.Bridging.Bridge.1.Port.3.",
       {{"Enable", "true"}, {"Name", "dsl0"}, {"LowerLayers", "Device.ATM.Link.1."}});
    // The path lacks its final "." but still has to match group 3, stored as
    // "Device.Ethernet.Interface.4.". Port 5 uses the same spelling with a fitting name, to show
    // that such a path does not cause a needless rename.
    db("Device.Bridging.Bridge.1.Port.4.",
       {{"Enable", "true"}, {"Name", "lan4"}, {"LowerLayers", "Device.Ethernet.Interface.4"}});
    db("Device.Bridging.Bridge.1.Port.5.",
       {{"Enable", "true"}, {"Name", "eth0_4.2"}, {"LowerLayers", "Device.Ethernet.Interface.4"}});
    link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
    ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});

    int rc = 99;
    qvtest::Reply r = registerGroup("LAN", "eth0_1", 1, 1, 1, &rc);
    EXPECT_EQ(qvtest::find(r, "Device.Bridging.Bridge.1.Port.2."), nullptr);
    // Only eth0_1 is registered, yet ports of the other two groups are corrected as well: the
    // correction covers the whole bridge, and each port is judged by its own group.
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1.Port.3."), (Params{{"Name", "eth0_3"}}));
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1.Port.4."), (Params{{"Name", "eth0_4"}}));
    EXPECT_EQ(qvtest::find(r, "Device.Bridging.Bridge.1.Port.5."), nullptr);
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1."),
              (Params{{"X_KOMBEX_COM_BridgeMembers", "eth0_1.7,eth0_3,eth0_4,eth0_4.2"}}));
    // The ports whose names fit their groups are the bridge's members in UCI.
    EXPECT_NE(network().find("option ifname 'eth0_1.7 eth0_4.2'"), std::string::npos) << network();
}

// WAN names made with MACVLAN carry the section behind "_wan", or behind "_awn" for an AutoWAN
// connection; when two entries carry the section, the later one is corrected.
TEST_F(InitConn, WanCorrectionRules)
{
    struct Case {
        const char* name;
        const char* macvlan;    // the system's MACVLAN switch
        const char* linkName;   // the stored name of the connection's Ethernet link
        bool corrected;
    } cases[] = {{"AutoWAN name, MACVLAN still on", "true", "eth1_awn2", false},
                 {"AutoWAN name, MACVLAN now off", "false", "eth1_awn2", true},
                 {"plain name, MACVLAN now on", "true", "eth1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty database, so a link name or entry from the case before
        // cannot influence the next one.
        host.db.clear();
        wanSetup(c.macvlan, "true");
        // These changes have to follow wanSetup, which stores its own link name and a count of 4.
        // Without the count of 5 the added entry would lie beyond the stored count.
        db("Device.Ethernet.Link.2.", {{"Name", c.linkName}});
        db("Device.X_KOMBEX_COM_NwHardware.", {{"WANConnectionNumberOfEntries", "5"}});
        // Entry 5 shares section "wan2" with entry 1 but sits on eth9, outside the group. When a
        // correction is due it lands on entry 5 and entry 1 gets none, so the entry is looked up
        // by section and the last match wins.
        wanConn(5, "eth1_wan2x", "wan2", "eth9");  // the same section, later in the list
        int rc = 99;
        // The link is down, so only the corrections and the Enable values are produced.
        qvtest::Reply r = registerGroup("WAN", "eth1", 1, 1, 0, &rc);
        EXPECT_EQ(qvtest::find(r, "Device.Ethernet.Link.2.") != nullptr, c.corrected);
        EXPECT_EQ(qvtest::find(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.5.") != nullptr, c.corrected);
        EXPECT_EQ(qvtest::find(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.1."), nullptr);
        EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.2.", "Enable"), "true");
    }
}

TEST_F(InitConn, PortRenameTouchesOnlyTheWholeMember)
{
    // The renamed port's old name is the start of another member listed before it.
    db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
    hardware({{"LANGroupNumberOfEntries", "1"}, {"LANConnectionNumberOfEntries", "1"}, {"MACVLANEnable", "true"}});
    lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
    lanConn(1, "br-lan", "lan");
    // "lan1p" is also the start of "lan1px". Replacing the first matching text would give
    // "eth0_1x,lan1p"; comparing whole members between commas gives "lan1px,eth0_1".
    db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                     {"X_KOMBEX_COM_BridgeMembers", "lan1px,lan1p"},
                                     {"PortNumberOfEntries", "3"}});
    db("Device.Bridging.Bridge.1.Port.1.", {{"Enable", "true"}, {"Name", "br-lan"}});
    db("Device.Bridging.Bridge.1.Port.2.",
       {{"Enable", "true"}, {"Name", "lan1px"}, {"LowerLayers", "Device.WiFi.SSID.1."}});
    db("Device.Bridging.Bridge.1.Port.3.",
       {{"Enable", "true"}, {"Name", "lan1p"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
    ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});

    int rc = 99;
    qvtest::Reply r = registerGroup("LAN", "eth0_1", 1, 1, 1, &rc);
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1.Port.3."), (Params{{"Name", "eth0_1"}}));
    EXPECT_EQ(qvtest::all(r, "Device.Bridging.Bridge.1."), (Params{{"X_KOMBEX_COM_BridgeMembers", "lan1px,eth0_1"}}));
}

TEST_F(InitConn, UnknownGroupTypeAndBadCounts)
{
    // Both counts lie outside the accepted range: 0 is too small and 32767 too large. The next
    // test uses 32766, which is still accepted.
    hardware({{"WANConnectionNumberOfEntries", "0"}, {"LANConnectionNumberOfEntries", "32767"}});
    int rc = 0;
    // A type other than WAN or LAN ends with -1 and an empty reply.
    EXPECT_TRUE(registerGroup("DSL", "eth1", 1, 1, 1, &rc).empty());
    EXPECT_EQ(rc, -1);
    registerGroup("WAN", "eth1", 1, 1, 1, &rc);
    EXPECT_EQ(rc, -1);
    registerGroup("LAN", "eth0", 1, 1, 1, &rc);
    EXPECT_EQ(rc, -1);
}

// A connection count above the entries read walks only the entries there are.
TEST_F(InitConn, CountsAboveTheEntriesRead)
{
    wanSetup("true", "true");
    // Far more than the four WAN entries and one LAN entry that wanSetup stores. The walk has to
    // stop at the entries actually read, not run on to the stored count.
    db("Device.X_KOMBEX_COM_NwHardware.",
       {{"WANConnectionNumberOfEntries", "32766"}, {"LANConnectionNumberOfEntries", "32766"}});
    // Counts how often a text occurs in the log. The walk logs one such line per entry, so the
    // number of lines is the number of entries visited.
    auto count = [](const std::string& log, const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    };
    int rc = 99;
    std::string log = logOf([&] { registerGroup("WAN", "eth1", 1, 1, 0, &rc); });
    // Four and not three: the eth2 entry is visited and logged too, although it does not belong to
    // the group.
    EXPECT_EQ(count(log, "WANConnection Instance:"), 4u);
    log = logOf([&] { registerGroup("LAN", "eth0_1", 1, 1, 0, &rc); });
    EXPECT_EQ(count(log, "[INIT LAN Connection:"), 1u);
}

// A WAN section that no WANConnection entry carries gets no reply object without a path.
TEST_F(InitConn, CorrectionWithoutConnectionEntryQueuesNoNamelessObject)
{
    wanSetup("false", "true");
    SlData sd{};
    std::string err;
    // An empty list that collects the reply. The second list is filled from the database below and
    // serves as the vendor data the function searches for connection entries.
    sd.pxObjList = pravex::buildObjList(host, {}, err);
    ObjList* vendor = pravex::buildObjList(host, {}, err);
    char info[SL_DB_INFO_SIZE] = {0};
    ASSERT_EQ(host.table.getValueFromDb(vendor, info, "Device.X_KOMBEX_COM_NwHardware.", SL_DB_MODE_OBJECT,
                                        (const char*)nullptr),
              0);
    uint8_t found = 0;
    // wanSetup stores sections wan2 to wan5, so "wan9" matches no connection entry. The interface
    // name does match IP interface 2, hence found is 1 and its corrections still run.
    EXPECT_EQ(FN(sl_initIpConfig)(&sd, "eth1_wan2", "wan9", "", 1, vendor, 1, 1, 0, &found), 0);
    EXPECT_EQ(found, 1);
    // The reply is copied out before both lists are freed, because the checks below still read it.
    qvtest::Reply r = qvtest::toReply(sd.pxObjList);
    varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(vendor, 4, 3);
    for (const auto& o : r) EXPECT_FALSE(o.name.empty());
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.2.", "Name"), "eth1");
    EXPECT_EQ(qvtest::all(r, "Device.Ethernet.Link.2."), (Params{{"Name", "eth1"}}));
    for (const auto& o : r) EXPECT_EQ(o.name.find("WANConnection"), std::string::npos) << o.name;
}

// Section and interface names of the vendor entries reach UCI sections, device names and
// notifications: an entry with an unfit one is refused whole, the others are still brought up.
TEST_F(InitConn, EntriesWithUnfitNamesAreRefusedWhole)
{
    struct Edit {
        const char* path;
        const char* param;
        const char* value;
    };
    // Entry 1 is the plain IP connection (wan2) and entry 3 the enabled PPPoE one (wan4). Each
    // case spoils one of them and expects the other to be written.
    const char* kConn1 = "Device.X_KOMBEX_COM_NwHardware.WANConnection.1.";
    const char* kConn3 = "Device.X_KOMBEX_COM_NwHardware.WANConnection.3.";
    struct Case {
        const char* name;
        std::vector<Edit> spoil;
        // Holds the spoiled text as well as the names the entry would normally produce, so a
        // half-written entry or one with a cleaned-up name is caught too.
        std::vector<std::string> absent;  // texts the network file must not hold
        const char* refusedObj;           // IP interface the reply must not name
        const char* kept;                 // a section still written
    } cases[] = {
        {"ip section", {{kConn1, "UciSection", "wan-2"}}, {"wan-2", "'wan2'", "eth1wan2"}, "Device.IP.Interface.2.",
         "'wan4'"},
        {"ip interface",
         {{kConn1, "ConnectionName", "eth1;wan2"}, {"Device.IP.Interface.2.", "Name", "eth1;wan2"}},
         {"'wan2'", "eth1wan2", "eth1;wan2"},
         "Device.IP.Interface.2.",
         "'wan4'"},
        {"ppp section", {{kConn3, "UciSection", "wan 4"}}, {"wan 4", "'wan4'", "eth1wan4"}, "Device.IP.Interface.4.",
         "'wan2'"},
        {"ppp interface",
         {{kConn3, "ConnectionName", "pppoe-wan4;x"},
          {"Device.PPP.Interface.2.", "Name", "pppoe-wan4;x"},
          {"Device.IP.Interface.4.", "Name", "pppoe-wan4;x"}},
         {"'wan4'", "eth1wan4", "pppoe-wan4;x"},
         "Device.IP.Interface.4.",
         "'wan2'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.db.clear();
        host.notifications.clear();
        // Emptied for each case, so the section expected in kept can only come from the current
        // call.
        writeFile("etc/config/network", "");
        mirel_stub_reset();
        wanSetup("true", "true");
        for (const auto& e : c.spoil) db(e.path, {{e.param, e.value}});
        int rc = 99;
        qvtest::Reply r = registerGroup("WAN", "eth1", 1, 1, 1, &rc);
        const std::string net = network();
        for (const auto& a : c.absent) EXPECT_EQ(net.find(a), std::string::npos) << a << "\n" << net;
        EXPECT_NE(net.find(c.kept), std::string::npos) << net;
        // Refused whole also means silent: not even an Enable value is reported for the interface.
        EXPECT_EQ(qvtest::find(r, c.refusedObj), nullptr);
    }
}

// A corrected WAN name that could not be built, or that no device can carry, is never queued: the
// correction is skipped with its log line and the connection stays enabled.
TEST_F(InitConn, CorrectionWithAnUnfitNewNameQueuesNothing)
{
    // The new name is the base, "_" and the section. "eth1_wan2" fits. "eth1_wan2_internet" has 18
    // characters, more than the 15 Linux allows for an interface name. This section makes 129
    // characters.
    const std::string overlong(124, 'w');
    struct Case {
        std::string section;
        const char* newName;  // nullptr: refused
        const char* logLine;  // the refusal's ERROR line
    } cases[] = {{"wan2", "eth1_wan2", nullptr},
                 {"wan2_internet", nullptr, "libquorvel{sl_doDBCorrection, "},
                 {overlong, nullptr, "libquorvel{sl_doDBCorrection, "}};
    wanSetup("true", "true");
    // Stored without MACVLAN on a system that has it: the name needs correcting.
    db("Device.Ethernet.Link.2.", {{"Name", "eth1"}});
    db("Device.IP.Interface.2.", {{"Name", "eth1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // New lists for each case, so the reply holds only what this call queued.
        SlData sd{};
        std::string err;
        sd.pxObjList = pravex::buildObjList(host, {}, err);
        ObjList* vendor = pravex::buildObjList(host, {}, err);
        char info[SL_DB_INFO_SIZE] = {0};
        ASSERT_EQ(host.table.getValueFromDb(vendor, info, "Device.X_KOMBEX_COM_NwHardware.", SL_DB_MODE_OBJECT,
                                            (const char*)nullptr),
                  0);
        uint8_t found = 0;
        // The link is held down: only the correction runs.
        std::string log = logOf(
            [&] { EXPECT_EQ(FN(sl_initIpConfig)(&sd, "eth1", c.section.c_str(), "", 1, vendor, 1, 1, 0, &found), 0); },
            3);
        EXPECT_EQ(found, 1);
        if (c.logLine != nullptr) {
            EXPECT_TRUE(qvtest::has(log, "[ERROR] " + std::string(c.logLine))) << log;
            EXPECT_TRUE(qvtest::has(log, "Invalid interface name [")) << log;
        }
        qvtest::Reply r = qvtest::toReply(sd.pxObjList);
        varn_delObj(sd.pxObjList, 4, 3);
        varn_delObj(vendor, 4, 3);
        if (c.newName != nullptr) {
            EXPECT_EQ(qvtest::all(r, "Device.IP.Interface.2."), (Params{{"Name", c.newName}, {"Enable", "true"}}));
            EXPECT_EQ(qvtest::all(r, "Device.Ethernet.Link.2."), (Params{{"Name", c.newName}}));
        } else {
            // A refused correction leaves exactly one object with Enable alone: no Name for the IP
            // interface, nothing for the link and nothing for the connection entry.
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].name, "Device.IP.Interface.2.");
            EXPECT_EQ(r[0].params, (Params{{"Enable", "true"}}));
        }
    }
    // Checked once after the loop, since with the link down none of the cases may write a section.
    EXPECT_EQ(network(), "");
}

}  // namespace
