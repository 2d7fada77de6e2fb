// Connection kind from a request, address origin, and the merge of a request over database objects.
#include <cstring>

#include "qv_fixture.h"
#include "sl_proto.h"

namespace {

using qvtest::has;

// Builds requests as object lists and checks what the lookups make of them: connection kind, IPv4
// and PPP addressing words, and the data-model spelling of an address origin. The merge tests load
// host database objects, fetch those a request concerns into a sub-request with sl_getDBConfig,
// then write the request's values over them with sl_updateConfig. That order matters, because the
// second call works on the list the first one filled.
class Proto : public qvtest::Fixture {};

TEST_F(Proto, KindAndAddressingFromTheFirstDecisiveObject)
{
    // Rows mix several objects so that their order counts. In the first, IPv4Address.1 comes
    // before the DHCPv4 client and the answer is Static; with a client and no address object it is
    // DHCP. A link with a VLAN termination decides nothing, so both lookups give -1.
    struct Case {
        std::vector<pravex::RequestObject> objs;
        int connType;
        const char* ipv4;  // nullptr: -1
    } cases[] = {
        {{{"Device.IP.Interface.2.", 1, {}},
          {"Device.IP.Interface.2.IPv4Address.1.", 1, {}},
          {"Device.DHCPv4.Client.3.", 1, {}}},
         0,
         "Static"},
        {{{"Device.PPP.Interface.1.", 1, {}}, {"Device.IP.Interface.2.", 1, {}}}, 1, nullptr},
        {{{"Device.PPP.Interface.1.PPPoE.", 1, {}}, {"Device.IP.Interface.2.", 1, {}}}, 1, nullptr},
        {{{"Device.Ethernet.Link.1.", 1, {}}, {"Device.Ethernet.VLANTermination.1.", 1, {}}}, -1, nullptr},
        {{{"Device.Ethernet.Link.1.", 1, {}}, {"Device.DHCPv4.Client.3.", 1, {}}, {"Device.IP.Interface.2.", 1, {}}},
         0,
         "DHCP"},
        {{{"Device.Bridging.Bridge.1.Port.3.", 1, {}}, {"Device.IP.Interface.2.", 1, {}}}, 0, "Bridged"},
        {{{"Device.X_KOMBEX_COM_Auto.Client.1.", 1, {}}}, -1, "Auto"},
        {{}, -1, nullptr},
    };
    for (const Case& c : cases) {
        ObjList* l = list(c.objs);
        EXPECT_EQ(FN(sl_getConnType)(l), c.connType) << c.objs.size();
        // The marker text shows that a lookup returning -1 leaves the caller's buffer as it was.
        char out[128] = "untouched";
        EXPECT_EQ(FN(sl_getIPv4Proto)(l, out), c.ipv4 ? 0 : -1);
        EXPECT_STREQ(out, c.ipv4 ? c.ipv4 : "untouched");
    }
    char out[128] = "";
    // The list is null here, so PPPoE has to come out without any object to look at.
    EXPECT_EQ(FN(sl_getPppProto)(nullptr, 1, out), 0);
    EXPECT_STREQ(out, "PPPoE");
}

TEST_F(Proto, AddressOriginAsTheDataModelSpellsIt)
{
    // A null log means the log is not compared. The family match is case-sensitive: IPv4 turns
    // DHCP into DHCPv4, while ipv4 is reported as unknown and the output stays unwritten.
    struct Case {
        const char *origin, *family, *out, *log;
    } cases[] = {
        {"DHCP", "IPv4", "DHCPv4", nullptr},
        {"Static", "IPv4", "Static", nullptr},
        {"DHCP", "IPv6", "untouched", "IPv6 yet to be Implemented !!!"},
        {"DHCP", "ipv4", "untouched", "Unknown Address Familiy !!!"},
    };
    for (const Case& c : cases) {
        char out[128] = "untouched";
        std::string log = logOf([&] { FN(sl_getIpaddrOrigin)(c.origin, c.family, out); }, 3);
        EXPECT_STREQ(out, c.out) << c.origin << " " << c.family;
        if (c.log != nullptr) {
            EXPECT_TRUE(has(log, c.log)) << log;
        }
    }
}

// Interfaces 1, 2 and 10 are loaded together because 1 is a textual prefix of 10, which would
// expose a match on part of a path component.
class Merge : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        db("Device.IP.Interface.1.", {{"Name", "br-lan"}, {"Enable", "true"}});
        db("Device.IP.Interface.2.", {{"Name", "eth4"}, {"Enable", "true"}});
        db("Device.IP.Interface.2.IPv4Address.1.",
           {{"IPAddress", "10.0.0.2"}, {"SubnetMask", "255.0.0.0"}, {"AddressingType", "Static"}});
        db("Device.IP.Interface.10.", {{"Name", "eth10"}, {"Enable", "false"}});
        sub.pxObjList = list({});
    }
    // Both lists are circular, so a walk ends on returning to its anchor. Object names are
    // compared exactly, final dot included. The result points to the member last, so the next call
    // overwrites it.
    const pravex::DbParam* value(const char* obj, const char* param)
    {
        for (VarnLink* x = sub.pxObjList->xLink.pxNext; x != &sub.pxObjList->xLink; x = x->pxNext) {
            ObjList* o = VARN_OBJ_OF(x);
            if (strcmp(o->sObjName, obj) != 0) continue;
            for (VarnLink* y = o->xParamAnchor.pxNext; y != &o->xParamAnchor; y = y->pxNext)
                if (strcmp(VARN_PARAM_OF(y)->sParamName, param) == 0) {
                    last = {param, VARN_PARAM_OF(y)->unParamId, VARN_PARAM_OF(y)->sParamValue};
                    return &last;
                }
        }
        return nullptr;
    }
    // The marker keeps a missing parameter apart from one whose value is empty.
    std::string v(const char* obj, const char* param)
    {
        const pravex::DbParam* p = value(obj, param);
        return p ? p->value : "<missing>";
    }
    SlSubRequest sub{};
    pravex::DbParam last;
};

TEST_F(Merge, FetchesWholeObjectsAndLaysTheRequestOverThem)
{
    // The address object alone must also bring in its parent Interface.2, which the request never
    // names. Interface.1 is written without its final dot and still has to find the database
    // object.
    ObjList* req = list({{"Device.IP.Interface.2.IPv4Address.1.", 4, {{"IPAddress", "10.0.0.9"}}},
                         {"Device.IP.Interface.1", 4, {{"Name", "lan-new"}}},
                         {"Device.IP.Interface.10.", 4, {{"Enable", "true"}}}});
    // A parameter is matched by its id, whatever it is called.
    ObjList* first = VARN_OBJ_OF(req->xLink.pxNext);
    // The rename comes after the list is built, so the parameter still carries the id of IPAddress
    // and only its name is wrong.
    VarnLink* addr = first->xParamAnchor.pxNext;
    strcpy(VARN_PARAM_OF(addr)->sParamName, "Whatever");

    EXPECT_EQ(FN(sl_getDBConfig)(req, &sub), 0);
    std::vector<std::string> fetched = names(sub.pxObjList);
    ASSERT_EQ(fetched, (std::vector<std::string>{"Device.IP.Interface.2.", "Device.IP.Interface.2.IPv4Address.1",
                                                 "Device.IP.Interface.1.", "Device.IP.Interface.10."}));
    // Each request object names a single parameter, so more than three of them can only come from
    // the database side.
    for (VarnLink* x = sub.pxObjList->xLink.pxNext; x != &sub.pxObjList->xLink; x = x->pxNext)
        EXPECT_GT(varn_paramCount(&VARN_OBJ_OF(x)->xParamAnchor), 3u) << VARN_OBJ_OF(x)->sObjName;
    // Counted before the merge and compared after it, to show that the first fetched object did
    // not grow.
    uint32_t params = varn_paramCount(&VARN_OBJ_OF(sub.pxObjList->xLink.pxNext)->xParamAnchor);

    EXPECT_EQ(FN(sl_updateConfig)(req, &sub), 0);
    EXPECT_EQ(v("Device.IP.Interface.2.IPv4Address.1", "IPAddress"), "10.0.0.9");
    EXPECT_EQ(v("Device.IP.Interface.2.IPv4Address.1", "SubnetMask"), "255.0.0.0");
    EXPECT_EQ(v("Device.IP.Interface.1.", "Name"), "lan-new");
    // Interface.1 pairs on whole components only: Interface.10 keeps its name.
    EXPECT_EQ(v("Device.IP.Interface.10.", "Name"), "eth10");
    EXPECT_EQ(v("Device.IP.Interface.10.", "Enable"), "true");
    EXPECT_EQ(v("Device.IP.Interface.2.", "Name"), "eth4");
    // Values are overwritten, never added.
    EXPECT_EQ(varn_paramCount(&VARN_OBJ_OF(sub.pxObjList->xLink.pxNext)->xParamAnchor), params);
}

TEST_F(Merge, AnObjectThatCannotBeAddedStopsBeforeTheHostIsAsked)
{
    ObjList* req = list({{"Device.IP.Interface.2.", 4, {}}, {"Device.IP.Interface.1.", 4, {}}});
    int rc = 0;
    std::string log = logOf([&] {
        // One addition succeeds and the second fails, which is Interface.1. The request is built
        // beforehand so that it does not use up the count, and -1 switches the failure off again
        // for later code.
        varn_failAfter(1);
        rc = FN(sl_getDBConfig)(req, &sub);
        varn_failAfter(-1);
    }, 2);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(has(log, "VARN_OBJECT_SET failed for Device.IP.Interface.1.")) << log;
    // The first object stays, not filled by the host.
    ASSERT_EQ(names(sub.pxObjList), std::vector<std::string>{"Device.IP.Interface.2."});
    EXPECT_EQ(varn_paramCount(&VARN_OBJ_OF(sub.pxObjList->xLink.pxNext)->xParamAnchor), 0u);
}

// A request value the host hands without its end inside the field is read within the field (its
// first 127 characters, never what lies behind it); a password never reaches the log.
TEST_F(Merge, AValueWithoutItsEndIsReadWithinItsField)
{
    db("Device.PPP.Interface.1.", {{"Username", "user"}, {"Password", "old"}});
    struct {
        const char* param;
        const char* renamed;  // the request's name for it, when not its own
    } cases[] = {{"Password", nullptr}, {"Username", "PASSWORD"}, {"Username", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.param) + (c.renamed ? " as " + std::string(c.renamed) : ""));
        ObjList* req = list({{"Device.PPP.Interface.1.", 4, {{c.param, "x"}}}});
        // A new empty list for each round keeps values merged in an earlier round from satisfying
        // this one.
        sub.pxObjList = list({});
        ASSERT_EQ(FN(sl_getDBConfig)(req, &sub), 0);
        ParamList* rp = VARN_PARAM_OF(VARN_OBJ_OF(req->xLink.pxNext)->xParamAnchor.pxNext);
        if (c.renamed != nullptr) strcpy(rp->sParamName, c.renamed);
        // Filling the whole field leaves no terminator in it, so a plain string copy would run on
        // into the memory behind.
        memset(rp->sParamValue, 'q', sizeof rp->sParamValue);
        int rc = 0;
        std::string log = logOf([&] { rc = FN(sl_updateConfig)(req, &sub); });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(v("Device.PPP.Interface.1.", c.param), std::string(127, 'q'));
        // Eight characters in a row are enough to catch even a shortened copy of the value in the
        // log.
        EXPECT_FALSE(has(log, "qqqqqqqq")) << log;
    }
}

}  // namespace
