// The interface sections of registered groups: plain "iface_" sections and their MAC addresses,
// bonds with their member lists and the packet-acceleration entry. (The section writer's own name
// check and a switched-off CPU steering, which no notification reaches, are on the static archive.)
#include <cstring>

#include "mirel.h"
#include "notify_fixture.h"

namespace {

using namespace nt;
using qvtest::has;

class Sections : public Notify {};

struct MacCase {
    const char* name;
    const char* type;
    const char* macvlan;        // the group's MACVLAN
    const char* systemMacvlan;  // MACVLANEnable of the inventory
    const char* expected;       // the section's commit
};

class MacAddresses : public Notify, public ::testing::WithParamInterface<MacCase> {};

TEST_P(MacAddresses, LocalForLanAndMacvlanGlobalOtherwise)
{
    const MacCase& c = GetParam();
    inventory({{"MACVLANEnable", c.systemMacvlan}, {"RegisteredWANModes", "ETH"}});
    const bool lan = strcmp(c.type, "LAN") == 0;
    const Params record = lan ? group("LAN", "eth9", "ETH", kLanL1, {{"MACVLAN", c.macvlan}})
                              : wanRecord("ETH", "eth9", kWanL1, {{"MACVLAN", c.macvlan}});
    notify(kRegistration, record);
    ASSERT_GE(commits().size(), 1u);
    EXPECT_EQ(commits()[0], c.expected);
}

const char* const kLocal = "network: [add network.iface_eth9=interface ifname='eth9' macaddr='02:00:5e:00:53:01' "
                           "rps='0' xps='0']";
const char* const kGlobal = "network: [add network.iface_eth9=interface ifname='eth9' macaddr='00:00:5e:00:53:01' "
                            "rps='0' xps='0']";

INSTANTIATE_TEST_SUITE_P(Table, MacAddresses,
                         ::testing::Values(MacCase{"Lan", "LAN", "false", "true", kLocal},
                                           MacCase{"WanMacvlan", "WAN", "true", "true", kLocal},
                                           MacCase{"WanMacvlanSwitchedOff", "WAN", "true", "false", kGlobal},
                                           MacCase{"WanPlain", "WAN", "false", "true", kGlobal}),
                         [](const ::testing::TestParamInfo<MacCase>& i) { return std::string(i.param.name); });

TEST_F(Sections, AnEmptyPoolGivesNoMacaddrOption)
{
    inventory({{"RegisteredWANModes", "ETH"}});
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"dry": true}})"), 0);
    std::string log = logOf([&] { notify(kRegistration, wanRecord("ETH", "eth1", kWanL1)); });
    ASSERT_GE(commits().size(), 1u);
    EXPECT_EQ(commits()[0], "network: [add network.iface_eth1=interface ifname='eth1' rps='0' xps='0']");
    EXPECT_TRUE(has(log, "[ERROR] libquorvel{sl_addRemInterfaceUCISection, ")) << log;
    EXPECT_TRUE(has(log, "Fetching Next MacAddress Failed !!!! will use random Macaddress for eth1")) << log;
}

// A plain ATM group has no interface section of its own: neither a new one nor the rewrite of a
// stored one that changed (removal, then the write) touches UCI or the MAC pool.
TEST_F(Sections, APlainAtmGroupLeavesUciAlone)
{
    inventory({{"WANGroupNumberOfEntries", "1"}, {"RegisteredWANModes", "ETH"}});
    storedWan(1, "ATM", "atm", kWanL1, {{"LinkEnable", "false"}});
    for (const char* ifname : {"atm", "atm1"}) {
        auto out = notify(kRegistration, wanRecord("ATM", ifname, kWanL1));
        EXPECT_EQ(out.result, 0) << ifname;
        EXPECT_TRUE(host.uciCommits.empty()) << ifname;
        EXPECT_EQ(macJournalCount("mac: get"), 0u) << ifname;
    }
}

class Bonds : public Notify {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        inventory({{"RegisteredWANModes", "ETH"}});
        writeFile("etc/config/network",
                  "config interface 'lan'\n\toption type 'bridge'\n\toption ifname 'eth0_1 eth0_2 eth0_3 eth0_10'\n\n"
                  "config interface 'wan'\n\toption ifname 'eth1 eth2'\n\n"
                  "config interface 'iface_eth0_1'\n\toption ifname 'eth0_1'\n\n"
                  "config interface 'iface_eth0_2'\n\toption ifname 'eth0_2'\n\n"
                  "config interface 'iface_eth0_10'\n\toption ifname 'eth0_10'\n\n"
                  "config interface 'iface_eth1'\n\toption ifname 'eth1'\n");
    }
    std::string files() const { return transcript() + "== etc/config/zuq\n" + zuq(); }
};

TEST_F(Bonds, ABondedLanGroupAndItsRemoval)
{
    const Params bond = group("LAN", "bond0", "ETH", kLanL1, {{"Bond", "true"}, {"BondMembers", "eth0_1 eth0_2"}});
    auto out = notify(kRegistration, bond);
    EXPECT_EQ(out.result, 0);
    // Whole members leave the "lan" list (eth0_10 stays); every member's own section goes.
    expectGolden("bond_lan.txt", files());
    EXPECT_EQ(macJournalCount("mac: get"), 0u) << "a bond takes no address of its own";

    host.uciTrace.clear();
    host.uciCommits.clear();
    notify(kRegistration, bond + Params{{"Enable", "false"}});
    // The bond interface and its acceleration entry go; the members and lists stay as they are.
    expectGolden("bond_lan_removed.txt", files());
}

TEST_F(Bonds, ABondedWanGroupEmptiesTheWanList)
{
    notify(kRegistration, wanRecord("ETH", "bond1", kWanL1, {{"Bond", "true"}, {"BondMembers", "eth1 eth2"}}));
    const std::string net = network();
    EXPECT_TRUE(has(net, "config interface 'ETH1'\n\toption ifname 'eth1 eth2'\n\toption proto 'bonding'\n"
                         "\toption slaves 'eth1 eth2'\n\toption bonding_policy 'balance-xor'\n"
                         "\toption ipaddr '0.0.0.0'\n\toption netmask '255.255.255.0'\n\toption type 'ETH'\n"))
        << net;
    EXPECT_TRUE(has(net, "config interface 'wan'\n\n")) << "an emptied list loses its option\n" << net;
    EXPECT_TRUE(has(net, "option ifname 'eth0_1 eth0_2 eth0_3 eth0_10 '")) << net;
    EXPECT_FALSE(has(net, "iface_eth1'")) << net;
    EXPECT_EQ(zuq(), "config zuq 'bond'\n\toption type 'bond'\n\toption ifname 'bonding-ETH1'\n"
                     "\toption bondslave 'eth1'\n\toption mode 'wan'\n\toption status '1'\n");
}

TEST_F(Bonds, RemovingABondKeepsAnotherBondsEntry)
{
    writeFile("etc/config/zuq", "config zuq 'bond'\n\toption type 'bond'\n\toption ifname 'bonding-PTM1'\n");
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "1");
    const Params bond = {{"Bond", "true"}, {"BondMembers", "eth0_1 eth0_2"}};
    storedLan(1, "bond0", kLanL1, bond);
    // The stored bond switched off: its sections are removed, the entry of the other bond stays.
    notify(kRegistration, group("LAN", "bond0", "ETH", kLanL1, bond + Params{{"Enable", "false"}}));
    EXPECT_TRUE(has(zuq(), "bonding-PTM1")) << zuq();
    // Switched on again: removed and written anew from the same record, which the removal read
    // and never cut.
    host.uciCommits.clear();
    notify(kRegistration, group("LAN", "bond0", "ETH", kLanL1, bond));
    EXPECT_EQ(commits().front(), "network: [delete network.interface | delete network.ETH0]");
    EXPECT_TRUE(has(network(), "\toption slaves 'eth0_1 eth0_2'\n")) << network();
    EXPECT_TRUE(has(network(), "config interface 'ETH0'\n\toption ifname 'eth0_1 eth0_2'\n")) << network();
}

}  // namespace
