// Default WAN, takeover order and the multi-WAN metric.
#include <cstring>

#include "qv_fixture.h"
#include "sl_defwan.h"

namespace {

using qvtest::has;

// The two lookups run against a host database rebuilt for each case, while the metric function
// only parses the text it is given. Output buffers start as "untouched", so a refused call can be
// shown to have written nothing, and the live block count is compared with liveAtStart to catch
// leaks.
class DefWan : public qvtest::Fixture {
protected:
    // Fresh IP interfaces: one (parameter, value) per instance 1..n.
    void interfaces(const char* param, const std::vector<std::string>& values)
    {
        // Without this, instances of a longer earlier case would stay behind: after three flags, a
        // case with one flag would still see instances 2 and 3.
        host.db.clear();
        for (size_t i = 0; i < values.size(); i++)
            db("Device.IP.Interface." + std::to_string(i + 1) + ".", {{param, values[i]}});
    }
};

TEST_F(DefWan, DefaultWanIsTheFirstExactlyTrueGateway)
{
    // Only the exact text "true" counts, so 1, TRUE, True and an empty value together give -1.
    // With instances 2 and 3 both true, the lower one wins.
    struct Case {
        std::vector<std::string> flags;
        int rc;
        const char* out;
    } cases[] = {
        {{"false", "true", "true"}, 0, "Device.IP.Interface.2."},
        {{"true"}, 0, "Device.IP.Interface.1."},
        {{"1", "TRUE", "True", ""}, -1, "untouched"},
        {{}, -1, "untouched"},
    };
    for (const Case& c : cases) {
        interfaces("X_KOMBEX_COM_DefaultGateway", c.flags);
        char out[128] = "untouched";
        EXPECT_EQ(FN(sl_getDefaultWANObjName)(128, out), c.rc) << c.flags.size();
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
    // A buffer too small for the whole name is left alone.
    interfaces("X_KOMBEX_COM_DefaultGateway", {"true"});
    // The name has 22 characters, so 22 bytes leave no room for the terminator; the 23 bytes of
    // the next buffer are the smallest size that works.
    char small[22] = "untouched";
    EXPECT_EQ(FN(sl_getDefaultWANObjName)(sizeof small, small), -1);
    EXPECT_STREQ(small, "untouched");
    char exact[23];
    EXPECT_EQ(FN(sl_getDefaultWANObjName)(sizeof exact, exact), 0);
    EXPECT_STREQ(exact, "Device.IP.Interface.1.");
}

TEST_F(DefWan, LastWanConnectionTakesOver)
{
    // The highest-numbered upstream interface other than the current one is expected: with 2, 3
    // and 4 up, leaving 4 gives 3, but leaving 2 or 3 gives 4. If the current one is the sole
    // upstream interface, the result is -1.
    struct Case {
        std::vector<std::string> upstream;
        const char* current;
        int rc;
        const char* out;
    } cases[] = {
        {{"false", "true", "true", "true"}, "Device.IP.Interface.4.", 0, "Device.IP.Interface.3."},
        {{"false", "true", "true", "true"}, "Device.IP.Interface.2.", 0, "Device.IP.Interface.4."},
        {{"false", "true", "true", "true"}, "Device.IP.Interface.3.", 0, "Device.IP.Interface.4."},
        {{"false", "true"}, "Device.IP.Interface.2.", -1, "untouched"},
        {{"false", "true"}, "Device.IP.Interface.1.", 0, "Device.IP.Interface.2."},
        // The current name is compared as it stands.
        {{"false", "true"}, "Device.IP.Interface.2", 0, "Device.IP.Interface.2."},
    };
    for (const Case& c : cases) {
        interfaces("X_KOMBEX_COM_UpStream", c.upstream);
        char out[128] = "untouched";
        EXPECT_EQ(FN(sl_getLastWANConnection)(c.current, out), c.rc) << c.current;
        EXPECT_STREQ(out, c.out) << c.current;
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
    interfaces("X_KOMBEX_COM_UpStream", {"false"});
    char out[128] = "untouched";
    // Starts at the success value, so the check below fails if the call never sets it.
    int rc = 0;
    std::string log = logOf([&] { rc = FN(sl_getLastWANConnection)("Device.IP.Interface.1.", out); }, 3);
    EXPECT_NE(rc, 0);
    EXPECT_TRUE(has(log, "PRAVEX_GETVALUE_FROM_DB Failed or No WAN Connection present in system.")) << log;
    EXPECT_STREQ(out, "untouched");
}

TEST_F(DefWan, MetricFromTheMultiWanTag)
{
    // The metric is the group digits followed by the member digits, so group 12 and member 3 give
    // 123. A text without an upper-case MWAN gives 999; one that has it but lacks a bracket or the
    // colon gives -1.
    struct Case {
        std::string desc;
        int metric;
    } cases[] = {
        {"Internet", 999},
        {"", 999},
        {"mwan [mwan1:member2]", 999},
        {"DHCP WAN, Proto: DHCP, VLAN: 10 [MWAN1:member2]", 12},
        {"x [MWAN12:member3]", 123},
        {"[MWAN2:member1]", 21},
        {"MWAN", -1},
        {"x [MWAN1-member2]", -1},
        {"x [MWAN1:member2", -1},
        {"x MWAN1:member2]", -1},
        // The digits are read after the fixed parts, whatever letters stand there; a token too
        // short for its fixed part has no digits.
        {"MWAN x [XYZW1:abcdef2]", 12},
        {"x [MWAN1:mbr2]", 1},
        {"MWAN [MW:member2]", 2},
        {std::string(120, 'd') + " [MWAN1:member2]", -1},  // does not fit
    };
    for (const Case& c : cases) EXPECT_EQ(FN(sl_getWANMetric)(c.desc.c_str()), c.metric) << c.desc;
    std::string log = logOf([&] { FN(sl_getWANMetric)("a [MWAN1:member2]"); });
    EXPECT_TRUE(has(log, "WAN is part of a MultiWAN Group")) << log;
    EXPECT_TRUE(has(log, "WAN Metric:12")) << log;
}

}  // namespace
