// The lower-layer walks below a connection, through the built .so.
#include <cstring>
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_conninfo.h"

namespace {

using qvtest::Params;

using WalkFn = decltype(sl_getConnInfoFromDBConfig);
using InitWalkFn = decltype(sl_getInitConnInfoFromDBConfig);
using L1EnabledFn = decltype(sl_isL1Enabled);
using MacvlanFn = decltype(sl_CheckMACVLANSupport);
using RequestWalkFn = decltype(sl_getConnInfoFromPravexConfig);

// What one walk delivers; the fields start with marks so that untouched outputs show.
struct Info {
    char l1[128] = "l1?";
    // The flags come back as 0 or 1, so 7 can only be the start value.
    uint8_t link = 7;
    uint8_t vlan = 7;
    // 77 is neither a seeded VLAN id nor the -1 that stands for no VLAN, so an id that was never
    // written can be seen.
    int32_t id = 77;
    char type[128] = "keep";
    uint8_t macvlan = 7;
    char base[128] = "keep";
    uint8_t cloning = 7;
    char mac[32] = "keep";
};

class ConnInfo : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The first two numbers agree with the four WAN groups and the one LAN group that follow.
        // Tests that add groups raise the stored WAN count as well.
        hardware(4, 1, "true");
        wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.1.", "false");
        // Group 2 has MACVLAN on and its link down. Walks that end at Interface.2 therefore report
        // macvlan 1 and link 0.
        wanGroup(2, "ETHM", "eth2", "Device.Ethernet.Interface.2.", "true", "true", "false");
        wanGroup(3, "PTM", "ptm0", "Device.DSL.Channel.2.", "true");
        wanGroup(4, "ATM", "nas0", "Device.DSL.Channel.1.", "false");
        lanGroup(1, "eth4", "Device.Ethernet.Interface.4.");

        // The links try out spellings of the cloning switch: "TRUE" and "1" turn it on, "yes" does
        // not. Link.3 has cloning on but no address, so its walk leaves the MAC output untouched.
        ethLink(1, "Device.Ethernet.Interface.1.",
                {{"X_ZEPRA_COM_MACCloning", "TRUE"}, {"MACAddress", "00:11:22:33:44:55"}});
        ethLink(2, "Device.Ethernet.Interface.2.", {{"X_ZEPRA_COM_MACCloning", "yes"}});
        ethLink(3, "Device.Ethernet.Interface.1.", {{"X_ZEPRA_COM_MACCloning", "1"}});
        ethLink(4, "Device.PTM.Link.1.");
        ethLink(5, "Device.Bridging.Bridge.1.");
        ethLink(6, "Device.Bridging.Bridge.1.Port.2.");
        ethLink(7, "Device.Ethernet.Interface.4.");
        // The walk names the PTM link as the L1 object, while group 3 is stored under the DSL
        // channel. The LowerLayers value here connects the two, which is how the base ptm0 is
        // found.
        db("Device.PTM.Link.1.", {{"Name", "ptm0"}, {"LowerLayers", "Device.DSL.Channel.2."}, {"Enable", "true"}});
        // A bridge port has a lower layer of its own, so a link on it can be followed to
        // Interface.2. A link on the bridge object, like Link.5, can't.
        db("Device.Bridging.Bridge.1.Port.2.", {{"LowerLayers", "Device.Ethernet.Interface.2."}, {"Enable", "1"}});
        // 33024 is 0x8100, the tag type of 802.1Q, and 34984 is 0x88A8, that of 802.1ad. The walk
        // turns the number into the text "8021q" or "8021ad".
        vlan(1, "Device.Ethernet.Link.1.", "100", "33024");
        vlan(2, "Device.Ethernet.Link.2.", "200", "34984");
        vlan(3, "Device.Ethernet.Link.1.", "abc", "");
        ppp(1, "Device.Ethernet.VLANTermination.1.");
    }

    // In mode 1 the walk refuses disabled objects, and in mode 2 it skips those tests. The results
    // go into the caller's Info, so values from an earlier walk remain wherever this one writes
    // nothing.
    int walk(const char* lower, uint32_t mode, Info& o)
    {
        return sym<WalkFn>("sl_getConnInfoFromDBConfig")(lower, mode, nullptr, o.l1, &o.link, &o.vlan, &o.id, o.type,
                                                         &o.macvlan, o.base, &o.cloning, o.mac);
    }
};

TEST_F(ConnInfo, WalkPerStack)
{
    struct Case {
        const char* lower;
        int rc;
        const char* l1;
        uint8_t link, vlan;
        int32_t id;
        const char* type;
        uint8_t macvlan;
        const char* base;
        uint8_t cloning;
        const char* mac;
    };
    // PPP.Interface.1 leads by VLANTermination.1 and Link.1 to Interface.1, so it reports VLAN
    // 100, base eth1 and the MAC of Link.1. A group whose link is down still gives 0: the link
    // state is reported, not enforced. For the LAN group's object the MACVLAN flag is not written.
    const Case cases[] = {
        // No termination: id -1 and the type left as it was.
        {"Device.Ethernet.Link.1.", 0, "Device.Ethernet.Interface.1.", 1, 0, -1, "keep", 0, "eth1", 1,
         "00:11:22:33:44:55"},
        {"Device.Ethernet.VLANTermination.1.", 0, "Device.Ethernet.Interface.1.", 1, 1, 100, "8021q", 0, "eth1", 1,
         "00:11:22:33:44:55"},
        {"Device.PPP.Interface.1.", 0, "Device.Ethernet.Interface.1.", 1, 1, 100, "8021q", 0, "eth1", 1,
         "00:11:22:33:44:55"},
        // 802.1ad by its TPID; the MACVLAN group; a link whose group has its link down.
        {"Device.Ethernet.VLANTermination.2.", 0, "Device.Ethernet.Interface.2.", 0, 1, 200, "8021ad", 1, "eth2", 0,
         "keep"},
        // An id that is no number reads 0; an empty TPID is 802.1Q.
        {"Device.Ethernet.VLANTermination.3.", 0, "Device.Ethernet.Interface.1.", 1, 1, 0, "8021q", 0, "eth1", 1,
         "00:11:22:33:44:55"},
        {"Device.Ethernet.Link.3.", 0, "Device.Ethernet.Interface.1.", 1, 0, -1, "keep", 0, "eth1", 1, "keep"},
        {"Device.Ethernet.Link.4.", 0, "Device.PTM.Link.1.", 1, 0, -1, "keep", 1, "ptm0", 0, "keep"},
        // A link on a bridge itself stands for no single L1 object.
        {"Device.Ethernet.Link.5.", 0, ",", 1, 0, -1, "keep", 7, "keep", 0, "keep"},
        {"Device.Ethernet.Link.6.", 0, "Device.Ethernet.Interface.2.", 0, 0, -1, "keep", 1, "eth2", 0, "keep"},
        // A LAN group's L1 object.
        {"Device.Ethernet.Link.7.", 0, "Device.Ethernet.Interface.4.", 1, 0, -1, "keep", 7, "eth4", 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        // A new Info for each case puts the marks back; otherwise a value from the stack before
        // could hide an output that was not written.
        Info o;
        ASSERT_EQ(walk(c.lower, 1, o), c.rc);
        EXPECT_STREQ(o.l1, c.l1);
        EXPECT_EQ(o.link, c.link);
        EXPECT_EQ(o.vlan, c.vlan);
        EXPECT_EQ(o.id, c.id);
        EXPECT_STREQ(o.type, c.type);
        EXPECT_EQ(o.macvlan, c.macvlan);
        EXPECT_STREQ(o.base, c.base);
        EXPECT_EQ(o.cloning, c.cloning);
        EXPECT_STREQ(o.mac, c.mac);
    }
}

TEST_F(ConnInfo, ChainEnableOnlyFalseOrZeroDisables)
{
    // A switch in the chain counts as on unless it is exactly "false" or "0". Empty, "FALSE" and
    // "no" all let the walk pass.
    struct Case {
        const char* enable;
        int rc;
    } cases[] = {{"false", -1}, {"0", -1}, {"", 0}, {"FALSE", 0}, {"no", 0}, {"true", 0}};
    setLog(2, 2);
    for (const Case& c : cases) {
        set("Device.Ethernet.VLANTermination.1.", "Enable", c.enable);
        Info o;
        qvtest::StdoutCapture cap;
        // The capture surrounds the strict walk alone, so the text can't hold lines from the later
        // walk in mode 2.
        cap.start();
        int rc = walk("Device.Ethernet.VLANTermination.1.", 1, o);
        std::string text = cap.stop();
        EXPECT_EQ(rc, c.rc) << "Enable '" << c.enable << "'";
        EXPECT_EQ(o.vlan, 1);  // set before the termination is read
        if (c.rc != 0) {
            EXPECT_NE(text.find("Object Device.Ethernet.VLANTermination.1. is disabled\n"), std::string::npos)
                << text;
        }
        // Check mode 2 walks on over the disabled object.
        EXPECT_EQ(walk("Device.Ethernet.VLANTermination.1.", 2, o), 0);
    }
}

TEST_F(ConnInfo, GroupEnableOnlyTrueOrOneEnables)
{
    // The rule for a group is the reverse of the chain's: just "true" and "1" switch it on. An
    // empty value refuses here, though it passes in a VLAN termination.
    struct Case {
        const char* enable;
        int rc;
    } cases[] = {{"true", 0}, {"1", 0}, {"", -1}, {"TRUE", -1}, {"yes", -1}, {"false", -1}};
    for (const Case& c : cases) {
        set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "Enable", c.enable);
        Info o;
        EXPECT_EQ(walk("Device.Ethernet.Link.1.", 1, o), c.rc) << "Enable '" << c.enable << "'";
        uint8_t link = 7;
        // The group test is also called by itself and must give the same code as the whole walk,
        // which ties the walk's refusal to the group and not to an object in the chain.
        EXPECT_EQ(sym<L1EnabledFn>("sl_isL1Enabled")("Device.Ethernet.Interface.1.", nullptr, 1, &link), c.rc);
        EXPECT_EQ(link, 1);  // the link state is written before the group's own switch is looked at
    }
}

TEST_F(ConnInfo, CheckModeTwoSwitchesEveryTestOff)
{
    // The PPP interface, its link and the hardware group are all switched off, so the walk in mode
    // 2 succeeds only if none of the three is tested.
    ppp(2, "Device.Ethernet.Link.8.", "false");
    ethLink(8, "Device.Ethernet.Interface.8.");
    set("Device.Ethernet.Link.8.", "Enable", "0");
    wanGroup(5, "ETH8", "eth8", "Device.Ethernet.Interface.8.", "false", "false", "false");
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "5");

    Info strict;
    EXPECT_EQ(walk("Device.PPP.Interface.2.", 1, strict), -1);
    // A second Info is used so that marks overwritten by the refused walk can't be taken for
    // results of this one.
    Info o;
    EXPECT_EQ(walk("Device.PPP.Interface.2.", 2, o), 0);
    EXPECT_STREQ(o.l1, "Device.Ethernet.Interface.8.");
    EXPECT_STREQ(o.base, "eth8");
    EXPECT_EQ(o.link, 7);  // the group test did not run

    // The DSL lookup's link test as well.
    set("Device.PTM.Link.1.", "Enable", "false");
    Info ptm;
    EXPECT_EQ(walk("Device.Ethernet.Link.4.", 1, ptm), -1);
    EXPECT_EQ(walk("Device.Ethernet.Link.4.", 2, ptm), 0);
    EXPECT_STREQ(ptm.base, "ptm0");

    auto* enabled = sym<L1EnabledFn>("sl_isL1Enabled");
    uint8_t link = 7;
    // In mode 2 even an object that no group knows gives 0, and the link state is not written.
    // Callers must therefore set it beforehand.
    EXPECT_EQ(enabled("Device.Nothing.1.", nullptr, 2, &link), 0);
    EXPECT_EQ(link, 7);
    EXPECT_EQ(enabled("Device.Nothing.1.", nullptr, 1, &link), -1);
    // Two L1 names joined by a comma pass as well, with link state 1, although the group of
    // Interface.2 has its link down.
    EXPECT_EQ(enabled("Device.Ethernet.Interface.1.,Device.Ethernet.Interface.2.", nullptr, 1, &link), 0);
    EXPECT_EQ(link, 1);
}

TEST_F(ConnInfo, L1EnabledModeFromLastGroupFirstGroupOfModeDecides)
{
    // Interface.9 belongs to groups 5 (mode A) and 7 (mode B); group 6 is the first of mode B.
    wanGroup(5, "A", "eth9", "Device.Ethernet.Interface.9.", "false");
    wanGroup(6, "B", "eth7", "Device.Ethernet.Interface.7.", "false", "false", "true");
    // The last group holding Interface.9 is this one, so mode B is taken. The first group of mode
    // B is then group 6, which is disabled with its link up. The answer is thus -1 with link 1,
    // although group 7 itself is enabled with its link down.
    wanGroup(7, "B", "eth9", "Device.Ethernet.Interface.9.", "false", "true", "false");
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "7");
    auto* enabled = sym<L1EnabledFn>("sl_isL1Enabled");
    uint8_t link = 7;
    EXPECT_EQ(enabled("Device.Ethernet.Interface.9.", nullptr, 1, &link), -1);
    EXPECT_EQ(link, 1);  // group 6's link state
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.6.", "Enable", "1");
    // Enabling group 6 alone turns the answer to 0. Group 6 belongs to another interface, which
    // shows that the mode decides and not the object.
    EXPECT_EQ(enabled("Device.Ethernet.Interface.9.", nullptr, 1, &link), 0);

    // An invalid group count refuses.
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "0");
    EXPECT_EQ(enabled("Device.Ethernet.Interface.9.", nullptr, 1, &link), -1);
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "32767");
    // 32767, the largest signed 16-bit value, is refused just like 0. A count has to lie below it
    // to be used.
    EXPECT_EQ(enabled("Device.ATM.Link.1.", nullptr, 1, &link), -1);
}

// Starts without the groups of ConnInfo, so the two ATM groups set up in the test are the only
// ones that can decide.
class L1Groups : public qvtest::Fixture {};

TEST_F(L1Groups, FirstATMGroupDecidesForAnATMLink)
{
    hardware(2, 0, "true");
    wanGroup(1, "ATM", "nas0", "Device.DSL.Channel.1.", "false", "false", "false");
    // This group is enabled with its link up, the opposite of the first in both. A result of -1
    // with link 0 can therefore come only from group 1.
    wanGroup(2, "ATM", "nas1", "Device.DSL.Channel.2.", "false", "true", "true");
    auto* enabled = sym<L1EnabledFn>("sl_isL1Enabled");
    uint8_t link = 7;
    EXPECT_EQ(enabled("Device.ATM.Link.2.", nullptr, 1, &link), -1);
    EXPECT_EQ(link, 0);
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "Enable", "true");
    EXPECT_EQ(enabled("Device.ATM.Link.2.", nullptr, 1, &link), 0);
}

TEST_F(ConnInfo, L1EnabledUsesTheCallersList)
{
    // The caller's vendor objects are used as they are, without a database read.
    std::string err;
    ObjList* vendor = pravex::buildObjList(
        host,
        {{"Device.X_KOMBEX_COM_NwHardware.", 1, {{"WANGroupNumberOfEntries", "1"}, {"LANGroupNumberOfEntries", "0"}}},
         {"Device.X_KOMBEX_COM_NwHardware.WANGroup.1.",
          1,
          {{"Mode", "ETH"}, {"L1ObjectName", "Device.Ethernet.Interface.5."}, {"Enable", "1"}, {"LinkEnable", "1"}}}},
        err);
    ASSERT_NE(vendor, nullptr) << err;
    // With the slot empty, a database read through it would call a null pointer. The call can
    // succeed only by using the list it was given.
    host.table.getValueFromDb = nullptr;
    uint8_t link = 0;
    EXPECT_EQ(sym<L1EnabledFn>("sl_isL1Enabled")("Device.Ethernet.Interface.5.", vendor, 1, &link), 0);
    EXPECT_EQ(link, 1);
    // The slot is put back so that the rest of the fixture can read again. The one assertion that
    // could leave the test early stands before the slot is cleared.
    host.table.getValueFromDb = pravex::slotGetValueFromDb;
    varn_delObj(vendor, 4, 3);
}

TEST_F(ConnInfo, MACVLANSupport)
{
    auto* check = sym<MacvlanFn>("sl_CheckMACVLANSupport");
    uint8_t flag = 7;
    EXPECT_EQ(check("Device.Ethernet.Interface.2.", "Device.Ethernet.Interface.2.", nullptr, &flag), 0);
    EXPECT_EQ(flag, 1);
    flag = 7;
    EXPECT_EQ(check("Device.Ethernet.Interface.1.", "Device.Ethernet.Interface.1.", nullptr, &flag), 0);
    EXPECT_EQ(flag, 0);
    flag = 7;  // no group with this L1 object and mode
    // The two names lead to different groups here, so no single group fits both. The call still
    // returns 0, and the flag keeps the caller's value.
    EXPECT_EQ(check("Device.Ethernet.Interface.2.", "Device.Ethernet.Interface.1.", nullptr, &flag), 0);
    EXPECT_EQ(flag, 7);
    set("Device.X_KOMBEX_COM_NwHardware.", "MACVLANEnable", "false");
    // The hardware object's switch outranks the group's: group 2 has MACVLAN on, yet the flag
    // becomes 0.
    EXPECT_EQ(check("Device.Ethernet.Interface.2.", "Device.Ethernet.Interface.2.", nullptr, &flag), 0);
    EXPECT_EQ(flag, 0);
}

TEST_F(ConnInfo, InitWalkQueuesTheLinkRepairInTheRequest)
{
    // eth1's group names its L1 object with the final dot; the stale link lacks it.
    wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.1.", "false");
    ethLink(9, "Device.Ethernet.Interface.1", {{"Name", "eth1_wan1"}});
    ethLink(10, "Device.Ethernet.Interface.1.", {{"Name", "eth1_wan1"}});
    ethLink(11, "Device.Ethernet.Interface.2.", {{"Name", "eth2"}});
    auto* walkInit = sym<InitWalkFn>("sl_getInitConnInfoFromDBConfig");

    // Link.9 differs from the group's L1 name by the final dot alone and gets a repair. Link.10
    // already matches and gets none. The base is eth1 while the interface name stays "eth1_wan1"
    // in full.
    struct Case {
        const char* lower;
        const char* l1;
        const char* base;
        const char* linkObj;
        const char* ifname;
        bool repaired;
    } cases[] = {
        {"Device.Ethernet.Link.9.", "Device.Ethernet.Interface.1.", "eth1", "Device.Ethernet.Link.9.", "eth1_wan1", true},
        {"Device.Ethernet.Link.10.", "Device.Ethernet.Interface.1.", "eth1", "Device.Ethernet.Link.10.", "eth1_wan1",
         false},
        {"Device.Ethernet.Link.11.", "Device.Ethernet.Interface.2.", "eth2", "Device.Ethernet.Link.11.", "eth2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        std::string err;
        SlData sd{};
        // The request starts empty, so whatever it holds after the walk was put there by the walk.
        sd.pxObjList = pravex::buildObjList(host, {}, err);
        ASSERT_NE(sd.pxObjList, nullptr) << err;
        Info o;
        char linkObj[128] = "old", ifname[128] = "old";
        ASSERT_EQ(walkInit(&sd, c.lower, 1, nullptr, o.l1, &o.link, &o.vlan, &o.id, o.type, &o.macvlan, o.base,
                           linkObj, ifname),
                  0);
        EXPECT_STREQ(o.l1, c.l1);
        EXPECT_STREQ(o.base, c.base);
        EXPECT_STREQ(linkObj, c.linkObj);
        EXPECT_STREQ(ifname, c.ifname);
        EXPECT_EQ(o.vlan, 0);
        EXPECT_EQ(o.id, -1);
        // This must be a fatal check: the lines below take the first object of the list, and in an
        // empty list the link after the head is the head itself.
        ASSERT_EQ(varn_objCount(sd.pxObjList), c.repaired ? 1u : 0u);
        if (c.repaired) {
            // The list is chained through links inside the objects. The macro gets from such a
            // link back to the object that holds it.
            ObjList* fix = VARN_OBJ_OF(sd.pxObjList->xLink.pxNext);
            EXPECT_STREQ(fix->sObjName, "Device.Ethernet.Link.9.");
            EXPECT_EQ(fix->unObjOper, 4u);
            // Just the changed parameter is queued. The link's Name, for instance, is not repeated
            // in the request.
            ASSERT_EQ(varn_paramCount(&fix->xParamAnchor), 1u);
            ParamList* p = VARN_PARAM_OF(fix->xParamAnchor.pxNext);
            EXPECT_STREQ(p->sParamName, "LowerLayers");
            EXPECT_STREQ(p->sParamValue, "Device.Ethernet.Interface.1.");
            // Queued for the host, not written into its database.
            EXPECT_EQ(pravex::findObject(host, "Device.Ethernet.Link.9.")->param("LowerLayers")->value,
                      "Device.Ethernet.Interface.1");
        }
        varn_delObj(sd.pxObjList, 4, 3);
    }

    // Without an eth1 group the repaired name is empty and the walk ends at the L1 test.
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "InterfaceName", "eth0");
    std::string err;
    SlData sd{};
    sd.pxObjList = pravex::buildObjList(host, {}, err);
    Info o;
    char linkObj[128] = "", ifname[128] = "";
    EXPECT_EQ(walkInit(&sd, "Device.Ethernet.Link.10.", 1, nullptr, o.l1, &o.link, &o.vlan, &o.id, o.type,
                       &o.macvlan, o.base, linkObj, ifname),
              -1);
    // The L1 output was cleared from its "l1?" mark, so a caller can't read an old value after the
    // failure.
    EXPECT_STREQ(o.l1, "");
    EXPECT_EQ(varn_objCount(sd.pxObjList), 0u);
    varn_delObj(sd.pxObjList, 4, 3);
}

class RequestWalk : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        hardware(2, 0, "true");
        wanGroup(1, "ATM", "nas0", "Device.DSL.Channel.1.", "true");
        wanGroup(2, "ETH", "eth1", "Device.Ethernet.Interface.1.", "true");
        // The file starts empty, so each section found later was written by the walk itself.
        writeFile("etc/config/network", "");
    }

    // Builds the request, runs the walk and releases the request. The outputs are copied into
    // Info's own buffers, so they stay valid after the list is gone.
    int walk(const std::vector<pravex::RequestObject>& objs, uint32_t flags, const char* lower, Info& o)
    {
        std::string err;
        ObjList* req = pravex::buildObjList(host, objs, err);
        EXPECT_NE(req, nullptr) << err;
        int rc = sym<RequestWalkFn>("sl_getConnInfoFromPravexConfig")(req, flags, lower, nullptr, 1, o.l1, &o.link,
                                                                       &o.vlan, &o.id, o.type, &o.macvlan, o.base,
                                                                       &o.cloning, o.mac);
        varn_delObj(req, 4, 3);
        return rc;
    }

    // Gives the chain IP.3, VLANTermination.2, Link.2 and then the given lower layer, with VLAN
    // 300 as 802.1ad. The order matters to callers: one test edits index 1, the termination, and
    // others append the ATM link as the last object.
    static std::vector<pravex::RequestObject> vlanOverLink(const char* linkLower, const Params& linkParams = {})
    {
        Params lp = {{"LowerLayers", linkLower}};
        lp.insert(lp.end(), linkParams.begin(), linkParams.end());
        return {{"Device.IP.Interface.3.", 1, {{"LowerLayers", "Device.Ethernet.VLANTermination.2."}}},
                {"Device.Ethernet.VLANTermination.2.", 1,
                 {{"LowerLayers", "Device.Ethernet.Link.2."}, {"VLANID", "300"}, {"TPID", "34984"}}},
                {"Device.Ethernet.Link.2.", 1, lp}};
    }

    // A new EoA link of the request.
    static pravex::RequestObject newATMLink(const char* name)
    {
        // The destination address is written as VPI/VCI. A later test replaces it with a value
        // that lacks the VCI to make the interface creation fail.
        return {name,
                1,
                {{"LowerLayers", "Device.DSL.Channel.1."},
                 {"LinkType", "EoA"},
                 {"DestinationAddress", "8/35"},
                 {"Encapsulation", "LLC"}}};
    }

    // The quotes are part of the search, so asking for "atm1" doesn't match a section named
    // "atm10".
    bool hasSection(const std::string& section) { return readFile("etc/config/network").find("'" + section + "'") != std::string::npos; }
};

TEST_F(RequestWalk, ExistingATMInterfaceIsUsed)
{
    atmLink(1, "nas0", "EoA", "Device.DSL.Channel.1.");
    Info o;
    // The request names ATM.Link.1 but doesn't contain it, so its interface name nas0 has to come
    // from the database.
    ASSERT_EQ(walk(vlanOverLink("Device.ATM.Link.1."), 0, "Device.Ethernet.VLANTermination.2.", o), 0);
    EXPECT_EQ(o.vlan, 1);
    EXPECT_EQ(o.id, 300);
    EXPECT_STREQ(o.type, "8021ad");
    EXPECT_STREQ(o.l1, "Device.ATM.Link.1.");
    EXPECT_STREQ(o.base, "nas0");
    EXPECT_EQ(o.macvlan, 1);
    EXPECT_EQ(o.link, 1);
    EXPECT_TRUE(host.uciCommits.empty());  // no interface created
}

TEST_F(RequestWalk, ATMLinkWithoutInterfaceGetsOne)
{
    // The stored link has an empty name, so there is no interface to reuse and the walk has to
    // create one.
    atmLink(2, "", "EoA", "Device.DSL.Channel.1.");
    Info o;
    auto objs = vlanOverLink("Device.ATM.Link.2.");
    objs.push_back(newATMLink("Device.ATM.Link.2."));
    ASSERT_EQ(walk(objs, 0, "Device.Ethernet.VLANTermination.2.", o), 0);
    // Numbered after the link's own name.
    EXPECT_STREQ(o.base, "nas1");
    // Link 2 becomes number 1, as NAS numbers start at 0 and instances at 1. The same number is
    // used for the ATM section and for the interface section.
    EXPECT_TRUE(hasSection("atm1"));
    EXPECT_TRUE(hasSection("iface_nas1"));
}

TEST_F(RequestWalk, AutoWANATMLinkTakesTheNextNasNumber)
{
    auto objs = vlanOverLink("Device.ATM.Link.3.");
    objs.push_back(newATMLink("Device.ATM.Link.3."));
    Info first;
    // With flag 0x1 the number comes from the database's links. None are stored, so the new link
    // gets nas0, although its own instance 3 would give nas2.
    db("Device.ATM.", {{"LinkNumberOfEntries", "0"}});
    ASSERT_EQ(walk(objs, 0x1, "Device.Ethernet.VLANTermination.2.", first), 0);
    EXPECT_STREQ(first.base, "nas0");
    EXPECT_TRUE(hasSection("atm0"));

    atmLink(1, "nas0", "EoA", "Device.DSL.Channel.1.");
    atmLink(2, "nas1", "EoA", "Device.DSL.Channel.1.");
    set("Device.ATM.", "LinkNumberOfEntries", "2");
    Info o;
    // nas0 and nas1 are taken now, so the next number is 2. The request is the same as before;
    // only the database has changed.
    ASSERT_EQ(walk(objs, 0x1, "Device.Ethernet.VLANTermination.2.", o), 0);
    EXPECT_STREQ(o.base, "nas2");
    EXPECT_TRUE(hasSection("iface_nas2"));
    EXPECT_STREQ(o.l1, "Device.ATM.Link.3.");
}

TEST_F(RequestWalk, RequestMACAddressSwitchesCloningOn)
{
    Info o;
    // The request's MAC address alone switches cloning on, since no cloning parameter is given.
    // The second walk leaves the address out and gets 0.
    ASSERT_EQ(walk(vlanOverLink("Device.Ethernet.Interface.1.", {{"MACAddress", "02:00:00:00:00:09"}}), 0,
                   "Device.Ethernet.VLANTermination.2.", o),
              0);
    EXPECT_EQ(o.cloning, 1);
    EXPECT_STREQ(o.mac, "02:00:00:00:00:09");
    EXPECT_STREQ(o.base, "eth1");
    EXPECT_STREQ(o.l1, "Device.Ethernet.Interface.1.");

    Info plain;
    ASSERT_EQ(walk(vlanOverLink("Device.Ethernet.Interface.1."), 0, "Device.Ethernet.VLANTermination.2.", plain), 0);
    EXPECT_EQ(plain.cloning, 0);
}

TEST_F(RequestWalk, DisabledRequestObjectRefuses)
{
    auto objs = vlanOverLink("Device.Ethernet.Interface.1.");
    // Index 1 is the VLAN termination, the object at which this walk begins.
    objs[1].params.push_back({"Enable", "false"});
    Info o;
    EXPECT_EQ(walk(objs, 0, "Device.Ethernet.VLANTermination.2.", o), -1);
    // The walk over the database sets the VLAN flag before it looks at the termination. This one
    // tests the switch first, so a refusal leaves the flag alone.
    EXPECT_EQ(o.vlan, 7);  // as the caller set it

    // A disabled group refuses before any ATM interface is made.
    atmLink(1, "", "EoA", "Device.DSL.Channel.1.");
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "Enable", "false");
    auto atm = vlanOverLink("Device.ATM.Link.1.");
    atm.push_back(newATMLink("Device.ATM.Link.1."));
    EXPECT_EQ(walk(atm, 0, "Device.Ethernet.VLANTermination.2.", o), -1);
    // Creating an interface would commit to the configuration. No commit shows that the group was
    // tested first and that a refused request leaves nothing behind.
    EXPECT_TRUE(host.uciCommits.empty());
}

// Reads the database through the host and gives every ATM link a name without an instance number.
int unnumberedATMRead(ObjList* list, char* info, const char* path, uint32_t mode, ...)
{
    // Variable arguments can't simply be passed on, so the call is made with an empty set, ended
    // by a typed null pointer.
    int rc = pravex::slotGetValueFromDb(list, info, path, mode, (const char*)nullptr);
    // The list is a ring: the last link points back to the head, which is no object. The loop has
    // to stop there and must not convert the head.
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext)
        if (VARN_OBJ_OF(l)->unObjId == 143) strcpy(VARN_OBJ_OF(l)->sObjName, "Device.ATM.Link.x");
    return rc;
}

// A NAS number that cannot be looked up is handed on as -1 (the link is then numbered after its
// own name), and an ATM interface that cannot be made does not fail the walk: the base is what
// the creation left in it.
TEST_F(RequestWalk, NasLookupAndATMInterfaceDoNotFailTheWalk)
{
    // In the first three cases the lookup gives no number, so ATM.Link.2 is numbered after itself
    // and becomes nas1. In the last two the address "8" has no VCI and no interface is made. The
    // base then depends on the flag: untouched with 0x1 and empty without it.
    struct {
        const char* name;
        uint32_t flags;
        const char* linkCount;  // Device.ATM. LinkNumberOfEntries
        const char* address;    // the new link's DestinationAddress
        bool unnumbered;        // the database's links come without instance numbers
        const char* base;
        const char* section;  // made by the interface creation, or nullptr
    } cases[] = {
        {"count out of range", 0x1, "40000", "8/35", false, "nas1", "iface_nas1"},
        {"last link missing", 0x1, "2", "8/35", false, "nas1", "iface_nas1"},
        {"no number after the prefix", 0x1, "1", "8/35", true, "nas1", "iface_nas1"},
        {"auto link without VCI", 0x1, "0", "8", false, "keep", nullptr},
        {"new link without VCI", 0x0, "0", "8", false, "", nullptr},
    };
    atmLink(2, "", "EoA", "Device.DSL.Channel.1.");
    db("Device.ATM.", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file and the commits are reset for each case; otherwise an "iface_nas1" section made
        // by one case would satisfy the check of the next.
        writeFile("etc/config/network", "");
        host.uciCommits.clear();
        set("Device.ATM.", "LinkNumberOfEntries", c.linkCount);
        auto objs = vlanOverLink("Device.ATM.Link.2.");
        objs.push_back(newATMLink("Device.ATM.Link.2."));
        // The ATM link was appended last, so back() is that object and the other objects of the
        // chain keep their values.
        for (auto& p : objs.back().params)
            if (p.first == "DestinationAddress") p.second = c.address;
        // The replacement read is installed after the objects are set up and right before the
        // walk, so it affects only the case that asks for it.
        if (c.unnumbered) host.table.getValueFromDb = unnumberedATMRead;
        Info o;
        setLog(3, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        EXPECT_EQ(walk(objs, c.flags, "Device.Ethernet.VLANTermination.2.", o), 0);
        const std::string text = cap.stop();
        // Restored in each round, replaced or not, so the next case starts with the normal read.
        host.table.getValueFromDb = pravex::slotGetValueFromDb;
        // Both directions are checked: the message must appear for the links without numbers and
        // must be absent in the other cases, including those where the count is unusable.
        EXPECT_EQ(text.find("Error in getting ATM Link index") != std::string::npos, c.unnumbered) << text;
        EXPECT_STREQ(o.base, c.base);
        // The L1 object is the ATM link in all cases, even when no interface could be made for it.
        // A caller that needs a usable base has to look at the base itself, as the return code is
        // 0 throughout.
        EXPECT_STREQ(o.l1, "Device.ATM.Link.2.");
        if (c.section != nullptr)
            EXPECT_TRUE(hasSection(c.section));
        else
            EXPECT_TRUE(host.uciCommits.empty());
    }
}

}  // namespace
