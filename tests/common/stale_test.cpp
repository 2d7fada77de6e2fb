// A group that registers again: its old connections are taken down before anything is written,
// the system first (interface deletes, address removal), then the MACVLAN device section, then the
// interface and VLAN interface sections in one commit.
#include <functional>

#include "capture.h"
#include "mirel.h"
#include "qv_fixture.h"
#include "sl_initconn.h"
#include "sl_stale.h"

namespace {

using Events = std::vector<std::string>;

// The address removal of a WAN DHCP connection as the system hears of it: its down notification.
std::string down(const char* connName, const char* ifname, const char* mode = "ETH")
{
    return std::string("notify 74 connname=") + connName + " conn_ifname=" + ifname + " conntype=" + mode +
           " mappingobj=Device.IP.Interface.1. addrtype=DHCP defconn=0 family=IPv4 ipaddr= subnetmask=";
}

struct StaleCase {
    const char* name;
    std::function<void(class Stale&)> build;
    const char* group;  // registering group's interface
    Events events;
    // The reply's Enable of the connection's IP interface; "<absent>": the entry was refused whole.
    const char* enable = "false";
};

class Stale : public qvtest::Fixture, public ::testing::WithParamInterface<StaleCase> {
public:
    using qvtest::Fixture::db;
    using qvtest::Fixture::ipIface;
    using qvtest::Fixture::link;
    using qvtest::Fixture::wanConn;

    // WAN groups eth1 and a bond, each with or without MACVLAN; one WAN connection.
    void groups(const char* eth1Macvlan)
    {
        db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
        db("Device.PPP.", {{"InterfaceNumberOfEntries", "1"}});
        hardware({{"WANGroupNumberOfEntries", "2"}, {"WANConnectionNumberOfEntries", "1"}, {"MACVLANEnable", "true"}});
        wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.2.", eth1Macvlan);
        wanGroup(2, "BOND", "bond-bond0", "Device.Ethernet.Interface.4.", "true");
    }
    void conn(const char* name, const char* section, const char* base, const char* lower)
    {
        wanConn(1, name, section, base);
        ipIface(1, name, lower, "true", {{"AddressingType", "DHCP"}});
    }
    void vlan(const char* id, const char* tpid)
    {
        db("Device.Ethernet.VLANTermination.1.", {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.1."},
                                                  {"VLANID", id}, {"TPID", tpid}});
    }
    // The address the device holds, so that its release shows.
    void holdMac(const char* device)
    {
        char mac[32];
        ASSERT_EQ(mirel_getNextMacaddr(device, 0, mac), 0);
    }
};

TEST_P(Stale, TakenDownInOrder)
{
    const StaleCase& c = GetParam();
    c.build(*this);
    recordEffects();
    int rc = 99;
    // The group is known and disabled: only the removal runs, nothing is written.
    qvtest::Reply r = registerGroup("WAN", c.group, 0, 0, 0, &rc);
    syncEffects();
    EXPECT_EQ(effects, c.events);
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Enable"), c.enable);
    // The removal's reply records the connection down; a refused one records nothing.
    const bool removed = !c.events.empty();
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Status"), removed ? "Down" : "<absent>");
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.IPv4Address.1.", "Status"), removed ? "Disabled" : "<absent>");
    for (const auto& e : effects) {
        if (e.rfind("mac: remove", 0) == 0) {
            EXPECT_EQ(e.find(" none"), std::string::npos) << e;
        }
    }
}

const char* kDhcp = "Device.Ethernet.Link.1.";

INSTANTIATE_TEST_SUITE_P(
    Startup, Stale,
    ::testing::Values(
        StaleCase{"Plain",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.");
                      s.conn("eth1", "wan1", "eth1", kDhcp);
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1", down("wan1", "eth1"),
                   "commit network: [delete network.wan1]"}},
        StaleCase{"Vlan",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.");
                      s.vlan("100", "33024");
                      s.conn("eth1.100", "wan3", "eth1", "Device.Ethernet.VLANTermination.1.");
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1.100", down("wan3", "eth1.100"),
                   "commit network: [delete network.wan3] [delete network.eth1100]"}},
        StaleCase{"Macvlan",
                  [](Stale& s) {
                      s.groups("true");
                      s.link(1, "eth1_wan4", "Device.Ethernet.Interface.2.");
                      s.conn("eth1_wan4", "wan4", "eth1", kDhcp);
                      s.holdMac("eth1_wan4");
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1_wan4", down("wan4", "eth1_wan4"),
                   "mac: remove eth1_wan4 02:00:5e:00:53:01", "commit network: [delete network.eth1wan4]",
                   "commit network: [delete network.wan4]"}},
        StaleCase{"MacvlanOn8021adVlan",
                  [](Stale& s) {
                      s.groups("true");
                      s.link(1, "eth1_7_wan6", "Device.Ethernet.Interface.2.");
                      s.vlan("7", "34984");
                      s.conn("eth1_7_wan6", "wan6", "eth1", "Device.Ethernet.VLANTermination.1.");
                      s.holdMac("eth1_7_wan6");
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1_7_wan6",
                   down("wan6", "eth1_7_wan6"),
                   "mac: remove eth1_7_wan6 02:00:5e:00:53:01", "commit network: [delete network.eth17wan6]",
                   "commit network: [delete network.wan6] [delete network.eth17]"}},
        StaleCase{"MacvlanOnBond",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "bnd0_wan5", "Device.Ethernet.Interface.4.");
                      s.conn("bnd0_wan5", "wan5", "bond-bond0", kDhcp);
                      s.holdMac("bnd0_wan5");
                  },
                  "bond-bond0",
                  {"notify 89 conn_ifname=bnd0_wan5", down("wan5", "bnd0_wan5", "BOND"),
                   "mac: remove bnd0_wan5 02:00:5e:00:53:01", "commit network: [delete network.bondbond0wan5]",
                   "commit network: [delete network.wan5]"}},
        StaleCase{"Pppoe",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.");
                      s.db("Device.PPP.Interface.1.",
                           {{"Enable", "false"}, {"Name", "pppoe-wan7"}, {"LowerLayers", kDhcp}});
                      s.conn("pppoe-wan7", "wan7", "eth1", "Device.PPP.Interface.1.");
                  },
                  "eth1",
                  {"notify 89 conn_ifname=pppoe-wan7", "notify 89 conn_ifname=eth1",
                   down("wan7", "pppoe-wan7"), "commit network: [delete network.wan7]"}},
        StaleCase{"MacCloningWithoutMacvlan",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.", {{"X_ZEPRA_COM_MACCloning", "true"}});
                      s.conn("eth1", "wan1", "eth1", kDhcp);
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1", down("wan1", "eth1"),
                   "notify 157 enable=0", "commit network: [delete network.wan1]"}},
        // A disabled link still yields its names.
        StaleCase{"DisabledLink",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.", {{"Enable", "false"}});
                      s.conn("eth1", "wan1", "eth1", kDhcp);
                  },
                  "eth1",
                  {"notify 89 conn_ifname=eth1", down("wan1", "eth1"),
                   "commit network: [delete network.wan1]"}},
        // Names from the database are checked before anything is done with them.
        StaleCase{"BadSectionName",
                  [](Stale& s) {
                      s.groups("true");
                      s.link(1, "eth1_wan-1", "Device.Ethernet.Interface.2.");
                      s.conn("eth1_wan-1", "wan-1", "eth1", kDhcp);
                      s.holdMac("eth1_wan-1");
                  },
                  "eth1", {}, "<absent>"},
        StaleCase{"BadInterfaceName",
                  [](Stale& s) {
                      s.groups("false");
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.");
                      s.conn("eth1;reboot", "wan1", "eth1", kDhcp);
                  },
                  "eth1", {}, "<absent>"},
        // A MACVLAN device whose name cannot be built is no bridge without a device.
        StaleCase{"MacvlanDeviceNameDoesNotFit",
                  [](Stale& s) {
                      static const std::string section(124, 'w');
                      s.groups("true");
                      s.link(1, "eth1_wan4", "Device.Ethernet.Interface.2.");
                      s.conn("eth1_wan4", section.c_str(), "eth1", kDhcp);
                  },
                  "eth1", {}},
        StaleCase{"BadBaseName",
                  [](Stale& s) {
                      s.groups("false");
                      s.db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"InterfaceName", "eth1 x"}});
                      s.link(1, "eth1", "Device.Ethernet.Interface.2.");
                      s.conn("eth1", "wan1", "eth1 x", kDhcp);
                  },
                  "eth1 x", {}}),
    [](const ::testing::TestParamInfo<StaleCase>& i) { return std::string(i.param.name); });

// A removal that was refused does not hold the connection back: the group state decides the
// bring-up and the correction as for any other connection, and the result is the bring-up's when
// it ran, else the removal's. The base name is refused by the removal only, so nothing of it is
// taken down.
TEST_F(Stale, RefusedRemovalDoesNotStopTheBringUp)
{
    struct Case {
        uint8_t bL1, bLink;
        int32_t result;
        bool written;
        const char* enable;
    };
    const Case cases[] = {
        {1, 1, 0, true, "true"},     // brought up; the correction passes
        {1, 0, -1, false, "true"},   // link down: the removal's result, the correction still runs
        {0, 0, -1, false, "false"},  // group down: neither
    };
    groups("false");
    db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"InterfaceName", "eth1 x"}});
    link(1, "eth1", "Device.Ethernet.Interface.2.");
    conn("eth1", "wan1", "eth1 x", kDhcp);
    recordEffects();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bL1) + "/" + std::to_string(c.bLink));
        writeFile("etc/config/network", "");
        effects.clear();
        SlData sd{};
        std::string err;
        sd.pxObjList = pravex::buildObjList(host, {}, err);
        uint8_t found = 0;
        setLog(3, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(FN(sl_initIpConfig)(&sd, "eth1", "wan1", "", 1, nullptr, 0, c.bL1, c.bLink, &found), c.result);
        const std::string log = cap.stop();
        EXPECT_NE(log.find("Invalid interface name [eth1 x]"), std::string::npos) << log;  // the removal refused
        EXPECT_EQ(found, 1);
        qvtest::Reply r = qvtest::toReply(sd.pxObjList);
        varn_delObj(sd.pxObjList, 4, 3);
        syncEffects();
        for (const auto& e : effects) {
            EXPECT_EQ(e.find("delete network.wan1]"), std::string::npos) << e;  // nothing taken down
            EXPECT_EQ(e.rfind("notify", 0), std::string::npos) << e;
        }
        EXPECT_EQ(network().find("config interface 'wan1'") != std::string::npos, c.written) << network();
        EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Enable"), c.enable);
    }
}

// The same for a PPP connection: brought up although its old connection could not be taken down.
TEST_F(Stale, RefusedRemovalDoesNotStopThePPPBringUp)
{
    groups("false");
    db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"InterfaceName", "eth1 x"}});
    link(1, "eth1", "Device.Ethernet.Interface.2.");
    wanConn(1, "pppoe-wan1", "wan1", "eth1 x");
    ipIface(1, "pppoe-wan1", "Device.PPP.Interface.1.", "true", {{"AddressingType", "IPCP"}});
    db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Name", "pppoe-wan1"}, {"LowerLayers", kDhcp},
                                   {"Username", "user"}, {"Password", "pw"}});
    db("Device.PPP.Interface.1.PPPoE.", {{"ServiceName", ""}});
    recordEffects();
    SlData sd{};
    std::string err;
    sd.pxObjList = pravex::buildObjList(host, {}, err);
    uint8_t found = 0;
    auto initPPP = sym<decltype(sl_initPPPConfig)>("sl_initPPPConfig");
    setLog(3, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    EXPECT_EQ(initPPP(&sd, "pppoe-wan1", "wan1", "", 1, nullptr, 0, 1, 1, &found), 0);
    const std::string log = cap.stop();
    EXPECT_NE(log.find("Invalid interface name [eth1 x]"), std::string::npos) << log;  // the removal refused
    EXPECT_EQ(found, 1);
    qvtest::Reply r = qvtest::toReply(sd.pxObjList);
    varn_delObj(sd.pxObjList, 4, 3);
    syncEffects();
    for (const auto& e : effects) EXPECT_EQ(e.rfind("notify", 0), std::string::npos) << e;  // nothing taken down
    EXPECT_NE(network().find("option proto 'pppoe'"), std::string::npos) << network();
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Enable"), "true");
}

// The exported removal of a WAN interface: MACVLAN device and its address, the cloning rule.
class DeleteWANIface : public qvtest::Fixture {};

TEST_F(DeleteWANIface, MacvlanDeviceAndCloningRule)
{
    auto del = sym<decltype(sl_deleteWANIface)>("sl_deleteWANIface");
    recordEffects();
    del(0, -1, "", 0, "wan1", "eth1", 1);
    syncEffects();
    EXPECT_EQ(effects, (std::vector<std::string>{"notify 157 enable=0"}));

    effects.clear();
    char mac[32];
    ASSERT_EQ(mirel_getNextMacaddr("eth1_100_wan2", 0, mac), 0);
    del(1, 100, "8021q", 1, "wan2", "eth1", 0);
    syncEffects();
    EXPECT_EQ(effects, (std::vector<std::string>{"mac: remove eth1_100_wan2 " + std::string(mac),
                                                "commit network: [delete network.eth1100wan2]"}));

    // A section name that is no UCI name is refused: nothing released, nothing deleted.
    effects.clear();
    ASSERT_EQ(mirel_getNextMacaddr("eth1_a.b", 0, mac), 0);
    del(0, -1, "", 1, "a.b", "eth1", 0);
    syncEffects();
    EXPECT_TRUE(effects.empty());
    EXPECT_NE(mirel_stub_poolAddress("eth1_a.b"), nullptr);
}

}  // namespace

namespace {

// A LAN bridge over several ports has no single device; its old section is still taken down
// before the bring-up writes it again.
class StaleLan : public qvtest::Fixture {};

TEST_F(StaleLan, BridgeSectionIsDeletedThenWrittenAgain)
{
    db("Device.IP.", {{"InterfaceNumberOfEntries", "1"}});
    hardware({{"LANGroupNumberOfEntries", "1"}, {"LANConnectionNumberOfEntries", "1"}});
    lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
    lanConn(1, "br-lan", "lan");
    db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                     {"X_KOMBEX_COM_BridgeMembers", "eth0_1,eth0_1.5"},
                                     {"PortNumberOfEntries", "3"}});
    db("Device.Bridging.Bridge.1.Port.1.",
       {{"Enable", "true"}, {"Name", "br-lan"},
        {"LowerLayers", "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.3."}});
    db("Device.Bridging.Bridge.1.Port.2.",
       {{"Enable", "true"}, {"Name", "eth0_1"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    db("Device.Bridging.Bridge.1.Port.3.",
       {{"Enable", "true"}, {"Name", "eth0_1.5"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
    ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
    recordEffects();
    int rc = 99;
    qvtest::Reply r = registerGroup("LAN", "eth0_1", 0, 1, 1, &rc);
    syncEffects();
    // The address removal announces the default LAN bridge down, also on a box without WAN
    // connections.
    const std::string lanDown =
        "connname=lan conn_ifname=br-lan conntype=ETH mappingobj=Device.IP.Interface.1. addrtype=Static defconn=1 "
        "family=IPv4 ipaddr=192.168.1.1 subnetmask=255.255.255.0";
    ASSERT_GE(effects.size(), 5u);
    EXPECT_EQ(effects[0], "notify 89 conn_ifname=");
    EXPECT_EQ(effects[1], "notify 1 " + lanDown);
    EXPECT_EQ(effects[2], "notify 137 " + lanDown + " BridgeMembers=eth0_1,eth0_1.5 BridgeType=");
    EXPECT_EQ(effects[3], "commit network: [delete network.lan]");
    EXPECT_EQ(effects[4].rfind("commit network: [add network.lan=interface", 0), 0u) << effects[4];
    EXPECT_NE(network().find("config interface 'lan'"), std::string::npos);
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Enable"), "true");
    // A static address is kept in the down state.
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.", "Status"), "Down");
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.1.IPv4Address.1.", "IPAddress"), "<absent>");
}

}  // namespace
