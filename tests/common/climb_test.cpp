// The climbs from a lower object up to the PPP or IP interface on top of it.
#include "qv_fixture.h"
#include "sl_lookup.h"

namespace {

using qvtest::has;

// eth1 -> Link.1 -> VLAN.1 -> PPP.1 (and IP.3) ; PPP.1 -> IP.2
// port 1.2 -> Link.2 -> IP.1 ; Link.3 -> PPP.2 and IP.4 ; Link.10 -> IP.5
// IP.6 lists two links at once.
class Climb : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The stored LowerLayers values end in a dot, while the climbs hand out names without one.
        // Comparisons have to allow for both forms.
        db("Device.Ethernet.Link.1.", {{"LowerLayers", "Device.Ethernet.Interface.1."}});
        db("Device.Ethernet.Link.2.", {{"LowerLayers", "Device.Bridging.Bridge.1.Port.2."}});
        db("Device.Ethernet.Link.3.", {{"LowerLayers", "Device.Ethernet.Interface.3."}});
        // Link.4 is named only in the two-name list of IP.6, so a climb from it must find nothing.
        db("Device.Ethernet.Link.4.", {{"LowerLayers", "Device.Ethernet.Interface.4."}});
        db("Device.Ethernet.Link.10.", {{"LowerLayers", "Device.Ethernet.Interface.10."}});
        db("Device.Ethernet.VLANTermination.1.", {{"LowerLayers", "Device.Ethernet.Link.1."}});
        db("Device.PPP.Interface.1.", {{"LowerLayers", "Device.Ethernet.VLANTermination.1."}});
        db("Device.PPP.Interface.2.", {{"LowerLayers", "Device.Ethernet.Link.3."}});
        db("Device.IP.Interface.1.", {{"LowerLayers", "Device.Ethernet.Link.2."}});
        db("Device.IP.Interface.2.", {{"LowerLayers", "Device.PPP.Interface.1."}});
        db("Device.IP.Interface.3.", {{"LowerLayers", "Device.Ethernet.VLANTermination.1."}});
        db("Device.IP.Interface.4.", {{"LowerLayers", "Device.Ethernet.Link.3."}});
        db("Device.IP.Interface.5.", {{"LowerLayers", "Device.Ethernet.Link.10."}});
        db("Device.IP.Interface.6.", {{"LowerLayers", "Device.Ethernet.Link.3.,Device.Ethernet.Link.4."}});
    }
};

TEST_F(Climb, FindsTheMappingObjectPPPBeforeIP)
{
    using ClimbFn = int(const char*, char*);
    // Starting from Ethernet.Interface.1, the climb goes by Link.1 and VLANTermination.1, which
    // carries both PPP.1 and IP.3; PPP is tried first and wins. sl_findIPMapping looks for IP
    // alone, so Link.3 gives IP.4 there and PPP.2 elsewhere. A source may come with or without its
    // final dot, and a failed climb leaves the output alone.
    struct Case {
        const char* fn;
        const char* src;
        int rc;
        const char* out;
    } cases[] = {
        // Through a VLAN termination over an Ethernet link, from the L1 object up.
        {"sl_findEthLinkMapping", "Device.Ethernet.Interface.1.", 0, "Device.PPP.Interface.1"},
        {"sl_getMapObjFromEthLink", "Device.Ethernet.Link.1", 0, "Device.PPP.Interface.1"},
        {"sl_getMapObjFromEthLink", "Device.Ethernet.Link.1.", 0, "Device.PPP.Interface.1"},
        {"sl_findVLANMapping", "Device.Ethernet.Link.1.", 0, "Device.PPP.Interface.1"},
        {"sl_getMapObjFromEthVLANTermination", "Device.Ethernet.VLANTermination.1.", 0, "Device.PPP.Interface.1"},
        // A link with a PPP and an IP interface directly on it.
        {"sl_getMapObjFromEthLink", "Device.Ethernet.Link.3.", 0, "Device.PPP.Interface.2"},
        {"sl_findEthLinkMapping", "Device.Ethernet.Interface.3.", 0, "Device.PPP.Interface.2"},
        // A bridge port under a LAN link.
        {"sl_getMapObjFromBridgePort", "Device.Bridging.Bridge.1.Port.2.", 0, "Device.IP.Interface.1"},
        {"sl_getMapObjFromBridgePort", "Device.Bridging.Bridge.1.Port.1.", -1, "untouched"},
        {"sl_getMapObjFromIPv4Forwarding", "Device.PPP.Interface.1.", 0, "Device.IP.Interface.2"},
        {"sl_findPPPMapping", "Device.Ethernet.Link.3", 0, "Device.PPP.Interface.2"},
        {"sl_findIPMapping", "Device.Ethernet.Link.3.", 0, "Device.IP.Interface.4"},
        // Whole components: Link.1 is not Link.10, and a list of two names names neither.
        {"sl_findIPMapping", "Device.Ethernet.Link.1.", -1, "untouched"},
        {"sl_findIPMapping", "Device.Ethernet.Link.4.", -1, "untouched"},
        {"sl_findIPMapping", "Device.Ethernet.Link.10", 0, "Device.IP.Interface.5"},
        {"sl_findIPMapping", "", -1, "untouched"},
        {"sl_findEthLinkMapping", "Device.Ethernet.Interface.9.", -1, "untouched"},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        // The functions share one signature, so a plain name can select them. The compiler can't
        // check that name against the type; a function with other parameters must not be added to
        // this table.
        EXPECT_EQ(sym<ClimbFn>(c.fn)(c.src, out), c.rc) << c.fn << " " << c.src;
        EXPECT_STREQ(out, c.out) << c.fn << " " << c.src;
        // The count of live blocks must be back at its starting value after each call, also when
        // nothing is found, so a list kept by one path shows up under that function's name.
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << c.fn;
    }
}

TEST_F(Climb, UpperLayerMappingByType)
{
    // The lookup goes up a single step and the number selects the kind of object above: over
    // VLANTermination.1, 85 gives PPP.Interface.1 and 11 gives IP.Interface.3. Link.1 with 264
    // stops at the termination, where the climbs above would go on to PPP.1.
    struct Case {
        const char* lower;
        uint32_t type;
        int rc;
        const char* out;
    } cases[] = {
        {"Device.Ethernet.Link.1.", 264, 0, "Device.Ethernet.VLANTermination.1"},
        {"Device.Ethernet.Interface.3.", 238, 0, "Device.Ethernet.Link.3"},
        {"Device.Ethernet.VLANTermination.1", 85, 0, "Device.PPP.Interface.1"},
        {"Device.Ethernet.VLANTermination.1", 11, 0, "Device.IP.Interface.3"},
        {"Device.Ethernet.Link.1.", 342, -1, "untouched"},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        // logOf hands back the log text, so the return code has to be checked inside the lambda.
        std::string log = logOf([&] { EXPECT_EQ(FN(sl_findUpperLayerMapping)(c.lower, c.type, out), c.rc); });
        EXPECT_STREQ(out, c.out) << c.lower << " " << c.type;
        // A hit is logged as the name found without its dot, then ".LowerLayer=" and the lower
        // name just as the caller passed it. Failed lookups are not tested for a log line.
        if (c.rc == 0) {
            EXPECT_TRUE(has(log, std::string(c.out) + ".LowerLayer=" + c.lower)) << log;
        }
    }
}

}  // namespace
