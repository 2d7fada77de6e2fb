// The readers that fill an NwCfg from request objects.
#include <cstring>
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_config_read.h"

namespace {

using ReadFn = int(ObjList*, uint16_t, uint32_t, NwCfg*);
using ReadVoidFn = void(ObjList*, uint16_t, uint32_t, NwCfg*);

// Fills an NwCfg from lists of request objects through readers that are looked up by name, then
// checks the record and, where a reader changes it, the request. For most readers an id and a
// position counted from 1 go along with the list, while the DNS reader walks the list for its
// servers. The DHCP and PPP readers also take the IPv6 settings from the IP interface object of
// the same list, so their tests add one. The record keeps its content between calls, so tests
// reset it before a new case.
class Readers : public qvtest::Fixture {
protected:
    int readStatic(ObjList* l, uint32_t nth) { return sym<ReadFn>("sl_getConfigStatic")(l, 33, nth, &cfg); }
    int readDns(ObjList* l) { return sym<decltype(sl_getConfigStaticDns)>("sl_getConfigStaticDns")(l, 451, &cfg); }
    int readATM(ObjList* l) { return sym<ReadFn>("sl_getConfigATM")(l, 143, 1, &cfg); }
    // For the readers without a return code; their outcome shows just in the record and the
    // request.
    void read(const char* fn, ObjList* l, uint16_t id, uint32_t nth) { sym<ReadVoidFn>(fn)(l, id, nth, &cfg); }
    NwCfg cfg{};
};

TEST_F(Readers, StaticAddressAndMask)
{
    // The second object has a good address and a bad mask, which shows how far the reader gets
    // before it stops.
    ObjList* l = list({{"Device.IP.Interface.2.IPv4Address.1.", 4, {{"IPAddress", "192.0.2.10"}, {"SubnetMask", "255.255.255.0"}}},
                       {"Device.IP.Interface.2.IPv4Address.2.", 4, {{"IPAddress", "192.0.2.20"}, {"SubnetMask", "bad"}}}});
    EXPECT_EQ(readStatic(l, 1), 0);
    EXPECT_STREQ(cfg.staticip.ipaddr, "192.0.2.10");
    EXPECT_STREQ(cfg.staticip.netmask, "255.255.255.0");

    // nth 0 and an nth beyond the list fill nothing.
    cfg = NwCfg{};
    // Finding no object at the position is not an error: the return code is 0 and the record stays
    // empty.
    EXPECT_EQ(readStatic(l, 0), 0);
    EXPECT_EQ(readStatic(l, 3), 0);
    EXPECT_STREQ(cfg.staticip.ipaddr, "");

    // An invalid mask ends the reader; the address read before it stays.
    EXPECT_EQ(readStatic(l, 2), -1);
    EXPECT_STREQ(cfg.staticip.ipaddr, "192.0.2.20");
    EXPECT_STREQ(cfg.staticip.netmask, "");
}

// Servers are stored in list order, IPv4 and IPv6 mixed, up to four.
TEST_F(Readers, DnsServers)
{
    // In the third row the bad second name ends the reading: the first server stays, and the valid
    // third one is not stored. A fifth server, by contrast, is no error.
    struct Case {
        std::vector<const char*> servers;
        int rc;
        std::vector<const char*> slots;
    } cases[] = {
        {{"192.0.2.53", "2001:db8::53"}, 0, {"192.0.2.53", "2001:db8::53", "", ""}},
        {{"2001:db8::53/64"}, 0, {"2001:db8::53/64", "", "", ""}},  // stored unchanged
        {{"192.0.2.53", "dns.example", "192.0.2.54"}, -1, {"192.0.2.53", "", "", ""}},
        // A fifth server is left out: the four slots stay as they are.
        {{"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5"},
         0,
         {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4"}},
    };
    for (const Case& c : cases) {
        std::vector<pravex::RequestObject> objs;
        int i = 1;
        for (const char* s : c.servers)
            objs.push_back({"Device.DNS.Client.Server." + std::to_string(i++) + ".", 1, {{"DNSServer", s}}});
        objs.push_back({"Device.IP.Interface.2.", 4, {{"Name", "eth1"}}});  // other objects are passed over
        cfg = NwCfg{};
        // The note about the ignored server appears just at a higher log level.
        setLog(6, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(readDns(list(objs)), c.rc) << c.servers.size();
        std::string out = cap.stop();
        setLog(1, 1);
        // Compares the four slots, the empty ones included, so a server stored in the wrong place
        // is noticed.
        for (int s = 0; s < 4; s++) EXPECT_STREQ(cfg.staticip.dns[s], c.slots[s]) << s;
        if (c.servers.size() == 5) {
            EXPECT_NE(out.find("192.0.2.5 ignored"), std::string::npos) << out;
        }
        // The slots end where the record says; nothing is written past the fourth.
        EXPECT_STREQ(cfg.staticip.metric, "");
    }
}

// The interface address is written with /64 and loses a length of its own, so "2001:db8::5/48"
// becomes "2001:db8::5/64". The LAN address is host 1 of the prefix: "2001:db8:1::/64" gives
// "2001:db8:1::1/64".
TEST_F(Readers, IPv6AddressForms)
{
    ObjList* l = list({{"Device.IP.Interface.2.IPv6Address.1.", 4,
                        {{"IPAddress", "2001:db8::5/48"}, {"Prefix", "2001:db8:1::/64"}}},
                       {"Device.IP.Interface.2.IPv6Address.2.", 4, {{"IPAddress", "2001:db8::6"}, {"Prefix", "nonsense"}}}});
    read("sl_getConfigIPv6Static", l, 41, 1);
    EXPECT_STREQ(cfg.staticip.ip6addr, "2001:db8::5/64");
    EXPECT_STREQ(cfg.staticip.lanip6addr, "2001:db8:1::1/64");

    cfg = NwCfg{};
    read("sl_getConfigIPv6Static", l, 41, 2);
    // The address does not depend on the prefix: it gets its /64 even though the prefix beside it
    // is unusable.
    EXPECT_STREQ(cfg.staticip.ip6addr, "2001:db8::6/64");
    EXPECT_STREQ(cfg.staticip.lanip6addr, "");
    EXPECT_EQ(qvtest::valueIn(l, 2, "Prefix"), "");  // wiped in the request
    // Just the unusable value is wiped; its neighbour in the same object is kept.
    EXPECT_EQ(qvtest::valueIn(l, 2, "IPAddress"), "2001:db8::6");

    // An unusable address is wiped too; the prefix beside it still counts.
    ObjList* bad = list({{"Device.IP.Interface.2.IPv6Address.3.", 4,
                          {{"IPAddress", "2001:zz8::7"}, {"Prefix", "2001:db8:2::/64"}}}});
    cfg = NwCfg{};
    read("sl_getConfigIPv6Static", bad, 41, 1);
    EXPECT_STREQ(cfg.staticip.ip6addr, "");
    EXPECT_STREQ(cfg.staticip.lanip6addr, "2001:db8:2::1/64");
    EXPECT_EQ(qvtest::valueIn(bad, 1, "IPAddress"), "");
    EXPECT_EQ(qvtest::valueIn(bad, 1, "Prefix"), "2001:db8:2::/64");
}

// IPv6 is on for exactly "true" or "1"; the comparison minds the case, so "TRUE" leaves it off.
// When on, an address is tried for and the prefix is set to "auto".
TEST_F(Readers, DhcpV6OptionsFollowIPv6Enable)
{
    struct Case {
        const char* reader;
        const char* ipv6Enable;
        bool on;
    } cases[] = {
        {"sl_getConfigDhcpV6", "true", true}, {"sl_getConfigDhcpV6", "1", true},
        {"sl_getConfigDhcpV6", "TRUE", false}, {"sl_getConfigDhcpV6", "false", false},
        {"sl_getConfigDhcp", "true", true},    {"sl_getConfigDhcp", "0", false},
    };
    for (const Case& c : cases) {
        // The address object comes first and the interface second, so the readers have to search
        // the list for IPv6Enable.
        ObjList* l = list({{"Device.IP.Interface.2.IPv4Address.1.", 4, {{"IPAddress", "192.0.2.1"}}},
                           {"Device.IP.Interface.2.", 4, {{"IPv6Enable", c.ipv6Enable}}}});
        cfg = NwCfg{};
        // The DHCP reader ignores the id it is given and looks at the IP interface.
        read(c.reader, l, strcmp(c.reader, "sl_getConfigDhcp") == 0 ? 33 : 11, 1);
        EXPECT_EQ(cfg.cmn.ipv6enabled, c.on ? 1 : 0) << c.reader << " " << c.ipv6Enable;
        // When IPv6 is off, both request fields stay empty.
        EXPECT_STREQ(cfg.cmn.reqaddress, c.on ? "try" : "");
        EXPECT_STREQ(cfg.cmn.reqprefix, c.on ? "auto" : "");
    }
}

// The keepalive is the echo interval, a space and the retry count, as in "30 5". It stays empty if
// either part is empty or the interval is "0".
TEST_F(Readers, PPPoECredentialsAndKeepalive)
{
    // The last row shows that the parts are joined as text: "10x" is passed on without a number
    // check.
    struct Case {
        const char* echo;
        const char* retry;
        const char* keepalive;
    } cases[] = {
        {"30", "5", "30 5"}, {"0", "5", ""}, {"", "5", ""}, {"30", "", ""}, {"10x", "3", "10x 3"},
    };
    for (const Case& c : cases) {
        ObjList* l = list({{"Device.PPP.Interface.1.", 4,
                            {{"Username", "user@isp"}, {"Password", "pw"}, {"LCPEcho", c.echo}, {"LCPEchoRetry", c.retry}}},
                           {"Device.IP.Interface.3.", 4, {{"IPv6Enable", "true"}}}});
        cfg = NwCfg{};
        read("sl_getConfigPPPoE", l, 85, 1);
        EXPECT_STREQ(cfg.pppoe.username, "user@isp");
        EXPECT_STREQ(cfg.pppoe.password, "pw");
        EXPECT_STREQ(cfg.pppoe.keepalive, c.keepalive) << c.echo << "/" << c.retry;
        EXPECT_EQ(cfg.cmn.ipv6enabled, 1);  // from the IP interface of the same list
    }
}

// The same parameters as for PPPoE, stored in the PPPoA part of the record; the IPv6 switch is
// given in its "1" form here.
TEST_F(Readers, PPPoACredentials)
{
    ObjList* l = list({{"Device.PPP.Interface.1.", 4, {{"Username", "a"}, {"Password", "b"}}},
                       {"Device.IP.Interface.3.", 4, {{"IPv6Enable", "1"}}}});
    read("sl_getConfigPPPoA", l, 85, 1);
    EXPECT_STREQ(cfg.pppoa.username, "a");
    EXPECT_STREQ(cfg.pppoa.password, "b");
    EXPECT_EQ(cfg.cmn.ipv6enabled, 1);
}

TEST_F(Readers, PasswordStaysOutOfTheLog)
{
    // The level is raised so that the readers log in detail; at the usual level a missing password
    // would prove little.
    setLog(7, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    ObjList* l = list({{"Device.PPP.Interface.1.", 4, {{"Username", "u"}, {"Password", "Hidden42"}}},
                       {"Device.IP.Interface.3.", 4, {{"IPv6Enable", "true"}}}});
    read("sl_getConfigPPPoE", l, 85, 1);
    read("sl_getConfigPPPoA", l, 85, 1);
    // Shows that the password was read, so its absence from the log is not due to a reader that
    // skipped it.
    EXPECT_STREQ(cfg.pppoa.password, "Hidden42");

    // A password the host hands without its end inside the field is read within the field: its
    // first 127 characters, never the bytes behind it, and never on the console.
    ObjList* pppIf = VARN_OBJ_OF(l->xLink.pxNext);
    ParamList* pw = VARN_PARAM_OF(pppIf->xParamAnchor.pxNext->pxNext);
    // Stops the test if the order of the parameters differs, as the fill below would otherwise
    // overwrite another value.
    ASSERT_STREQ(pw->sParamName, "Password");
    // Fills the field to its last byte, so no terminator is left in it.
    memset(pw->sParamValue, 'Q', sizeof pw->sParamValue);
    cfg = NwCfg{};
    read("sl_getConfigPPPoE", l, 85, 1);
    EXPECT_EQ(cfg.cmn.ipv6enabled, 1);
    EXPECT_EQ(std::string(cfg.pppoe.password), std::string(127, 'Q'));
    // Filled again so that the second reader meets the same unterminated field, whatever the first
    // one did to it.
    memset(pw->sParamValue, 'Q', sizeof pw->sParamValue);
    read("sl_getConfigPPPoA", l, 85, 1);
    EXPECT_EQ(std::string(cfg.pppoa.password), std::string(127, 'Q'));
    std::string out = cap.stop();
    setLog(1, 1);
    EXPECT_EQ(out.find("Hidden42"), std::string::npos) << out;
    // Four letters are enough to find a password that was printed in part.
    EXPECT_EQ(out.find("QQQQ"), std::string::npos) << out;
}

// The destination is VPI/VCI. A value is stored once its own check has passed, so a bad VCI leaves
// the VPI in the record, and a bad encapsulation leaves both.
TEST_F(Readers, AtmDestinationAndEncapsulation)
{
    // LLC is stored as "llc" and VCMUX as "vc"; the stored spelling "llc" is refused as input. In
    // "8" the VCI is missing, and this is noticed before the VPI is stored, unlike the zero VCI in
    // "8/0".
    struct Case {
        const char* dest;
        const char* encaps;
        int rc;
        const char* vpi;
        const char* vci;
        const char* outEncaps;
        const char* log;
    } cases[] = {
        {"8/35", "LLC", 0, "8", "35", "llc", nullptr},
        {"0/65535", "VCMUX", 0, "0", "65535", "vc", nullptr},
        {"/8/35", "LLC", 0, "8", "35", "llc", nullptr},  // a leading "/" is skipped
        {"256/35", "LLC", -1, "", "", "", "Value of VPI(256) is not range(0-255)"},
        {"-1/35", "LLC", -1, "", "", "", "Value of VPI(-1) is not range(0-255)"},
        // Numbers beyond an int are out of range, on 32 and 64 bits alike (never 2^32 + 8).
        {"4294967304/35", "LLC", -1, "", "", "", "Value of VPI(2147483647) is not range(0-255)"},
        {"8/4294967331", "LLC", -1, "8", "", "", "Value of VCI(2147483647) is not range(1-65535)"},
        {"8", "LLC", -1, "", "", "", "Error getting VCI value"},
        {"", "LLC", -1, "", "", "", "Error getting VPI value"},
        {"8/0", "LLC", -1, "8", "", "", "Value of VCI(0) is not range(1-65535)"},
        {"8/35", "llc", -1, "8", "35", "", "Ivalid value of Encapsulation (llc)[Valid Values: vc/llc]"},
    };
    // The two large numbers are 2^32 + 8 and 2^32 + 35. Cut to 32 bits they would pass as 8 and
    // 35, so they have to end at the largest int, 2147483647, and fail the range check.
    for (const Case& c : cases) {
        ObjList* l = list({{"Device.ATM.Link.1.", 4, {{"DestinationAddress", c.dest}, {"Encapsulation", c.encaps}}}});
        cfg = NwCfg{};
        setLog(3, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(readATM(l), c.rc) << c.dest << " " << c.encaps;
        std::string out = cap.stop();
        setLog(1, 1);
        EXPECT_STREQ(cfg.pppoa.vpi, c.vpi) << c.dest;
        EXPECT_STREQ(cfg.pppoa.vci, c.vci) << c.dest;
        EXPECT_STREQ(cfg.pppoa.encaps, c.outEncaps) << c.dest;
        // Rows that succeed have no text to look for.
        if (c.log != nullptr) {
            EXPECT_NE(out.find(c.log), std::string::npos) << out;
        }
    }
}

}  // namespace
