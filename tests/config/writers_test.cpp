// The IP, PPP and bridged writers: sections and options in etc/config/network and the order of
// the host's UCI calls, kept as golden transcripts.
#include <cstdio>
#include <cstring>
#include <functional>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_config_ip.h"
#include "sl_config_ppp.h"

namespace {

// Runs each interface writer on a filled NwCfg and compares the resulting network file and the
// host's UCI calls with what is expected. A case fills the zeroed configuration through put, which
// cuts a value to its field and ends it with a zero, and then calls one writer through a wrapper
// of the fixture. The writer collects its options and hands them over in a single commit. The
// configuration, the file and the recorded calls outlive a case, so the loops reset them before or
// after each run. Further tests cover the LAN address list, a disabled link, CPU steering, the
// password and overlong section names.
template <size_t N>
void put(char (&field)[N], const char* value)
{
    snprintf(field, N, "%s", value);
}

// The existing ip6addr entry matters: a static WAN with IPv6 adds its LAN address to this list,
// and the entry shows whether older addresses survive.
const char kLanBefore[] =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\toption ifname 'eth0 eth1'\n"
    "\tlist ip6addr 'fd00::1/64'\n";

// A WAN section left with both default-route options, so that each writer's deletion shows.
const char kWanBefore[] =
    "config interface 'wan1'\n"
    "\toption proto 'dhcp'\n"
    "\toption metric '7'\n"
    "\toption defaultroute '0'\n";

// Each wrapper passes the shared cfg by address and fetches the writer by its symbol name. The
// argument s is the section to write and en says whether the link is enabled; with 0 a writer is
// held to its deletions and the commit.
class Writers : public qvtest::Fixture {
public:  // the case tables call these
    // Value-initialised, so each text field starts as an empty string and each flag as 0. A case
    // has to fill only the fields it is about.
    NwCfg cfg{};
    void runStatic(const char* s, uint8_t en) { sym<decltype(sl_setConfigStatic)>("sl_setConfigStatic")(s, &cfg, en); }
    void runDhcp(const char* s, uint8_t en) { sym<decltype(sl_setConfigDhcp)>("sl_setConfigDhcp")(s, &cfg, en); }
    void runAuto(const char* s, uint8_t en) { sym<decltype(sl_setConfigAuto)>("sl_setConfigAuto")(s, &cfg, en); }
    void runPPPoE(const char* s, uint8_t en) { sym<decltype(sl_setConfigPPPoE)>("sl_setConfigPPPoE")(s, &cfg, en); }
    void runPPPoA(const char* s, uint8_t en) { sym<decltype(sl_setConfigPPPoA)>("sl_setConfigPPPoA")(s, &cfg, en); }
    // Besides the WAN section this writer gets the bridge's section and the bridge's complete
    // interface list. The caller joins the list: 'eth0 eth1' from the file and the new eth1.20 are
    // passed as "eth0 eth1 eth1.20".
    void runBridgedAdd(const char* s, const char* br, const char* brIf, uint8_t en)
    {
        sym<decltype(sl_setConfigBridgedAdd)>("sl_setConfigBridgedAdd")(s, &cfg, br, brIf, en);
    }
    void runBridgedInit(const char* s, uint8_t en)
    {
        sym<decltype(sl_setConfigBridgedInit)>("sl_setConfigBridgedInit")(s, &cfg, en);
    }
};

// One row of the golden table: the expected transcript, the content of the network file before the
// call, and a function that fills the configuration and calls the writer. The fixture is handed in
// as an argument because the lambdas capture nothing.
struct WriterCase {
    const char* golden;
    const char* before;
    std::function<void(Writers&, NwCfg&)> run;
};

// The rows are independent of each other, since file, trace, configuration and commit record are
// reset for each. The choice of the earlier file decides what a row can show: deletions of
// default-route options are visible only where such options existed.
TEST_F(Writers, SectionsAndHostCallsMatchTheGoldenTranscripts)
{
    const WriterCase cases[] = {
        {"static_wan_ipv6.txt", kLanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1");
             put(c.cmn.mtu, "1500");
             put(c.staticip.ipaddr, "192.0.2.10");
             put(c.staticip.netmask, "255.255.255.0");
             put(c.staticip.gateway, "192.0.2.1");
             put(c.staticip.dns[0], "192.0.2.53");
             put(c.staticip.dns[2], "2001:db8::53");  // slot 1 empty: slot 0, then slot 2
             c.cmn.ipv6enabled = 1;
             put(c.staticip.ip6addr, "2001:db8::10/64");
             put(c.staticip.ip6gw, "2001:db8::1");
             // This value belongs to the WAN's configuration but ends up in the 'lan' section, as
             // one more ip6addr entry. The next row leaves it empty with IPv6 still on.
             put(c.staticip.lanip6addr, "2001:db8:1::1/64");
             put(c.staticip.metric, "999");
             t.runStatic("wan1", 1);
         }},
        {"static_wan_ipv6_no_lan_address.txt", kLanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.staticip.ipaddr, "192.0.2.10");
             c.cmn.ipv6enabled = 1;
             put(c.staticip.ip6addr, "2001:db8::10/64");
             put(c.staticip.metric, "0");
             t.runStatic("wan1", 1);
         }},
        {"static_wan_metric.txt", kWanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.staticip.ipaddr, "192.0.2.10");
             // A metric of 12 makes the writer delete 'defaultroute', whereas 999 makes it delete
             // 'metric'. The file before this row holds both options, so the transcript shows
             // which one went.
             put(c.staticip.metric, "12");
             t.runStatic("wan1", 1);
         }},
        {"static_lan_bridge_empty.txt", "",
         [](Writers& t, NwCfg& c) {
             // A bridge without any interface: ifname stays empty while the type and the bridge
             // settings are given.
             put(c.cmn.type, "bridge");
             put(c.cmn.multicast_querier, "0");
             put(c.cmn.multicast_to_unicast, "0");
             put(c.cmn.forward_delay, "15");
             put(c.cmn.priority, "32768");
             put(c.staticip.ipaddr, "192.168.1.1");
             put(c.staticip.netmask, "255.255.255.0");
             c.cmn.ipv6enabled = 1;  // no IPv6 section for a LAN
             t.runStatic("lan", 1);
         }},
        {"static_lan1.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.type, "bridge");
             put(c.cmn.ifname, "eth2 eth3");
             put(c.staticip.ipaddr, "192.168.2.1");
             put(c.staticip.netmask, "255.255.255.0");
             put(c.staticip.metric, "0");
             t.runStatic("lan1", 1);
         }},
        {"static_loopback.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "lo");
             put(c.staticip.ipaddr, "127.0.0.1");
             put(c.staticip.netmask, "255.0.0.0");
             // Even with 999 the loopback section gets no default-route deletion, unlike the LAN
             // and WAN sections.
             put(c.staticip.metric, "999");
             c.cmn.ipv6enabled = 1;
             t.runStatic("loopback", 1);
         }},
        {"dhcp_wan_ipv6.txt", kWanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1.100");
             put(c.cmn.enable_vlan, "1");
             // With IPv6 enabled the DHCP writer adds a companion section named after the first
             // one, 'wan1v6' for 'wan1'. The requested address and prefix modes are set for its
             // sake.
             c.cmn.ipv6enabled = 1;
             put(c.cmn.reqaddress, "try");
             put(c.cmn.reqprefix, "auto");
             put(c.dhcp.metric, "0");
             t.runDhcp("wan1", 1);
         }},
        {"dhcp_lan_ipv6.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth4");
             c.cmn.ipv6enabled = 1;  // the DHCP writer has no LAN exclusion
             put(c.cmn.reqaddress, "try");
             put(c.cmn.reqprefix, "auto");
             t.runDhcp("lan2", 1);
         }},
        {"auto_wan.txt", kWanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1");
             put(c.cmn.mtu, "1500");
             put(c.cmn.type, "bridge");  // not an option of the auto section
             // The metric is held separately for each protocol. Setting the one in staticip or
             // dhcp would have no effect on this writer.
             put(c.autoip.metric, "12");
             t.runAuto("wan1", 1);
         }},
        {"pppoe_wan_ipv6.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1.10");
             put(c.cmn.enable_vlan, "1");
             put(c.cmn.mtu, "1492");  // shown in the log only
             put(c.pppoe.username, "user@isp");
             // The quote inside the password is deliberate: values stand between single quotes in
             // the file, so the transcript shows how such a character is written.
             put(c.pppoe.password, "s3cret'pw");
             put(c.pppoe.keepalive, "30 5");
             put(c.pppoe.ac, "AC-1");
             put(c.pppoe.service, "svc-1");  // before "ac" in the section
             c.cmn.ipv6enabled = 1;
             put(c.cmn.reqaddress, "try");
             put(c.cmn.reqprefix, "auto");
             put(c.pppoe.metric, "999");
             t.runPPPoE("wan3", 1);
         }},
        {"pppoa_wan.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "nas0");  // PPPoA writes no ifname
             put(c.cmn.mtu, "1492");
             put(c.pppoa.username, "user");
             put(c.pppoa.password, "pw");
             // The ATM circuit is given by vpi and vci, here 8/35, in place of an interface name.
             // This row uses the encapsulation llc and the next one vc.
             put(c.pppoa.vpi, "8");
             put(c.pppoa.vci, "35");
             put(c.pppoa.encaps, "llc");
             put(c.pppoa.metric, "0");
             t.runPPPoA("wan4", 1);
         }},
        // The DHCPv6 companion goes into the PPPoA writer's list and commit.
        {"pppoa_wan_ipv6.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.mtu, "1492");
             put(c.pppoa.username, "user");
             put(c.pppoa.vpi, "8");
             put(c.pppoa.vci, "35");
             put(c.pppoa.encaps, "vc");
             c.cmn.ipv6enabled = 1;
             put(c.cmn.reqaddress, "try");
             put(c.cmn.reqprefix, "auto");
             put(c.pppoa.metric, "999");
             t.runPPPoA("wan4", 1);
         }},
        {"bridged_add.txt", kLanBefore,
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1.20");
             put(c.bridged.metric, "999");
             t.runBridgedAdd("wan5", "lan", "eth0 eth1 eth1.20", 1);
         }},
        {"bridged_init.txt", "",
         [](Writers& t, NwCfg& c) {
             put(c.cmn.ifname, "eth1.20");
             put(c.bridged.metric, "999");
             t.runBridgedInit("wan5", 1);
         }},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.golden);
        // The file is replaced as a whole, so nothing written by the previous row can show up in
        // this transcript.
        writeFile("etc/config/network", c.before);
        host.uciTrace.clear();
        // A fresh NwCfg is needed because a leftover value, such as ipv6enabled from an earlier
        // row, would add sections to this one.
        cfg = NwCfg{};
        c.run(*this, cfg);
        expectGolden(c.golden, transcript());
        // One call makes one commit, also where an IPv6 companion section or the LAN's section is
        // changed along with the main one. ASSERT ends the test at the first row that breaks this.
        ASSERT_EQ(host.uciCommits.size(), 1u);
        // The record grows with each commit; without the clearing the second row would already
        // count 2.
        host.uciCommits.clear();
    }
}

// Each write of a static WAN with IPv6 brings the LAN's address: the "lan" section holds it once,
// whatever it held before; another address is added beside it.
TEST_F(Writers, LanAddressIsAddedOnlyWhenAbsent)
{
    writeFile("etc/config/network", kLanBefore);
    // Performs one full write of the static WAN. Only the LAN address differs between calls, so
    // any change in the 'lan' section comes from it.
    auto write = [&](const char* lanAddr) {
        cfg = NwCfg{};
        put(cfg.staticip.ipaddr, "192.0.2.10");
        cfg.cmn.ipv6enabled = 1;
        put(cfg.staticip.ip6addr, "2001:db8::10/64");
        put(cfg.staticip.lanip6addr, lanAddr);
        put(cfg.staticip.metric, "0");
        runStatic("wan1", 1);
    };
    // Three writes of the same address have to leave one entry, the situation of a WAN that is
    // configured again and again.
    for (int i = 0; i < 3; i++) write("2001:db8:1::1/64");
    write("fd00::1/64");  // there before the first write
    // Whole values must be compared: "fd00::1/6" is a prefix of the text "fd00::1/64", and a
    // substring search would take it for present.
    write("fd00::1/6");   // only the start of one that is there: another address
    write("2001:db8:2::1/64");
    const std::string net = network();
    // The 'lan' section stands first, so the text before 'wan1' is what is compared. If 'wan1'
    // were absent, find would return npos and substr the whole file, and the comparison would fail
    // with the file printed.
    size_t at = net.find("config interface 'wan1'");
    EXPECT_EQ(net.substr(0, at),
              "config interface 'lan'\n\toption proto 'static'\n\toption ifname 'eth0 eth1'\n"
              "\tlist ip6addr 'fd00::1/64'\n\tlist ip6addr '2001:db8:1::1/64'\n\tlist ip6addr 'fd00::1/6'\n"
              "\tlist ip6addr '2001:db8:2::1/64'\n\n")
        << net;
    // Three writes and three single ones make 6 commits: a call commits even when the address was
    // there already.
    EXPECT_EQ(host.uciCommits.size(), 6u);
}

// With the L1 link disabled only the default-route deletions and the commit reach the host.
TEST_F(Writers, DisabledLinkOnlyDeletesAndCommits)
{
    // One deletion shows up as three host calls, naming the config, the section and the option in
    // that order.
    const char* delMetric = "uciDel(config, 'network', 1)\nuciDel(section, 'wan1', 1)\nuciDel(option, 'metric', 1)\n";
    const char* delDefRoute =
        "uciDel(config, 'network', 1)\nuciDel(section, 'wan1', 1)\nuciDel(option, 'defaultroute', 1)\n";
    const std::string head = "config interface 'wan1'\n\toption proto 'dhcp'\n";
    // Exactly one of the two options goes. Deleting 'metric' leaves defaultroute '0' standing, and
    // deleting 'defaultroute' leaves metric '7'.
    const std::string noMetric = head + "\toption defaultroute '0'\n";
    const std::string noDefRoute = head + "\toption metric '7'\n";
    struct Case {
        const char* what;
        std::function<void(Writers&, NwCfg&)> run;
        // Holds the deletions alone; the commit, which follows in each case, is appended at the
        // comparison.
        std::string calls;
        std::string file;
    } cases[] = {
        {"static 999", [](Writers& t, NwCfg& c) { put(c.staticip.metric, "999"); t.runStatic("wan1", 0); },
         delMetric, noMetric},
        {"static 12", [](Writers& t, NwCfg& c) { put(c.staticip.metric, "12"); t.runStatic("wan1", 0); },
         delDefRoute, noDefRoute},
        // No LAN address goes in, and the LAN's list is not even read.
        {"static with IPv6",
         [](Writers& t, NwCfg& c) {
             put(c.staticip.metric, "999");
             c.cmn.ipv6enabled = 1;
             put(c.staticip.lanip6addr, "2001:db8:1::1/64");
             t.runStatic("wan1", 0);
         },
         delMetric, noMetric},
        {"dhcp empty metric", [](Writers& t, NwCfg& c) { c.cmn.ipv6enabled = 1; t.runDhcp("wan1", 0); },
         delDefRoute, noDefRoute},
        {"auto", [](Writers& t, NwCfg& c) { put(c.autoip.metric, "999"); t.runAuto("wan1", 0); }, delMetric,
         noMetric},
        {"pppoe", [](Writers& t, NwCfg& c) { put(c.pppoe.username, "u"); t.runPPPoE("wan1", 0); }, delDefRoute,
         noDefRoute},
        {"pppoa", [](Writers& t, NwCfg& c) { put(c.pppoa.metric, "999"); t.runPPPoA("wan1", 0); }, delMetric,
         noMetric},
        {"bridged add",
         [](Writers& t, NwCfg& c) { put(c.bridged.metric, "999"); t.runBridgedAdd("wan1", "lan", "eth0", 0); },
         delMetric, noMetric},
        {"bridged init", [](Writers& t, NwCfg& c) { put(c.bridged.metric, "999"); t.runBridgedInit("wan1", 0); },
         delMetric, noMetric},
        {"lan", [](Writers& t, NwCfg& c) { put(c.staticip.metric, "999"); t.runStatic("lan", 0); },
         "uciDel(config, 'network', 1)\nuciDel(section, 'lan', 1)\nuciDel(option, 'metric', 1)\n", kWanBefore},
        {"lan1", [](Writers& t, NwCfg&) { t.runStatic("lan1", 0); },
         "uciDel(config, 'network', 1)\nuciDel(section, 'lan1', 1)\nuciDel(option, 'defaultroute', 1)\n",
         kWanBefore},
        {"loopback", [](Writers& t, NwCfg& c) { put(c.staticip.metric, "999"); t.runStatic("loopback", 0); }, "",
         kWanBefore},
    };
    for (auto& c : cases) {
        writeFile("etc/config/network", kWanBefore);
        host.uciTrace.clear();
        cfg = NwCfg{};
        // The interface and address are filled in on purpose, so that there is something a writer
        // could add if it ignored the disabled link.
        put(cfg.cmn.ifname, "eth1");
        put(cfg.staticip.ipaddr, "192.0.2.10");
        c.run(*this, cfg);
        EXPECT_EQ(trace(), c.calls + "uciCommit(network) = 0\n") << c.what;
        // For 'lan', 'lan1' and 'loopback' the file must come out unchanged: it holds only 'wan1',
        // so a deletion in another section finds nothing to remove.
        EXPECT_EQ(network(), c.file) << c.what;
    }
}

// IPv6 is enabled so that two sections are written, and the last check proves that the companion
// is there. Without it the missing rps and xps would say nothing about 'wan1v6'.
TEST_F(Writers, CpuSteeringOffLeavesOutRpsAndXps)
{
    cpu().enable = 0;
    put(cfg.cmn.ifname, "eth1");
    cfg.cmn.ipv6enabled = 1;
    runDhcp("wan1", 1);
    EXPECT_EQ(trace().find("rps"), std::string::npos) << trace();
    EXPECT_EQ(network().find("xps"), std::string::npos) << network();
    EXPECT_NE(network().find("config interface 'wan1v6'"), std::string::npos) << network();
}

// Both PPP writers run with logging turned up, since each handles a password. The secret is looked
// for in the console output and in the recorded host calls, while the file has to contain it.
TEST_F(Writers, PasswordNeverReachesTheConsole)
{
    setLog(7, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    put(cfg.pppoe.username, "user");
    put(cfg.pppoe.password, "TopSecret99");
    runPPPoE("wan1", 1);
    cfg = NwCfg{};
    put(cfg.pppoa.username, "user");
    put(cfg.pppoa.password, "TopSecret99");
    runPPPoA("wan2", 1);
    std::string out = cap.stop();
    setLog(1, 1);
    // The log line for the password must appear, with an empty value. This shows that logging was
    // really on; with it off, the next check would pass without proving anything.
    EXPECT_NE(out.find("UCI ADD: psParam:[password] psVal:[]"), std::string::npos) << out;
    EXPECT_EQ(out.find("TopSecret99"), std::string::npos) << out;
    EXPECT_EQ(trace().find("TopSecret99"), std::string::npos);
    // The file itself holds it: pppd reads it from there.
    EXPECT_NE(network().find("option password 'TopSecret99'"), std::string::npos) << network();
}

// A section name whose IPv6 companion name cannot be formed: nothing of the call is written.
TEST_F(Writers, UnformableIPv6NameWritesNothing)
{
    // The name has 126 characters. It can still be used by itself, as the DHCP call below shows,
    // but not once "v6" is added, which makes 128 characters plus the terminating zero.
    std::string longName(126, 'w');
    cfg.cmn.ipv6enabled = 1;
    put(cfg.staticip.ipaddr, "192.0.2.10");
    runStatic(longName.c_str(), 1);
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(network(), "");

    // The DHCPv6 companion is left out; the DHCP section itself is written.
    runDhcp(longName.c_str(), 1);
    ASSERT_EQ(host.uciCommits.size(), 1u);
    // The closing quote in the search text ties it to a quoted value that ends in v6, as the
    // companion's section name would.
    EXPECT_EQ(network().find("v6'"), std::string::npos) << network();
    EXPECT_NE(network().find("option proto 'dhcp'"), std::string::npos) << network();
}

}  // namespace
