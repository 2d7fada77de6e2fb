// Allocation failures at every point of the address events: each call still returns, and every
// list it took is released.
#include <functional>
#include <string>
#include <vector>

#include "ipaddr_fixture.h"

namespace {

using ipaddrtest::Gateway;
using qvtest::Params;

class IpaddrAlloc : public Gateway {
public:
    void SetUp() override
    {
        Gateway::SetUp();
        if (HasFatalFailure()) return;
        db("Device.IPv6.", {{"Enable", "true"}});
        db("Device.IP.Interface.2.IPv6Address.1.", {{"IPAddress", "2001:db8::1"}});
        db("Device.IP.Interface.2.IPv6Prefix.1.", {{"Prefix", "2001:db8:1::/56"}});
        writeFile("sys/class/net/pppoe-wan2/mtu", "1492\n");
    }
    // The notification with the n-th allocation from the entry call failing, the request built
    // before as the daemon builds it, the reply not applied.
    void failing(uint32_t id, const Params& params, long n)
    {
        directNotify(
            [&](SlData* sd) {
                varn_failAfter(n);
                host.entry(&host.table, sd);
                return sd->nResult;
            },
            id, params, false);
    }
};

TEST_F(IpaddrAlloc, EveryListIsReleased)
{
    const struct {
        const char* name;
        uint32_t id;
        Params params;
    } events[] = {
        {"DHCP up", kAdd,
         {{"conn_ifname", "eth1"}, {"connname", "wan1"}, {"ipaddr", "192.0.2.20"}, {"prefix", "24"},
          {"nexthop", "192.0.2.1"}, {"dns1", "198.51.100.1"}}},
        {"PPP up", kAdd, {{"conn_ifname", "pppoe-wan2"}, {"connname", "wan2"}}},
        {"LAN up", kAdd, {{"conn_ifname", "br-lan"}, {"connname", "lan"}}},
        {"IPv6 up", kAdd,
         {{"conn_ifname", "eth1"}, {"connname", "wan1v6"}, {"ip6addr", "2001:db8::10,2001:db8::11"}}},
        {"DHCP down", kRem, {{"conn_ifname", "eth1"}, {"connname", "wan1"}}},
        {"LAN down", kRem, {{"conn_ifname", "br-lan"}, {"connname", "lan"}}},
        {"prefix known", kPrefix, {{"conn_ifname", "eth1"}, {"prefix", "2001:db8:1::/56"}}},
        {"prefix new", kPrefix, {{"conn_ifname", "eth1"}, {"prefix", "2001:db8:2::"}}},
    };
    for (const auto& e : events) {
        bool done = false;
        for (long n = 0; n < 20000 && !done; n++) {
            failing(e.id, e.params, n);
            // A block still to be had means the call ran without a failure.
            void* probe = varn_calloc(1, 1, __FILE__, __LINE__);
            varn_failAfter(-1);
            if (probe != nullptr) varn_free(probe, __FILE__, __LINE__);
            ASSERT_EQ(varn_liveBlocks(), liveAtStart) << e.name << ": after allocation " << n;
            done = probe != nullptr;
        }
        EXPECT_TRUE(done) << e.name;
    }
}

}  // namespace
