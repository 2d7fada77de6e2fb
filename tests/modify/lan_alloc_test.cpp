// Whichever allocation of a LAN request fails, the handler leaves no list block behind and answers
// a failure or the whole change: every allocation fails once, in turn, until the request succeeds.
#include <ostream>

#include "lan_fixture.h"

namespace {
using namespace modtest;

// setup may be null and runs once for a case, before the first round; objects is kept and built
// into a new list for each round.
struct AllocCase {
    const char* name;
    void (*setup)(Lan&);
    std::vector<RequestObject> objects;
};

void PrintTo(const AllocCase& c, std::ostream* os) { *os << c.name; }

const std::vector<AllocCase>& allocCases()
{
    static const std::vector<AllocCase> cases = {
        {"BridgeAdd", nullptr, {{"Device.Bridging.Bridge.2.", ADD, {{"X_KOMBEX_COM_BridgeMembers", "eth0_2,eth0_3"}}}}},
        {"BridgeModify",
         [](Lan& f) { f.secondBridge("eth0_2"); },
         {{"Device.Bridging.Bridge.2.", MOD, {{"X_KOMBEX_COM_BridgeMembers", "eth0_2,eth0_3"}}}}},
        {"BridgeDelete", [](Lan& f) { f.secondBridge("eth0_2"); }, {{"Device.Bridging.Bridge.2.", DEL, {}}}},
        {"LanVlanAdd",
         nullptr,
         {{"Device.Ethernet.VLANTermination.1.", ADD, {{"LowerLayers", "eth0_2"}, {"VLANID", "10"}}}}},
        {"LanBecomesDhcpDefault",
         [](Lan& f) { f.defaultWan(); },
         {{"Device.DHCPv4.Client.1.", ADD, {{"Interface", "Device.IP.Interface.1."}}},
          {"Device.IP.Interface.1.", MOD, {{"X_KOMBEX_COM_DefaultGateway", "true"}}}}},
        {"LanBackToStatic",
         [](Lan& f) {
             f.db("Device.DHCPv4.Client.1.", {{"Interface", "Device.IP.Interface.1."}});
         },
         {{"Device.DHCPv4.Client.1.", DEL, {}},
          {"Device.IP.Interface.1.IPv4Address.1.", MOD, {{"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.0.0.0"}}}}},
    };
    return cases;
}

class LanAlloc : public Lan, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(LanAlloc, FailuresLeaveNothingBehind)
{
    const AllocCase& c = GetParam();
    if (c.setup != nullptr) c.setup(*this);
    bool succeeded = false;
    long n = 0;
    // n moves the failure one allocation further each round; 3000 merely ends the loop if no round
    // ever gets through.
    for (; n < 3000 && !succeeded; n++) {
        std::string err;
        const long before = varn_liveBlocks();
        SlData sd{};
        sd.unSlId = 1;
        sd.unOps = SL_OP_MODIFY;
        sd.unCaller = SL_CALLER_WEB;
        sd.pxObjList = pravex::buildObjList(host, c.objects, err);
        ASSERT_NE(sd.pxObjList, nullptr) << err;
        ObjList* request = sd.pxObjList;
        // Armed after the list is built, so that the failure falls in the handler and not in the
        // test's own request.
        varn_failAfter(n);
        host.entry(&host.table, &sd);
        // A block still to be had means the request ran without a failure.
        void* probe = varn_calloc(1, 1, __FILE__, __LINE__);
        // The probe has to come before this line, since it says nothing once failures are switched
        // off; the next round's list needs them off.
        varn_failAfter(-1);
        if (probe != nullptr) varn_free(probe, __FILE__, __LINE__);
        // The handler may have put a reply list in place of the request. Both are then freed, but
        // when the pointer is unchanged the list must be freed once, not twice.
        if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
        varn_delObj(request, 4, 3);
        ASSERT_EQ(varn_liveBlocks(), before) << "after failing allocation " << n;
        succeeded = probe != nullptr;
        if (succeeded) {
            EXPECT_EQ(sd.nResult, 0);
        }
    }
    EXPECT_TRUE(succeeded);
    // n has also counted the successful round: had the first one got through, n would be 1 and no
    // failure would have been tested.
    EXPECT_GT(n, 5) << "the request made hardly any allocation";
}

INSTANTIATE_TEST_SUITE_P(Requests, LanAlloc, ::testing::ValuesIn(allocCases()),
                         [](const ::testing::TestParamInfo<AllocCase>& i) { return std::string(i.param.name); });

}  // namespace
