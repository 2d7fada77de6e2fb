// Allocation failures at every point of the IPv6 operations: each call still returns, and every
// list it took is released.
#include <functional>
#include <string>
#include <vector>

#include "ipv6_fixture.h"

namespace {

using ipv6test::Ipv6;

class Alloc : public Ipv6 {
public:
    void SetUp() override
    {
        Ipv6::SetUp();
        ipv6Lan(ipv6test::kStateful, "2001:db8::53", "2001:db8::54", "home.example");
        wanDns(1, "2001:4860:4860::8888");
        wan();
        staticSixrd();
        staticDslite();
        procSwitches();
        writeFile("etc/ppp/options", "lock\n");
    }

    // Runs op(n), which lets the n-th allocation from its start fail, for n = 0, 1, ... until op
    // needs fewer; true when it got there with every block released each time.
    bool everyFailure(const std::function<void(long)>& op)
    {
        for (long n = 0; n < 20000; n++) {
            op(n);
            // A block still to be had means op ran without a failure.
            void* probe = varn_calloc(1, 1, __FILE__, __LINE__);
            varn_failAfter(-1);
            if (probe != nullptr) varn_free(probe, __FILE__, __LINE__);
            EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "after allocation " << n;
            if (HasFailure()) return false;
            if (probe != nullptr) return true;
        }
        return false;
    }
    // The request is built before the failures start, as the daemon builds it, and goes through
    // the entry.
    void modifyFailing(const std::vector<pravex::RequestObject>& objs, long n)
    {
        auto failing = [&](SlData* sd) {
            varn_failAfter(n);
            host.entry(&host.table, sd);
            return sd->nResult;
        };
        direct(failing, objs, SL_OP_MODIFY, SL_CALLER_WEB, false);
    }
};

TEST_F(Alloc, EveryListIsReleased)
{
    const std::vector<std::pair<const char*, std::vector<pravex::RequestObject>>> requests = {
        {"LAN settings",
         {{"Device.IPv6.", 4, {{"PrimaryDNSv6Server", "2001:db8::1"}, {"DomainName", "lan.example"}}},
          {"Device.RouterAdvertisement.InterfaceSetting.1.", 4, {{"Prefixes", "fd12::"}}}}},
        {"LAN refusal", {{"Device.IPv6.", 4, {{"SecondaryDNSv6Server", "bad"}}}}},
        {"6rd static", {{"Device.IPv6rd.InterfaceSetting.1.", 4, {{"X_KOMBEX_COM_MTU", "1400"}}}}},
        {"6rd dynamic", {{"Device.IPv6rd.InterfaceSetting.1.", 4, {{"X_KOMBEX_COM_Mode", "Dynamic"}}}}},
        {"6rd refusal", {{"Device.IPv6rd.InterfaceSetting.1.", 4, {{"SPIPv6Prefix", "bad"}}}}},
        {"DS-Lite", {{"Device.DSLite.InterfaceSetting.1.", 4, {{"X_KOMBEX_COM_MTU", "1400"}}}}},
        {"DS-Lite refusal", {{"Device.DSLite.InterfaceSetting.1.", 4, {{"X_KOMBEX_COM_MTU", "576"}}}}},
    };
    for (const auto& r : requests) {
        EXPECT_TRUE(everyFailure([&](long n) { modifyFailing(r.second, n); })) << r.first;
    }
    auto init = [&](long n) {
        varn_failAfter(n);
        FN(sl_IPv6Init)();
    };
    EXPECT_TRUE(everyFailure(init)) << "IPv6 on";
    EXPECT_TRUE(everyFailure([&](long n) {
        varn_failAfter(n);
        FN(sl_handleDSLiteAftr)("wan1", 1);
    })) << "address gained";
    set("Device.IPv6.", "Enable", "false");
    EXPECT_TRUE(everyFailure(init)) << "IPv6 off";
}

}  // namespace
