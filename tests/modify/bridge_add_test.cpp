// The bridge add through sl_network_handler: the next free subnet, the bridge section (golden), the
// bridge-add notification, the reply objects with their aliases as the daemon resolves them, and
// the refusals that leave everything as it was.
#include <ostream>

#include "lan_fixture.h"

namespace {
using namespace modtest;
using qvtest::find;
using qvtest::Outcome;
using qvtest::ReplyObj;
using qvtest::value;

class BridgeAdd : public Lan {};

// Builds a request of one ADD object. Enable and the member list come first and the parameters of
// more follow them, so a case can add a bridge type without repeating the rest.
std::vector<RequestObject> newBridge(const char* name, const char* members, Params more = {})
{
    Params p = {{"Enable", "true"}, {"X_KOMBEX_COM_BridgeMembers", members}};
    p.insert(p.end(), more.begin(), more.end());
    return {{name, ADD, p}};
}

// Picks the objects whose full name matches, in reply order. New ports share one name without an
// instance number, so a search for the first match would reach only one of them. The pointers
// refer into r, which must outlive the result.
std::vector<const ReplyObj*> named(const qvtest::Reply& r, const std::string& name)
{
    std::vector<const ReplyObj*> out;
    for (const auto& o : r)
        if (o.name == name) out.push_back(&o);
    return out;
}

// Cuts a known prefix off an alias and returns the rest. On a mismatch it returns the whole text
// in angle brackets, so the expectations built from it fail and show the odd alias: with the
// prefix "a-", "a-17" gives "17" and "b-17" gives "<b-17>".
std::string after(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : "<" + text + ">";
}

TEST_F(BridgeAdd, NewBridgeGetsTheNextSubnetItsSectionAndTheObjectsOfABridge)
{
    Outcome out = request(SL_OP_MODIFY, newBridge("Device.Bridging.Bridge.2.", "eth0_2,eth0_3"));
    ASSERT_EQ(out.result, 0);
    expectGolden("bridge_add.network", network());
    EXPECT_EQ(nextCount(), 3u);
    // An ASSERT, because the next check reads the first notification and needs it to exist.
    ASSERT_EQ(notifyIds(), std::vector<uint32_t>{133});
    EXPECT_EQ(paramsOf(0), (Params{{"bridge_connname", "br-lan2"},
                                   {"bridge_network", "lan2"},
                                   {"bridge_members", "eth0_2,eth0_3"},
                                   {"default_lan_bridge", "0"}}));

    // The request's bridge is answered as a MODIFY with its name, type and state.
    ASSERT_FALSE(out.replaced);
    // The checks below index the reply up to 8, so a shorter one must stop the test here. The nine
    // are the bridge, the link, the IP interface, its address, the route, three ports and the
    // LANConnection entry.
    ASSERT_EQ(out.reply.size(), 9u);
    EXPECT_EQ(out.reply[0].name, "Device.Bridging.Bridge.2.");
    EXPECT_EQ(out.reply[0].oper, MOD);
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType"), "LANBridge");
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_Name"), "br-lan2");

    // One random number names the link and the interface; later objects refer to them by alias.
    const ReplyObj& link = out.reply[1];
    const ReplyObj& ip = out.reply[2];
    EXPECT_EQ(link.name, "Device.Ethernet.Link.");
    EXPECT_EQ(ip.name, "Device.IP.Interface.");
    // The number differs from run to run, so it is read from the link's alias and put into every
    // expected text below. What is checked is that the objects agree on it, not its value.
    const std::string n = after(qvtest::param(&link, "Alias"), "cpe-SL-EthernetLink-");
    EXPECT_EQ(qvtest::param(&ip, "Alias"), "cpe-SL-IPInterface-" + n);
    EXPECT_EQ(objText(out.reply, "Device.Ethernet.Link."),
              "Enable=true Alias=cpe-SL-EthernetLink-" + n + " Name=br-lan2 LowerLayers=Device.Bridging.Bridge.2.");
    EXPECT_EQ(objText(out.reply, "Device.IP.Interface."),
              "Enable=true Alias=cpe-SL-IPInterface-" + n +
                  " Name=br-lan2 Status=Down LowerLayers=" + "Device.Ethernet.Link.cpe-SL-EthernetLink-" + n +
                  ". X_KOMBEX_COM_DefaultGateway=false X_KOMBEX_COM_UpStream=bridge");
    const std::string addrObj = "Device.IP.Interface.cpe-SL-IPInterface-" + n + ".IPv4Address";
    EXPECT_EQ(out.reply[3].name, addrObj);
    EXPECT_EQ(objText(out.reply, addrObj),
              "Enable=true IPAddress=192.168.2.1 SubnetMask=255.255.255.0 "
              "X_KOMBEX_COM_Description=br-lan2, Proto: Static");
    const ReplyObj& fwd = out.reply[4];
    EXPECT_EQ(fwd.name, "Device.Routing.Router.1.IPv4Forwarding.");
    EXPECT_EQ(objText(out.reply, fwd.name),
              "StaticRoute=false Interface=Device.IP.Interface.cpe-SL-IPInterface-" + n + ". GatewayIPAddress=");
    // The flags run parallel to the three parameters above: only the last one, the empty
    // GatewayIPAddress, carries 0x400.
    EXPECT_EQ(fwd.paramFlags, (std::vector<uint32_t>{0, 0, 0x400}));

    // The bridge's own port, then one per member over its link's lower layer with its group's mode.
    std::vector<const ReplyObj*> ports = named(out.reply, "Device.Bridging.Bridge.2.Port.");
    // Two members and the bridge itself make three ports. Their order matters, since the checks
    // take them by position.
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0]->params, (Params{{"Name", "br-lan2"}, {"Enable", "true"}}));
    EXPECT_EQ(ports[1]->params, (Params{{"Name", "eth0_2"},
                                        {"LowerLayers", "Device.Ethernet.Interface.2."},
                                        {"Enable", "true"},
                                        {"X_KOMBEX_COM_Mode", "ETH"}}));
    EXPECT_EQ(ports[2]->params, (Params{{"Name", "eth0_3"},
                                        {"LowerLayers", "Device.Ethernet.Interface.3."},
                                        {"Enable", "true"},
                                        {"X_KOMBEX_COM_Mode", "ETH3"}}));
    EXPECT_EQ(out.reply[8].name, "Device.X_KOMBEX_COM_NwHardware.LANConnection.");
    EXPECT_EQ(objText(out.reply, out.reply[8].name),
              "ConnectionName=br-lan2 UciSection=lan2 BaseInterfaceName=eth0_2,eth0_3");
    // Starts at 1 because object 0 is the request's own bridge, which was checked above as a
    // MODIFY.
    for (size_t i = 1; i < out.reply.size(); i++) EXPECT_EQ(out.reply[i].oper, ADD) << out.reply[i].name;

    // As the daemon applies it: the aliases resolve to the new instances.
    for (const std::string& line : out.applied) EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    EXPECT_EQ(dbValue("Device.Ethernet.Link.5.", "Name"), "br-lan2");
    // The reply named the link by its alias, and the stored value holds the instance number
    // instead. This shows that the link was created before the interface that refers to it.
    EXPECT_EQ(dbValue("Device.IP.Interface.3.", "LowerLayers"), "Device.Ethernet.Link.5.");
    EXPECT_EQ(dbValue("Device.IP.Interface.3.IPv4Address.1.", "IPAddress"), "192.168.2.1");
    EXPECT_EQ(dbValue("Device.Routing.Router.1.IPv4Forwarding.1.", "Interface"), "Device.IP.Interface.3.");
    EXPECT_EQ(dbValue("Device.Bridging.Bridge.2.Port.3.", "Name"), "eth0_3");
    EXPECT_EQ(dbValue("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "UciSection"), "lan2");
}

// Each search starts where the last one left the counter: the second bridge gets the next subnet,
// and a request leaves no list block behind.
TEST_F(BridgeAdd, SecondBridgeStartsAfterTheFirst)
{
    ASSERT_EQ(request(SL_OP_MODIFY, newBridge("Device.Bridging.Bridge.2.", "eth0_2")).result, 0);
    expectNoBlocksLeft();
    // The first request has added an IP interface of its own, so this step belongs between the two
    // requests.
    countIPInterfaces();
    Outcome out = request(SL_OP_MODIFY, newBridge("Device.Bridging.Bridge.3.", "eth0_3"));
    ASSERT_EQ(out.result, 0);
    expectNoBlocksLeft();
    EXPECT_EQ(nextCount(), 4u);
    EXPECT_TRUE(qvtest::has(network(),
                            "config interface 'lan3'\n\toption proto 'static'\n"
                            "\toption ipaddr '192.168.3.1'\n"))
        << network();
    EXPECT_EQ(dbValue("Device.IP.Interface.4.IPv4Address.1.", "IPAddress"), "192.168.3.1");
}

// One row of the address test: what is stored beforehand, what is requested, and the address,
// counter and bridge type expected afterwards.
struct SubnetCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. Null means
    // that the row needs no preparation.
    void (*setup)(BridgeAdd&);
    std::vector<RequestObject> objects;
    const char* addr;  // in the section ("" none) and the reply
    const char* mask;
    // One past the subnet found by the search. It stays at its starting value when no subnet is
    // free or when none is looked for.
    uint32_t countAfter;
    const char* type;
};

void PrintTo(const SubnetCase& c, std::ostream* os) { *os << c.name; }

// Stores IP interface 3 with one address for the search to run into. The name decides the outcome:
// eth9 blocks its subnet, while br-lan2 is the new bridge's own name and blocks nothing.
void otherIface(BridgeAdd& f, const char* name, const char* addr, const char* mask)
{
    f.db("Device.IP.Interface.3.", {{"Name", name}});
    f.db("Device.IP.Interface.3.IPv4Address.1.", {{"IPAddress", addr}, {"SubnetMask", mask}});
}

const std::vector<SubnetCase>& subnetCases()
{
    static const std::vector<SubnetCase> cases = {
        {"TakenSubnetIsPassed", [](BridgeAdd& f) { otherIface(f, "eth9", "192.168.2.77", "255.255.255.0"); },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2"), "192.168.3.1", "255.255.255.0", 4, "LANBridge"},
        {"OwnInterfaceIsNoConflict", [](BridgeAdd& f) { otherIface(f, "br-lan2", "192.168.2.1", "255.255.255.0"); },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2"), "192.168.2.1", "255.255.255.0", 3, "LANBridge"},
        {"NoSubnetLeftWritesNone", [](BridgeAdd& f) { otherIface(f, "eth9", "192.168.0.1", "255.255.0.0"); },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2"), "", "", 2, "LANBridge"},
        {"SearchStartsAtTheCounter", [](BridgeAdd& f) { f.nextCount() = 7; },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2"), "192.168.7.1", "255.255.255.0", 8, "LANBridge"},
        {"LastSubnet", [](BridgeAdd& f) { f.nextCount() = 254; }, newBridge("Device.Bridging.Bridge.2.", "eth0_2"),
         "192.168.254.1", "255.255.255.0", 255, "LANBridge"},
        {"PastTheBoundNoneIsFree", [](BridgeAdd& f) { f.nextCount() = 255; },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2"), "", "", 255, "LANBridge"},
        {"WanMemberMakesAWanBridgeWithoutSubnet", [](BridgeAdd& f) { f.defaultWan(); },
         newBridge("Device.Bridging.Bridge.2.", "eth0_2,eth1"), "0.0.0.0", "0.0.0.0", 2, "WANBridge"},
        {"GuestBridgeStaysGuest", [](BridgeAdd& f) { f.defaultWan(); },
         newBridge("Device.Bridging.Bridge.2.", "eth1", {{"X_KOMBEX_COM_BridgeType", "LANBridgeGuest"}}), "192.168.2.1",
         "255.255.255.0", 3, "LANBridgeGuest"},
        {"AddressOfTheRequest",
         nullptr,
         {{"Device.Bridging.Bridge.2.", ADD, {{"X_KOMBEX_COM_BridgeMembers", "eth0_2"}}},
          {"Device.IP.Interface.5.IPv4Address.1.", ADD, {{"IPAddress", "10.1.0.1"}, {"SubnetMask", "255.255.0.0"}}}},
         "10.1.0.1",
         "255.255.0.0",
         2,
         "LANBridge"},
    };
    return cases;
}

class Subnets : public BridgeAdd, public ::testing::WithParamInterface<SubnetCase> {};

TEST_P(Subnets, AddressOfTheNewBridge)
{
    const SubnetCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    Outcome out = request(SL_OP_MODIFY, c.objects);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(nextCount(), c.countAfter);
    // Cuts the file at the new section's header, so address lines of the sections before it cannot
    // satisfy the checks or break them. If the section is missing, find returns npos and substr
    // throws, which fails the test.
    const std::string section = network().substr(network().find("config interface 'lan2'"));
    const std::string line = std::string("\toption ipaddr '") + c.addr + "'\n";
    if (*c.addr != '\0') {
        EXPECT_TRUE(qvtest::has(section, line)) << section;
        EXPECT_TRUE(qvtest::has(section, std::string("\toption netmask '") + c.mask + "'\n")) << section;
    } else {
        EXPECT_FALSE(qvtest::has(section, "ipaddr")) << section;
        EXPECT_FALSE(qvtest::has(section, "netmask")) << section;
    }
    // The alias is read through this pointer, so a reply without a link has to stop the test
    // first.
    const ReplyObj* link = find(out.reply, "Device.Ethernet.Link.");
    ASSERT_NE(link, nullptr);
    const std::string n = after(qvtest::param(link, "Alias"), "cpe-SL-EthernetLink-");
    const std::string addrObj = "Device.IP.Interface.cpe-SL-IPInterface-" + n + ".IPv4Address";
    // The reply has to agree with the section. Where no subnet was left, the section lacks the
    // options and the address object is answered with empty values.
    EXPECT_EQ(value(out.reply, addrObj, "IPAddress"), c.addr);
    EXPECT_EQ(value(out.reply, addrObj, "SubnetMask"), c.mask);
    EXPECT_EQ(value(out.reply, "Device.Bridging.Bridge.2.", "X_KOMBEX_COM_BridgeType"), c.type);
    // The bridge is announced in every row, including those where no subnet was found.
    EXPECT_EQ(notifyIds(), std::vector<uint32_t>{133});
}

// GoogleTest builds the test names from these strings, so each case name must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Subnets, ::testing::ValuesIn(subnetCases()),
                         [](const ::testing::TestParamInfo<SubnetCase>& i) { return std::string(i.param.name); });

// A bridge object anywhere in a web request takes the whole request: the IP interface before it
// reaches no WAN add.
TEST_F(BridgeAdd, BridgeObjectTakesTheWholeRequest)
{
    // The interface is put ahead of the bridge on purpose: a handler that decided by the first
    // object would take this for a WAN request.
    std::vector<RequestObject> objs = {
        {"Device.IP.Interface.3.", ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Link.2."}}}};
    const std::vector<RequestObject> bridge = newBridge("Device.Bridging.Bridge.2.", "eth0_2");
    objs.insert(objs.end(), bridge.begin(), bridge.end());
    Outcome out = request(SL_OP_MODIFY, objs);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(notifyIds(), std::vector<uint32_t>{133});
    // Looks for the bare text anywhere in the file, so a WAN section in the starting configuration
    // would fail it as well. This test therefore does without defaultWan().
    EXPECT_FALSE(qvtest::has(network(), "wan")) << network();
    EXPECT_EQ(find(out.reply, "Device.X_KOMBEX_COM_NwHardware.WANConnection."), nullptr);
    EXPECT_NE(find(out.reply, "Device.X_KOMBEX_COM_NwHardware.LANConnection."), nullptr);
}

// A member no Ethernet link names gets a port without lower layer or mode.
TEST_F(BridgeAdd, MemberWithoutLinkGetsABarePort)
{
    // A group without an L1 object is no group of a port without lower layer.
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "4");
    // Group 4 has an empty L1 object and wlan0 has an empty lower layer. If the two empty texts
    // were compared as equal, wlan0 would be given this group's mode.
    lanGroup(4, "wlan9", "");
    Outcome out = request(SL_OP_MODIFY, newBridge("Device.Bridging.Bridge.2.", "wlan0,eth0_3"));
    ASSERT_EQ(out.result, 0);
    std::vector<const ReplyObj*> ports = named(out.reply, "Device.Bridging.Bridge.2.Port.");
    ASSERT_EQ(ports.size(), 3u);
    // The whole parameter list is compared: LowerLayers is still sent, but empty, while the mode
    // parameter is left out altogether.
    EXPECT_EQ(ports[1]->params, (Params{{"Name", "wlan0"}, {"LowerLayers", ""}, {"Enable", "true"}}));
    // The member after the bare one still gets its own mode, so a member without a link does not
    // end the work on the list.
    EXPECT_EQ(qvtest::param(ports[2], "X_KOMBEX_COM_Mode"), "ETH3");
}

struct RefuseCase {
    const char* name;
    std::vector<RequestObject> objects;
    // Split at the first bar: the left part is the function expected after "libquorvel{", the
    // right part is text expected somewhere in the log.
    const char* log;  // function|text
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class Refused : public BridgeAdd, public ::testing::WithParamInterface<RefuseCase> {};

// A refused bridge writes, sends and answers nothing and moves no counter.
TEST_P(Refused, NothingHappens)
{
    const RefuseCase& c = GetParam();
    // Has to be taken before the request, because expectUnchanged compares the state afterwards
    // with it.
    const Snapshot before = snapshot();
    Outcome out;
    // The lambda fills out by reference, so the outcome is still available once the log has been
    // captured.
    const std::string log = logOf([&] { out = request(SL_OP_MODIFY, c.objects); }, 3);
    EXPECT_EQ(out.result, -1);
    expectUnchanged(before);
    EXPECT_EQ(nextCount(), 2u);
    EXPECT_FALSE(out.replaced);
    // The reply has as many objects as the request, so no link, port or address was appended
    // before the refusal.
    EXPECT_EQ(out.reply.size(), c.objects.size());
    const std::string line(c.log);
    EXPECT_TRUE(qvtest::has(log, "libquorvel{" + line.substr(0, line.find('|')))) << log;
    EXPECT_TRUE(qvtest::has(log, line.substr(line.find('|') + 1))) << log;
}

// The bridge object in the two address rows is acceptable by itself, as the AddressOfTheRequest
// case shows. Only the second object is bad, with an octet of 300 or the mask "x", so the address
// has to be checked before anything is written for the bridge.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        RefuseCase{"InvalidAddress",
                   {{"Device.Bridging.Bridge.2.", ADD, {{"X_KOMBEX_COM_BridgeMembers", "eth0_2"}}},
                    {"Device.IP.Interface.5.IPv4Address.1.",
                     ADD,
                     {{"IPAddress", "192.168.2.300"}, {"SubnetMask", "255.255.255.0"}}}},
                   "sl_wanModify|Invalid IPv4 IP Address/SubnetMask"},
        RefuseCase{"InvalidMask",
                   {{"Device.Bridging.Bridge.2.", ADD, {{"X_KOMBEX_COM_BridgeMembers", "eth0_2"}}},
                    {"Device.IP.Interface.5.IPv4Address.1.", ADD, {{"IPAddress", "10.0.0.1"}, {"SubnetMask", "x"}}}},
                   "sl_wanModify|Invalid IPv4 IP Address/SubnetMask"},
        // The instance names the section: "lan-3" is no UCI section name.
        RefuseCase{"InstanceUnfitForASection", newBridge("Device.Bridging.Bridge.-3.", "eth0_2"),
                   "sl_wanModify|Invalid UCI section name [lan-3]"}),
    [](const ::testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

}  // namespace
