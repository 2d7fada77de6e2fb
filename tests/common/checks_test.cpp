// IPv4 conflicts, the IPv6 switches and the LAN IPv6 address removal, through the built .so.
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_checks.h"
#include "sl_naming.h"

namespace {

using ConflictFn = decltype(sl_checkIPConflict);

class Checks : public qvtest::Fixture {
protected:
    // Seeds one interface. A null ip makes an interface without any IPv4 address object, while an
    // empty string makes the object with an empty value; the conflict check has to cope with both.
    void address(int iface, const char* name, const char* ip, const char* mask)
    {
        db("Device.IP.Interface." + std::to_string(iface) + ".", {{"Name", name}});
        if (ip != nullptr)
            db("Device.IP.Interface." + std::to_string(iface) + ".IPv4Address.1.",
               {{"IPAddress", ip}, {"SubnetMask", mask}});
    }
};

TEST_F(Checks, IPConflicts)
{
    address(1, "br-lan", "192.168.1.1", "255.255.255.0");
    address(2, "eth1", "10.0.0.5", "255.0.0.0");
    address(3, "wan3", "0.0.0.0", "255.255.255.0");  // no address yet: never conflicts
    address(4, "wan4", "", "");
    address(5, "wan5", nullptr, nullptr);  // no IPv4 address object at all
    db("Device.IP.Interface.5.IPv6Address.1.", {{"IPAddress", "2001:db8::1"}});
    address(6, "wan6", "junk", "255.255.255.0");

    struct Case {
        const char* ip;
        const char* target;
        int rc;
    } cases[] = {
        {"192.168.1.77", "eth9", -1},
        {"192.168.1.77", "br-lan", 0},  // the interface's own range
        {"192.168.2.1", "eth9", 0},
        {"10.200.0.1", "eth9", -1},
        {"10.200.0.1", "eth1", 0},
        {"172.16.0.1", "eth9", 0},
        {"0.0.0.1", "eth9", 0},
    };
    auto* check = sym<ConflictFn>("sl_checkIPConflict");
    for (const Case& c : cases) EXPECT_EQ(check(nullptr, c.ip, c.target), c.rc) << c.ip << " on " << c.target;

    // The caller's list is used as it is and left to the caller.
    std::string err;
    // Interface 7 exists in this list only, not in the database, so the two sources can be told
    // apart by their answers.
    ObjList* list = pravex::buildObjList(
        host,
        {{"Device.IP.Interface.7.", 1, {{"Name", "x"}}},
         {"Device.IP.Interface.7.IPv4Address.1.", 1, {{"IPAddress", "172.16.0.9"}, {"SubnetMask", "255.255.0.0"}}}},
        err);
    ASSERT_NE(list, nullptr) << err;
    EXPECT_EQ(check(list, "172.16.3.3", "eth9"), -1);
    // The same address conflicts with br-lan when the database is used. The 0 shows that a given
    // list replaces the database and is not added to it.
    EXPECT_EQ(check(list, "192.168.1.77", "eth9"), 0);
    // The interface and its address object are both still there, so the check neither removed nor
    // added objects.
    EXPECT_EQ(varn_objCount(list), 2u);
    varn_delObj(list, 4, 3);
}

TEST_F(Checks, IPConflictNamesTheFirstAndAnEmptyMaskTakesAll)
{
    address(1, "a", "192.168.1.1", "255.255.0.0");
    address(2, "b", "192.168.1.2", "255.255.255.0");
    setLog(3, 2);
    qvtest::StdoutCapture cap;
    // The message goes to standard output, so capturing has to begin before the call and end
    // before the text is examined.
    cap.start();
    int rc = sym<ConflictFn>("sl_checkIPConflict")(nullptr, "192.168.1.50", "z");
    std::string text = cap.stop();
    EXPECT_EQ(rc, -1);
    EXPECT_NE(text.find("{sl_checkIPConflict, "), std::string::npos) << text;
    // The text is compared byte for byte, spelling included, so it can change only together with
    // the library's message.
    EXPECT_NE(text.find("IP Adress:192.168.1.50 confilicts with 192.168.1.1(255.255.0.0)\n"), std::string::npos)
        << text;

    address(3, "c", "10.1.1.1", "");
    setLog(1, 1);
    EXPECT_EQ(sym<ConflictFn>("sl_checkIPConflict")(nullptr, "8.8.8.8", "z"), -1);
}

TEST_F(Checks, IPConflictWithoutInterfacesReturnsTheHostsResult)
{
    // Nothing was seeded, so there is no interface to read. Only a non-zero result is asked for,
    // and the exact code is left open.
    EXPECT_NE(sym<ConflictFn>("sl_checkIPConflict")(nullptr, "192.168.1.5", "z"), 0);
}

TEST_F(Checks, IPv6Switches)
{
    auto* v6 = sym<decltype(sl_isIPv6Enabled)>("sl_isIPv6Enabled");
    auto* v66 = sym<decltype(sl_isIPv66Enabled)>("sl_isIPv66Enabled");
    EXPECT_EQ(v6(), 0);  // no Device.IPv6. at all
    EXPECT_EQ(v66(), 0);
    // Just the exact lower-case "true" switches IPv6 on here. "1" does not, unlike the switch of a
    // single interface, which accepts it.
    struct Case {
        const char* enable;
        int v6, v66;
    } cases[] = {{"true", 1, 1}, {"false", 0, 0}, {"TRUE", 0, 0}, {"1", 0, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        db("Device.IPv6.", {{"Enable", c.enable}});
        EXPECT_EQ(v6(), c.v6) << c.enable;
        EXPECT_EQ(v66(), c.v66) << c.enable;
    }
}

TEST_F(Checks, IPv6PerInterface)
{
    db("Device.IP.Interface.1.", {{"Name", "br-lan"}, {"IPv6Enable", "true"}});
    db("Device.IP.Interface.2.", {{"Name", "eth1"}, {"IPv6Enable", "1"}});
    db("Device.IP.Interface.3.", {{"Name", "eth2"}, {"IPv6Enable", "false"}});
    db("Device.IP.Interface.4.", {{"Name", "eth3"}, {"IPv6Enable", "0"}});
    db("Device.IP.Interface.5.", {{"Name", "eth4"}, {"IPv6Enable", "yes"}});
    auto* conn = sym<decltype(sl_isIPv6Conn)>("sl_isIPv6Conn");
    // An unknown interface gives 0 like a disabled one. -1 is what the call returns when its list
    // can't be made, so callers must not treat the result as a plain boolean.
    struct Case {
        const char* name;
        int rc;
    } cases[] = {{"br-lan", 1}, {"eth1", 1}, {"eth2", 0}, {"eth3", 0}, {"eth4", 0}, {"nosuch", 0}};
    for (const Case& c : cases) EXPECT_EQ(conn(c.name), c.rc) << c.name;
}

TEST_F(Checks, ListThatCannotBeMade)
{
    // The file holds the very address that is to be removed below. The empty commit list at the
    // end thus shows that the removal stopped early, not that it had nothing to do.
    writeFile("etc/config/network", "config interface 'lan'\n\tlist ip6addr '2001:db8::1/64'\n");
    auto* allNames = sym<decltype(sl_getAllWANIfNames)>("sl_getAllWANIfNames");
    auto* v6 = sym<decltype(sl_isIPv6Enabled)>("sl_isIPv6Enabled");
    auto* v66 = sym<decltype(sl_isIPv66Enabled)>("sl_isIPv66Enabled");
    auto* conn = sym<decltype(sl_isIPv6Conn)>("sl_isIPv6Conn");
    auto* conflict = sym<ConflictFn>("sl_checkIPConflict");
    auto* delV6 = sym<decltype(sl_delLANIPv6Address)>("sl_delLANIPv6Address");
    auto* nextIP = sym<decltype(sl_getNextIPIndex)>("sl_getNextIPIndex");
    auto* vlanType = sym<decltype(sl_validateVLANType)>("sl_validateVLANType");
    uint8_t a = 1, b = 1;
    char n1[128] = "x", n2[128] = "x", n3[128] = "x", msg[256] = "";
    // The functions are looked up before this point, so the forced failure meets the calls under
    // test and not the symbol lookup.
    varn_failAfter(0);
    // IPv6 counts as on when it cannot be read; everything else fails.
    EXPECT_EQ(v6(), 1);
    EXPECT_EQ(v66(), 1);
    EXPECT_EQ(conn("br-lan"), -1);
    EXPECT_EQ(conflict(nullptr, "192.168.1.1", "x"), -1);
    EXPECT_EQ(delV6("lan", "2001:db8::1/64"), -1);
    EXPECT_EQ(nextIP(), -1);
    EXPECT_EQ(vlanType(100, "eth1", "8021q", sizeof msg, msg), -1);
    EXPECT_EQ(allNames("c", &a, n1, &b, n2, n3), -1);
    varn_failAfter(-1);
    // The name lookup clears its outputs even though it fails: the flag goes from 1 to 0 and the
    // name from "x" to empty.
    EXPECT_EQ(a, 0);
    EXPECT_STREQ(n1, "");
    EXPECT_TRUE(host.uciCommits.empty());
}

class LanIPv6 : public qvtest::Fixture {
protected:
    // Writes a lan section with one list line for each comma-separated address. An empty string
    // gives a section without a list.
    void network(const std::string& addrs)
    {
        std::string text = "config interface 'lan'\n\toption ifname 'br-lan'\n";
        size_t start = 0;
        // For "a,b" the size is 3: start runs 0, 2 and then 4, which ends the loop. The last
        // address has no comma, so its end is set to the size of the string.
        while (!addrs.empty() && start <= addrs.size()) {
            size_t end = addrs.find(',', start);
            if (end == std::string::npos) end = addrs.size();
            text += "\tlist ip6addr '" + addrs.substr(start, end - start) + "'\n";
            start = end + 1;
        }
        writeFile("etc/config/network", text);
    }
    int del(const char* address) { return sym<decltype(sl_delLANIPv6Address)>("sl_delLANIPv6Address")("lan", address); }
};

TEST_F(LanIPv6, RemovesOneAddressInOneCommit)
{
    struct Case {
        const char* before;
        const char* address;
        size_t commits;
        const char* after;  // the ip6addr lines of the file afterwards
    } cases[] = {
        {"2001:db8::1/64,2001:db8::2/64", "2001:db8::1/64", 1, "\tlist ip6addr '2001:db8::2/64'\n"},
        {"2001:db8::1/64,2001:db8::2/64,2001:db8::3/64", "2001:db8::2/64", 1,
         "\tlist ip6addr '2001:db8::1/64'\n\tlist ip6addr '2001:db8::3/64'\n"},
        {"2001:db8::1/64", "2001:db8::1/64", 1, ""},
        {"2001:db8::1/64", "2001:db8::9/64", 0, "\tlist ip6addr '2001:db8::1/64'\n"},
        // Contained only as a part of another address: written back unchanged.
        {"2001:db8::10/64", "2001:db8::1", 1, "\tlist ip6addr '2001:db8::10/64'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        network(c.before);
        // The host keeps its commits across the loop, so the count has to start from zero for each
        // case.
        host.uciCommits.clear();
        // The result is positive whether or not an address was removed. The commits and the file
        // tell the two apart.
        EXPECT_GT(del(c.address), 0);
        EXPECT_EQ(host.uciCommits.size(), c.commits);
        std::string file = readFile("etc/config/network");
        EXPECT_NE(file.find("option ifname 'br-lan'"), std::string::npos) << file;
        std::string lists;
        size_t at = 0;
        // Collects the list lines with their line ends, in file order. Resuming at the line end
        // keeps the same line from being found twice.
        while ((at = file.find("\tlist ip6addr", at)) != std::string::npos) {
            size_t end = file.find('\n', at);
            lists += file.substr(at, end + 1 - at);
            at = end;
        }
        EXPECT_EQ(lists, c.after) << file;
        if (c.commits == 1) {
            EXPECT_EQ(host.uciCommits[0].result, 0);
        }
    }
}

TEST_F(LanIPv6, NoListOrNoSection)
{
    writeFile("etc/config/network", "config interface 'lan'\n\toption ifname 'br-lan'\n");
    EXPECT_GT(del("2001:db8::1/64"), 0);  // the section read's result, nothing written
    EXPECT_TRUE(host.uciCommits.empty());
    // A section that doesn't exist gives 0, whereas one without a list gives a positive result.
    // The function is called directly because del always names "lan".
    EXPECT_EQ(sym<decltype(sl_delLANIPv6Address)>("sl_delLANIPv6Address")("guest", "2001:db8::1/64"), 0);
    EXPECT_TRUE(host.uciCommits.empty());
}

TEST_F(LanIPv6, FailedReadFails)
{
    writeFile("etc/config/network", "config interface 'lan\n");  // malformed
    // A configuration that can't be parsed is an error, -1, and not the 0 of an absent section.
    EXPECT_EQ(del("2001:db8::1/64"), -1);
    EXPECT_TRUE(host.uciCommits.empty());
}

}  // namespace
