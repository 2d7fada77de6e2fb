// Notification senders: for each combination of flags, the exact sequence of DNS relay calls,
// LED switches and notifications, and the parameters of each notification in order.
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_notify_send.h"

namespace {

using qvtest::Params;
using Events = std::vector<std::string>;

// Calls the notification senders with chosen flags and compares the recorded DNS relay calls, LED
// switches and notifications with an expected sequence. SetUp loads the interfaces, bridges and
// ULA prefix that the senders look up, and the up, down and mod helpers fix the arguments that
// rarely change. Tests list their runs as Case rows, which EXPECT_CASES runs one after another on
// the same host, clearing the record between them. The numbers in the event strings are
// notification ids, and parameters are compared in order as well as by value.
class Senders : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        qvtest::Fixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the objects below would be loaded into a fixture that is not ready.
        if (HasFatalFailure()) return;
        // The prefix is stored as /48, while the default LAN notification is expected to carry it
        // as /64.
        db("Device.IP.", {{"ULAPrefix", "fd12:3456:789a::/48"}});
        // The two Status values differ on purpose: a default WAN change to Interface.2 must switch
        // the LED on, and one to Interface.3 must switch it off.
        db("Device.IP.Interface.2.", {{"Name", "eth0"}, {"Status", "Up"}});
        db("Device.IP.Interface.3.", {{"Name", "ptm0"}, {"Status", "Down"}});
        // A bridge can be found by its own name, as with br-lan, or through a member, as with nas0
        // in br-wan. The tests use both ways.
        db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                         {"X_KOMBEX_COM_BridgeMembers", "eth1,eth2"},
                                         {"X_KOMBEX_COM_BridgeType", "1"}});
        db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-wan"},
                                         {"X_KOMBEX_COM_BridgeMembers", "eth10,nas0"},
                                         {"X_KOMBEX_COM_BridgeType", "3"}});
    }

    // Runs an up sender with the notification parameters a NOTIFY request carries.
    int up(const Params& notify, const char* addrType, uint8_t wan, uint8_t def, int32_t vlan = -1)
    {
        // The interface name reaches the sender only through the notify parameters. They stay at
        // the head of what is sent, and the sender adds its own behind them, so the list must live
        // until the call has returned.
        SlData sd{};
        sd.unOps = SL_OP_NOTIFY;
        sd.pxNotifyParams = pravex::buildParamList(notify);
        int rc = sym<decltype(sl_sendConnUpNotification)>("sl_sendConnUpNotification")(
            &sd, "Device.IP.Interface.2.", "IPv4", addrType, "255.255.255.0", "Device.ATM.Link.1.", wan, def, vlan);
        varn_delParam(sd.pxNotifyParams, 4);
        return rc;
    }
    int down(const char* ifname, const char* addrType, uint8_t wan, uint8_t def, int32_t vlan = -1)
    {
        // Unlike the up sender, this one takes connection name, interface and address as
        // arguments, so the request data can stay empty.
        SlData sd{};
        return sym<decltype(sl_sendConnDownNotification)>("sl_sendConnDownNotification")(
            &sd, "wan1", ifname, "Device.IP.Interface.2.", "IPv4", addrType, "10.0.0.2", "255.255.255.0",
            "Device.ATM.Link.1.", wan, def, vlan);
    }
    // The operation is 1 for add, 2 for delete and 4 for modify. Old and new interface names are
    // always nas0 and nas0_1; add and delete report the new one, modify reports both.
    int mod(const char* addrType, uint8_t ipv6, uint8_t skip, int32_t oper, uint8_t link)
    {
        SlData sd{};
        return sym<decltype(sl_sendConnModNotification)>("sl_sendConnModNotification")(
            &sd, nullptr, "wan1", "nas0", "nas0_1", "Device.PTM.Link.1.", "Device.IP.Interface.2.", addrType, 1, ipv6,
            skip, oper, link);
    }
};

// One run of a sender with its expected result. Fewer entries in params than notifications sent
// leaves the remaining ones uncompared.
struct Case {
    const char* name;
    std::function<int()> run;
    int rc;
    Events events;
    std::vector<Params> params;  // of each notification in order; empty: not compared
};

// Uses the fixture members host, timeline and paramsOf, so it works only inside a test of the
// fixture. The first timeline call discards events left by earlier rows; without it they would be
// counted against the next one.
#define EXPECT_CASES(cases)                                                                           \
    for (const Case& c : cases) {                                                                     \
        host.notifications.clear();                                                                   \
        timeline();                                                                                   \
        EXPECT_EQ(c.run(), c.rc) << c.name;                                                           \
        EXPECT_EQ(timeline(), c.events) << c.name;                                                    \
        for (size_t i = 0; i < c.params.size(); i++) EXPECT_EQ(paramsOf(i), c.params[i]) << c.name << " #" << i; \
    }

// Expected for both notifications of a default WAN going down. Tests change copies by position,
// with defconn at index 5, so a reordering here must be followed there.
const Params kDownWan = {{"connname", "wan1"},     {"conn_ifname", "eth0"}, {"conntype", "ATM"},
                         {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "DHCP"}, {"defconn", "1"},
                         {"family", "IPv4"},       {"ipaddr", "10.0.0.2"},  {"subnetmask", "255.255.255.0"}};

TEST_F(Senders, ConnectionDown)
{
    // A bridged connection adds the VLAN id and the bridge found through member nas0. VLAN 0 gives
    // an empty vlanid, and the prefixed address type is sent as plain Bridged.
    const Params bridged = {{"connname", "wan1"},
                            {"conn_ifname", "nas0"},
                            {"conntype", "ATM"},
                            {"mappingobj", "Device.IP.Interface.2."},
                            {"addrtype", "Bridged"},
                            {"vlanid", ""},
                            {"bridge_connname", "br-wan"},
                            {"bridge_members", "eth10,nas0"},
                            {"defconn", "1"},
                            {"family", "IPv4"},
                            {"ipaddr", "10.0.0.2"},
                            {"subnetmask", "255.255.255.0"}};
    Params bridgedVlan = bridged;
    // Index 5 is vlanid and index 8 is defconn in the bridged list.
    bridgedVlan[5].second = "7";
    bridgedVlan[8].second = "0";
    Params notDefault = kDownWan;
    notDefault[5].second = "0";
    // The interface name lo gives the type LOOPBACK, although the link path passed in is an ATM
    // one.
    Params lo = {{"connname", "wan1"},     {"conn_ifname", "lo"}, {"conntype", "LOOPBACK"},
                 {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "Static"}, {"defconn", "0"},
                 {"family", "IPv4"},       {"ipaddr", "10.0.0.2"}, {"subnetmask", "255.255.255.0"}};
    Params lan = {{"connname", "wan1"},     {"conn_ifname", "br-lan"}, {"conntype", "ATM"},
                  {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "Static"}, {"defconn", "1"},
                  {"family", "IPv4"},       {"ipaddr", "10.0.0.2"},    {"subnetmask", "255.255.255.0"}};
    // The bridge notification repeats the LAN parameters and appends the members and type of
    // br-lan.
    Params lanBridge = lan;
    lanBridge.push_back({"BridgeMembers", "eth1,eth2"});
    lanBridge.push_back({"BridgeType", "1"});
    // WAN runs call the DNS relay before they notify, and the default one then switches the LED
    // off and sends a second notification. Bridged WAN runs touch neither relay nor LED. On the
    // LAN side eth3 sends nothing, because it is neither default, loopback nor a bridge.
    const std::vector<Case> cases = {
        {"WAN", [&] { return down("eth0", "DHCP", 1, 0); }, 0, {"dns 74", "notify 74"}, {notDefault}},
        {"default WAN", [&] { return down("eth0", "DHCP", 1, 1); }, 0,
         {"dns 74", "notify 74", "led off", "notify 3"}, {kDownWan, kDownWan}},
        {"bridged default WAN", [&] { return down("nas0", "X_KOMBEX_COM_Bridged", 1, 1, 0); }, 0,
         {"notify 101", "notify 101"}, {bridged, bridged}},
        {"bridged WAN with VLAN", [&] { return down("nas0", "X_KOMBEX_COM_Bridged", 1, 0, 7); }, 0, {"notify 101"},
         {bridgedVlan}},
        {"loopback", [&] { return down("lo", "Static", 0, 0); }, 0, {"notify 96"}, {lo}},
        {"default LAN bridge", [&] { return down("br-lan", "Static", 0, 1); }, 0, {"notify 1", "notify 137"},
         {lan, lanBridge}},
        {"other LAN bridge", [&] { return down("br-lan", "Static", 0, 0); }, 0, {"notify 137"}, {}},
        {"plain LAN", [&] { return down("eth3", "Static", 0, 0); }, 0, {}, {}},
    };
    EXPECT_CASES(cases);
}

TEST_F(Senders, ConnectionUp)
{
    const Params notify = {{"conn_ifname", "eth0"}, {"connname", "wan1"}, {"ipaddr", "10.0.0.2"}};
    // The three notify parameters come first and unchanged, then those the sender works out.
    // X_KOMBEX_COM_PPPoE loses its vendor prefix on the way.
    const Params wanUp = {{"conn_ifname", "eth0"},     {"connname", "wan1"},       {"ipaddr", "10.0.0.2"},
                          {"family", "IPv4"},          {"subnetmask", "255.255.255.0"}, {"conntype", "ATM"},
                          {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "PPPoE"}, {"defconn", "1"}};
    const Params nasUp = {{"conn_ifname", "nas0"}};
    // Only conn_ifname is handed in here, so the list has no connname or ipaddr: the up sender
    // does not fill them in itself.
    const Params bridgedUp = {{"conn_ifname", "nas0"},
                              {"family", "IPv4"},
                              {"subnetmask", "255.255.255.0"},
                              {"conntype", "ATM"},
                              {"mappingobj", "Device.IP.Interface.2."},
                              {"addrtype", "Bridged"},
                              {"vlanid", "12"},
                              {"bridge_connname", "br-wan"},
                              {"bridge_members", "eth10,nas0"},
                              {"defconn", "1"}};
    const Params loUp = {{"conn_ifname", "lo"}, {"family", "IPv4"}, {"subnetmask", "255.255.255.0"},
                         {"conntype", "LOOPBACK"}, {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "Static"},
                         {"defconn", "0"}};
    const Params lanNotify = {{"conn_ifname", "br-lan"}};
    // ULAPrefix closes the list for the default LAN, and the bridge parameters follow it in the
    // second notification.
    Params lanUp = {{"conn_ifname", "br-lan"}, {"family", "IPv4"}, {"subnetmask", "255.255.255.0"},
                    {"conntype", "ATM"}, {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "Static"},
                    {"defconn", "1"}, {"ULAPrefix", "fd12:3456:789a::/64"}};
    Params lanBridgeUp = lanUp;
    lanBridgeUp.push_back({"BridgeMembers", "eth1,eth2"});
    lanBridgeUp.push_back({"BridgeType", "1"});
    Params lanOtherUp = lanUp;
    // Index 6 is defconn. The last entry, ULAPrefix, is then removed because a LAN that is not the
    // default does not send it.
    lanOtherUp[6].second = "0";
    lanOtherUp.pop_back();
    lanOtherUp.push_back({"BridgeMembers", "eth1,eth2"});
    lanOtherUp.push_back({"BridgeType", "1"});
    // For a default WAN the LED goes on between the two notifications, and both carry the same
    // parameters. A bridged default WAN keeps the LED step but skips the DNS relay and sends id
    // 100 twice.
    const std::vector<Case> cases = {
        {"default WAN", [&] { return up(notify, "X_KOMBEX_COM_PPPoE", 1, 1); }, 0,
         {"dns 73", "notify 73", "led on eth0", "notify 2"}, {wanUp, wanUp}},
        {"WAN", [&] { return up(notify, "DHCP", 1, 0); }, 0, {"dns 73", "notify 73"}, {}},
        {"bridged default WAN", [&] { return up(nasUp, "X_KOMBEX_COM_Bridged", 1, 1, 12); }, 0,
         {"notify 100", "led on nas0", "notify 100"}, {bridgedUp, bridgedUp}},
        {"loopback", [&] { return up({{"conn_ifname", "lo"}}, "Static", 0, 0); }, 0, {"notify 95"}, {loUp}},
        {"default LAN bridge", [&] { return up(lanNotify, "Static", 0, 1); }, 0,
         {"dns 0", "notify 0", "notify 136"}, {lanUp, lanBridgeUp}},
        {"other LAN bridge", [&] { return up(lanNotify, "Static", 0, 0); }, 0, {"notify 136"}, {lanOtherUp}},
    };
    EXPECT_CASES(cases);
}

TEST_F(Senders, DefaultLANWithoutValidULAPrefixSendsNone)
{
    // Only the prefix is spoiled, so the relay call and the notification must still happen, with
    // just that one parameter left out.
    pravex::findObject(host, "Device.IP.")->param("ULAPrefix")->value = "not-an-address";
    // The interface eth1 is a member of br-lan but not a bridge itself, so no bridge notification
    // 136 follows.
    EXPECT_EQ(up({{"conn_ifname", "eth1"}}, "Static", 0, 1), 0);
    EXPECT_EQ(timeline(), (Events{"dns 0", "notify 0"}));
    for (const auto& p : paramsOf(0)) EXPECT_NE(p.first, "ULAPrefix");
}

TEST_F(Senders, ConnectionModify)
{
    const Params add = {{"connname", "wan1"},  {"conn_ifname", "nas0_1"},
                        {"default_wan", "1"}, {"conntype", "PTM"},
                        {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "DHCP"}};
    Params addAuto = add;
    // Index 5 is addrtype. The Auto type keeps its vendor prefix, while Bridged and PPPoA are sent
    // without theirs.
    addAuto[5].second = "X_KOMBEX_COM_Auto";
    Params addBridged = add;
    addBridged[5].second = "Bridged";
    const Params modify = {{"connname", "wan1"},        {"old_conn_ifname", "nas0"},
                           {"new_conn_ifname", "nas0_1"}, {"conntype", "PTM"},
                           {"mappingobj", "Device.IP.Interface.2."}, {"addrtype", "PPPoA"}};
    // With IPv6 on, an add sends 55 and then 122. The skip flag drops the 55, and a link that is
    // down drops the 122; skip without IPv6 leaves nothing to send, which still returns 0. A
    // modify with IPv6 repeats id 57 instead of using a second id, and only the delete calls the
    // DNS relay.
    const std::vector<Case> cases = {
        {"add with IPv6", [&] { return mod("DHCP", 1, 0, 1, 1); }, 0, {"notify 55", "notify 122"}, {add, add}},
        {"add, IPv6 part only", [&] { return mod("DHCP", 1, 1, 1, 1); }, 0, {"notify 122"}, {add}},
        {"add with IPv6 on a link that is down", [&] { return mod("DHCP", 1, 0, 1, 0); }, 0, {"notify 55"}, {add}},
        {"add, nothing to send", [&] { return mod("DHCP", 0, 1, 1, 1); }, 0, {}, {}},
        {"automatic address type passes unchanged", [&] { return mod("X_KOMBEX_COM_Auto", 0, 0, 1, 1); }, 0,
         {"notify 55"}, {addAuto}},
        {"bridged add", [&] { return mod("X_KOMBEX_COM_Bridged", 0, 0, 1, 1); }, 0, {"notify 102"}, {addBridged}},
        {"plain Bridged counts as bridged", [&] { return mod("Bridged", 0, 0, 1, 1); }, 0, {"notify 102"}, {}},
        {"delete", [&] { return mod("DHCP", 1, 0, 2, 1); }, 0, {"dns 56", "notify 56", "notify 123"}, {add, add}},
        {"bridged delete", [&] { return mod("X_KOMBEX_COM_Bridged", 0, 0, 2, 1); }, 0, {"notify 103"}, {}},
        {"modify with IPv6", [&] { return mod("X_KOMBEX_COM_PPPoA", 1, 0, 4, 1); }, 0, {"notify 57", "notify 57"},
         {modify, modify}},
    };
    EXPECT_CASES(cases);
}

TEST_F(Senders, SmallSenders)
{
    // The senders are looked up by name in the library, and decltype takes each signature from the
    // header so that a changed declaration shows up at compile time.
    auto vlan = sym<decltype(sl_sendVLANAddRemNotification)>("sl_sendVLANAddRemNotification");
    auto bridge = sym<decltype(sl_sendBridgeModNotification)>("sl_sendBridgeModNotification");
    auto ifdel = sym<decltype(sl_sendIfaceDeleteNotification)>("sl_sendIfaceDeleteNotification");
    auto clone = sym<decltype(sl_sendAddRemMACClonePCERule)>("sl_sendAddRemMACClonePCERule");
    auto defwan = sym<decltype(sl_sendDefWANChangeNotification)>("sl_sendDefWANChangeNotification");
    // The new_wanstatus value is not an argument: it is the Status of the new interface object in
    // the database, here Up for Interface.2.
    const Params change = {{"old_connname", "wan2"},
                           {"old_conn_ifname", "ptm0"},
                           {"old_mappingobj", "Device.IP.Interface.3."},
                           {"new_connname", "wan1"},
                           {"new_conn_ifname", "eth0"},
                           {"new_mappingobj", "Device.IP.Interface.2."},
                           {"new_wanstatus", "Up"}};
    const Params changeDown = {{"old_connname", "wan1"},
                               {"old_conn_ifname", "eth0"},
                               {"old_mappingobj", "Device.IP.Interface.2."},
                               {"new_connname", "wan2"},
                               {"new_conn_ifname", "ptm0"},
                               {"new_mappingobj", "Device.IP.Interface.3."},
                               {"new_wanstatus", "Down"}};
    // A VLAN id of -2000000000 takes eleven characters, which is too long, so the sender returns
    // -1 before anything is sent. Bridge operations 1, 2 and 4 give ids 133, 134 and 135, and for
    // a modify the second argument is the old member list instead of the network. Id 89 serves
    // both the interface delete and the default WAN change, which differ in their parameters.
    const std::vector<Case> cases = {
        {"VLAN added", [&] { return vlan(100, 1, "eth1", "WAN", "ETH"); }, 0, {"notify 114"},
         {{{"iface_name", "eth1"}, {"iface_type", "WAN"}, {"iface_mode", "ETH"}, {"status", "1"},
           {"iface_vlanid", "100"}}}},
        {"VLAN removed", [&] { return vlan(7, 0, "eth2", "", ""); }, 0, {"notify 114"},
         {{{"iface_name", "eth2"}, {"iface_type", ""}, {"iface_mode", ""}, {"status", "0"},
           {"iface_vlanid", "7"}}}},
        {"VLAN id too long to format", [&] { return vlan(-2000000000, 1, "eth1", "WAN", "ETH"); }, -1, {}, {}},
        {"bridge add", [&] { return bridge("lan2", "192.168.2.0", "eth3,eth4", 0, 1); }, 0, {"notify 133"},
         {{{"bridge_connname", "lan2"}, {"bridge_network", "192.168.2.0"}, {"bridge_members", "eth3,eth4"},
           {"default_lan_bridge", "0"}}}},
        {"bridge delete", [&] { return bridge("lan2", "192.168.2.0", "eth3", 1, 2); }, 0, {"notify 134"}, {}},
        {"bridge modify", [&] { return bridge("lan1", "eth1", "eth1,eth2", 1, 4); }, 0, {"notify 135"},
         {{{"bridge_connname", "lan1"}, {"old_bridge_members", "eth1"}, {"new_bridge_members", "eth1,eth2"},
           {"default_lan_bridge", "1"}}}},
        {"interface delete", [&] { return ifdel("eth0.5"); }, 0, {"notify 89"}, {{{"conn_ifname", "eth0.5"}}}},
        {"MAC clone rule", [&] { return clone(0); }, 0, {"notify 157"}, {{{"enable", "0"}}}},
        {"default WAN change to an interface that is up",
         [&] { return defwan("wan2", "ptm0", "Device.IP.Interface.3.", "wan1", "eth0", "Device.IP.Interface.2."); },
         0, {"led on eth0", "notify 89"}, {change}},
        {"default WAN change to an interface that is down",
         [&] { return defwan("wan1", "eth0", "Device.IP.Interface.2.", "wan2", "ptm0", "Device.IP.Interface.3."); },
         0, {"led off", "notify 89"}, {changeDown}},
    };
    EXPECT_CASES(cases);
}

// A send the host refuses: only the interface-delete and MAC-clone senders log it, the senders
// that answer with the send's result pass it on, the others still return 0, nobody retries.
TEST_F(Senders, FailedSend)
{
    // Set once for all rows, so each send in a sequence is refused. Sequences with two
    // notifications must still run to their end, as with 55 and then 122 for the add.
    host.notifyResult = -5;
    // The log has to be opened up before the capture starts, or the failure lines searched for
    // below would not be in the text.
    setLog(7, 2);
    qvtest::StdoutCapture out;
    out.start();
    const std::vector<Case> cases = {
        {"interface delete", [&] { return sym<decltype(sl_sendIfaceDeleteNotification)>("sl_sendIfaceDeleteNotification")("eth9"); },
         -5, {"notify 89"}, {}},
        {"MAC clone rule", [&] { return sym<decltype(sl_sendAddRemMACClonePCERule)>("sl_sendAddRemMACClonePCERule")(1); },
         -5, {"notify 157"}, {}},
        {"bridge", [&] { return sym<decltype(sl_sendBridgeModNotification)>("sl_sendBridgeModNotification")("lan2", "a", "b", 0, 1); },
         -5, {"notify 133"}, {}},
        {"connection add", [&] { return mod("DHCP", 1, 0, 1, 1); }, -5, {"notify 55", "notify 122"}, {}},
        {"VLAN", [&] { return sym<decltype(sl_sendVLANAddRemNotification)>("sl_sendVLANAddRemNotification")(5, 1, "eth1", "", ""); },
         0, {"notify 114"}, {}},
        {"default WAN change",
         [&] { return sym<decltype(sl_sendDefWANChangeNotification)>("sl_sendDefWANChangeNotification")("a", "b", "c", "d", "e", "Device.IP.Interface.3."); },
         0, {"led off", "notify 89"}, {}},
        {"default WAN down", [&] { return down("eth0", "DHCP", 1, 1); }, 0,
         {"dns 74", "notify 74", "led off", "notify 3"}, {}},
        {"default WAN up", [&] { return up({{"conn_ifname", "eth0"}}, "DHCP", 1, 1); }, 0,
         {"dns 73", "notify 73", "led on eth0", "notify 2"}, {}},
    };
    EXPECT_CASES(cases);
    // The capture ends before the text is checked, and the log setting is put back for the tests
    // that follow.
    std::string text = out.stop();
    setLog(1, 1);
    EXPECT_NE(text.find("NOTIFY_IFACE_DELETE Failed for eth9"), std::string::npos) << text;
    EXPECT_NE(text.find("NOTIFY_MACCLONE_PCE_RULE Failed for Enable:1"), std::string::npos) << text;
    size_t failures = 0;
    // Each search begins one character after the last hit, so the loop moves on and counts every
    // line once. Two hits in total show that the other senders stayed silent about the refusal.
    for (size_t at = text.find("Failed for"); at != std::string::npos; at = text.find("Failed for", at + 1)) failures++;
    EXPECT_EQ(failures, 2u) << text;
}

TEST_F(Senders, InfoLineNamesTheNotification)
{
    setLog(7, 2);
    qvtest::StdoutCapture out;
    out.start();
    // VLAN id 0 on bridged nas0 gives the single notification 101, so one info line is expected
    // from this call.
    down("nas0", "X_KOMBEX_COM_Bridged", 1, 0, 0);
    // A default LAN on br-lan sends ids 0 and 136, and each must have its own line.
    up({{"conn_ifname", "br-lan"}}, "Static", 0, 1);
    std::string text = out.stop();
    setLog(1, 1);
    // The line is compared to the character: the bridged WAN form has no space after the closing
    // bracket, while the two LAN forms below do.
    EXPECT_NE(text.find("-------------- [NW SL]: Sent NOTIFY_BRIDGED_WAN_DOWN [Id:101 Name:nas0]-----------"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("-------------- [NW SL]: Sent NOTIFY_DEFAULT_LAN_UP [Id:0 Name:br-lan] -----------"),
              std::string::npos);
    EXPECT_NE(text.find("-------------- [NW SL]: Sent NOTIFY_BRIDGE_UP [Id:136 Name:br-lan] -----------"),
              std::string::npos);
}

}  // namespace
