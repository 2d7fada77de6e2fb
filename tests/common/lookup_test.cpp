// List lookups, name reduction, the connection table, the walk down to L1 and the adders.
#include <cstring>

#include "qv_fixture.h"
#include "sl_lookup.h"

namespace {

using qvtest::Fixture;
using qvtest::has;

// Exercises the library's lookups over two kinds of input: object lists built in the test, and
// database rows that the fixtures below seed before each of their tests. Functions are fetched
// through FN, or by name through sym, and called directly. Output buffers and node pointers start
// with a marker or null, so a failed lookup that writes anything is noticed. Several tests also
// compare the count of live blocks, because a lookup that builds a working list has to release it
// on success and on failure.
class Lookup : public Fixture {};

// The instance is a position among the objects with the wanted id, not the number in the name: in
// the shuffled list instance 2 is Interface.9, because it comes second. Counting starts at 1, so 0
// is refused just like a position past the end.
TEST_F(Lookup, InstanceCountsObjectsOfTheIdInListOrder)
{
    ObjList* ordered = list({{"Device.IP.Interface.1", 1, {}},
                             {"Device.PPP.Interface.1", 1, {}},
                             {"Device.IP.Interface.4", 1, {}},
                             {"Device.IP.Interface.9.", 1, {}}});
    ObjList* shuffled = list({{"Device.IP.Interface.1", 1, {}},
                              {"Device.IP.Interface.9", 1, {}},
                              {"Device.IP.Interface.4", 1, {}}});
    struct Case {
        ObjList* l;
        uint32_t id, instance;
        int rc;
        const char* out;
    } cases[] = {
        {ordered, 11, 2, 0, "Device.IP.Interface.4."},
        {shuffled, 11, 2, 0, "Device.IP.Interface.9."},
        {shuffled, 11, 3, 0, "Device.IP.Interface.4."},
        {ordered, 85, 1, 0, "Device.PPP.Interface.1."},
        {ordered, 11, 3, 0, "Device.IP.Interface.9."},  // already ends in "."
        {ordered, 11, 0, -1, "untouched"},
        {ordered, 11, 4, -1, "untouched"},
        {ordered, 264, 1, -1, "untouched"},
    };
    auto getObjName = FN(sl_getObjName);
    auto getObjPtr = FN(sl_getObjPtr);
    for (const Case& c : cases) {
        char out[128] = "untouched";
        // A non-zero last byte lets the check below show that the call terminates the full 128
        // bytes, even when it fails and leaves the text alone.
        out[127] = 'x';
        EXPECT_EQ(getObjName(c.l, c.id, c.instance, out), c.rc) << c.id << "/" << c.instance;
        EXPECT_STREQ(out, c.out) << c.id << "/" << c.instance;
        EXPECT_EQ(out[127], '\0');

        char ptrOut[128] = "untouched";
        ObjList* node = nullptr;
        EXPECT_EQ(getObjPtr(c.l, c.id, c.instance, ptrOut, &node), c.rc) << c.id << "/" << c.instance;
        EXPECT_STREQ(ptrOut, c.out);
        if (c.rc == 0) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->unObjId, c.id);
            // The node keeps its name as listed, while the output ends in a dot. Interface.4 has
            // 21 characters and out[21] is the dot, so one is added before comparing; Interface.9.
            // already has it, out[22] is the terminator and nothing is added.
            EXPECT_EQ(std::string(node->sObjName) + (c.out[strlen(node->sObjName)] == '.' ? "." : ""), c.out);
        } else {
            EXPECT_EQ(node, nullptr);
        }
    }
}

TEST_F(Lookup, IdLookupNeverComparesNames)
{
    // Named like an IP interface, carrying another id.
    ObjList* l = list({{"Device.IP.Interface.7.", 1, {}}, {"Device.PPP.Interface.2", 1, {}}});
    // The list head is no entry itself, so the first object is the one behind its pxNext link.
    // Only its id changes, which leaves a name and an id that disagree.
    VARN_OBJ_OF(l->xLink.pxNext)->unObjId = 85;
    char out[128] = "";
    EXPECT_EQ(FN(sl_getObjName)(l, 11, 1, out), -1);
    EXPECT_EQ(FN(sl_getObjName)(l, 85, 1, out), 0);
    EXPECT_STREQ(out, "Device.IP.Interface.7.");
}

TEST_F(Lookup, EmptyOrOverlongNamesAreRefused)
{
    ObjList* l = list({{"Device.IP.Interface.1", 1, {}}, {"Device.IP.Interface.2", 1, {}}});
    VARN_OBJ_OF(l->xLink.pxNext)->sObjName[0] = '\0';
    std::string longName = "Device.IP.Interface." + std::string(120, '7');
    // 20 characters of prefix and 120 digits make 140, more than the 128 byte output can take. The
    // name is written straight into the node.
    strcpy(VARN_OBJ_OF(l->xLink.pxNext->pxNext)->sObjName, longName.c_str());
    char out[128] = "x";
    // Matching the id is not enough: a node with an empty name fails the lookup instead of giving
    // an empty result.
    EXPECT_EQ(FN(sl_getObjName)(l, 11, 1, out), -1);
    std::string log = logOf([&] { EXPECT_EQ(FN(sl_getObjName)(l, 11, 2, out), -1); }, 2);
    EXPECT_TRUE(has(log, "Error[")) << log;
}

// The path is cut after the instance number that follows the interface or link, and a dot is added
// where it is missing: Interface.3.IPv4Address.1. becomes Interface.3. and Interface.12 becomes
// Interface.12. with a dot. Without a number nothing is written, and the test learns of the
// failure from the log.
TEST_F(Lookup, InterfaceObjectNameReducesToTheInterface)
{
    struct Case {
        const char* in;
        const char* out;
        bool error;
    } cases[] = {
        {"Device.IP.Interface.3.IPv4Address.1.", "Device.IP.Interface.3.", false},
        {"Device.IP.Interface.12", "Device.IP.Interface.12.", false},
        {"Device.PPP.Interface.2", "Device.PPP.Interface.2.", false},
        {"Device.PPP.Interface.2.PPPoE.", "Device.PPP.Interface.2.", false},
        {"Device.Ethernet.Link.1.", "Device.Ethernet.Link.1.", false},
        {"Device.IP.Interface.", "untouched", true},
        {"Device.PPP.Interface", "untouched", true},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        std::string log = logOf([&] { FN(sl_getInterfaceObjectName)(c.in, out); });
        EXPECT_STREQ(out, c.out) << c.in;
        EXPECT_EQ(has(log, "Object instance not found in Object Name !!!!!"), c.error) << c.in;
        // The output is shown at the end, also when it was left untouched.
        EXPECT_TRUE(has(log, std::string("Object: |") + c.out + "|")) << c.in << log;
    }
}

class ConnTable : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The counts sit in the parent object, apart from the rows they describe, so a connection
        // added below needs its count raised here as well.
        db("Device.X_KOMBEX_COM_NwHardware.",
           {{"WANConnectionNumberOfEntries", "2"}, {"LANConnectionNumberOfEntries", "1"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", {{"ConnectionName", "wan_eth"}, {"UciSection", "wan1"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", {{"ConnectionName", "wan_dsl"}, {"UciSection", "wan2"}});
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", {{"ConnectionName", "br-lan"}, {"UciSection", "lan"}});
    }
};

// The wan argument picks the table to search, so br-lan is unknown among the WAN connections and
// wan_eth among the LAN ones. Names must match whole: wan does not find wan_eth.
TEST_F(ConnTable, SectionAndEntryOfAConnection)
{
    struct Case {
        const char* name;
        int wan;
        int rc;
        const char *section, *entry, *log;
    } cases[] = {
        {"wan_dsl", 1, 0, "wan2", "Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", nullptr},
        {"br-lan", 0, 0, "lan", "Device.X_KOMBEX_COM_NwHardware.LANConnection.1.",
         "psConnIfname:br-lan psUCISection:lan psConnObjName:Device.X_KOMBEX_COM_NwHardware.LANConnection.1."},
        {"br-lan", 1, -1, "s", "e", "Connection Name (br-lan) not found in Database"},
        {"wan_eth", 0, -1, "s", "e", "Connection Name (wan_eth) not found in Database"},
        {"wan", 1, -1, "s", "e", "Connection Name (wan) not found in Database"},
    };
    for (const Case& c : cases) {
        char section[128] = "s", entry[128] = "e";
        std::string log = logOf([&] { EXPECT_EQ(FN(sl_getUCISection)(c.name, c.wan, section, entry), c.rc) << c.name; },
                                3);
        // On failure both outputs must still hold their one-letter markers, so a caller's earlier
        // values survive a miss.
        EXPECT_STREQ(section, c.section) << c.name;
        EXPECT_STREQ(entry, c.entry) << c.name;
        if (c.log != nullptr) {
            EXPECT_TRUE(has(log, c.log)) << log;
        }
        // Checked after hits and misses alike, since the working list must be released on either
        // way out.
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
}

// An empty count is read as 0, as the LAN message shows, and is refused in the same way. The rows
// from SetUp are still there, so it is the count and not a missing row that stops the search.
TEST_F(ConnTable, CountBelowOneIsRefused)
{
    db("Device.X_KOMBEX_COM_NwHardware.", {{"WANConnectionNumberOfEntries", "0"}, {"LANConnectionNumberOfEntries", ""}});
    char section[128] = "s", entry[128] = "e";
    std::string log = logOf([&] {
        EXPECT_EQ(FN(sl_getUCISection)("wan_eth", 1, section, entry), -1);
        EXPECT_EQ(FN(sl_getUCISection)("br-lan", 0, section, entry), -1);
    }, 3);
    EXPECT_TRUE(has(log, "Improper value of WAN Connection NumberOfEntries [0]")) << log;
    EXPECT_TRUE(has(log, "Invalid value of LAN Connection NumberOfEntries [0]")) << log;
    EXPECT_STREQ(section, "s");
}

// Seeds chains in which each LowerLayers value names the next object down. PPP 1 leads to Link 1,
// bridge port 2 and Ethernet interface 3; PPP 3 leads to VLAN termination 1, Link 2 and PTM link
// 1. PPP 2 stands directly on an ATM link. The objects at the bottom have no row of their own, so
// the walk has to recognise them by name.
class L1Walk : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        db("Device.PPP.Interface.1.", {{"LowerLayers", "Device.Ethernet.Link.1."}});
        db("Device.PPP.Interface.2.", {{"LowerLayers", "Device.ATM.Link.1."}});
        db("Device.PPP.Interface.3.", {{"LowerLayers", "Device.Ethernet.VLANTermination.1."}});
        db("Device.Ethernet.VLANTermination.1.", {{"LowerLayers", "Device.Ethernet.Link.2."}});
        db("Device.Ethernet.Link.1.", {{"LowerLayers", "Device.Bridging.Bridge.1.Port.2."}});
        db("Device.Ethernet.Link.2.", {{"LowerLayers", "Device.PTM.Link.1."}});
        db("Device.Bridging.Bridge.1.Port.2.", {{"LowerLayers", "Device.Ethernet.Interface.3."}});
    }
};

TEST_F(L1Walk, FollowsLowerLayersDownToTheL1Object)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Device.PPP.Interface.1.", "Device.Ethernet.Interface.3."},  // over a bridge port
        {"Device.PPP.Interface.3.", "Device.PTM.Link.1."},           // over a VLAN termination
        {"Device.Ethernet.VLANTermination.1.", "Device.PTM.Link.1."},
        {"Device.Ethernet.Link.2.", "Device.PTM.Link.1."},
        {"Device.PPP.Interface.2.", ""},  // PPPoA: no Ethernet link
        {"Device.PPP.Interface.9.", ""},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        FN(sl_getL1Object)(c.in, out);
        // The result is judged by the output alone. A walk that finds nothing must empty the
        // buffer, not leave the marker in it as the other lookups do.
        EXPECT_STREQ(out, c.out) << c.in;
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
}

class Adders : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        db("Device.Routing.Router.1.", {{"IPv4ForwardingNumberOfEntries", "3"}});
        // Entries 1 and 2 share an interface and differ in StaticRoute. This tells the two router
        // functions apart: sl_getRouterObject passes over the static entry and takes 2,
        // sl_populateRouterObject takes 1.
        db("Device.Routing.Router.1.IPv4Forwarding.1.", {{"StaticRoute", "true"}, {"Interface", "Device.IP.Interface.2."}});
        db("Device.Routing.Router.1.IPv4Forwarding.2.", {{"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.2."}});
        db("Device.Routing.Router.1.IPv4Forwarding.3.", {{"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.10."}});
        db("Device.DHCPv4.", {{"ClientNumberOfEntries", "2"}});
        db("Device.DHCPv4.Client.1.", {{"Interface", "Device.IP.Interface.10."}});
        db("Device.DHCPv4.Client.2.", {{"Interface", "Device.IP.Interface.2."}});
        // Names are repeated on purpose, here and for the bridge ports: pppoe-wan1 sits on
        // interfaces 1 and 3, eth1 in bridges 1 and 2. The expected result then shows which of two
        // matches wins.
        db("Device.PPP.Interface.1.", {{"Name", "pppoe-wan1"}});
        db("Device.PPP.Interface.2.", {{"Name", "pppoe-wan2"}});
        db("Device.PPP.Interface.3.", {{"Name", "pppoe-wan1"}});
        db("Device.Bridging.Bridge.1.Port.1.", {{"Name", "eth1"}});
        db("Device.Bridging.Bridge.2.Port.1.", {{"Name", "eth2"}});
        db("Device.Bridging.Bridge.2.Port.2.", {{"Name", "eth1"}});
        // The request starts with one object, so an append can be told from a list that was
        // replaced.
        request.pxObjList = list({{"Device.IP.Interface.2.", 4, {}}});
    }
    SlData request{};
};

// The adders share one signature, so a single table can fetch them by name. A result of 0 does not
// promise an added object: routes and DHCP clients without a match also give 0, whereas an unknown
// PPP name gives -1.
TEST_F(Adders, AppendTheMatchingObjectWithTheOperation)
{
    using AddFn = int(const char*, uint32_t, SlData*, ObjList**);
    struct Case {
        const char* fn;
        const char* key;
        // The operation is copied to the appended node and can also decide whether one is
        // appended: the router lookup adds entry 2 for operation 2, but nothing for 8 on the same
        // interface.
        uint32_t op;
        int rc;
        const char* added;  // nullptr: nothing appended
    } cases[] = {
        // Matches on the interface compare path components, the trailing "." optional.
        {"sl_getRouterObject", "Device.IP.Interface.2", 2, 0, "Device.Routing.Router.1.IPv4Forwarding.2."},
        {"sl_getRouterObject", "Device.IP.Interface.10.", 4, 0, "Device.Routing.Router.1.IPv4Forwarding.3."},
        {"sl_getRouterObject", "Device.IP.Interface.1.", 2, 0, nullptr},
        {"sl_getRouterObject", "Device.IP.Interface.2.", 8, 0, nullptr},
        {"sl_getDhcp4ClientObject", "Device.IP.Interface.2.", 4, 0, "Device.DHCPv4.Client.2."},
        {"sl_getDhcp4ClientObject", "Device.IP.Interface.1", 4, 0, nullptr},
        {"sl_getPPPObject", "pppoe-wan1", 2, 0, "Device.PPP.Interface.3"},  // the last of two alike
        {"sl_getPPPObject", "pppoe-wan2", 4, 0, "Device.PPP.Interface.2"},
        {"sl_getPPPObject", "pppoe-wan", 4, -1, nullptr},
        {"sl_getBridgePortObject", "eth1", 2, 0, "Device.Bridging.Bridge.2.Port.2"},
        {"sl_getBridgePortObject", "eth1", 4, -1, nullptr},  // only a deletion adds a port
        {"sl_getBridgePortObject", "eth9", 2, 0, nullptr},  // in no bridge: nothing to delete
        {"sl_getBridgePortObject", "eth9", 4, -1, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as null for each case, which matters for the bridge ports: with operation 4
        // nothing is added, and the null node then makes the result -1.
        ObjList* node = nullptr;
        std::vector<std::string> before = names(request.pxObjList);
        long live = varn_liveBlocks();
        EXPECT_EQ(sym<AddFn>(c.fn)(c.key, c.op, &request, &node), c.rc) << c.fn << " " << c.key;
        std::vector<std::string> after = names(request.pxObjList);
        if (c.added == nullptr) {
            EXPECT_EQ(after, before) << c.fn << " " << c.key;
            EXPECT_EQ(node, nullptr) << c.fn << " " << c.key;
        } else {
            ASSERT_EQ(after.size(), before.size() + 1) << c.fn << " " << c.key;
            // The new object must go to the end of the request, behind what the caller already put
            // there.
            EXPECT_EQ(after.back(), c.added) << c.fn;
            ASSERT_NE(node, nullptr);
            EXPECT_STREQ(node->sObjName, c.added);
            EXPECT_EQ(node->unObjOper, c.op) << c.fn;
        }
        // One append may leave one block more, the new object now held by the request. Anything
        // beyond that would be a working list that was not released.
        EXPECT_EQ(varn_liveBlocks(), live + (c.added != nullptr ? 1 : 0)) << c.fn << " " << c.key;
    }
}

// Where a bridge port lookup adds nothing (any operation but a deletion), the node the caller
// handed in decides the result and is kept.
TEST_F(Adders, BridgePortLookupWithoutAddKeepsTheCallersNode)
{
    // The list is circular: a head whose pxNext points back to itself is empty, and VARN_OBJ_OF
    // would then be applied to the head's own link.
    ObjList* mine = request.pxObjList->xLink.pxNext != &request.pxObjList->xLink
                        ? VARN_OBJ_OF(request.pxObjList->xLink.pxNext)
                        : nullptr;
    ASSERT_NE(mine, nullptr);
    // One port is in two bridges and the other in none, yet both give 0, because the node passed
    // in is not null.
    for (const char* port : {"eth1", "eth9"}) {
        ObjList* node = mine;
        EXPECT_EQ(FN(sl_getBridgePortObject)(port, 4, &request, &node), 0) << port;
        EXPECT_EQ(node, mine) << port;
    }
    EXPECT_EQ(names(request.pxObjList), std::vector<std::string>{"Device.IP.Interface.2."});
}

TEST_F(Adders, PopulateRouterObjectAppendsToTheGivenList)
{
    ObjList* l = list({});
    // Starts from an empty list, so the names checked below are the ones these three calls
    // appended. The third call matches no route, appends nothing and still returns 0.
    EXPECT_EQ(FN(sl_populateRouterObject)("Device.IP.Interface.2.", l), 0);
    EXPECT_EQ(FN(sl_populateRouterObject)("Device.IP.Interface.10", l), 0);
    EXPECT_EQ(FN(sl_populateRouterObject)("Device.IP.Interface.3.", l), 0);
    // The first entry on the interface, static or not.
    EXPECT_EQ(names(l), (std::vector<std::string>{"Device.Routing.Router.1.IPv4Forwarding.1.",
                                                  "Device.Routing.Router.1.IPv4Forwarding.3."}));
    // This function takes no operation argument, so 4 has to come from the function itself. The
    // walk ends when it is back at the head.
    for (VarnLink* x = l->xLink.pxNext; x != &l->xLink; x = x->pxNext) EXPECT_EQ(VARN_OBJ_OF(x)->unObjOper, 4u);
}

TEST_F(Adders, MappingIPObjNameFindsTheInterfaceByName)
{
    // Three interfaces numbered 1, 4 and 9: a search that counted instances from 1 to 3 would miss
    // the one asked for.
    db("Device.IP.", {{"InterfaceNumberOfEntries", "3"}});
    db("Device.IP.Interface.1.", {{"Name", "br-lan"}});
    db("Device.IP.Interface.4.", {{"Name", "eth4"}});
    db("Device.IP.Interface.9.", {{"Name", "pppoe-wan1"}});
    char out[128] = "";
    EXPECT_EQ(FN(sl_getMappingIPObjName)("pppoe-wan1", out), 0);
    EXPECT_STREQ(out, "Device.IP.Interface.9.");
    strcpy(out, "untouched");
    // The name eth is a mere prefix of eth4 and must not find it.
    std::string log = logOf([&] { EXPECT_EQ(FN(sl_getMappingIPObjName)("eth", out), -1); }, 3);
    EXPECT_TRUE(has(log, "eth not found in Device.IP. Object !!!!! ")) << log;
    EXPECT_STREQ(out, "untouched");
    // The br-lan row is still present, so the refusal comes from the count alone.
    db("Device.IP.", {{"InterfaceNumberOfEntries", "0"}});
    log = logOf([&] { EXPECT_EQ(FN(sl_getMappingIPObjName)("br-lan", out), -1); }, 3);
    EXPECT_TRUE(has(log, "Improper value of IP InterfaceNumberOfEntries[0]")) << log;
}

TEST_F(Adders, AListThatCannotBeMadeFailsEveryLookup)
{
    char out[128] = "untouched", out2[128] = "untouched";
    ObjList* node = nullptr;
    // The functions differ in their arguments, so each call is wrapped in a lambda. All of them
    // share the outputs and the request by reference, which lets the checks after the loop cover
    // every case at once.
    struct Case {
        const char* name;
        std::function<int()> run;
    } cases[] = {
        {"sl_getUCISection", [&] { return FN(sl_getUCISection)("wan", 1, out, out2); }},
        {"sl_getRouterObject", [&] { return FN(sl_getRouterObject)("Device.IP.Interface.2.", 2, &request, &node); }},
        {"sl_getDhcp4ClientObject",
         [&] { return FN(sl_getDhcp4ClientObject)("Device.IP.Interface.2.", 4, &request, &node); }},
        {"sl_getPPPObject", [&] { return FN(sl_getPPPObject)("pppoe-wan1", 4, &request, &node); }},
        {"sl_getBridgePortObject", [&] { return FN(sl_getBridgePortObject)("eth1", 2, &request, &node); }},
        {"sl_populateRouterObject",
         [&] { return FN(sl_populateRouterObject)("Device.IP.Interface.2.", request.pxObjList); }},
        {"sl_findUpperLayerMapping", [&] { return FN(sl_findUpperLayerMapping)("Device.Ethernet.Link.1.", 11, out); }},
        {"sl_getMappingIPObjName", [&] { return FN(sl_getMappingIPObjName)("eth4", out); }},
    };
    for (const Case& c : cases) {
        int rc = 0;
        std::string log = logOf([&] {
            // 0 makes the very next creation fail and -1 lifts that again. The failure is armed
            // just around the call, so the test's own lists are not affected.
            varn_failAfter(0);
            rc = c.run();
            varn_failAfter(-1);
        }, 3);
        EXPECT_EQ(rc, -1) << c.name;
        EXPECT_TRUE(has(log, "VARN_CREATE_OBJ() Failed")) << c.name << log;
    }
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(names(request.pxObjList), std::vector<std::string>{"Device.IP.Interface.2."});
    // The walk down loses the chain.
    varn_failAfter(0);
    FN(sl_getL1Object)("Device.Ethernet.Link.1.", out);
    varn_failAfter(-1);
    // The walk shows the failure by emptying the output, which still held its marker after the
    // cases above.
    EXPECT_STREQ(out, "");
}

}  // namespace
