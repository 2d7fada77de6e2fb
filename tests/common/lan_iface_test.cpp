// LAN bridge member lists: port admission, name correction, the word edits of the list, and the
// MAC check that re-raises a bridge (with real links in a private network namespace).
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "mirel.h"
#include "sl_lan_iface.h"
#include "qv_fixture.h"

namespace {

// Spawned commands of the journal that begin with "spawn: ifup".
int ifupCount(std::string* last = nullptr)
{
    int n = 0;
    for (size_t i = 0; i < mirel_stub_journalSize(); i++) {
        const char* line = mirel_stub_journal(i);
        if (strncmp(line, "spawn: ifup", 11) == 0) {
            n++;
            if (last != nullptr) *last = line;
        }
    }
    return n;
}

class LanIface : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        getLAN = sym<decltype(sl_getLANIfaceName)>("sl_getLANIfaceName");
        update = sym<decltype(sl_updateLANIfaceName)>("sl_updateLANIfaceName");
        correct = sym<decltype(sl_correctBrPortName)>("sl_correctBrPortName");
        getMac = sym<decltype(sl_getIfaceMac)>("sl_getIfaceMac");
    }

    // Groups: LAN 1 eth0_1 (enabled), 2 eth0_2 (disabled), 3 wl0 by mode WLAN, 4 usb0 without a
    // mode; WAN 1 the disabled LAN port's L1 as ETH (must not rescue it), 2 eth1, 3 the DSL line.
    void groups()
    {
        db("Device.X_KOMBEX_COM_NwHardware.", {{"LANGroupNumberOfEntries", "4"}, {"WANGroupNumberOfEntries", "3"}});
        group("LAN", 1, "true", "ETH", "eth0_1", "Device.Ethernet.Interface.1.");
        group("LAN", 2, "false", "ETH2", "eth0_2", "Device.Ethernet.Interface.2.");
        group("LAN", 3, "1", "WLAN", "wl0", "Device.WiFi.Radio.1.");
        group("LAN", 4, "true", "", "usb0", "Device.USB.Interface.1.");
        group("WAN", 1, "true", "ETH", "eth0_2", "Device.Ethernet.Interface.2.");
        group("WAN", 2, "1", "ETH", "eth1", "Device.Ethernet.Interface.5.");
        group("WAN", 3, "true", "ATM", "dsl0", "Device.DSL.Channel.1.");
        db("Device.ATM.Link.1.", {{"Name", "nas0"}, {"LowerLayers", "Device.DSL.Channel.1."}});
    }
    void group(const char* kind, int i, const char* en, const char* mode, const char* ifname, const char* l1)
    {
        db(std::string("Device.X_KOMBEX_COM_NwHardware.") + kind + "Group." + std::to_string(i) + ".",
           {{"Enable", en}, {"LinkEnable", "true"}, {"Mode", mode}, {"InterfaceName", ifname}, {"L1ObjectName", l1}});
    }
    struct Port {
        const char* name;
        const char* lower;
        const char* mode;
    };
    void bridge(int b, const char* name, const std::vector<Port>& ports, const char* count = nullptr)
    {
        std::string path = "Device.Bridging.Bridge." + std::to_string(b) + ".";
        db(path, {{"X_KOMBEX_COM_Name", name},
                  {"PortNumberOfEntries", count != nullptr ? count : std::to_string(ports.size())}});
        for (size_t i = 0; i < ports.size(); i++)
            db(path + "Port." + std::to_string(i + 1) + ".",
               {{"Name", ports[i].name}, {"LowerLayers", ports[i].lower}, {"X_KOMBEX_COM_Mode", ports[i].mode}});
    }
    // The default LAN bridge with one port of every kind.
    void defaultBridge()
    {
        bridge(1, "br-lan",
               {{"br-lan", "", ""},
                {"eth0_1", "Device.Ethernet.Interface.1.", ""},   // LAN group by L1 and name prefix
                {"eth0_2", "Device.Ethernet.Interface.2.", ""},   // its group is disabled
                {"wl0", "Device.WiFi.SSID.1.", "WLAN"},           // LAN group by mode
                {"eth1", "Device.Ethernet.Interface.5.", ""},     // WAN group
                {"ra0", "Device.WiFi.SSID.2.,Device.WiFi.SSID.3.", ""},  // several lower layers
                {"nas0", "Device.ATM.Link.1.", ""},               // the line under an ATM link
                {"eth0.10", "Device.Ethernet.Interface.9.", "ETH"},  // by mode, renamed with its VLAN
                {"eth7", "Device.Ethernet.Interface.7.", ""}});   // nobody's
    }

    decltype(sl_getLANIfaceName)* getLAN = nullptr;
    decltype(sl_updateLANIfaceName)* update = nullptr;
    decltype(sl_correctBrPortName)* correct = nullptr;
    decltype(sl_getIfaceMac)* getMac = nullptr;
};

TEST_F(LanIface, AdmitsPortsOfEnabledGroups)
{
    groups();
    defaultBridge();
    char out[128] = "";
    EXPECT_EQ(getLAN("unused", nullptr, "br-lan", out), -1);  // no ifup ran
    EXPECT_STREQ(out, "eth0_1 wl0 eth1 ra0 nas0 eth0_1.10");
    EXPECT_EQ(ifupCount(), 0);
}

// A port's lower layer and a group's L1 object are paths compared on whole components, the final
// "." optional, as the boot correction compares them: the LAN group by L1 and the WAN group alike.
TEST_F(LanIface, LowerLayersMatchGroupsOnWholeComponents)
{
    groups();
    bridge(1, "br-lan",
           {{"br-lan", "", ""},
            {"eth0_1", "Device.Ethernet.Interface.1", ""},
            {"eth1", "Device.Ethernet.Interface.5", ""},
            {"eth0_10", "Device.Ethernet.Interface.10.", ""},
            {"eth0_1.3", "Device.Ethernet.Interface.1.3", ""}});
    char out[128] = "";
    getLAN(nullptr, nullptr, "br-lan", out);
    EXPECT_STREQ(out, "eth0_1 eth1");
}

// A LAN group count that cannot be right means no LAN group: the port is still looked for among
// the WAN groups.
TEST_F(LanIface, InvalidLanGroupCountFallsThroughToTheWanSearch)
{
    groups();
    bridge(1, "br-lan",
           {{"br-lan", "", ""},
            {"eth0_1", "Device.Ethernet.Interface.1.", ""},
            {"eth1", "Device.Ethernet.Interface.5.", ""}});
    for (const char* count : {"0", "32767", "x"}) {
        db("Device.X_KOMBEX_COM_NwHardware.", {{"LANGroupNumberOfEntries", count}});
        char out[128] = "";
        std::string log = logOf([&] { getLAN(nullptr, nullptr, "br-lan", out); }, 3);
        EXPECT_STREQ(out, "eth1") << count;
        EXPECT_TRUE(qvtest::has(log, "Invalid value of LAN Group Count [")) << log;
    }
}

TEST_F(LanIface, RefusesBridgesItCannotWalk)
{
    groups();
    bridge(1, "br-lan", {{"br-lan", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    bridge(2, "br-bad", {{"eth9", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    bridge(3, "br-zero", {{"br-lan3", "", ""}}, "0");
    bridge(4, "br-huge", {{"br-lan4", "", ""}}, "32767");
    for (const char* name : {"br-none", "br-bad", "br-zero", "br-huge", ""}) {
        char out[128] = "keep";
        EXPECT_EQ(getLAN(nullptr, nullptr, name, out), -1) << name;
        EXPECT_STREQ(out, "keep") << name;
    }
}

// Ports that do not fit in the member list give no list at all, and a result of their own.
TEST_F(LanIface, OverflowingMemberListIsEmptiedAndRefused)
{
    groups();
    std::vector<Port> ports = {{"br-lan", "", ""}};
    std::vector<std::string> names;
    for (int i = 0; i < 9; i++) names.push_back("eth0_1." + std::to_string(1000000 + i));  // 15 with the blank
    for (const auto& n : names) ports.push_back({n.c_str(), "Device.Ethernet.Interface.1.", ""});
    bridge(1, "br-lan", ports);
    char out[128] = "";
    EXPECT_EQ(getLAN(nullptr, nullptr, "br-lan", out), -2);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ifupCount(), 0);

    // Eight of them still fit.
    bridge(1, "br-lan", std::vector<Port>(ports.begin(), ports.end() - 1));
    EXPECT_EQ(getLAN(nullptr, nullptr, "br-lan", out), -1);
    EXPECT_EQ(strlen(out), 8u * 15u - 1u);
}

TEST_F(LanIface, UsesTheCallersVendorListAndKeepsIt)
{
    groups();
    bridge(1, "br-lan", {{"br-lan", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    std::string err;
    ObjList* vendor = pravex::buildObjList(host, {}, err);
    ASSERT_NE(vendor, nullptr) << err;
    char info[SL_DB_INFO_SIZE] = {0};
    ASSERT_EQ(pravex::slotGetValueFromDb(vendor, info, "Device.X_KOMBEX_COM_NwHardware.", SL_DB_MODE_OBJECT,
                                         (const char*)nullptr),
              0);
    // The database copy changes; the caller's list still rules.
    pravex::deleteObject(host, "Device.X_KOMBEX_COM_NwHardware.LANGroup.1.");
    char out[128] = "";
    getLAN(nullptr, vendor, "br-lan", out);
    EXPECT_STREQ(out, "eth0_1");
    EXPECT_GT(varn_objCount(vendor), 0u);
    varn_delObj(vendor, 4, 3);
}

struct CorrectCase {
    const char* port;
    const char* group;
    const char* out;
};

TEST_F(LanIface, CorrectsPortNamesKeepingTheVlan)
{
    const CorrectCase cases[] = {
        {"eth0.10", "eth0_1", "eth0_1.10"},
        {"eth0-10", "eth0_1", "eth0_1.10"},
        {"eth0.10.5", "eth0_1", "eth0_1.10"},
        {"bond0", "eth0_1", "eth0_1"},
        {"bond0", "bond1", "bond0"},
        {"bond0.7", "eth0_1", "eth0_1"},
        {"eth3", "eth0_1", "eth0_1"},
        {"eth0.", "eth0_1", "eth0."},  // no VLAN id: left alone
        {".10", "eth0_1", ".10"},
    };
    for (const CorrectCase& c : cases) {
        char port[128];
        strcpy(port, c.port);
        correct(port, c.group);
        EXPECT_STREQ(port, c.out) << c.port << " / " << c.group;
    }
}

struct UpdateCase {
    const char* text;
    const char* name;
    uint32_t op;
    int rc;
    const char* out;  // "keep": output untouched
};

TEST_F(LanIface, UpdateEditsWholeWords)
{
    const std::string longText(120, 'x');
    const UpdateCase cases[] = {
        {"eth0 eth1 eth2", "eth1", 2, 0, "eth0 eth2"},
        {"eth0 eth1 eth2", "eth2", 2, 0, "eth0 eth1"},
        {"eth0 eth1 eth2", "eth0", 2, 0, "eth1 eth2"},
        {"eth10 eth1", "eth1", 2, 0, "eth10"},
        {"eth1 eth10", "eth1", 2, 0, "eth10"},
        {"eth10 eth11", "eth1", 2, 0, "keep"},
        {"eth1", "eth1", 2, 0, ""},
        {"", "eth1", 2, 0, "keep"},
        {"eth0", "wan3", 1, 0, "eth0 wan3"},
        {"", "wan3", 1, 0, "wan3"},
        {"eth0", "wan3", 3, 0, "keep"},
        {longText.c_str(), "wan30000", 1, -1, "keep"},
    };
    for (const UpdateCase& c : cases) {
        char text[128];
        strcpy(text, c.text);
        char out[128] = "keep";
        EXPECT_EQ(update(text, c.name, c.op, sizeof out, out), c.rc) << c.text << " " << c.op << " " << c.name;
        EXPECT_STREQ(out, c.out) << c.text << " " << c.op << " " << c.name;
    }
}

TEST_F(LanIface, UpdateInPlace)
{
    char text[128] = "eth0 eth1 eth2";
    EXPECT_EQ(update(text, "eth1", 2, sizeof text, text), 0);
    EXPECT_STREQ(text, "eth0 eth2");
    EXPECT_EQ(update(text, "wan1", 1, sizeof text, text), 0);
    EXPECT_STREQ(text, "eth0 eth2 wan1");
    // The output size bounds the result.
    char small[8] = "keep";
    EXPECT_EQ(update(text, "eth0", 2, sizeof small, small), -1);
}

TEST_F(LanIface, MacOfMissingOrOverlongInterfaces)
{
    char mac[128] = "keep";
    EXPECT_EQ(getMac("abcdefghijklmnop", mac), -1);  // 16 characters
    EXPECT_EQ(getMac("qvnosuch0", mac), -1);
    EXPECT_EQ(getMac("lo", mac), 0);
    EXPECT_STREQ(mac, "00:00:00:00:00:00");
}

// Runs body in a forked child inside a new network namespace. The child's text (empty: passed)
// comes back through a pipe; exit status 77 means the namespace could not be had.
std::string inNamespace(const std::function<std::string()>& body, bool& skipped)
{
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        std::string msg = body();
        ssize_t w = write(fds[1], msg.data(), msg.size());
        (void)w;
        _exit(0);
    }
    close(fds[1]);
    std::string msg;
    char buf[256];
    ssize_t r;
    while ((r = read(fds[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<size_t>(r));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    if (!WIFEXITED(status)) return "child died";
    return msg;
}

bool sh(const std::string& cmd) { return system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

TEST_F(LanIface, RaisesTheBridgeOnceWhenItsMacDiffers)
{
    groups();
    defaultBridge();
    bridge(2, "br-", {{"br-lan2", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    bridge(3, "br-a;b", {{"br-lan3", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    // Without the "br-" prefix there is no network name to cut out of it ("ifup _2").
    bridge(4, "lan_2", {{"br-lan4", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    const char* const hostile[] = {"br-$(reboot)", "br-`id`", "br-..", "br-\xc3\xa9\xff", "br-a'b"};
    int n = 5;
    for (const char* name : hostile) bridge(n++, name, {{"br-lan9", "", ""}, {"eth0_1", "Device.Ethernet.Interface.1.", ""}});
    bool skipped = false;
    std::string msg = inNamespace(
        [&]() -> std::string {
            if (!sh("ip link add br-lan type bridge") || !sh("ip link add wl0 type veth peer name qvp1") ||
                !sh("ip link add br- type bridge") || !sh("ip link add 'br-a;b' type bridge") ||
                !sh("ip link add lan_2 type bridge") ||
                !sh("ip link set br-lan address 02:00:00:00:00:01") || !sh("ip link set wl0 address 02:00:00:00:00:02"))
                return "SKIP: ip link cannot make bridge or veth links here";
            std::string fail;
            char out[128] = "";
            // eth0_1 has no link: the check waits for wl0, the next admitted port; eth1 and later
            // ports are not compared.
            if (!sh("ip link add eth1 type veth peer name qvp2")) return "SKIP: no veth";
            int rc = getLAN(nullptr, nullptr, "br-lan", out);
            std::string last;
            if (rc != 0) fail += "differing MAC: rc " + std::to_string(rc) + "; ";
            if (ifupCount(&last) != 1 || last != "spawn: ifup lan")
                fail += "differing MAC: ifup count " + std::to_string(ifupCount()) + " last '" + last + "'; ";
            if (strcmp(out, "eth0_1 wl0 eth1 ra0 nas0 eth0_1.10") != 0) fail += std::string("ifnames ") + out + "; ";

            // Same MAC: nothing is run.
            sh("ip link set br-lan address 02:00:00:00:00:02");
            out[0] = '\0';
            rc = getLAN(nullptr, nullptr, "br-lan", out);
            if (rc != -1 || ifupCount() != 1) fail += "same MAC: rc " + std::to_string(rc) + "; ";

            // A failing command only changes the result.
            sh("ip link set br-lan address 02:00:00:00:00:01");
            mirel_stub_configure(R"({"commands": [{"match": "ifup lan", "status": 128}]})");
            out[0] = '\0';
            rc = getLAN(nullptr, nullptr, "br-lan", out);
            if (rc != -1 || ifupCount() != 2 || strcmp(out, "eth0_1 wl0 eth1 ra0 nas0 eth0_1.10") != 0)
                fail += "failed ifup: rc " + std::to_string(rc) + "; ";
            // The exit status is compared unsigned: a negative one is no success either.
            mirel_stub_configure(R"({"commands": [{"match": "ifup lan", "status": -1}]})");
            out[0] = '\0';
            rc = getLAN(nullptr, nullptr, "br-lan", out);
            if (rc != -1 || ifupCount() != 3) fail += "negative ifup status: rc " + std::to_string(rc) + "; ";

            // Bridge names that give no safe network name are never run; Linux takes most of them
            // as link names, so the bridge's MAC can be read and differ.
            if (!sh("ip link add eth0_1 type veth peer name qvp3") || !sh("ip link set eth0_1 address 02:00:00:00:00:03"))
                return "SKIP: no veth";
            for (const char* name : {"br-", "br-a;b", "lan_2", "br-$(reboot)", "br-`id`", "br-..", "br-\xc3\xa9\xff",
                                     "br-a'b"}) {
                if (strncmp(name, "br-", 3) == 0 && name[3] != '\0')
                    sh(std::string("ip link add '") + name + "' type bridge 2>/dev/null");
                sh(std::string("ip link set '") + name + "' address 02:00:00:00:00:09");
                out[0] = '\0';
                rc = getLAN(nullptr, nullptr, name, out);
                if (rc != -1 || ifupCount() != 3) fail += std::string("unsafe name ran: ") + name + "; ";
                if (strcmp(out, "eth0_1") != 0) fail += std::string("unsafe name ifnames: ") + out + "; ";
            }

            return fail;
        },
        skipped);
    if (skipped || msg.rfind("SKIP:", 0) == 0)
        GTEST_SKIP() << (skipped ? "no private network namespace (needs root and CLONE_NEWNET)" : msg);
    EXPECT_EQ(msg, "");
}

}  // namespace
