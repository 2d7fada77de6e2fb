// The bridge delete through sl_network_handler: the primary LAN bridge refused, another bridge's
// section deleted (golden), the bridge-down and bridge-delete notifications, and the deletion of
// the objects on top of the bridge.
#include "lan_fixture.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

class BridgeDel : public Lan {};

// A DELETE needs only the object's name, so the parameter list stays empty.
std::vector<RequestObject> deleteBridge(const char* name) { return {{name, DEL, {}}}; }

TEST_F(BridgeDel, PrimaryBridgeIsRefused)
{
    const Snapshot before = snapshot();
    Outcome out;
    const std::string log = logOf([&] { out = request(SL_OP_MODIFY, deleteBridge("Device.Bridging.Bridge.1.")); }, 3);
    // Instance 1 is br-lan. The refusal is tied to the object of the request and carries the code
    // -259.
    expectError(out, "Device.Bridging.Bridge.1.", -259);
    expectUnchanged(before);
    EXPECT_TRUE(qvtest::has(log, "Deletion of Primary LAN Bridge (br-lan) is not Allowed")) << log;
}

TEST_F(BridgeDel, SectionNotificationsAndUpperObjectsGo)
{
    // Sets up all that the delete has to find: bridge 2 as br-lan2 with section lan2, link 5 on
    // the bridge, IP interface 4 on the link, and LANConnection entry 2.
    secondBridge("eth0_2,eth0_3");
    Outcome out = request(SL_OP_MODIFY, deleteBridge("Device.Bridging.Bridge.2."));
    ASSERT_EQ(out.result, 0);
    expectGolden("bridge_del.network", network());
    // The order counts: 137, with the connection's address and members, goes out before 134, which
    // carries only the bridge's own data. The checks below take them by position.
    ASSERT_EQ(notifyIds(), (std::vector<uint32_t>{137, 134}));
    EXPECT_EQ(paramsOf(0), (Params{{"connname", "lan2"},
                                   {"conn_ifname", "br-lan2"},
                                   {"conntype", ""},
                                   {"mappingobj", "Device.IP.Interface.4"},
                                   {"addrtype", "Static"},
                                   {"defconn", "0"},
                                   {"family", "IPv4"},
                                   {"ipaddr", "192.168.2.1"},
                                   {"subnetmask", "255.255.255.0"},
                                   {"BridgeMembers", "eth0_2,eth0_3"},
                                   {"BridgeType", "LANBridge"}}));
    EXPECT_EQ(paramsOf(1), (Params{{"bridge_connname", "br-lan2"},
                                   {"bridge_network", "lan2"},
                                   {"bridge_members", "eth0_2,eth0_3"},
                                   {"default_lan_bridge", "0"}}));
    // The bridge itself stays in the request as the DELETE the daemon carries out.
    EXPECT_EQ(namesWith(out.reply, DEL),
              (std::vector<std::string>{"Device.Bridging.Bridge.2.", "Device.Ethernet.Link.5.", "Device.IP.Interface.4",
                                        "Device.X_KOMBEX_COM_NwHardware.LANConnection.2."}));
    // Four objects were just listed as deletes, so a total of four means that the reply holds no
    // ADD or MODIFY.
    EXPECT_EQ(out.reply.size(), 4u);
    // The reply has been applied to the stored objects by now, so these reads show that the listed
    // names hit the real instances.
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.", "X_KOMBEX_COM_Name"), "<no object>");
    EXPECT_EQ(dbValue("Device.IP.Interface.4.", "Name"), "<no object>");
    EXPECT_EQ(dbValue("Device.Ethernet.Link.5.", "Name"), "<no object>");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "UciSection"), "<no object>");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries"), "1");
}

// One row removes a single reference among the bridge's objects and lists what the delete can
// still reach.
struct MissingCase {
    const char* name;
    void (*setup)(BridgeDel&);
    // Compared in reply order, so the names must be listed in the order in which the delete adds
    // them.
    std::vector<std::string> deleted;  // beside the bridge itself
    // False means that the lan2 section is still in the file afterwards.
    bool sectionDeleted;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class Missing : public BridgeDel, public ::testing::WithParamInterface<MissingCase> {};

// A missing upper object or section: everything found is still done and announced; -1.
TEST_P(Missing, DoesWhatItFindsAndAnswersFailure)
{
    const MissingCase& c = GetParam();
    secondBridge("eth0_2");
    // Runs after secondBridge because it breaks a reference which that call has just created.
    c.setup(*this);
    Outcome out = request(SL_OP_MODIFY, deleteBridge("Device.Bridging.Bridge.2."));
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{137, 134}));
    // One check for both outcomes: the section must be present exactly when the row says that it
    // was not deleted.
    EXPECT_EQ(qvtest::has(network(), "config interface 'lan2'"), !c.sectionDeleted) << network();
    // The bridge leads the list because it is the request's own object and the others are appended
    // behind it.
    std::vector<std::string> want = {"Device.Bridging.Bridge.2."};
    want.insert(want.end(), c.deleted.begin(), c.deleted.end());
    EXPECT_EQ(namesWith(out.reply, DEL), want);
}

// The link is found through its LowerLayers, and the IP interface through the link. Without the
// link both are lost; without the interface only the interface is. The LANConnection entry and its
// section do not depend on this chain, so they still go.
INSTANTIATE_TEST_SUITE_P(
    Cases, Missing,
    ::testing::Values(MissingCase{"NoEthernetLink",
                                  [](BridgeDel& f) { f.set("Device.Ethernet.Link.5.", "LowerLayers", ""); },
                                  {"Device.X_KOMBEX_COM_NwHardware.LANConnection.2."},
                                  true},
                      // The link must name the bridge itself; the bridge's port is not the bridge.
                      MissingCase{"LinkOnAPortOnly",
                                  [](BridgeDel& f) {
                                      // This text begins with the bridge's own name, so a prefix
                                      // comparison would accept the link by mistake.
                                      f.set("Device.Ethernet.Link.5.", "LowerLayers",
                                            "Device.Bridging.Bridge.2.Port.1.");
                                  },
                                  {"Device.X_KOMBEX_COM_NwHardware.LANConnection.2."},
                                  true},
                      MissingCase{"NoIPInterface",
                                  [](BridgeDel& f) { f.set("Device.IP.Interface.4.", "LowerLayers", ""); },
                                  {"Device.Ethernet.Link.5.", "Device.X_KOMBEX_COM_NwHardware.LANConnection.2."},
                                  true},
                      // Without its section nothing is deleted from the configuration.
                      MissingCase{"NoSection",
                                  [](BridgeDel& f) {
                                      // The entry is matched by its ConnectionName. Once renamed
                                      // it no longer belongs to br-lan2, so neither the entry nor
                                      // the section it names is deleted, while link and interface
                                      // still are.
                                      f.set("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "ConnectionName",
                                            "br-other");
                                  },
                                  {"Device.Ethernet.Link.5.", "Device.IP.Interface.4"},
                                  false}),
    [](const ::testing::TestParamInfo<MissingCase>& i) { return std::string(i.param.name); });

}  // namespace
