// What the library prints on the console: the rules every message keeps (the check that every
// test's output goes through), a handful of exact texts with their line ends and the function
// names they carry, and whole scenario runs at DEBUG on the console.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log_check.h"
#include "qv_fixture.h"
#include "scenario.h"
#include "sl_atm.h"
#include "sl_config_ip.h"
#include "sl_defwan.h"
#include "sl_lan_iface.h"
#include "sl_notify_send.h"

namespace {

using qvtest::ConsoleMessage;

// One message as the console printer writes it (DEBUG and INFO colour).
std::string printed(const std::string& level, const std::string& func, const std::string& text)
{
    // The text goes in unchanged, with or without its newline, because that is what the rules
    // judge. The time and the line number 12 are fixed, so cases differ just in level, function
    // and text.
    return "\x1b[0m<27-12-2026 10:00:00> [" + level + "] libquorvel{" + func + ", 12}:" + text + "\x1b[0m";
}

// Splits the output into messages and checks them. Each problem is followed by a newline, so an
// empty result means no problem, and the test below counts newlines to count problems.
std::string problemsOf(const std::string& console)
{
    std::vector<ConsoleMessage> m;
    qvtest::splitConsole(console, m);
    std::string out;
    for (const std::string& p : qvtest::checkMessages(m)) out += p + "\n";
    return out;
}

// The sl_ prefix alone does not decide: VARN_CREATE_OBJ and UCI_VERIFY_ADD are accepted without
// it, while commit, readObject and the empty name are refused.
TEST(ConsoleRules, NamesComeFromTheLibrarysOwnFunctions)
{
    // Functions of the library under their own names, hidden ones and named steps included.
    for (const char* name : {"sl_network_handler", "sl_doDBCorrection", "sl_updateLANBridgeObj", "VARN_CREATE_OBJ",
                             "UCI_VERIFY_ADD", "sl_getCurMTU", "sl_getIPAddrSubnet", "sl_isMACVLANBased",
                             "sl_checkDuplicateRoute", "sl_initStaticRoutes", "sl_network_init"})
        EXPECT_TRUE(qvtest::isLibraryName(name)) << name;
    // Lambdas, members and the inner helpers of a function are none.
    for (const char* name : {"operator()", "commit", "readDnsServers", "addDummyVLAN", "commitNetwork",
                             "deleteSection", "setOption", "appendRates", "wanCorrection", "readObject", "main", ""})
        EXPECT_FALSE(qvtest::isLibraryName(name)) << name;
}

TEST(ConsoleRules, EachMessageEndsItsLineWhereItsTextDoes)
{
    // Whether a message must end its line depends on the function and, in some functions, on the
    // text. In sl_createATMInterfaces the request line must run on, and its twin with a newline is
    // reported; in sl_handleNetworkInit the spawn failure runs on while the file line must end. A
    // wrong function name is reported alone: operator() without a newline gives one problem, not
    // two.
    struct Case {
        const char* what;
        std::string console;
        const char* problem;  // a part of the one problem reported; "" for none
    } cases[] = {
        {"a lambda's name", printed("CRITICAL", "operator()", "Not able to bring up lan [br-lan]"),
         "its prefix names operator()"},
        {"a member's name", printed("DEBUG", "commit", "UCI COMMIT: psConfig:network \n"), "its prefix names commit"},
        {"no prefix at all", "\x1b[0m<> [DEBUG] Object: |x|\n\x1b[0m", "no libquorvel{function, line}: prefix"},
        {"a lookup's line ends", printed("DEBUG", "sl_getObjName", "Object Found :-> Name:x\n"), ""},
        {"a lookup's line without its end runs on", printed("DEBUG", "sl_getObjName", "Object Found :-> Name:x"),
         "lacks its line end"},
        {"an ATM step runs on", printed("DEBUG", "sl_createATMInterfaces", "Requesting global macaddress for nas0"), ""},
        {"an ATM step with a line end",
         printed("DEBUG", "sl_createATMInterfaces", "Requesting global macaddress for nas0\n"),
         "ends its line, which its text does not"},
        {"a failed format ends its line in every step",
         printed("CRITICAL", "sl_setConfigATMPVC", "Error[-406] : 1000"), "lacks its line end"},
        {"a writer's commit line ends", printed("DEBUG", "sl_setConfigDhcp", "UCI COMMIT: psConfig:network \n"), ""},
        {"the library's own line in a step that runs on ends",
         printed("ERROR", "sl_initIpConfig", "No IP interface for connection br-lan\n"), ""},
        {"INIT's spawn failure runs on", printed("ERROR", "sl_handleNetworkInit", "Spwaning Error :[x &]"), ""},
        {"INIT's file line ends", printed("ERROR", "sl_handleNetworkInit", "Unable to create file:x"),
         "lacks its line end"},
        {"a sender's list failure runs on",
         printed("ERROR", "sl_sendConnUpNotification", "VARN_CREATE_PARAM() Failed\n"), "ends its line"},
        {"a named step", printed("DEBUG", "sl_network_init", "NETWORK >> INIT function: ops = 4\n"), ""},
        // Functions of the handlers built elsewhere keep their own line ends; their names are checked.
        {"a handler of another folder", printed("DEBUG", "sl_handleIfaceIpaddrRem", "Address removal requested []"),
         ""},
    };
    for (const Case& c : cases) {
        std::string problems = problemsOf(c.console);
        // No expected problem needs its own branch, since find("") succeeds on any string and
        // would accept a message that has problems.
        if (c.problem[0] == '\0') {
            EXPECT_EQ(problems, "") << c.what;
        } else {
            EXPECT_NE(problems.find(c.problem), std::string::npos) << c.what << ": " << problems;
            EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 1) << c.what << ": " << problems;
        }
    }
    // Two messages, the first without its line end: split apart, the first is the one reported.
    std::string two = printed("DEBUG", "sl_getObjName", "a") + printed("DEBUG", "sl_getObjName", "b\n");
    std::vector<ConsoleMessage> m;
    std::string other;
    // The last piece stands after the second message's colour reset and has no colour or time of
    // its own, so it must go to other instead of being joined to the text of the second message.
    qvtest::splitConsole(two + "Improper value of \"[k][v][128]\"\n", m, &other);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "a");
    EXPECT_EQ(m[1].text, "b\n");
    EXPECT_EQ(other, "Improper value of \"[k][v][128]\"\n");
    EXPECT_EQ(problemsOf(two).find("\"a\" lacks its line end") != std::string::npos, true) << problemsOf(two);
}

// Exact texts, their line ends and the names they carry, as the library prints them.
class LogTexts : public qvtest::Fixture {
protected:
    std::vector<ConsoleMessage> messagesOf(const std::function<void()>& f)
    {
        std::vector<ConsoleMessage> m;
        qvtest::splitConsole(logOf(f), m);
        return m;
    }
    // Builds the text for a failure report. A message without a newline gets the mark "(no line
    // end)" and a newline, so the missing end is visible and the next message still starts on its
    // own line.
    static std::string listing(const std::vector<ConsoleMessage>& m)
    {
        std::string out;
        for (const auto& x : m)
            out += x.level + " " + x.func + ": " + x.text +
                   (x.text.empty() || x.text.back() != '\n' ? " (no line end)\n" : "");
        return out;
    }
};

TEST_F(LogTexts, ExactTextsWithTheirLineEnds)
{
    struct Expected {
        const char* level;
        const char* func;
        const char* text;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<Expected> expected;
    };
    // Zeroed apart from metric, which fits the empty ifname:|| and mtu:|| in the writer's first
    // expected line. The lambda takes cfg by reference, so cfg must live until the loop has run
    // the cases.
    NwCfg cfg{};
    snprintf(cfg.dhcp.metric, sizeof cfg.dhcp.metric, "5");
    const std::vector<Case> cases = {
        {"a failed copy ends its line",
         [&] {
             // The output has 128 bytes; what does not fit is the name. It has 16 characters and
             // needs 17 bytes, while a Linux interface name has room for 16 with its terminator.
             char mac[128] = {0};
             FN(sl_getIfaceMac)("0123456789abcdef", mac);
         },
         {{"CRITICAL", "sl_getIfaceMac", "Error[-406] : 0123456789abcdef\n"}}},
        {"a failed format ends its line also where the step's other lines run on",
         [&] { FN(sl_setConfigATMPVC)(1, 1000, 0, "UBR,aal5:", 8, 35, 65536); },
         {{"CRITICAL", "sl_setConfigATMPVC", "Error[-406] : 1000\n"}}},
        {"the LAN bridge's lines end",
         [&] {
             char out[128] = {0};
             FN(sl_getLANIfaceName)(nullptr, nullptr, "br-none", out);
         },
         {{"DEBUG", "sl_getLANIfaceName", "Bridge Name:br-none Bridge Object Name:\n"},
          {"DEBUG", "sl_getLANIfaceName", "Bridge port count:0\n"},
          {"ERROR", "sl_getLANIfaceName", "Invalid value of Bridge port count [0]\n"}}},
        {"a writer's deletion and commit carry the writer's name",
         [&] { FN(sl_setConfigDhcp)("wan1", &cfg, 1); },
         {{"DEBUG", "sl_setConfigDhcp", "uci_section:|wan1| bL1LinkEnabled:1 ifname:|| mtu:||"},
          {"DEBUG", "sl_setConfigDhcp", "UCI DEL: psParam:option psValue:defaultroute\n"},
          {"DEBUG", "sl_setConfigDhcp", "UCI COMMIT: psConfig:network \n"}}},
        {"a list that cannot be made: the lookup's line ends, the sender's runs on",
         [&] {
             char out[128] = {0};
             // Makes object creation fail in the call that follows, and is set again before the
             // sender so that the second call fails as well. The closing -1 ends this before later
             // cases run. Both callers report the same text, the lookup with a newline and the
             // sender without.
             varn_failAfter(0);
             FN(sl_getDefaultWANObjName)(sizeof out, out);
             varn_failAfter(0);
             FN(sl_sendDefWANChangeNotification)("wan1", "eth1", "Device.IP.Interface.3.", "wan2", "eth2",
                                                 "Device.IP.Interface.4.");
             varn_failAfter(-1);
         },
         {{"CRITICAL", "VARN_CREATE_OBJ", " malloc failed\n"},
          {"ERROR", "sl_getDefaultWANObjName", "VARN_CREATE_OBJ() Failed\n"},
          {"ERROR", "sl_sendDefWANChangeNotification", "VARN_CREATE_OBJ() Failed"}}},
    };
    for (const Case& c : cases) {
        std::vector<ConsoleMessage> got = messagesOf(c.run);
        // Each expected message is looked for by itself among all that were printed. Level, name
        // and text must match whole, newline included, but extra messages and the order are not
        // checked.
        for (const Expected& e : c.expected) {
            bool found = false;
            for (const ConsoleMessage& m : got)
                found = found || (m.level == e.level && m.func == e.func && m.text == e.text);
            EXPECT_TRUE(found) << c.what << ": " << e.level << " " << e.func << ": " << e.text << "\nprinted:\n"
                               << listing(got);
        }
    }
}

// The registration walk writes its per-entry lines from inside its loop, under its own name.
TEST_F(LogTexts, TheRegistrationWalkNamesItselfForEveryEntry)
{
    hardware({{"LANConnectionNumberOfEntries", "1"}});
    // These names come back in the expected texts. The test adds no configuration for the
    // connection, hence the last two lines about lan9 and br-x.
    lanConn(1, "br-x", "lan9");
    int rc = 0;
    std::vector<ConsoleMessage> got = messagesOf([&] { registerGroup("LAN", "eth0", 1, 1, 1, &rc); });
    std::vector<std::string> walk;
    for (const ConsoleMessage& m : got)
        if (m.func == "sl_initConn") walk.push_back(m.level + " " + m.text);
    // Compared as a whole, so order, count and level matter. None of these texts has a newline, so
    // a line end added to one of them fails here.
    EXPECT_EQ(walk, (std::vector<std::string>{
                        "DEBUG bNewConnGroup:1 bL1Enabled:1 bL1LinkEnabled:1",
                        "DEBUG Default WAN IP Object Not found !!!!",
                        "DEBUG LAN Connection NumberOfEntries: 1",
                        "DEBUG [INIT LAN Connection:1] sConnIfName:br-x sUCISection:lan9",
                        "CRITICAL Not able to bring up lan9 [br-x]",
                        "ERROR Connection br-x not found in configuration",
                    }))
        << listing(got);
}

// Whole runs as the simulator makes them, at DEBUG on the console: every message keeps the rules.
TEST(ConsoleRules, ScenarioRunsAtDebugOnTheConsole)
{
    for (const char* file : {"/examples/gateway.json", "/tests/init/init_scenario.json"}) {
        std::ifstream in(std::string(QV_SOURCE_DIR) + file);
        nlohmann::json scenario = nlohmann::json::parse(in);
        // Set in the parsed copy, so the profile written in the scenario file does not decide how
        // much is printed.
        scenario["platform"]["logProfile"] = 720;
        pravex::ScenarioOptions opt;
        opt.library = QV_LIBRARY_PATH;
        qvtest::ConsoleTap tap;
        tap.start();
        nlohmann::json t = pravex::runScenario(scenario, opt);
        tap.stop();
        ASSERT_FALSE(t.contains("error")) << file << ": " << t.dump(1);
        const auto& m = tap.messages();
        // Guards the checks below: with no messages, checkMessages would have nothing to report
        // and the run would pass without testing a thing.
        EXPECT_GT(m.size(), 50u) << file;
        bool lineEnds = false, runsOn = false;
        for (const ConsoleMessage& x : m) {
            bool ends = !x.text.empty() && x.text.back() == '\n';
            lineEnds = lineEnds || ends;
            runsOn = runsOn || !ends;
        }
        // Both kinds of message must occur. If all ended their line, or none did, one half of the
        // line-end rule would not have been exercised.
        EXPECT_TRUE(lineEnds && runsOn) << file;
        for (const std::string& p : qvtest::checkMessages(m)) ADD_FAILURE() << file << ": " << p;
        std::string root = t.value("root", "");
        // Removes the run's root folder only when its path starts with /tmp/; a result without a
        // root gives an empty string, and nothing is deleted.
        if (root.rfind("/tmp/", 0) == 0) system(("rm -rf '" + root + "'").c_str());
    }
}

}  // namespace
