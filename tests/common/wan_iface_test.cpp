// VLAN and MACVLAN interfaces: the UCI sections written, the pool addresses taken, the
// notifications and the names handed back.
#include <string.h>

#include <string>
#include <vector>

#include "mirel.h"
#include "qv_fixture.h"
#include "sl_wan_iface.h"

namespace {

using qvtest::Params;

// Calls the two interface functions by name and compares four results of a call: the text of the
// network package, the addresses held in the pool, the notifications sent and the buffers handed
// back. The fixture seeds a hardware table with eth1 as WAN and eth2 as LAN, and from this the
// expected interface kind and mode follow. Pool, notifications and commits add up over the calls
// of a test, so expected ids and counts are running totals unless the test clears them between
// calls.
const char kG1[] = "00:00:5e:00:53:01";  // first global pool address
const char kL1[] = "02:00:5e:00:53:01";  // first local pool address

class WanIface : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        // The base setup has to run first, since db() works on what it prepares. A fatal failure
        // in there returns from that function alone, so the check below stops this one as well.
        qvtest::Fixture::SetUp();
        if (HasFatalFailure()) return;
        // The two counts match the one WAN and one LAN row that follow. A base outside both rows,
        // such as bond-bond0, is announced with an empty kind and mode.
        db("Device.X_KOMBEX_COM_NwHardware.", {{"WANGroupNumberOfEntries", "1"}, {"LANGroupNumberOfEntries", "1"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"InterfaceName", "eth1"}, {"Mode", "ETH"}});
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.", {{"InterfaceName", "eth2"}, {"Mode", "ETH"}});
    }

    // Holds copies of the buffers, so the values outlive the local arrays of create().
    struct Result {
        int rc;
        std::string base, ifname, mac;
    };
    // Base and MAC go in and come back in the same buffers: "eth1" with VLAN 100 returns as
    // "eth1.100". The copies are unbounded, so base must stay under 128 characters and mac under
    // 32. The name "wan1" is fixed here and ends the MACVLAN device names expected below.
    Result create(uint32_t vlan, int32_t id, const char* type, uint32_t macvlan, const char* base,
                  uint8_t enable = 1, uint8_t cloning = 0, const char* mac = "")
    {
        // The interface name starts with a marker, so a call that does not write it differs from
        // one that writes an empty name.
        char sBase[128], sIfname[128] = "untouched", sMac[32];
        strcpy(sBase, base);
        strcpy(sMac, mac);
        int rc = sym<decltype(sl_createWANIface)>("sl_createWANIface")(vlan, id, type, macvlan, "wan1", sBase,
                                                                         nullptr, enable, sIfname, cloning, sMac);
        return {rc, sBase, sIfname, sMac};
    }
    // An add of 1 creates the VLAN and 0 removes it. The wan and macvlan flags decide which pool
    // the address comes from.
    int vlanIface(const char* base, int32_t id, const char* type, uint32_t wan, uint8_t macvlan, uint8_t add)
    {
        return sym<decltype(sl_addRemVLANInterface)>("sl_addRemVLANInterface")(base, id, type, wan, macvlan, add, 1);
    }

    // The lines of one section of the network package, from its "config" line to the blank line.
    std::string section(const std::string& type, const std::string& name) const
    {
        std::string text = network();
        // The closing quote and line end belong to the search: without them 'eth1100' would also
        // match 'eth1100wan1'.
        size_t at = text.find("config " + type + " '" + name + "'\n");
        if (at == std::string::npos) return "";
        size_t end = text.find("\n\n", at);
        // Adding one keeps the line end of the last option and drops the blank line. The last
        // section may have no blank line after it, and then the rest of the text is taken.
        return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    // The mode follows from the kind: a base in a hardware group gives "ETH", an empty kind gives
    // an empty mode.
    Params vlanNote(const char* base, const char* kind, const char* status, const char* id) const
    {
        return {{"iface_name", base}, {"iface_type", kind}, {"iface_mode", kind[0] ? "ETH" : ""},
                {"status", status}, {"iface_vlanid", id}};
    }
};

// For 802.1Q the device is the base, a dot and the id, and the section name is the same without
// the dot: "eth1.100" becomes 'eth1100'.
TEST_F(WanIface, Dot1QPutsTheAddressOnTheInterfaceSection)
{
    Result r = create(1, 100, "8021q", 0, "eth1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.base, "eth1.100");
    EXPECT_EQ(r.ifname, "eth1.100");
    EXPECT_EQ(section("interface", "eth1100"), std::string("config interface 'eth1100'\n"
                                                           "\toption ifname 'eth1.100'\n"
                                                           "\toption enable_vlan '1'\n"
                                                           "\toption macaddr '") +
                                                   kG1 + "'\n\toption rps '0'\n\toption xps '0'\n");
    // The address sits in the interface section, so a device section would be one too many.
    EXPECT_EQ(network().find("config device"), std::string::npos);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114}));
    EXPECT_EQ(paramsOf(0), vlanNote("eth1", "WAN", "1", "100"));
    EXPECT_EQ(host.uciCommits.size(), 1u);
}

// For 802.1ad the id is joined with a dash. Section names lose the dashes of the device name, and
// the device section puts an underscore before the id, which keeps 'bondbond0100' and
// 'bondbond0_100' apart.
TEST_F(WanIface, Dot1ADPutsTheAddressOnTheDeviceSectionAndKeepsDashesInDeviceNames)
{
    Result r = create(1, 100, "8021ad", 0, "bond-bond0");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.base, "bond-bond0-100");
    EXPECT_EQ(r.ifname, "bond-bond0-100");
    EXPECT_EQ(section("interface", "bondbond0100"), "config interface 'bondbond0100'\n"
                                                    "\toption ifname 'bond-bond0-100'\n"
                                                    "\toption proto 'none'\n"
                                                    "\toption auto '1'\n"
                                                    "\toption rps '0'\n\toption xps '0'\n");
    EXPECT_EQ(section("device", "bondbond0_100"), std::string("config device 'bondbond0_100'\n"
                                                              "\toption type '8021ad'\n"
                                                              "\toption name 'bond-bond0-100'\n"
                                                              "\toption ifname 'bond-bond0'\n"
                                                              "\toption vid '100'\n"
                                                              "\toption macaddr '") +
                                                      kG1 + "'\n\toption rps '0'\n\toption xps '0'\n");
    EXPECT_EQ(paramsOf(0), vlanNote("bond-bond0", "", "1", "100"));

    // Removal deletes exactly these two sections and gives the address back.
    EXPECT_EQ(vlanIface("bond-bond0", 100, "8021ad", 1, 0, 0), 0);
    // The spelling without a dash occurs just in the two section headers, so one search covers
    // both.
    EXPECT_EQ(network().find("bondbond0"), std::string::npos) << network();
    EXPECT_EQ(mirel_stub_poolAddress("bond-bond0-100"), nullptr);
    // Index 1 is the removal, as the add above sent notification 0. Its status is "0" where the
    // add had "1".
    EXPECT_EQ(paramsOf(1), vlanNote("bond-bond0", "", "0", "100"));
}

TEST_F(WanIface, ExistingSectionTakesNoAddressButIsStillAnnouncedAndCommitted)
{
    // The section has the right name but lacks the other options, so the comparison below would
    // show anything added to it.
    writeFile("etc/config/network", "config interface 'eth1100'\n\toption ifname 'eth1.100'\n");
    Result r = create(1, 100, "8021q", 0, "eth1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.base, "eth1.100");
    EXPECT_EQ(macJournalCount("mac: get"), 0u);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114}));
    EXPECT_EQ(host.uciCommits.size(), 1u);
    EXPECT_EQ(section("interface", "eth1100"), "config interface 'eth1100'\n\toption ifname 'eth1.100'\n");

    // The second entry point meets the same section and must behave alike; ids and commits grow to
    // two.
    EXPECT_EQ(vlanIface("eth1", 100, "8021q", 1, 0, 1), 0);
    EXPECT_EQ(macJournalCount("mac: get"), 0u);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114, 114}));
    EXPECT_EQ(host.uciCommits.size(), 2u);
}

// With a MACVLAN on top, the VLAN device takes a local address and leaves the global one to the
// MACVLAN device. Its name turns the dot into an underscore and adds the WAN name: "eth1.100"
// gives "eth1_100_wan1", in section 'eth1100wan1'.
TEST_F(WanIface, MacvlanOverVlanTakesALocalThenAGlobalAddress)
{
    Result r = create(1, 100, "8021q", 1, "eth1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.base, "eth1.100");
    EXPECT_EQ(r.ifname, "eth1_100_wan1");
    // The buffer went in empty, so the address in it is the one taken from the pool.
    EXPECT_EQ(r.mac, kG1);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1.100"), kL1);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1_100_wan1"), kG1);
    EXPECT_EQ(section("device", "eth1100wan1"), std::string("config device 'eth1100wan1'\n"
                                                            "\toption type 'macvlan'\n"
                                                            "\toption name 'eth1_100_wan1'\n"
                                                            "\toption ifname 'eth1.100'\n"
                                                            "\toption macaddr '") +
                                                    kG1 + "'\n\toption rps '0'\n\toption xps '0'\n");
    EXPECT_NE(section("interface", "eth1100").find(std::string("macaddr '") + kL1), std::string::npos);
    // The single notification belongs to the VLAN; the MACVLAN device adds none.
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114}));
}

TEST_F(WanIface, MacCloningUsesTheGivenAddressAndAnnouncesTheRule)
{
    // Takes a pool address for the device beforehand, so that the null result below shows the
    // cloning call giving it back. The returned text is not needed and goes into a temporary
    // buffer.
    ASSERT_EQ(mirel_getNextMacaddr("eth1_wan1", 1, std::vector<char>(32).data()), 0);
    Result r = create(0, -1, "", 1, "eth1", 1, 1, "02:11:22:33:44:55");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.base, "eth1");
    EXPECT_EQ(r.ifname, "eth1_wan1");
    EXPECT_EQ(r.mac, "02:11:22:33:44:55");
    EXPECT_EQ(mirel_stub_poolAddress("eth1_wan1"), nullptr);
    EXPECT_NE(section("device", "eth1wan1").find("macaddr '02:11:22:33:44:55'"), std::string::npos);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{157}));
    EXPECT_EQ(paramsOf(0), (Params{{"enable", "1"}}));

    // Cloning without MACVLAN still sends the rule.
    Result plain = create(0, -1, "", 0, "eth2", 1, 1, "not checked here");
    // The text is no MAC address, yet the call succeeds: without a MACVLAN device it is not
    // checked.
    EXPECT_EQ(plain.rc, 0);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{157, 157}));
}

// A cloned address that fails the check is refused before anything is taken, announced or written.
TEST_F(WanIface, FailedCloneCheckLeavesNothingBehind)
{
    // The VLAN is requested too, although on its own it would take an address and send 114. Empty
    // results therefore show that the check comes before the VLAN step.
    Result r = create(1, 100, "8021q", 1, "eth1", 1, 1, "zz:11:22:33:44:55");
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(network(), "");
}

TEST_F(WanIface, PlainBaseAndDisabledLink)
{
    // With neither VLAN nor MACVLAN the base comes back as the interface name, and a commit is
    // made although nothing was written.
    Result r = create(0, -1, "", 0, "eth1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.ifname, "eth1");
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
    EXPECT_EQ(host.uciCommits.size(), 1u);
    EXPECT_EQ(network(), "");

    // With enable 0 both addresses are still taken and the VLAN is announced, but no section is
    // written.
    Result off = create(1, 200, "8021q", 1, "eth1", 0);
    EXPECT_EQ(off.rc, 0);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1.200"), kL1);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1_200_wan1"), kG1);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114}));
    // One commit from each of the two calls.
    EXPECT_EQ(host.uciCommits.size(), 2u);
    EXPECT_EQ(network(), "");
}

TEST_F(WanIface, DryPool)
{
    // A dry pool refuses addresses from the global and the local side alike; the eth2 call below
    // asks for a local one.
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"dry": true}})"), 0);
    Result r = create(1, 100, "8021q", 0, "eth1");
    EXPECT_NE(r.rc, 0);
    // The failed call must not leave the name of a VLAN that does not exist, so the base is still
    // "eth1".
    EXPECT_EQ(r.base, "eth1");
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_NE(vlanIface("eth2", 5, "8021q", 0, 0, 1), 0);
    EXPECT_TRUE(host.notifications.empty());

    // A MACVLAN device without a pool address is written without one.
    Result m = create(0, -1, "", 1, "eth1");
    EXPECT_EQ(m.rc, 0);
    EXPECT_EQ(section("device", "eth1wan1"), "config device 'eth1wan1'\n"
                                             "\toption type 'macvlan'\n"
                                             "\toption name 'eth1_wan1'\n"
                                             "\toption ifname 'eth1'\n"
                                             "\toption rps '0'\n\toption xps '0'\n");
}

// Refused names give -1, leave the base buffer as it was and have no side effect in either
// function.
TEST_F(WanIface, NamesThatCannotBeDeviceOrSectionNamesAreRefused)
{
    // The rows cover a shell character, a space, an empty name, a directory name, a dot and a name
    // of 17 characters, where Linux allows 15.
    struct {
        const char* base;
        uint32_t vlan, macvlan;
    } cases[] = {{"eth1;reboot", 1, 0}, {"eth1 x", 0, 1}, {"", 1, 0}, {"..", 0, 1},
                 {"eth1.5", 1, 0} /* its VLAN section would hold a dot */, {"averyverylongname", 1, 0}};
    for (const auto& c : cases) {
        Result r = create(c.vlan, 7, "8021q", c.macvlan, c.base);
        EXPECT_EQ(r.rc, -1) << c.base;
        EXPECT_EQ(r.base, c.base);
        // This call builds a VLAN in each round, so the rows meant for MACVLAN are tried as VLAN
        // bases too.
        EXPECT_EQ(vlanIface(c.base, 7, "8021q", 1, 0, 1), -1) << c.base;
    }
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.uciCommits.empty());
}

TEST_F(WanIface, VlanPoolChoiceAndRemoval)
{
    // A WAN VLAN takes a global address, but with the macvlan flag it falls back to the local
    // pool. The third row gets the second local address because eth2.10 still holds the first.
    struct {
        const char* base;
        uint32_t wan;
        uint8_t macvlan;
        const char* device;
        const char* address;
    } cases[] = {{"eth2", 0, 0, "eth2.10", kL1},
                 {"eth1", 1, 0, "eth1.10", kG1},
                 {"eth3", 1, 1, "eth3.10", "02:00:5e:00:53:02"}};
    for (const auto& c : cases) {
        EXPECT_EQ(vlanIface(c.base, 10, "8021q", c.wan, c.macvlan, 1), 0) << c.base;
        EXPECT_STREQ(mirel_stub_poolAddress(c.device), c.address) << c.base;
    }
    EXPECT_EQ(paramsOf(0), vlanNote("eth2", "LAN", "1", "10"));
    // An 802.1Q VLAN has no device section: its removal deletes the interface section alone.
    host.uciTrace.clear();
    EXPECT_EQ(vlanIface("eth1", 10, "8021q", 1, 0, 0), 0);
    // The whole trace is compared, so a further deletion, such as one for a device section, would
    // fail here.
    EXPECT_EQ(trace(), "uciDel(config, 'network', 1)\nuciDel(section, 'eth110', 1)\nuciCommit(network) = 0\n");
    EXPECT_EQ(mirel_stub_poolAddress("eth1.10"), nullptr);
    EXPECT_EQ(section("interface", "eth110"), "");
    EXPECT_NE(section("interface", "eth210"), "");
    // The three adds sent notifications 0 to 2, so the removal is number 3. In the same way three
    // adds and one removal make four commits.
    EXPECT_EQ(paramsOf(3), vlanNote("eth1", "WAN", "0", "10"));
    EXPECT_EQ(host.uciCommits.size(), 4u);
}

// The host's commit result is not looked at: after a refused commit the call keeps the addresses it took,
// hands the MACVLAN device's address to the caller and still sends the MAC-clone rule.
TEST_F(WanIface, CommitResultIsNotLookedAt)
{
    // A row lists the ids sent, the devices that must still hold a pool address, and the content
    // of the MAC buffer afterwards. A plain VLAN leaves that buffer empty, as its address is not
    // handed to the caller.
    struct {
        const char* name;
        uint32_t vlan, macvlan;
        uint8_t cloning;
        const char* mac;
        std::vector<uint32_t> notes;
        std::vector<const char*> kept;
        const char* macOut;
    } cases[] = {
        {"vlan", 1, 0, 0, "", {114}, {"eth1.100"}, ""},
        {"macvlan over vlan", 1, 1, 0, "", {114}, {"eth1.100", "eth1_100_wan1"}, kG1},
        {"macvlan", 0, 1, 0, "", {}, {"eth1_wan1"}, kG1},
        {"cloning", 0, 1, 1, "02:11:22:33:44:55", {157}, {}, "02:11:22:33:44:55"},
        {"cloning without macvlan", 0, 0, 1, "not checked here", {157}, {}, "not checked here"},
    };
    host.table.uciCommit = [](const char*, UciConfigList*) { return -1; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pool per row keeps the expected addresses fixed. Otherwise eth1.100 would still
        // hold the first global address from the first row, and the MACVLAN row would get another.
        mirel_stub_reset();
        host.notifications.clear();
        Result r = create(c.vlan, 100, "8021q", c.macvlan, "eth1", 1, c.cloning, c.mac);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(notifyIds(), c.notes);
        for (const char* d : c.kept) EXPECT_NE(mirel_stub_poolAddress(d), nullptr) << d;
        EXPECT_EQ(r.mac, c.macOut);
    }

    host.notifications.clear();
    EXPECT_EQ(vlanIface("eth2", 5, "8021q", 1, 0, 1), 0);
    EXPECT_NE(mirel_stub_poolAddress("eth2.5"), nullptr);
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{114}));
    // Removal reports success under the refused commit as well.
    EXPECT_EQ(vlanIface("eth2", 5, "8021q", 1, 0, 0), 0);
    EXPECT_EQ(network(), "");
}

// Whichever allocation fails, a refused call leaves no address of its own taken.
TEST_F(WanIface, FailedAllocationGivesTheAddressesBack)
{
    bool completed = false;
    // Lets the failure move one allocation further in each round until the call runs through. The
    // bound of 1000 only keeps the test finite, and the check after the loop shows that it was not
    // what ended it.
    for (long n = 0; n < 1000 && !completed; n++) {
        SCOPED_TRACE(n);
        mirel_stub_reset();
        // A section left by an earlier round would make the call take no address, and the checks
        // below would then prove nothing.
        writeFile("etc/config/network", "");
        varn_failAfter(n);
        Result r = create(1, 100, "8021q", 1, "eth1");
        // An allocation that still succeeds shows that the call met no failure.
        void* probe = varn_calloc(1, 1, __FILE__, __LINE__);
        // Failing is switched off before the results are looked at, as the checks may allocate
        // too.
        varn_failAfter(-1);
        completed = probe != nullptr;
        if (probe != nullptr) varn_free(probe, __FILE__, __LINE__);
        // A call that returns 0 rightly keeps its addresses, even if it got past a failed
        // allocation.
        if (r.rc == 0) continue;
        EXPECT_EQ(mirel_stub_poolAddress("eth1.100"), nullptr);
        EXPECT_EQ(mirel_stub_poolAddress("eth1_100_wan1"), nullptr);
    }
    EXPECT_TRUE(completed);
}

}  // namespace
