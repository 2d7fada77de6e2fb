// The NOTIFY dispatcher: each id reaches its handler with what it needs and its result comes back;
// the UPnP route is handled on the spot; everything else is answered 0 with nothing done.
#include "notify_fixture.h"

namespace {

using namespace nt;
using qvtest::has;

class Dispatch : public Notify {};

struct RoutedCase {
    uint32_t id;
    const char* handler;
};

// Each id reaches its own handler, and only that one: it is the handler that speaks (each logs
// what it was handed or why it refuses it). What each does with the notification is shown by its
// own tests.
TEST_F(Dispatch, EachIdReachesItsHandler)
{
    const RoutedCase cases[] = {{70, "sl_handleIfaceIpaddrAdd"},      {72, "sl_handleIfaceIpaddrRem"},
                                {87, "sl_handleAutoWANDiagnostics"},  {92, "sl_handleIPv6PrefixUpdate"},
                                {127, "sl_handleMWANInfo"},           {130, "sl_handleMWANDefWANChangeReq"},
                                {139, "sl_handleForceDefWAN"},        {154, "sl_handleDefWANChange"},
                                {156, "sl_updateMACAddress"}};
    for (const RoutedCase& c : cases) {
        clearRecords();
        std::vector<size_t> before;
        for (const RoutedCase& h : cases) before.push_back(loggedBy(h.handler).size());
        notify(c.id, {{"conn_ifname", "eth1"}, {"connname", "wan"}, {"id", std::to_string(c.id)}});
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
            const bool spoke = loggedBy(cases[i].handler).size() > before[i];
            if (cases[i].handler == c.handler)
                EXPECT_TRUE(spoke) << c.id << " did not reach " << c.handler;
            else
                EXPECT_FALSE(spoke) << c.id << " also reached " << cases[i].handler;
        }
    }
}

TEST_F(Dispatch, SubscribedAndUnknownIdsAreAnswered0WithNothingDone)
{
    inventory();
    for (uint32_t id : {14u, 0u, 12u, 71u, 999u}) {
        auto out = notify(id, group("WAN", "eth1", "ETH", kWanL1));
        EXPECT_EQ(out.result, 0) << id;
        EXPECT_FALSE(out.replaced) << id;
        EXPECT_TRUE(out.reply.empty()) << id;
    }
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_TRUE(host.notifications.empty());
}

TEST_F(Dispatch, UpnpRouteWrittenAndRemoved)
{
    const std::string route = "config route 'routeUPnP'\n\toption interface 'lan'\n\toption target '239.255.255.0'\n"
                              "\toption netmask '255.255.255.0'\n\toption gateway '192.168.1.1'\n\toption rps '0'\n"
                              "\toption xps '0'\n";
    std::string log = logOf([&] { EXPECT_EQ(notify(125, {}).result, 0); });
    EXPECT_TRUE(has(log, "[DEBUG] libquorvel{sl_handleUpnpRoute, ")) << log;
    EXPECT_TRUE(has(log, "sl_network received an add route request for UPNP")) << log;
    EXPECT_EQ(network(), route);
    EXPECT_EQ(notify(125, {}).result, 0);
    EXPECT_EQ(network(), route) << "a second request writes the same section";

    log = logOf([&] { EXPECT_EQ(notify(126, {}).result, 0); });
    EXPECT_TRUE(has(log, "sl_network received a remove route request for UPNP")) << log;
    EXPECT_EQ(network(), "");
    EXPECT_EQ(notify(126, {}).result, 0) << "nothing to remove is no failure";

    // A commit the host refuses (the file cannot be read) does not change the answer.
    writeFile("etc/config/network", "config interface 'lan\n");
    EXPECT_EQ(notify(125, {}).result, 0);
    EXPECT_EQ(host.uciCommits.back().result, -1);
}

TEST_F(Dispatch, AtmInterfacesFollowTheirLinks)
{
    db("Device.ATM.", {{"LinkNumberOfEntries", "0"}});
    EXPECT_EQ(notify(97, {}).result, -1) << "no ATM link: the set-up's own result";
    EXPECT_EQ(notify(98, {}).result, -1);

    set("Device.ATM.", "LinkNumberOfEntries", "1");
    db("Device.ATM.Link.1.", {{"LinkType", "EoA"}, {"DestinationAddress", "8/35"}, {"Encapsulation", "LLC"}});
    db("Device.ATM.Link.1.QoS.", {{"QoSClass", "UBR"}});
    EXPECT_EQ(notify(97, {}).result, 0);
    EXPECT_TRUE(has(network(), "config interface 'iface_nas0'")) << network();
    EXPECT_TRUE(has(network(), "config atm-bridge 'atm0'")) << network();
    EXPECT_EQ(notify(98, {}).result, 0);
    EXPECT_FALSE(has(network(), "nas0")) << network();
}

}  // namespace
