// IPv6 prefixes of a connection: one IPv6Prefix object per prefix, added the first time and
// updated afterwards; a prefix without a length is the /64 one.
#include <string>
#include <vector>

#include "ipaddr_fixture.h"

namespace {

using ipaddrtest::Gateway;
using qvtest::has;
using qvtest::Params;
using Lines = std::vector<std::string>;

class Prefix : public Gateway {
public:
    static Params update(const char* prefix, const char* valid = "7200")
    {
        return {{"conn_ifname", "eth1"},       {"prefix", prefix},     {"origin", "PrefixDelegation"},
                {"PreferredLifetime", "3600"}, {"ValidLifetime", valid}};
    }
    std::vector<std::string> prefixes()
    {
        std::vector<std::string> out;
        for (const auto& p : paths("Device.IP.Interface.2.IPv6Prefix."))
            out.push_back(p + " " + dbValue(p, "Prefix") + " " + dbValue(p, "ValidLifetime"));
        return out;
    }
};

// The reply is a list of its own: whatever the request held is not answered.
TEST_F(Prefix, NewPrefixIsAdded)
{
    qvtest::Outcome o = prefix(update("2001:db8:1::/56"));
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(o.replaced);
    EXPECT_EQ(lines(o.reply), (Lines{"1 Device.IP.Interface.2.IPv6Prefix.: Prefix=2001:db8:1::/56 "
                                     "Origin=PrefixDelegation PreferredLifetime=3600 ValidLifetime=7200"}));
    EXPECT_EQ(prefixes(), (Lines{"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 7200"}));
    EXPECT_TRUE(host.notifications.empty());
}

// A known prefix is updated in its object; a bare prefix is stored as /64 and found again in that
// form, given bare or with its length.
TEST_F(Prefix, RepeatedPrefixesUpdateTheirObject)
{
    db("Device.IP.Interface.2.IPv6Prefix.1.", {{"Prefix", "2001:db8:1::/56"}, {"ValidLifetime", "100"}});
    struct Step {
        const char* prefix;
        const char* valid;
        const char* reply;  // the reply object's operation and name
        Lines after;
    } steps[] = {
        {"2001:db8:1::/56", "200", "4 Device.IP.Interface.2.IPv6Prefix.1",
         {"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 200"}},
        {"2001:db8:2::", "300", "1 Device.IP.Interface.2.IPv6Prefix.",
         {"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 200",
          "Device.IP.Interface.2.IPv6Prefix.2. 2001:db8:2::/64 300"}},
        {"2001:db8:2::", "400", "4 Device.IP.Interface.2.IPv6Prefix.2",
         {"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 200",
          "Device.IP.Interface.2.IPv6Prefix.2. 2001:db8:2::/64 400"}},
        {"2001:db8:2::/64", "500", "4 Device.IP.Interface.2.IPv6Prefix.2",
         {"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 200",
          "Device.IP.Interface.2.IPv6Prefix.2. 2001:db8:2::/64 500"}},
        {"2001:db8:2::/0", "600", "4 Device.IP.Interface.2.IPv6Prefix.2",
         {"Device.IP.Interface.2.IPv6Prefix.1. 2001:db8:1::/56 200",
          "Device.IP.Interface.2.IPv6Prefix.2. 2001:db8:2::/64 600"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.prefix);
        qvtest::Outcome o = prefix(update(s.prefix, s.valid));
        EXPECT_EQ(o.result, 0);
        ASSERT_EQ(o.reply.size(), 1u);
        EXPECT_EQ(std::to_string(o.reply[0].oper) + " " + o.reply[0].name, s.reply);
        EXPECT_EQ(prefixes(), s.after);
    }
}

// Refusals add nothing to the data model.
TEST_F(Prefix, Refusals)
{
    struct Case {
        const char* name;
        Params params;
        const char* log;
    } cases[] = {
        {"not an IPv6 prefix", update("2001:db8:zz::/64"), "Invalid IPv6 prefix [2001:db8:zz::/64]"},
        {"length above 128", update("2001:db8:1::/129"), "Invalid IPv6 prefix [2001:db8:1::/129]"},
        {"no prefix", {{"conn_ifname", "eth1"}}, "Invalid IPv6 prefix []"},
        {"unknown connection", {{"conn_ifname", "eth9"}, {"prefix", "2001:db8:1::/56"}},
         "conn_ifname:eth9 is not found in DB !!!!!"},
        {"no conn_ifname", {{"prefix", "2001:db8:1::/56"}}, "conn_ifname: is not found in DB !!!!!"},
    };
    // An interface without a name is no connection's.
    set("Device.IP.Interface.3.", "Name", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::Outcome o;
        std::string log = logOf([&] { o = prefix(c.params); }, 3);
        EXPECT_EQ(o.result, -1);
        EXPECT_TRUE(has(log, c.log)) << log;
        EXPECT_TRUE(o.reply.empty());
        EXPECT_TRUE(paths("Device.IP.Interface.2.IPv6Prefix.").empty());
        EXPECT_TRUE(paths("Device.IP.Interface.3.IPv6Prefix.").empty());
    }
}

}  // namespace
