// Hostile names in notifications over a brought-up gateway, wherever the text would reach a
// command line, a file path, a file's lines or a UCI name: each is refused with its log line and
// nothing else changes (files, system journal, notifications, database).
#include <functional>
#include <string>

#include "qv_fixture.h"

namespace {

using qvtest::Outcome;
using qvtest::Params;
using qvtest::has;

struct Text {
    const char* name;
    std::string text;
};

const Text kTexts[] = {
    {"Semicolon", "eth1;reboot"}, {"Subshell", "$(reboot)"},   {"Backticks", "`id`"},
    {"ClimbsOut", "../.."},       {"Newline", "eth1\nreboot"}, {"Blank", "eth 1"},
    {"Tab", "eth\t1"},            {"Sixteen", "eth1234567890abc"}, {"Empty", ""},
    {"NonAscii", "eth\xc3\xa9\xff"},
};

class HostileNotify;

struct Entry {
    const char* name;
    // Puts the text where the notification finds it in the database (nothing for most).
    std::function<void(HostileNotify&, const std::string&)> place;
    uint32_t id;
    std::function<Params(const std::string&)> params;
    const char* func;     // the function that refuses
    const char* refusal;  // its ERROR line, "%s" for the text
    int result;
    std::vector<uint32_t> sent;  // notifications that go out before the refusal
};

class HostileNotify : public qvtest::Fixture, public ::testing::WithParamInterface<std::tuple<Entry, Text>> {
public:
    void put(const std::string& path, const std::string& name, const std::string& v) { set(path, name, v); }
};

std::string refusal(const char* form, const std::string& text)
{
    std::string out = form;
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, text);
    return out;
}

bool fineSection(const Entry& e, const std::string& text)
{
    return has(e.refusal, "section") && !text.empty() &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

// The state without its notifications, which each case compares by id.
std::string withoutNotifications(std::string s)
{
    const size_t from = s.find("== notifications\n"), to = s.find("== database\n");
    return s.erase(from, to - from);
}

TEST_P(HostileNotify, RefusedAndNothingChanges)
{
    const Entry& e = std::get<0>(GetParam());
    const std::string& text = std::get<1>(GetParam()).text;
    bringUp("examples/gateway.json");
    if (e.place) e.place(*this, text);
    host.notifications.clear();
    const std::string before = state();
    Outcome out;
    const std::string log = logOf([&] { out = notify(e.id, e.params(text)); });
    EXPECT_EQ(out.result, e.result) << log;
    EXPECT_TRUE(has(log, std::string("[ERROR] libquorvel{") + e.func + ", ")) << log;
    // A long name of letters and digits is a fine section name, refused later as unknown.
    EXPECT_EQ(has(log, refusal(e.refusal, text)), !fineSection(e, text)) << log;
    EXPECT_EQ(withoutNotifications(state()), withoutNotifications(before));
    EXPECT_EQ(notifyIds(), e.sent);
}

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }
void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

const Entry kEntries[] = {
    // The group's name becomes UCI sections, device names and a MAC pool key.
    {"RegisteredWan", nullptr, 13,
     [](const std::string& t) {
         return Params{{"Type", "WAN"}, {"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"}, {"Ifname", t},
                       {"L1ObjectName", "Device.Ethernet.Interface.6."}, {"MACVLAN", "false"}, {"Bond", "false"},
                       {"Protos", "DHCP"}};
     },
     "sl_handleIfaceRegistration", "Invalid interface name [%s]", 0, {}},
    {"RegisteredLan", nullptr, 13,
     [](const std::string& t) {
         return Params{{"Type", "LAN"}, {"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"}, {"Ifname", t},
                       {"L1ObjectName", "Device.Ethernet.Interface.4."}, {"Bond", "false"}};
     },
     "sl_handleIfaceRegistration", "Invalid interface name [%s]", 0, {}},
    // The connection's interface names /sys/class/net/<name>/mtu.
    {"AddressOnPpp",
     [](HostileNotify& f, const std::string& t) {
         f.put("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", "ConnectionName", t);
         f.put("Device.IP.Interface.8.", "Name", t);
         f.put("Device.PPP.Interface.1.", "Name", t);
     },
     70, [](const std::string& t) { return Params{{"conn_ifname", t}, {"connname", "wan8"}, {"ipaddr", "203.0.113.5"},
                                                  {"prefix", "32"}, {"nexthop", "203.0.113.1"}}; },
     "sl_handleIfaceIpaddrAdd", "Invalid interface name [%s]", -1, {73}},
    // The new default WAN's interface becomes a UCI section name and a MAC pool key.
    {"MacSwap", nullptr, 156, [](const std::string& t) { return Params{{"new_def_wan", t}, {"old_def_wan", "eth1"}}; },
     "sl_updateMACAddress", "Invalid interface name [%s]", -1, {}},
    // The member's connection name is a UCI section.
    {"MwanMember", nullptr, 127,
     [](const std::string& t) {
         return Params{{"conn_name", t}, {"mwan_id", "1"}, {"member_id", "1"}, {"policy", "failover"}, {"oper", "1"}};
     },
     "sl_handleSingleMWANInfo", "Invalid UCI section name [%s]", -1, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, HostileNotify, ::testing::Combine(::testing::ValuesIn(kEntries), ::testing::ValuesIn(kTexts)),
                         [](const ::testing::TestParamInfo<std::tuple<Entry, Text>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

}  // namespace
