// The 6rd tunnel: static and dynamic starts, stop before start, the status answer, refusals.
#include <string>
#include <vector>

#include "ipv6_fixture.h"

namespace {

using ipv6test::Ipv6;
using qvtest::has;

// The status comes back under the object name without its final dot, while requests and refusals
// use the name with it, so the two constants cannot be merged.
const char kStatusObj[] = "Device.IPv6rd.InterfaceSetting.1";
const char kSetting[] = "Device.IPv6rd.InterfaceSetting.1.";

class Sixrd : public Ipv6 {
public:
    // Leaves IPv6 on and a WAN in place but no tunnel setting: the tests store that themselves.
    // Their loops call fresh() and set neither LAN nor WAN again, so they count on these values
    // still being there afterwards.
    void SetUp() override
    {
        Ipv6::SetUp();
        lan("true", ipv6test::kSlaac);
        wan();
    }
    // Sends one request with a single operation-4 object for setting 1. Whatever params leaves out
    // has to come from the stored setting, which several tests below rely on.
    qvtest::Outcome modify6rd(const qvtest::Params& params)
    {
        return modify({{kSetting, 4, params}});
    }
    static std::string status(const qvtest::Outcome& o) { return qvtest::value(o.reply, kStatusObj, "Status"); }
};

// A network file with an earlier generation of the tunnel: a dynamic one on wan1.
const char kDynamicBefore[] =
    "config interface 'wan1'\n\toption proto 'dhcp'\n\toption iface6rd '6rd'\n\n"
    "config interface '6rd'\n\toption auto '0'\n";
// And a static one.
const char kStaticBefore[] =
    "config interface 'wan1'\n\toption proto 'dhcp'\n\n"
    "config interface '6rd'\n\toption proto '6rd'\n\toption peeraddr '192.0.2.7'\n\toption mtu '1280'\n";

// Static: the section "6rd" with its options and the WAN section without iface6rd; dynamic:
// "6rd" with auto 0 and iface6rd on the WAN section. Each modify removes the old tunnel first.
TEST_F(Sixrd, ModifyStopsThenStarts)
{
    struct Case {
        const char* name;  // golden file stem
        const char* before;
        qvtest::Params params;
    } cases[] = {
        {"static", kDynamicBefore, {{"Enable", "true"}, {"X_KOMBEX_COM_Mode", "Static"}}},
        {"dynamic", kStaticBefore, {{"Enable", "true"}, {"X_KOMBEX_COM_Mode", "Dynamic"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The stored setting is disabled, so the "Enabled" answer can only come from the request's
        // own Enable laid over it.
        staticSixrd("false");
        // The old network has the opposite mode. A static start must therefore clear iface6rd from
        // wan1, and a dynamic start must clear proto, peeraddr and mtu from "6rd"; leftovers would
        // show in the golden file.
        writeFile("etc/config/network", c.before);
        qvtest::Outcome o = modify6rd(c.params);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(status(o), "Enabled");
        const qvtest::ReplyObj* st = qvtest::find(o.reply, kStatusObj);
        // An ASSERT, because the pointer is dereferenced next; a missing status object ends the
        // whole test here, the remaining case included.
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->oper, 4u);
        EXPECT_EQ(st->objId, 0u);
        expectGolden(std::string("ipv6_6rd_modify_") + c.name + ".files", qvtest::Fixture::transcript());
    }
}

// INIT: the global switch, the interface's own switch, the WAN connection's IPv6 and the
// values and section the tunnel needs decide whether anything is written.
TEST_F(Sixrd, InitCases)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and receive
        // the fixture as their argument.
        void (*setup)(Sixrd&);
        int result;
        const char* log;
        std::vector<std::string> has;  // empty: network unchanged
    };
    // A switch that is off is no failure and gives 0, while a WAN or a value the tunnel cannot use
    // gives -1; in both groups nothing is committed. Each expected text is one unbroken piece, so
    // it fixes the order of the options too.
    const std::vector<Case> cases = {
        {"static", [](Sixrd& f) { f.staticSixrd(); }, 0, "Creating static 6rd config",
         {"config interface '6rd'\n\toption proto '6rd'\n\toption peeraddr '192.0.2.1'\n"
          "\toption ip6prefix '2001:db8::'\n\toption ip6prefixlen '32'\n\toption ip4prefixlen '0'\n"
          "\toption tunlink 'wan1'\n\toption mtu '1480'\n"}},
        {"empty MTU", [](Sixrd& f) { f.staticSixrd("true", ""); }, 0, nullptr, {"\toption tunlink 'wan1'\n"}},
        {"global IPv6 off",
         [](Sixrd& f) {
             f.set("Device.IPv6.", "Enable", "false");
             f.staticSixrd();
         },
         0, "Global ipv6 is disabled", {}},
        {"interface disabled", [](Sixrd& f) { f.staticSixrd("false"); }, 0, "6rd Interface is not enabled.", {}},
        {"WAN with IPv6",
         [](Sixrd& f) {
             f.set("Device.IP.Interface.3.", "IPv6Enable", "true");
             f.staticSixrd();
         },
         -1, "Sixrd base interface has IPv6 enabled", {}},
        {"unknown WAN connection",
         [](Sixrd& f) {
             // staticSixrd() stores the complete setting with wan1 as its tunnel interface, so a
             // change to one of its parameters has to follow it, or wan1 would replace wan9 again.
             f.staticSixrd();
             f.set("Device.IPv6rd.InterfaceSetting.1.", "TunnelInterface", "wan9");
         },
         -1, "Failed to bring up 6rd interface", {}},
        {"WAN section that is no section name",
         [](Sixrd& f) {
             f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "UciSection", "wan-1");
             f.staticSixrd();
         },
         -1, "Invalid UCI section name [wan-1]", {}},
        {"border relay that is no IPv4 address",
         [](Sixrd& f) {
             f.staticSixrd();
             f.set("Device.IPv6rd.InterfaceSetting.1.", "BorderRelayIPv4Addresses", "relay.example");
         },
         -1, "Invalid 6rd setting [relay.example]", {}},
        {"dynamic without the DHCP check",
         [](Sixrd& f) {
             // INIT accepts dynamic mode over a WAN whose address type is Static and returns 0; a
             // MODIFY with the same combination is refused with -1 in ModifyFailures.
             f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "AddressType", "Static");
             f.staticSixrd();
             f.set("Device.IPv6rd.InterfaceSetting.1.", "X_KOMBEX_COM_Mode", "Dynamic");
         },
         0, nullptr, {"config interface 'wan1'\n\toption iface6rd '6rd'\n", "config interface '6rd'\n\toption auto '0'\n"}},
        {"the last of several settings wins",
         [](Sixrd& f) {
             // Setting 2 carries no mode and no prefix. It still gets the static options, and
             // tunlink directly after peeraddr shows that no prefix option of setting 1 slipped in
             // between.
             f.staticSixrd("false");
             f.db("Device.IPv6rd.InterfaceSetting.2.",
                  {{"Enable", "true"}, {"BorderRelayIPv4Addresses", "192.0.2.9"}, {"TunnelInterface", "wan1"}});
         },
         0, nullptr, {"option peeraddr '192.0.2.9'\n\toption tunlink 'wan1'\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.setup(*this);
        // logOf() returns the log, so the result leaves the lambda through rc; 99 matches no
        // expected result and would expose a call that never ran.
        int rc = 99;
        std::string log = logOf([&] { rc = FN(sl_6rdInit)(); });
        EXPECT_EQ(rc, c.result);
        if (c.log != nullptr) { EXPECT_TRUE(has(log, c.log)) << log; }
        for (const auto& h : c.has) {
            EXPECT_TRUE(has(network(), h)) << network();
        }
        // The list of expected pieces can only prove presence, so the missing mtu line needs its
        // own check.
        if (std::string(c.name) == "empty MTU") { EXPECT_FALSE(has(network(), "mtu")) << network(); }
        if (c.has.empty()) { EXPECT_TRUE(host.uciCommits.empty()) << trace(); }
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
}

// Refused values answer -217 on their parameter before anything is stopped.
TEST_F(Sixrd, ParameterRefusals)
{
    // 33 and 129 lie one above the longest IPv4 and IPv6 prefix lengths. "14a0" starts with
    // digits, so a parser that stops at the first letter would take it as 14.
    struct Case {
        const char* param;
        const char* value;
        const char* message;
    } cases[] = {
        {"X_KOMBEX_COM_MTU", "65535", "Invalid parameter request: Invalid 6rd MTU"},
        {"X_KOMBEX_COM_MTU", "10000", "Invalid parameter request: Invalid 6rd MTU"},
        {"X_KOMBEX_COM_MTU", "14a0", "Invalid parameter request: Invalid 6rd MTU"},
        {"X_KOMBEX_COM_MTU", "-1", "Invalid parameter request: Invalid 6rd MTU"},
        {"IPv4MaskLength", "33", "Invalid parameter request: Invalid IPv4 mask length"},
        {"X_KOMBEX_COM_SixrdPrefixLength", "129", "Invalid parameter request: Invalid 6rd prefix length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + "=" + c.value);
        fresh();
        staticSixrd();
        writeFile("etc/config/network", kStaticBefore);
        qvtest::Outcome o = modify6rd({{"Enable", "true"}, {c.param, c.value}});
        expectRefusal(o, -217, kSetting, c.param, c.message);
        EXPECT_TRUE(host.uciCommits.empty()) << trace();
        EXPECT_EQ(network(), kStaticBefore);
    }
}

// The MTU that fits is written, an empty one writes none.
TEST_F(Sixrd, AcceptedMtu)
{
    for (const char* mtu : {"1480", "0", ""}) {
        SCOPED_TRACE(mtu);
        fresh();
        // The stored MTU is 1280, so a written 1480 or 0 must come from the request. For the empty
        // value, the missing line shows that it replaces the stored one instead of falling back to
        // 1280.
        staticSixrd("true", "1280");
        qvtest::Outcome o = modify6rd({{"X_KOMBEX_COM_MTU", mtu}});
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(status(o), "Enabled");
        std::string sec = section(network(), "config interface '6rd'");
        if (mtu[0] != '\0') {
            EXPECT_TRUE(has(sec, std::string("option mtu '") + mtu + "'")) << sec;
        } else {
            EXPECT_FALSE(has(sec, "mtu")) << sec;
        }
    }
}

// A changed prefix or border relay of an enabled tunnel is checked as the object's error; of a
// disabled tunnel it is taken and the tunnel removed.
TEST_F(Sixrd, PrefixAndRelayOfTheObject)
{
    struct Case {
        qvtest::Params params;
        int result;
        const char* status;  // nullptr: refused
    } cases[] = {
        {{{"Enable", "true"}, {"SPIPv6Prefix", "not-a-prefix"}}, -217, nullptr},
        {{{"Enable", "true"}, {"BorderRelayIPv4Addresses", "2001:db8::1"}}, -217, nullptr},
        {{{"Enable", "false"}, {"SPIPv6Prefix", "not-a-prefix"}}, 0, "Disabled"},
        {{{"SPIPv6Prefix", "2001:db8:1::/48"}}, 0, "Enabled"},
    };
    for (const Case& c : cases) {
        // The parameter under test stands last in each list, after any Enable, so its value names
        // the case.
        SCOPED_TRACE(c.params[c.params.size() - 1].second);
        fresh();
        staticSixrd();
        writeFile("etc/config/network", kStaticBefore);
        qvtest::Outcome o = modify6rd(c.params);
        if (c.status == nullptr) {
            // The error belongs to the object, not to one parameter, so parameter and message are
            // passed empty and the reply's object id is checked instead.
            expectRefusal(o, -217, kSetting, "", "");
            EXPECT_EQ(o.reply[0].objId, 65319u);
            EXPECT_EQ(network(), kStaticBefore);
            continue;
        }
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(status(o), c.status);
        std::string sec = section(network(), "config interface '6rd'");
        if (std::string(c.status) == "Disabled") {
            EXPECT_EQ(sec, "");
        } else {
            // The prefix is written as the request gave it, with its /48. This request has no
            // Enable, so the stored "true" keeps the tunnel on.
            EXPECT_TRUE(has(sec, "option ip6prefix '2001:db8:1::/48'")) << network();
        }
    }
}

// Dynamic mode needs a DHCP WAN connection; refused, the tunnel stays as it was and no status is
// answered. A start that fails answers "Error".
TEST_F(Sixrd, ModifyFailures)
{
    struct Case {
        const char* name;
        void (*setup)(Sixrd&);
        qvtest::Params params;
        int result;
        const char* status;  // nullptr: no status object
        const char* log;
    };
    const std::vector<Case> cases = {
        {"dynamic over a static WAN",
         [](Sixrd& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "AddressType", "Static"); },
         {{"X_KOMBEX_COM_Mode", "Dynamic"}}, -1, nullptr,
         "Dynamic 6RD Tunnel Config: Selected WAN interface donot have DHCP enabled"},
        {"dynamic over an unknown WAN", [](Sixrd&) {}, {{"X_KOMBEX_COM_Mode", "Dynamic"}, {"TunnelInterface", "wan9"}},
         -1, nullptr, "Dynamic 6RD Tunnel Config: Unable to find proto type for the selected WAN interface"},
        {"WAN with IPv6", [](Sixrd& f) { f.set("Device.IP.Interface.3.", "IPv6Enable", "true"); },
         {{"Enable", "true"}}, -1, "Error", "Failed to bring up 6rd interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        staticSixrd();
        // Runs after staticSixrd() so that a case's change is made on top of the complete enabled
        // setting.
        c.setup(*this);
        writeFile("etc/config/network", kStaticBefore);
        qvtest::Outcome o;
        std::string log = logOf([&] { o = modify6rd(c.params); });
        EXPECT_EQ(o.result, c.result);
        EXPECT_TRUE(has(log, c.log)) << log;
        if (c.status == nullptr) {
            // Looks for the object itself, since the point is that no status object is in the
            // reply at all, not that its value is empty.
            EXPECT_EQ(qvtest::find(o.reply, kStatusObj), nullptr);
            EXPECT_EQ(network(), kStaticBefore);
        } else {
            EXPECT_EQ(status(o), c.status);
            // The third case passes the request checks, so the old tunnel is already removed when
            // the start fails on the WAN's IPv6; the earlier section is not put back.
            EXPECT_EQ(section(network(), "config interface '6rd'"), "");  // stopped, not started again
        }
    }
}

}  // namespace
