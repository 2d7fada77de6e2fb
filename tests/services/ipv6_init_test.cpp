// INIT of the IPv6 LAN side: the kernel switches, PPP's IPv6 option, odhcpd's configuration for
// each LAN mode (golden files), and the IPv6-off road that stops odhcpd.
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ipv6_fixture.h"
#include "scenario.h"

namespace {

using ipv6test::Ipv6;
using qvtest::has;

struct ModeCase {
    const char* name;  // golden file stem
    const char* mode;
    const char* raEnable;
};

class InitModes : public Ipv6, public ::testing::WithParamInterface<ModeCase> {};

// The LAN DNSv6 list holds the primary server, never "::", and the IPv6 WAN servers as they stand
// (a length included); the IPv4 WAN server stays out. A second INIT writes the same files.
TEST_P(InitModes, WritesNetworkAndDhcp)
{
    const ModeCase& c = GetParam();
    lan("true", c.mode, "2001:db8::53", "::", "home.example");
    ra(c.raEnable, "fd00:1:2:3::");
    dhcpv6Server("true");
    wanDns(1, "2001:4860:4860::8888/64");
    wanDns(2, "192.0.2.53");
    procSwitches();
    writeFile("etc/config/network", "config interface 'lan'\n\toption proto 'static'\n");

    EXPECT_EQ(init(), 0);
    const std::string first = files();
    expectGolden(std::string("ipv6_init_") + c.name + ".files", first);
    host.uciTrace.clear();
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(optionsSorted(files()), optionsSorted(first));
}

INSTANTIATE_TEST_SUITE_P(Ipv6, InitModes,
                         ::testing::Values(ModeCase{"slaac", ipv6test::kSlaac, "true"},
                                           ModeCase{"slaac_dhcpv6", ipv6test::kSlaacDhcp, "true"},
                                           ModeCase{"stateful", ipv6test::kStateful, "true"},
                                           ModeCase{"stateful_ra_off", ipv6test::kStateful, "false"}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// The order of the host calls of one write: the lan and globals sections of network, then the
// dhcp sections, the old dns and domain lists deleted before the new ones are written; sections
// are added only while they are missing.
TEST_F(Ipv6, OdhcpdWriteOrder)
{
    ipv6Lan(ipv6test::kStateful, "2001:db8::53", "2001:db8::54", "home.example");
    procSwitches();
    EXPECT_EQ(init(), 0);
    std::string calls = "== first start\n" + trace();
    host.uciTrace.clear();
    EXPECT_EQ(init(), 0);
    expectGolden("ipv6_init_write_order.trace", calls + "== second start\n" + trace());
}

TEST_F(Ipv6, SwitchesAndPppOptionWithIPv6On)
{
    const std::string longLine = "# " + std::string(195, 'x') + "+ipv6" + std::string(100, 'y') + "\n";
    struct Case {
        const char* name;
        std::string options;  // empty: no file
        std::string after;
    } cases[] = {
        {"appended once", "lock\nnoauth", "lock\nnoauth\n+ipv6\n"},
        {"already in a line", "lock\nnoipv6 # +ipv6 later\n", "lock\nnoipv6 # +ipv6 later\n"},
        {"already in a long line", longLine, longLine},
        {"no file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        ipv6Lan(ipv6test::kSlaac);
        procSwitches();
        if (!c.options.empty()) writeFile("etc/ppp/options", c.options);
        EXPECT_EQ(init(), 0);
        EXPECT_EQ(init(), 0);  // a second start adds nothing
        EXPECT_EQ(readFile(ipv6test::kForwarding), "1");
        EXPECT_EQ(readFile(ipv6test::kDisable), "0");  // left alone while IPv6 is on
        EXPECT_EQ(exists("etc/ppp/options"), !c.options.empty());
        if (!c.options.empty()) { EXPECT_EQ(readFile("etc/ppp/options"), c.after); }
        EXPECT_EQ(spawned().size(), 2u) << "only the events script runs";
    }
}

// Debian's pppd reads the options file as written: no option error.
TEST_F(Ipv6, PppdAcceptsTheWrittenOptions)
{
    if (system("command -v pppd >/dev/null 2>&1") != 0) GTEST_SKIP() << "pppd is not installed (Debian package ppp)";
    ipv6Lan(ipv6test::kSlaac);
    writeFile("etc/ppp/options", "lock\nnoauth\n# a comment without a line end");
    EXPECT_EQ(init(), 0);
    const std::string path = host.root + "/etc/ppp/options";
    ASSERT_TRUE(has(readFile("etc/ppp/options"), "\n+ipv6\n"));
    // Without a ppp device pppd stops after reading its options: 4 (no kernel support) or 0 then;
    // an option it does not know is 2 with the file named.
    std::string cmd = "pppd file '" + path + "' dryrun /dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    int rc = WEXITSTATUS(status);
    EXPECT_FALSE(has(out, "unrecognized option")) << out;
    EXPECT_FALSE(has(out, path)) << out;
    if (rc != 0 && rc != 4) GTEST_SKIP() << "pppd could not check the file here (exit " << rc << "): " << out;
}

struct OffCase {
    const char* name;
    int run, status;
    int result;
    const char* error;  // the ERROR line, nullptr: none
};

class IPv6Off : public Ipv6, public ::testing::WithParamInterface<OffCase> {};

// IPv6 off: odhcpd is stopped and IPv6 disabled in the kernel; a failed stop gives -1, and the
// switch and both tunnels' start-up run all the same.
TEST_P(IPv6Off, StopsOdhcpdAndDisablesIPv6)
{
    const OffCase& c = GetParam();
    lan("false", ipv6test::kSlaac);
    ra("true", "fd00:1:2:3::");
    dhcpv6Server("true");
    staticDslite();
    procSwitches();
    writeFile("etc/ppp/options", "lock\n");
    writeFile("etc/config/network", "config interface 'dslite'\n\toption proto 'dslite'\n");
    std::string js = R"({"commands":[{"match":"/etc/init.d/odhcpd stop","run":)" + std::to_string(c.run) +
                     R"(,"status":)" + std::to_string(c.status) + "}]}";
    ASSERT_EQ(mirel_stub_configure(js.c_str()), 0);

    int rc = 99;
    std::string log = logOf([&] { rc = FN(sl_IPv6Init)(); });
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(spawned(), std::vector<std::string>{"/etc/init.d/odhcpd stop"});
    if (c.error != nullptr) {
        EXPECT_TRUE(has(log, c.error)) << log;
    } else {
        EXPECT_FALSE(has(log, "odhcpd stop]")) << log;
    }
    EXPECT_EQ(readFile(ipv6test::kDisable), "1");
    EXPECT_EQ(readFile(ipv6test::kForwarding), "1");
    EXPECT_TRUE(has(log, "6RD Init.")) << log;
    EXPECT_TRUE(has(log, "In DSLite Init.")) << log;
    EXPECT_FALSE(has(network(), "dslite")) << network();
    EXPECT_FALSE(exists("etc/config/dhcp"));
    EXPECT_EQ(readFile("etc/ppp/options"), "lock\n");
    EXPECT_EQ(varn_liveBlocks(), liveAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Ipv6, IPv6Off,
    ::testing::Values(OffCase{"Exit0", 0, 0, 0, nullptr}, OffCase{"Exit127", 0, 127, 0, nullptr},
                      OffCase{"Exit128", 0, 128, -1, "Command Failed :[Cmd:/etc/init.d/odhcpd stop Exit Status:128]"},
                      OffCase{"NotRunnable", 1, 0, -1, "Spwaning Error :[/etc/init.d/odhcpd stop]"}),
    [](const ::testing::TestParamInfo<OffCase>& i) { return std::string(i.param.name); });

// Without the proc folder the switches are skipped and start-up goes on.
TEST_F(Ipv6, MissingProcEntryIsSkipped)
{
    ipv6Lan(ipv6test::kSlaac);
    std::string log = logOf([&] { EXPECT_EQ(init(), 0); });
    EXPECT_TRUE(has(log, "proc entry not present")) << log;
    EXPECT_FALSE(exists(ipv6test::kForwarding));
    EXPECT_TRUE(has(dhcp(), "config odhcpd 'odhcpd'")) << dhcp();
}

// Only files under /proc/sys are written.
TEST_F(Ipv6, ProcSwitchWritesOnlyUnderProcSys)
{
    procSwitches();
    writeFile("etc/keep", "keep");
    auto setProc = FN(sl_setIPv6Proc);
    EXPECT_EQ(setProc("/proc/sys/net/ipv6/conf/all/forwarding", 1), 0);
    EXPECT_EQ(readFile(ipv6test::kForwarding), "1");
    EXPECT_EQ(setProc("/etc/keep", 1), -1);
    EXPECT_EQ(setProc("/proc/sys/../../etc/keep", 1), -1);
    EXPECT_EQ(setProc(nullptr, 1), -1);
    EXPECT_EQ(readFile("etc/keep"), "keep");
}

// A reader that fails stops the configuration before anything is written.
TEST_F(Ipv6, FailedReadWritesNothing)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* ula;
    } cases[] = {
        {"no ULA prefix parameter", ipv6test::kSlaac, nullptr},
        {"LAN mode outside the table", "Stateless", "fd00::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        lan("true", c.mode);
        ra("true", c.ula);
        dhcpv6Server("true");
        std::string log = logOf([&] { EXPECT_EQ(init(), 0); });
        EXPECT_TRUE(has(log, "Failed to get IPv6 DB config")) << log;
        EXPECT_EQ(network(), "");
        EXPECT_FALSE(exists("etc/config/dhcp"));
    }
}

// Without the DHCPv6 server object the LAN mode is not applied: the flags keep 0, the router
// advertisement follows its own switch.
TEST_F(Ipv6, UnreadableDhcpv6ServerLeavesTheModeUnapplied)
{
    lan("true", ipv6test::kStateful);
    ra("true", "fd00:1:2:3::");
    EXPECT_EQ(init(), 0);
    std::string lanSec = section(dhcp(), "config dhcp 'lan'");
    EXPECT_TRUE(has(lanSec, "option ra 'server'")) << lanSec;
    EXPECT_TRUE(has(lanSec, "option ra_management '0'")) << lanSec;
    EXPECT_TRUE(has(lanSec, "option dhcpv6 'disabled'")) << lanSec;
}

// The dns list: both LAN servers empty leave it as it was (no WAN server added); "::" alone
// empties it of the old values and brings the IPv6 WAN servers.
TEST_F(Ipv6, DnsListFollowsTheLanServers)
{
    const std::string old = "config dhcp 'lan'\n\tlist dns 'fd00::1'\n\tlist domain 'old.example'\n";
    struct Case {
        const char* dns1;
        std::vector<std::string> has, lacks;
    } cases[] = {
        {"", {"list dns 'fd00::1'"}, {"2001:4860"}},
        {"::", {"list dns '2001:4860:4860::8888'"}, {"fd00::1", "list dns '::'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dns1);
        fresh();
        ipv6Lan(ipv6test::kSlaac, c.dns1);
        wanDns(1, "2001:4860:4860::8888");
        writeFile("etc/config/dhcp", old);
        EXPECT_EQ(init(), 0);
        std::string lanSec = section(dhcp(), "config dhcp 'lan'");
        for (const auto& h : c.has) {
            EXPECT_TRUE(has(lanSec, h)) << lanSec;
        }
        for (const auto& l : c.lacks) {
            EXPECT_FALSE(has(lanSec, l)) << lanSec;
        }
        EXPECT_TRUE(has(lanSec, "list domain 'old.example'")) << lanSec;
    }
}

// Values of the database reach UCI only as what they are: a ULA prefix stored with its length
// gets "/64" in its place, an empty one is no prefix, and a domain that is no domain name leaves
// the list as it was.
TEST_F(Ipv6, DatabaseValuesAreCheckedForTheirKind)
{
    struct Case {
        const char* ula;
        const char* domain;
        const char* ulaLine;  // nullptr: no ula_prefix
        const char* domainLine;
    } cases[] = {
        {"fd12:3456::/48", "home.example", "option ula_prefix 'fd12:3456::/64'", "list domain 'home.example'"},
        {"", "bad domain;x", nullptr, "list domain 'old.example'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ula);
        fresh();
        lan("true", ipv6test::kSlaac, "", "", c.domain);
        ra("true", c.ula);
        dhcpv6Server("true");
        writeFile("etc/config/dhcp", "config dhcp 'lan'\n\tlist domain 'old.example'\n");
        EXPECT_EQ(init(), 0);
        if (c.ulaLine != nullptr) {
            EXPECT_TRUE(has(network(), c.ulaLine)) << network();
        } else {
            EXPECT_FALSE(has(network(), "ula_prefix")) << network();
        }
        EXPECT_TRUE(has(dhcp(), c.domainLine)) << dhcp();
        EXPECT_TRUE(has(dhcp(), "config odhcpd 'odhcpd'")) << dhcp();
    }
}

// INIT as the simulator runs it: the example scenario of the IPv6 LAN.
TEST(Ipv6Scenario, ExampleRunsThroughTheSimulator)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/ipv6-lan.json");
    nlohmann::json scenario = nlohmann::json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    nlohmann::json t = pravex::runScenario(scenario, opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    for (const auto& st : t["steps"]) {
        EXPECT_EQ(st["result"], 0) << st.dump(1);
        EXPECT_EQ(st["leakedBlocks"], 0);
        EXPECT_FALSE(st.contains("unexpectedSlots"));
    }
    const auto& files = t["files"];
    EXPECT_EQ(files["proc/sys/net/ipv6/conf/all/forwarding"], "1");
    EXPECT_EQ(files["proc/sys/net/ipv6/conf/all/disable_ipv6"], "0");
    EXPECT_TRUE(has(files["etc/ppp/options"].get<std::string>(), "\n+ipv6\n"));
    std::string dhcpFile = files["etc/config/dhcp"].get<std::string>();
    EXPECT_TRUE(has(dhcpFile, "option dhcpv6 'server'")) << dhcpFile;
    std::string net = files["etc/config/network"].get<std::string>();
    EXPECT_TRUE(has(net, "option ip6assign '64'")) << net;
    EXPECT_TRUE(has(net, "config interface '6rd'")) << net;
    EXPECT_FALSE(has(net, "'dslite'")) << net;  // back with wan1's address
    std::string root = t["root"].get<std::string>();
    if (!root.empty() && root.rfind("/tmp/", 0) == 0) system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
