// Static IPv4 and IPv6 routes: checks, interface mapping and the route sections written.
#include <cstring>
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_routes.h"

namespace {

// Drives the static route functions with request lists and checks the return code, the caller's
// name buffer, the list itself and what lands in the network configuration. SetUp stores two
// interfaces, their connections and one IPv4 route; each test then builds a list with route4,
// route6 or list and passes it through configure or configure6 together with the name of the entry
// meant. On the way an interface is followed from object to name to connection to UCI section. The
// database, the configuration file and the host's call trace are shared by the calls within a
// test, so later expectations build on earlier calls.
const char kFwd3[] = "Device.Routing.Router.1.IPv4Forwarding.3.";

// Both the list and the name buffer are outputs as well as inputs: a call may rewrite the entry's
// Interface value to an object path, and an IPv4 refusal with -217 replaces the name with a
// message. Tests therefore look at both after the call.
class Routes : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base preparation has to be called
        // explicitly, and before the first row is stored.
        Fixture::SetUp();
        db("Device.IP.Interface.1.", {{"Name", "br-lan"}});
        db("Device.IP.Interface.2.", {{"Name", "eth1"}});
        // ConnectionName ties a connection to an interface's Name, and UciSection is what a route
        // finally names. Device.IP.Interface.1. has the name br-lan, which matches this
        // connection, so its routes are written with interface 'lan'; Interface.2. goes through
        // eth1 to 'wan1' in the same way.
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", {{"ConnectionName", "br-lan"}, {"UciSection", "lan"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", {{"ConnectionName", "eth1"}, {"UciSection", "wan1"}});
        db("Device.Routing.Router.1.", {{"Enable", "true"}});
        db(kFwd3, {{"StaticRoute", "true"},
                   {"DestIPAddress", "192.168.10.0"},
                   {"DestSubnetMask", "255.255.255.0"},
                   {"GatewayIPAddress", "192.168.1.254"},
                   {"Interface", "Device.IP.Interface.1."}});
    }
    // Builds a list with a single IPv4 entry. A null iface leaves the Interface parameter out
    // altogether, which is a different request from one with an empty value.
    ObjList* route4(const std::string& name, const char* dest, const char* mask, const char* gw, const char* iface)
    {
        pravex::RequestObject o{name, 4, {{"DestIPAddress", dest}, {"DestSubnetMask", mask}, {"GatewayIPAddress", gw}}};
        if (iface != nullptr) o.params.push_back({"Interface", iface});
        return list({o});
    }
    ObjList* route6(const std::string& name, const char* prefix, const char* hop, const char* iface)
    {
        return list({{name, 4, {{"DestIPPrefix", prefix}, {"NextHop", hop}, {"Interface", iface}}}});
    }
    // Taking the buffer as a reference to an array keeps sizeof name at 256; with a plain pointer
    // it would be the size of the pointer, and the callee would be told the wrong capacity. The op
    // value 1 writes the route and 0 deletes it. The function is fetched by its symbol name, while
    // decltype takes its type from the header.
    int configure(ObjList* l, char (&name)[256], uint32_t op)
    {
        return sym<decltype(sl_configureStaticRouting)>("sl_configureStaticRouting")(l, name, sizeof name, op);
    }
    int configure6(ObjList* l, char (&name)[256], uint32_t op)
    {
        return sym<decltype(sl_configureStaticIPv6Routing)>("sl_configureStaticIPv6Routing")(l, name, sizeof name, op);
    }
};

// Fills the in/out buffer afresh. snprintf ends the text with a zero and cuts it at 255 characters
// if need be.
void setName(char (&buf)[256], const std::string& s) { snprintf(buf, sizeof buf, "%s", s.c_str()); }

// The duplicate check has to leave out the stored entry that carries the same object name as the
// request. Otherwise entry 3 would match itself and no stored route could be written again at
// start-up.
TEST_F(Routes, StoredRouteIsReplayedAndItsEntryIsNoDuplicate)
{
    char name[256];
    setName(name, kFwd3);
    // At start-up the stored entry comes back as a copy of itself.
    ObjList* l = route4(kFwd3, "192.168.10.0", "255.255.255.0", "192.168.1.254", "Device.IP.Interface.1.");
    EXPECT_EQ(configure(l, name, 1), 0);
    EXPECT_STREQ(name, kFwd3);
    expectGolden("route_replay.txt", transcript());

    // Changing only its gateway is no duplicate either.
    l = route4(kFwd3, "192.168.10.0", "255.255.255.0", "192.168.1.253", "Device.IP.Interface.1.");
    // The name buffer is still usable here because a successful call leaves it as it was, which
    // the check after the first call established.
    EXPECT_EQ(configure(l, name, 1), 0);
    EXPECT_NE(network().find("option gateway '192.168.1.253'"), std::string::npos) << network();
}

// A refusal writes nothing to UCI. An interface named by its name has already been mapped to its
// object in the caller's list when a later check refuses the route; a value that fails its own
// check stops the call before the mapping.
TEST_F(Routes, RefusalsWriteNothing)
{
    struct Case {
        const char* what;
        const char* obj;
        const char* dest;
        const char* mask;
        const char* gw;
        const char* iface;
        int rc;
        const char* nameAfter;             // nullptr: unchanged
        const char* ifaceAfter = nullptr;  // nullptr: unchanged
    } cases[] = {
        {"duplicate of another entry", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.10.0", "255.255.255.0",
         "192.168.1.1", "Device.IP.Interface.1.", -217, "Rejecting as duplicate Static Route"},
        {"host bits", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.10.1", "255.255.255.0", "192.168.1.1",
         "Device.IP.Interface.1.", -217, "Rejecting as improper combination of Network address and Subnetmask"},
        {"0.0.0.0 on a WAN", "Device.Routing.Router.1.IPv4Forwarding.4.", "0.0.0.0", "0.0.0.0", "192.0.2.1",
         "Device.IP.Interface.2.", -260, nullptr},
        {"0.0.0.0 on a WAN by name", "Device.Routing.Router.1.IPv4Forwarding.4.", "0.0.0.0", "0.0.0.0", "192.0.2.1",
         "eth1", -260, nullptr, "Device.IP.Interface.2."},
        {"duplicate by name", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.10.0", "255.255.255.0",
         "192.168.1.1", "br-lan", -217, "Rejecting as duplicate Static Route", "Device.IP.Interface.1."},
        {"host bits by name", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.10.1", "255.255.255.0",
         "192.168.1.1", "eth1", -217, "Rejecting as improper combination of Network address and Subnetmask",
         "Device.IP.Interface.2."},
        {"0.0.0.0 without interface", "Device.Routing.Router.1.IPv4Forwarding.4.", "0.0.0.0", "0.0.0.0", "192.0.2.1",
         nullptr, -260, nullptr},
        {"bad destination", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.20", "255.255.255.0", "192.168.1.1",
         "eth1", -1, nullptr},
        {"bad mask", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.20.0", "255.255.255.x", "192.168.1.1",
         "eth1", -1, nullptr},
        {"bad gateway", "Device.Routing.Router.1.IPv4Forwarding.4.", "192.168.20.0", "255.255.255.0", "gw", "eth1", -1,
         nullptr},
        {"not an IPv4 entry", "Device.Routing.Router.1.IPv6Forwarding.4.", "192.168.20.0", "255.255.255.0",
         "192.168.1.1", "eth1", -1, nullptr},
        {"no instance", "Device.Routing.Router.1.IPv4Forwarding.", "192.168.20.0", "255.255.255.0", "192.168.1.1",
         "eth1", -1, nullptr},
        {"instance that is no section name", "Device.Routing.Router.1.IPv4Forwarding.6_7.", "192.168.20.0",
         "255.255.255.0", "192.168.1.1", "eth1", -1, nullptr},
    };
    for (const Case& c : cases) {
        char name[256];
        // The name must be set again for each case, since a -217 refusal has overwritten it with
        // its message.
        setName(name, c.obj);
        // The list holds the entry asked for (a name of another table gets an entry of this one).
        const char* entry = strstr(c.obj, "IPv4Forwarding.") != nullptr ? c.obj : kFwd3;
        // The list is new for each case too, because the call may have rewritten the Interface
        // value of the previous one.
        ObjList* l = route4(entry, c.dest, c.mask, c.gw, c.iface);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(configure(l, name, 1), c.rc) << c.what;
        std::string out = cap.stop();
        EXPECT_STREQ(name, c.nameAfter != nullptr ? c.nameAfter : c.obj) << c.what;
        // Neither the trace nor the file is reset between cases, so an empty result here also
        // vouches for the cases before it.
        EXPECT_EQ(trace(), "") << c.what;
        EXPECT_EQ(network(), "") << c.what;
        // Without an interface argument the entry has no Interface parameter to compare. Otherwise
        // index 1 reaches the only entry of the list.
        if (c.iface != nullptr) {
            EXPECT_EQ(qvtest::valueIn(l, 1, "Interface"), c.ifaceAfter != nullptr ? c.ifaceAfter : c.iface) << c.what;
        }
        // The console message is expected just for the name from the other table. The name without
        // an instance still contains "IPv4Forwarding." and so is not held to it.
        if (strstr(c.obj, "IPv4Forwarding.") == nullptr) {
            EXPECT_NE(out.find("Unable to get IPv4Forwarding Index from"), std::string::npos) << out;
        }
    }
}

TEST_F(Routes, LanBridgeTakesTheDefaultNetworkAndNamesAreRewrittenToObjects)
{
    char name[256];
    setName(name, "Device.Routing.Router.1.IPv4Forwarding.5.");
    ObjList* l = route4(name, "0.0.0.0", "255.255.0.0", "192.168.1.254", "br-lan");
    EXPECT_EQ(configure(l, name, 1), 0);
    EXPECT_EQ(qvtest::valueIn(l, 1, "Interface"), "Device.IP.Interface.1.");

    // A name that matches no connection: written without "interface", and left as it was.
    setName(name, "Device.Routing.Router.1.IPv4Forwarding.6.");
    l = route4(name, "10.1.0.0", "255.255.0.0", "192.168.1.254", "nosuch0");
    EXPECT_EQ(configure(l, name, 1), 0);
    EXPECT_EQ(qvtest::valueIn(l, 1, "Interface"), "nosuch0");

    // Through a WAN named by its object.
    setName(name, "Device.Routing.Router.1.IPv4Forwarding.7.");
    l = route4(name, "10.2.0.0", "255.255.0.0", "192.0.2.1", "Device.IP.Interface.2.");
    EXPECT_EQ(configure(l, name, 1), 0);
    expectGolden("route_mapping.txt", transcript());
}

// A request that adds several routes hands its whole list for each of them: every route is read
// from its own entry, never from the others.
TEST_F(Routes, EachRouteIsReadFromItsOwnEntry)
{
    const char* kFwd4 = "Device.Routing.Router.1.IPv4Forwarding.4.";
    const char* kFwd5 = "Device.Routing.Router.1.IPv4Forwarding.5.";
    ObjList* l = list({{kFwd4, 1,
                        {{"DestIPAddress", "10.4.0.0"}, {"DestSubnetMask", "255.255.0.0"},
                         {"GatewayIPAddress", "192.0.2.4"}, {"Interface", "Device.IP.Interface.2."}}},
                       {kFwd5, 1,
                        {{"DestIPAddress", "10.5.5.0"}, {"DestSubnetMask", "255.255.255.0"},
                         {"GatewayIPAddress", "192.168.1.5"}, {"Interface", "Device.IP.Interface.1."}}}});
    // The same list goes in twice and only the name changes, so the name alone selects the entry.
    // The two entries differ in target, mask, gateway and interface, which makes any mix-up
    // visible in the file.
    for (const char* entry : {kFwd4, kFwd5}) {
        char name[256];
        setName(name, entry);
        EXPECT_EQ(configure(l, name, 1), 0) << entry;
    }
    const char* k6a = "Device.Routing.Router.1.IPv6Forwarding.1.";
    const char* k6b = "Device.Routing.Router.1.IPv6Forwarding.2.";
    ObjList* l6 = list({{k6a, 1, {{"DestIPPrefix", "2001:db8:a::/48"}, {"NextHop", "fe80::a"},
                                  {"Interface", "Device.IP.Interface.2."}}},
                        {k6b, 1, {{"DestIPPrefix", "2001:db8:b::/48"}, {"NextHop", "fe80::b"},
                                  {"Interface", "Device.IP.Interface.1."}}}});
    for (const char* entry : {k6a, k6b}) {
        char name[256];
        setName(name, entry);
        EXPECT_EQ(configure6(l6, name, 1), 0) << entry;
    }
    // The whole file is compared, so a stray section or option fails too. Section names come from
    // the instance number: IPv4Forwarding.4. becomes 'route4' and IPv6Forwarding.1. becomes
    // 'route6_1'. The interface options are UCI sections, 'wan1' and 'lan', not the object paths
    // of the request.
    EXPECT_EQ(network(),
              "config route 'route4'\n\toption interface 'wan1'\n\toption target '10.4.0.0'\n"
              "\toption netmask '255.255.0.0'\n\toption gateway '192.0.2.4'\n\toption rps '0'\n\toption xps '0'\n\n"
              "config route 'route5'\n\toption interface 'lan'\n\toption target '10.5.5.0'\n"
              "\toption netmask '255.255.255.0'\n\toption gateway '192.168.1.5'\n\toption rps '0'\n"
              "\toption xps '0'\n\n"
              "config route6 'route6_1'\n\toption interface 'wan1'\n\toption target '2001:db8:a::/48'\n"
              "\toption nextHop 'fe80::a'\n\toption rps '0'\n\toption xps '0'\n\n"
              "config route6 'route6_2'\n\toption interface 'lan'\n\toption target '2001:db8:b::/48'\n"
              "\toption nextHop 'fe80::b'\n\toption rps '0'\n\toption xps '0'\n");
}

// Every bridge whose name begins with "br-lan" is a LAN: a route over br-lan1 leaves through the
// section of that LAN connection and may reach 0.0.0.0.
TEST_F(Routes, RoutesOverAFurtherLanBridge)
{
    // Interface and connection are both needed: the first lets the name br-lan1 be mapped to an
    // object, the second supplies the section 'lan1'.
    db("Device.IP.Interface.3.", {{"Name", "br-lan1"}});
    db("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", {{"ConnectionName", "br-lan1"}, {"UciSection", "lan1"}});
    char name[256];
    setName(name, "Device.Routing.Router.1.IPv4Forwarding.8.");
    ObjList* l = route4(name, "0.0.0.0", "0.0.0.0", "192.168.2.254", "br-lan1");
    EXPECT_EQ(configure(l, name, 1), 0);
    EXPECT_EQ(qvtest::valueIn(l, 1, "Interface"), "Device.IP.Interface.3.");
    setName(name, "Device.Routing.Router.1.IPv6Forwarding.8.");
    EXPECT_EQ(configure6(route6(name, "00:00:00:00:00:00:00:00", "fe80::8", "Device.IP.Interface.3."), name, 1), 0);
    const std::string net = network();
    EXPECT_NE(net.find("config route 'route8'\n\toption interface 'lan1'\n\toption target '0.0.0.0'\n"),
              std::string::npos)
        << net;
    EXPECT_NE(net.find("config route6 'route6_8'\n\toption interface 'lan1'\n"), std::string::npos) << net;
}

// When the stored routes cannot be read for the duplicate check, the route counts as a duplicate.
TEST_F(Routes, UnreadableStoredRoutesCountAsDuplicate)
{
    char name[256];
    setName(name, "Device.Routing.Router.1.IPv4Forwarding.9.");
    ObjList* l = route4(name, "10.9.0.0", "255.255.0.0", "192.0.2.9", nullptr);
    int rc = 0;
    std::string log = logOf([&] {
        varn_failAfter(0);  // the check's list is the call's first allocation
        rc = configure(l, name, 1);
        // Allocation failures are switched off again inside the lambda, before the log and the
        // trace are examined.
        varn_failAfter(-1);
    }, 3);
    EXPECT_EQ(rc, -217);
    EXPECT_STREQ(name, "Rejecting as duplicate Static Route");
    EXPECT_TRUE(qvtest::has(log, "VARN_CREATE_OBJ() Failed")) << log;
    EXPECT_EQ(trace(), "");
}

// With op 0 the call succeeds although "not-an-address" as a destination would give -1 with op 1.
// A stored route can thus be removed whatever its values are.
TEST_F(Routes, DeleteChecksNothing)
{
    // The 'lan' section stands beside the route so that the transcript also shows how a
    // neighbouring section fares.
    writeFile("etc/config/network", "config route 'route3'\n\toption target '192.168.10.0'\n\n"
                                    "config interface 'lan'\n\toption proto 'static'\n");
    char name[256];
    setName(name, kFwd3);
    ObjList* l = route4(kFwd3, "not-an-address", "", "", nullptr);
    EXPECT_EQ(configure(l, name, 0), 0);
    expectGolden("route_delete.txt", transcript());
}

// The refusal on a WAN depends on the spelling: 00:00:00:00:00:00:00:00 gives -260 over
// Interface.2., while ::/0 is accepted over the same interface. Unlike the IPv4 function, none of
// these refusals puts a message into the name buffer.
TEST_F(Routes, IPv6Routes)
{
    struct Case {
        const char* obj;
        const char* prefix;
        const char* iface;
        int rc;
    } cases[] = {
        {"Device.Routing.Router.1.IPv6Forwarding.1.", "00:00:00:00:00:00:00:00", "Device.IP.Interface.2.", -260},
        {"Device.Routing.Router.1.IPv6Forwarding.2.", "00:00:00:00:00:00:00:00", "br-lan", 0},
        {"Device.Routing.Router.1.IPv6Forwarding.3.", "::/0", "Device.IP.Interface.2.", 0},
        // Same target again: no duplicate check for IPv6.
        {"Device.Routing.Router.1.IPv6Forwarding.4.", "::/0", "eth1", 0},
        {"Device.Routing.Router.1.IPv4Forwarding.4.", "::/0", "eth1", -1},
        // Mapped before the refusal: the caller's entry names its interface by object.
        {"Device.Routing.Router.1.IPv6Forwarding.5.", "00:00:00:00:00:00:00:00", "eth1", -260},
    };
    // The lists are kept by case position, so the indexes 3, 4 and 5 used after the loop refer to
    // rows of the table. A row inserted earlier shifts them.
    std::vector<ObjList*> lists;
    for (const Case& c : cases) {
        char name[256];
        setName(name, c.obj);
        // The list holds the entry asked for (a name of another table gets an entry of this one).
        const char* entry =
            strstr(c.obj, "IPv6Forwarding.") != nullptr ? c.obj : "Device.Routing.Router.1.IPv6Forwarding.9.";
        ObjList* l = route6(entry, c.prefix, "fe80::1", c.iface);
        lists.push_back(l);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(configure6(l, name, 1), c.rc) << c.obj;
        std::string out = cap.stop();
        EXPECT_STREQ(name, c.obj);
        if (c.rc == -1) {
            EXPECT_NE(out.find("Unable to get IPv6Forwarding Index from"), std::string::npos) << out;
        }
    }
    EXPECT_EQ(qvtest::valueIn(lists[3], 1, "Interface"), "Device.IP.Interface.2.");
    EXPECT_EQ(qvtest::valueIn(lists[4], 1, "Interface"), "eth1");  // refused before the mapping
    EXPECT_EQ(qvtest::valueIn(lists[5], 1, "Interface"), "Device.IP.Interface.2.");
    expectGolden("route6.txt", transcript());
}

// IPv4Forwarding.67 and IPv6Forwarding.7 get sections of their own: one neither replaces nor
// deletes the other, and the file stays loadable.
TEST_F(Routes, IPv4AndIPv6RouteNamesNeverMeet)
{
    // The underscore keeps the names apart. Without it IPv6 instance 7 would become "route6" plus
    // "7", the same text as "route" plus "67" for IPv4 instance 67.
    char v4[256];
    char v6[256];
    setName(v4, "Device.Routing.Router.1.IPv4Forwarding.67.");
    setName(v6, "Device.Routing.Router.1.IPv6Forwarding.7.");
    EXPECT_EQ(configure(route4(v4, "10.67.0.0", "255.255.0.0", "192.0.2.1", "eth1"), v4, 1), 0);
    EXPECT_EQ(configure6(route6(v6, "2001:db8:7::/48", "fe80::7", "eth1"), v6, 1), 0);
    EXPECT_EQ(host.uciCommits.back().result, 0);
    std::string both = network();
    EXPECT_NE(both.find("config route 'route67'"), std::string::npos) << both;
    EXPECT_NE(both.find("config route6 'route6_7'"), std::string::npos) << both;

    // Empty values are enough for a delete, because the section to remove follows from the object
    // name.
    EXPECT_EQ(configure6(route6(v6, "", "", ""), v6, 0), 0);
    EXPECT_NE(network().find("config route 'route67'"), std::string::npos) << network();
    // The blank after route6 matters: it matches the section type in "config route6 '...'" but not
    // the IPv4 section name 'route67', which has to be there still.
    EXPECT_EQ(network().find("route6 "), std::string::npos) << network();

    // The IPv6 route is written again so that the delete can be tried in the other direction, with
    // the IPv4 section going and 'route6_7' staying.
    EXPECT_EQ(configure6(route6(v6, "2001:db8:7::/48", "fe80::7", "eth1"), v6, 1), 0);
    EXPECT_EQ(configure(route4(v4, "", "", "", nullptr), v4, 0), 0);
    EXPECT_EQ(network().find("'route67'"), std::string::npos) << network();
    EXPECT_NE(network().find("config route6 'route6_7'"), std::string::npos) << network();
    for (const auto& c : host.uciCommits) EXPECT_EQ(c.result, 0);
}

// These functions take the section name and the UCI interface directly, without an object path or
// a request list. Any name will do, as 'routeUPnP' shows, and an empty gateway is accepted. The
// deleter gets the section name of the IPv6 route written just before it.
TEST_F(Routes, PlainWriterAndDeleter)
{
    using SetFn = decltype(sl_setStaticRoute);
    EXPECT_EQ(sym<SetFn>("sl_setStaticRoute")("routeUPnP", "lan", "239.255.255.0", "255.255.255.0", "192.168.1.1", 1), 0);
    EXPECT_EQ(sym<SetFn>("sl_setStaticRoute")("routeOff", "lan", "10.0.0.0", "255.0.0.0", "", 0), 0);
    sym<decltype(sl_setStaticIPv6Route)>("sl_setStaticIPv6Route")("route6_9", "wan1", "2001:db8::/32", "", 1);
    sym<decltype(sl_delStaticRoute)>("sl_delStaticRoute")("route6_9");
    expectGolden("route_plain.txt", transcript());
}

}  // namespace
