// The LAN VLAN add through sl_network_handler: the VLAN interface (golden) with a locally
// administered MAC, the VLAN notification, the reply stack with its alias paths as the daemon
// resolves them, both TPIDs, and the bases it refuses.
#include <ostream>

#include "lan_fixture.h"
#include "mirel.h"

namespace {
using namespace modtest;
using qvtest::find;
using qvtest::Outcome;
using qvtest::ReplyObj;
using qvtest::value;

class VlanAdd : public Lan {};

std::vector<RequestObject> lanVlan(const char* base, const char* id, const char* tpid)
{
    return {{"Device.Ethernet.VLANTermination.1.",
             ADD,
             {{"Enable", "true"}, {"LowerLayers", base}, {"VLANID", id}, {"TPID", tpid}}},
            // Any other object the request adds is answered as a MODIFY too.
            {"Device.Ethernet.VLANTermination.1.Stats.", ADD, {}}};
}

struct VlanCase {
    const char* name;
    const char* base;
    const char* id;
    const char* tpid;
    const char* device;
    const char* section;
    const char* replyTpid;
    const char* mode;  // of the base's LAN group
    const char* l1;    // its L1 object
    int vlanId;
    const char* golden;  // nullptr: the section is only looked for
};

void PrintTo(const VlanCase& c, std::ostream* os) { *os << c.name; }

class VlanCases : public VlanAdd, public ::testing::WithParamInterface<VlanCase> {};

TEST_P(VlanCases, InterfaceNotificationAndReply)
{
    const VlanCase& c = GetParam();
    // A LAN port whose name carries a dash.
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "4");
    lanGroup(4, "eth0-4", "Device.Ethernet.Interface.4.");
    Outcome out = request(SL_OP_MODIFY, lanVlan(c.base, c.id, c.tpid));
    ASSERT_EQ(out.result, 0);
    if (c.golden != nullptr)
        expectGolden(c.golden, network());
    else
        EXPECT_TRUE(qvtest::has(
            network(), std::string("config interface '") + c.section + "'\n\toption ifname '" + c.device + "'\n"))
            << network();
    // The VLAN device takes a locally administered address.
    EXPECT_TRUE(qvtest::has(network(), "\toption macaddr '02:")) << network();
    ASSERT_EQ(notifyIds(), std::vector<uint32_t>{114});
    EXPECT_EQ(paramsOf(0), (Params{{"iface_name", c.base},
                                   {"iface_type", "LAN"},
                                   {"iface_mode", c.mode},
                                   {"status", "1"},
                                   {"iface_vlanid", std::to_string(c.vlanId)}}));

    ASSERT_EQ(out.reply.size(), 6u);
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(out.reply[1].oper, MOD);
    const ReplyObj& link = out.reply[2];
    ASSERT_EQ(link.name, "Device.Ethernet.Link.");
    const std::string linkAlias = qvtest::param(&link, "Alias");
    ASSERT_EQ(linkAlias.rfind("cpe-SL-EthernetLink-", 0), 0u) << linkAlias;
    const std::string n = linkAlias.substr(sizeof "cpe-SL-EthernetLink-" - 1);
    EXPECT_EQ(link.params,
              (Params{{"Enable", "true"}, {"Alias", linkAlias}, {"LowerLayers", c.l1}, {"Name", c.device}}));
    EXPECT_EQ(out.reply[0].params, (Params{{"Enable", "true"},
                                           {"LowerLayers", "Device.Ethernet.Link." + linkAlias},
                                           {"VLANID", c.id},
                                           {"TPID", c.tpid},
                                           {"Name", c.device},
                                           {"Enable", "true"},
                                           {"X_KOMBEX_COM_UpStream", "false"},
                                           {"TPID", c.replyTpid}}));
    EXPECT_EQ(out.reply[3].name, "Device.IP.Interface.");
    EXPECT_EQ(out.reply[3].params, (Params{{"Name", c.device},
                                           {"Alias", "cpe-SL-IPInterface-" + n},
                                           {"Enable", "true"},
                                           {"LowerLayers", "Device.Ethernet.VLANTermination.1."},
                                           {"X_KOMBEX_COM_UpStream", "false"}}));
    EXPECT_EQ(out.reply[4].name, "Device.IP.Interface.cpe-SL-IPInterface-" + n + ".IPv4Address");
    EXPECT_EQ(objText(out.reply, out.reply[4].name),
              "Enable=true IPAddress=0.0.0.0 SubnetMask=0.0.0.0 "
              "X_KOMBEX_COM_Description=LAN-VLAN, Proto: Static");
    EXPECT_EQ(out.reply[5].name, "Device.X_KOMBEX_COM_NwHardware.LANConnection.");
    EXPECT_EQ(out.reply[5].params,
              (Params{{"ConnectionName", c.device}, {"UciSection", c.section}, {"BaseInterfaceName", c.base}}));
    for (size_t i = 2; i < out.reply.size(); i++) EXPECT_EQ(out.reply[i].oper, ADD) << out.reply[i].name;

    // Applied: the termination lies on the new link, the new interface on the termination.
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    EXPECT_EQ(dbValue("Device.Ethernet.VLANTermination.1.", "LowerLayers"), "Device.Ethernet.Link.5");
    EXPECT_EQ(dbValue("Device.Ethernet.VLANTermination.1.", "TPID"), c.replyTpid);
    EXPECT_EQ(dbValue("Device.Ethernet.Link.5.", "Name"), c.device);
    EXPECT_EQ(dbValue("Device.IP.Interface.3.", "LowerLayers"), "Device.Ethernet.VLANTermination.1.");
    EXPECT_EQ(dbValue("Device.IP.Interface.3.IPv4Address.1.", "IPAddress"), "0.0.0.0");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "UciSection"), c.section);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VlanCases,
    ::testing::Values(VlanCase{"Dot1Q", "eth0_2", "10", "33024", "eth0_2.10", "eth0_210", "33024", "ETH",
                               "Device.Ethernet.Interface.2.", 10, "vlan_add_8021q.network"},
                      VlanCase{"Dot1AD", "eth0_3", "20", "34984", "eth0_3-20", "eth0_320", "34984", "ETH3",
                               "Device.Ethernet.Interface.3.", 20, "vlan_add_8021ad.network"},
                      VlanCase{"EmptyTpidIsDot1Q", "eth0_2", "5", "", "eth0_2.5", "eth0_25", "33024", "ETH",
                               "Device.Ethernet.Interface.2.", 5, nullptr},
                      VlanCase{"OtherTpidIsDot1Q", "eth0_2", "5", "37120", "eth0_2.5", "eth0_25", "33024", "ETH",
                               "Device.Ethernet.Interface.2.", 5, nullptr},
                      VlanCase{"VlanIdNotANumberIsZero", "eth0_2", "abc", "", "eth0_2.0", "eth0_20", "33024", "ETH",
                               "Device.Ethernet.Interface.2.", 0, nullptr},
                      // The section the entry names is the one written: without the dash.
                      VlanCase{"DashInTheBase", "eth0-4", "7", "", "eth0-4.7", "eth047", "33024", "ETH",
                               "Device.Ethernet.Interface.4.", 7, nullptr}),
    [](const ::testing::TestParamInfo<VlanCase>& i) { return std::string(i.param.name); });

struct RefuseCase {
    const char* name;
    const char* base;
    const char* script;  // platform script, or nullptr
    int code;
    const char* param;
    const char* msg;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class VlanRefused : public VlanAdd, public ::testing::WithParamInterface<RefuseCase> {};

// A base that is no LAN port (or no interface name) and a VLAN interface that cannot be made:
// the error object on the termination, nothing written, sent or taken from the MAC pool.
TEST_P(VlanRefused, NothingHappens)
{
    const RefuseCase& c = GetParam();
    defaultWan();
    // A LAN group whose interface name no command line may carry.
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "4");
    lanGroup(4, "eth0_9;reboot", "Device.Ethernet.Interface.9.");
    if (c.script != nullptr) {
        ASSERT_EQ(mirel_stub_configure(c.script), 0);
    }
    const Snapshot before = snapshot();
    Outcome out = request(SL_OP_MODIFY, lanVlan(c.base, "10", "33024"));
    expectError(out, "Device.Ethernet.VLANTermination.1.", c.code, c.param, c.msg);
    EXPECT_EQ(network(), before.network);
    EXPECT_EQ(host.uciCommits.size(), before.commits);
    EXPECT_TRUE(host.notifications.empty());
    if (c.script == nullptr) expectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VlanRefused,
    ::testing::Values(
        RefuseCase{"WanInterface", "eth1", nullptr, -217, "LowerLayers", "Not a LAN interface"},
        RefuseCase{"NotAnInterfaceName", "eth0_2;reboot", nullptr, -217, "LowerLayers", "Not a LAN interface"},
        RefuseCase{"GroupNameUnfitForAnInterface", "eth0_9;reboot", nullptr, -217, "LowerLayers",
                   "Not a LAN interface"},
        RefuseCase{"ObjectPath", "Device.Ethernet.Interface.2.", nullptr, -217, "LowerLayers", "Not a LAN interface"},
        RefuseCase{"NoBase", "", nullptr, -217, "LowerLayers", "Not a LAN interface"},
        RefuseCase{"MacPoolDry", "eth0_2", R"({"macPool":{"dry":true}})", -1, "", ""}),
    [](const ::testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// A LAN port whose name is the name of a LAN group and longer names that only begin like it.
TEST_F(VlanAdd, LanPortIsAWholeGroupName)
{
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "4");
    lanGroup(4, "eth0_22", "Device.Ethernet.Interface.9.");
    Outcome out = request(SL_OP_MODIFY, lanVlan("eth0_2", "10", ""));
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(value(out.reply, "Device.Ethernet.Link.", "LowerLayers"), "Device.Ethernet.Interface.2.");
}

}  // namespace
