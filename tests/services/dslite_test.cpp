// The DS-Lite tunnel: written when enabled with a static AFTR, removed at INIT and on every event
// first, re-made on its own WAN connection's address events only; MODIFY refusals.
#include <string>
#include <vector>

#include "ipv6_fixture.h"

namespace {

using ipv6test::Ipv6;
using qvtest::has;

const char kSetting[] = "Device.DSLite.InterfaceSetting.1.";
const char kOldTunnel[] =
    "config interface 'wan1'\n\toption proto 'dhcp'\n\n"
    "config interface 'dslite'\n\toption proto 'dslite'\n\toption peeraddr '2001:db8::7'\n\toption mtu '1280'\n";
const char kTunnel[] =
    "config interface 'dslite'\n\toption proto 'dslite'\n\toption peeraddr '2001:db8:ff::1'\n"
    "\toption tunlink 'wan1v6'\n";

class Dslite : public Ipv6 {
public:
    void SetUp() override
    {
        Ipv6::SetUp();
        wan();
        writeFile("etc/config/network", kOldTunnel);
    }
    qvtest::Outcome modifyDs(const qvtest::Params& params) { return modify({{kSetting, 4, params}}); }
    int aftr(const char* name, int up)
    {
        int rc = FN(sl_handleDSLiteAftr)(name, up);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
        return rc;
    }
    std::string tunnel() const { return section(network(), "config interface 'dslite'"); }
};

TEST_F(Dslite, InitRemovesTheTunnel)
{
    staticDslite();
    int rc = 99;
    std::string log = logOf([&] { rc = FN(sl_dsliteInit)(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(tunnel(), "");
    EXPECT_TRUE(has(network(), "config interface 'wan1'")) << network();
    EXPECT_TRUE(has(log, "Config present in DB:")) << log;
}

// Without its objects the read fails and nothing is touched.
TEST_F(Dslite, UnreadableObjectsLeaveTheTunnel)
{
    std::string log = logOf([&] { EXPECT_EQ(FN(sl_dsliteInit)(), -1); });
    EXPECT_TRUE(has(log, "DB get Failed for Device.DSLite. object ")) << log;
    EXPECT_EQ(aftr("wan1", 1), -1);
    EXPECT_EQ(network(), kOldTunnel);
}

// Only the tunnel's own WAN connection counts; a gained address re-makes the tunnel, a lost one
// removes it. The MTU is written from 576 up.
TEST_F(Dslite, AddressEvents)
{
    struct Case {
        const char* name;
        const char* conn;
        int up;
        const char* mtu;
        std::string after;  // the dslite section afterwards ("" none)
        bool untouched;
    } cases[] = {
        {"another connection", "wan2", 1, "1460", "", true},
        {"address gained", "wan1", 1, "1460", std::string(kTunnel) + "\toption mtu '1460'\n", false},
        {"MTU 576", "wan1", 1, "576", std::string(kTunnel) + "\toption mtu '576'\n", false},
        {"MTU 575", "wan1", 1, "575", kTunnel, false},
        {"address lost", "wan1", 0, "1460", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        staticDslite(c.mtu);
        EXPECT_EQ(aftr(c.conn, c.up), 0);
        if (c.untouched) {
            EXPECT_EQ(network(), kOldTunnel);
            EXPECT_TRUE(host.uciCommits.empty());
            continue;
        }
        EXPECT_EQ(tunnel(), c.after) << network();
        // The old tunnel goes first, in a commit of its own.
        ASSERT_FALSE(host.uciCommits.empty());
        ASSERT_FALSE(host.uciCommits[0].lines.empty());
        EXPECT_EQ(host.uciCommits[0].lines[0], "delete network.dslite");
    }
}

// Events of a disabled tunnel or one without a static AFTR remove nothing and write nothing.
TEST_F(Dslite, EventsOfOtherTunnels)
{
    struct Case {
        const char* enable;
        const char* precedence;
        bool removed;
    } cases[] = {{"false", "Static", false}, {"true", "Dynamic", true}, {"true", "Stateless DSLite", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.precedence);
        fresh();
        staticDslite("1460", c.precedence);
        set(kSetting, "Enable", c.enable);
        EXPECT_EQ(aftr("wan1", 1), 0);
        if (c.removed) {
            EXPECT_EQ(tunnel(), "") << network();
        } else {
            EXPECT_EQ(network(), kOldTunnel);
            EXPECT_TRUE(host.uciCommits.empty()) << trace();
        }
        EXPECT_FALSE(has(network(), "proto 'map'")) << network();
    }
}

// The section is written only from values of their kind and with a real WAN section: no tunlink
// "v6", nothing half written.
TEST_F(Dslite, StartNeedsItsSectionAndValues)
{
    struct Case {
        const char* name;
        const char* param;  // of the interface setting, or of the WAN connection entry
        const char* value;
        bool wanEntry;
        const char* peer;  // peeraddr written, nullptr: nothing written
    } cases[] = {
        {"AFTR stored with its length", "EndpointAddress", "2001:db8:ff::1/128", false, "2001:db8:ff::1"},
        {"AFTR that is no address", "EndpointAddress", "aftr.example", false, nullptr},
        {"MTU that is no number", "X_KOMBEX_COM_MTU", "14x0", false, nullptr},
        {"unknown WAN connection", "TunnelInterface", "wan9", false, nullptr},
        {"WAN section that is no section name", "UciSection", "wan 1", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        staticDslite();
        if (c.wanEntry) set("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", c.param, c.value);
        else set(kSetting, c.param, c.value);
        const char* conn = std::string(c.param) == "TunnelInterface" ? c.value : "wan1";
        EXPECT_EQ(aftr(conn, 1), 0);
        if (c.peer == nullptr) {
            EXPECT_EQ(tunnel(), "") << network();
            EXPECT_FALSE(has(network(), "v6'")) << network();
            EXPECT_EQ(host.uciCommits.size(), 1u) << trace();  // only the removal
        } else {
            EXPECT_TRUE(has(tunnel(), std::string("option peeraddr '") + c.peer + "'\n")) << network();
        }
    }
}

// MODIFY of an enabled static tunnel writes it again; the MTU is 0 or 577..65534 of what the
// field holds (at most four digits), written from 576 up; refusals leave UCI alone.
TEST_F(Dslite, ModifyMtu)
{
    struct Case {
        const char* mtu;
        const char* line;  // the mtu line written; "" none; nullptr refused
    } cases[] = {
        {"0", ""},       {"577", "\toption mtu '577'\n"}, {"", ""},         {"576", nullptr},
        {"65535", nullptr}, {"10000", nullptr},           {"6OO", nullptr}, {"-1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mtu);
        fresh();
        staticDslite();
        qvtest::Outcome o = modifyDs({{"X_KOMBEX_COM_MTU", c.mtu}});
        if (c.line == nullptr) {
            expectRefusal(o, -217, kSetting, "X_KOMBEX_COM_MTU", "Invalid parameter request: Invalid MTU");
            EXPECT_EQ(network(), kOldTunnel);
            EXPECT_TRUE(host.uciCommits.empty());
            continue;
        }
        EXPECT_EQ(o.result, 0);
        EXPECT_FALSE(o.replaced);
        EXPECT_EQ(tunnel(), std::string(kTunnel) + c.line) << network();
    }
}

TEST_F(Dslite, ModifyRefusals)
{
    struct Case {
        const char* param;
        const char* value;
        const char* message;
    } cases[] = {
        {"EndpointAddress", "2001:db8::zz", "Invalid parameter request: Invalid Remote IPv6 address"},
        {"EndpointAddress", "2001:db8::1/129", "Invalid parameter request: Invalid Remote IPv6 address"},
        {"X_KOMBEX_COM_TunnelIPAddress", "192.0.2", "Invalid parameter request: Invalid Tunnel IP"},
        {"X_KOMBEX_COM_PortRange", "2000-1000", "Invalid parameter request: Invalid port range"},
        {"X_KOMBEX_COM_PortRange", "1000-70000", "Invalid parameter request: Invalid port range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + "=" + c.value);
        fresh();
        staticDslite();
        qvtest::Outcome o = modifyDs({{"Enable", "true"}, {c.param, c.value}});
        expectRefusal(o, -217, kSetting, c.param, c.message);
        EXPECT_EQ(network(), kOldTunnel);
        EXPECT_TRUE(host.uciCommits.empty());
    }
}

// Accepted values: the AFTR without its length, a tunnel mask that is no address dropped with
// the old one kept, a port range taken; precedence "Dynamic" or a disabled tunnel removes it.
TEST_F(Dslite, ModifyAccepted)
{
    struct Case {
        const char* name;
        qvtest::Params params;
        std::string after;
        const char* log;  // in the record after the modification
    } cases[] = {
        {"AFTR with length 128", {{"EndpointAddress", "2001:db8:ff::2/128"}},
         "config interface 'dslite'\n\toption proto 'dslite'\n\toption peeraddr '2001:db8:ff::2'\n"
         "\toption tunlink 'wan1v6'\n\toption mtu '1460'\n",
         "EndpointAddress:|2001:db8:ff::2|"},
        {"mask that is no address", {{"X_KOMBEX_COM_TunnelSubnetMask", "255.255.0"}},
         std::string(kTunnel) + "\toption mtu '1460'\n", "tunnelMask:|255.255.255.0|"},
        {"port range", {{"X_KOMBEX_COM_PortRange", "1024-2047"}}, std::string(kTunnel) + "\toption mtu '1460'\n",
         "portRange:|1024-2047|"},
        {"dynamic precedence", {{"EndpointAssignmentPrecedence", "Dynamic"}}, "", "EndpointAssignmentPrecedence:|1|"},
        {"precedence by its beginning", {{"EndpointAssignmentPrecedence", "Dynamic (DHCPv6 option)"}}, "",
         "EndpointAssignmentPrecedence:|1|"},
        {"disabled", {{"Enable", "false"}}, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        staticDslite();
        qvtest::Outcome o;
        std::string log = logOf([&] { o = modifyDs(c.params); });
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(tunnel(), c.after) << network();
        const std::string updated = log.substr(log.find("Updated Config after modification:"));
        if (c.log != nullptr) { EXPECT_TRUE(has(updated, c.log)) << updated; }
        EXPECT_EQ(host.uciCommits[0].lines[0], "delete network.dslite");
    }
}

}  // namespace
