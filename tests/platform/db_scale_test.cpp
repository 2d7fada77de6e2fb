// The host's schema and database lookups: a path's schema object, paths of an equal place in the
// order kept apart, and at the size of a large gateway ten thousand objects loaded in random order
// keep the database's order, and every lookup, read, deletion and reply finds exactly its objects.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "pravex_host.h"
#include "scenario.h"
#include "so_fixture.h"

namespace {

using qvtest::HostFixture;

// These counts make exactly 10000 paths, which SetUp asserts: Device.IP. (1), four objects for
// each of 1000 interfaces (4000), 1000 links, Device.Bridging. (1), 100 bridges with 40 ports each
// (4100), the hardware object (1) and 897 connections. Changing one count means balancing another.
constexpr int kInterfaces = 1000, kLinks = 1000, kBridges = 100, kPorts = 40, kConnections = 897;

std::string n(int i) { return std::to_string(i); }

std::string iface(int i) { return "Device.IP.Interface." + n(i) + "."; }
std::string bridge(int b) { return "Device.Bridging.Bridge." + n(b) + "."; }

// The interface's objects in the database's order.
std::vector<std::string> ifaceObjects(int i)
{
    // The interface comes first, then its children in the order the database must keep them. Both
    // the expected order and the expected deletion of a whole interface are built from this list.
    return {iface(i), iface(i) + "IPv4Address.1.", iface(i) + "IPv4Address.2.", iface(i) + "Stats."};
}

// Every path in the database's order: kinds in schema-id order (IP, Ethernet links, bridging, the
// hardware object), instances ascending by number (2 before 10 before 100), a parent before its
// children.
std::vector<std::string> orderedPaths()
{
    std::vector<std::string> p{"Device.IP."};
    for (int i = 1; i <= kInterfaces; i++)
        for (const std::string& o : ifaceObjects(i)) p.push_back(o);
    // The links have no Device.Ethernet. entry in front of them, unlike the other kinds; the
    // lookup test expects that path to be absent.
    for (int l = 1; l <= kLinks; l++) p.push_back("Device.Ethernet.Link." + n(l) + ".");
    p.push_back("Device.Bridging.");
    for (int b = 1; b <= kBridges; b++) {
        p.push_back(bridge(b));
        for (int k = 1; k <= kPorts; k++) p.push_back(bridge(b) + "Port." + n(k) + ".");
    }
    p.push_back("Device.X_KOMBEX_COM_NwHardware.");
    for (int c = 1; c <= kConnections; c++) p.push_back("Device.X_KOMBEX_COM_NwHardware.WANConnection." + n(c) + ".");
    return p;
}

// Reads name an object without its trailing dot, except the one object the requested path itself
// names, so expected names are built from database paths by cutting the last character.
std::string noDot(const std::string& p) { return p.substr(0, p.size() - 1); }

std::vector<std::string> namesOf(ObjList* list)
{
    std::vector<std::string> out;
    // The list is circular and its head holds no object, so the walk starts behind the head and
    // stops when it is back at the head's own link. An empty list gives an empty vector.
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) out.push_back(VARN_OBJ_OF(l)->sObjName);
    return out;
}

ObjList* newList()
{
    auto* h = static_cast<ObjList*>(varn_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    // An empty circular list is a head that points at itself both ways. The zeroed memory alone
    // would leave null links, and namesOf would follow them.
    h->xLink.pxNext = h->xLink.pxPrev = &h->xLink;
    h->xParamAnchor.pxNext = h->xParamAnchor.pxPrev = &h->xParamAnchor;
    return h;
}

// "" when equal, else where the two lists part.
std::string firstDifference(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    // The common part is compared first, so a missing object shows up where the lists part and not
    // just as a wrong size. Got {a, b} against wanted {a, c, d} gives "at 1: b instead of c"; the
    // sizes are compared only when one list is the start of the other. With ten thousand paths
    // this keeps a failure readable.
    for (size_t i = 0; i < std::min(got.size(), want.size()); i++)
        if (got[i] != want[i]) return "at " + n(static_cast<int>(i)) + ": " + got[i] + " instead of " + want[i];
    if (got.size() != want.size())
        return n(static_cast<int>(got.size())) + " objects instead of " + n(static_cast<int>(want.size()));
    return "";
}

// Where two templates match one path, the first in the schema holds, whichever comes first; an
// object added to a loaded schema is found too.
TEST(Schema, APathTakesTheFirstObjectWhoseTemplateMatches)
{
    // Both texts hold the same three templates with the same ids; only the first two change
    // places. Device.X.Y. matches both of those, so its expected id follows the order: 1 in the
    // first text, 2 in the second.
    const char* const orders[] = {
        R"({"objects":[{"path":"Device.X.{i}.","id":1},{"path":"Device.X.Y.","id":2},{"path":"Device.X.{i}.Z.","id":3}]})",
        R"({"objects":[{"path":"Device.X.Y.","id":2},{"path":"Device.X.{i}.","id":1},{"path":"Device.X.{i}.Z.","id":3}]})",
    };
    const uint16_t firstForY[] = {1, 2};
    for (int i = 0; i < 2; i++) {
        // mkstemp writes the final name over the X characters, so this must be a writable array,
        // made anew on each pass.
        char path[] = "/tmp/qv-schema-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const std::string text = orders[i];
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        pravex::Schema schema;
        std::string err;
        ASSERT_TRUE(pravex::loadSchema(schema, err, path)) << err;
        unlink(path);
        ASSERT_NE(schema.objectFor("Device.X.Y."), nullptr);
        EXPECT_EQ(schema.objectFor("Device.X.Y.")->id, firstForY[i]) << orders[i];
        ASSERT_NE(schema.objectFor("Device.X.7"), nullptr);
        EXPECT_EQ(schema.objectFor("Device.X.7")->id, 1);
        // Only the template with {i} reaches Z, so the lookup must take Y as an instance here even
        // where the literal Device.X.Y. stands first in the schema.
        ASSERT_NE(schema.objectFor("Device.X.Y.Z."), nullptr) << "Y taken as an instance";
        EXPECT_EQ(schema.objectFor("Device.X.Y.Z.")->id, 3);
        // A path must match a template over its full length: Device.X. is only the beginning of
        // one, and Device.X.7.W. goes on with a component no template has.
        EXPECT_EQ(schema.objectFor("Device.X."), nullptr);
        EXPECT_EQ(schema.objectFor("Device.X.7.W."), nullptr);

        // The object goes straight into the vector after lookups have already run, so a lookup
        // must not rely on what it knew of the schema before. The path checked earlier must still
        // give the same id afterwards.
        schema.objects.push_back({"Device.W.", 9, {}});
        ASSERT_NE(schema.objectFor("Device.W."), nullptr);
        EXPECT_EQ(schema.objectFor("Device.W.")->id, 9);
        EXPECT_EQ(schema.objectFor("Device.X.Y.")->id, firstForY[i]);
    }
}

// An alias instance and a number with a leading zero share their place in the order with others:
// such paths keep the order they were added in, and reads, lookups and deletions still match
// whole components.
TEST_F(HostFixture, PathsOfAnEqualPlaceKeepTheirOrderAndAreToldApart)
{
    for (const char* p : {"Device.IP.Interface.cpe-b.", "Device.IP.Interface.1.", "Device.IP.Interface.cpe-a.",
                          "Device.IP.Interface.01.", "Device.IP.Interface.cpe-a.Stats."})
        db(p);
    std::vector<std::string> order;
    for (const pravex::DbObject& o : host.db) order.push_back(o.path);
    auto at = [&](const char* p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_LT(at("Device.IP.Interface.cpe-b."), at("Device.IP.Interface.cpe-a.")) << "as added";
    EXPECT_LT(at("Device.IP.Interface.1."), at("Device.IP.Interface.01.")) << "as added";
    // Stats was added last, after other interfaces, and must still stand behind its parent.
    EXPECT_LT(at("Device.IP.Interface.cpe-a."), at("Device.IP.Interface.cpe-a.Stats."));

    ObjList* list = newList();
    struct {
        const char* path;
        std::vector<std::string> names;
    } const cases[] = {
        {"Device.IP.Interface.cpe-a.", {"Device.IP.Interface.cpe-a.", "Device.IP.Interface.cpe-a.Stats"}},
        {"Device.IP.Interface.1.", {"Device.IP.Interface.1."}},
        {"Device.IP.Interface.01", {"Device.IP.Interface.01."}},
    };
    // Reading 1 must not bring 01 along, nor the other way round, although both have the same
    // number. The last path leaves out its trailing dot, yet the object it names is returned with
    // one.
    for (const auto& c : cases) {
        varn_delObj(list, 4, 2);
        char info[SL_DB_INFO_SIZE] = {};
        // A null pointer ends the arguments; the filter read further down passes a parameter name
        // and a value before it.
        EXPECT_EQ(pravex::slotGetValueFromDb(list, info, c.path, SL_DB_MODE_OBJECT, (const char*)nullptr), 0);
        EXPECT_EQ(namesOf(list), c.names) << c.path;
    }
    varn_delObj(list, 4, 3);

    // Deleting 1 must leave 01 in place, and deleting cpe-a takes its Stats along but not cpe-b.
    pravex::deleteObject(host, "Device.IP.Interface.1.");
    pravex::deleteObject(host, "Device.IP.Interface.cpe-a.");
    order.clear();
    for (const pravex::DbObject& o : host.db) order.push_back(o.path);
    EXPECT_EQ(order, (std::vector<std::string>{"Device.IP.", "Device.IP.Interface.cpe-b.", "Device.IP.Interface.01."}));
}

// Loads the ten thousand paths in shuffled order for each test. GoogleTest makes a new fixture
// object per test, so a test may edit the expected list to follow its own changes to the database.
class LargeDatabase : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        expected = orderedPaths();
        ASSERT_EQ(expected.size(), 10000u);
        // Children come before their parents as often as not: a parent the loader has not reached
        // yet is made when its first child is added.
        std::vector<std::string> shuffled = expected;
        // The fixed seed repeats the same order on each run with the same standard library;
        // another library may shuffle differently, since the standard fixes the numbers of mt19937
        // but not how std::shuffle uses them.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(25));
        nlohmann::json database = nlohmann::json::array();
        for (const std::string& p : shuffled) {
            nlohmann::json params = nlohmann::json::object();
            // Four dots single out the interfaces themselves, as their children have more. The
            // prefix is 20 characters long and the final dot is left out, so
            // Device.IP.Interface.500. (24 characters) gives the 3 characters from position 20,
            // "500", and the name eth500.
            if (p.rfind("Device.IP.Interface.", 0) == 0 && std::count(p.begin(), p.end(), '.') == 4)
                params["Name"] = "eth" + p.substr(20, p.size() - 21);
            database.push_back({{"path", p}, {"params", params}});
        }
        // The time is only printed and has no limit, so a slow machine cannot fail the test.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(pravex::loadFixture(host, {{"database", database}}), "");
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        printf("loading %zu objects took %.1f ms\n", shuffled.size(), took.count());
        list = newList();
    }
    void TearDown() override
    {
        varn_delObj(list, 4, 3);
        HostFixture::TearDown();
    }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const pravex::DbObject& o : host.db) out.push_back(o.path);
        return out;
    }
    ObjList* list = nullptr;
    std::vector<std::string> expected;
};

TEST_F(LargeDatabase, ARandomInsertOrderEndsInTheDatabasesOrderAndEveryPathIsFound)
{
    // The order is checked as a whole before the single lookups, which would succeed in a wrongly
    // ordered list too if they merely searched it from end to end.
    EXPECT_EQ(firstDifference(paths(), expected), "");
    for (const std::string& p : expected) {
        const pravex::DbObject* o = pravex::findObject(host, p);
        ASSERT_NE(o, nullptr) << p;
        EXPECT_EQ(o->path, p);
        ASSERT_NE(host.schema.objectFor(p), nullptr) << p;
        EXPECT_EQ(o->objId, host.schema.objectFor(p)->id) << p;
    }
    ASSERT_NE(pravex::findObject(host, "Device.IP.Interface.500"), nullptr) << "the trailing dot is optional";
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.500")->param("Name")->value, "eth500");
    // These lie just outside the data: one past the last interface and the last port, one below
    // the first interface, 01 that equals 1 only as a number, and a path that has links below it
    // but no object of its own.
    for (const char* absent : {"Device.IP.Interface.1001.", "Device.IP.Interface.0.", "Device.IP.Interface.01.",
                               "Device.Bridging.Bridge.1.Port.41.", "Device.Ethernet."})
        EXPECT_EQ(pravex::findObject(host, absent), nullptr) << absent;
}

TEST_F(LargeDatabase, ReadsReturnExactlyTheObjectsUnderTheirPath)
{
    std::vector<std::string> ports10, port40, addresses2, connections;
    for (int k = 1; k <= kPorts; k++) ports10.push_back(noDot(bridge(10) + "Port." + n(k) + "."));
    for (int b = 1; b <= kBridges; b++) port40.push_back(noDot(bridge(b) + "Port.40."));
    for (int i = 1; i <= kInterfaces; i++) addresses2.push_back(noDot(iface(i) + "IPv4Address.2."));
    for (int c = 1; c <= kConnections; c++)
        connections.push_back("Device.X_KOMBEX_COM_NwHardware.WANConnection." + n(c));
    std::vector<std::string> iface7;
    // The interface is the object the path names and keeps its dot; its three children lose
    // theirs.
    for (const std::string& o : ifaceObjects(7)) iface7.push_back(o == iface(7) ? o : noDot(o));
    struct {
        const char* path;
        std::vector<std::string> names;  // empty: the read fails
    } const cases[] = {
        // Not the objects of 70, 700 or 1000 beside it.
        {"Device.IP.Interface.7.", iface7},
        {"Device.IP.Interface.7", iface7},
        {"Device.Bridging.Bridge.10.Port", ports10},
        {"Device.Bridging.Bridge.*.Port.40.", port40},
        {"Device.IP.Interface.*.IPv4Address.2.", addresses2},
        {"Device.X_KOMBEX_COM_NwHardware.WANConnection.", connections},
        {"Device.Ethernet.Link.1000", {"Device.Ethernet.Link.1000."}},
        {"Device.Ethernet.Link.1001.", {}},
        {"Device.Bridging.Bridge.10.Port.41.", {}},
        {"Device.IP.Interface.*.IPv4Address.3.", {}},
        {"Device.IP.Interface.99999999999999999999.", {}},
    };
    // An empty list of names stands for a read that must fail and must also leave the list empty.
    // The instance with twenty digits is larger than a 64-bit integer can hold, and must end as
    // not found like the other absent ones.
    for (const auto& c : cases) {
        varn_delObj(list, 4, 2);
        char info[SL_DB_INFO_SIZE] = {};
        const int rc = pravex::slotGetValueFromDb(list, info, c.path, SL_DB_MODE_OBJECT, (const char*)nullptr);
        EXPECT_EQ(rc == 0, !c.names.empty()) << c.path;
        EXPECT_EQ(firstDifference(namesOf(list), c.names), "") << c.path;
    }

    // A filter over a whole table keeps the one object whose value matches.
    varn_delObj(list, 4, 2);
    char info[SL_DB_INFO_SIZE] = {};
    EXPECT_EQ(pravex::slotGetValueFromDb(list, info, "Device.IP.Interface.", SL_DB_MODE_FILTER, "Name", "eth500",
                                         (const char*)nullptr),
              0);
    EXPECT_EQ(namesOf(list), std::vector<std::string>{"Device.IP.Interface.500"});

    // A fetch fills the object and puts what lies below it after it.
    varn_delObj(list, 4, 2);
    varn_addObjList(list, "Device.Bridging.Bridge.99.", 0, 0, VARN_OBJ_FETCH, 0);
    char inf[SL_DB_INFO_SIZE] = {};
    // The function gets the address of the list pointer, and the checks and TearDown go on with
    // whatever that pointer holds afterwards. Expected are 41 names: the bridge with its dot, then
    // its 40 ports without.
    EXPECT_EQ(pravex::slotGetDbObjects(&list, inf), 0);
    std::vector<std::string> bridge99{bridge(99)};
    for (int k = 1; k <= kPorts; k++) bridge99.push_back(noDot(bridge(99) + "Port." + n(k) + "."));
    EXPECT_EQ(firstDifference(namesOf(list), bridge99), "");
}

TEST_F(LargeDatabase, DeletionsAndRepliesKeepTheOrderAndTheCounts)
{
    // Interface 10 goes with its children; 100 to 109 and 1000 stay.
    pravex::deleteObject(host, iface(10));
    for (const std::string& o : ifaceObjects(10)) expected.erase(std::find(expected.begin(), expected.end(), o));
    EXPECT_EQ(firstDifference(paths(), expected), "");

    std::string err;
    // The two additions name a table and no instance, so the number is chosen when the reply is
    // applied. The deletion names one whole bridge.
    ObjList* reply = pravex::buildObjList(host,
                                          {{"Device.IP.Interface.", VARN_OBJ_ADD, {{"Name", "eth1001"}}},
                                           {bridge(100) + "Port.", VARN_OBJ_ADD, {}},
                                           {bridge(3), VARN_OBJ_DELETE, {}}},
                                          err);
    ASSERT_NE(reply, nullptr) << err;
    const std::vector<std::string> lines = pravex::applyReply(host, reply);
    varn_delObj(reply, 4, 3);
    // There is one line for each request, in the order of the reply. Deleting the bridge gives a
    // single line although its 40 ports go with it.
    EXPECT_EQ(lines, (std::vector<std::string>{"added Device.IP.Interface.1001.",
                                               "added Device.Bridging.Bridge.100.Port.41.",
                                               "deleted Device.Bridging.Bridge.3."}));
    // The new instances take their places: after the highest one of their table.
    expected.insert(std::find(expected.begin(), expected.end(), "Device.Ethernet.Link.1."), iface(1001));
    // Bridge 100 is the last one, so its new port is directly followed by the hardware object.
    expected.insert(std::find(expected.begin(), expected.end(), "Device.X_KOMBEX_COM_NwHardware."),
                    bridge(100) + "Port.41.");
    // The prefix ends in a dot, so bridges 30 to 39 do not match; 41 paths go, the bridge and its
    // ports.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& p) { return p.rfind(bridge(3), 0) == 0; }),
                   expected.end());
    EXPECT_EQ(firstDifference(paths(), expected), "");
    // One interface was deleted and one added: 1000 - 1 + 1 = 1000. The count is therefore the
    // number of instances and not the highest one, which is now 1001.
    EXPECT_EQ(pravex::findObject(host, "Device.IP.")->param("InterfaceNumberOfEntries")->value, "1000");
    EXPECT_EQ(pravex::findObject(host, bridge(100))->param("PortNumberOfEntries")->value, "41");
    EXPECT_EQ(pravex::findObject(host, iface(1001))->param("Name")->value, "eth1001");
    EXPECT_EQ(pravex::findObject(host, bridge(3) + "Port.1."), nullptr);
}

}  // namespace
