// Static routes through MODIFY: added, removed, and refused with their error objects.
#include "modify_fixture.h"

namespace {
using namespace modtest;
using qvtest::has;
using qvtest::Outcome;

// Starts from a gateway with the default WAN and several route sections in the network file. A
// section is named after its object's instance: IPv4Forwarding.1 is route1, IPv6Forwarding.1 is
// route6_1. The sections route4 and route6_2 have no database object until numericFlags adds them.
class Routes : public Gateway {
protected:
    void SetUp() override
    {
        Gateway::SetUp();
        defaultWan();
        // Appends to the file as it stands, so the wan1 section from defaultWan stays; route3
        // refers to it.
        writeFile("etc/config/network", network() +
                                            "\n"
                                            "config route 'route1'\n"
                                            "\toption interface 'lan'\n"
                                            "\toption target '10.10.0.0'\n"
                                            "\toption netmask '255.255.0.0'\n"
                                            "\n"
                                            "config route 'route3'\n"
                                            "\toption interface 'wan1'\n"
                                            "\toption target '10.30.0.0'\n"
                                            "\toption netmask '255.255.0.0'\n"
                                            "\n"
                                            "config route6 'route6_1'\n"
                                            "\toption interface 'lan'\n"
                                            "\toption target '2001:db8:9::/48'\n"
                                            "\n"
                                            "config route 'route4'\n"
                                            "\toption interface 'lan'\n"
                                            "\toption target '10.40.0.0'\n"
                                            "\toption netmask '255.255.0.0'\n"
                                            "\n"
                                            "config route6 'route6_2'\n"
                                            "\toption interface 'lan'\n"
                                            "\toption target '2001:db8:8::/48'\n");
        // The number of entries is a count and not the highest instance: IPv4 has 1 and 3, which
        // leaves 2 free for the adds.
        db("Device.Routing.Router.1.", {{"IPv4ForwardingNumberOfEntries", "2"}, {"IPv6ForwardingNumberOfEntries", "1"}});
        db("Device.Routing.Router.1.IPv4Forwarding.1.",
           {{"Enable", "true"}, {"StaticRoute", "true"}, {"DestIPAddress", "10.10.0.0"},
            {"DestSubnetMask", "255.255.0.0"}, {"Interface", "Device.IP.Interface.1."}});
        db("Device.Routing.Router.1.IPv4Forwarding.3.",
           {{"Enable", "true"}, {"StaticRoute", "false"}, {"DestIPAddress", "10.30.0.0"},
            {"DestSubnetMask", "255.255.0.0"}, {"Interface", "Device.IP.Interface.3."}});
        db("Device.Routing.Router.1.IPv6Forwarding.1.",
           {{"Enable", "true"}, {"Origin", "Static"}, {"DestIPPrefix", "2001:db8:9::/48"},
            {"Interface", "Device.IP.Interface.1."}});
    }
    // Static routes stored with "1" rather than "true" or "Static".
    void numericFlags()
    {
        set("Device.Routing.Router.1.", "IPv4ForwardingNumberOfEntries", "3");
        set("Device.Routing.Router.1.", "IPv6ForwardingNumberOfEntries", "2");
        db("Device.Routing.Router.1.IPv4Forwarding.4.",
           {{"Enable", "true"}, {"StaticRoute", "1"}, {"DestIPAddress", "10.40.0.0"},
            {"DestSubnetMask", "255.255.0.0"}, {"Interface", "Device.IP.Interface.1."}});
        db("Device.Routing.Router.1.IPv6Forwarding.2.",
           {{"Enable", "true"}, {"Origin", "1"}, {"DestIPPrefix", "2001:db8:8::/48"},
            {"Interface", "Device.IP.Interface.1."}});
    }
    static RequestObject route(int n, const char* dest, const char* mask, const char* iface)
    {
        return {"Device.Routing.Router.1.IPv4Forwarding." + std::to_string(n) + ".", ADD,
                {{"Enable", "true"},
                 {"DestIPAddress", dest},
                 {"DestSubnetMask", mask},
                 {"GatewayIPAddress", "192.168.1.254"},
                 {"Interface", iface}}};
    }
};

TEST_F(Routes, Added)
{
    Outcome out = request(SL_OP_MODIFY, {route(2, "10.20.0.0", "255.255.0.0", "Device.IP.Interface.1.")});
    ASSERT_EQ(out.result, 0);
    // Searched as one string, so the options must follow each other in this order, and the
    // interface path must have become the section name 'lan'.
    EXPECT_TRUE(has(network(), "config route 'route2'\n\toption interface 'lan'\n\toption target '10.20.0.0'\n"
                               "\toption netmask '255.255.0.0'\n\toption gateway '192.168.1.254'\n"))
        << network();
    // The added object comes back as a modification carrying StaticRoute, and the host's database
    // must show the same value.
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(qvtest::param(&out.reply[0], "StaticRoute"), "true");
    EXPECT_EQ(pravex::findObject(host, "Device.Routing.Router.1.IPv4Forwarding.2.")->param("StaticRoute")->value,
              "true");
    // The list is compared whole: neither the DNS relay's nor the IPv6 LAN's read may show up.
    EXPECT_EQ(services(), std::vector<std::string>{"ripd_modify 0"});
}

TEST_F(Routes, IPv6Added)
{
    // The file already has a route6_2 section with the target 2001:db8:8::/48 but no object for
    // it, so the add has to succeed and leave the new target under that name.
    Outcome out = request(SL_OP_MODIFY, {{"Device.Routing.Router.1.IPv6Forwarding.2.", ADD,
                                          {{"Enable", "true"},
                                           {"DestIPPrefix", "2001:db8:1::/48"},
                                           {"NextHop", "fe80::1"},
                                           {"Interface", "Device.IP.Interface.1."}}}});
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(has(network(), "config route6 'route6_2'\n\toption interface 'lan'\n\toption target "
                               "'2001:db8:1::/48'\n\toption nextHop 'fe80::1'\n"))
        << network();
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(qvtest::param(&out.reply[0], "Origin"), "Static");
}

// Only the routes the database holds as static lose their section.
TEST_F(Routes, Removed)
{
    // The deletes carry no parameters, so whether a route is static has to come from what is
    // stored, not from the request.
    Outcome out = request(SL_OP_MODIFY, {{"Device.Routing.Router.1.IPv4Forwarding.1.", DEL, {}},
                                         {"Device.Routing.Router.1.IPv4Forwarding.3.", DEL, {}},
                                         {"Device.Routing.Router.1.IPv6Forwarding.1.", DEL, {}}});
    ASSERT_EQ(out.result, 0);
    EXPECT_FALSE(has(network(), "route1")) << network();
    EXPECT_FALSE(has(network(), "route6_1")) << network();
    // route3 is stored with StaticRoute "false": its delete succeeds with the others, yet the
    // section stays.
    EXPECT_TRUE(has(network(), "config route 'route3'")) << network();
    EXPECT_EQ(pravex::findObject(host, "Device.Routing.Router.1.IPv4Forwarding.1."), nullptr);
}

TEST_F(Routes, RemovedWhenStoredAsOne)
{
    // Needed before the request: without it the two routes would have no stored flag to read.
    numericFlags();
    Outcome out = request(SL_OP_MODIFY, {{"Device.Routing.Router.1.IPv4Forwarding.4.", DEL, {}},
                                         {"Device.Routing.Router.1.IPv6Forwarding.2.", DEL, {}}});
    ASSERT_EQ(out.result, 0);
    EXPECT_FALSE(has(network(), "route4")) << network();
    EXPECT_FALSE(has(network(), "route6_2")) << network();
    EXPECT_TRUE(has(network(), "config route 'route1'")) << network();
    EXPECT_TRUE(has(network(), "config route6 'route6_1'")) << network();
}

// An empty errParam selects the form of error in which the object itself carries the code and has
// no parameters; errMsg is then not looked at.
struct RouteRefusal {
    const char* name;
    RequestObject route;
    int code;
    const char* errObj;
    const char* errParam;
    const char* errMsg;
};

TEST_F(Routes, Refused)
{
    const RouteRefusal cases[] = {
        {"host bits outside the mask", route(2, "10.20.1.0", "255.255.0.0", "Device.IP.Interface.1."), -217,
         "Device.Routing.Router.1.IPv4Forwarding.", "DestIPAddress",
         "Rejecting as improper combination of Network address and Subnetmask"},
        {"duplicate", route(2, "10.10.0.0", "255.255.0.0", "Device.IP.Interface.1."), -217,
         "Device.Routing.Router.1.IPv4Forwarding.", "DestIPAddress", "Rejecting as duplicate Static Route"},
        {"0.0.0.0 through a WAN", route(2, "0.0.0.0", "0.0.0.0", "Device.IP.Interface.3."), -260,
         "Device.Routing.Router.1.IPv4Forwarding.2.", "", ""},
        {"IPv6 zero network through a WAN",
         {"Device.Routing.Router.1.IPv6Forwarding.2.", ADD,
          {{"DestIPPrefix", "00:00:00:00:00:00:00:00"}, {"Interface", "Device.IP.Interface.3."}}},
         -260, "Device.Routing.Router.1.IPv6Forwarding.2.", "", ""},
    };
    for (const RouteRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so that a change is charged to the case that made it; the
        // cases share one gateway and rely on each refusal leaving it as it was.
        const Snapshot before = snapshot();
        Outcome out = request(SL_OP_MODIFY, {c.route});
        EXPECT_EQ(out.result, c.code);
        expectUnchanged(before);
        ASSERT_EQ(out.reply.size(), 1u);
        const qvtest::ReplyObj& e = out.reply[0];
        EXPECT_EQ(e.name, c.errObj);
        // The reply holds the code as 16 bits without sign: -217 becomes 65536 - 217 = 65319, and
        // -260 becomes 65276.
        const uint32_t code = static_cast<uint16_t>(c.code);
        if (c.errParam[0] == '\0') {
            EXPECT_EQ(e.objId, code);
            EXPECT_TRUE(e.params.empty());
        } else {
            // Has to be fatal, because the lines below index the first parameter.
            ASSERT_EQ(e.params.size(), 1u);
            EXPECT_EQ(e.params[0].first, c.errParam);
            EXPECT_EQ(e.params[0].second, c.errMsg);
            EXPECT_EQ(e.paramIds[0], code);
        }
    }
}

// Each route of a request is written in its own section.
TEST_F(Routes, SeveralInOneRequest)
{
    // A route4 section with this very target is already in the file but without a database object,
    // so the add must not be refused as a duplicate.
    Outcome out = request(SL_OP_MODIFY, {route(4, "10.40.0.0", "255.255.0.0", "Device.IP.Interface.1."),
                                         route(5, "10.50.0.0", "255.255.0.0", "Device.IP.Interface.1.")});
    ASSERT_EQ(out.result, 0);
    EXPECT_TRUE(has(network(), "config route 'route4'\n\toption interface 'lan'\n\toption target '10.40.0.0'\n"))
        << network();
    EXPECT_TRUE(has(network(), "config route 'route5'\n\toption interface 'lan'\n\toption target '10.50.0.0'\n"))
        << network();
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(out.reply[1].oper, MOD);
}

}  // namespace
