// ATM links: the QoS text, the "atm-bridge" and "interface" sections and their removal.
#include <net/if.h>
#include <sched.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "mirel.h"
#include "qv_fixture.h"
#include "sl_atm.h"

namespace {

using qvtest::Params;

// The defaults form a link that is accepted as it stands, so a case overrides only the fields it
// is about and any refusal comes from those. The empty rates and AAL stand for parameters that are
// present but unset.
struct Link {
    const char* type = "EoA";
    const char* dest = "8/35";
    const char* encaps = "LLC";
    const char* aal = "";
    const char* qosClass = "UBR+";
    const char* pcr = "";
    const char* scr = "";
    const char* mbs = "";
    const char* name = "Device.ATM.Link.1.";
};

// Wraps one call of the library around a freshly built object list, so that a test states only a
// Link and then looks at the network file, the commits and the address pool.
class Atm : public qvtest::Fixture {
protected:
    // Builds the link object and its QoS child. The name must end in a dot, because "QoS." is
    // appended directly: "Device.ATM.Link.1." gives "Device.ATM.Link.1.QoS.". The caller owns the
    // list and has to release it with varn_delObj.
    ObjList* linkList(const Link& l)
    {
        std::string err;
        std::string qos = std::string(l.name) + "QoS.";
        ObjList* list = pravex::buildObjList(
            host,
            {{l.name, 1, {{"LinkType", l.type}, {"DestinationAddress", l.dest}, {"Encapsulation", l.encaps},
                          {"AAL", l.aal}, {"LowerLayers", "Device.DSL.Channel.1."}}},
             {qos, 1, {{"QoSClass", l.qosClass}, {"PeakCellRate", l.pcr}, {"SustainableCellRate", l.scr},
                       {"MaximumBurstSize", l.mbs}}}},
            err);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a pointer. A null list therefore still reaches the
        // caller.
        EXPECT_NE(list, nullptr) << err;
        return list;
    }
    // Creates the link's interface, or removes it when remove is 1. A nas of -1 leaves the number
    // to be taken from the link instance, one less than it: Link 1 becomes nas0. Any other value
    // overrides that.
    int verify(const Link& l, std::string* ifname = nullptr, int32_t nas = -1, uint8_t remove = 0)
    {
        ObjList* list = linkList(l);
        // Zeroed so that ifname comes back as an empty string when the call writes no name.
        char out[128] = {0};
        int rc = sym<decltype(sl_verifyCreateATMIface)>("sl_verifyCreateATMIface")(list, 1, out, nas, remove);
        varn_delObj(list, 4, 3);
        if (ifname != nullptr) *ifname = out;
        return rc;
    }
    std::string qos() const
    {
        std::string text = network();
        size_t at = text.find("\toption qos '");
        if (at == std::string::npos) return "<none>";
        // 13 is the length of the searched text: the tab, "option qos ", which is 11 characters,
        // and the opening quote.
        at += 13;
        return text.substr(at, text.find('\'', at) - at);
    }
};

TEST_F(Atm, EoALinkWritesBridgeAndInterfaceSections)
{
    std::string ifname;
    ASSERT_EQ(verify(Link{}, &ifname), 0);
    EXPECT_EQ(ifname, "nas0");
    EXPECT_EQ(network(), "config atm-bridge 'atm0'\n"
                         "\toption payload '1'\n"
                         "\toption unit '0'\n"
                         "\toption vpi '8'\n"
                         "\toption vci '35'\n"
                         "\toption encaps 'llc'\n"
                         "\toption qos 'UBR+,aal5:max_pcr=1250,scr=0,mbs=0,cdv=100,'\n"
                         "\toption sendsize '65536'\n"
                         "\n"
                         "config interface 'iface_nas0'\n"
                         "\toption ifname 'nas0'\n"
                         "\toption macaddr '00:00:5e:00:53:01'\n"
                         "\toption rps '0'\n"
                         "\toption xps '0'\n");
    // One commit for each section written; a NAS number that gets only the interface section makes
    // a single commit.
    EXPECT_EQ(host.uciCommits.size(), 2u);
}

TEST_F(Atm, QoSText)
{
    // Each lambda is called on the spot and yields a default Link with a few fields changed. Class
    // names are matched by case, so "ubr" is unknown although "UBR" is not, and AAL2 comes out as
    // aal0 in the text.
    struct {
        const char* name;
        Link link;
        const char* qos;
    } cases[] = {
        {"UBR", [] { Link l; l.qosClass = "UBR"; return l; }(), "UBR,aal5:"},
        {"empty class is UBR", [] { Link l; l.qosClass = ""; return l; }(), "UBR,aal5:"},
        {"CBR", [] { Link l; l.qosClass = "CBR"; return l; }(), "CBR,aal5:max_pcr=1250,cdv=100,"},
        {"UBR+", Link{}, "UBR+,aal5:max_pcr=1250,scr=0,mbs=0,cdv=100,"},
        {"RT-VBR on AAL2",
         [] { Link l; l.qosClass = "RT-VBR"; l.aal = "AAL2"; l.pcr = "4000"; l.scr = "2000"; l.mbs = "50"; return l; }(),
         "RT-VBR,aal0:max_pcr=4000,scr=2000,mbs=50,cdv=100,"},
        {"unknown class gets only the delay variation", [] { Link l; l.qosClass = "ubr"; return l; }(),
         "ubr,aal5:cdv=100,"},
        {"limit accepted", [] { Link l; l.qosClass = "NRT-VBR"; l.pcr = "30000"; return l; }(),
         "NRT-VBR,aal5:max_pcr=30000,scr=0,mbs=0,cdv=100,"},
        {"rates written as the numbers checked", [] { Link l; l.pcr = "+0400"; l.mbs = " 7"; return l; }(),
         "UBR+,aal5:max_pcr=400,scr=0,mbs=7,cdv=100,"},
        {"text that is no number counts as unset", [] { Link l; l.pcr = "abc"; return l; }(),
         "UBR+,aal5:max_pcr=1250,scr=0,mbs=0,cdv=100,"},
    };
    for (const auto& c : cases) {
        // All cases use Link 1 and so the same section. Emptying the file keeps qos() from reading
        // the text left by the case before.
        writeFile("etc/config/network", "");
        EXPECT_EQ(verify(c.link), 0) << c.name;
        EXPECT_EQ(qos(), c.qos) << c.name;
    }
}

TEST_F(Atm, RefusedLinksWriteNothing)
{
    // Each case spoils a single field of a link that is otherwise accepted. The 32-bit cases are
    // chosen to look valid after truncation: 4294967304 is 2^32 + 8 and 4294967331 is 2^32 + 35,
    // which would turn back into the good address 8/35.
    struct {
        const char* name;
        Link link;
    } cases[] = {
        {"VPI 256", [] { Link l; l.dest = "256/35"; return l; }()},
        {"VCI 0", [] { Link l; l.dest = "0/0"; return l; }()},
        {"VCI 65536", [] { Link l; l.dest = "1/65536"; return l; }()},
        {"no VCI", [] { Link l; l.dest = "8"; return l; }()},
        {"no address", [] { Link l; l.dest = ""; return l; }()},
        {"encapsulation", [] { Link l; l.encaps = "llc"; return l; }()},
        {"AAL", [] { Link l; l.aal = "AAL6"; return l; }()},
        {"peak cell rate above the limit", [] { Link l; l.pcr = "30001"; return l; }()},
        {"negative rate", [] { Link l; l.scr = "-1"; return l; }()},
        {"rate with trailing text", [] { Link l; l.pcr = "100x"; return l; }()},
        {"burst size with trailing text", [] { Link l; l.mbs = "5 0"; return l; }()},
        {"link instance 0", [] { Link l; l.name = "Device.ATM.Link.0."; return l; }()},
        {"link instance too large", [] { Link l; l.name = "Device.ATM.Link.32767."; return l; }()},
        // Never folded onto the 16 bits of Link 1's NAS number.
        {"link instance beyond 16 bits", [] { Link l; l.name = "Device.ATM.Link.65537."; return l; }()},
        // Numbers beyond an int are out of range on every build (never 2^32 + 8 read as 8).
        {"VPI beyond 32 bits", [] { Link l; l.dest = "4294967304/35"; return l; }()},
        {"VCI beyond 32 bits", [] { Link l; l.dest = "8/4294967331"; return l; }()},
        {"negative VPI", [] { Link l; l.dest = "-1/35"; return l; }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify(c.link), -1) << c.name;
        // Removal goes through the same checks, so a bad link is refused there too instead of
        // deleting sections under a wrong number.
        EXPECT_EQ(verify(c.link, nullptr, -1, 1), -1) << c.name << " (removal)";
    }
    // Checked once after the loop: nothing clears the file, the commits or the journal in between,
    // so a trace left by any case would still show here.
    EXPECT_EQ(network(), "");
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
}

TEST_F(Atm, LinkTypesWithoutInterface)
{
    // These types succeed without doing anything, for creation and removal alike. The empty
    // address proves that the type is looked at first, since an EoA link without an address is
    // refused with -1.
    for (const char* type : {"PPPoA", "", "EoE"}) {
        Link l;
        l.type = type;
        l.dest = "";  // not even looked at
        EXPECT_EQ(verify(l), 0) << type;
        EXPECT_EQ(verify(l, nullptr, -1, 1), 0) << type;
    }
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(network(), "");
}

TEST_F(Atm, IPoAAndGivenNasNumber)
{
    Link l;
    l.type = "IPoA";
    l.dest = "0/35";
    l.encaps = "VCMUX";
    std::string ifname;
    // 65539 is 65536 + 3. The given number wins over the link instance, which would have led to
    // nas0.
    ASSERT_EQ(verify(l, &ifname, 65539), 0);  // the low 16 bits: 3
    EXPECT_EQ(ifname, "nas3");
    std::string text = network();
    EXPECT_NE(text.find("config atm-bridge 'atm3'\n\toption payload '0'\n\toption unit '3'\n\toption vpi '0'\n"
                        "\toption vci '35'\n\toption encaps 'vc'\n"),
              std::string::npos)
        << text;
    EXPECT_STREQ(mirel_stub_poolAddress("nas3"), "00:00:5e:00:53:01");
}

// An EoA link whose WAN group runs MACVLAN takes a local address for its interface (the MACVLAN
// devices on top take the global ones); IPoA and EoA without MACVLAN take a global one.
TEST_F(Atm, EoAOverMacvlanTakesALocalAddress)
{
    // Only the first row, with EoA and both switches on, expects the 02 prefix, whose bit marks a
    // locally administered MAC address. Each other row changes one of the three conditions and
    // falls back to a global address.
    struct {
        const char* type;
        const char* systemMacvlan;
        const char* groupMacvlan;
        const char* address;
    } cases[] = {{"EoA", "true", "true", "02:00:5e:00:53:01"},
                 {"EoA", "true", "false", "00:00:5e:00:53:01"},
                 {"EoA", "false", "true", "00:00:5e:00:53:01"},
                 {"IPoA", "true", "true", "00:00:5e:00:53:01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " system " + c.systemMacvlan + " group " + c.groupMacvlan);
        host.db.clear();
        // Every row expects an address ending in 01, so the pool has to start afresh; the database
        // is cleared as well, so that no settings of the previous row remain.
        mirel_stub_reset();
        writeFile("etc/config/network", "");
        hardware(1, 0, c.systemMacvlan);
        // The group is tied to the link by its lower layer: "Device.DSL.Channel.1." is the same
        // LowerLayers value that linkList gives the link.
        wanGroup(1, "ATM", "", "Device.DSL.Channel.1.", c.groupMacvlan);
        Link l;
        l.type = c.type;
        ASSERT_EQ(verify(l), 0);
        EXPECT_STREQ(mirel_stub_poolAddress("nas0"), c.address);
        EXPECT_NE(network().find(std::string("\toption macaddr '") + c.address + "'"), std::string::npos) << network();
    }
}

TEST_F(Atm, LargeNasNumberGetsOnlyTheInterfaceSection)
{
    std::string ifname;
    ASSERT_EQ(verify(Link{}, &ifname, 1000), 0);
    EXPECT_EQ(ifname, "nas1000");
    // At 1000 the bridge section is left out, yet the call still succeeds and names the interface.
    EXPECT_EQ(network().find("atm-bridge"), std::string::npos);
    EXPECT_NE(network().find("config interface 'iface_nas1000'\n\toption ifname 'nas1000'\n"), std::string::npos);
    EXPECT_EQ(host.uciCommits.size(), 1u);
}

TEST_F(Atm, RemovalDeletesBothSectionsAndReturnsTheAddress)
{
    ASSERT_EQ(verify(Link{}), 0);
    ASSERT_STRNE(mirel_stub_poolAddress("nas0"), nullptr);
    // Forgets the two commits of the creation, so the count below belongs to the removal alone.
    host.uciCommits.clear();
    EXPECT_EQ(verify(Link{}, nullptr, -1, 1), 0);
    EXPECT_EQ(network(), "");
    EXPECT_EQ(host.uciCommits.size(), 2u);
    EXPECT_EQ(mirel_stub_poolAddress("nas0"), nullptr);
    EXPECT_EQ(sym<decltype(sl_removeATMInterfaces)>("sl_removeATMInterfaces")(0), 0);  // again: nothing left
}

TEST_F(Atm, InitOverTheDatabase)
{
    db("Device.ATM.", {{"LinkNumberOfEntries", "3"}});
    db("Device.ATM.Link.1.", {{"LinkType", "EoA"}, {"DestinationAddress", "8/35"}, {"Encapsulation", "LLC"}});
    db("Device.ATM.Link.1.QoS.", {{"QoSClass", "UBR"}});
    // The malformed address makes this link fail by itself. The walk must go on to Link 3 and
    // still return 0, and nas1 must not appear in the file.
    db("Device.ATM.Link.2.", {{"LinkType", "EoA"}, {"DestinationAddress", "bad"}, {"Encapsulation", "LLC"}});
    db("Device.ATM.Link.3.", {{"LinkType", "IPoA"}, {"DestinationAddress", "1/32"}, {"Encapsulation", "LLC"}});
    db("Device.ATM.Link.3.QoS.", {{"QoSClass", "UBR"}});
    auto init = sym<decltype(sl_initATMInterfaces)>("sl_initATMInterfaces");
    EXPECT_EQ(init(0), 0);
    std::string text = network();
    EXPECT_NE(text.find("config interface 'iface_nas0'"), std::string::npos) << text;
    EXPECT_NE(text.find("config interface 'iface_nas2'"), std::string::npos) << text;
    EXPECT_EQ(text.find("nas1"), std::string::npos) << text;
    // An argument of 1 walks the same links and removes what the first call wrote; the bad Link 2
    // does not make this fail either.
    EXPECT_EQ(init(1), 0);
    EXPECT_EQ(network(), "");

    // Counts that are refused as a whole: zero, too large, empty, and a negative number that does
    // not fit in 32 bits.
    for (const char* count : {"0", "32767", "", "-99999999999"}) {
        pravex::findObject(host, "Device.ATM.")->param("LinkNumberOfEntries")->value = count;
        EXPECT_EQ(init(0), -1) << count;
    }
    // A count above the links read walks only the links there are.
    pravex::findObject(host, "Device.ATM.")->param("LinkNumberOfEntries")->value = "9";
    // Starts at a value the call is not expected to return, so a lambda that never ran could not
    // pass for success.
    int rc = 99;
    std::string log = logOf([&] { rc = init(0); });
    EXPECT_EQ(rc, 0);
    size_t walked = 0;
    // Counts the log lines, one for each link visited. Searching on from at + 1 steps past the
    // match just found. Three are expected, not nine, and the refused Link 2 counts among them.
    for (size_t at = log.find("ATM Instance:"); at != std::string::npos; at = log.find("ATM Instance:", at + 1))
        walked++;
    EXPECT_EQ(walked, 3u) << log;
}

TEST_F(Atm, QoSValidation)
{
    auto validate = sym<decltype(sl_validateATMQoSParams)>("sl_validateATMQoSParams");
    // The rates are checked in the order peak, sustainable, burst, and the first bad one is
    // reported. With both cell rates at 30001 the answer names PeakCellRate; with -1 and a burst
    // of 99999 it names SustainableCellRate. 30000 itself is still accepted.
    struct {
        Link link;
        int rc;
        const char* param;
        const char* msg;
    } cases[] = {
        {Link{}, 0, "", ""},
        {[] { Link l; l.pcr = "30000"; l.scr = "30000"; l.mbs = "0"; return l; }(), 0, "", ""},
        {[] { Link l; l.pcr = "30001"; l.scr = "30001"; return l; }(), -1, "PeakCellRate",
         "Value of Peak Cell Rate is out of range [0-30000, Def:1250]"},
        {[] { Link l; l.scr = "-1"; l.mbs = "99999"; return l; }(), -1, "SustainableCellRate",
         "Value of Sustainable Cell Rate is out of range [0-30000, Def:1100]"},
        {[] { Link l; l.mbs = "40000"; return l; }(), -1, "MaximumBurstSize",
         "Value of Maximum Burst Size is out of range [0-30000, Def:1000]"},
        {[] { Link l; l.pcr = "100x"; return l; }(), -1, "PeakCellRate",
         "Value of Peak Cell Rate is out of range [0-30000, Def:1250]"},
    };
    for (const auto& c : cases) {
        ObjList* list = linkList(c.link);
        // Zeroed because the accepted cases expect both texts to be empty.
        char param[256] = {0}, msg[256] = {0};
        EXPECT_EQ(validate(list, 1, param, sizeof param, msg, sizeof msg), c.rc) << c.param;
        EXPECT_STREQ(param, c.param);
        EXPECT_STREQ(msg, c.msg);
        varn_delObj(list, 4, 3);
    }
}

// An interface the system already has gets nothing written. The test renames the loopback of a
// private network namespace to nas0 in a child process.
TEST_F(Atm, ExistingInterfaceWritesNothing)
{
    auto create = sym<decltype(sl_createATMInterfaces)>("sl_createATMInterfaces");
    EXPECT_EQ(if_nametoindex("nas0"), 0u) << "this machine has a nas0 of its own";
    // The child does the renaming, since unshare moves only the calling process to the new
    // namespace; the parent keeps its own interfaces for the second half of the test.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Exit code 77 is this test's mark for "could not be set up", kept apart from 1, a real
        // failure. _exit leaves without running the test program's exit handlers a second time in
        // the child.
        if (unshare(CLONE_NEWNET) != 0) _exit(77);
        // Opened after unshare, because a socket belongs to the namespace it was created in and
        // the rename below has to act on the private loopback.
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        struct ifreq ifr;
        memset(&ifr, 0, sizeof ifr);
        strcpy(ifr.ifr_name, "lo");
        strcpy(ifr.ifr_newname, "nas0");
        if (s < 0 || ioctl(s, SIOCSIFNAME, &ifr) != 0) _exit(77);
        close(s);
        int rc = create(1, 0, 0, 8, 35, "UBR,aal5:", 65536, 0);
        // The journal is checked here, as the child's memory is a copy that the parent cannot see.
        // The network file is shared through the file system, so the parent checks that one.
        _exit(rc == 0 && mirel_stub_journalSize() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The skip also ends the test, so the second half does not run on a machine without the needed
    // privilege.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private network namespace (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(network(), "");

    // Outside the namespace there is no nas0: the same call writes both sections.
    EXPECT_EQ(create(1, 0, 0, 8, 35, "UBR,aal5:", 65536, 0), 0);
    EXPECT_NE(network().find("config atm-bridge 'atm0'"), std::string::npos);
    EXPECT_NE(network().find("config interface 'iface_nas0'"), std::string::npos);
}

}  // namespace
