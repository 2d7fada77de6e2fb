// The MODIFY dispatcher through sl_network_handler: which handler the first decisive object of a
// request reaches, the DNS pass, the delete pass, TR-069 change detection and activation, and the
// RIP service after every result of 0.
#include <unistd.h>

#include <ostream>

#include "modify_fixture.h"
#include "sl_modify.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

const char kWanAdd[] = "<WAN add>";
const char kRip0[] = "ripd_modify 0";

class Dispatched : public Gateway {
public:
    using Gateway::db;
    using Gateway::writeFile;
    void remove(const char* path) { pravex::deleteObject(host, path); }
    // ripd.conf cannot be written: its folder is a file.
    void noQuaggaFolder()
    {
        ASSERT_EQ(rmdir((host.root + "/etc/quagga").c_str()), 0);
        writeFile("etc/quagga", "");
    }
};

struct DispatchCase {
    const char* name;
    uint32_t caller;
    uint32_t ops;
    std::vector<RequestObject> objects;
    int result;
    // The handlers reached, in order, as handlerTrail() tells them apart; kWanAdd first when the
    // WAN add must have answered.
    std::vector<std::string> calls;
    // The network services reached, in order, as Gateway::services() sees them.
    std::vector<std::string> services;
    void (*setup)(Dispatched&) = nullptr;
    int signals = 0;                 // quagga told to read a new ripd.conf
    const char* errorObj = nullptr;  // the only reply object: the error object of a refusal
    bool dhcp = false;               // the IPv6 LAN rewrote odhcpd's configuration
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

RequestObject obj(const char* name, uint32_t oper, Params p = {}) { return {name, oper, p}; }

std::vector<RequestObject> vlanFirst()
{
    std::vector<RequestObject> o = dhcpWan(3, 2, false, "10");
    std::swap(o[1], o[2]);  // the VLAN termination before the IP interface
    return o;
}

const Params kServer = {{"DNSServer", "8.8.8.8"}, {"Interface", "Device.IP.Interface.3."}};

const std::vector<DispatchCase>& dispatchCases()
{
    static const std::vector<DispatchCase> cases = {
        {"VlanTerminationFirstIsALanVlanAdd", SL_CALLER_WEB, SL_OP_MODIFY, vlanFirst(),
         -217, {"sl_VLANAdd"}, {}},
        {"IPInterfaceFirstIsAWanAddWithVlan", SL_CALLER_WEB, SL_OP_MODIFY, dhcpWan(3, 2, false, "10"), 0, {kWanAdd},
         {kRip0}},
        {"PravexRequestIsAppliedAtOnce", SL_CALLER_PRAVEX, SL_OP_MODIFY, dhcpWan(3, 2, false), 0, {kWanAdd}, {kRip0}},
        {"BridgeAnywhereTakesTheRequest", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.IP.Interface.3.", ADD, {{"LowerLayers", "Device.Ethernet.Link.2."}}),
          obj("Device.Bridging.Bridge.2.", ADD)},
         0, {"sl_bridgeAdd"}, {kRip0}},
        {"BridgeDelete", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.IP.Interface.3.", DEL), obj("Device.Bridging.Bridge.2.", DEL)}, -1, {"sl_BridgeDel"}, {}},
        {"BridgeModify", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.Bridging.Bridge.1.", MOD)}, -261, {"sl_BridgeMod"},
         {}, nullptr, 0, "Device.Bridging.Bridge.1."},
        // An object's bits are tested ADD, DELETE, MODIFY.
        {"BridgeBitsInOrder", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.Bridging.Bridge.2.", ADD | DEL | MOD)}, 0,
         {"sl_bridgeAdd"}, {kRip0}},
        {"BridgeDeleteBeforeModify", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.Bridging.Bridge.2.", DEL | MOD)}, -1,
         {"sl_BridgeDel"}, {}},
        // The delete pass, started by the link, ends the request before the interface's MODIFY.
        {"DeleteBitOfAnUndecidedAdd", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.Ethernet.Link.3.", ADD | DEL), obj("Device.IP.Interface.1.", MOD)}, 0, {}, {kRip0}},
        {"ModifyBitOfAnUndecidedAdd", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.Ethernet.Link.3.", ADD | MOD), obj("Device.IP.Interface.1.", MOD)}, 0,
         {"sl_wanMod"}, {kRip0}},
        // The relay looks at the whole request in each call: once per relay object, once for all
        // the table entries.
        {"RelayEachForwardingOnce", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.DNS.Relay.Forwarding.1.", ADD), obj("Device.DNS.Relay.", MOD),
          obj("Device.DNS.Relay.Forwarding.2.", ADD), obj("Device.DNS.Client.", MOD)},
         0, {}, {"dns_modify", "dns_modify", "dns_modify", kRip0}},
        {"RelayTakesTheRequest", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.DNS.Relay.", MOD), obj("Device.IP.Interface.1.", MOD, {{"MaxMTUSize", "1400"}})}, 0, {},
         {"dns_modify", kRip0}},
        {"ForwardingEntriesAloneGoOn", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.DNS.Client.Server.1.", ADD), obj("Device.DNS.Client.Server.2.", ADD)}, 0, {},
         {"dns_modify", kRip0}},
        // ... to the operation pass, where the first entry, a MODIFY now, goes to the WAN
        // connection modify of the connection the request names.
        {"ForwardingEntriesThenTheOperationPass", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.DNS.Client.Server.1.", ADD, kServer), obj("Device.DNS.Client.Server.2.", ADD, kServer),
          obj("Device.IP.Interface.1.", MOD, {{"MaxMTUSize", "1400"}})},
         0, {"sl_wanMod"}, {"dns_modify", kRip0}},
        // A refused entry is the answer, with the relay's error object in place of the request.
        {"FailingForwardingIsNoSuccess", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.DNS.Relay.Forwarding.1.", ADD, {{"DNSServer", "0.0.0.0"}, {"Interface", "Device.IP.Interface.3."}}),
          obj("Device.IP.Interface.1.", MOD)},
         -217, {}, {"dns_modify"}, nullptr, 0, "Device.DNS.Relay.Forwarding.1."},
        // The relay cannot read its objects.
        {"FailingRelayIsTheAnswer", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.DNS.Relay.", MOD)}, -246, {},
         {"dns_modify"},
         [](Dispatched& f) {
             f.remove("Device.DNS.Relay.");
             f.remove("Device.DNS.Client.");
         }},
        {"RipObjectsAloneReachNoConnectionHandler", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.Routing.RIP.", MOD, {{"Enable", "true"}}),
          obj("Device.Routing.RIP.InterfaceSetting.1.", MOD, {{"Version", "RIPv2"}})},
         0, {}, {kRip0}, nullptr, 1},
        {"RipFailureIsTheAnswer", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.Routing.RIP.", MOD)}, -1, {},
         {"ripd_modify -1"}, [](Dispatched& f) { f.noQuaggaFolder(); }},
        {"PPPoEAndQoSModifiesAreIgnored", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.PPP.Interface.1.PPPoE.", MOD), obj("Device.ATM.Link.1.QoS.", MOD)}, 0, {}, {kRip0}},
        {"IgnoredModifiesDecideNothing", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.PPP.Interface.1.PPPoE.", MOD), obj("Device.ATM.Link.1.QoS.", MOD),
          obj("Device.IP.Interface.1.", MOD, {{"MaxMTUSize", "1400"}})},
         0, {"sl_wanMod"}, {kRip0}},
        {"IPv6Range", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.PPP.Interface.1.PPPoE.", MOD),
          obj("Device.IPv6.", MOD, {{"LANMode", "Stateless Address Autoconfiguration"}})},
         0, {}, {"sl_IPv6Modify", kRip0},
         [](Dispatched& f) {
             f.db("Device.IPv6.", {{"Enable", "true"}, {"LANMode", "Stateful DHCPv6"}});
             f.writeFile("etc/config/dhcp", "");
         },
         0, nullptr, true},
        {"InterfaceModifyGoesToTheWanModify", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.IP.Interface.1.", MOD, {{"MaxMTUSize", "1400"}})}, 0, {"sl_wanMod"}, {kRip0}},
        // The client names no LAN connection: the addressing change fails, the request does not.
        {"DhcpClientAddAnswersZeroWhatever", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.DHCPv4.Client.2.", ADD)}, 0,
         {"sl_modifyLANAddressing"}, {kRip0}},
        {"RouteAddBesideNewInterfaceWritesNothing", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.Routing.Router.1.IPv4Forwarding.2.", ADD, {{"DestIPAddress", "10.9.0.0"}}),
          obj("Device.IP.Interface.3.", ADD)},
         0, {}, {kRip0}},
        // Every DELETE object is handed to its handler once, each as the object it was dispatched for.
        {"EachDeleteHandledOnce", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.IP.Interface.4.", DEL), obj("Device.Ethernet.VLANTermination.2.", DEL),
          obj("Device.IP.Interface.5.", DEL), obj("Device.DHCPv4.Client.1.", DEL), obj("Device.IP.Interface.6.", DEL)},
         -1, {"sl_WANDel", "sl_VLANDel", "sl_WANDel", "sl_modifyLANAddressing"}, {}},
        {"DeleteAnswersTheWanDelete", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.IP.Interface.4.", DEL), obj("Device.DHCPv4.Client.1.", DEL)}, -1,
         {"sl_WANDel", "sl_modifyLANAddressing"}, {}},
        {"AtmLinkDeleteEndsThePass", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.ATM.Link.2.", DEL), obj("Device.IP.Interface.4.", DEL)}, 0, {"sl_atmDel"}, {kRip0}},
        {"DeleteAfterNonDecidingAdd", SL_CALLER_WEB, SL_OP_MODIFY,
         {obj("Device.Ethernet.Link.3.", ADD), obj("Device.IP.Interface.4.", DEL)},
         -1, {"sl_WANDel"}, {}},
        {"NothingDecides", SL_CALLER_WEB, SL_OP_MODIFY, {obj("Device.Ethernet.Link.3.", ADD)}, 0, {}, {kRip0}},
        // TR-069: compared and answered 10, or activated later.
        {"Tr069ActivateAnswersZero", SL_CALLER_TR069, SL_OP_MODIFY | SL_OP_ACTIVATE, {}, 0,
         {"sl_ProcessActivateDelReq"}, {kRip0}},
        {"Tr069OtherBitsDoNothing", SL_CALLER_TR069, SL_OP_MODIFY | 0x100, {obj("Device.IP.Interface.1.", MOD)}, 0, {},
         {kRip0}},
        // Operation bits the entry serves none of.
        {"UnsupportedOperationBits", SL_CALLER_WEB, 0x20, {obj("Device.IP.Interface.1.", MOD)}, -10, {}, {}},
    };
    return cases;
}

class Dispatch : public Dispatched, public ::testing::WithParamInterface<DispatchCase> {
protected:
    // The handlers the request reached, in order, each told by a line only it writes; a handler
    // that writes several lines in a row counts once. The ATM link delete writes nothing on its
    // quiet path: its read of the link tells it.
    std::vector<std::string> handlerTrail() const
    {
        struct Mark {
            const char* handler;
            const char* func;
            const char* text;  // nullptr: any line of func
        };
        static const Mark kMarks[] = {
            {"sl_VLANAdd", "sl_VLANAdd", nullptr},
            {"sl_bridgeAdd", "sl_wanModify", "Adding a new bridge"},
            {"sl_BridgeDel", "sl_wanModify", "Deleting a bridge"},
            {"sl_BridgeMod", "sl_wanModify", "Modifying a bridge"},
            {"sl_wanMod", "sl_wanMod", nullptr},
            {"sl_modifyLANAddressing", "sl_modifyLANAddressing", nullptr},
            {"sl_WANDel", "sl_WANDel", nullptr},
            {"sl_VLANDel", "sl_VLANDel", nullptr},
            {"sl_ProcessActivateDelReq", "sl_ProcessActivateModReq", nullptr},
        };
        std::vector<std::string> out;
        std::string lastHandler;
        for (const auto& line : logLines()) {
            for (const Mark& m : kMarks) {
                if (line.first != m.func || (m.text != nullptr && line.second.find(m.text) == std::string::npos))
                    continue;
                if (lastHandler != m.handler) out.push_back(m.handler);
                lastHandler = m.handler;
            }
        }
        for (const std::string& r : host.dbReads)
            if (r.rfind("Device.ATM.Link.2. ", 0) == 0) out.push_back("sl_atmDel");
        return out;
    }
};

TEST_P(Dispatch, ReachesItsHandler)
{
    const DispatchCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    if (HasFatalFailure()) return;
    Outcome out = request(c.ops, c.objects, c.caller);
    EXPECT_EQ(out.result, c.result);
    std::vector<std::string> calls = handlerTrail();
    std::vector<std::string> want = c.calls;
    if (!want.empty() && want[0] == kWanAdd) {
        want.erase(want.begin());
        EXPECT_NE(qvtest::find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection."), nullptr)
            << "not answered by the WAN add";
    } else {
        EXPECT_EQ(qvtest::find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection."), nullptr);
    }
    EXPECT_EQ(calls, want);
    EXPECT_EQ(services(), c.services);
    EXPECT_EQ(quaggaSignals(), c.signals);
    if (c.signals > 0) {
        EXPECT_TRUE(qvtest::has(ripdConf(), "router rip\n")) << ripdConf();
    }
    bool dhcp = false;
    for (const auto& commit : host.uciCommits) dhcp = dhcp || commit.package == "dhcp";
    EXPECT_EQ(dhcp, c.dhcp);
    if (c.errorObj != nullptr) {
        ASSERT_EQ(out.reply.size(), 1u);
        EXPECT_EQ(out.reply[0].name, c.errorObj);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Dispatch, ::testing::ValuesIn(dispatchCases()),
                         [](const ::testing::TestParamInfo<DispatchCase>& i) { return std::string(i.param.name); });

// TR-069 requests are compared with the database; changed objects wait for activation (0x10), ADD
// objects are answered as MODIFY and never compared.
class Tr069 : public Gateway {
protected:
    void SetUp() override
    {
        Gateway::SetUp();
        db("Device.PPP.Interface.1.", {{"Enable", "true"}, {"Username", "jane"}, {"Password", "old-secret"},
                                       {"MaxMRUSize", "1492"}});
    }
    Outcome tr069(const std::vector<RequestObject>& objs) { return request(SL_OP_MODIFY, objs, SL_CALLER_TR069); }
};

const RequestObject kChanged{"Device.PPP.Interface.1.", MOD, {{"Username", "jane"}, {"MaxMRUSize", "1400"}}};
const RequestObject kSame{"Device.PPP.Interface.1.", MOD, {{"Username", "jane"}, {"MaxMRUSize", "1492"}}};
const RequestObject kAdded{"Device.IP.Interface.7.", ADD, {{"Enable", "true"}}};

TEST_F(Tr069, ChangeFlaggedAndAnswered10)
{
    std::string log;
    Outcome out;
    log = logOf([&] { out = tr069({kChanged}); });
    EXPECT_EQ(out.result, 10);
    ASSERT_EQ(out.reply.size(), 1u);
    EXPECT_EQ(out.reply[0].oper, MOD | VARN_OBJ_ACTIVATE);
    EXPECT_TRUE(qvtest::has(log, "Value of Device.PPP.Interface.1.MaxMRUSize is modified [Old:1492 New:1400] "
                                 "requesting NEED_ACTIVATE"))
        << log;
    EXPECT_FALSE(qvtest::has(log, "Username is modified")) << log;
    // The host stores the change; nothing is applied before the activation.
    EXPECT_EQ(pravex::findObject(host, "Device.PPP.Interface.1.")->param("MaxMRUSize")->value, "1400");
    EXPECT_EQ(host.uciCommits.size(), 0u);
    EXPECT_EQ(services(), std::vector<std::string>{}) << "no RIP modify after 10";
}

TEST_F(Tr069, NoChangeAnswers0)
{
    std::string log;
    Outcome out;
    log = logOf([&] { out = tr069({kSame}); });
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_TRUE(qvtest::has(log, "No Change found in Device.PPP.Interface.1.")) << log;
    EXPECT_EQ(services(), std::vector<std::string>{kRip0});
}

TEST_F(Tr069, TheLastObjectDecides)
{
    struct Case {
        std::vector<RequestObject> objs;
        int result;
    };
    // A change found before an ADD still counts for the objects after it.
    const Case cases[] = {{{kChanged, kAdded}, 0},
                          {{kAdded, kChanged}, 10},
                          {{kChanged, kSame}, 10},
                          {{kChanged, kAdded, kSame}, 10},
                          {{kAdded, kSame}, 0}};
    for (const Case& c : cases) {
        Outcome out = tr069(c.objs);
        EXPECT_EQ(out.result, c.result);
        for (const auto& o : out.reply) {
            if (o.name == kAdded.name) {
                EXPECT_EQ(o.oper, MOD) << "an ADD is answered as MODIFY, not compared";
            }
        }
        db("Device.PPP.Interface.1.", {{"MaxMRUSize", "1492"}});  // the host stored the change: put it back
    }
}

// The password is compared like any value but never shown.
TEST_F(Tr069, ChangedPasswordNotLogged)
{
    std::string log;
    Outcome out;
    log = logOf([&] { out = tr069({{"Device.PPP.Interface.1.", MOD, {{"Password", "new-secret"}}}}); });
    EXPECT_EQ(out.result, 10);
    EXPECT_TRUE(qvtest::has(log, "Value of Device.PPP.Interface.1.Password is modified [Old: New:]")) << log;
    EXPECT_FALSE(qvtest::has(log, "old-secret")) << log;
    EXPECT_FALSE(qvtest::has(log, "new-secret")) << log;
}

}  // namespace

namespace {

using namespace modtest;

// The entry and the dispatcher say what they decided.
TEST_F(Tr069, EntryAndDispatcherLines)
{
    std::string log = logOf([&] { request(SL_OP_MODIFY, {kSame}, SL_CALLER_WEB); });
    EXPECT_TRUE(qvtest::has(log, "libquorvel{sl_wanModify, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:Modification request from:0x2 [TR69:0x1 WEB:0x2 PRAVEX:0x4]")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:unObjOper: 4")) << log;
    EXPECT_TRUE(qvtest::has(log, "libquorvel{sl_handleNetworkModify, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:WAN modify : return status- 0")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:RIP modify : return status- 0")) << log;
}

}  // namespace
