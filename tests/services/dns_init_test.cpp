// The DNS relay's start-up and switch-off: dnsmasq's section of package dhcp as INIT writes it,
// checked by dnsmasq itself; repeated writes; the lookup's answers; the relay file.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "scenario.h"
#include "svc_fixture.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

class DnsInit : public svc::Fixture {
protected:
    void SetUp() override
    {
        svc::Fixture::SetUp();
        if (HasFatalFailure()) return;
        relay("1");
        lanAddress("192.168.1.1");
        // The start-up reads the relay's Enable and Status of every instance too.
        tableEntry(true, 1, "1", "Enabled", "8.8.8.8", "Device.IP.Interface.2.");
        tableEntry(true, 2, "1", "Disabled", "8.8.4.4", "Device.IP.Interface.2.");
    }
    int init() { return FN(sl_initDNS)(); }
};

const char* const kAnonymousSection =
    "config dnsmasq\n"
    "\toption user 'admin'\n"
    "\toption domainneeded '1'\n"
    "\toption boguspriv '1'\n"
    "\toption expandhosts '1'\n"
    "\toption leasefile '/tmp/dhcp.leases'\n"
    "\toption resolvfile '/tmp/resolv.conf.auto'\n"
    "\toption dhcpscript '/opt/zepra/etc/dhcp_notify_event.sh'\n"
    "\toption nonwildcard '1'\n"
    "\toption authoritative '1'\n"
    "\tlist interface '*'\n"
    "\tlist listenaddress '127.0.0.1'\n"
    "\tlist listenaddress '192.168.1.1'\n";

// INIT through the entry: a gateway without a dhcp file gets exactly one anonymous section, which
// dnsmasq accepts.
TEST_F(DnsInit, InitWritesTheAnonymousSectionDnsmasqAccepts)
{
    writeFile("proc/modules", "macvlan 28672 0 - Live 0x00000000\n");
    int rc = 99;
    entry(SL_OP_INIT, &rc);
    EXPECT_EQ(dhcp(), kAnonymousSection);
    svc::expectDnsmasqAccepts(dhcp());
}

TEST_F(DnsInit, RelayOffWritesNothing)
{
    for (const char* enable : {"0", "true", ""}) {
        SCOPED_TRACE(enable);
        set("Device.DNS.Relay.", "Enable", enable);
        host.uciCommits.clear();
        EXPECT_EQ(init(), 0);
        EXPECT_TRUE(host.uciCommits.empty());
        EXPECT_EQ(readFile("etc/config/dhcp"), "");
    }
}

// A second write, and a write over a section the gateway already had: the lists hold exactly their
// values, options the relay does not own and other sections stay.
TEST_F(DnsInit, RewritesKeepOtherOptionsAndNeverDuplicate)
{
    writeFile("etc/config/dhcp",
              "config dnsmasq\n\toption port '5353'\n\tlist listenaddress '10.0.0.1'\n\tlist listenaddress "
              "'10.0.0.2'\n\tlist listenaddress '10.0.0.3'\n\tlist interface 'br-lan'\n\n"
              "config dhcp 'lan'\n\toption interface 'lan'\n");
    EXPECT_GT(init(), 0) << "the section was there";
    const std::string first = dhcp();
    EXPECT_GT(init(), 0);
    EXPECT_EQ(dhcp(), first);
    EXPECT_EQ(dnsmasqList("listenaddress"), (Strings{"127.0.0.1", "192.168.1.1"}));
    EXPECT_EQ(dnsmasqList("interface"), Strings{"*"});
    EXPECT_EQ(dnsmasqList("port"), Strings{"5353"});
    EXPECT_NE(first.find("config dhcp 'lan'\n\toption interface 'lan'\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("config dnsmasq"), first.rfind("config dnsmasq")) << first;
    svc::expectDnsmasqAccepts(first);
}

// A host that does not take an option pair of the lists' delete: dnsmasq's section is not deleted
// with them, and the write fails.
TEST_F(DnsInit, ARefusedOptionDeleteKeepsTheSection)
{
    const char* const kBefore = "config dnsmasq\n\toption port '5353'\n\tlist interface 'br-lan'\n";
    for (const char* key : {"option", "section"}) {
        SCOPED_TRACE(key);
        writeFile("etc/config/dhcp", kBefore);
        refuseUciDel(key);
        EXPECT_EQ(init(), -1);
        EXPECT_EQ(dhcp(), kBefore);
    }
}

TEST_F(DnsInit, MissingFileIsCreatedAndTheSectionAdded)
{
    ASSERT_NE(access((host.root + "/etc/config/dhcp").c_str(), F_OK), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(dhcp(), kAnonymousSection);
    ASSERT_GE(host.uciCommits.size(), 3u);
    EXPECT_EQ(host.uciCommits[0].lines, Strings{"add dhcp.@dnsmasq[0]=dnsmasq"});
}

// Only a LAN address dnsmasq can listen on is written: the loopback stays in any case.
TEST_F(DnsInit, OnlyAValidLanAddressIsListenedOn)
{
    struct Case {
        const char* lan;
        Strings listen;
    };
    const Case cases[] = {
        {"192.168.7.1", {"127.0.0.1", "192.168.7.1"}},
        {"", {"127.0.0.1"}},
        {"192.168.7", {"127.0.0.1"}},
        {"0.0.0.0", {"127.0.0.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lan);
        set("Device.IP.Interface.1.IPv4Address.1.", "IPAddress", c.lan);
        init();
        EXPECT_EQ(dnsmasqList("listenaddress"), c.listen);
        svc::expectDnsmasqAccepts(dhcp());
    }
}

// The checker itself: dnsmasq refuses a section whose listen address is empty, as one copied
// unchecked from the LAN would be.
TEST_F(DnsInit, DnsmasqRefusesAnEmptyListenAddress)
{
    const std::string dnsmasq = svc::findProgram("dnsmasq");
    if (dnsmasq.empty()) GTEST_SKIP() << "dnsmasq (Debian's dnsmasq-base, installed by scripts/deps.sh) is missing";
    std::string err;
    Strings opts = svc::dnsmasqOptions("config dnsmasq\n\tlist listenaddress '127.0.0.1'\n\tlist listenaddress ''\n", err);
    ASSERT_EQ(err, "");
    Strings argv = {dnsmasq, "--test", "--conf-file=/dev/null"};
    argv.insert(argv.end(), opts.begin(), opts.end());
    EXPECT_NE(svc::runProgram(argv).status, 0);
}

// A lookup that fails may hide a section that is there: no second section is added, the one
// there is written, and the write reports the failure.
TEST_F(DnsInit, AFailedLookupAddsNoSecondSection)
{
    writeFile("etc/config/dhcp", "config dnsmasq\n\toption port '5353'\n");
    host.table.uciGet = [](UciConfigList*, const char*, const char*, const char*) { return -1; };
    EXPECT_EQ(init(), -1);
    for (const auto& c : host.uciCommits)
        for (const auto& l : c.lines) EXPECT_EQ(l.rfind("add ", 0), std::string::npos) << l;
    EXPECT_EQ(dhcp().find("config dnsmasq"), dhcp().rfind("config dnsmasq")) << dhcp();
    EXPECT_EQ(dnsmasqList("listenaddress"), (Strings{"127.0.0.1", "192.168.1.1"}));
    EXPECT_EQ(dnsmasqList("port"), Strings{"5353"});
}

TEST_F(DnsInit, FailedReadsWriteNothing)
{
    struct Case {
        const char* name;
        const char* missing;
    };
    for (const Case& c : {Case{"no relay", "Device.DNS.Relay."}, Case{"no LAN address", "Device.IP.Interface.1."}}) {
        SCOPED_TRACE(c.name);
        pravex::deleteObject(host, c.missing);
        std::string log = logOf([&] { EXPECT_EQ(init(), -1); });
        EXPECT_TRUE(qvtest::has(log, "sl_initDNS, ")) << log;
        EXPECT_TRUE(qvtest::has(log, " DNS RELAY : Unable to read from DB for Object\n")) << log;
        EXPECT_TRUE(host.uciCommits.empty());
    }
}

TEST_F(DnsInit, AValueTooLongForItsFieldFailsTheReading)
{
    set("Device.DNS.Relay.", "Status", "Enabled");
    set("Device.IP.Interface.1.IPv4Address.1.", "IPAddress", "192.168.100.100x");  // 16 characters
    std::string log = logOf([&] { EXPECT_EQ(init(), -1); });
    EXPECT_TRUE(qvtest::has(log, "dns_getCfgFromDbObj, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "Error[")) << log;
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : dns_getCfgFromDbObj Failed for Device.DNS.Relay.\n")) << log;
    EXPECT_TRUE(host.uciCommits.empty());
}

// Whatever allocation fails, the start-up ends with a failure code and releases everything.
TEST_F(DnsInit, EveryAllocationFailureIsReleased)
{
    int rc = 0;
    // Past the allocations a start-up makes (the reads' and the UCI lists' included), nothing
    // fails any more.
    for (long n = 0; n <= 120; n++) {
        SCOPED_TRACE(n);
        writeFile("etc/config/dhcp", "config dnsmasq\n");
        long live = varn_liveBlocks();
        varn_failAfter(n < 120 ? n : -1);
        rc = init();
        varn_failAfter(-1);
        EXPECT_EQ(varn_liveBlocks(), live);
        EXPECT_TRUE(rc == 0 || rc == 1 || rc == -1 || rc == SL_ERR_NO_MEMORY) << rc;
    }
    EXPECT_EQ(rc, 1) << "the start-up succeeds once allocations do";
}

// The relay file: made empty when missing, left alone when there (also when unreadable), and a
// failure where it cannot be made.
TEST_F(DnsInit, SwitchOffMakesSureTheRelayFileExists)
{
    auto uninit = FN(sl_uninitDNS);
    std::string log = logOf([&] { EXPECT_EQ(uninit(), -1); });
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : Error opening /opt/zepra/etc/dnsrelay.conf file \n")) << log;

    ASSERT_EQ(system(("mkdir -p '" + host.root + "/opt/zepra/etc'").c_str()), 0);
    EXPECT_EQ(uninit(), 0);
    struct stat st;
    ASSERT_EQ(stat((host.root + "/opt/zepra/etc/dnsrelay.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);

    writeFile("opt/zepra/etc/dnsrelay.conf", "server=8.8.8.8\n");
    EXPECT_EQ(uninit(), 0);
    EXPECT_EQ(readFile("opt/zepra/etc/dnsrelay.conf"), "server=8.8.8.8\n");
}

// A file the library may not look at counts as there: checked as an unprivileged user, so that
// permissions apply also when the suite runs as root.
TEST_F(DnsInit, SwitchOffCountsAnUnreachableFileAsThere)
{
    writeFile("opt/zepra/etc/dnsrelay.conf", "keep\n");
    for (const char* d : {"", "/opt", "/opt/zepra"}) ASSERT_EQ(chmod((host.root + d).c_str(), 0755), 0);
    ASSERT_EQ(chmod((host.root + "/opt/zepra/etc").c_str(), 0), 0);
    auto uninit = FN(sl_uninitDNS);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0) {
            gid_t g = 65534;
            if (setgroups(1, &g) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        }
        if (access((host.root + "/opt/zepra/etc/dnsrelay.conf").c_str(), F_OK) == 0) _exit(4);
        _exit(uninit() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    chmod((host.root + "/opt/zepra/etc").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to an unprivileged user";
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "file permissions do not apply to this user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile("opt/zepra/etc/dnsrelay.conf"), "keep\n");
}

// As the simulator runs it: two INITs over a gateway whose dhcp file has a dnsmasq section with a
// port of its own and a LAN pool.
TEST(DnsScenario, InitTwiceOverAnExistingSection)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/services/dns_init_scenario.json");
    json scenario = json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    json t = pravex::runScenario(scenario, opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    ASSERT_EQ(t["steps"].size(), 2u);
    for (const auto& st : t["steps"]) {
        EXPECT_EQ(st["leakedBlocks"], 0);
        EXPECT_FALSE(st.contains("unexpectedSlots")) << st.dump(1);
    }
    const std::string dhcp = t["files"]["etc/config/dhcp"].get<std::string>();
    // The port stays first, the relay's options follow; the LAN pool is untouched.
    const std::string relayOptions = std::string(kAnonymousSection).substr(strlen("config dnsmasq\n"));
    EXPECT_EQ(dhcp, "config dnsmasq\n\toption port '5353'\n" + relayOptions +
                        "\nconfig dhcp 'lan'\n\toption interface 'lan'\n\toption start '100'\n");
    svc::expectDnsmasqAccepts(dhcp);
    int rc = system(("rm -rf '" + t["root"].get<std::string>() + "'").c_str());
    (void)rc;
}

}  // namespace
