// INIT through sl_network_handler and as a simulator scenario: the events script, the
// configuration files, the MACVLAN probe, the loopback and the static routes; and the netifd start.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "libucihelper.h"
#include "mirel.h"
#include "qv_fixture.h"
#include "scenario.h"
#include "sl_init.h"

namespace {

using nlohmann::json;

// The options of one section of a UCI file ("" when the section is absent).
std::string sectionText(const std::string& file, const std::string& header)
{
    // The search includes the line end, so only a header that fills its line up to that point
    // matches. The search for the next section starts at that same line end, so a section without
    // options stops right there and does not swallow its neighbour. The last section of the file
    // runs to the end of the text.
    size_t at = file.find(header + "\n");
    if (at == std::string::npos) return "";
    size_t end = file.find("\nconfig ", at + header.size());
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A host on which INIT succeeds in full: macvlan is loaded, a loopback and a LAN interface are
// configured and one static route is stored. Each test changes what it needs on top of this before
// it calls INIT, so a changed default here moves the expectations of many tests.
class Init : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        unlink((host.root + "/etc/config/network").c_str());  // INIT creates it
        writeFile("etc/config/system", "config system\n\toption hostname 'gateway'\n");
        // macvlan stands on the second line, so the probe has to read past the first entry to find
        // it.
        writeFile("proc/modules", "bridge 151552 0 - Live 0x00000000\nmacvlan 28672 0 - Live 0x00000000\n");
        writeFile("proc/sys/net/ipv6/conf/all/disable_ipv6", "0\n");  // the kernel's switches are there
        db("Device.IP.", {{"InterfaceNumberOfEntries", "2"}});
        // The name br-lan ties this interface to the LAN connection "lan" set up below; the stored
        // route refers to the interface by its object path.
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
        ipIface(2, "lo", "", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "127.0.0.1"}, {"SubnetMask", "255.0.0.0"}});
        db("Device.Routing.Router.1.", {{"Enable", "true"}, {"IPv4ForwardingNumberOfEntries", "1"}});
        // The instance number, not the position in the table, names the UCI section: entry 3
        // becomes 'route3' although it is the only entry.
        db("Device.Routing.Router.1.IPv4Forwarding.3.",
           {{"Enable", "true"}, {"StaticRoute", "true"}, {"DestIPAddress", "10.10.0.0"},
            {"DestSubnetMask", "255.255.0.0"}, {"GatewayIPAddress", "192.168.1.254"},
            {"Interface", "Device.IP.Interface.1."}});
        hardware({{"LANConnectionNumberOfEntries", "1"}, {"MACVLANEnable", "true"}});
        lanConn(1, "br-lan", "lan");
    }
    // Presets how the stub answers the events script; it must run before INIT. A non-zero run
    // makes the start itself fail, while status is the exit status of a script that did start.
    // script(0, 128) gives {"commands":[{"match":"...","run":0,"status":128}]}. The match text
    // includes the trailing " &".
    void script(int run, int status)
    {
        std::string js = R"({"commands":[{"match":"/opt/zepra/etc/iface_events.sh &","run":)" + std::to_string(run) +
                         R"(,"status":)" + std::to_string(status) + "}]}";
        ASSERT_EQ(mirel_stub_configure(js.c_str()), 0);
    }
    // lstat does not follow links, so the dangling link left by uncreatable() counts as absent; a
    // directory does too.
    bool exists(const std::string& rel) const
    {
        struct stat st;
        return lstat((host.root + "/" + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    // The DNS relay start shows by its database read, the IPv6 start by the forwarding switch.
    std::vector<std::string> services()
    {
        // The order of the result is fixed by this code and says nothing about which service
        // started first. Each matching DNS read adds an entry, so comparing with a list of exactly
        // two names also fails when the relay is started twice.
        std::vector<std::string> out;
        // rfind with position 0 is a prefix test: the read must begin with this text, whatever
        // follows it.
        for (const std::string& r : host.dbReads)
            if (r.rfind("Device.DNS.Relay. 256 Enable=__st__ Status=__st__;", 0) == 0) out.push_back("sl_initDNS");
        if (exists("proc/sys/net/ipv6/conf/all/forwarding")) out.push_back("sl_IPv6Init");
        return out;
    }
    // A path under the root that can never be created: a link into a folder that does not exist.
    void uncreatable(const std::string& rel)
    {
        // The link target is relative to the folder of the link: etc/config/network points to
        // etc/no-such-folder/x. Opening it for creation follows the link and fails because the
        // folder is missing, which works for root too, unlike a permission bit. The name must
        // still be free, otherwise symlink() fails.
        ASSERT_EQ(symlink("../no-such-folder/x", (host.root + "/" + rel).c_str()), 0);
    }
};

// Runs INIT from a JSON scenario instead of the fixture, and judges it by the transcript: result,
// leaks, commands, reply and the files left in the simulated root.
TEST(InitScenarioTest, BoardWithoutMacvlanAndWithoutConfiguration)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/init/init_scenario.json");
    json scenario = json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    json t = pravex::runScenario(scenario, opt);
    // The transcript reports a failed run in "error"; the fields read below are only looked at
    // once that is ruled out.
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    std::string root = t["root"].get<std::string>();
    ASSERT_EQ(t["steps"].size(), 1u);
    const json& st = t["steps"][0];
    EXPECT_EQ(st["result"], 0);
    EXPECT_EQ(st["leakedBlocks"], 0);
    EXPECT_FALSE(st.contains("unexpectedSlots"));
    ASSERT_GE(st["commands"].size(), 1u);
    // Only the first command is pinned; INIT may issue more after the script.
    EXPECT_EQ(st["commands"][0], "spawn: /opt/zepra/etc/iface_events.sh &");

    // The reply: the MACVLAN finding first, then the loopback's IP interface.
    const json& reply = st["reply"];
    // The exact size matters as much as the content: an extra object or parameter in the reply is
    // a failure.
    ASSERT_EQ(reply.size(), 2u) << reply.dump(1);
    EXPECT_EQ(reply[0]["name"], "Device.X_KOMBEX_COM_NwHardware.");
    EXPECT_EQ(reply[0]["oper"], "MODIFY");
    ASSERT_EQ(reply[0]["params"].size(), 1u);
    EXPECT_EQ(reply[0]["params"][0]["name"], "MACVLANEnable");
    EXPECT_EQ(reply[0]["params"][0]["value"], "false");
    EXPECT_EQ(reply[1]["name"], "Device.IP.Interface.2.");
    EXPECT_EQ(reply[1]["oper"], "MODIFY");
    ASSERT_EQ(reply[1]["params"].size(), 1u);
    EXPECT_EQ(reply[1]["params"][0]["name"], "Enable");
    EXPECT_EQ(reply[1]["params"][0]["value"], "true");

    const json& files = t["files"];
    ASSERT_TRUE(files.contains("etc/config/wireless"));
    // The wireless file is only created, not filled.
    EXPECT_EQ(files["etc/config/wireless"], "");
    ASSERT_TRUE(files.contains("etc/config/network"));
    std::string net = files["etc/config/network"].get<std::string>();
    // Cutting out the section first keeps the checks honest: "option proto 'static'" elsewhere in
    // the file cannot satisfy them, and a metric in another section cannot break the negative
    // ones.
    std::string lo = sectionText(net, "config interface 'loopback'");
    EXPECT_NE(lo.find("option proto 'static'"), std::string::npos) << net;
    EXPECT_NE(lo.find("option ipaddr '127.0.0.1'"), std::string::npos) << net;
    EXPECT_NE(lo.find("option netmask '255.0.0.0'"), std::string::npos) << net;
    EXPECT_NE(lo.find("option ifname 'lo'"), std::string::npos) << net;
    EXPECT_NE(lo.find("option rps '0'"), std::string::npos) << net;
    EXPECT_NE(lo.find("option xps '0'"), std::string::npos) << net;
    EXPECT_EQ(lo.find("metric"), std::string::npos) << net;
    EXPECT_EQ(lo.find("defaultroute"), std::string::npos) << net;
    std::string r3 = sectionText(net, "config route 'route3'");
    EXPECT_NE(r3.find("option target '10.10.0.0'"), std::string::npos) << net;
    EXPECT_NE(r3.find("option netmask '255.255.0.0'"), std::string::npos) << net;
    EXPECT_NE(r3.find("option gateway '192.168.1.254'"), std::string::npos) << net;
    EXPECT_NE(r3.find("option interface 'lan'"), std::string::npos) << net;
    // Only the section type is checked here, not the name of the IPv6 route.
    EXPECT_NE(net.find("config route6 "), std::string::npos) << net;
    // Forwarding entries that are not static routes stay out.
    EXPECT_EQ(net.find("10.20.0.0"), std::string::npos) << net;
    EXPECT_EQ(net.find("fd00:20::"), std::string::npos) << net;
    // The scenario leaves its root behind for the checks above, so it is removed here. The prefix
    // check keeps rm -rf away from an empty path or one outside /tmp. A failed ASSERT returns
    // earlier and leaves the folder in place; a failed EXPECT does not.
    if (!root.empty() && root.rfind("/tmp/", 0) == 0) system(("rm -rf '" + root + "'").c_str());
}

// Only a line whose first word is exactly "macvlan" counts; the rest of an over-long line is no
// line of its own.
TEST_F(Init, MacvlanProbe)
{
    // "nf_big 1 0 " is 11 characters, and 116 more make 127. A reader that takes 127 characters at
    // a time, as fgets does with a 128-byte buffer, gets " macvlan 1 0 ..." as its next piece,
    // whose first word would wrongly match. The string must outlive the table, which keeps only a
    // pointer to it.
    const std::string longLine = "nf_big 1 0 " + std::string(116, 'a') + " macvlan 1 0 - Live 0x0\n";
    struct Case {
        const char* name;
        const char* modules;  // nullptr: no file
        bool supported;
    } cases[] = {
        {"exact", "bridge 1 0 - Live 0x0\nmacvlan 28672 0 - Live 0x0\n", true},
        {"last line without newline", "bridge 1 0 - Live 0x0\nmacvlan 28672 0 - Live 0x0", true},
        {"prefix only", "macvlan_x 28672 0 - Live 0x0\nmacvlan2 1 0 - Live 0x0\n", false},
        {"in a later column", "macvtap 1 0 macvlan, Live 0x0\n", false},
        {"continuation of a long line", longLine.c_str(), false},
        {"no file", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one host root, so the previous list has to go; without this the "no
        // file" case would read the one before it.
        unlink((host.root + "/proc/modules").c_str());
        if (c.modules != nullptr) writeFile("proc/modules", c.modules);
        int rc = 99;
        qvtest::Reply r = entry(SL_OP_INIT, &rc);
        EXPECT_EQ(rc, 0);
        const qvtest::ReplyObj* hw = qvtest::find(r, "Device.X_KOMBEX_COM_NwHardware.");
        if (c.supported) {
            // With macvlan loaded the reply has no hardware object at all, rather than one that
            // confirms the value.
            EXPECT_EQ(hw, nullptr);
        } else {
            ASSERT_NE(hw, nullptr);
            EXPECT_EQ(hw->oper, 4u);
            EXPECT_EQ(hw->params, (qvtest::Params{{"MACVLANEnable", "false"}}));
            // The finding has to come before the loopback's object in the reply.
            EXPECT_EQ(r.front().name, "Device.X_KOMBEX_COM_NwHardware.");
        }
        // The loopback comes up in each case: a missing or unreadable module list does not stop
        // INIT.
        EXPECT_EQ(qvtest::param(qvtest::find(r, "Device.IP.Interface.2."), "Enable"), "true");
    }
}

// Declared ahead because the two types need each other: the case holds a function that takes an
// InitResult, and InitResult is parameterized by the case.
class InitResult;
struct ResultCase {
    const char* name;
    std::function<void(InitResult&)> setup;
    int result;
    bool laterSteps;  // the loopback, the route and the services ran
};

// The using lines make protected helpers public, since the setup lambdas in the table are not
// members of the fixture.
class InitResult : public Init, public ::testing::WithParamInterface<ResultCase> {
public:
    using Init::script;
    using Init::uncreatable;
    using Init::writeFile;
};

TEST_P(InitResult, Cases)
{
    const ResultCase& c = GetParam();
    c.setup(*this);
    // Starts at a value no case expects, so a result that was never filled in cannot pass as 0.
    int rc = 99;
    qvtest::Reply r = entry(SL_OP_INIT, &rc);
    EXPECT_EQ(rc, c.result);
    std::string net = network();
    std::vector<std::string> svc = services();
    // Separate from the result code, because a failing script makes INIT return -1 and yet the
    // later steps run; only a configuration file that cannot be created ends it early.
    if (c.laterSteps) {
        EXPECT_NE(net.find("config interface 'loopback'"), std::string::npos) << net;
        EXPECT_NE(net.find("config route 'route3'"), std::string::npos) << net;
        EXPECT_EQ(svc, (std::vector<std::string>{"sl_initDNS", "sl_IPv6Init"}));
        EXPECT_TRUE(exists("etc/config/wireless"));
        EXPECT_EQ(qvtest::param(qvtest::find(r, "Device.IP.Interface.2."), "Enable"), "true");
    } else {
        // When INIT stops early it must leave nothing half done: no loopback section, no service,
        // no commit and an empty reply.
        EXPECT_EQ(net.find("loopback"), std::string::npos) << net;
        EXPECT_TRUE(svc.empty());
        EXPECT_TRUE(host.uciCommits.empty());
        EXPECT_TRUE(r.empty());
    }
}

// The script cases sit on both sides of the limit: exit status 127 still gives 0, 128 gives -1. A
// script that cannot be started also gives -1. The last argument turns the case name into the test
// name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Startup, InitResult,
    ::testing::Values(
        ResultCase{"ScriptExit1", [](InitResult& f) { f.script(0, 1); }, 0, true},
        ResultCase{"ScriptExit127", [](InitResult& f) { f.script(0, 127); }, 0, true},
        ResultCase{"ScriptExit128", [](InitResult& f) { f.script(0, 128); }, -1, true},
        ResultCase{"ScriptExit255", [](InitResult& f) { f.script(0, 255); }, -1, true},
        ResultCase{"ScriptNotRunnable", [](InitResult& f) { f.script(1, 0); }, -1, true},
        ResultCase{"NetworkFileExists",
                   [](InitResult& f) { f.writeFile("etc/config/network", "config interface 'old'\n"); }, 0, true},
        ResultCase{"NetworkUncreatable", [](InitResult& f) { f.uncreatable("etc/config/network"); }, -1, false},
        ResultCase{"WirelessUncreatable", [](InitResult& f) { f.uncreatable("etc/config/wireless"); }, -1, false}),
    [](const ::testing::TestParamInfo<ResultCase>& i) { return std::string(i.param.name); });

// INIT's own log lines, each with its level, the function its step is named after, and the text
// with its line end exactly as given.
class InitLog;
// One expected message. The text is put into a larger regular expression, so brackets, dots and
// bars in it have to be escaped.
struct LogLine {
    const char* level;
    const char* func;
    std::string text;  // a regular expression of the text, line end included
};
// The lines are searched for one by one in the whole log, so their order in the list is not
// checked, and further messages do not matter.
struct LogCase {
    const char* name;
    std::function<void(InitLog&)> setup;
    std::vector<LogLine> lines;
};

class InitLog : public Init, public ::testing::WithParamInterface<LogCase> {
public:
    using Init::script;
    using Init::set;
    using Init::uncreatable;
    using Init::writeFile;
    // Gives the setup lambdas the root path, for the case that deletes the module list.
    std::string root() const { return host.root; }
};

TEST_P(InitLog, Lines)
{
    const LogCase& c = GetParam();
    c.setup(*this);
    std::string log = logOf([&] {
        int rc = 99;
        entry(SL_OP_INIT, &rc);
    });
    // The colour reset directly behind the text is what pins the line end: "Board supports
    // MACVLAN\n" must have its newline, while "Error Opening /proc/modules" must not have one, as
    // either difference would separate the text from the reset.
    for (const LogLine& l : c.lines) {
        // "<time> [LEVEL] libquorvel{function, line}:" and the colour reset right after the text.
        std::regex line("\\[" + std::string(l.level) + "\\] libquorvel\\{" + l.func + ", [0-9]+\\}:" + l.text +
                        "\x1b\\[0m");
        EXPECT_TRUE(std::regex_search(log, line)) << l.text << "\n" << log;
    }
}

// The command as a regular expression, hence the escaped dot.
const std::string kScript = "/opt/zepra/etc/iface_events\\.sh &";

// The paths are matched with "/[^ ]*" because the host root stands in front of them and is not
// known here. NoLoopbackInterface renames the interface to lo0, so the lookup by the name lo finds
// nothing; LoopbackRefused keeps the name but takes away its IPv4 address count.
INSTANTIATE_TEST_SUITE_P(
    Startup, InitLog,
    ::testing::Values(
        LogCase{"NetworkFileMadeMacvlanNotLoaded",
                [](InitLog& f) { f.writeFile("proc/modules", "bridge 151552 0 - Live 0x00000000\n"); },
                {{"DEBUG", "sl_handleNetworkInit", "Checking network config file existance \\.\\.\\.\n"},
                 {"DEBUG", "sl_handleNetworkInit", "Network file doesnot exist\\. \\[No such file or directory\\]\n"},
                 {"DEBUG", "sl_isMACVLANBased", "Module Name:\\|bridge\\|\n"},
                 {"INFO", "sl_isMACVLANBased", "Board doesn't support MACVLAN\n"}}},
        LogCase{"NetworkFileThereMacvlanLoaded", [](InitLog& f) { f.writeFile("etc/config/network", ""); },
                {{"DEBUG", "sl_handleNetworkInit", "/[^ ]*/etc/config/network exits\\.\n"},
                 {"DEBUG", "sl_handleNetworkInit", "Network file exists\\.\n"},
                 {"DEBUG", "sl_isMACVLANBased", "Module Name:\\|macvlan\\|\n"},
                 {"INFO", "sl_isMACVLANBased", "Board supports MACVLAN\n"}}},
        LogCase{"ScriptNotRunnable", [](InitLog& f) { f.script(1, 0); },
                {{"ERROR", "sl_handleNetworkInit", "Spwaning Error :\\[" + kScript + "\\]"}}},
        LogCase{"ScriptFailed", [](InitLog& f) { f.script(0, 128); },
                {{"ERROR", "sl_handleNetworkInit", "Command Failed :\\[Cmd:" + kScript + " Exit Status:128\\]"}}},
        LogCase{"NoModuleList", [](InitLog& f) { unlink((f.root() + "/proc/modules").c_str()); },
                {{"ERROR", "sl_isMACVLANBased", "Error Opening /proc/modules"}}},
        LogCase{"NoLoopbackInterface", [](InitLog& f) { f.set("Device.IP.Interface.2.", "Name", "lo0"); },
                {{"ERROR", "sl_handleNetworkInit", "Connection lo not found in configuration\n"}}},
        LogCase{"LoopbackRefused",
                [](InitLog& f) { f.set("Device.IP.Interface.2.", "IPv4AddressNumberOfEntries", "0"); },
                {{"CRITICAL", "sl_handleNetworkInit", "Not able to bring up loopback \\[lo\\]\n"}}},
        LogCase{"WirelessUncreatable", [](InitLog& f) { f.uncreatable("etc/config/wireless"); },
                {{"ERROR", "sl_handleNetworkInit", "Unable to create file:/[^ ]*/etc/config/wireless\n"}}}),
    [](const ::testing::TestParamInfo<LogCase>& i) { return std::string(i.param.name); });

// The loopback is written before the static routes are replayed.
TEST_F(Init, LoopbackBeforeTheRoutes)
{
    // Adds an IPv6 route, so that its commit can be placed after the IPv4 one.
    db("Device.Routing.Router.1.IPv6Forwarding.1.",
       {{"Origin", "Static"}, {"DestIPPrefix", "2001:db8:9::/48"}, {"NextHop", "fe80::9"}});
    int rc = 99;
    entry(SL_OP_INIT, &rc);
    EXPECT_EQ(rc, 0);
    // Index of the first commit with a line that contains the text, or -1 when there is none.
    auto commitOf = [&](const std::string& what) {
        for (size_t i = 0; i < host.uciCommits.size(); i++)
            for (const auto& l : host.uciCommits[i].lines)
                if (l.find(what) != std::string::npos) return (int)i;
        return -1;
    };
    int lo = commitOf("network.loopback");
    int route = commitOf("network.route3");
    // Both must be found before they are compared: a missing loopback gives -1, which would pass
    // as earlier than the route. The IPv6 lookup needs no such check, as -1 can never be greater
    // than a valid index.
    ASSERT_GE(lo, 0);
    ASSERT_GE(route, 0);
    EXPECT_LT(lo, route);
    EXPECT_LT(route, commitOf("network.route6_"));
}

// Many stored routes are replayed alike whether or not the per-entry DEBUG lines are written:
// duplicates (also of each other), interfaces by name and by object, LAN and WAN connections late
// in their tables, unknown interfaces, 0.0.0.0 through a WAN, and IPv6 routes.
TEST_F(Init, RouteReplayIsTheSameAtEveryLogLevel)
{
    // Three more interfaces, each tied by name to a connection: eth1 to wan1, eth2 to wan2 and
    // br-lan2 to lan2. The routes name the interface or its object, while the UCI file must show
    // the connection.
    ipIface(3, "eth1", "");
    ipIface(4, "eth2", "");
    ipIface(5, "br-lan2", "");
    wanConn(1, "eth1", "wan1");
    wanConn(2, "eth2", "wan2");
    lanConn(2, "br-lan2", "lan2");
    const std::string fwd = "Device.Routing.Router.1.IPv4Forwarding.";
    auto route = [&](int i, const char* dest, const char* mask, const char* iface, const char* fixed = "true") {
        db(fwd + std::to_string(i) + ".", {{"StaticRoute", fixed},
                                           {"DestIPAddress", dest},
                                           {"DestSubnetMask", mask},
                                           {"GatewayIPAddress", "192.0.2.1"},
                                           {"Interface", iface}});
    };
    route(4, "10.20.0.0", "255.255.0.0", "eth2");
    route(5, "10.10.0.0", "255.255.0.0", "eth1");  // the same destination as route 3
    route(6, "10.30.0.0", "255.255.0.0", "wan9");
    route(7, "0.0.0.0", "0.0.0.0", "Device.IP.Interface.3.");
    route(8, "10.40.0.0", "255.255.0.0", "eth1", "false");
    route(9, "10.50.0.0", "255.255.0.0", "br-lan2");
    route(10, "10.60.0.0", "255.255.0.0", "Device.IP.Interface.4.");
    route(11, "10.20.0.0", "255.255.255.0", "eth1");  // a duplicate of route 4 at another mask
    route(12, "10.70.0.0", "255.255.0.0", "Device.IP.Interface.4.");  // the interface of route 10 again
    db("Device.Routing.Router.1.IPv6Forwarding.1.",
       {{"Origin", "Static"}, {"DestIPPrefix", "2001:db8:1::/48"}, {"NextHop", "fe80::1"}, {"Interface", "eth2"}});
    db("Device.Routing.Router.1.IPv6Forwarding.2.",
       {{"Origin", "Static"}, {"DestIPPrefix", "2001:db8:2::/48"}, {"NextHop", "fe80::2"}, {"Interface", "br-lan2"}});

    // Index 0 holds the verbose run at level 7 and index 1 the quiet one at level 3; the checks on
    // the content below use the quiet one.
    std::string written[2];
    std::string errors[2];
    const uint16_t levels[2] = {7, 3};
    for (int i = 0; i < 2; i++) {
        // Each run starts without the file, otherwise the second would find the sections of the
        // first.
        unlink((host.root + "/etc/config/network").c_str());
        std::string log = logOf([&] {
            int rc = 99;
            entry(SL_OP_INIT, &rc);
            EXPECT_EQ(rc, 0);
        }, levels[i]);
        written[i] = network();
        // Each message: "libquorvel{<function>, <line>}:<text>" up to the console's colour code.
        for (size_t at = log.find("libquorvel{"); at != std::string::npos; at = log.find("libquorvel{", at + 1)) {
            // 11 is the length of "libquorvel{", so this takes what stands between the brace and
            // the comma.
            std::string func = log.substr(at + 11, log.find(',', at) - at - 11);
            size_t text = log.find("}:", at) + 2;
            std::string msg = log.substr(text, log.find('\x1B', text) - text);
            // Keeps the refusals only: all that the duplicate check says, and the messages about a
            // route that is not allowed. A newline is added to separate them.
            if (func == "sl_checkDuplicateRoute" || msg.find("not allowed") != std::string::npos)
                errors[i] += msg + "\n";
        }
    }
    EXPECT_EQ(written[0], written[1]);
    // Route 3 and 5, 4 and 11 refuse each other; 7 goes to 0.0.0.0 through a WAN; 8 is not static.
    for (const char* absent : {"'route3'", "'route5'", "'route4'", "'route11'", "'route7'", "'route8'"})
        EXPECT_EQ(written[1].find(absent), std::string::npos) << absent << "\n" << written[1];
    const std::string net = written[1];
    // Here the target follows the header directly: wan9 is unknown, so the route is written
    // without an interface option. In the sections checked below, the interface comes first.
    EXPECT_NE(net.find("config route 'route6'\n\toption target '10.30.0.0'"), std::string::npos) << net;
    EXPECT_NE(net.find("config route 'route9'\n\toption interface 'lan2'"), std::string::npos) << net;
    // Resolved in two steps: Device.IP.Interface.4. is eth2, and eth2 belongs to wan2. Route 12
    // repeats the interface and must get the same answer.
    EXPECT_NE(net.find("config route 'route10'\n\toption interface 'wan2'"), std::string::npos) << net;
    EXPECT_NE(net.find("config route 'route12'\n\toption interface 'wan2'"), std::string::npos) << net;
    EXPECT_NE(net.find("config route6 'route6_1'\n\toption interface 'wan2'"), std::string::npos) << net;
    EXPECT_NE(net.find("config route6 'route6_2'\n\toption interface 'lan2'"), std::string::npos) << net;
    const std::string refused = "Duplicate static route found.\n";
    const std::string zero = "Static route against 0.0.0.0 network is not allowed\n";
    EXPECT_EQ(errors[1], refused + refused + refused + zero + refused);
    std::string debugErrors;
    std::istringstream all(errors[0]);
    // The verbose run also names the existing route it compares with; once those lines are
    // dropped, both runs must have refused the same routes in the same order.
    for (std::string line; std::getline(all, line);)
        if (line.find("Existing Static Route") == std::string::npos) debugErrors += line + "\n";
    EXPECT_EQ(debugErrors, errors[1]);
}

// An existing file that cannot be read counts as present and is never overwritten; the check runs
// as an unprivileged user, so that permissions apply also when the suite runs as root.
TEST_F(Init, UnreadableFilesCountAsPresent)
{
    const std::string keep = "config interface 'keep'\n";
    writeFile("etc/config/network", keep);
    // For the unprivileged user the link to private/wireless fails with a permission error, not
    // with "no such file". INIT has to tell the two apart and treat only the second as a missing
    // file.
    ASSERT_EQ(mkdir((host.root + "/private").c_str(), 0700), 0);
    ASSERT_EQ(symlink("../../private/wireless", (host.root + "/etc/config/wireless").c_str()), 0);
    ASSERT_EQ(chmod((host.root + "/etc/config/network").c_str(), 0), 0);
    // The unprivileged user must reach the folders, but not the private one.
    ASSERT_EQ(chmod(host.root.c_str(), 0755), 0);
    ASSERT_EQ(chmod((host.root + "/etc").c_str(), 0755), 0);
    // Writable for all, so that the child can create files here and a refusal can only come from
    // the two prepared entries.
    ASSERT_EQ(chmod((host.root + "/etc/config").c_str(), 0777), 0);
    ASSERT_EQ(chmod((host.root + "/proc").c_str(), 0755), 0);
    ASSERT_EQ(chmod((host.root + "/proc/modules").c_str(), 0644), 0);

    // Empties the stdio buffers before the fork; otherwise the child would hold a copy of pending
    // output that could be printed twice.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0) {
            gid_t g = 65534;
            // The groups go first and the user last, since after setuid() the process no longer
            // has the right to change its groups.
            if (setgroups(1, &g) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        }
        // Make sure the permissions now apply.
        int fd = open((host.root + "/etc/config/network").c_str(), O_RDONLY);
        // Some setups let a process read in spite of the mode bits; the test would then prove
        // nothing, so the parent skips it.
        if (fd >= 0) _exit(4);
        SlData sd{};
        sd.unOps = SL_OP_INIT;
        host.entry(&host.table, &sd);
        // A failed expectation in the child would not reach the parent, so the outcome travels as
        // the exit code: 0 for success, 1 for a failed INIT, 3 and 4 for a skip. _exit() also
        // leaves out the exit handlers and destructors, which belong to the parent.
        _exit(sd.nResult == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Restored before the skips and checks, because readFile() below needs to read the file again.
    chmod((host.root + "/etc/config/network").c_str(), 0644);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot switch to an unprivileged user";
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "file permissions do not apply to this user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile("etc/config/network"), keep);
    struct stat st;
    // Nothing may have been created behind the link. This is checked by the parent, which owns the
    // private folder and can look inside.
    EXPECT_NE(stat((host.root + "/private/wireless").c_str(), &st), 0);
    // The child's host is gone; only ours is checked for leaks.
}

// The host's request list stays the host's: INIT answers with a list of its own and leaves the
// request as it was.
TEST_F(Init, ReplacesTheRequestListWithoutTouchingIt)
{
    int rc = 99;
    uint32_t requestObjs = 0;
    // The request uses the same object and parameter that INIT answers with. If INIT appended to
    // the request's list, the reply would hold two objects instead of one, and the request count
    // would change too.
    qvtest::Reply r = entry(SL_OP_INIT, &rc, {{"Device.IP.Interface.2.", 4, {{"Enable", "true"}}}}, &requestObjs);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(requestObjs, 1u);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "Device.IP.Interface.2.");
}

// A UCI commit needs the package's file, as with libuci: the files INIT creates are what the
// later commits of network and wireless succeed on.
TEST_F(Init, LaterCommitsNeedTheFilesItCreates)
{
    auto set = sym<decltype(libucihelper_UCISet)>("libucihelper_UCISet");
    auto commit = sym<decltype(libucihelper_UCICommit)>("libucihelper_UCICommit");
    // Neither file exists yet: the fixture removes network and does not write wireless. So both
    // the set and the commit have to fail.
    EXPECT_EQ(set("wireless.radio0=wifi-device"), -22);
    EXPECT_EQ(commit("network"), -22);
    int rc = 99;
    entry(SL_OP_INIT, &rc);
    EXPECT_EQ(rc, 0);
    // Without this check the loop below would also pass when INIT committed nothing at all.
    ASSERT_FALSE(host.uciCommits.empty());
    for (const auto& c : host.uciCommits) EXPECT_EQ(c.result, 0) << c.package;
    EXPECT_NE(network().find("config interface 'loopback'"), std::string::npos);
    // The very call that failed above; only the file INIT created makes the difference.
    ASSERT_EQ(set("wireless.radio0=wifi-device"), 0);
    ASSERT_EQ(commit("wireless"), 0);
    EXPECT_EQ(readFile("etc/config/wireless"), "config wifi-device 'radio0'\n");
}

TEST_F(Init, NetifdIsStartedThroughProcd)
{
    auto initNetwork = sym<decltype(sl_initNetwork)>("sl_initNetwork");
    // The journal may already hold entries, so its size before the call is the index of the first
    // new one.
    size_t seen = mirel_stub_journalSize();
    EXPECT_EQ(initNetwork(), 0);
    ASSERT_EQ(mirel_stub_journalSize(), seen + 1);
    EXPECT_STREQ(mirel_stub_journal(seen), "procd: start name=netifd command=netifd");
    // procd's result must come back unchanged, not folded into 0 or -1.
    ASSERT_EQ(mirel_stub_configure(R"({"procd":{"result":5}})"), 0);
    EXPECT_EQ(initNetwork(), 5);
}

}  // namespace
