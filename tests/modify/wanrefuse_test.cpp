// Every refusal of the WAN add: its code, its error object (name, parameter, text, id) or the
// request answered as it came, and nothing written, taken from the MAC pool, run, sent or stored.
#include <ostream>

#include "dolv.h"
#include "modify_fixture.h"

namespace {
using namespace modtest;
using qvtest::Outcome;

class Refuse : public Gateway {
public:
    using Gateway::db;
    using Gateway::defaultWan;
    using Gateway::ethLink;
    using Gateway::set;

    // An ATM WAN group over the DSL channel, and ATM link 1 ("nas0") of the given link type.
    void atm(const char* linkType)
    {
        set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
        wanGroup(2, "ATM", "", "Device.DSL.Channel.1.", "false");
        db("Device.ATM.", {{"LinkNumberOfEntries", "1"}});
        atmLink(1, "nas0", linkType, "Device.DSL.Channel.1.");
    }
    // A connection already on eth1.
    void existing(const char* addrType)
    {
        set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "1");
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
           {{"ConnectionName", "eth1"}, {"UciSection", "wan1"}, {"BaseInterfaceName", "eth1"},
            {"ConnInterfaceName", "eth1"}, {"ConnMode", "ETH"}, {"AddressType", addrType}});
    }
    // The default WAN on another device, so that only the values decide.
    void otherDefault()
    {
        defaultWan();
        set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnInterfaceName", "eth9");
    }
};

std::vector<RequestObject> onLink(std::vector<RequestObject> objs, const char* lower)
{
    objs[0].params[1].second = lower;
    return objs;
}

std::vector<RequestObject> staticWan(const char* addr, const char* gw, const char* dns)
{
    return {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.IP.Interface.3.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"X_KOMBEX_COM_DefaultGateway", "true"}}},
            {"Device.IP.Interface.3.IPv4Address.1.", ADD, {{"IPAddress", addr}, {"SubnetMask", "255.255.255.0"}}},
            {"Device.Routing.Router.1.IPv4Forwarding.1.", ADD,
             {{"GatewayIPAddress", gw}, {"Interface", "Device.IP.Interface.3."}}},
            {"Device.DNS.Client.Server.1.", ADD, {{"DNSServer", dns}, {"Interface", "Device.IP.Interface.3."}}}};
}

std::vector<RequestObject> pppoeWan()
{
    return {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.PPP.Interface.1.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}, {"Username", "u"}, {"Password", "p"}}},
            {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.PPP.Interface.1."}}}};
}

std::vector<RequestObject> bridgedWan()
{
    return {{"Device.Bridging.Bridge.2.Port.2.", ADD,
             {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
            {"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Bridging.Bridge.2.Port.2."}}},
            {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}}};
}

std::vector<RequestObject> newAtmLinkWithQoS()
{
    return {{"Device.ATM.Link.2.", ADD,
             {{"Enable", "true"}, {"LinkType", "EoA"}, {"DestinationAddress", "0/35"}, {"Encapsulation", "LLC"},
              {"LowerLayers", "Device.DSL.Channel.1."}}},
            {"Device.ATM.Link.2.QoS.", ADD, {{"PeakCellRate", "1000"}, {"SustainableCellRate", "30001"}}},
            {"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.ATM.Link.2."}}},
            {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}},
            {"Device.DHCPv4.Client.1.", ADD, {{"Enable", "true"}, {"Interface", "Device.IP.Interface.3."}}}};
}

struct RefuseCase {
    const char* name;
    void (*setup)(Refuse&);
    std::vector<RequestObject> objects;
    int code;
    const char* errObj;  // nullptr: no error object, the request list is answered as it came
    const char* errParam;
    const char* errMsg;
    const char* log = nullptr;  // a line the refusal logs at ERROR ("function|text")
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

const std::vector<RefuseCase>& refuseCases()
{
    static const std::vector<RefuseCase> cases = {
        {"VlanId0", nullptr, dhcpWan(3, 2, true, "0"), -1, nullptr, "", "",
         "sl_WANAdd|Invalid VLAN Id !!! <<< Rejecting WAN Creation request >>> "},
        {"VlanId4095", nullptr, dhcpWan(3, 2, true, "4095"), -1, nullptr, "", ""},
        {"VlanTypeOfExistingVlan", [](Refuse& f) {
             f.db("Device.Ethernet.VLANTermination.5.", {{"Name", "eth1-100"}, {"TPID", "34984"}});
         },
         dhcpWan(3, 2, true, "100", "33024"), -217, "Device.Ethernet.VLANTermination", "TPID",
         "Improper VLAN Type provided for existing VLAN [100 0n eth1]; Correct Value - 8021ad"},
        // Checked before the new link's ATM interface is made, so nothing of it is written.
        {"AtmQoS", [](Refuse& f) { f.atm("EoA"); }, newAtmLinkWithQoS(), -217, "Device.ATM.Link.QoS",
         "SustainableCellRate", "Value of Sustainable Cell Rate is out of range [0-30000, Def:1100]"},
        {"VlanOnIPoA", [](Refuse& f) { f.atm("IPoA"); }, onLink(dhcpWan(3, 2, false, "10"), "Device.ATM.Link.1."),
         -250, "Device.IP.Interface.3.", "", "",
         "sl_WANAdd|VLAN is not allowed for IPOA Linktype/PPPoA Connection !!! Rejecting Connection"},
        {"VlanOnPPPoA", [](Refuse& f) { f.atm("PPPoA"); }, onLink(dhcpWan(3, 2, false, "10"), "Device.ATM.Link.1."),
         -250, "Device.IP.Interface.3.", "", ""},
        {"SecondConnectionOnAtmLink", [](Refuse& f) {
             f.atm("IPoA");
             f.ethLink(7, "Device.ATM.Link.1");
         },
         onLink(dhcpWan(3, 2, false), "Device.ATM.Link.1."), -248, "Device.IP.Interface.3.", "", "",
         "sl_isFirstConn|Multiple WAN Connections on \"Device.ATM.Link.1.\" Object is not possible !!! Rejecting "
         "Connection"},
        {"BridgedNextToAny", [](Refuse& f) { f.existing("PPPoE"); }, bridgedWan(), -253, "", "", "",
         "sl_validateRequest|PPPoE WAN Connection exists on eth1, Creation of new Bridged WAN Connection is not "
         "permitted"},
        {"PPPoENextToBridged", [](Refuse& f) { f.existing("Bridged"); }, pppoeWan(), -254, "", "", ""},
        {"StaticNextToDhcp", [](Refuse& f) { f.existing("DHCP"); },
         staticWan("203.0.113.5", "203.0.113.1", "8.8.8.8"), -255, "", "", "", "sl_WANAdd|WAN Connection creation request is rejected"},
        {"DhcpNextToStatic", [](Refuse& f) { f.existing("Static"); }, dhcpWan(3, 2, false), -255, "", "", ""},
        {"DhcpNextToBridged", [](Refuse& f) { f.existing("Bridged"); }, dhcpWan(3, 2, false), -255, "", "", ""},
        {"VlanRefusedBySystem", [](Refuse&) {
             ASSERT_EQ(dolv_stub_configure(R"({"vlans":{"eth1":{"refused":[200]}}})"), 0);
         },
         dhcpWan(3, 2, true, "200"), -1, nullptr, "", "", "sl_WANAdd|VLAN 200 cannot be used in this system"},
        // The old default WAN keeps its default route when a value is refused.
        {"StaticAddress", [](Refuse& f) { f.otherDefault(); }, staticWan("203.0.113.300", "203.0.113.1", "8.8.8.8"),
         -1, nullptr, "", "", "sl_WANAdd|Invalid IPv4 IP Address/SubnetMask"},
        {"StaticGateway", [](Refuse& f) { f.otherDefault(); }, staticWan("203.0.113.5", "203.0.113.", "8.8.8.8"), -1,
         nullptr, "", "", "sl_WANAdd|Invalid IPv4 Gateway IP Address"},
        // The DNS relay sees the server entries first: its refusal is the answer.
        {"StaticDns", [](Refuse& f) { f.otherDefault(); }, staticWan("203.0.113.5", "203.0.113.1", "8.8.8"), -217,
         "Device.DNS.Client.Server.1.", "DNSServer", "Invalid IP Address - 8.8.8"},
        // A server entry the relay leaves alone (disabled before its address) reaches the WAN
        // add's own check.
        {"StaticDnsOfDisabledEntry", [](Refuse& f) { f.otherDefault(); },
         [] {
             std::vector<RequestObject> o = staticWan("203.0.113.5", "203.0.113.1", "8.8.8");
             o[4].params.insert(o[4].params.begin(), {"Enable", "false"});
             return o;
         }(),
         -1, nullptr, "", "", "sl_WANAdd|Invalid DNS Address"},
        // No instance to name the section after.
        {"InterfaceWithoutInstance", nullptr,
         {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
          {"Device.IP.Interface.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}},
          {"Device.DHCPv4.Client.1.", ADD, {{"Interface", "Device.IP.Interface."}}}},
         -1, nullptr, "", "", "sl_WANAdd|Invalid UCI section name [wan-1]"},
        {"UnknownAddressing", nullptr,
         {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
          {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}}},
         -1, nullptr, "", "", "sl_WANAdd|Unknown IPv4 Addressing Type !!!!"},
        {"DisabledLink", nullptr,
         {{"Device.Ethernet.Link.2.", ADD, {{"Enable", "false"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}},
          {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}},
          {"Device.DHCPv4.Client.1.", ADD, {{"Interface", "Device.IP.Interface.3."}}}},
         -1, nullptr, "", "", "sl_WANAdd|sl_getConnInfoFromPravexConfig() returned failure, skipping addition of New WAN wan3"},
        {"DisabledWanMode", [](Refuse& f) { f.set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "Enable", "false"); },
         dhcpWan(3, 2, true), -1, nullptr, "", ""},
    };
    return cases;
}

// Whether the log holds the text as a line of that function ("libquorvel{fn, <line>}:text").
bool logged(const std::string& log, const std::string& fn, const std::string& text)
{
    const std::string head = "libquorvel{" + fn + ", ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        size_t close = log.find("}:", at);
        if (close != std::string::npos && log.compare(close + 2, text.size(), text) == 0) return true;
    }
    return false;
}

class RefuseCases : public Refuse, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(RefuseCases, NothingHappens)
{
    const RefuseCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    if (HasFatalFailure()) return;
    const Snapshot before = snapshot();
    Outcome out;
    std::string log = logOf([&] { out = request(SL_OP_MODIFY, c.objects); }, 3);
    EXPECT_EQ(out.result, c.code);
    expectUnchanged(before);
    if (c.log != nullptr) {
        std::string line(c.log);
        const std::string fn = line.substr(0, line.find('|'));
        const std::string text = line.substr(line.find('|') + 1);
        EXPECT_TRUE(logged(log, fn, text)) << log;
    }
    EXPECT_EQ(ripdConf(), "") << "RIP was told of a connection that was refused";
    if (c.errObj == nullptr) {
        EXPECT_FALSE(out.replaced);
        ASSERT_EQ(out.reply.size(), c.objects.size());
        for (size_t i = 0; i < c.objects.size(); i++) {
            // The DNS relay answered its server entries (as MODIFY) before the WAN add refused.
            const bool server = c.objects[i].name.rfind("Device.DNS.Client.Server.", 0) == 0;
            EXPECT_EQ(out.reply[i].name, c.objects[i].name);
            EXPECT_EQ(out.reply[i].oper, server ? MOD : c.objects[i].oper) << out.reply[i].name;
            EXPECT_EQ(out.reply[i].params, c.objects[i].params) << out.reply[i].name;
        }
        return;
    }
    // The error reply holds the error alone; its code travels as 16 bits.
    ASSERT_EQ(out.reply.size(), 1u);
    const qvtest::ReplyObj& e = out.reply[0];
    EXPECT_EQ(e.name, c.errObj);
    EXPECT_EQ(e.oper, MOD);
    const uint32_t code = static_cast<uint16_t>(c.code);
    if (c.errParam[0] == '\0') {
        EXPECT_EQ(e.objId, code);
        EXPECT_TRUE(e.params.empty());
    } else {
        EXPECT_EQ(e.objId, 0u);
        ASSERT_EQ(e.params.size(), 1u);
        EXPECT_EQ(e.params[0].first, c.errParam);
        EXPECT_EQ(e.params[0].second, c.errMsg);
        EXPECT_EQ(e.paramIds[0], code);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefuseCases, ::testing::ValuesIn(refuseCases()),
                         [](const ::testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// What the rules let through.
struct AcceptCase {
    const char* name;
    void (*setup)(Refuse&);
    std::vector<RequestObject> objects;
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class AcceptCases : public Refuse, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptCases, Added)
{
    const AcceptCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    Outcome out = request(SL_OP_MODIFY, c.objects);
    EXPECT_EQ(out.result, 0);
    EXPECT_NE(qvtest::find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection."), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptCases,
    ::testing::Values(
        AcceptCase{"VlanId1", nullptr, dhcpWan(3, 2, true, "1")},
        AcceptCase{"VlanId4094", nullptr, dhcpWan(3, 2, true, "4094")},
        AcceptCase{"PPPoENextToStatic", [](Refuse& f) { f.existing("Static"); }, pppoeWan()},
        AcceptCase{"DhcpNextToPPPoE", [](Refuse& f) { f.existing("PPPoE"); }, dhcpWan(3, 2, false)},
        AcceptCase{"NoConnectionsCounted",
                   [](Refuse& f) {
                       f.existing("DHCP");
                       f.set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "0");
                   },
                   dhcpWan(3, 2, false)},
        // Each connection of a MACVLAN group gets a device of its own: no address-type rule.
        AcceptCase{"SecondStaticOverMacvlan",
                   [](Refuse& f) {
                       f.existing("Static");
                       f.set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "MACVLAN", "true");
                   },
                   staticWan("203.0.113.5", "203.0.113.1", "8.8.8.8")},
        // A PPPoA session may share its ATM link's device with any connection.
        AcceptCase{"PPPoANextToBridged",
                   [](Refuse& f) {
                       f.atm("PPPoA");
                       f.existing("Bridged");
                       f.set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", "ConnInterfaceName", "nas0");
                   },
                   onLink(pppoeWan(), "Device.ATM.Link.1.")},
        AcceptCase{"IPoAOnFreeLink", [](Refuse& f) { f.atm("IPoA"); },
                   onLink(dhcpWan(3, 2, false), "Device.ATM.Link.1.")}),
    [](const ::testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.name); });

// An IPoA connection's section carries the "ipoa_" prefix, and it runs on the link's own device
// even in a MACVLAN group.
TEST_F(Refuse, IPoASection)
{
    atm("IPoA");
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.2.", "MACVLAN", "true");
    ASSERT_EQ(request(SL_OP_MODIFY, onLink(dhcpWan(4, 2, false), "Device.ATM.Link.1.")).result, 0);
    EXPECT_TRUE(qvtest::has(network(), "config interface 'ipoa_wan4'\n")) << network();
    EXPECT_TRUE(qvtest::has(network(), "\toption ifname 'nas0'\n")) << network();
    EXPECT_FALSE(qvtest::has(network(), "macvlan")) << network();
}

}  // namespace
