// Whole-component path comparison, a helper of the lookups that the library does not export.
#include <gtest/gtest.h>

#include "sl_lookup.h"

namespace {

TEST(PathEquals, ComparesWholeComponents)
{
    struct Case {
        const char *a, *b;
        int eq;
    } cases[] = {
        {"Device.IP.Interface.1", "Device.IP.Interface.1.", 1},
        {"Device.IP.Interface.1.", "Device.IP.Interface.1.", 1},
        {"Device.IP.Interface.1", "Device.IP.Interface.10.", 0},
        {"Device.IP.Interface.10", "Device.IP.Interface.1.", 0},
        {"Device.Ethernet.Link.1.,Device.Ethernet.Link.2.", "Device.Ethernet.Link.1.", 0},
        {"", "", 0},
        {".", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sl_pathEquals(c.a, c.b), c.eq) << c.a << " | " << c.b;
}

}  // namespace
