// The dnsmasq process lookup over a laid-out process table, path instance numbers and the LAN
// address checks.
#include "svc_fixture.h"

namespace {

// Checks the dnsmasq and LAN address helpers by calling them through FN and comparing return
// values, output buffers and log text. The process lookup reads entries that the fixture's helper
// writes under proc/, so each expectation there depends on which entries exist by then. The path
// and address checks need no files and run mostly as tables of inputs and expected results.
class DnsUtils : public svc::Fixture {
protected:
    // A process entry: the command line's arguments separated by zero bytes, as the kernel has it.
    void process(const std::string& entry, const std::vector<std::string>& args)
    {
        std::string cmdline;
        // The terminator is added as a one-character string because appending the literal "\0"
        // would add nothing. An empty args list leaves the file empty.
        for (const std::string& a : args) cmdline += a + std::string(1, '\0');
        writeFile("proc/" + entry + "/cmdline", cmdline);
    }
};

TEST_F(DnsUtils, RunningStatusMatchesTheFirstWordOfTheProgramArgument)
{
    auto status = FN(dnsmasq_getRunningStatus);
    // Has to run before the first process() call, which creates the proc folder; afterwards the
    // open would succeed.
    std::string log = logOf([&] { EXPECT_EQ(status("dnsmasq"), -1); });
    EXPECT_TRUE(qvtest::has(log, "dnsmasq_getRunningStatus, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "can't open /proc \n")) << log;

    process("1", {"/sbin/procd"});
    process("43", {"/usr/sbin/dnsmasq-x", "-C", "/etc/dnsmasq.conf"});
    process("44", {"/usr/sbin/dnsmasq", "-k"});
    process("12x", {"dnsmasq"});       // not a process
    process("50", {"odhcpd -d", "-x"}); // an argument with a space: its first word counts
    writeFile("proc/51/status", "Name: dnsmasq\n");  // no command line
    process("52", {});                   // a kernel thread: an empty command line
    // Entry 44 runs dnsmasq under its full path, and the path is not stripped, so the bare name
    // finds nothing yet.
    EXPECT_EQ(status("dnsmasq"), -1);
    EXPECT_EQ(status("odhcpd"), 50);
    // Entry 43 only begins with this text; the whole word must match, hence 44.
    EXPECT_EQ(status("/usr/sbin/dnsmasq"), 44);
    process("142", {"dnsmasq", "-C", "/var/etc/dnsmasq.conf"});
    EXPECT_EQ(status("dnsmasq"), 142);
}

TEST_F(DnsUtils, InstanceNumberWalksTheDots)
{
    auto instance = FN(dnsmasq_getInstanceNumber);
    std::string longComponent(200, 'x');
    std::string manyComponents = "Device";
    // "Device" is component 0, so component i holds the number i and index 33 must give 33.
    for (int i = 1; i <= 40; i++) manyComponents += "." + std::to_string(i);
    struct Case {
        std::string path;
        int index;
        int number;
    };
    // Indexes count from 0: Device, IP, Interface, then 3 at index 3. The closing dot leaves
    // nothing at index 4, so the result is 0. A number too large for an int ends at 2147483647.
    const Case cases[] = {
        {"Device.IP.Interface.3.", 3, 3},
        {"Device.IP.Interface.12", 3, 12},
        {"Device.IP.Interface", 3, 0},
        {"Device.IP.Interface.3.", 4, 0},
        {"Device.IP.Interface.3.", 7, 0},
        {"Device.IP.Interface.3.", -1, 0},
        {"Device.IP.Interface.7x.", 3, 7},
        {"Device.IP.Interface.-4.", 3, -4},
        {"Device." + longComponent + ".Interface.5.", 3, 5},
        {manyComponents, 33, 33},
        {"Device.IP.Interface.99999999999.", 3, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(instance(c.path.c_str(), c.index), c.number) << c.path << " " << c.index;
    std::string log = logOf([&] { EXPECT_EQ(instance("", 3), 0); });
    EXPECT_TRUE(qvtest::has(log, "DNS RELAY : Invalid Object path, returning 0\n")) << log;
}

TEST_F(DnsUtils, IPv4Check)
{
    auto valid = FN(lan_isValidIpAddress);
    EXPECT_EQ(valid("192.168.1.1"), 1);
    for (const char* bad : {"0.0.0.0", "256.1.1.1", "", "2001:db8::1", "192.168.1"}) {
        std::string log = logOf([&] { EXPECT_EQ(valid(bad), -1) << bad; });
        EXPECT_TRUE(qvtest::has(log, std::string("lan_isValidIpAddress, ")) &&
                    qvtest::has(log, std::string("IP Address ") + bad + " not a valid V4 address\n"))
            << log;
    }
}

TEST_F(DnsUtils, IPv6CheckAndSplit)
{
    auto validate = FN(lan_validateIPv6Addr);
    struct Case {
        const char* text;
        int result;
        const char* addr;
        uint32_t length;
    };
    const Case cases[] = {
        {"2001:db8::1", 0, "2001:db8::1", 0},
        {"2001:db8::/64", 0, "2001:db8::", 64},
        {"2001:db8::/128", 0, "2001:db8::", 128},
        {"2001:db8::/129", -1, "", 0},
        {"2001:db8::/-1", -1, "", 0},
        {"2001:db8::/99999999999", -1, "", 0},
        {"192.168.1.1", -1, "", 0},
        {"", -1, "", 0},
    };
    for (const Case& c : cases) {
        char addr[128] = "";
        // 77 is a marker no case expects as a length: a refusal must leave both outputs as they
        // were.
        uint32_t len = 77;
        EXPECT_EQ(validate(c.text, addr, &len), c.result) << c.text;
        EXPECT_STREQ(addr, c.addr) << c.text;
        EXPECT_EQ(len, c.result == 0 ? c.length : 77u) << c.text;
    }

    auto split = FN(lan_splitIPv6Addr);
    // Eight bytes hold seven characters and the terminator, so the address is cut to "2001:db".
    char out[8];
    uint32_t len = 0;
    EXPECT_EQ(split("2001:db8:1::/48", out, sizeof out, &len), 0);
    EXPECT_STREQ(out, "2001:db") << "an address before a length is cut to the buffer";
    EXPECT_EQ(len, 48u);
    // out and len still hold "2001:db" and 48 here, so the checks below show that the call resets
    // both while returning 0.
    std::string log = logOf([&] { EXPECT_EQ(split("2001:db8:1::", out, sizeof out, &len), 0); });
    EXPECT_STREQ(out, "") << "a whole text that does not fit is not cut";
    EXPECT_EQ(len, 0u);
    EXPECT_TRUE(qvtest::has(log, "Error[")) << log;
}

}  // namespace
