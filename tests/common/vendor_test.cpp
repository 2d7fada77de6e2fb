// Vendor inventory: converters, group lookups and the interface-name tuples.
#include <cstring>

#include "qv_fixture.h"
#include "sl_handlers.h"
#include "sl_ids.h"
#include "sl_vendor.h"

namespace {

using qvtest::has;

// Fixture that fills the database with one small, fixed hardware inventory before each test: three
// WAN groups, two LAN groups, two WAN connections and one LAN connection. The expected values in
// the tables below are traced back to these rows, so changing a row here means rechecking them
// all. There is deliberately no ATM row among the groups; ATM answers in the tables therefore come
// from something other than a group match.
class Vendor : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The counts agree with the rows written below. A group or connection added here needs its
        // count raised too, as the lookups depend on the counts: a later test sets the WAN count
        // to 0 and gets a log line about it.
        db("Device.X_KOMBEX_COM_NwHardware.",
           {{"WANGroupNumberOfEntries", "3"}, {"LANGroupNumberOfEntries", "2"},
            {"WANConnectionNumberOfEntries", "2"}, {"LANConnectionNumberOfEntries", "1"}});
        group("WANGroup.1.", "ETH", "eth4", "Device.Ethernet.Interface.5.");
        group("WANGroup.2.", "PTM", "ptm0", "Device.PTM.Link.1.");
        // This shares its interface and L1 object with LANGroup.1 but has another mode. That
        // overlap shows which side was searched: Device.Ethernet.Interface.2. gives ETH when asked
        // for as LAN, and eth1 without a kind gives WAN and SFP.
        group("WANGroup.3.", "SFP", "eth1", "Device.Ethernet.Interface.2.");
        group("LANGroup.1.", "ETH", "eth1", "Device.Ethernet.Interface.2.");
        group("LANGroup.2.", "WLAN", "wl0", "Device.WiFi.Radio.1.");
        // Name, section, base interface and connection interface all differ, so an answer taken
        // from the wrong parameter shows up as a mismatch.
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
           {{"ConnectionName", "wan_eth"}, {"UciSection", "wan1"}, {"BaseInterfaceName", "eth4"},
            {"ConnInterfaceName", "eth4.100"}, {"ConnMode", "ETH"}, {"AddressType", "DHCP"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.",
           {{"ConnectionName", "wan_dsl"}, {"UciSection", "wan2"}, {"BaseInterfaceName", "ptm0"},
            {"ConnInterfaceName", "pppoe-wan2"}, {"ConnMode", "PTM"}, {"AddressType", "PPPoE"}});
        // Here the connection name and the base interface are the same, so looking up br-lan as
        // LAN gives br-lan back as its base interface.
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.",
           {{"ConnectionName", "br-lan"}, {"UciSection", "lan"}, {"BaseInterfaceName", "br-lan"}});
    }
    // Writes one group row; rel is the path below the hardware root and carries its own trailing
    // dot, as in "WANGroup.1.".
    void group(const std::string& rel, const char* mode, const char* ifname, const char* l1)
    {
        db("Device.X_KOMBEX_COM_NwHardware." + rel, {{"Mode", mode}, {"InterfaceName", ifname}, {"L1ObjectName", l1}});
    }
    // Writes a single root parameter, for tests that change a group count after SetUp has run.
    void setRoot(const char* name, const char* value) { db("Device.X_KOMBEX_COM_NwHardware.", {{name, value}}); }
};

// One converter call and what it must leave behind. A failing row expects "untouched" in out, the
// text the buffer starts with, which proves that the converter wrote nothing.
struct ConvCase {
    const char* fn;
    const char* a;  // the value looked up
    const char* kind;
    int rc;
    const char* out;
    // Kept apart from rc because some failures do not log this line, for example mode ATM or PTM
    // looked up as WAN.
    bool notFoundLine;  // "Connection Information not found for :<a>"
};

// Gives the free function convert() public access to the fixture's symbol lookup.
class VendorAccess : public Vendor {
public:
    // T is a plain function type, so the result is a function pointer. The symbol is found by a
    // string, so the compiler cannot check T against the real signature; the caller has to get it
    // right.
    template <typename T>
    T* get(const char* n)
    {
        return sym<T>(n);
    }
};

// Calls a converter by name with the argument order of its row.
int convert(VendorAccess& f, ObjList* l, const ConvCase& c, char* out)
{
    using ListKindValue = int(ObjList*, const char*, const char*, char*);
    using Service = int(const char*, const char*, char*);
    std::string fn = c.fn;
    // This must be tested before the prefixes below: the name also begins with "sl_getConn" and
    // would otherwise be called without its list. It is also the one converter here that takes the
    // kind before the value.
    if (fn == "sl_getConnnameFromConnIfname") return f.get<ListKindValue>(c.fn)(l, c.kind, c.a, out);
    // rfind with position 0 is a starts-with test. The two prefixes pick out the four name
    // services, which take no list; "sl_getL1ObjNameFromGrMode" does not match and falls through
    // to the last call.
    if (fn.rfind("sl_getL1IfName", 0) == 0 || fn.rfind("sl_getConn", 0) == 0)
        return f.get<Service>(c.fn)(c.a, c.kind, out);
    return f.get<ListKindValue>(c.fn)(l, c.a, c.kind, out);  // (list, value, kind, out)
}

// Runs every row twice, once with a null list and once with a list read from the database
// beforehand, and expects the same answer, output, log line and block count from both.
TEST_F(VendorAccess, ConvertersAnswerPerTheirTables)
{
    // Read the rows for what is really matched, not the function names. "wan_dsl" is a
    // ConnectionName and gives its UciSection "wan2", while sl_getL1IfNameFromConnName takes the
    // section "wan2" and gives the base "ptm0". ATM and PTM paths, and names such as nas3, yield a
    // WAN mode without a matching group, but fail or are not found as LAN. The kind is
    // case-sensitive: "wan" fails where "WAN" works.
    const ConvCase cases[] = {
        {"sl_getConnnameFromConnIfname", "wan_dsl", "WAN", 0, "wan2", false},
        {"sl_getConnnameFromConnIfname", "br-lan", "LAN", 0, "lan", false},
        {"sl_getConnnameFromConnIfname", "br-lan", "WAN", -1, "untouched", true},
        {"sl_getGrModeFromL1ObjName", "Device.Ethernet.Interface.5.", "WAN", 0, "ETH", false},
        {"sl_getGrModeFromL1ObjName", "Device.ATM.Link.3.", "WAN", 0, "ATM", false},
        {"sl_getGrModeFromL1ObjName", "Device.PTM.Link.9.", "WAN", 0, "PTM", false},
        {"sl_getGrModeFromL1ObjName", "Device.Ethernet.Interface.2.", "LAN", 0, "ETH", false},
        {"sl_getGrModeFromL1ObjName", "Device.ATM.Link.3.", "LAN", -1, "untouched", true},
        {"sl_getGrModeFromL1ObjName", "Device.WiFi.Radio.1.", "WAN", -1, "untouched", true},
        {"sl_getL1ObjNameFromGrMode", "SFP", "WAN", 0, "Device.Ethernet.Interface.2.", false},
        {"sl_getL1ObjNameFromGrMode", "WLAN", "LAN", 0, "Device.WiFi.Radio.1.", false},
        {"sl_getL1ObjNameFromGrMode", "ATM", "WAN", -1, "untouched", false},
        {"sl_getL1ObjNameFromGrMode", "PTM", "WAN", -1, "untouched", false},
        {"sl_getL1ObjNameFromGrMode", "PTM", "LAN", -1, "untouched", true},
        {"sl_getGrModeFromBaseIfname", "eth4", "WAN", 0, "ETH", false},
        {"sl_getGrModeFromBaseIfname", "nas3", "WAN", 0, "ATM", false},
        {"sl_getGrModeFromBaseIfname", "wl0", "LAN", 0, "WLAN", false},
        {"sl_getGrModeFromBaseIfname", "nas3", "LAN", -1, "untouched", true},
        {"sl_getBaseIfnameFromGrMode", "ATM", "WAN", 0, "nasx", false},
        {"sl_getBaseIfnameFromGrMode", "PTM", "WAN", 0, "ptm0", false},
        {"sl_getBaseIfnameFromGrMode", "WLAN", "LAN", 0, "wl0", false},
        {"sl_getBaseIfnameFromGrMode", "WLAN", "WAN", -1, "untouched", true},
        {"sl_getGrModeFromConnIfname", "wan_dsl", "WAN", 0, "PTM", false},
        {"sl_getGrModeFromConnIfname", "wan_dsl", "LAN", -1, "untouched", false},
        {"sl_getGrModeFromConnIfname", "wan_dsl", "wan", -1, "untouched", false},
        // The four name services over the same inventory.
        {"sl_getL1IfNameFromConnIfName", "wan_eth", "WAN", 0, "eth4", false},
        {"sl_getL1IfNameFromConnIfName", "br-lan", "LAN", 0, "br-lan", false},
        {"sl_getL1IfNameFromConnIfName", "wan_x", "WAN", -1, "untouched", true},
        {"sl_getL1IfNameFromConnName", "wan2", "WAN", 0, "ptm0", false},
        {"sl_getConnNameFromL1IfName", "wan_dsl", "WAN", 0, "wan2", false},
        {"sl_getConnIfFromConnName", "wan_eth", "WAN", 0, "eth4.100", false},
        {"sl_getConnIfFromConnName", "wan_x", "WAN", -1, "untouched", true},
    };
    ObjList* own = dbList("Device.X_KOMBEX_COM_NwHardware.");
    // Taken before any call, so that the check after the loops can show no converter added objects
    // to the list or removed them.
    const uint32_t ownCount = varn_objCount(own);
    for (ObjList* l : {(ObjList*)nullptr, own}) {
        for (const ConvCase& c : cases) {
            char out[128] = "untouched";
            // Sampled just before the call, so the comparison afterwards covers this one
            // conversion. Failing rows are held to it as well: an error path has to free whatever
            // it allocated.
            long live = varn_liveBlocks();
            int rc = 0;
            std::string log = logOf([&] { rc = convert(*this, l, c, out); }, 3);
            EXPECT_EQ(rc, c.rc) << c.fn << " " << c.a << " " << c.kind << (l ? " (list)" : "");
            EXPECT_STREQ(out, c.out) << c.fn << " " << c.a << " " << c.kind;
            EXPECT_EQ(has(log, std::string("Connection Information not found for :") + c.a), c.notFoundLine)
                << c.fn << " " << c.a << "\n" << log;
            EXPECT_EQ(varn_liveBlocks(), live) << c.fn;
        }
    }
    EXPECT_EQ(varn_objCount(own), ownCount);  // the caller's list is used unchanged
    // The table only says that the ATM row fails without the not-found line; this checks the
    // message that is logged in its place.
    std::string log = logOf([&] {
        char out[128];
        FN(sl_getL1ObjNameFromGrMode)(nullptr, "ATM", "WAN", out);
    }, 3);
    EXPECT_TRUE(has(log, "L1Object Name can't be derived for ATM/PTM")) << log;
}

// Changes a parameter's id in the list while leaving its text alone, to show that the id decides
// the match.
TEST_F(VendorAccess, LookupsMatchByIdNeverByName)
{
    ObjList* own = dbList("Device.X_KOMBEX_COM_NwHardware.");
    // WANConnection.2's ConnectionName keeps its name but carries another id.
    for (VarnLink* x = own->xLink.pxNext; x != &own->xLink; x = x->pxNext) {
        ObjList* o = VARN_OBJ_OF(x);
        // Object names inside a list have no trailing dot, unlike the paths used to write the
        // rows.
        if (strcmp(o->sObjName, "Device.X_KOMBEX_COM_NwHardware.WANConnection.2") != 0) continue;
        for (VarnLink* y = o->xParamAnchor.pxNext; y != &o->xParamAnchor; y = y->pxNext)
            if (VARN_PARAM_OF(y)->unParamId == SL_WANCONN_NAME) VARN_PARAM_OF(y)->unParamId = 999;
    }
    char out[128] = "untouched";
    // The text "wan_dsl" is still in the object, but under id 999, so a search by the
    // ConnectionName id misses it.
    EXPECT_EQ(FN(sl_getConnnameFromConnIfname)(own, "WAN", "wan_dsl", out), -1);
    // The same object is found once the caller passes 999 as the key id. The arguments after the
    // value are the object type, the id to compare and the id whose value is returned.
    EXPECT_EQ(FN(sl_getConnectionInfo)(own, "wan_dsl", SL_OBJ_WANCONN, 999, SL_WANCONN_UCISECTION, out), 0);
    EXPECT_STREQ(out, "wan2");
    // An object of another type with the same parameter ids is never looked at.
    EXPECT_EQ(FN(sl_getConnectionInfo)(own, "wan_eth", SL_OBJ_LANCONN, SL_WANCONN_NAME, SL_WANCONN_UCISECTION, out), -1);
}

// Finds the group that holds a base interface and returns both its kind and its mode. The "eth"
// row is a prefix of eth1 and eth4 and must fail, so names are compared whole; kind and mode then
// keep their starting "k" and "m".
TEST_F(Vendor, IfaceModeTypeAnswersTheGroup)
{
    struct Case {
        const char* base;
        int rc;
        const char *kind, *mode;
    } cases[] = {
        {"eth1", 0, "WAN", "SFP"},  // in a WAN and a LAN group: WAN first
        {"wl0", 0, "LAN", "WLAN"},
        {"ptm0", 0, "WAN", "PTM"},
        {"eth", -1, "k", "m"},
    };
    ObjList* own = dbList("Device.X_KOMBEX_COM_NwHardware.");
    for (ObjList* l : {(ObjList*)nullptr, own})
        for (const Case& c : cases) {
            char kind[128] = "k", mode[128] = "m";
            EXPECT_EQ(FN(sl_getIfaceModeType)(c.base, l, kind, mode), c.rc) << c.base;
            EXPECT_STREQ(kind, c.kind) << c.base;
            EXPECT_STREQ(mode, c.mode) << c.base;
        }
}

// Maps an L1 object path to its base interface through the groups, WAN or LAN. On a miss such as
// Interface.8. the path is still copied to l1 although the call returns -1. A comma-separated pair
// returns 0 and writes neither buffer, so callers cannot take 0 to mean that both were filled.
TEST_F(Vendor, NonDslL1IfnameFromTheGroups)
{
    struct Case {
        const char* name;
        int rc;
        const char *l1, *base;
        bool unableLine;
    } cases[] = {
        {"Device.Ethernet.Interface.5.", 0, "Device.Ethernet.Interface.5.", "eth4", false},
        {"Device.Ethernet.Interface.2.", 0, "Device.Ethernet.Interface.2.", "eth1", false},
        {"Device.WiFi.Radio.1.", 0, "Device.WiFi.Radio.1.", "wl0", false},  // a LAN group
        {"Device.Ethernet.Interface.8.", -1, "Device.Ethernet.Interface.8.", "", true},
        {"Device.Ethernet.Interface.1.,Device.Ethernet.Interface.2.", 0, "l1", "b", false},
    };
    for (const Case& c : cases) {
        char l1[128] = "l1", base[128] = "b";
        // The failing row starts with an empty base, so its expectation holds whether the call
        // leaves the buffer alone or clears it.
        if (c.rc != 0) base[0] = '\0';
        std::string log = logOf([&] { EXPECT_EQ(FN(sl_getNonDslL1Ifname)(c.name, nullptr, l1, base), c.rc) << c.name; },
                                3);
        EXPECT_STREQ(l1, c.l1) << c.name;
        EXPECT_STREQ(base, c.base) << c.name;
        EXPECT_EQ(has(log, "Unable to get Base interface name"), c.unableLine) << log;
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
    // No WAN group count: the LAN groups are still searched.
    setRoot("WANGroupNumberOfEntries", "0");
    char l1[128] = "", base[128] = "";
    // A WAN count of 0 is logged but does not end the search: the radio is found in LANGroup.2,
    // giving wl0.
    std::string log = logOf([&] { EXPECT_EQ(FN(sl_getNonDslL1Ifname)("Device.WiFi.Radio.1.", nullptr, l1, base), 0); }, 3);
    EXPECT_TRUE(has(log, "Invalid value of WAN Group Count [0]")) << log;
    EXPECT_STREQ(base, "wl0");
}

// Gives the WAN mode of an L1 object. Interface.2. alone is SFP through WANGroup.3, yet the same
// path as part of a pair gives ETH. PTM.Link.4. and ATM.Link.2. are in no group and are still
// answered, so the path itself is enough for them.
TEST_F(Vendor, ConnectionTypeOfAnL1Object)
{
    struct Case {
        const char* name;
        int rc;
        const char* out;
    } cases[] = {
        {"Device.Ethernet.Interface.1.,Device.Ethernet.Interface.2.", 0, "ETH"},
        {"Device.PTM.Link.4.", 0, "PTM"},
        {"Device.ATM.Link.2.", 0, "ATM"},
        {"Device.Ethernet.Interface.2.", 0, "SFP"},
        {"Device.WiFi.Radio.1.", -1, "untouched"},  // LAN groups carry no WAN mode
    };
    ObjList* own = dbList("Device.X_KOMBEX_COM_NwHardware.");
    for (ObjList* l : {(ObjList*)nullptr, own})
        for (const Case& c : cases) {
            char out[128] = "untouched";
            std::string log = logOf([&] { EXPECT_EQ(FN(sl_getConnectionType)(c.name, l, out), c.rc) << c.name; }, 2);
            EXPECT_STREQ(out, c.out) << c.name;
            // The log line is expected exactly when the call fails, so a successful lookup must
            // not log it.
            EXPECT_EQ(has(log, std::string("WAN Mode not known for connection L1 ObjectName:") + c.name), c.rc != 0);
        }
    setRoot("WANGroupNumberOfEntries", "");
    char out[128] = "untouched";
    // The WANGroup.3 row is still there, but without a usable WAN count the path that gave SFP
    // above now fails.
    EXPECT_EQ(FN(sl_getConnectionType)("Device.Ethernet.Interface.2.", nullptr, out), -1);
}

// Reads a link object and returns its LowerLayers as l1 and its Name as base. Both "true" and "1"
// count as enabled, "false" and "0" as disabled.
TEST_F(Vendor, DslL1IfnameOfAtmAndPtmLinks)
{
    db("Device.ATM.Link.1.", {{"Enable", "true"}, {"Name", "nas1"}, {"LowerLayers", "Device.DSL.Channel.1."},
                              {"LinkType", "EoA"}});
    db("Device.ATM.Link.2.", {{"Enable", "false"}, {"Name", "nas2"}, {"LowerLayers", "Device.DSL.Channel.1."}});
    db("Device.ATM.Link.3.", {{"Enable", "1"}, {"Name", ""}, {"LinkType", "PPPoA"}});
    db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}, {"LowerLayers", "Device.DSL.Channel.2."}});
    db("Device.PTM.Link.2.", {{"Enable", "0"}, {"Name", "ptm1"}});
    struct Case {
        const char* name;
        // With 1 a disabled link is refused; with 2 it is read anyway. ATM.Link.2. appears with
        // both values to show the difference: -1 first, then 0 with nas2.
        uint32_t mode;
        int rc;
        const char *l1, *base, *log;
    } cases[] = {
        {"Device.ATM.Link.1.", 1, 0, "Device.DSL.Channel.1.", "nas1", nullptr},
        {"Device.ATM.Link.2.", 1, -1, "", "", "Object Device.ATM.Link.2. is disabled"},
        {"Device.ATM.Link.2.", 2, 0, "Device.DSL.Channel.1.", "nas2", nullptr},
        {"Device.ATM.Link.3.", 1, 0, "", "", nullptr},  // PPPoA: no base interface
        {"Device.PTM.Link.1.", 1, 0, "Device.DSL.Channel.2.", "ptm0", nullptr},
        {"Device.PTM.Link.2.", 1, -1, "", "", "Object Device.PTM.Link.2. is disabled"},
        {"Device.Ethernet.Interface.1.", 1, -1, "", "", "Unable to get Base interface name"},
    };
    for (const Case& c : cases) {
        char l1[128] = "", base[128] = "";
        std::string log = logOf([&] { EXPECT_EQ(FN(sl_getDslL1Ifname)(c.name, c.mode, l1, base), c.rc) << c.name; }, 3);
        EXPECT_STREQ(l1, c.l1) << c.name;
        EXPECT_STREQ(base, c.base) << c.name;
        // A null log means that the row makes no claim about logging, not that nothing may be
        // logged.
        if (c.log != nullptr) {
            EXPECT_TRUE(has(log, c.log)) << log;
        }
        EXPECT_EQ(varn_liveBlocks(), liveAtStart);
    }
}

// The named object is read whatever its name; only the values of a link are used.
std::vector<std::string> readPaths;
// Takes the place of the host's database read: notes the path, then passes the call on to the
// normal slot. C++ cannot forward a variable argument list to another variadic function, so a
// single null is passed instead of the caller's extra arguments.
int recordingRead(ObjList* list, char* info, const char* path, uint32_t mode, ...)
{
    // A null path is stored as an empty string, because building a std::string from a null pointer
    // is undefined.
    readPaths.push_back(path != nullptr ? path : "");
    return pravex::slotGetValueFromDb(list, info, path, mode, (const char*)nullptr);
}

TEST_F(Vendor, DslL1IfnameReadsTheNamedObjectWhateverItsName)
{
    // The vector is global and would otherwise keep paths from an earlier run.
    readPaths.clear();
    host.table.getValueFromDb = recordingRead;
    char l1[128] = "", base[128] = "";
    EXPECT_EQ(FN(sl_getDslL1Ifname)("Device.Ethernet.Interface.1.", 1, l1, base), -1);
    // Put back before the checks on the recorded paths. An EXPECT that fails does not leave the
    // test, so this line is reached even if the call above gives the wrong result.
    host.table.getValueFromDb = pravex::slotGetValueFromDb;
    // Exactly one read, with the path as the caller gave it: an Ethernet path is not turned away
    // before the database is asked.
    EXPECT_EQ(readPaths, std::vector<std::string>{"Device.Ethernet.Interface.1."});
    EXPECT_STREQ(base, "");
    EXPECT_STREQ(l1, "");
}

// Covers splitting "first,second" at the comma, and the companion call that copies a section and
// an interface name depending on an operation number.
TEST_F(Vendor, NamesSplitAPair)
{
    char pair[128] = "eth1,wan1", first[128] = "f", second[128] = "s";
    EXPECT_EQ(FN(sl_getNames)(pair, first, second), 0);
    EXPECT_STREQ(first, "eth1");
    EXPECT_STREQ(second, "wan1");
    char lone[128] = "eth1";
    // Reset so that the check after the failing call shows the second buffer was not written.
    strcpy(second, "s");
    std::string log = logOf([&] { EXPECT_EQ(FN(sl_getNames)(lone, first, second), -1); }, 3);
    EXPECT_STREQ(first, "eth1");
    EXPECT_STREQ(second, "s");
    EXPECT_TRUE(has(log, "Tuple is corrupted !!!!")) << log;
    std::string unterminated(200, 'a');
    // Puts 150 characters before the comma, more than the 128-byte output can hold; the split must
    // fail rather than overrun it.
    unterminated[150] = ',';
    EXPECT_EQ(FN(sl_getNames)(&unterminated[0], first, second), -1);

    char sec[128] = "s", ifc[128] = "i";
    // Operation 2 returns 1 and leaves both outputs as they were, while operation 1 copies both
    // names and returns 0. The 1 is a third outcome beside 0 and -1.
    EXPECT_EQ(FN(sl_getNewNames)("wan1", "eth4.100", 2, sec, ifc), 1);
    EXPECT_STREQ(sec, "s");
    EXPECT_STREQ(ifc, "i");
    EXPECT_EQ(FN(sl_getNewNames)("wan1", "eth4.100", 1, sec, ifc), 0);
    EXPECT_STREQ(sec, "wan1");
    EXPECT_STREQ(ifc, "eth4.100");
}

// A caller's list whose values fill their fields without a terminator: the lookups read them within
// the fields, both the key compared and the value handed out (its first 127 characters).
TEST_F(Vendor, ValuesWithoutTerminatorAreReadWithinTheirFields)
{
    ObjList* l = list({{"Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", 4,
                        {{"ConnectionName", "wan_eth"}, {"UciSection", "wan1"}}}});
    ObjList* o = VARN_OBJ_OF(l->xLink.pxNext);
    // Relies on the parameters keeping the order given above: ConnectionName first, then
    // UciSection.
    ParamList* name = VARN_PARAM_OF(o->xParamAnchor.pxNext);
    ParamList* section = VARN_PARAM_OF(name->xLink.pxNext);
    // Overwrites the whole field, including its terminator, so a plain strcpy or strcmp on it
    // would run past the end.
    memset(section->sParamValue, 's', sizeof section->sParamValue);
    char out[128] = "keep";
    EXPECT_EQ(FN(sl_getConnnameFromConnIfname)(l, "WAN", "wan_eth", out), 0);
    // 127 characters and the terminator exactly fill the 128-byte buffer.
    EXPECT_EQ(std::string(out), std::string(127, 's'));

    memset(name->sParamValue, 'c', sizeof name->sParamValue);
    const std::string key(127, 'c');
    // Reset so that the second check cannot pass on the result of the first call.
    strcpy(out, "keep");
    EXPECT_EQ(FN(sl_getConnnameFromConnIfname)(l, "WAN", key.c_str(), out), 0);
    EXPECT_EQ(std::string(out), std::string(127, 's'));
}

// Edits a string of ";name,section,base" tuples. Operation 1 appends a tuple, 2 removes one and 4
// replaces its name; 3 is refused. Removal takes the tuple's leading separator with it, so
// dropping c from ";a,s1,b;c,s2,d;e,s3,f" leaves ";a,s1,b;e,s3,f". Failures leave the output
// alone.
TEST_F(Vendor, IfnamesArrayEditsExactlyTheNamedTuple)
{
    struct Case {
        const char* arr;
        const char *oldName, *newName, *section, *base;
        uint32_t op;
        int rc;
        const char* out;
    } cases[] = {
        {"", "", "eth1", "wan1", "eth1", 1, 0, ";eth1,wan1,eth1"},
        {";eth1,wan1,eth1", "eth1", "", "wan1", "eth1", 2, 0, ""},
        {";a,s1,b;c,s2,d;e,s3,f", "c", "", "s2", "d", 2, 0, ";a,s1,b;e,s3,f"},
        {";a,s1,b;c,s2,d;e,s3,f", "a", "", "s1", "b", 2, 0, ";c,s2,d;e,s3,f"},
        {";a,s1,b;c,s2,d;e,s3,f", "e", "", "s3", "f", 2, 0, ";a,s1,b;c,s2,d"},
        {";a,s1,b;c,s2,d;e,s3,f", "c", "x", "s2", "d", 4, 0, ";a,s1,b;x,s2,d;e,s3,f"},
        {"a,s1,b", "a", "", "s1", "b", 2, 0, ""},
        // A longer name that begins or ends with the old one is left alone.
        {";eth10,wan2,eth10;eth1,wan1,eth1", "eth1", "", "wan1", "eth1", 2, 0, ";eth10,wan2,eth10"},
        {";eth10,wan2,eth10;eth1,wan1,eth1", "eth1", "eth5", "wan1", "eth1", 4, 0,
         ";eth10,wan2,eth10;eth5,wan1,eth1"},
        {";veth1,wan1,eth1", "eth1", "", "wan1", "eth1", 2, -1, "untouched"},
        // Mod renames an interface: the tuple is found by its whole name, whatever section and
        // base the caller gives (a name standing as another tuple's section is no match).
        {";eth1,wan1,eth1x", "eth1", "x", "wan1", "eth1", 4, 0, ";x,wan1,eth1x"},
        {";a,s1,b;c,s2,d;e,s3,f", "c", "x", "", "", 4, 0, ";a,s1,b;x,s2,d;e,s3,f"},
        {";a,eth1,b;eth1,s2,d", "eth1", "x", "", "", 4, 0, ";a,eth1,b;x,s2,d"},
        {";eth10,wan2,eth10;veth1,wan1,eth1", "eth1", "x", "", "", 4, -1, "untouched"},
        // A tuple the arguments do not describe is not cut at a guessed length.
        {";a,s1,b", "a", "", "s1", "bbbbbbbbbb", 2, -1, "untouched"},
        {";a,s1,b", "a", "", "s1", "b", 3, -1, "untouched"},
    };
    for (const Case& c : cases) {
        char arr[128], out[128] = "untouched";
        // The function takes a writable char pointer, so the literal is copied into a buffer
        // first.
        strcpy(arr, c.arr);
        std::string log = logOf([&] {
            EXPECT_EQ(FN(sl_updateIfnamesArray)(arr, c.oldName, c.newName, c.section, c.base, c.op, out), c.rc)
                << c.arr << " " << c.op;
        }, 3);
        EXPECT_STREQ(out, c.out) << c.arr << " op " << c.op;
        // Operation 3 fails as well, but its row is left out because the not-found message is
        // checked just for removing and renaming.
        if (c.rc != 0 && c.op != 3) {
            EXPECT_TRUE(has(log, std::string("Old ifname:") + c.oldName + " not found in Old psIfnamesArr:" + c.arr))
                << log;
        }
    }
    // The result may go back into the array itself.
    char arr[128] = ";a,s1,b;c,s2,d";
    EXPECT_EQ(FN(sl_updateIfnamesArray)(arr, "a", "", "s1", "b", 2, arr), 0);
    EXPECT_STREQ(arr, ";c,s2,d");
    // An array that would not fit its output fails.
    std::string big = ";" + std::string(120, 'x') + ",s,b";
    char out[128] = "untouched";
    // The array has 125 characters and ";eth1,wan1,eth1" adds 15, which makes 140 for a 128-byte
    // output.
    EXPECT_EQ(FN(sl_updateIfnamesArray)(&big[0], "", "eth1", "wan1", "eth1", 1, out), -1);
}

}  // namespace
