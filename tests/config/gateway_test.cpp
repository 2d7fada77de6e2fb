// Gateways from the routing table and from a request, and the MTU of a PPP connection.
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_gateway.h"

namespace {

// Runs the gateway and MTU readers and checks the return code together with the text left in an
// NwCfg. The routing table readers answer from the host database, which router() and fwd4() fill.
// The request readers take an object list, though the IPv4 one also depends on the router's Enable
// in the database. The MTU reader combines the request with a file under sys/class/net and, as a
// fallback, the LAN groups. The record is shared by the calls of a test, so it is cleared where an
// old value could pass for a new one.
class Gateways : public qvtest::Fixture {
protected:
    // The counts are passed in, not derived from the entries, so a test can announce more entries
    // than it writes.
    void router(const char* enable, int v4, int v6)
    {
        db("Device.Routing.Router.1.", {{"Enable", enable},
                                        {"IPv4ForwardingNumberOfEntries", std::to_string(v4)},
                                        {"IPv6ForwardingNumberOfEntries", std::to_string(v6)}});
    }
    // Entries are numbered from 1, and the index becomes part of the object path.
    void fwd4(int i, const char* staticRoute, const char* iface, const char* gw, const char* enable = "true")
    {
        db("Device.Routing.Router.1.IPv4Forwarding." + std::to_string(i) + ".",
           {{"Enable", enable}, {"StaticRoute", staticRoute}, {"Interface", iface}, {"GatewayIPAddress", gw}});
    }
    int gw4(const char* obj) { return sym<decltype(sl_getGatewayIp)>("sl_getGatewayIp")(obj, &cfg); }
    int gw6(const char* obj) { return sym<decltype(sl_getGatewayIPv6IP)>("sl_getGatewayIPv6IP")(obj, &cfg); }
    int cfgGw4(ObjList* l) { return sym<decltype(sl_getConfigGwIp)>("sl_getConfigGwIp")(l, 298, 1, &cfg); }
    int cfgGw6(ObjList* l) { return sym<decltype(sl_getConfigGwIpv6IP)>("sl_getConfigGwIpv6IP")(l, 310, 1, &cfg); }
    int mtu(ObjList* l, const char* base) { return sym<decltype(sl_getConfigMTU)>("sl_getConfigMTU")(l, 85, 1, base, &cfg); }
    // Value-initialised, so a text field that no reader wrote compares equal to "".
    NwCfg cfg{};
};

TEST_F(Gateways, IPv4GatewayFromTheRoutingTable)
{
    // Return code and gateway are checked apart, because finding no gateway is a success with an
    // empty text, while a disabled router or entry is a failure.
    struct Case {
        const char* what;
        const char* routerEnable;
        const char* entryEnable;
        const char* staticRoute;
        const char* gw;
        int rc;
        const char* out;
    } cases[] = {
        {"own route", "true", "true", "false", "10.0.0.1", 0, "10.0.0.1"},
        {"0.0.0.0 ignored", "true", "true", "false", "0.0.0.0", 0, ""},
        {"static route passed over", "true", "true", "true", "10.0.0.1", 0, ""},
        {"entry disabled", "true", "0", "false", "10.0.0.1", -1, ""},
        {"router disabled", "false", "true", "false", "10.0.0.1", -1, ""},
        // A gateway that does not fit the record is a failure, never an empty gateway.
        {"gateway that does not fit", "true", "true", "false", "192.168.100.1000", -1, ""},
    };
    // The gateway of the last row has 16 characters, one more than the longest dotted IPv4
    // address.
    for (const Case& c : cases) {
        host.db.clear();
        router(c.routerEnable, 2, 0);
        // Placed first on purpose: a reader that did not compare the interface would return
        // 10.9.9.9.
        fwd4(1, "false", "Device.IP.Interface.3.", "10.9.9.9");  // another interface's route
        fwd4(2, c.staticRoute, "Device.IP.Interface.2.", c.gw, c.entryEnable);
        cfg = NwCfg{};
        EXPECT_EQ(gw4("Device.IP.Interface.2."), c.rc) << c.what;
        EXPECT_STREQ(cfg.staticip.gateway, c.out) << c.what;
    }
    // No forwarding entry at all.
    host.db.clear();
    router("true", 0, 0);
    cfg = NwCfg{};
    EXPECT_EQ(gw4("Device.IP.Interface.2."), 0);
    EXPECT_STREQ(cfg.staticip.gateway, "");
}

// The first entry of the interface gives the gateway; a count above the entries read walks only
// the entries there are.
TEST_F(Gateways, FirstMatchOfTheEntriesRead)
{
    // Announces nine entries of each kind, while just two of each are written below.
    router("true", 9, 9);
    // The path lacks its final dot and must still match the interface asked for, otherwise the
    // result would be 10.0.0.2. The IPv6 entries have the two spellings in the opposite order.
    fwd4(1, "false", "Device.IP.Interface.2", "10.0.0.1");
    fwd4(2, "false", "Device.IP.Interface.2.", "10.0.0.2");
    db("Device.Routing.Router.1.IPv6Forwarding.1.",
       {{"DestIPPrefix", ""}, {"NextHop", "fe80::1"}, {"Interface", "Device.IP.Interface.2."}});
    db("Device.Routing.Router.1.IPv6Forwarding.2.",
       {{"DestIPPrefix", ""}, {"NextHop", "fe80::2"}, {"Interface", "Device.IP.Interface.2"}});
    std::string log = logOf([&] {
        EXPECT_EQ(gw4("Device.IP.Interface.2."), 0);
        EXPECT_EQ(gw6("Device.IP.Interface.2."), 0);
    });
    EXPECT_STREQ(cfg.staticip.gateway, "10.0.0.1");
    EXPECT_STREQ(cfg.staticip.ip6gw, "fe80::1");
    // Nothing of the interface: every entry read is looked at, and no more.
    log = logOf([&] {
        EXPECT_EQ(gw4("Device.IP.Interface.7."), 0);
        EXPECT_EQ(gw6("Device.IP.Interface.7."), 0);
    });
    // The log holds one such marker for each entry looked at, so counting them gives the length of
    // the walk: two, not the nine announced.
    size_t v4 = 0, v6 = 0;
    for (size_t at = log.find("sStaticRoute:|"); at != std::string::npos; at = log.find("sStaticRoute:|", at + 1)) v4++;
    for (size_t at = log.find("sDestPrefix:|"); at != std::string::npos; at = log.find("sDestPrefix:|", at + 1)) v6++;
    EXPECT_EQ(v4, 2u) << log;
    EXPECT_EQ(v6, 2u) << log;
}

// Entry 1 has the right interface but a prefix, entry 2 no prefix but another interface. Entry 3
// meets both conditions and is taken, although it is disabled and its next hop is no address: this
// reader looks at neither.
TEST_F(Gateways, IPv6GatewayIsTheNextHopOfTheEntryWithoutPrefix)
{
    router("true", 0, 3);
    db("Device.Routing.Router.1.IPv6Forwarding.1.",
       {{"DestIPPrefix", "2001:db8:5::/48"}, {"NextHop", "fe80::5"}, {"Interface", "Device.IP.Interface.2."}});
    db("Device.Routing.Router.1.IPv6Forwarding.2.",
       {{"DestIPPrefix", ""}, {"NextHop", "fe80::9"}, {"Interface", "Device.IP.Interface.3."}});
    db("Device.Routing.Router.1.IPv6Forwarding.3.",
       {{"DestIPPrefix", ""}, {"NextHop", "not-checked"}, {"Interface", "Device.IP.Interface.2."}, {"Enable", "false"}});
    EXPECT_EQ(gw6("Device.IP.Interface.2."), 0);
    EXPECT_STREQ(cfg.staticip.ip6gw, "not-checked");
    cfg = NwCfg{};
    // Without a matching entry the reader succeeds and leaves the gateway empty.
    EXPECT_EQ(gw6("Device.IP.Interface.4."), 0);
    EXPECT_STREQ(cfg.staticip.ip6gw, "");
}

TEST_F(Gateways, GatewaysOfARequest)
{
    // An empty gateway in the request is accepted, while an incomplete one such as "192.0.2" is a
    // failure.
    struct Case {
        const char* what;
        const char* routerEnable;
        const char* fwdEnable;
        const char* gw;
        int rc;
        const char* out;
    } cases[] = {
        {"valid", "true", "true", "192.0.2.1", 0, "192.0.2.1"},
        {"empty", "true", "true", "", 0, ""},
        {"three parts", "true", "true", "192.0.2", -1, ""},
        {"entry disabled in the request", "true", "false", "192.0.2.1", -1, ""},
        {"router disabled", "0", "true", "192.0.2.1", -1, ""},
    };
    for (const Case& c : cases) {
        host.db.clear();
        router(c.routerEnable, 1, 0);
        fwd4(1, "false", "Device.IP.Interface.2.", "");
        ObjList* l = list({{"Device.IP.Interface.2.", 4, {{"Name", "eth1"}}},
                           {"Device.Routing.Router.1.IPv4Forwarding.1.", 4,
                            {{"Enable", c.fwdEnable}, {"GatewayIPAddress", c.gw}}}});
        cfg = NwCfg{};
        EXPECT_EQ(cfgGw4(l), c.rc) << c.what;
        EXPECT_STREQ(cfg.staticip.gateway, c.out) << c.what;
    }

    host.db.clear();
    router("true", 0, 1);
    // The prefix length is cut off: "fe80::1/64" is stored as "fe80::1".
    ObjList* l = list({{"Device.Routing.Router.1.IPv6Forwarding.1.", 4, {{"NextHop", "fe80::1/64"}}}});
    EXPECT_EQ(cfgGw6(l), 0);
    EXPECT_STREQ(cfg.staticip.ip6gw, "fe80::1");
    cfg = NwCfg{};
    l = list({{"Device.Routing.Router.1.IPv6Forwarding.1.", 4, {{"NextHop", "zz::1"}}}});
    EXPECT_EQ(cfgGw6(l), -1);
    EXPECT_STREQ(cfg.staticip.ip6gw, "");
    EXPECT_EQ(qvtest::valueIn(l, 1, "NextHop"), "");  // wiped in the request
    // An empty next hop counts as not given, unlike the malformed one above.
    l = list({{"Device.Routing.Router.1.IPv6Forwarding.1.", 4, {{"NextHop", ""}}}});
    EXPECT_EQ(cfgGw6(l), 0);
}

// The result is the smaller of MaxMRUSize and the base MTU less 8, the PPPoE overhead, but at
// least 64. With a base of 1500 the limit is 1492: a request of 1500 is cut to it, 1400 stays, and
// 40 is raised to 64.
TEST_F(Gateways, MtuFromRequestAndBaseDevice)
{
    struct Case {
        const char* baseMtu;
        const char* mru;  // nullptr: no MaxMRUSize in the request
        const char* out;
    } cases[] = {
        {"1500\n", "", "1492"}, {"1500\n", nullptr, "1492"}, {"1500\n", "1500", "1492"}, {"1500\n", "1400", "1400"},
        {"1500\n", "40", "64"},
        // An implausible base counts as 64; the result never drops below 64.
        {"70000\n", "", "64"},  {"70000\n", "1500", "64"},
    };
    // A base of 70000 counts as 64, and 64 less 8 would be 56, so the lower bound gives 64
    // whatever the request says.
    for (const Case& c : cases) {
        writeFile("sys/class/net/eth9/mtu", c.baseMtu);
        std::vector<pravex::RequestObject> objs = {{"Device.PPP.Interface.1.", 4, {{"Username", "u"}}}};
        // Added only when the row has a value, which keeps a missing parameter apart from an empty
        // one; both must give 1492.
        if (c.mru != nullptr) objs[0].params.push_back({"MaxMRUSize", c.mru});
        cfg = NwCfg{};
        EXPECT_EQ(mtu(list(objs), "eth9"), 0) << c.baseMtu << " " << (c.mru ? c.mru : "-");
        EXPECT_STREQ(cfg.cmn.mtu, c.out) << c.baseMtu << " " << (c.mru ? c.mru : "-");
    }
}

TEST_F(Gateways, MtuFallsBackToTheFirstLinkedLanGroup)
{
    ObjList* l = list({{"Device.PPP.Interface.1.", 4, {{"MaxMRUSize", ""}}}});
    EXPECT_EQ(mtu(l, "nas0"), -1);  // no device, no group
    EXPECT_STREQ(cfg.cmn.mtu, "");

    // The first group is enabled but its link is not, so it has to be passed over; its 9000 would
    // give 8992.
    db("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.", {{"Enable", "true"}, {"LinkEnable", "false"}, {"InterfaceName", "eth8"}});
    db("Device.X_KOMBEX_COM_NwHardware.LANGroup.2.", {{"Enable", "true"}, {"LinkEnable", "true"}, {"InterfaceName", "eth0"}});
    writeFile("sys/class/net/eth8/mtu", "9000\n");
    writeFile("sys/class/net/eth0/mtu", "1400\n");
    EXPECT_EQ(mtu(l, "nas0"), 0);
    // 1400 of eth0 less 8; the empty MaxMRUSize sets no lower value.
    EXPECT_STREQ(cfg.cmn.mtu, "1392");
    cfg = NwCfg{};
    EXPECT_EQ(mtu(l, ""), 0);  // no base device given: the LAN side as well
    EXPECT_STREQ(cfg.cmn.mtu, "1392");
}

// A name that is not allowed is a failure and does not fall back to the LAN group, as an empty
// name or a missing device does.
TEST_F(Gateways, MtuPathIsBuiltOnlyFromAnInterfaceName)
{
    // Files a path built from these names would reach.
    writeFile("etc/mtu", "1500\n");
    writeFile("sys/class/net/eth0/mtu", "1500\n");
    // This group would give a valid MTU, so a result of -1 shows that the fallback was not used.
    db("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.", {{"Enable", "true"}, {"LinkEnable", "true"}, {"InterfaceName", "eth0"}});
    ObjList* l = list({{"Device.PPP.Interface.1.", 4, {{"MaxMRUSize", "1400"}}}});
    // From sys/class/net the first name leads up to etc/mtu, and "eth0/../eth0" leads back to a
    // real device. The row of plain letters has 16 characters, one too many.
    const char* bad[] = {"../../../etc", "..", ".", "eth0/../eth0", "eth0 x", "abcdefghijklmnop", "eth0;reboot"};
    for (const char* name : bad) {
        cfg = NwCfg{};
        // Raises the log level so that the error text reaches the captured output; it is set back
        // before the checks.
        setLog(3, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(mtu(l, name), -1) << name;
        std::string out = cap.stop();
        setLog(1, 1);
        EXPECT_STREQ(cfg.cmn.mtu, "") << name;
        EXPECT_NE(out.find("Unbale to get base interface MTU"), std::string::npos) << out;
    }
    // Fifteen characters of the allowed set pass.
    writeFile("sys/class/net/a.b-c_d@e12345678/mtu", "1500\n");
    // The file exists, so the length alone is the reason for the refusal.
    EXPECT_EQ(mtu(l, "a.b-c_d@e12345678"), -1);  // 17 characters
    writeFile("sys/class/net/a.b-c_d@e123456/mtu", "1500\n");
    EXPECT_EQ(mtu(l, "a.b-c_d@e123456"), 0);
    // The requested 1400 is below 1492 and wins.
    EXPECT_STREQ(cfg.cmn.mtu, "1400");
}

}  // namespace
