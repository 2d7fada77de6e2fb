// IPv6 addresses gained: the old address objects go, the reported ones come as new objects whose
// values the library filled itself, and a DS-Lite tunnel over the connection is made again.
#include <string>
#include <utility>
#include <vector>

#include "ipaddr_fixture.h"

namespace {

using ipaddrtest::Gateway;
using qvtest::has;
using qvtest::Params;
using Lines = std::vector<std::string>;

// Adds what an IPv6 event acts on: IPv6 enabled, two DHCPv6 addresses on interface 2 (eth1) and an
// enabled tunnel. A case therefore starts with two old address objects and with settings from
// which a dslite section can be written.
class IpaddrV6 : public Gateway {
public:
    void SetUp() override
    {
        Gateway::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so without this
        // check objects would be added to a half-built gateway.
        if (HasFatalFailure()) return;
        db("Device.IPv6.", {{"Enable", "true"}});
        db("Device.IP.Interface.2.IPv6Address.1.", {{"IPAddress", "2001:db8::1"}, {"Origin", "DHCPv6"}});
        db("Device.IP.Interface.2.IPv6Address.2.", {{"IPAddress", "2001:db8::2"}, {"Origin", "DHCPv6"}});
        // A static DS-Lite tunnel over eth1.
        db("Device.DSLite.", {{"Enable", "true"}, {"InterfaceSettingNumberOfEntries", "1"}});
        // EndpointAddress is the value the tests look for as the section's peeraddr, and
        // TunnelInterface ties the tunnel to eth1.
        db("Device.DSLite.InterfaceSetting.1.", {{"Enable", "true"},
                                                  {"EndpointAssignmentPrecedence", "Static"},
                                                  {"EndpointAddress", "2001:db8:ff::1"},
                                                  {"TunnelInterface", "eth1"}});
    }
    // The address event, with the reply values the library filled itself (flag 0x400) as
    // "name=value", in reply order.
    qvtest::Outcome addV6(const Params& params, std::vector<std::string>* flagged)
    {
        // add() applies the reply to the database and checks that the call's list blocks are
        // released, so the database can be read right after this returns.
        qvtest::Outcome o = add(params);
        // params and paramFlags run in parallel, index for index. Values are appended to flagged,
        // which is not cleared here, so the caller passes an empty vector.
        for (const qvtest::ReplyObj& r : o.reply)
            for (size_t i = 0; i < r.params.size(); i++)
                if (r.paramFlags[i] & 0x400) flagged->push_back(r.params[i].first + "=" + r.params[i].second);
        return o;
    }
    // The text from the dslite section to the end of the file, or an empty string without such a
    // section. Variants uses that emptiness as its test for the tunnel.
    std::string tunnel() const
    {
        std::string n = network();
        size_t at = n.find("config interface 'dslite'");
        return at == std::string::npos ? "" : n.substr(at);
    }
};

// Two addresses travel in one comma-separated value. No family is passed, yet the announcement is
// expected to say IPv6; the connection names in these cases end in v6 or _6, while the gateway's
// own connection is wan1.
const Params kV6Up = {{"conn_ifname", "eth1"}, {"connname", "wan1v6"}, {"ip6addr", "2001:db8::10,2001:db8::11"}};

TEST_F(IpaddrV6, DhcpAddressesReplaced)
{
    std::vector<std::string> flagged;
    qvtest::Outcome o = addV6(kV6Up, &flagged);
    EXPECT_EQ(o.result, 0);
    // Operation 4 changes an existing object, 2 removes one and 1 adds one. The removals come
    // before the additions, and an added object's path ends without an instance number.
    EXPECT_EQ(lines(o.reply), (Lines{"4 Device.IP.Interface.2.: Name=eth1 Status=Up",
                                     "2 Device.IP.Interface.2.IPv6Address.1:",
                                     "2 Device.IP.Interface.2.IPv6Address.2:",
                                     "1 Device.IP.Interface.2.IPv6Address.: Status=Enabled IPAddress=2001:db8::10 "
                                     "Origin=DHCPv6",
                                     "1 Device.IP.Interface.2.IPv6Address.: Status=Enabled IPAddress=2001:db8::11 "
                                     "Origin=DHCPv6"}));
    // Name and Status of the interface object are missing here: of the whole reply, just the six
    // values of the two new objects carry the flag.
    EXPECT_EQ(flagged, (Lines{"Status=Enabled", "IPAddress=2001:db8::10", "Origin=DHCPv6", "Status=Enabled",
                              "IPAddress=2001:db8::11", "Origin=DHCPv6"}));
    EXPECT_EQ(at(paramsOf(0), "family"), "IPv6");
    // Exactly two notifications, compared in order.
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{73, 2}));
    // The database holds the reported addresses only.
    EXPECT_EQ(paths("Device.IP.Interface.2.IPv6Address."),
              (Lines{"Device.IP.Interface.2.IPv6Address.1.", "Device.IP.Interface.2.IPv6Address.2."}));
    // The new objects take instance numbers 1 and 2 again, in the order of the ip6addr list.
    EXPECT_EQ(dbValue("Device.IP.Interface.2.IPv6Address.1.", "IPAddress"), "2001:db8::10");
    EXPECT_EQ(dbValue("Device.IP.Interface.2.IPv6Address.2.", "IPAddress"), "2001:db8::11");
    // The tunnel over the connection is made again after the addresses are recorded.
    EXPECT_TRUE(has(tunnel(), "option tunlink 'wan1v6'")) << network();
    EXPECT_TRUE(has(tunnel(), "option peeraddr '2001:db8:ff::1'")) << network();
}

// How each kind of event treats the old objects, the reported addresses and the tunnel.
TEST_F(IpaddrV6, Variants)
{
    // addrType is set on the interface's IPv4Address object, which decides the treatment of the
    // IPv6 addresses too. tunnel says whether a dslite section must exist after the event.
    struct Case {
        const char* name;
        const char* addrType;
        const char* ipv6;  // Device.IPv6. Enable
        Params params;
        Lines reply;
        bool tunnel;
    } cases[] = {
        {"IPv6 switched off",
         "DHCP",
         "false",
         kV6Up,
         {"4 Device.IP.Interface.2.: Name=eth1 Status=Up", "2 Device.IP.Interface.2.IPv6Address.1:",
          "2 Device.IP.Interface.2.IPv6Address.2:"},
         false},
        {"no addresses reported",
         "DHCP",
         "true",
         {{"conn_ifname", "eth1"}, {"connname", "wan1_6"}},
         {"4 Device.IP.Interface.2.: Name=eth1 Status=Up", "2 Device.IP.Interface.2.IPv6Address.1:",
          "2 Device.IP.Interface.2.IPv6Address.2:"},
         false},
        {"one address, empty elements skipped",
         "DHCP",
         "true",
         {{"conn_ifname", "eth1"}, {"connname", "wan1v6"}, {"ip6addr", ",2001:db8::10,"}},
         {"4 Device.IP.Interface.2.: Name=eth1 Status=Up", "2 Device.IP.Interface.2.IPv6Address.1:",
          "2 Device.IP.Interface.2.IPv6Address.2:",
          "1 Device.IP.Interface.2.IPv6Address.: Status=Enabled IPAddress=2001:db8::10 Origin=DHCPv6"},
         true},
        {"static",
         "Static",
         "true",
         kV6Up,
         {"4 Device.IP.Interface.2.: Name=eth1 Status=Up", "4 Device.IP.Interface.2.IPv6Address.1.: Status=Enabled"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the virtual SetUp, so the two old addresses and the tunnel settings are back;
        // otherwise a case would start from the addresses its predecessor recorded.
        fresh();
        set("Device.IP.Interface.2.IPv4Address.1.", "AddressingType", c.addrType);
        set("Device.IPv6.", "Enable", c.ipv6);
        std::vector<std::string> flagged;
        qvtest::Outcome o = addV6(c.params, &flagged);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(lines(o.reply), c.reply);
        // Checked in both directions. With IPv6 off, or with no address reported, no section may
        // appear; the static case needs one although no address object is added.
        EXPECT_EQ(!tunnel().empty(), c.tunnel) << network();
        // A static interface keeps its address objects: the first one is set to Enabled, the
        // reported addresses are not recorded, and so no value carries the flag.
        if (std::string(c.addrType) == "Static") {
            EXPECT_TRUE(flagged.empty());
        }
    }
}

}  // namespace
