// Hostile names and values in MODIFY requests over a brought-up gateway, wherever the text would
// reach a command line or a UCI name: each is refused with its log line and nothing else changes;
// a UCI value is written quoted and reads back unchanged.
#include <functional>
#include <string>

#include "mirel.h"
#include "qv_fixture.h"
#include "qvuci.h"

namespace {

using pravex::RequestObject;
using qvtest::has;
using qvtest::Outcome;
using qvtest::Params;

struct Text {
    const char* name;
    std::string text;
};
void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

const Text kTexts[] = {
    {"Semicolon", "eth1;reboot"}, {"Subshell", "$(reboot)"},   {"Backticks", "`id`"},
    {"ClimbsOut", "../.."},       {"Newline", "eth1\nreboot"}, {"Blank", "eth 1"},
    {"Tab", "eth\t1"},            {"Sixteen", "eth1234567890abc"}, {"Empty", ""},
    {"NonAscii", "eth\xc3\xa9\xff"}, {"DeleteCharacter", "eth\x7f"},
};

class Hostile : public qvtest::Fixture, public ::testing::WithParamInterface<Text> {
protected:
    void SetUp() override
    {
        qvtest::Fixture::SetUp();
        bringUp("examples/gateway.json");
        host.notifications.clear();
    }
    const std::string& text() const { return GetParam().text; }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < mirel_stub_journalSize(); i++) {
            std::string l = mirel_stub_journal(i);
            if (l.rfind("spawn: ", 0) == 0) out.push_back(l.substr(7));
        }
        return out;
    }
};

std::string refused(const char* func, const char* form, const std::string& text)
{
    std::string out = std::string("[ERROR] libquorvel{") + func + ", ";
    std::string line = form;
    line.replace(line.find("%s"), 2, text);
    return out + "|" + line;
}

bool logged(const std::string& log, const std::string& expected)
{
    const size_t bar = expected.find('|');
    return has(log, expected.substr(0, bar)) && has(log, expected.substr(bar + 1));
}

bool fineSection(const std::string& t)
{
    return !t.empty() &&
           t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

// The bridge's section reaches "/sbin/ifup <section>" and the UCI writes; the members' change is
// not announced either.
TEST_P(Hostile, BridgeSectionRefusedBeforeAnythingIsWritten)
{
    // A long name of letters and digits names a section well; an empty one is no section at all.
    if (fineSection(text()) || text().empty()) return;
    set("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", "UciSection", text());
    const std::string before = state();
    Outcome out;
    const std::string log = logOf([&] {
        out = request(SL_OP_MODIFY, {{"Device.Bridging.Bridge.1.", VARN_OBJ_MODIFY,
                                      {{"X_KOMBEX_COM_BridgeMembers", "eth0_1,eth0_2,eth0_3"}}}});
    });
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(logged(log, refused("sl_BridgeMod", "Invalid UCI section name [%s]", text()))) << log;
    EXPECT_EQ(state(), before);
}

// The old default WAN's interface reaches "route del default dev <name>": never run with an unfit
// name, and the answer says the removal failed.
TEST_P(Hostile, OldDefaultWanNameNeverReachesTheRouteCommand)
{
    set("Device.IP.Interface.3.", "Name", text());
    set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnectionName", text());
    const size_t ran = commands().size();
    Outcome out;
    const std::string log = logOf([&] {
        out = request(SL_OP_MODIFY,
                      {{"Device.Ethernet.Link.8.", VARN_OBJ_ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
                       {"Device.IP.Interface.9.", VARN_OBJ_ADD,
                        {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.VLANTermination.1."},
                         {"X_KOMBEX_COM_DefaultGateway", "true"}}},
                       {"Device.Ethernet.VLANTermination.1.", VARN_OBJ_ADD,
                        {{"Enable", "true"}, {"VLANID", "7"}, {"TPID", "33024"}, {"LowerLayers", "Device.Ethernet.Link.8."}}},
                       {"Device.DHCPv4.Client.1.", VARN_OBJ_ADD, {{"Enable", "true"}, {"Interface", "Device.IP.Interface.9."}}}},
                      SL_CALLER_WEB);
    });
    const std::vector<std::string> all = commands();
    for (size_t i = ran; i < all.size(); i++) EXPECT_NE(all[i].rfind("route del", 0), 0u) << all[i];
    EXPECT_EQ(out.result, -1) << log;
    EXPECT_TRUE(logged(log, refused("sl_WANAdd", "Invalid interface name [%s]", text()))) << log;
}

// A value set from a request is written quoted and reads back as it was sent (an empty one leaves
// the option out); one with a control character other than tab is refused before anything is written, where it would have
// been dropped from the rewritten section with success answered.
TEST_P(Hostile, PppUserNameIsWrittenQuotedOrRefused)
{
    const std::string before = state();
    Outcome out;
    const std::string log = logOf([&] {
        out = request(SL_OP_MODIFY, {{"Device.PPP.Interface.1.", VARN_OBJ_MODIFY, {{"Username", text()}}}},
                      SL_CALLER_WEB);
    });
    if (text().find_first_of("\n\x7f") != std::string::npos) {
        EXPECT_EQ(out.result, -217) << log;
        EXPECT_TRUE(logged(log, refused("sl_wanModify", "Invalid value of %s", "Device.PPP.Interface.1.Username")))
            << log;
        ASSERT_EQ(out.reply.size(), 1u);
        EXPECT_EQ(out.reply[0].name, "Device.PPP.Interface.1.");
        EXPECT_EQ(state(), before);
        return;
    }
    EXPECT_EQ(out.result, 0) << log;
    qvuci::Package pkg;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::parse(network(), "network", pkg, err)) << err.text() << "\n" << network();
    const qvuci::Section* wan = pkg.section("wan8");
    ASSERT_NE(wan, nullptr) << network();
    const qvuci::Option* user = wan->option("username");
    if (text().empty()) {
        EXPECT_EQ(user, nullptr) << network();
    } else {
        ASSERT_NE(user, nullptr) << network();
        EXPECT_EQ(user->values, std::vector<std::string>{text()}) << network();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Hostile, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<Text>& i) { return std::string(i.param.name); });

}  // namespace
