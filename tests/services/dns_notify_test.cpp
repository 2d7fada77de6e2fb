// The DNS relay's connection events, as the notification senders hand them over: the DNS table
// instances the reply gains, the dnsmasq section the default LAN's address gives, and requests
// without a reply.
#include <functional>

#include "sl_notify_send.h"
#include "svc_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using svc::Params;

const char* const kWan = "Device.IP.Interface.2.";

class DnsNotify : public svc::Fixture {
protected:
    void SetUp() override
    {
        svc::Fixture::SetUp();
        if (HasFatalFailure()) return;
        relay("1");
        tableEntry(true, 1, "1", "Disabled", "8.8.8.8", kWan);
        tableEntry(true, 2, "1", "Enabled", "9.9.9.9", "Device.IP.Interface.3.");
        tableEntry(false, 1, "1", "Disabled", "8.8.8.8", kWan);
        timeline();
    }
    // The senders, with the request they are handed.
    void up(SlData* sd, const char* addrType, uint8_t wan, uint8_t def)
    {
        FN(sl_sendConnUpNotification)(sd, kWan, "IPv4", addrType, "255.255.255.0", "Device.ATM.Link.1.", wan, def, -1);
    }
    void down(SlData* sd, const char* family)
    {
        FN(sl_sendConnDownNotification)(sd, "wan1", "eth0", kWan, family, "DHCP", "10.0.0.2", "255.255.255.0",
                                        "Device.ATM.Link.1.", 1, 0, -1);
    }
    void del(SlData* sd)
    {
        FN(sl_sendConnModNotification)(sd, nullptr, "wan1", "eth0", "eth0", "Device.ATM.Link.1.", kWan, "DHCP", 0, 0,
                                       0, 2, 1);
    }
    int direct(SlData* sd, uint32_t id, const Params& params)
    {
        ParamList* list = pravex::buildParamList(params);
        SlNotifyRecord rec{id, 0, list};
        int rc = FN(dns_notify)(sd, &rec);
        varn_delParam(list, 4);
        return rc;
    }
};

const Params kWanUpParams = {{"conn_ifname", "eth0"}, {"dns1", "1.1.1.1"}, {"dns2", "8.8.8.8"}};

// Each event as its sender hands it over: what the reply gains after what the request held, and
// that the relay ran right before the notification went out.
TEST_F(DnsNotify, EventsThroughTheSenders)
{
    const std::string kFwd1 = "Device.DNS.Relay.Forwarding.1.";
    const std::string kSrv1 = "Device.DNS.Client.Server.1.";
    const std::string kIfc = std::string(" Interface=") + kWan;
    struct Case {
        const char* name;
        Params notifyParams;
        std::function<void(SlData*)> run;
        Strings timeline;
        Strings reply;  // after the request's own object
    };
    const Case cases[] = {
        {"WAN up over PPPoE: the connection's disabled instances enabled for each server, the new server added",
         kWanUpParams,
         [&](SlData* sd) { up(sd, "X_KOMBEX_COM_PPPoE", 1, 0); },
         {"dns 73", "notify 73"},
         {"MODIFY " + kFwd1 + " Status=Enabled", "MODIFY " + kSrv1 + " Status=Enabled",
          "ADD Device.DNS.Relay.Forwarding. flags=0x400 Enable=1 Status=Enabled" + kIfc + " Type=IPCP DNSServer=1.1.1.1",
          "ADD Device.DNS.Client.Server flags=0x400 Enable=1 Status=Enabled" + kIfc + " Type=IPCP DNSServer=1.1.1.1",
          "MODIFY " + kFwd1 + " Status=Enabled", "MODIFY " + kSrv1 + " Status=Enabled"}},
        {"WAN up of a static connection: the relay alone learns the server",
         {{"conn_ifname", "eth0"}, {"dns1", "1.1.1.1"}},
         [&](SlData* sd) { up(sd, "Static", 1, 0); },
         {"dns 73", "notify 73"},
         {"MODIFY " + kFwd1 + " Status=Enabled", "MODIFY " + kSrv1 + " Status=Enabled",
          "ADD Device.DNS.Relay.Forwarding. Enable=1 Status=Enabled" + kIfc + " Type=Static DNSServer=1.1.1.1"}},
        {"WAN up with a value too short for a server: nothing added for it",
         {{"conn_ifname", "eth0"}, {"dns2", "1.1.1"}},
         [&](SlData* sd) { up(sd, "DHCP", 1, 0); },
         {"dns 73", "notify 73"},
         {"MODIFY " + kFwd1 + " Status=Enabled", "MODIFY " + kSrv1 + " Status=Enabled"}},
        {"WAN down: the connection's instances disabled",
         {},
         [&](SlData* sd) { down(sd, "IPv4"); },
         {"dns 74", "notify 74"},
         {"MODIFY " + kFwd1 + " Status=Disabled", "MODIFY " + kSrv1 + " Status=Disabled"}},
        {"WAN down of IPv6: nothing", {}, [&](SlData* sd) { down(sd, "IPv6"); }, {"dns 74", "notify 74"}, {}},
        {"WAN deleted: the connection's instances deleted",
         {},
         [&](SlData* sd) { del(sd); },
         {"dns 56", "notify 56"},
         {"DELETE " + kFwd1, "DELETE " + kSrv1}},
        {"default LAN up: no table change", {{"conn_ifname", "br-lan"}, {"ipaddr", "192.168.5.1"}},
         [&](SlData* sd) { up(sd, "Static", 0, 1); }, {"dns 0", "notify 0", "notify 136"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlData* sd = newRequest({{"Device.IP.Interface.2.", VARN_OBJ_MODIFY, {{"Enable", "true"}}}}, c.notifyParams);
        c.run(sd);
        EXPECT_EQ(timeline(), c.timeline);
        Strings want = {"MODIFY Device.IP.Interface.2. Enable=true"};
        want.insert(want.end(), c.reply.begin(), c.reply.end());
        EXPECT_EQ(svc::lines(replyOf(sd)), want);
    }
    // The default LAN's address became a listen address.
    EXPECT_EQ(dnsmasqList("listenaddress"), (Strings{"127.0.0.1", "192.168.5.1"}));
    svc::expectDnsmasqAccepts(dhcp());
}

// The reply applied as the daemon does: the same WAN up again finds its servers known and its
// instances enabled, and asks for nothing; the host keeps both tables' counts.
TEST_F(DnsNotify, ARepeatedWanUpAddsNothing)
{
    SlData* sd = newRequest({}, kWanUpParams);
    up(sd, "X_KOMBEX_COM_PPPoE", 1, 0);
    pravex::applyReply(host, sd->pxObjList);
    EXPECT_EQ(pravex::findObject(host, "Device.DNS.Relay.")->param("ForwardNumberOfEntries")->value, "3");
    EXPECT_EQ(pravex::findObject(host, "Device.DNS.Client.")->param("ServerNumberOfEntries")->value, "2");
    SlData* again = newRequest({}, kWanUpParams);
    up(again, "X_KOMBEX_COM_PPPoE", 1, 0);
    EXPECT_EQ(svc::lines(replyOf(again)), Strings{});
}

// The common reading decides: a relay that is off or not active changes nothing.
TEST_F(DnsNotify, AnInactiveRelayChangesNoTable)
{
    struct Case {
        const char* enable;
        const char* status;
        const char* line;
    };
    for (const Case& c : {Case{"1", "Error", "DNS RELAY : DNSRelay is Not Active. Enable 1, Status 2\n"},
                          Case{"true", "Enabled", "DNS RELAY : DNSRelay is Not Active. Enable 0, Status 1\n"}}) {
        SCOPED_TRACE(c.status);
        relay(c.enable, c.status);
        for (uint32_t id : {73u, 74u, 56u}) {
            SlData* sd = newRequest();
            std::string log = logOf([&] {
                EXPECT_EQ(direct(sd, id, {{"mappingobj", kWan}, {"dns1", "1.1.1.1"}, {"family", "IPv4"}}), 0);
            });
            EXPECT_TRUE(replyOf(sd).empty()) << id;
            if (id == 73) {
                EXPECT_TRUE(qvtest::has(log, c.line)) << log;
            }
        }
    }
}

// Without a request only the dnsmasq section can follow: 0 and 90 write it, the table events
// have no reply to go to.
TEST_F(DnsNotify, WithoutARequestOnlyTheLanEventsAct)
{
    struct Case {
        uint32_t id;
        Params params;
        Strings listen;  // empty: the dhcp file is not written
    };
    const Case cases[] = {
        {0, {{"ipaddr", "192.168.6.1"}}, {"127.0.0.1", "192.168.6.1"}},
        {90, {{"old_ipaddr", "192.168.6.1"}, {"new_ipaddr", "192.168.8.1"}}, {"127.0.0.1", "192.168.8.1"}},
        {73, {{"mappingobj", kWan}, {"dns1", "1.1.1.1"}}, {}},
        {74, {{"mappingobj", kWan}}, {}},
        {56, {{"mappingobj", kWan}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        unlink((host.root + "/etc/config/dhcp").c_str());
        std::string log = logOf([&] { direct(nullptr, c.id, c.params); });
        EXPECT_TRUE(qvtest::has(log, "dns_notify, ")) << log;
        EXPECT_TRUE(qvtest::has(log, "received NULL pxSldata in notify " + std::to_string(c.id) + "\n")) << log;
        if (c.listen.empty()) {
            EXPECT_TRUE(qvtest::has(log, "Received Empty object list from pravex\n")) << log;
            EXPECT_EQ(access((host.root + "/etc/config/dhcp").c_str(), F_OK), -1);
        } else {
            EXPECT_EQ(dnsmasqList("listenaddress"), c.listen);
        }
    }
}

TEST_F(DnsNotify, LanEventsWriteTheSectionOnlyForANewAddressOfAnActiveRelay)
{
    struct Case {
        const char* name;
        const char* enable;
        uint32_t id;
        Params params;
        bool written;
    };
    const Case cases[] = {
        {"same address", "1", 90, {{"old_ipaddr", "192.168.1.1"}, {"new_ipaddr", "192.168.1.1"}}, false},
        {"relay off, new address", "0", 90, {{"old_ipaddr", "192.168.1.1"}, {"new_ipaddr", "192.168.2.1"}}, false},
        {"relay off, LAN up", "0", 0, {{"ipaddr", "192.168.2.1"}}, false},
        {"new address", "1", 90, {{"old_ipaddr", "192.168.1.1"}, {"new_ipaddr", "192.168.2.1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relay(c.enable);
        host.uciCommits.clear();
        EXPECT_EQ(direct(newRequest(), c.id, c.params), 0);
        EXPECT_EQ(!host.uciCommits.empty(), c.written);
    }
}

// Any other event only reads; a relay that cannot be read changes nothing and says so.
TEST_F(DnsNotify, OtherEventsAndFailedReads)
{
    SlData* sd = newRequest();
    EXPECT_EQ(direct(sd, 14, {{"mappingobj", kWan}}), 0);
    EXPECT_TRUE(replyOf(sd).empty());
    EXPECT_TRUE(qvtest::isRelayEventRead(host.dbReads.back()));

    pravex::deleteObject(host, "Device.DNS.Client.");
    std::string log = logOf([&] { EXPECT_EQ(direct(sd, 74, {{"mappingobj", kWan}}), -1); });
    EXPECT_TRUE(qvtest::has(log, " DNS RELAY : PRAVEX_GETVALUE_FROM_DB failed in Notify\n")) << log;
    EXPECT_TRUE(replyOf(sd).empty());
}

// A request the host gave without a list gets one for the reply.
TEST_F(DnsNotify, ARequestWithoutAListGetsOne)
{
    SlData* sd = newRequest();
    varn_delObj(sd->pxObjList, 4, 3);
    sd->pxObjList = nullptr;
    EXPECT_EQ(direct(sd, 56, {{"mappingobj", kWan}}), 0);
    EXPECT_EQ(svc::lines(replyOf(sd)), (Strings{"DELETE Device.DNS.Relay.Forwarding.1.", "DELETE Device.DNS.Client.Server.1."}));
}

// Whatever allocation fails, the event ends with a failure code and releases what it made; a reply
// it cannot append to stays the caller's, with what it held.
TEST_F(DnsNotify, EveryAllocationFailureIsReleasedAndTheCallersReplyKept)
{
    for (uint32_t id : {73u, 74u, 56u}) {
        SCOPED_TRACE(id);
        bool sawReplyFailure = false;
        int rc = -1;
        // Past the allocations a call makes (the reads' nodes included), nothing fails any more.
        for (long n = 0; n <= 200; n++) {
            const long live = varn_liveBlocks();
            std::string err;
            SlData sd{};
            sd.unSlId = 7;
            sd.pxObjList = pravex::buildObjList(host, {{"Device.IP.Interface.2.", VARN_OBJ_MODIFY, {}}}, err);
            ObjList* reply = sd.pxObjList;
            ParamList* params = pravex::buildParamList({{"mappingobj", kWan}, {"dns1", "1.1.1.1"}});
            SlNotifyRecord rec{id, 0, params};
            varn_failAfter(n < 200 ? n : -1);
            rc = FN(dns_notify)(&sd, &rec);
            varn_failAfter(-1);
            EXPECT_TRUE(rc == 0 || rc == -1 || rc == SL_ERR_NO_MEMORY || rc == DNS_ERR_REPLY) << rc;
            EXPECT_EQ(sd.pxObjList, reply);
            EXPECT_EQ(qvtest::toReply(reply).at(0).name, "Device.IP.Interface.2.");
            if (rc == DNS_ERR_REPLY) sawReplyFailure = true;
            varn_delObj(sd.pxObjList, 4, 3);
            varn_delParam(params, 4);
            EXPECT_EQ(varn_liveBlocks(), live);
        }
        EXPECT_EQ(rc, 0) << "the event succeeds once allocations do";
        EXPECT_TRUE(sawReplyFailure);
    }
}

}  // namespace
