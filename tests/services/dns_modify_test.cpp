// Management changes of the DNS objects, called with the request the MODIFY dispatcher hands
// over: the relay switch, the checks of new table instances with their error objects, and the
// per-interface limit.
#include <sys/stat.h>

#include "svc_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using pravex::RequestObject;
using svc::Reply;

const char* const kIface = "Device.IP.Interface.2.";

class DnsModify : public svc::Fixture {
protected:
    void SetUp() override
    {
        svc::Fixture::SetUp();
        if (HasFatalFailure()) return;
        relay("1");
        lanAddress("192.168.1.1");
        tableEntry(true, 1, "1", "Enabled", "8.8.8.8", kIface);
        tableEntry(false, 1, "1", "Enabled", "8.8.8.8", kIface);
    }
    int modify(SlData* sd) { return FN(dns_modify)(sd); }
    static RequestObject fwdAdd(const char* server, const char* iface = kIface)
    {
        return {"Device.DNS.Relay.Forwarding.", VARN_OBJ_ADD, {{"DNSServer", server}, {"Interface", iface}}};
    }
};

// The relay switched on rewrites the section and answers 0 whether or not it was there, so the
// request goes on to RIP; switched off it makes sure the relay file exists.
TEST_F(DnsModify, RelaySwitch)
{
    writeFile("etc/config/dhcp", "config dnsmasq\n\toption port '5353'\n\tlist listenaddress '10.1.1.1'\n");
    for (const char* obj : {"Device.DNS.Relay.", "Device.DNS.Client."}) {
        SCOPED_TRACE(obj);
        SlData* sd = newRequest({{obj, VARN_OBJ_MODIFY, {{"Enable", "1"}}}});
        EXPECT_EQ(modify(sd), 0);
        EXPECT_EQ(sd->nResult, 0);
        EXPECT_EQ(dnsmasqList("listenaddress"), (Strings{"127.0.0.1", "192.168.1.1"}));
        EXPECT_EQ(dnsmasqList("port"), Strings{"5353"});
    }
    svc::expectDnsmasqAccepts(dhcp());

    SlData* off = newRequest({{"Device.DNS.Client.", VARN_OBJ_MODIFY, {{"Enable", "0"}}}});
    std::string log = logOf([&] { EXPECT_EQ(modify(off), -1); });
    EXPECT_TRUE(qvtest::has(log, "dns_modify, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : Writing to dns relay configuration file failed\n")) << log;
    ASSERT_EQ(system(("mkdir -p '" + host.root + "/opt/zepra/etc'").c_str()), 0);
    EXPECT_EQ(modify(off), 0);
    struct stat st;
    EXPECT_EQ(stat((host.root + "/opt/zepra/etc/dnsrelay.conf").c_str(), &st), 0);
    EXPECT_TRUE(replyOf(off).size() == 1 && replyOf(off)[0].oper == VARN_OBJ_MODIFY);
}

// A new instance with a valid server and an interface path is accepted and answered as MODIFY;
// the relay writes nothing for it.
TEST_F(DnsModify, AcceptedInstancesBecomeModify)
{
    for (const char* server : {"8.8.4.4", "2001:db8::1", "2001:db8::/64"}) {
        SCOPED_TRACE(server);
        SlData* sd = newRequest({fwdAdd(server, "Device.IP.Interface.3"),
                                 {"Device.DNS.Client.Server.", VARN_OBJ_ADD, {{"DNSServer", server}, {"Interface", kIface}}}});
        host.uciCommits.clear();
        std::string log = logOf([&] { EXPECT_EQ(modify(sd), 0); });
        Reply r = replyOf(sd);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].oper, VARN_OBJ_MODIFY);
        EXPECT_EQ(r[1].oper, VARN_OBJ_MODIFY);
        EXPECT_TRUE(host.uciCommits.empty());
        // The IPv4 check runs first and says so for an IPv6 server.
        EXPECT_EQ(qvtest::has(log, std::string("IP Address ") + server + " not a valid V4 address\n"),
                  std::string(server).find(':') != std::string::npos)
            << log;
    }
}

// A refused value answers -217 with the error object alone: the object's name, MODIFY, the
// parameter in error carrying the message, its id the code's low 16 bits.
TEST_F(DnsModify, RefusalsAnswerWithTheErrorObject)
{
    struct Case {
        const char* name;
        RequestObject obj;
        const char* param;
        const char* message;
    };
    const Case cases[] = {
        {"IPv4 0.0.0.0", fwdAdd("0.0.0.0"), "DNSServer", "Invalid IP Address - 0.0.0.0"},
        {"no address", fwdAdd("256.1.1.1"), "DNSServer", "Invalid IP Address - 256.1.1.1"},
        {"IPv6 length over 128", fwdAdd("2001:db8::/129"), "DNSServer", "Invalid IP Address - 2001:db8::/129"},
        {"empty server", fwdAdd(""), "DNSServer", "Invalid IP Address - "},
        {"interface of 20 characters", fwdAdd("8.8.4.4", "Device.IP.Interface."), "Interface",
         "Invalid Length(20) of Interface Parameter"},
        {"no interface", {"Device.DNS.Client.Server.", VARN_OBJ_ADD, {{"DNSServer", "8.8.4.4"}}}, "Interface",
         "Invalid Length(0) of Interface Parameter"},
        {"modify of a known instance to a bad server",
         {"Device.DNS.Relay.Forwarding.1.", VARN_OBJ_MODIFY, {{"DNSServer", "8.8.8"}}}, "DNSServer",
         "Invalid IP Address - 8.8.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlData* sd = newRequest({{"Device.DNS.Relay.Forwarding.", VARN_OBJ_ADD, {{"DNSServer", "8.8.4.4"}, {"Interface", kIface}}},
                                 c.obj, fwdAdd("9.9.9.9")});
        EXPECT_EQ(modify(sd), SL_ERR_INVALID_VALUE);
        EXPECT_EQ(sd->nResult, SL_ERR_INVALID_VALUE);
        EXPECT_EQ(qvtest::dump(sd->pxObjList), c.obj.name + " (0, op 4, sid 7): 65319:" + c.param + "=" + c.message + "\n");
    }
}

// Six changes per interface and request are looked at; at a seventh the walk stops, refusing
// nothing: the rest of the request is left as it came.
TEST_F(DnsModify, TheSeventhChangeForOneInterfaceStops)
{
    std::vector<RequestObject> objs;
    for (int i = 1; i <= 7; i++) objs.push_back(fwdAdd(("8.8.4." + std::to_string(i)).c_str()));
    objs.push_back(fwdAdd("9.9.9.9", "Device.IP.Interface.3."));
    SlData* sd = newRequest(objs);
    std::string log = logOf([&] { EXPECT_EQ(modify(sd), 0); });
    EXPECT_TRUE(qvtest::has(log, std::string("DNS RELAY : Too Many Static DNS Servers for Interface ") + kIface + "\n"))
        << log;
    Reply r = replyOf(sd);
    ASSERT_EQ(r.size(), 8u);
    for (int i = 0; i < 6; i++) EXPECT_EQ(r[i].oper, VARN_OBJ_MODIFY) << i;
    EXPECT_EQ(r[6].oper, VARN_OBJ_ADD);
    EXPECT_EQ(r[7].oper, VARN_OBJ_ADD);

    // Other interfaces have tallies of their own.
    objs.pop_back();
    objs.insert(objs.begin() + 3, fwdAdd("9.9.9.9", "Device.IP.Interface.3."));
    objs.pop_back();
    SlData* mixed = newRequest(objs);
    EXPECT_EQ(modify(mixed), 0);
    for (const auto& o : replyOf(mixed)) EXPECT_EQ(o.oper, VARN_OBJ_MODIFY) << o.name;
}

// The walk over the request: objects of other types and instances the database does not list are
// passed over, an instance switched off ends the walk.
TEST_F(DnsModify, TheWalkOverTheRequest)
{
    SlData* sd = newRequest({{"Device.IP.Interface.1.", VARN_OBJ_MODIFY, {{"Enable", "true"}}},
                             {"Device.DNS.Relay.Forwarding.9.", VARN_OBJ_MODIFY, {{"DNSServer", "8.8.8.8"}}},
                             {"Device.DNS.Relay.Forwarding.1.", VARN_OBJ_DELETE, {}},
                             fwdAdd("8.8.4.4"),
                             {"Device.DNS.Client.Server.", VARN_OBJ_ADD, {{"Enable", "0"}, {"DNSServer", "8.8.4.5"}}},
                             fwdAdd("8.8.4.6")});
    std::string log = logOf([&] { EXPECT_EQ(modify(sd), 0); });
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : Unsupported Object Type 11")) << log;
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : No corresponding FWD entry in DB for DEL/MODIFY Operation\n")) << log;
    std::vector<uint32_t> opers;
    for (const auto& o : replyOf(sd)) opers.push_back(o.oper);
    EXPECT_EQ(opers, (std::vector<uint32_t>{VARN_OBJ_MODIFY, VARN_OBJ_MODIFY, VARN_OBJ_DELETE, VARN_OBJ_MODIFY,
                                            VARN_OBJ_MODIFY, VARN_OBJ_ADD}));

    // A new instance with no values is answered as MODIFY, and ends the walk.
    SlData* bare = newRequest({{"Device.DNS.Relay.Forwarding.", VARN_OBJ_ADD, {}}, fwdAdd("8.8.4.4")});
    EXPECT_EQ(modify(bare), 0);
    opers.clear();
    for (const auto& o : replyOf(bare)) opers.push_back(o.oper);
    EXPECT_EQ(opers, (std::vector<uint32_t>{VARN_OBJ_MODIFY, VARN_OBJ_ADD}));
}

TEST_F(DnsModify, ARelayThatCannotBeReadAnswers246)
{
    pravex::deleteObject(host, "Device.IP.Interface.1.");
    SlData* sd = newRequest({fwdAdd("8.8.4.4")});
    std::string log = logOf([&] { EXPECT_EQ(modify(sd), DNS_ERR_REPLY); });
    EXPECT_TRUE(qvtest::has(log, " DNS RELAY : Unable to read from DB\n")) << log;
    EXPECT_EQ(sd->nResult, DNS_ERR_REPLY);
    EXPECT_EQ(replyOf(sd)[0].oper, VARN_OBJ_ADD);
}

// The error object of a whole object: every parameter of the failing object carries the message.
TEST_F(DnsModify, ErrorObjectOfAWholeObject)
{
    auto prepare = FN(lan_prepareErrorObj);
    SlData* sd = newRequest({{"Device.DNS.Relay.Forwarding.", VARN_OBJ_ADD, {{"DNSServer", "x"}, {"Interface", "y"}}},
                             fwdAdd("8.8.4.4")});
    SlErrInfo err{};
    err.nErrCode = -217;
    snprintf(err.sErrMsg, sizeof err.sErrMsg, "%s", "refused");
    EXPECT_EQ(prepare(sd, nullptr, &err), -208);
    EXPECT_EQ(replyOf(sd).size(), 2u);
    ObjList* first = VARN_OBJ_OF(sd->pxObjList->xLink.pxNext);
    ObjList* head = sd->pxObjList;
    EXPECT_EQ(prepare(sd, first, &err), 0);
    EXPECT_EQ(sd->pxObjList, head) << "the request keeps its list";
    EXPECT_EQ(qvtest::dump(sd->pxObjList),
              "Device.DNS.Relay.Forwarding. (0, op 4, sid 7): 65319:DNSServer=refused 65319:Interface=refused\n");
}

// Whatever allocation fails, the call ends with a failure code and releases what it made.
TEST_F(DnsModify, EveryAllocationFailureIsReleased)
{
    int rc = -1;
    for (long n = 0; n <= 150; n++) {
        SCOPED_TRACE(n);
        const long live = varn_liveBlocks();
        std::string err;
        SlData sd{};
        sd.unSlId = 7;
        sd.pxObjList = pravex::buildObjList(host, {fwdAdd("8.8.4.4"), fwdAdd("0.0.0.0")}, err);
        varn_failAfter(n < 150 ? n : -1);
        rc = FN(dns_modify)(&sd);
        varn_failAfter(-1);
        EXPECT_TRUE(rc == -1 || rc == SL_ERR_NO_MEMORY || rc == DNS_ERR_REPLY || rc == SL_ERR_INVALID_VALUE) << rc;
        varn_delObj(sd.pxObjList, 4, 3);
        EXPECT_EQ(varn_liveBlocks(), live);
    }
    EXPECT_EQ(rc, SL_ERR_INVALID_VALUE);
}

}  // namespace
