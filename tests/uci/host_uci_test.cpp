// The host's UCI slots, driven through the validating operations as the writers drive them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "libucihelper.h"
#include "pravex_host.h"
#include "sl_lists.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "uci_test_util.h"

namespace {

// If QV_UPDATE_GOLDEN is set, even to an empty value, the golden file is overwritten with actual
// first, so the comparison below then reads back what was just written.
void expectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(QV_UCI_GOLDEN_DIR) + "/" + name;
    if (getenv("QV_UPDATE_GOLDEN") != nullptr) uci_test::writeFile(path, actual);
    EXPECT_EQ(actual, uci_test::readFile(path)) << "golden " << path << " (QV_UPDATE_GOLDEN=1 rewrites it)";
}

bool anyHas(const std::vector<std::string>& lines, const std::string& piece)
{
    for (const auto& l : lines)
        if (l.find(piece) != std::string::npos) return true;
    return false;
}

// Each test gets its own temporary root and host. The host's slot table is reached through the
// global pxSlToCall, so it must be in place before an entry is built and gone before the host
// member is destroyed.
class HostUci : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The baseline is taken before the host is set up. TearDown expects the same count, so
        // every list a test makes must be freed: by varn_delConf, or by handing it to commit().
        live = varn_liveBlocks();
        host.root = root.path;
        pravex::initTable(host);
        pravex::setCurrent(&host);
        pxSlToCall = &host.table;
    }
    void TearDown() override
    {
        pxSlToCall = nullptr;
        pravex::setCurrent(nullptr);
        EXPECT_EQ(varn_liveBlocks(), live);
    }

    // One section operation being described, as a writer does.
    struct Entry {
        // Points to data added to the fixture's current list, so an Entry is filled before
        // commit() hands that list over and not touched afterwards.
        UciConfigData* d;
        void add(const char* k, const char* v, uint32_t flag = 0, uint32_t limit = 128)
        {
            UCI_VERIFY_ADD(d, k, v, flag, limit, 1);
        }
        void set(const char* k, const char* v, uint32_t flag = 0, uint32_t limit = 128)
        {
            UCI_VERIFY_SET(d, k, v, flag, limit, 1);
        }
        void del(const char* k, const char* v) { UCI_DEL(d, k, v); }
        // The first call opens the list under its name, without a value, and fills h; the later
        // calls pass a null name and append through h. Two dns servers therefore make three calls.
        void list(const char* name, std::initializer_list<const char*> values, uint32_t flag)
        {
            void* h = nullptr;
            UCI_VERIFY_ADDLIST(d, name, nullptr, flag, 1, &h);
            for (const char* v : values) UCI_VERIFY_ADDLIST(d, nullptr, v, flag, 1, &h);
        }
        // The order matters: config, type and name form the section's header, and a "type" or
        // "name" added after them is an ordinary option, as in the eth1_100 entry below. A null
        // name leaves the section anonymous.
        void addSection(const char* pkg, const char* type, const char* name)
        {
            add("config", pkg, 1, 8);
            add("type", type, 1, 20);
            if (name != nullptr) add("name", name, 1, 128);
        }
        // Set and delete operations address their section with the key "section", where an add
        // uses "name".
        void setSection(const char* pkg, const char* name)
        {
            set("config", pkg, 1, 8);
            set("section", name, 1, 128);
        }
        void delSection(const char* pkg, const char* name)
        {
            del("config", pkg);
            del("section", name);
        }
    };

    // The list being collected for the next commit; null when no entry was made since the last
    // one.
    UciConfigList* list = nullptr;
    Entry entry()
    {
        if (list == nullptr) list = VARN_CREATE_CONFIG();
        return Entry{varn_addUCIConfigData(list)};
    }
    // Without entries an empty list is committed, which lets a test try a package name alone. The
    // member is cleared first, so the next entry() starts a new list instead of adding to the one
    // given away; the tests never free that one themselves.
    int commit(const char* pkg)
    {
        UciConfigList* l = list != nullptr ? list : VARN_CREATE_CONFIG();
        list = nullptr;
        return UCI_COMMIT(pkg, l);
    }

    uci_test::TempRoot root;
    pravex::Host host;
    long live = 0;
};

TEST_F(HostUci, EntriesProduceTheGoldenNetworkFile)
{
    // The package file has to exist, even if empty, because a commit does not create it.
    root.write("etc/config/network", "");

    Entry lan = entry();
    lan.addSection("network", "interface", "lan");
    lan.add("proto", "static", 0, 7);
    lan.add("ipaddr", "192.168.1.1", 0, 16);
    lan.add("netmask", "255.255.255.0", 0, 16);
    lan.list("dns", {"8.8.8.8", "1.1.1.1"}, 3);
    lan.add("rps", "0", 0, 2);
    lan.add("xps", "0", 0, 2);
    // The "option" key after the section narrows the delete to that option, so lan itself stays.
    // lan has no metric here, and the commit still returns 0: deleting an absent option is no
    // failure.
    Entry route = entry();  // the default-route rule of the writers: delete one option
    route.delSection("network", "lan");
    route.del("option", "metric");
    Entry wan = entry();
    wan.addSection("network", "interface", "wan");
    wan.add("proto", "pppoe");
    wan.add("username", "user's name");
    // The quotes, backslash, hash and semicolon exercise the quoting of values in the written
    // file.
    wan.add("password", "p@ss'w\"d\\#;");
    wan.add("ifname", "eth1.100");
    Entry dev = entry();
    dev.addSection("network", "device", "eth1_100");
    dev.add("type", "8021q");  // an ordinary option after the name
    dev.add("ifname", "eth1");
    dev.add("vid", "100");
    dev.add("name", "eth1.100");
    Entry atm = entry();
    atm.addSection("network", "atm-bridge", "atm0");
    atm.add("unit", "0");
    ASSERT_EQ(commit("network"), 0);
    expectGolden("network_1.golden", root.read("etc/config/network"));

    // The second commit works on the file the first one left, and mixes operations that succeed
    // with ones that must fail.
    Entry set = entry();
    set.setSection("network", "lan");
    set.set("ipaddr", "192.168.2.1", 0, 16);
    set.list("ip6addr", {"fd00::1/64"}, 2);
    Entry missing = entry();
    missing.setSection("network", "wan9");
    missing.set("mtu", "1500");
    Entry absent = entry();
    absent.delSection("network", "wan2");
    Entry readd = entry();  // an add of an existing section keeps its other options
    readd.addSection("network", "interface", "lan");
    readd.add("proto", "static");
    readd.list("dns", {"9.9.9.9"}, 3);
    Entry dropAtm = entry();
    dropAtm.delSection("network", "atm0");
    Entry dropOpt = entry();
    dropOpt.delSection("network", "eth1_100");
    dropOpt.del("option", "vid");
    Entry ctl = entry();
    ctl.setSection("network", "wan");
    ctl.set("service", "a\nb");
    ctl.set("mtu", "1492", 0, 5);
    Entry badName = entry();
    // The hyphen makes the section name invalid, though a section type may hold one: "atm-bridge"
    // was accepted above.
    badName.addSection("network", "interface", "bonding-M0");
    badName.add("ifname", "bond");
    EXPECT_EQ(commit("network"), -1);  // some operations failed, the others are written
    expectGolden("network_2.golden", root.read("etc/config/network"));

    ASSERT_EQ(host.uciCommits.size(), 2u);
    EXPECT_EQ(host.uciCommits[0].package, "network");
    EXPECT_EQ(host.uciCommits[0].result, 0);
    // The record holds one line per entry here, in the order they were made: five entries in the
    // first commit, eight in the second. lines[1] is therefore the wan9 entry and lines[2] the
    // wan2 one.
    EXPECT_EQ(host.uciCommits[0].lines.size(), 5u);
    const auto& lines = host.uciCommits[1].lines;
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "set network.wan9 FAILED(no such section)");
    // The exact match shows that deleting an absent section is not marked as failed, unlike
    // setting one.
    EXPECT_EQ(lines[2], "delete network.wan2");
    EXPECT_TRUE(anyHas(lines, "service FAILED("));
    EXPECT_TRUE(anyHas(lines, "add network.bonding-M0=interface FAILED(invalid section name)"));

    // The password reaches the file, and never the trace or the commit record.
    EXPECT_NE(root.read("etc/config/network").find("p@ss"), std::string::npos);
    for (const auto& c : host.uciCommits)
        for (const auto& l : c.lines) EXPECT_EQ(l.find("p@ss"), std::string::npos) << l;
    for (const auto& l : host.uciTrace) EXPECT_EQ(l.find("p@ss"), std::string::npos) << l;
    // The trace still names the option but shows its value as empty.
    EXPECT_TRUE(anyHas(host.uciTrace, "uciAdd(password, '', 0)"));
}

TEST_F(HostUci, AnonymousSectionsOfTheDnsRelay)
{
    root.write("etc/config/dhcp", "");
    // UCI_GET_VAL gives 0 for a section that is not there and a positive result once it is.
    EXPECT_EQ(UCI_GET_VAL("dhcp", "@dnsmasq[0]", "dnsmasq"), 0);
    Entry add = entry();
    add.add("config", "dhcp", 1, 8);
    add.add("type", "dnsmasq", 1, 20);
    ASSERT_EQ(commit("dhcp"), 0);
    EXPECT_EQ(root.read("etc/config/dhcp"), "config dnsmasq\n");
    EXPECT_GT(UCI_GET_VAL("dhcp", "@dnsmasq[0]", "dnsmasq"), 0);

    for (int run = 0; run < 2; run++) {  // a second run replaces the lists, never doubles them
        // The lists are deleted in a commit of their own before they are filled again. In the
        // first run neither exists yet, and the delete must succeed all the same.
        Entry del = entry();
        del.delSection("dhcp", "@dnsmasq[0]");
        del.del("option", "listenaddress");
        del.del("option", "interface");
        ASSERT_EQ(commit("dhcp"), 0);
        Entry set = entry();
        set.set("config", "dhcp", 1, 8);
        set.set("section", "@dnsmasq[0]", 1, 20);
        set.set("domainneeded", "1", 1);
        set.list("interface", {"*"}, 2);
        set.list("listenaddress", {"127.0.0.1", ""}, 2);
        ASSERT_EQ(commit("dhcp"), 0);
    }
    EXPECT_EQ(root.read("etc/config/dhcp"),
              "config dnsmasq\n"
              "\toption domainneeded '1'\n"
              "\tlist interface '*'\n"
              "\tlist listenaddress '127.0.0.1'\n"
              "\tlist listenaddress ''\n");

    UciConfigList* l = VARN_CREATE_CONFIG();
    ASSERT_EQ(host.table.uciGet(l, "dhcp", "@dnsmasq[0]", nullptr), 1);
    char* v = nullptr;
    ASSERT_EQ(varn_getUCIValue(l, "dnsmasq", "@dnsmasq[0]", "listenaddress", &v, "List"), 0);
    EXPECT_STREQ(v, "127.0.0.1,");
    ASSERT_EQ(varn_getUCIValue(l, "dnsmasq", "@dnsmasq[0]", "domainneeded", &v, "Option"), 0);
    EXPECT_STREQ(v, "1");
    varn_delConf(l);
}

TEST_F(HostUci, OneEntryMayHoldSeveralSectionOperations)
{
    root.write("etc/config/network",
               "config interface 'lan'\n\toption ifname 'eth0 eth1'\n\n"
               "config interface 'wan'\n\toption ifname 'eth2'\n\n"
               "config interface 'M0'\n\toption proto 'bonding'\n");
    Entry set = entry();
    // Each new "config" key starts another section operation within the same entry, so the ifname
    // that follows belongs to the section named last.
    set.setSection("network", "lan");
    // The trailing space is part of the value and must survive into the file.
    set.set("ifname", "eth0 ");
    set.setSection("network", "wan");
    set.set("ifname", "eth3");
    ASSERT_EQ(commit("network"), 0);
    Entry del = entry();
    // "interface" is the type of the sections here and the name of none, so this delete must leave
    // lan and wan alone and not fail the commit.
    del.delSection("network", "interface");
    del.delSection("network", "M0");
    ASSERT_EQ(commit("network"), 0);
    EXPECT_EQ(root.read("etc/config/network"),
              "config interface 'lan'\n\toption ifname 'eth0 '\n\n"
              "config interface 'wan'\n\toption ifname 'eth3'\n");
}

TEST_F(HostUci, GetAnswersPresenceAbsenceAndFailure)
{
    root.write("etc/config/network", "config interface 'lan'\n\toption proto 'static'\n\tlist ip6addr 'a'\n\tlist ip6addr 'b'\n");
    root.write("etc/config/broken", "config interface 'lan'\nbogus\n");
    UciConfigList* l = VARN_CREATE_CONFIG();
    // The answers are 1 for a match, 0 for no match in a readable package, and -1 for a package
    // that cannot be read or has a bad name.
    EXPECT_EQ(host.table.uciGet(l, "network", "wan", nullptr), 0);
    // The last argument is the section's type: lan exists, but as an interface and not a device,
    // so the answer is 0. A null type accepts any.
    EXPECT_EQ(host.table.uciGet(l, "network", "lan", "device"), 0);
    // An invalid section name counts as absent, not as a failure.
    EXPECT_EQ(host.table.uciGet(l, "network", "la-n", nullptr), 0);
    EXPECT_EQ(host.table.uciGet(l, "nosuch", "lan", nullptr), -1);
    EXPECT_EQ(host.table.uciGet(l, "broken", "lan", nullptr), -1);
    EXPECT_EQ(host.table.uciGet(l, "../etc/config/network", "lan", nullptr), -1);
    ASSERT_EQ(host.table.uciGet(l, "network", "lan", "interface"), 1);
    char* v = nullptr;
    ASSERT_EQ(varn_getUCIValue(l, "interface", "lan", "ip6addr", &v, "List"), 0);
    EXPECT_STREQ(v, "a,b");
    ASSERT_EQ(varn_getUCIValue(l, "interface", "lan", "proto", &v, "Option"), 0);
    EXPECT_STREQ(v, "static");
    varn_delConf(l);
    EXPECT_TRUE(anyHas(host.uciTrace, "uciGet(nosuch, lan, NULL) = -1"));
}

TEST_F(HostUci, CommitRefusesBadPackagesAndBrokenFiles)
{
    const std::string broken = "config interface 'lan'\nbogus\n";
    root.write("etc/config/network", broken);
    Entry e = entry();
    e.setSection("network", "lan");
    e.set("proto", "dhcp");
    EXPECT_EQ(commit("network"), -1);
    EXPECT_EQ(root.read("etc/config/network"), broken);
    ASSERT_EQ(host.uciCommits.size(), 1u);
    // The message gives the position of the parse error: "bogus" is the second line of the file.
    EXPECT_TRUE(anyHas(host.uciCommits[0].lines, "commit failed: line 2"));

    EXPECT_EQ(commit("../network"), -1);
    EXPECT_EQ(commit("a/b"), -1);
    // Taken as a path from etc/config, "../network" would have ended up here.
    EXPECT_FALSE(root.exists("etc/network"));
    // Refused commits are recorded too: the broken file and the two bad names make three.
    EXPECT_EQ(host.uciCommits.size(), 3u);

    Entry other = entry();  // an entry of another package is not applied
    other.addSection("dhcp", "dhcp", "lan");
    EXPECT_EQ(commit("wireless"), -1);
    // read() gives an empty string for a missing file as well, so the next check is the one that
    // shows nothing was created.
    EXPECT_EQ(root.read("etc/config/wireless"), "");
    EXPECT_FALSE(root.exists("etc/config/wireless"));

    host.root.clear();  // without a root the host never falls back on this machine's /etc
    EXPECT_EQ(commit("network"), -1);
    UciConfigList* l = VARN_CREATE_CONFIG();
    EXPECT_EQ(host.table.uciGet(l, "network", "lan", nullptr), -1);
    varn_delConf(l);
}

// As with libuci, a commit never makes the package's file; its pending changes wait for it.
TEST_F(HostUci, CommitToAPackageWithoutItsFileFails)
{
    // The file is there only while the direct API stores its pending change, since a lookup in a
    // package without a file fails; it is removed again before the commit.
    root.write("etc/config/dhcp", "");
    ASSERT_EQ(libucihelper_UCISet("dhcp.lan=dhcp"), 0);
    unlink(root.config("dhcp").c_str());
    Entry e = entry();
    e.addSection("dhcp", "dnsmasq", "main");
    EXPECT_EQ(commit("dhcp"), -1);
    EXPECT_FALSE(root.exists("etc/config/dhcp"));
    EXPECT_TRUE(root.exists("tmp/.uci/dhcp"));
    ASSERT_EQ(host.uciCommits.size(), 1u);
    EXPECT_EQ(host.uciCommits[0].result, -1);
    EXPECT_TRUE(anyHas(host.uciCommits[0].lines, "commit failed: no package dhcp"));

    root.write("etc/config/dhcp", "");
    Entry again = entry();
    again.addSection("dhcp", "dnsmasq", "main");
    ASSERT_EQ(commit("dhcp"), 0);
    // The pending lan section comes before main: the commit applies the waiting changes first and
    // its own entries after them.
    EXPECT_EQ(root.read("etc/config/dhcp"), "config dhcp 'lan'\n\nconfig dnsmasq 'main'\n");
}

TEST_F(HostUci, CommitTakesPendingChangesAlong)
{
    root.write("etc/config/network", "config interface 'lan'\n");
    ASSERT_EQ(libucihelper_UCISet("network.lan.mtu=1400"), 0);
    Entry e = entry();
    e.setSection("network", "lan");
    e.set("proto", "static");
    ASSERT_EQ(commit("network"), 0);
    EXPECT_EQ(root.read("etc/config/network"), "config interface 'lan'\n\toption mtu '1400'\n\toption proto 'static'\n");
    // The pending file must go once its changes are written, or the next commit would apply them
    // again.
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
}

}  // namespace
