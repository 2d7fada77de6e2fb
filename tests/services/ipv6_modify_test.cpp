// MODIFY of the IPv6 subtree: tunnel objects go to their tunnels, the IPv6 LAN settings are
// applied and odhcpd's configuration rewritten, refusals leave the dns and domain lists alone.
#include <string>
#include <vector>

#include "ipv6_fixture.h"

namespace {

using ipv6test::Ipv6;
using qvtest::has;

const char kOldDhcp[] = "config dhcp 'lan'\n\tlist dns 'fd00::1'\n\tlist domain 'old.example'\n";

class Modify : public Ipv6 {
protected:
    void SetUp() override
    {
        Ipv6::SetUp();
        ipv6Lan(ipv6test::kSlaac, "2001:db8::1", "", "old.example");
        set("Device.RouterAdvertisement.", "Enable", "false");
        wanDns(1, "2001:4860:4860::8888");
        staticDslite();
        staticSixrd();
        wan();
        writeFile("etc/config/dhcp", kOldDhcp);
    }
};

// The first object of a tunnel's range hands the whole request to that tunnel; IPv6 LAN
// parameters travelling with it are not applied.
TEST_F(Modify, TunnelObjectsGoToTheirTunnel)
{
    const pravex::RequestObject lanDns{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::99"}}};
    const pravex::RequestObject ds{"Device.DSLite.InterfaceSetting.1.", 4, {{"Enable", "false"}}};
    const pravex::RequestObject sixrdOff{"Device.IPv6rd.InterfaceSetting.1.", 4, {{"Enable", "false"}}};
    struct Case {
        const char* name;
        std::vector<pravex::RequestObject> objs;
        const char* handler;  // its first log line
    } cases[] = {
        {"DS-Lite after a LAN object", {lanDns, ds}, "In DSLite Modify."},
        {"6rd after a LAN object", {lanDns, sixrdOff}, "6RD Modify."},
        {"the first tunnel object decides", {sixrdOff, ds}, "6RD Modify."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::Outcome o;
        std::string log = logOf([&] { o = modify(c.objs); });
        EXPECT_EQ(o.result, 0);
        EXPECT_TRUE(has(log, c.handler)) << log;
        EXPECT_FALSE(has(log, std::string(c.handler) == "6RD Modify." ? "In DSLite Modify." : "6RD Modify.")) << log;
        EXPECT_EQ(dhcp(), kOldDhcp);
        EXPECT_FALSE(has(trace(), "uciDel(config, 'dhcp'")) << trace();
    }
}

// Every LAN parameter reaches the record; the writer then runs with it. The router advertisement
// follows the mode although the database has it off; lengths never reach the DNS list, and the
// ULA prefix gets "/64".
TEST_F(Modify, LanParametersAreApplied)
{
    qvtest::Outcome o = modify({{"Device.IPv6.",
                                 4,
                                 {{"PrimaryDNSv6Server", "2001:db8::53/64"},
                                  {"SecondaryDNSv6Server", "2001:db8::54"},
                                  {"DomainName", "lan.example"},
                                  {"LANMode", ipv6test::kStateful},
                                  {"Enable", "true"}}},
                                {"Device.RouterAdvertisement.InterfaceSetting.1.", 4, {{"Prefixes", "fd12:3456::/48"}}}});
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(o.replaced);
    expectGolden("ipv6_modify_lan.files", files());
}

TEST_F(Modify, UlaPrefixInsideFc00Slash7)
{
    struct Case {
        const char* value;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"fd00:aa::", "fd00:aa::/64"},  {"fc00:1::/48", "fc00:1::/64"}, {"fe80::", nullptr},
        {"ff02::1", nullptr},            {"2001:db8::", nullptr},        {"fd00::/129", nullptr},
        {"fd00::zz", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fresh();
        qvtest::Outcome o = modify({{"Device.RouterAdvertisement.InterfaceSetting.1.", 4, {{"Prefixes", c.value}}}});
        if (c.stored != nullptr) {
            EXPECT_EQ(o.result, 0);
            EXPECT_TRUE(has(network(), std::string("option ula_prefix '") + c.stored + "'")) << network();
        } else {
            expectRefusal(o, -201, "Device.RouterAdvertisement.InterfaceSetting.1.", "Prefixes",
                          "Invalid parameter request: ULA Address Prefix");
            EXPECT_EQ(network(), "");
        }
    }
}

// A refusal answers -201 with the failing parameter and leaves the dns and domain lists as they
// were, also when a valid server came before it in the same request.
TEST_F(Modify, RefusalsDeleteNothing)
{
    struct Case {
        const char* object;
        const char* param;
        const char* value;
        const char* message;
    } cases[] = {
        {"Device.IPv6.", "SecondaryDNSv6Server", "dns.example", "Invalid parameter request: Primary DNSv6 server"},
        {"Device.IPv6.", "PrimaryDNSv6Server", "2001:db8::1/129", "Invalid parameter request: Primary DNSv6 server"},
        {"Device.IPv6.", "DomainName", "bad domain", "Invalid parameter request: Domain name"},
        {"Device.RouterAdvertisement.InterfaceSetting.1.", "Prefixes", "fe80::",
         "Invalid parameter request: ULA Address Prefix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        fresh();
        qvtest::Outcome o = modify({{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::53"}}},
                                    {c.object, 4, {{c.param, c.value}}}});
        expectRefusal(o, -201, c.object, c.param, c.message);
        EXPECT_EQ(dhcp(), kOldDhcp);
        EXPECT_TRUE(host.uciCommits.empty()) << trace();
        EXPECT_TRUE(o.applied.empty());
    }
}

// A LAN mode outside the three is -1 without an error object, and nothing is deleted or written.
TEST_F(Modify, UnknownLanModeFails)
{
    qvtest::Outcome o = modify({{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::53"}, {"LANMode", "Stateless"}}}});
    EXPECT_EQ(o.result, -1);
    EXPECT_FALSE(o.replaced);
    EXPECT_EQ(qvtest::value(o.reply, "Device.IPv6.", "LANMode"), "Stateless");
    EXPECT_EQ(dhcp(), kOldDhcp);
    EXPECT_TRUE(host.uciCommits.empty()) << trace();
}

// A secondary server equal to the primary of the same request is dropped with an ERROR line.
TEST_F(Modify, SecondaryEqualToPrimaryIsDropped)
{
    qvtest::Outcome o;
    std::string log = logOf([&] {
        o = modify({{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::53"}, {"SecondaryDNSv6Server", "2001:db8::53/64"}}}});
    });
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(has(log, "Primary and secondary dnsv6 servers are same")) << log;
    std::string lanSec = section(dhcp(), "config dhcp 'lan'");
    EXPECT_TRUE(has(lanSec, "\tlist dns '2001:db8::53'\n\tlist dns '2001:4860:4860::8888'\n")) << lanSec;
    EXPECT_FALSE(has(lanSec, "fd00::1")) << lanSec;
}

}  // namespace

namespace {

// A host that does not take the "dns" option's pair would be left with a delete of the whole
// "lan" section of dhcp: the section stays.
TEST_F(Modify, ARefusedOptionDeleteKeepsTheSection)
{
    refuseUciDel("option");
    modify({{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::53"}, {"DomainName", "lan.example"}}}});
    EXPECT_TRUE(has(dhcp(), "config dhcp 'lan'\n")) << dhcp();
    EXPECT_TRUE(has(dhcp(), "\tlist domain 'old.example'\n")) << dhcp();
}

}  // namespace
