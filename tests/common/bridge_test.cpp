// Bridge, port, LAN-port and VLAN queries over one bridge fixture.
#include <string.h>

#include <functional>
#include <string>

#include "qv_fixture.h"
#include "sl_bridge.h"

namespace {

// Every test here starts from the same two bridges, hardware groups and connections. Tests that
// need another state change the host's objects after SetUp and before they read a list, because a
// list holds what the database had at the time of the read.
class BridgeQueries : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        qvtest::Fixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so control would
        // come back here and seed a half-built host. The check ends this SetUp too.
        if (HasFatalFailure()) return;
        // The WAN bridge comes first: its "eth10" must not pass for "eth1".
        db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-wan"},
                                         {"X_KOMBEX_COM_BridgeMembers", "eth10,nas0"},
                                         {"X_KOMBEX_COM_BridgeType", "3"}});
        db("Device.Bridging.Bridge.1.Port.1.", {{"Name", "eth10"}});
        db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-lan"},
                                         {"X_KOMBEX_COM_BridgeMembers", "eth1,eth2,wlan0"},
                                         {"X_KOMBEX_COM_BridgeType", "1"}});
        db("Device.Bridging.Bridge.2.Port.1.", {{"Name", "eth1"}});
        db("Device.Bridging.Bridge.2.Port.2.", {{"Name", "eth2"}});
        db("Device.Ethernet.VLANTermination.1.", {{"Name", "eth1.100"}});
        // The count agrees with the two WANConnection entries below. Two later tests set it to 0
        // and to 100 to show how the count and the real entries work together.
        db("Device.X_KOMBEX_COM_NwHardware.", {{"WANConnectionNumberOfEntries", "2"}});
        // eth10 is carried by a WAN group only. That is why the LAN port query and the search by
        // base name, which look at LAN groups, find nothing for it.
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.",
           {{"InterfaceName", "eth10"}, {"L1ObjectName", "Device.Ethernet.Interface.5."}, {"Mode", "ETH"}});
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup.1.",
           {{"InterfaceName", "eth1"}, {"L1ObjectName", "Device.Ethernet.Interface.1."}});
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup.2.",
           {{"InterfaceName", "eth2"}, {"L1ObjectName", "Device.Ethernet.Interface.2."}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
           {{"ConnectionName", "wan1"}, {"BaseInterfaceName", "eth10"}});
        // ptm0 is the InterfaceName of no group, so wan2 has a base interface but leads to no L1
        // object.
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.",
           {{"ConnectionName", "wan2"}, {"BaseInterfaceName", "ptm0"}});
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.",
           {{"ConnectionName", "lan1"}, {"BaseInterfaceName", "eth1"}});
    }

    // Starts from an empty list and lets the host fill it with what lies under the path. The
    // caller owns the result and has to release it with varn_delObj, as the tests below do.
    ObjList* read(const char* path)
    {
        std::string err;
        ObjList* list = pravex::buildObjList(host, {}, err);
        char info[SL_DB_INFO_SIZE] = {0};
        // The slot takes variable arguments, so the compiler converts nothing here. The cast makes
        // sure that a real char pointer ends them.
        host.table.getValueFromDb(list, info, path, SL_DB_MODE_OBJECT, (const char*)nullptr);
        return list;
    }
};

struct Query {
    const char* name;
    // Receives the prepared output buffer and returns the code to compare. The lambdas capture the
    // fixture because they need its read helper and symbol lookup.
    std::function<int(char*)> run;
    int rc;
    const char* out;  // nullptr: the output keeps what the caller put there
};

// One name supplies both the signature, through decltype, and the string to look up, so the two
// can't drift apart when a query is renamed.
#define Q(fn) sym<decltype(fn)>(#fn)

TEST_F(BridgeQueries, TableOverOneFixture)
{
    // A null list makes the query take its data from the host's database. In "type that does not
    // fit" the size is 1, which holds the terminator alone, while "3" needs two bytes. Several
    // lookups return 0 although nothing was found, so the untouched buffer is the only sign of a
    // miss.
    const Query cases[] = {
        {"members of br-lan", [this](char* o) { return Q(sl_getBridgeMembers)(nullptr, "br-lan", o); },
         0, "eth1,eth2,wlan0"},
        {"members of an unknown bridge",
         [this](char* o) { return Q(sl_getBridgeMembers)(nullptr, "br-none", o); }, 0, nullptr},
        {"type of br-wan",
         [this](char* o) { return Q(sl_getBridgeTypeByBrName)(nullptr, "br-wan", 128, o); }, 0, "3"},
        {"type that does not fit",
         [this](char* o) { return Q(sl_getBridgeTypeByBrName)(nullptr, "br-wan", 1, o); }, -1,
         nullptr},
        {"members from a whole bridge read",
         [this](char* o) {
             // Both bridges are in this list, so the query must select by name and not take the
             // first or last object. The result is kept in rc because the list has to be released
             // before returning.
             ObjList* l = read("Device.Bridging.Bridge.");
             int rc = Q(sl_getBridgeMembers)(l, "br-wan", o);
             varn_delObj(l, 4, 3);
             return rc;
         },
         0, "eth10,nas0"},
        {"bridge of eth1 (whole member, not eth10)",
         [this](char* o) {
             char members[128] = {0};
             int rc = Q(sl_getBridgeName)("eth1", o, members);
             // The table compares one buffer only, so the second output is folded into the code.
             // -9 is expected by no case, which makes a wrong member list show up as a failed
             // comparison of the return code.
             return rc == 0 && strcmp(members, "eth1,eth2,wlan0") == 0 ? 0 : -9;
         },
         0, "br-lan"},
        {"bridge of the last member nas0",
         [this](char* o) {
             char members[128] = {0};
             // nas0 ends its member string with no comma after it, so a search that relies on a
             // trailing comma would miss it.
             return Q(sl_getBridgeName)("nas0", o, members);
         },
         0, "br-wan"},
        {"no bridge holds a part of a name",
         [this](char* o) {
             char members[128] = {0};
             // "th1" occurs inside both "eth1" and "eth10", so a plain substring search would
             // wrongly succeed.
             return Q(sl_getBridgeName)("th1", o, members);
         },
         -1, nullptr},
        {"eth1 is a bridge port", [this](char*) { return Q(sl_isBridged)("eth1"); }, 0, nullptr},
        {"eth3 is no bridge port", [this](char*) { return Q(sl_isBridged)("eth3"); }, -1, nullptr},
        {"eth1 is a LAN port", [this](char*) { return Q(sl_isLANPort)("eth1", nullptr); }, 0, nullptr},
        {"eth10 is no LAN port", [this](char*) { return Q(sl_isLANPort)("eth10", nullptr); }, -1,
         nullptr},
        {"LAN port from a given list, which stays the caller's",
         [this](char*) {
             ObjList* l = read("Device.X_KOMBEX_COM_NwHardware.LANGroup.");
             int rc = Q(sl_isLANPort)("eth2", l);
             // The second call works on the same list. Had the first one released or emptied it,
             // this one could not return 0 again.
             int again = Q(sl_isLANPort)("eth2", l);
             varn_delObj(l, 4, 3);
             return rc == 0 && again == 0 ? 0 : -9;
         },
         0, nullptr},
        {"eth1.100 is a VLAN", [this](char*) { return Q(sl_isVLAN)("eth1.100"); }, 0, nullptr},
        {"eth1 is no VLAN", [this](char*) { return Q(sl_isVLAN)("eth1"); }, -1, nullptr},
        {"wan1 is a WAN connection",
         [this](char*) {
             // The read starts at the parent object so that the list holds the connection count as
             // well as the WANConnection entries.
             ObjList* l = read("Device.X_KOMBEX_COM_NwHardware.");
             int rc = Q(sl_isWANConn)(l, "wan1");
             varn_delObj(l, 4, 3);
             return rc;
         },
         0, nullptr},
        {"lan1 is no WAN connection",
         [this](char*) {
             ObjList* l = read("Device.X_KOMBEX_COM_NwHardware.");
             // lan1 is in this list too, as a LANConnection. The -1 shows that entries of the
             // other kind are not matched.
             int rc = Q(sl_isWANConn)(l, "lan1");
             varn_delObj(l, 4, 3);
             return rc;
         },
         -1, nullptr},
        {"L1 object of LAN base eth1",
         [this](char* o) { return Q(sl_getL1ObjNameFromBaseIfName)("eth1", o); }, 0,
         "Device.Ethernet.Interface.1."},
        {"WAN base eth10 is not searched",
         [this](char* o) { return Q(sl_getL1ObjNameFromBaseIfName)("eth10", o); }, 0, nullptr},
        {"L1 object of WAN connection wan1",
         [this](char* o) { return Q(sl_getL1ObjNameFromConnIfName)("wan1", 1, o); }, 0,
         "Device.Ethernet.Interface.5."},
        {"L1 object of LAN connection lan1",
         [this](char* o) { return Q(sl_getL1ObjNameFromConnIfName)("lan1", 0, o); }, 0,
         "Device.Ethernet.Interface.1."},
        {"LAN connection asked as WAN",
         [this](char* o) { return Q(sl_getL1ObjNameFromConnIfName)("lan1", 1, o); }, 0, nullptr},
        {"WAN connection whose base has no group",
         [this](char* o) { return Q(sl_getL1ObjNameFromConnIfName)("wan2", 1, o); }, 0, nullptr},
    };
    for (const Query& c : cases) {
        char out[128];
        // The mark is written anew for each case, so text left by an earlier query can't pass for
        // this one's output.
        strcpy(out, "keep");
        EXPECT_EQ(c.run(out), c.rc) << c.name;
        EXPECT_STREQ(out, c.out != nullptr ? c.out : "keep") << c.name;
    }
}

TEST_F(BridgeQueries, BridgeTypeFromMembers)
{
    auto getType = sym<decltype(sl_getBridgeType)>("sl_getBridgeType");
    // One WAN connection name anywhere in the list is enough for type 3, as in "eth1,wan1,lan1".
    // "wan" is just the beginning of the names wan1 and wan2, so it counts as no connection and
    // gives 1, as does an empty list.
    struct {
        const char* members;
        uint32_t type;
    } cases[] = {{"", 1}, {"eth1,eth2", 1}, {"eth1,wan1,lan1", 3}, {"wan2", 3}, {"wan", 1}};
    for (const auto& c : cases) {
        // 77 is neither of the expected types, so a call that returns 0 without writing the type
        // fails the comparison.
        uint32_t type = 77;
        EXPECT_EQ(getType(c.members, &type), 0) << c.members;
        EXPECT_EQ(type, c.type) << c.members;
    }
}

TEST_F(BridgeQueries, NoWANConnectionCountMeansNoWANConnection)
{
    pravex::DbObject* hw = pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.");
    ASSERT_NE(hw, nullptr);
    // The two WANConnection entries stay in place and only the count changes. It has to be changed
    // before the read below, which fills the list from the database.
    hw->param("WANConnectionNumberOfEntries")->value = "0";
    ObjList* l = read("Device.X_KOMBEX_COM_NwHardware.");
    EXPECT_EQ(sym<decltype(sl_isWANConn)>("sl_isWANConn")(l, "wan1"), -1);
    varn_delObj(l, 4, 3);
    uint32_t type = 0;
    // This call gets no list and looks the count up itself. The same "wan1" that makes type 3 with
    // a count of 2 now gives type 1.
    EXPECT_EQ(sym<decltype(sl_getBridgeType)>("sl_getBridgeType")("wan1", &type), 0);
    EXPECT_EQ(type, 1u);
}

// A connection name without an entry has no base interface: both "not found" lines; a base that
// no group carries has an entry: only the L1 object's line.
TEST_F(BridgeQueries, ConnectionWithoutEntryOrGroup)
{
    auto l1Of = sym<decltype(sl_getL1ObjNameFromConnIfName)>("sl_getL1ObjNameFromConnIfName");
    char out[128] = "keep";
    // The call returns 0 even though no object was found. A caller can tell only from the buffer,
    // which stays as it was.
    std::string log = logOf([&] { EXPECT_EQ(l1Of("wan9", 1, out), 0); }, 3);
    EXPECT_STREQ(out, "keep");
    EXPECT_TRUE(qvtest::has(log, "[ERROR] libquorvel{sl_getL1ObjNameFromConnIfName, ")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:Base Interface Name not found for :wan9")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:L1ObjectName not found for :wan9")) << log;
    // The log is replaced and not appended to, so the check that a line is absent sees the second
    // call alone.
    log = logOf([&] { EXPECT_EQ(l1Of("wan2", 1, out), 0); }, 3);
    EXPECT_FALSE(qvtest::has(log, "Base Interface Name not found")) << log;
    EXPECT_TRUE(qvtest::has(log, "}:L1ObjectName not found for :wan2")) << log;
}

// A WAN connection count above the entries read walks only the entries there are.
TEST_F(BridgeQueries, WANConnectionCountAboveTheEntries)
{
    pravex::DbObject* hw = pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.");
    ASSERT_NE(hw, nullptr);
    hw->param("WANConnectionNumberOfEntries")->value = "100";
    ObjList* l = read("Device.X_KOMBEX_COM_NwHardware.");
    int rc = 0;
    // wan9 matches no entry, so the walk can't end early on a hit and has to run to the end of the
    // entries.
    std::string log = logOf([&] { rc = sym<decltype(sl_isWANConn)>("sl_isWANConn")(l, "wan9"); });
    varn_delObj(l, 4, 3);
    EXPECT_EQ(rc, -1);
    size_t walked = 0;
    // Each entry visited leaves one "sVal:|" in the log. Searching again from at + 1 steps past
    // the hit just counted; two entries must give 2, not the 100 of the count.
    for (size_t at = log.find("sVal:|"); at != std::string::npos; at = log.find("sVal:|", at + 1)) walked++;
    EXPECT_EQ(walked, 2u) << log;
}

}  // namespace
