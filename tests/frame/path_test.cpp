// The file-system seam.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "sl_path.h"

namespace {

TEST(SysPath, RootFromTheEnvironmentPrefixesAbsolutePaths)
{
    struct {
        const char* root;  // nullptr: unset
        const char* in;
        const char* out;
    } const cases[] = {
        {nullptr, "/etc/config/network", "/etc/config/network"},
        {"", "/proc/modules", "/proc/modules"},
        {"/tmp/r", "/etc/config/network", "/tmp/r/etc/config/network"},
        {"/tmp/r/", "/etc/config/network", "/tmp/r/etc/config/network"},
    };
    for (const auto& c : cases) {
        // The root changes before each call, so sl_sysPath must follow the environment rather than
        // keep the first value it saw.
        if (c.root) setenv("QUORVEL_SYSROOT", c.root, 1); else unsetenv("QUORVEL_SYSROOT");
        char buf[64];
        EXPECT_EQ(sl_sysPath(buf, sizeof buf, c.in), 0);
        EXPECT_STREQ(buf, c.out);
    }
    // The root alone is longer than the 16 bytes of small, so the result is refused and emptied,
    // not cut.
    setenv("QUORVEL_SYSROOT", "/a/very/long/root/folder/that/does/not/fit", 1);
    char small[16] = "x";
    EXPECT_EQ(sl_sysPath(small, sizeof small, "/etc/config/network"), -1);
    EXPECT_STREQ(small, "");
    // The environment belongs to the process; a root left behind would redirect later tests.
    unsetenv("QUORVEL_SYSROOT");
}

}  // namespace
