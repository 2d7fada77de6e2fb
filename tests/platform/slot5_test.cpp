// The host's database reads (slot 5) and whole-object fetches (slot 0).
#include <functional>
#include <string>
#include <vector>

#include "pravex_host.h"
#include "so_fixture.h"

namespace {

struct Obj {
    std::string name;
    uint16_t id;
    std::vector<std::string> params;  // names, in order
};

// The list is a ring closed through its header: the walk starts behind the header and stops on
// reaching it again, so an empty ring gives an empty vector. Parameters are walked the same way.
std::vector<Obj> dump(ObjList* list)
{
    std::vector<Obj> out;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        Obj d{o->sObjName, o->unObjId, {}};
        for (VarnLink* p = o->xParamAnchor.pxNext; p != &o->xParamAnchor; p = p->pxNext)
            d.params.push_back(VARN_PARAM_OF(p)->sParamName);
        out.push_back(d);
    }
    return out;
}

std::vector<std::string> namesOf(const std::vector<Obj>& objs)
{
    std::vector<std::string> n;
    for (const Obj& o : objs) n.push_back(o.name);
    return n;
}

// Gives the tests a small database, an empty result list and a zeroed information buffer. Between
// reads that may add to the list, tests empty it with varn_delObj(list, 4, 2), which leaves the
// header usable; TearDown passes 3 and does not touch the list again.
class Slot5 : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Added out of order: the database keeps ascending instances, parents first.
        db("Device.IP.Interface.10.", {{"Name", "eth10"}});
        db("Device.IP.Interface.2.", {{"Name", "eth1"}, {"X_KOMBEX_COM_UpStream", "true"}});
        db("Device.IP.Interface.1.IPv4Address.1.", {{"IPAddress", "192.168.1.1"}});
        db("Device.IP.Interface.1.", {{"Name", "br-lan"}, {"X_KOMBEX_COM_UpStream", "false"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"InterfaceName", "eth1"}});
        list = VARN_CREATE_OBJ_HOST();
    }
    void TearDown() override
    {
        varn_delObj(list, 4, 3);
        HostFixture::TearDown();
    }
    // Both rings of a new header point to themselves, which is what empty means here. With the
    // zeroes from varn_calloc left in place, dump would follow a null link instead of stopping at
    // once.
    static ObjList* VARN_CREATE_OBJ_HOST()
    {
        auto* h = static_cast<ObjList*>(varn_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
        h->xLink.pxNext = h->xLink.pxPrev = &h->xLink;
        h->xParamAnchor.pxNext = h->xParamAnchor.pxPrev = &h->xParamAnchor;
        return h;
    }
    int read(const char* path, uint32_t mode) { return pravex::slotGetValueFromDb(list, info, path, mode, (const char*)nullptr); }
    ObjList* list = nullptr;
    // Must be all zero when a read starts, or the slot refuses it. Tests reuse it for several
    // reads, so they also rely on it being zero afterwards.
    char info[SL_DB_INFO_SIZE] = {};
};

// An object the path names exactly is reported with a final dot, whether or not the path had one,
// while objects found below a path or by a wildcard are reported without. Interface.1 must not
// take in Interface.10, which only begins with the same characters, and 10 comes after 2 because
// instances are ordered as numbers.
TEST_F(Slot5, WholeObjectReadsMatchWholeComponents)
{
    struct {
        const char* path;
        std::vector<std::string> names;
    } const cases[] = {
        {"Device.IP.Interface.1.", {"Device.IP.Interface.1.", "Device.IP.Interface.1.IPv4Address.1"}},
        {"Device.IP.Interface.1", {"Device.IP.Interface.1.", "Device.IP.Interface.1.IPv4Address.1"}},
        {"Device.IP.Interface.",
         {"Device.IP.Interface.1", "Device.IP.Interface.1.IPv4Address.1", "Device.IP.Interface.2",
          "Device.IP.Interface.10"}},
        {"Device.IP.Interface.*.IPv4Address.", {"Device.IP.Interface.1.IPv4Address.1"}},
        {"Device.IP.Interface.10.", {"Device.IP.Interface.10."}},
    };
    for (const auto& c : cases) {
        varn_delObj(list, 4, 2);
        EXPECT_EQ(read(c.path, SL_DB_MODE_OBJECT), 0) << c.path;
        EXPECT_EQ(namesOf(dump(list)), c.names) << c.path;
    }
    // Every parameter of the schema comes along, with the schema's ids.
    varn_delObj(list, 4, 2);
    read("Device.IP.Interface.2.", SL_DB_MODE_OBJECT);
    char out[128] = "";
    EXPECT_EQ(varn_getValue(list, 11, 1, 18, out), 0);
    EXPECT_STREQ(out, "eth1");
    EXPECT_EQ(varn_getValue(list, 11, 1, 20, out), 0);  // LowerLayers: present, empty
    EXPECT_STREQ(out, "");
}

// Device.IP.Interf is a prefix of stored names but stops inside a component, so it matches
// nothing. A missing instance such as Interface.3. fails too, instead of giving an empty success.
TEST_F(Slot5, EmptyOrUnknownPathsFail)
{
    for (const char* p : {"", "Device.Nothing.", "Device.IP.Interface.3.", "Device.IP.Interf"}) {
        varn_delObj(list, 4, 2);
        EXPECT_NE(read(p, SL_DB_MODE_OBJECT), 0) << p;
        EXPECT_TRUE(dump(list).empty()) << p;
    }
}

TEST_F(Slot5, FiltersKeepOnlyTheNamedParameters)
{
    // SL_DB_ANY accepts any value but still requires the parameter to exist: three interfaces
    // pass, and the address object under Interface.1 drops out. Kept objects carry just the
    // parameters named in the call.
    EXPECT_EQ(pravex::slotGetValueFromDb(list, info, "Device.IP.Interface.", SL_DB_MODE_FILTER, "Name", SL_DB_ANY,
                                         (const char*)nullptr),
              0);
    std::vector<Obj> got = dump(list);
    ASSERT_EQ(got.size(), 3u) << "the address object has no Name";
    for (const Obj& o : got) EXPECT_EQ(o.params, std::vector<std::string>{"Name"});

    varn_delObj(list, 4, 2);
    // An object must satisfy both pairs. UpStream is true for Interface.2 alone; Interface.1 has
    // false and Interface.10 was planted without it.
    EXPECT_EQ(pravex::slotGetValueFromDb(list, info, "Device.IP.Interface.", SL_DB_MODE_FILTER,
                                         "X_KOMBEX_COM_UpStream", "true", "Name", SL_DB_ANY, (const char*)nullptr),
              0);
    got = dump(list);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Device.IP.Interface.2");
    EXPECT_EQ(got[0].id, 11);
    EXPECT_EQ(got[0].params, (std::vector<std::string>{"X_KOMBEX_COM_UpStream", "Name"}));

    varn_delObj(list, 4, 2);
    EXPECT_NE(pravex::slotGetValueFromDb(list, info, "Device.IP.Interface.", SL_DB_MODE_FILTER, "Name", "eth99",
                                         (const char*)nullptr),
              0)
        << "a filter that keeps nothing fails";
    EXPECT_TRUE(dump(list).empty());
}

// Results follow the groups of the call, not the database order: Interface.2. comes before the
// address of Interface.1. The hardware object itself is reported although only its WANGroup row
// was planted.
TEST_F(Slot5, SeveralGroupsComeInCallOrder)
{
    // A group ends with its pairs (mode 256) or at once (mode 4); a path then starts the next one.
    EXPECT_EQ(pravex::slotGetValueFromDb(list, info, "Device.IP.Interface.2.", SL_DB_MODE_FILTER, "Name", SL_DB_ANY,
                                         "Device.X_KOMBEX_COM_NwHardware.", SL_DB_MODE_OBJECT,
                                         "Device.IP.Interface.1.IPv4Address.1.", SL_DB_MODE_FILTER, "IPAddress",
                                         SL_DB_ANY, (const char*)nullptr),
              0);
    std::vector<Obj> got = dump(list);
    EXPECT_EQ(namesOf(got), (std::vector<std::string>{"Device.IP.Interface.2.", "Device.X_KOMBEX_COM_NwHardware.",
                                                      "Device.X_KOMBEX_COM_NwHardware.WANGroup.1",
                                                      "Device.IP.Interface.1.IPv4Address.1."}));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].params, std::vector<std::string>{"Name"});
    EXPECT_GT(got[1].params.size(), 1u) << "the subtree group carries whole objects";
    EXPECT_EQ(got[3].params, std::vector<std::string>{"IPAddress"});
    EXPECT_TRUE(host.unexpectedSlots.empty());
    // The whole call is logged as one entry, with groups separated by semicolons, modes in decimal
    // and SL_DB_ANY written as __st__.
    EXPECT_EQ(host.dbReads.back(), "Device.IP.Interface.2. 256 Name=__st__; Device.X_KOMBEX_COM_NwHardware. 4; "
                                   "Device.IP.Interface.1.IPv4Address.1. 256 IPAddress=__st__");
}

// A read the daemon would not serve as meant: refused, nothing read, recorded as unexpected.
TEST_F(Slot5, CallsOutOfShapeAreUnexpectedAndReadNothing)
{
    const char* const P = "Device.IP.Interface.";
    const char* const N = nullptr;
    struct {
        const char* what;  // in the record
        std::function<int(ObjList*, char*)> read;
    } const cases[] = {
        {"mode 4: variable part is not a single null pointer",
         [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_OBJECT, "Name", SL_DB_ANY, N); }},
        {"\"Device.IP.\" mode 4: variable part is not a single null pointer",
         [&](ObjList* l, char* i) {
             // The first group is well formed. The fault lies in the second, yet nothing of the
             // first may reach the list.
             return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_OBJECT, "Device.IP.", SL_DB_MODE_OBJECT, "Name",
                                               SL_DB_ANY, N);
         }},
        {"mode 256: no (name, value) pair",
         [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_FILTER, N); }},
        {"mode 256: parameter \"Name\" without a value",
         [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_FILTER, "Name", N); }},
        {"\"Device.IP.\" mode 256: no (name, value) pair",
         [&](ObjList* l, char* i) {
             return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_FILTER, "Name", SL_DB_ANY, "Device.IP.",
                                               SL_DB_MODE_FILTER, N);
         }},
        {"mode 0: not a read mode", [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, P, 0u, N); }},
        {"mode 260: not a read mode",
         [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_FILTER | SL_DB_MODE_OBJECT, "Name", SL_DB_ANY, N); }},
        {"no object path",
         [&](ObjList* l, char* i) { return pravex::slotGetValueFromDb(l, i, N, SL_DB_MODE_OBJECT, N); }},
        {"no information buffer",
         [&](ObjList* l, char*) { return pravex::slotGetValueFromDb(l, nullptr, P, SL_DB_MODE_OBJECT, N); }},
        {"information buffer not zeroed (byte 259)",
         [&](ObjList* l, char* i) {
             // One stray byte at the very end, index 260 - 1 = 259, shows that the check reaches
             // the end of the buffer.
             i[SL_DB_INFO_SIZE - 1] = 'x';
             return pravex::slotGetValueFromDb(l, i, P, SL_DB_MODE_OBJECT, N);
         }},
        {"no object list",
         [&](ObjList*, char* i) { return pravex::slotGetValueFromDb(nullptr, i, P, SL_DB_MODE_OBJECT, N); }},
    };
    // Each case gets a fresh zeroed buffer because one of them dirties it. The list needs no
    // emptying, since refused calls add nothing, and the record is cleared so that the size of 1
    // holds for the next case.
    for (const auto& c : cases) {
        char buf[SL_DB_INFO_SIZE] = {};
        EXPECT_NE(c.read(list, buf), 0) << c.what;
        EXPECT_TRUE(dump(list).empty()) << c.what;
        ASSERT_EQ(host.unexpectedSlots.size(), 1u) << c.what;
        EXPECT_NE(host.unexpectedSlots[0].find(c.what), std::string::npos) << host.unexpectedSlots[0];
        EXPECT_EQ(host.unexpectedSlots[0].rfind("slot 5: ", 0), 0u) << host.unexpectedSlots[0];
        host.unexpectedSlots.clear();
    }
}

// Fetch objects go in with a name and id 0; the slot gives them their schema id and parameters and
// puts what lies below an object directly after it.
TEST_F(Slot5, FetchFillsNameOnlyObjectsWithWhatLiesBelow)
{
    varn_addObjList(list, "Device.IP.Interface.1.", 0, 0, VARN_OBJ_FETCH, 0);
    varn_addObjList(list, "Device.IP.Interface.2.", 0, 0, VARN_OBJ_FETCH, 0);
    char inf[SL_DB_INFO_SIZE] = {};
    pravex::slotGetDbObjects(&list, inf);
    std::vector<Obj> got = dump(list);
    EXPECT_EQ(namesOf(got), (std::vector<std::string>{"Device.IP.Interface.1.", "Device.IP.Interface.1.IPv4Address.1",
                                                      "Device.IP.Interface.2."}));
    EXPECT_EQ(got[0].id, 11);
    EXPECT_EQ(got[1].id, 33);
    char out[128] = "";
    // The second argument selects the object id and the third counts within that id: the second 11
    // is Interface.2., although it is third in the list.
    EXPECT_EQ(varn_getValue(list, 11, 2, 18, out), 0);
    EXPECT_STREQ(out, "eth1");
}

// A missing buffer and one with a nonzero byte are refused alike. The fetch object stays in the
// list without parameters, so the same list serves both rounds.
TEST_F(Slot5, FetchWithoutItsZeroedInformationBufferIsUnexpected)
{
    varn_addObjList(list, "Device.IP.Interface.2.", 0, 0, VARN_OBJ_FETCH, 0);
    char used[SL_DB_INFO_SIZE] = {};
    used[100] = 1;
    for (char* inf : {static_cast<char*>(nullptr), used}) {
        EXPECT_NE(pravex::slotGetDbObjects(&list, inf), 0);
        EXPECT_EQ(varn_paramCount(&VARN_OBJ_OF(list->xLink.pxNext)->xParamAnchor), 0u) << "nothing fetched";
        ASSERT_EQ(host.unexpectedSlots.size(), 1u);
        EXPECT_EQ(host.unexpectedSlots[0].rfind("slot 0: ", 0), 0u) << host.unexpectedSlots[0];
        host.unexpectedSlots.clear();
    }
}

}  // namespace
