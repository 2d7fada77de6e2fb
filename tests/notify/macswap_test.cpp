// The MAC exchange of a default-WAN move (156): the two base interfaces trade their global
// addresses in the pool, and each "iface_<name>" section gets the other's, in one commit.
#include "mirel.h"
#include "defwan_fixture.h"

namespace {

using qvtest::has;
using qvtest::Params;

constexpr uint32_t kMacSwap = 156;

// The sections registration wrote for the two WAN interfaces, with their pool addresses.
constexpr const char* kNetwork =
    "config interface 'iface_eth1'\n"
    "\toption ifname 'eth1'\n"
    "\toption macaddr '00:00:5e:00:53:01'\n"
    "\toption rps '0'\n"
    "\toption xps '0'\n"
    "\n"
    "config interface 'iface_ptm0'\n"
    "\toption ifname 'ptm0'\n"
    "\toption macaddr '00:00:5e:00:53:02'\n"
    "\toption rps '0'\n"
    "\toption xps '0'\n";

class MacSwap : public dw::FailingAllocations<nt::Notify> {
protected:
    void SetUp() override
    {
        Notify::SetUp();
        if (HasFatalFailure()) return;
        writeFile("etc/config/network", kNetwork);
        char mac[32];
        ASSERT_EQ(mirel_getNextMacaddr("eth1", 1, mac), 0);
        ASSERT_EQ(mirel_getNextMacaddr("ptm0", 1, mac), 0);
        macSeen = mirel_stub_journalSize();
    }
    // The pool's journal since SetUp.
    std::vector<std::string> pool() const
    {
        std::vector<std::string> out;
        for (size_t i = macSeen; i < mirel_stub_journalSize(); i++) out.push_back(mirel_stub_journal(i));
        return out;
    }
    size_t macSeen = 0;
};

TEST_F(MacSwap, EachSectionGetsTheOthersAddress)
{
    qvtest::Outcome out;
    const std::string log = logOf([&] { out = notify(kMacSwap, {{"new_def_wan", "ptm0"}, {"old_def_wan", "eth1"}}); });
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(dw::logged(log, "DEBUG", "sl_updateMACAddress", "MAC change connection 1 Name : ptm0\n")) << log;
    EXPECT_TRUE(dw::logged(log, "DEBUG", "sl_updateMACAddress", "MAC change connection 2 Name : eth1\n")) << log;
    EXPECT_FALSE(out.replaced) << "no reply list";
    EXPECT_TRUE(out.reply.empty());
    expectGolden("macswap.txt", transcript());
    ASSERT_EQ(host.uciCommits.size(), 1u);
    EXPECT_STREQ(mirel_stub_poolAddress("ptm0"), "00:00:5e:00:53:01");
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), "00:00:5e:00:53:02");
    EXPECT_EQ(pool(), (std::vector<std::string>{"mac: get ptm0 global 00:00:5e:00:53:02",
                                                "mac: get eth1 global 00:00:5e:00:53:01", "mac: swap ptm0 eth1 0"}));
}

// The pool refuses the exchange: its result is the answer and the sections keep their addresses.
TEST_F(MacSwap, RefusedExchangeWritesNothing)
{
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"swap": -3}})"), 0);
    std::string log = logOf([&] {
        auto out = notify(kMacSwap, {{"new_def_wan", "ptm0"}, {"old_def_wan", "eth1"}});
        EXPECT_EQ(out.result, -3);
    });
    EXPECT_TRUE(has(log, "[ERROR] libquorvel{sl_updateMACAddress, ")) << log;
    EXPECT_EQ(network(), kNetwork);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_STREQ(mirel_stub_poolAddress("ptm0"), "00:00:5e:00:53:02");
}

// An interface without an address when the pool has none left: nothing exchanged or written.
TEST_F(MacSwap, AddressThePoolCannotGiveWritesNothing)
{
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"dry": true}})"), 0);
    std::string log = logOf([&] {
        EXPECT_NE(notify(kMacSwap, {{"new_def_wan", "eth2"}, {"old_def_wan", "eth1"}}).result, 0);
    });
    EXPECT_TRUE(dw::logged(log, "ERROR", "sl_updateMACAddress", "Fetching Next MacAddress Failed !!!! \n")) << log;
    EXPECT_EQ(network(), kNetwork);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(pool(), (std::vector<std::string>{"mac: get eth2 global none"}));
}

// Names that cannot be an interface or give no section name are refused before the pool is asked.
TEST_F(MacSwap, UnfitNamesAreRefusedBeforeThePool)
{
    const std::vector<Params> cases = {
        {{"new_def_wan", ""}, {"old_def_wan", "eth1"}},
        {{"new_def_wan", "ptm0"}},
        {{"new_def_wan", "ptm0"}, {"old_def_wan", "eth1.7"}},
        {{"new_def_wan", "ptm0;reboot"}, {"old_def_wan", "eth1"}},
        {{"new_def_wan", "ptm0"}, {"old_def_wan", "eth1_with_a_long_name"}},
    };
    for (const Params& c : cases) {
        EXPECT_EQ(notify(kMacSwap, c).result, -1) << c.back().second;
        EXPECT_TRUE(pool().empty()) << c.back().second;
    }
    EXPECT_EQ(network(), kNetwork);
    EXPECT_TRUE(host.uciCommits.empty());
}

TEST_F(MacSwap, EveryAllocationFailureWritesNothingHalf)
{
    EXPECT_TRUE(everyAllocationFailure(kMacSwap, {{"new_def_wan", "ptm0"}, {"old_def_wan", "eth1"}}));
}

}  // namespace
