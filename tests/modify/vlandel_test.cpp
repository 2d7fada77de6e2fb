// The VLAN delete and the ATM link removal through sl_network_handler: what is refused (with
// its code and error object), what is kept, and what goes: the MAC address, the sections, the
// VLAN notification.
#include <ostream>

#include "mirel.h"
#include "wan_fixture.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

// The 802.1Q form keeps the VLAN in one section: 'eth1100' is the device name eth1.100 without its
// dot, and it carries the MAC address itself. 'wan4' is tied to it by the same ifname, so a change
// of the device name has to be made in both sections.
const char* const kWanVlanQ =
    "\n"
    "config interface 'eth1100'\n"
    "\toption ifname 'eth1.100'\n"
    "\toption enable_vlan '1'\n"
    "\toption macaddr '00:00:5e:00:53:01'\n"
    "\n"
    "config interface 'wan4'\n"
    "\toption proto 'dhcp'\n"
    "\toption defaultroute '0'\n"
    "\toption ifname 'eth1.100'\n";

// The 802.1ad form splits the VLAN over two sections: interface 'eth1100' and device 'eth1_100',
// which holds the type, the id and the MAC address. With the device name eth1-100 one VLAN appears
// in three spellings, and the connection 'wan4' refers to the one with the dash.
const char* const kWanVlanAd =
    "\n"
    "config interface 'eth1100'\n"
    "\toption ifname 'eth1-100'\n"
    "\toption proto 'none'\n"
    "\toption auto '1'\n"
    "\n"
    "config device 'eth1_100'\n"
    "\toption type '8021ad'\n"
    "\toption name 'eth1-100'\n"
    "\toption ifname 'eth1'\n"
    "\toption vid '100'\n"
    "\toption macaddr '00:00:5e:00:53:01'\n"
    "\n"
    "config interface 'wan4'\n"
    "\toption proto 'dhcp'\n"
    "\toption defaultroute '0'\n"
    "\toption ifname 'eth1-100'\n";

// Each VLAN is described twice, as sections in the network file and as objects in the database.
// Both halves must name the same device and section, since a delete starts from the objects and is
// judged by what is left in the file.
class Vlans : public Wans {
protected:
    // A DHCP WAN "eth1.100" (or "eth1-100" for 802.1ad; IP interface 4, section wan4) over VLAN
    // termination 1 over Ethernet link 3.
    void wanVlan(bool ad)
    {
        // The whole network file is replaced, here and in lanVlan(), so the two helpers cannot be
        // stacked: the second call drops the sections of the first but leaves its objects.
        writeFile("etc/config/network", std::string(kBaseNetwork) + (ad ? kWanVlanAd : kWanVlanQ));
        const char* device = ad ? "eth1-100" : "eth1.100";
        set("Device.IP.", "InterfaceNumberOfEntries", "3");
        ipIface(4, device, "Device.Ethernet.VLANTermination.1.", "true", {{"AddressingType", "DHCP"}},
                {{"X_KOMBEX_COM_UpStream", "true"}});
        // The TPID has to fit the device name chosen above: 34984 (0x88A8, 802.1ad) goes with the
        // dash, 33024 (0x8100, 802.1Q) with the dot.
        vlan(1, "Device.Ethernet.Link.3.", "100", ad ? "34984" : "33024");
        set("Device.Ethernet.VLANTermination.1.", "Name", device);
        link(3, "eth1", "Device.Ethernet.Interface.5.");
        wanEntry(device, "wan4");
    }
    // A LAN VLAN "eth0_2.20" (VLAN termination 2 over link 5 on the LAN port eth0_2), its LAN
    // connection entry and the IP interface 5 on top.
    void lanVlan()
    {
        lanPorts();
        writeFile("etc/config/network", std::string(kBaseNetwork) +
                                            "\n"
                                            "config interface 'eth0_220'\n"
                                            "\toption ifname 'eth0_2.20'\n"
                                            "\toption enable_vlan '1'\n"
                                            "\toption macaddr '02:00:5e:00:53:01'\n");
        vlan(2, "Device.Ethernet.Link.5.", "20", "33024");
        set("Device.Ethernet.VLANTermination.2.", "Name", "eth0_2.20");
        // The link carries the name of the port, not of the VLAN: eth0_2 is the iface_name that
        // LanVlanRemoved expects in the notification.
        link(5, "eth0_2", "Device.Ethernet.Interface.2.");
        ipIface(5, "eth0_2.20", "Device.Ethernet.VLANTermination.2.");
        set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "2");
        // The section name drops the dot but keeps the underscore, so eth0_2.20 is written in
        // 'eth0_220'. It must match the section in the file above.
        lanConn(2, "eth0_2.20", "eth0_220");
    }
    // Lines of the MAC pool's journal that release an address.
    std::vector<std::string> releases()
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < mirel_stub_journalSize(); i++) {
            std::string l = mirel_stub_journal(i);
            // Only lines that begin with the prefix count. The last word of the line is cut off,
            // so that tests can compare "mac: remove eth0_2.20" without knowing what follows the
            // name.
            if (l.rfind("mac: remove", 0) == 0) out.push_back(l.substr(0, l.rfind(' ')));
        }
        return out;
    }
};

// The objects keep the order of the names, and carry no parameters: the path alone says what is to
// go.
std::vector<RequestObject> dels(std::initializer_list<const char*> names)
{
    std::vector<RequestObject> out;
    for (const char* n : names) out.push_back({n, DEL, {}});
    return out;
}

// ---- LAN VLANs ----

TEST_F(Vlans, LanVlanRemoved)
{
    lanVlan();
    timeline();
    Outcome out = request(SL_OP_MODIFY, dels({"Device.Ethernet.VLANTermination.2."}));
    ASSERT_EQ(out.result, 0);
    // The whole file is compared, so a leftover option or blank line of the removed section fails
    // the test as well.
    EXPECT_EQ(network(), std::string(kBaseNetwork));
    EXPECT_EQ(releases(), (std::vector<std::string>{"mac: remove eth0_2.20"}));
    // The same notification id 114 announces an added VLAN with status=1; status=0 marks the
    // removal. The interface is the base port, and the VLAN id is sent apart from it.
    EXPECT_EQ(notes(), (std::vector<std::string>{"114 iface_name=eth0_2 iface_type=LAN iface_mode=ETH status=0 "
                                                 "iface_vlanid=20"}));
    // The IP interface above it and its LAN connection entry go with it.
    EXPECT_EQ(dump(out.reply), (std::vector<std::string>{"Device.Ethernet.VLANTermination.2. 2",
                                                         "Device.IP.Interface.5 2",
                                                         "Device.X_KOMBEX_COM_NwHardware.LANConnection.2. 2"}));
}

// A LAN VLAN that is a bridge port: the error object on the VLAN object, in the form its type
// names the device; nothing else happens.
TEST_F(Vlans, LanVlanInBridgeRefused)
{
    struct Case {
        const char* tpid;
        const char* device;
        const char* log;
    };
    const Case cases[] = {
        {"33024", "eth0_2.20", "Deletion of eth0_2.20 is not allowed as it is part of Bridge; Please remove it from "
                               "bridge before deleting."},
        {"34984", "eth0_2-20", "Deletion of eth0_2-20 is not allowed as it is part of Bridge; Please remove it from "
                               "bridge before deleting."},
    };
    // Set up once for both cases: the second one works on what the first refusal left behind,
    // which holds only because a refusal changes nothing.
    lanVlan();
    for (const Case& c : cases) {
        set("Device.Ethernet.VLANTermination.2.", "TPID", c.tpid);
        // The bridge port takes the name the TPID implies, while the termination's own Name stays
        // eth0_2.20 in both cases. The second case therefore expects a device name built with the
        // dash, not the stored one.
        db("Device.Bridging.Bridge.1.Port.4.", {{"Enable", "true"}, {"Name", c.device}});
        // Taken after the TPID and the port are in place, so that the test's own changes do not
        // count as a difference.
        Snapshot before = snapshot();
        Outcome out;
        // The request names the object without its trailing dot; the error object below is
        // expected with it.
        std::string log = logOf([&] { out = request(SL_OP_MODIFY, dels({"Device.Ethernet.VLANTermination.2"})); });
        EXPECT_EQ(out.result, -258) << c.tpid;
        ASSERT_EQ(out.reply.size(), 1u);
        EXPECT_EQ(out.reply[0].name, "Device.Ethernet.VLANTermination.2.");
        // An error object carries the code in the low 16 bits of its id: -258 becomes 0xFEFE, that
        // is 65278.
        EXPECT_EQ(out.reply[0].objId, static_cast<uint32_t>(-258) & 0xFFFFu);
        EXPECT_TRUE(out.reply[0].params.empty());
        expectUnchanged(before);
        EXPECT_TRUE(qvtest::has(log, c.log)) << log;
    }
}

// ---- WAN VLANs, deleted with their connection ----

const std::vector<RequestObject> kWanVlanDelete =
    dels({"Device.IP.Interface.4.", "Device.Ethernet.VLANTermination.1.", "Device.Ethernet.Link.3."});

// The connection goes first and sends 74 and 56; the VLAN's 114 follows, which is why index 2 is
// the one looked at in detail. It names the base eth1, not eth1-100.
TEST_F(Vlans, WanVlanRemovedWithItsConnection)
{
    wanVlan(true);
    Outcome out = request(SL_OP_MODIFY, kWanVlanDelete);
    ASSERT_EQ(out.result, 0);
    expectGolden("vlandel_wan_8021ad.network", network());
    EXPECT_EQ(releases(), (std::vector<std::string>{"mac: remove eth1-100"}));
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 56, 114}));
    EXPECT_EQ(notification(2), "iface_name=eth1 iface_type=WAN iface_mode=ETH status=0 iface_vlanid=100");
}

// Still carrying another connection the VLAN stays (-1); named by another termination it stays
// with success. Its sections, its address and the VLAN notification stay in both.
struct KeptCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything and get the fixture
    // as their argument.
    void (*setup)(Vlans&);
    int result;
    const char* log;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

// The helpers are protected in the base classes. The using declarations make them public here, so
// the lambdas can call them after casting the fixture down to this class; the cast is valid
// because the running test object derives from it.
class WanVlanKept : public Vlans, public ::testing::WithParamInterface<KeptCase> {
public:
    using Vlans::db;
    using Vlans::ipIface;
    using Vlans::set;
    using Vlans::vlan;
};

TEST_P(WanVlanKept, SectionsAddressAndNotificationStay)
{
    const KeptCase& c = GetParam();
    wanVlan(false);
    // Runs after wanVlan(), so the second user of the VLAN is added to a complete connection.
    c.setup(*this);
    Outcome out;
    std::string log = logOf([&] { out = request(SL_OP_MODIFY, kWanVlanDelete); });
    EXPECT_EQ(out.result, c.result);
    EXPECT_TRUE(qvtest::has(section("eth1100"), "option ifname 'eth1.100'")) << network();
    EXPECT_EQ(releases(), std::vector<std::string>{});
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 56})) << "the connection's own, no VLAN notification";
    EXPECT_TRUE(qvtest::has(log, c.log)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WanVlanKept,
    ::testing::Values(
        KeptCase{"AnotherPPPConnection",
                 [](Vlans& f) {
                     // The path has no trailing dot, unlike the one in the delete request, and
                     // still has to count as a user of the termination.
                     static_cast<WanVlanKept&>(f).db("Device.PPP.Interface.2.",
                                                     {{"LowerLayers", "Device.Ethernet.VLANTermination.1"}});
                 },
                 -1, "CANNOT DELETE VLAN: Existing connection[Device.PPP.Interface.2]"},
        KeptCase{"AnotherIPConnection",
                 [](Vlans& f) {
                     static_cast<WanVlanKept&>(f).ipIface(6, "eth1.100", "Device.Ethernet.VLANTermination.1");
                 },
                 -1, "CANNOT DELETE VLAN: Existing connection[Device.IP.Interface.6]"},
        KeptCase{"AnotherTerminationOfThatName",
                 [](Vlans& f) {
                     auto& g = static_cast<WanVlanKept&>(f);
                     // Termination 3 repeats the link, the id and the TPID of termination 1 and is
                     // given the same Name. Deleting termination 1 thus leaves the name eth1.100
                     // in use, which is no error: the result is 0.
                     g.vlan(3, "Device.Ethernet.Link.3.", "100", "33024");
                     g.set("Device.Ethernet.VLANTermination.3.", "Name", "eth1.100");
                 },
                 0, "Not last VLAN Object for [eth1.100]; Not deleting the VLAN"}),
    [](const ::testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

// ---- ATM links ----

const char* const kAtmSections =
    "\n"
    "config atm-bridge 'atm12'\n"
    "\toption unit '12'\n"
    "\toption vpi '8'\n"
    "\toption vci '35'\n"
    "\toption encaps 'llc'\n"
    "\n"
    "config interface 'iface_nas12'\n"
    "\toption ifname 'nas12'\n"
    "\toption proto 'none'\n";

class Atm : public Vlans {
protected:
    void SetUp() override
    {
        Vlans::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so the failure has to
        // be asked for before building on a half-made host.
        if (HasFatalFailure()) return;
        writeFile("etc/config/network", std::string(kBaseNetwork) + kAtmSections);
        set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
        wanGroup(2, "ATM", "", "Device.DSL.Channel.1.", "false");
        db("Device.ATM.", {{"LinkNumberOfEntries", "1"}});
        // The unit number ties the pieces together: link name nas12, section 'atm12' with unit 12,
        // and section 'iface_nas12'. Change one and the others have to follow.
        atmLink(1, "nas12", "EoA", "Device.DSL.Channel.1.");
    }
};

TEST_F(Atm, InterfaceRemoved)
{
    Outcome out = request(SL_OP_MODIFY, dels({"Device.ATM.Link.1."}));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(network(), std::string(kBaseNetwork));
    EXPECT_EQ(releases(), (std::vector<std::string>{"mac: remove nas12"}));
    // The object itself must be gone from the database too, not just its sections and its address.
    EXPECT_EQ(pravex::findObject(host, "Device.ATM.Link.1."), nullptr);
}

// The link's own Ethernet link, deleted in the same request, does not hold it back.
TEST_F(Atm, RemovedWithItsEthernetLink)
{
    ethLink(2, "Device.ATM.Link.1.");
    Outcome out = request(SL_OP_MODIFY, dels({"Device.ATM.Link.1.", "Device.Ethernet.Link.2."}));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(network(), std::string(kBaseNetwork));
}

// In use: -247 with the error object on the link, nothing removed.
struct InUseCase {
    const char* name;
    void (*setup)(Atm&);
    const char* user;
};
void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

class AtmInUse : public Atm, public ::testing::WithParamInterface<InUseCase> {
public:
    using Atm::db;
    using Atm::ethLink;
};

// The request also deletes Ethernet link 2 in each case, so a refusal has to come from some other
// user of the ATM link.
TEST_P(AtmInUse, Refused)
{
    const InUseCase& c = GetParam();
    c.setup(*this);
    Snapshot before = snapshot();
    Outcome out;
    std::string log =
        logOf([&] { out = request(SL_OP_MODIFY, dels({"Device.ATM.Link.1.", "Device.Ethernet.Link.2."})); });
    EXPECT_EQ(out.result, -247);
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].name, "Device.ATM.Link.1.");
    // As an unsigned 16-bit value -247 is 0xFF09, that is 65289.
    EXPECT_EQ(out.reply[0].objId, static_cast<uint32_t>(-247) & 0xFFFFu);
    expectUnchanged(before);
    EXPECT_TRUE(qvtest::has(log, std::string("Connection exists on Device.ATM.Link.1. [") + c.user + "] !!!")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtmInUse,
    ::testing::Values(
        InUseCase{"LanBridgePortWithoutDot",
                  [](Atm& f) {
                      static_cast<AtmInUse&>(f).db("Device.Bridging.Bridge.1.Port.3.",
                                                   {{"LowerLayers", "Device.ATM.Link.1"}});
                  },
                  "Device.Bridging.Bridge.1.Port.3."},
        // A bridged WAN's port lives in the bridge it joined.
        InUseCase{"PortOfAnotherBridge",
                  [](Atm& f) {
                      auto& g = static_cast<AtmInUse&>(f);
                      g.db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-lan1"}});
                      g.db("Device.Bridging.Bridge.2.Port.2.", {{"LowerLayers", "Device.ATM.Link.1."}});
                  },
                  "Device.Bridging.Bridge.2.Port.2."},
        InUseCase{"SecondEthernetLink",
                  [](Atm& f) {
                      auto& g = static_cast<AtmInUse&>(f);
                      // Both links lie on the ATM link, but link 2 is part of the request and is
                      // excused. Link 3 is not, so it is the one the log names.
                      g.ethLink(2, "Device.ATM.Link.1.");
                      g.ethLink(3, "Device.ATM.Link.1.");
                  },
                  "Device.Ethernet.Link.3."}),
    [](const ::testing::TestParamInfo<InUseCase>& i) { return std::string(i.param.name); });

// Links without an interface of their own: 0, nothing removed.
TEST_F(Atm, NoInterfaceToRemove)
{
    struct Case {
        const char* name;
        const char* linkType;
    };
    // PPPoA runs on the link itself; atm0 and ptm0 are no RFC 2684 interfaces; "nasx" names none.
    const Case cases[] = {{"nas12", "PPPoA"}, {"atm0", "EoA"}, {"ptm0", "EoA"}, {"nasx", "EoA"}, {"nas", "IPoA"}};
    // The sections of nas12 stay in the file throughout. The PPPoA case shows that a matching name
    // is not enough to remove them; "nas" has no unit number at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("Device.ATM.Link.1.", "Name", c.name);
        set("Device.ATM.Link.1.", "LinkType", c.linkType);
        const std::string before = network();
        // The journal keeps growing over the cases, so its length before and after is compared,
        // not its content.
        const size_t mac = releases().size();
        Outcome out = request(SL_OP_MODIFY, dels({"Device.ATM.Link.1."}), SL_CALLER_WEB, false);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(network(), before);
        EXPECT_EQ(releases().size(), mac);
    }
}

}  // namespace
