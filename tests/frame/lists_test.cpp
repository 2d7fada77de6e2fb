// Object, parameter and configuration lists as the library builds and releases them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sl_lists.h"
#include "sl_log.h"

namespace {

// Collects the object names in list order. The callback returns true to go on to the next object.
std::vector<std::string> names(ObjList* list)
{
    std::vector<std::string> out;
    sl_forEachObj(list, [&](ObjList* o) {
        out.push_back(o->sObjName);
        return true;
    });
    return out;
}

// Checks each test for leaks: the number of live list blocks must be the same after the body as
// before it. Guards declared in a body release their lists when it ends, which is before TearDown
// counts; a list held by a plain pointer must be released by the test itself.
class Lists : public ::testing::Test {
protected:
    void SetUp() override { live = varn_liveBlocks(); }
    void TearDown() override { EXPECT_EQ(varn_liveBlocks(), live); }
    long live = 0;
};

TEST_F(Lists, NewHeadsAreEmptyAndReleaseCompletely)
{
    ObjList* o = VARN_CREATE_OBJ();
    ParamList* p = VARN_CREATE_PARAM();
    UciConfigList* c = VARN_CREATE_CONFIG();
    ASSERT_TRUE(o && p && c);
    EXPECT_TRUE(names(o).empty());
    // The lists are circular, so an empty one is a head whose next link points back to itself, not
    // to null.
    EXPECT_EQ(o->xLink.pxNext, &o->xLink);
    EXPECT_EQ(p->xLink.pxNext, &p->xLink);
    EXPECT_EQ(c->xAnchor.pxNext, &c->xAnchor);
    // Gives the configuration list an entry, so that varn_delConf has more than the head to
    // release; a block it missed would show in TearDown.
    EXPECT_NE(varn_addUCIConfigData(c), nullptr);
    // Mode 3 releases the head along with the contents, so the pointer is dead afterwards.
    varn_delObj(o, 4, 3);
    varn_delParam(p, 4);
    varn_delConf(c);
}

std::vector<std::pair<int, std::string>> g_syslog;

// Stands in for syslog and keeps each message, already formatted, with its priority. The text has
// to be formatted here because the argument list is valid only during the call.
void sink(int priority, const char* fmt, va_list ap)
{
    char buf[512];
    vsnprintf(buf, sizeof buf, fmt, ap);
    g_syslog.emplace_back(priority, buf);
}

TEST_F(Lists, AConstructorWhoseAllocationFailsSaysSoUnderItsOwnName)
{
    // The three constructors return different types, so each is wrapped in a function that
    // releases what it made and reports only whether there was a list. The loop can then treat
    // them alike, and the successful pass leaves no blocks behind.
    struct {
        const char* name;
        std::function<bool()> madeOne;  // the constructor returned a list (released again)
    } const cases[] = {
        {"VARN_CREATE_OBJ",
         [] {
             ObjList* l = VARN_CREATE_OBJ();
             if (l != nullptr) varn_delObj(l, 4, 3);
             return l != nullptr;
         }},
        {"VARN_CREATE_PARAM",
         [] {
             ParamList* l = VARN_CREATE_PARAM();
             if (l != nullptr) varn_delParam(l, 4);
             return l != nullptr;
         }},
        {"VARN_CREATE_CONFIG",
         [] {
             UciConfigList* l = VARN_CREATE_CONFIG();
             if (l != nullptr) varn_delConf(l);
             return l != nullptr;
         }},
    };
    // The third seam receives what the library would send to syslog. The seam, the level and the
    // type are state of the library that outlives this test, which is why the last lines set them
    // again.
    sl_logSetSeams(nullptr, nullptr, sink);
    unlibquorvelLogLevel = 7;
    unlibquorvelLogType = SL_LOG_TYPE_SYSLOG;
    for (const auto& c : cases) {
        g_syslog.clear();
        // With 0 the very next list allocation fails, and -1 turns the failing off again. The
        // result is kept in a variable so that allocation works normally before anything is
        // checked.
        varn_failAfter(0);
        const bool made = c.madeOne();
        varn_failAfter(-1);
        EXPECT_FALSE(made) << c.name;
        // This has to stop the test on a wrong count, since the next lines read the first entry.
        ASSERT_EQ(g_syslog.size(), 1u) << c.name;
        EXPECT_EQ(g_syslog[0].first, 2) << c.name << ": CRITICAL";
        // The whole message has the form "libquorvel{VARN_CREATE_OBJ, 12}: malloc failed" and a
        // newline, where the number may vary. The checks therefore take it in three pieces: the
        // prefix, the text from the closing brace on, and what stands between them.
        const std::string prefix = std::string("libquorvel{") + c.name + ", ";
        const std::string& text = g_syslog[0].second;
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        const size_t end = text.find("}:");
        ASSERT_NE(end, std::string::npos) << text;
        EXPECT_EQ(text.substr(end), "}: malloc failed\n");
        // Finding no character outside 0 to 9 means that nothing but digits stands between the
        // prefix and the brace.
        EXPECT_EQ(text.substr(prefix.size(), end - prefix.size()).find_first_not_of("0123456789"), std::string::npos)
            << text;

        // The same constructor with allocation working again must succeed and stay silent, so the
        // message belongs to the failure alone.
        g_syslog.clear();
        EXPECT_TRUE(c.madeOne()) << c.name;
        EXPECT_TRUE(g_syslog.empty()) << c.name;
    }
    unlibquorvelLogLevel = 1;
    unlibquorvelLogType = 1;
    sl_logSetSeams(nullptr, nullptr, nullptr);
}

TEST_F(Lists, ObjectsAndValuesByIdAndInstanceInListOrder)
{
    SlObjListGuard g(VARN_CREATE_OBJ());
    ObjList* a = VARN_OBJECT_SET(g.p, "Device.IP.Interface.1.", 7, VARN_OBJ_ADD);
    ObjList* b = VARN_OBJECT_SET(g.p, "Device.IP.Interface.9.", 0, VARN_OBJ_MODIFY);
    ObjList* c = VARN_OBJECT_SET(g.p, "Device.IP.Interface.4.", 0, VARN_OBJ_DELETE);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->unSid, 7);
    EXPECT_EQ(a->unObjId, 0);  // the wrapper adds objects with id 0
    // All three objects share one id, so the lookups below can tell them apart only by their place
    // in the list. The instance numbers in the paths, 1, 9 and 4, deliberately disagree with that
    // order.
    a->unObjId = b->unObjId = c->unObjId = 11;
    ASSERT_NE(varn_addParamList(a, "Name", 18, "br-lan", 0), nullptr);
    ASSERT_NE(varn_addParamList(b, "Name", 18, "eth1", 0), nullptr);
    ASSERT_NE(varn_addParamList(c, "Name", 18, "eth2", 0), nullptr);
    // A parameter set by name carries id 0, so a lookup by id does not find it under the id its
    // name might have elsewhere.
    ParamList* byName = VARN_PARAM_SET(c, "Alias", "x");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->unParamId, 0);

    char out[128] = "";
    // Instance 0 reads the first match, just as instance 1 does.
    EXPECT_EQ(VARN_GET_VALUE(g.p, 11, 0, 18, out), 0);
    EXPECT_STREQ(out, "br-lan");
    EXPECT_EQ(VARN_GET_VALUE(g.p, 11, 2, 18, out), 0);
    EXPECT_STREQ(out, "eth1");  // the second in list order, not instance 2
    EXPECT_EQ(VARN_GET_VALUE(g.p, 11, 3, 18, out), 0);
    EXPECT_STREQ(out, "eth2");
    // The marker shows that a failed read leaves the caller's buffer alone. The three reads fail
    // for different reasons: a fourth object where there are three, an object id that is not in
    // the list, and a parameter id the object lacks.
    strcpy(out, "keep");
    EXPECT_NE(VARN_GET_VALUE(g.p, 11, 4, 18, out), 0);
    EXPECT_NE(VARN_GET_VALUE(g.p, 12, 1, 18, out), 0);
    EXPECT_NE(VARN_GET_VALUE(g.p, 11, 1, 17, out), 0);  // ids only: the name "Alias" with id 0 is not id 17
    EXPECT_STREQ(out, "keep");

    // Writing counts instances as reading does: instance 2 is the object with path number 9.
    EXPECT_EQ(VARN_SET_VALUE(g.p, 11, 2, 18, "eth9"), 0);
    EXPECT_EQ(VARN_GET_VALUE(g.p, 11, 2, 18, out), 0);
    EXPECT_STREQ(out, "eth9");
    EXPECT_NE(VARN_SET_VALUE(g.p, 11, 2, 99, "x"), 0);
}

TEST_F(Lists, ParameterOnlyListsKeepInsertionOrder)
{
    SlParamListGuard g(VARN_CREATE_PARAM());
    const char* keys[] = {"connname", "conn_ifname", "default_wan", "conntype"};
    // This setter returns a status, 0 for success, and not the new parameter as VARN_PARAM_SET
    // does.
    for (const char* k : keys) EXPECT_EQ(VARN_PARAM_ONLY_SET(g.p, k, "v"), 0);
    std::vector<std::string> got;
    sl_forEachParam(&g.p->xLink, [&](ParamList* p) {
        got.push_back(p->sParamName);
        return true;
    });
    EXPECT_EQ(got, std::vector<std::string>(std::begin(keys), std::end(keys)));
}

TEST_F(Lists, CopiesCarryEveryField)
{
    SlObjListGuard src(VARN_CREATE_OBJ());
    // Session id, object id, operation and flags all get different nonzero values, so a field that
    // is dropped or swapped in the copy shows up below.
    ObjList* o = varn_addObjList(src.p, "Device.PPP.Interface.2.", 3, 85, VARN_OBJ_ADD | VARN_OBJ_ACTIVATE, 0x400);
    varn_addParamList(o, "Username", 98, "user", VARN_PARAM_FILLED);
    varn_addObjList(src.p, "Device.PPP.Interface.3.", 0, 85, VARN_OBJ_MODIFY, 0);

    SlObjListGuard dst(VARN_CREATE_OBJ());
    ASSERT_EQ(varn_copyCompleteObjList(dst.p, 4, src.p), 0);
    // Copying appends: the whole list brings two objects, then the single object comes once more
    // behind them, which makes three names.
    ASSERT_EQ(varn_copyObjList(dst.p, 4, o), 0);
    EXPECT_EQ(names(dst.p), (std::vector<std::string>{"Device.PPP.Interface.2.", "Device.PPP.Interface.3.",
                                                      "Device.PPP.Interface.2."}));
    ObjList* c = VARN_OBJ_OF(VARN_FIRST_OBJ(dst.p));
    EXPECT_EQ(c->unSid, 3);
    EXPECT_EQ(c->unObjId, 85);
    EXPECT_EQ(c->unObjOper, VARN_OBJ_ADD | VARN_OBJ_ACTIVATE);
    EXPECT_EQ(c->unObjFlags, 0x400u);
    ParamList* p = VARN_PARAM_OF(c->xParamAnchor.pxNext);
    EXPECT_STREQ(p->sParamName, "Username");
    EXPECT_STREQ(p->sParamValue, "user");
    EXPECT_EQ(p->unParamId, 98);
    EXPECT_EQ(p->unParamFlags, VARN_PARAM_FILLED);

    SlParamListGuard pa(VARN_CREATE_PARAM()), pb(VARN_CREATE_PARAM());
    VARN_PARAM_ONLY_SET(pa.p, "a", "1");
    ASSERT_EQ(varn_copyParamList(pb.p, pa.p), 0);
    EXPECT_STREQ(VARN_PARAM_OF(pb.p->xLink.pxNext)->sParamValue, "1");
}

// The object a read takes is the one ended within its fields, whichever instance it is; a walk
// along the objects of an id and a read from the object it holds give the same values.
TEST_F(Lists, EachInstanceReadWithinItsField)
{
    // Each object with id 11 is preceded by one with id 12, so counting every object instead of
    // the matching ones would pick the wrong value.
    SlObjListGuard g(VARN_CREATE_OBJ());
    const char fill[] = {'a', 'b', 'c'};
    ParamList* values[3];
    for (int i = 0; i < 3; i++) {
        varn_addObjList(g.p, "Device.Ethernet.Link.1.", 0, 12, VARN_OBJ_MODIFY, 0);
        ObjList* o = varn_addObjList(g.p, "Device.IP.Interface.1.", 0, 11, VARN_OBJ_MODIFY, 0);
        values[i] = varn_addParamList(o, "Name", 18, "", 0);
    }
    const struct {
        uint32_t instance;
        int index;  // of the object read
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        // Every field is filled to its last byte again for each case, because the read of the
        // previous case has put a terminator into one of them.
        for (int i = 0; i < 3; i++) memset(values[i]->sParamValue, fill[i], sizeof values[i]->sParamValue);
        // One byte longer than the value field and filled with x, so a missing terminator or a
        // copy that runs too far changes the measured length. The length is taken with strnlen,
        // which stays inside the buffer even then.
        char out[129];
        memset(out, 'x', sizeof out);
        EXPECT_EQ(VARN_GET_VALUE(g.p, 11, c.instance, 18, out), 0) << c.instance;
        EXPECT_EQ(std::string(out, strnlen(out, sizeof out)), std::string(127, fill[c.index])) << c.instance;
        // The read ends the value in the list itself, not just in the copy: the last of the 128
        // bytes becomes the terminator and 127 characters remain.
        EXPECT_EQ(values[c.index]->sParamValue[127], '\0') << "instance " << c.instance << " ended in its field";
    }
    for (int i = 0; i < 3; i++) memset(values[i]->sParamValue, fill[i], sizeof values[i]->sParamValue);
    std::string walked;
    // Null starts the walk at the first object with the id, the object last returned continues it,
    // and null comes back after the last one.
    for (ObjList* o = sl_nextObjOf(g.p, 11, nullptr); o != nullptr; o = sl_nextObjOf(g.p, 11, o)) {
        char out[129];
        memset(out, 'x', sizeof out);
        sl_objValue(o, 18, out, sizeof out);
        EXPECT_EQ(strnlen(out, sizeof out), 127u);
        walked += out[0];
    }
    EXPECT_EQ(walked, "abc");
    char none[8] = "keep";
    // The objects with id 12 have no parameters. Here the buffer is emptied, whereas
    // VARN_GET_VALUE leaves it as it was when it finds nothing.
    sl_objValue(sl_nextObjOf(g.p, 12, nullptr), 18, none, sizeof none);
    EXPECT_STREQ(none, "") << "no such parameter";
    EXPECT_EQ(sl_nextObjOf(g.p, 99, nullptr), nullptr);
}

// A host may hand a name or value that fills its field without a terminator: every read of it
// ends within the field (the value is its first 127 characters), never in the bytes behind it.
TEST_F(Lists, FieldsWithoutTerminatorAreReadWithinThem)
{
    // Fills the name of the first object and the name and value of its first parameter to the last
    // byte, leaving no terminator in any of them. The list must already hold one object with one
    // parameter.
    auto unterminated = [](ObjList* list) {
        ObjList* o = VARN_OBJ_OF(VARN_FIRST_OBJ(list));
        memset(o->sObjName, 'n', sizeof o->sObjName);
        ParamList* p = VARN_PARAM_OF(o->xParamAnchor.pxNext);
        memset(p->sParamName, 'k', sizeof p->sParamName);
        memset(p->sParamValue, 'v', sizeof p->sParamValue);
        return p;
    };
    SlObjListGuard g(VARN_CREATE_OBJ());
    ObjList* o = varn_addObjList(g.p, "Device.IP.Interface.1.", 0, 11, VARN_OBJ_MODIFY, 0);
    varn_addParamList(o, "Name", 18, "eth1", 0);
    unterminated(g.p);
    // One byte more than a value can use, so that a read past the field shows.
    char out[129] = {0};
    EXPECT_EQ(VARN_GET_VALUE(g.p, 11, 1, 18, out), 0);
    EXPECT_EQ(std::string(out), std::string(127, 'v'));

    // Needed again because the read above has ended the value field in place.
    unterminated(g.p);
    std::string name, key, value;
    // The callbacks assign the fields as plain C strings, which run until a terminator. The walk
    // therefore has to end each field before it hands the object or parameter over.
    sl_forEachObj(g.p, [&](ObjList* obj) {
        name = obj->sObjName;
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* q) {
            key = q->sParamName;
            value = q->sParamValue;
            return true;
        });
        return true;
    });
    // One character less than the field holds, as the last byte goes to the terminator: 255 for
    // names and 127 for values.
    EXPECT_EQ(name, std::string(255, 'n'));
    EXPECT_EQ(key, std::string(255, 'k'));
    EXPECT_EQ(value, std::string(127, 'v'));

    // A list handed on whole is ended within its fields before it is copied.
    unterminated(g.p);
    sl_boundList(g.p);
    EXPECT_EQ(std::string(VARN_PARAM_OF(o->xParamAnchor.pxNext)->sParamValue), std::string(127, 'v'));
    SlParamListGuard params(VARN_CREATE_PARAM());
    VARN_PARAM_ONLY_SET(params.p, "conn_ifname", "eth1");
    ParamList* only = VARN_PARAM_OF(params.p->xLink.pxNext);
    memset(only->sParamValue, 'w', sizeof only->sParamValue);
    // Lists of parameters without an object have their own function for this, with the same
    // result.
    sl_boundParams(params.p);
    EXPECT_EQ(std::string(only->sParamValue), std::string(127, 'w'));
}

TEST_F(Lists, ModeTwoEmptiesAndKeepsTheHeadForRefilling)
{
    // Held by a plain pointer because the test releases the list itself, first its contents and
    // then the head.
    ObjList* req = VARN_CREATE_OBJ();
    for (const char* n : {"a.", "b.", "c."}) VARN_OBJECT_SET(req, n, 0, VARN_OBJ_ADD);
    SlObjListGuard err(VARN_CREATE_OBJ());
    VARN_OBJECT_SET(err.p, "error.", 0, VARN_OBJ_MODIFY);
    // Mode 2 releases the three objects but keeps the head valid, so whoever holds this pointer
    // can go on using the list. The copy below fills it again through the same head.
    varn_delObj(req, 4, 2);
    EXPECT_TRUE(names(req).empty());
    varn_copyCompleteObjList(req, 4, err.p);
    EXPECT_EQ(names(req), std::vector<std::string>{"error."});
    // Only mode 3 gives the head back as well; without this call TearDown would count blocks left
    // over.
    varn_delObj(req, 4, 3);
}

}  // namespace
