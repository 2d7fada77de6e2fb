// libuci's C interface as the direct UCI API uses it: lookups through uci_ptr, the package tree,
// and edits in a context agreeing with what the pending file and the commit make of them.
#include <gtest/gtest.h>

#include <uci.h>

#include <cstring>
#include <string>

#include "libucihelper.h"
#include "uci_test_util.h"

namespace {

const char* kNetwork =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\tlist dns '8.8.8.8'\n"
    "\tlist dns '1.1.1.1'\n"
    "\n"
    "config interface 'wan'\n"
    "\toption proto 'dhcp'\n"
    "\n"
    "config route\n"
    "\toption target '10.0.0.0'\n";

constexpr unsigned kDone = uci_ptr::UCI_LOOKUP_DONE;
constexpr unsigned kComplete = uci_ptr::UCI_LOOKUP_COMPLETE;
constexpr unsigned kExtended = uci_ptr::UCI_LOOKUP_EXTENDED;

// A context on the test's root, as the direct API opens one.
struct Ctx {
    explicit Ctx(const uci_test::TempRoot& root) : p(uci_alloc_context())
    {
        EXPECT_EQ(uci_set_confdir(p, (root.path + "/etc/config").c_str()), UCI_OK);
        EXPECT_EQ(uci_set_savedir(p, (root.path + "/tmp/.uci").c_str()), UCI_OK);
    }
    ~Ctx() { uci_free_context(p); }
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;
    // Looks path up (kept alive in text) into ptr.
    int lookup(const std::string& path, bool extended = true)
    {
        text = path;
        return uci_lookup_ptr(p, &ptr, text.data(), extended);
    }
    uci_context* p;
    std::string text;
    uci_ptr ptr{};
};

// The package as the interface shows it, walked with its macros.
std::string walk(uci_package* p)
{
    std::string out;
    uci_element* se;
    uci_foreach_element(&p->sections, se)
    {
        uci_section* s = uci_to_section(se);
        EXPECT_EQ(se->type, UCI_TYPE_SECTION);
        EXPECT_EQ(s->package, p);
        EXPECT_NE(se->name, nullptr);
        out += std::string(s->type) + (s->anonymous ? "" : " " + std::string(se->name)) + ":";
        uci_element* oe;
        uci_foreach_element(&s->options, oe)
        {
            uci_option* o = uci_to_option(oe);
            EXPECT_EQ(oe->type, UCI_TYPE_OPTION);
            EXPECT_EQ(o->section, s);
            out += std::string(" ") + oe->name + "=";
            if (o->type == UCI_TYPE_STRING) {
                out += std::string("'") + o->v.string + "'";
            } else {
                uci_element* v;
                out += "[";
                uci_foreach_element(&o->v.list, v)
                {
                    EXPECT_EQ(v->type, UCI_TYPE_ITEM);
                    out += std::string("'") + v->name + "'";
                }
                out += "]";
            }
        }
        out += "\n";
    }
    return out;
}

class LibUci : public ::testing::Test {
protected:
    void SetUp() override { root.write("etc/config/network", kNetwork); }
    uci_test::TempRoot root;
    uci_test::LogCapture log;
};

struct LookupCase {
    const char* path;
    int rc;
    unsigned flags;
    uci_type target;
    const char* last;  // the name of ptr.last; nullptr: none
    const char* get;   // what libucihelper_UCIGet answers
};

const LookupCase kLookups[] = {
    {"network", UCI_OK, kDone | kComplete, UCI_TYPE_PACKAGE, "network", "rc=-1"},
    {"network.lan", UCI_OK, kDone | kComplete, UCI_TYPE_SECTION, "lan", "interface"},
    {"network.lan.proto", UCI_OK, kDone | kComplete, UCI_TYPE_OPTION, "proto", "static"},
    {"network.lan.dns", UCI_OK, kDone | kComplete, UCI_TYPE_OPTION, "dns", "rc=-1"},
    {"network.guest", UCI_OK, kDone, UCI_TYPE_PACKAGE, "network", "rc=-1"},
    {"network.guest.proto", UCI_OK, kDone, UCI_TYPE_PACKAGE, "network", "rc=-1"},
    {"network.lan.mtu", UCI_OK, kDone, UCI_TYPE_SECTION, "lan", "rc=-1"},
    {"network.@interface[1]", UCI_OK, kDone | kComplete | kExtended, UCI_TYPE_SECTION, "wan", "interface"},
    {"network.@interface[0].proto", UCI_OK, kDone | kComplete | kExtended, UCI_TYPE_OPTION, "proto", "static"},
    {"network.@interface[-1].proto", UCI_OK, kDone | kComplete | kExtended, UCI_TYPE_OPTION, "proto", "dhcp"},
    {"network.@interface[-2]", UCI_OK, kDone | kComplete | kExtended, UCI_TYPE_SECTION, "lan", "interface"},
    {"network.@route[0].target", UCI_OK, kDone | kComplete | kExtended, UCI_TYPE_OPTION, "target", "10.0.0.0"},
    {"network.@interface[2]", UCI_OK, kDone | kExtended, UCI_TYPE_PACKAGE, "network", "rc=-1"},
    {"network.@interface[-3].proto", UCI_OK, kDone | kExtended, UCI_TYPE_PACKAGE, "network", "rc=-1"},
    {"network.@route[0].mtu", UCI_OK, kDone | kExtended, UCI_TYPE_SECTION, nullptr, "rc=-1"},
    {"network.lan.proto=x", UCI_OK, kDone | kComplete, UCI_TYPE_OPTION, "proto", "static"},
    {"nosuch.lan", UCI_ERR_NOTFOUND, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"network..proto", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"network.lan.proto.x", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"network.la-n", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"network.@interface", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"network.@interface[x]", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
    {"../config/network.lan", UCI_ERR_INVAL, 0, UCI_TYPE_UNSPEC, nullptr, "rc=-22"},
};

class LibUciLookup : public LibUci, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LibUciLookup, AnswersThroughFlagsAndTarget)
{
    const LookupCase& c = GetParam();
    Ctx ctx(root);
    ASSERT_EQ(ctx.lookup(c.path), c.rc);
    if (c.rc == UCI_OK) {
        const uci_ptr& ptr = ctx.ptr;
        EXPECT_EQ(static_cast<unsigned>(ptr.flags), c.flags);
        EXPECT_EQ(ptr.target, c.target);
        ASSERT_NE(ptr.last, nullptr);
        EXPECT_EQ(ptr.last->type, c.target);
        if (c.last != nullptr) {
            EXPECT_STREQ(ptr.last->name, c.last);
        }
        ASSERT_NE(ptr.p, nullptr);
        EXPECT_STREQ(ptr.package, "network");
        EXPECT_STREQ(ptr.p->e.name, "network");
        // The records agree with each other and with last.
        EXPECT_TRUE(ptr.s == nullptr || ptr.s->package == ptr.p);
        EXPECT_TRUE(ptr.o == nullptr || ptr.o->section == ptr.s);
        EXPECT_EQ(uci_to_section(ptr.last) == ptr.s, c.target == UCI_TYPE_SECTION);
        EXPECT_EQ(uci_to_option(ptr.last) == ptr.o, c.target == UCI_TYPE_OPTION);
        EXPECT_EQ(uci_to_package(ptr.last) == ptr.p, c.target == UCI_TYPE_PACKAGE);
    }
    char out[64];
    const int rc = libucihelper_UCIGet(c.path, sizeof out, out);
    EXPECT_EQ(rc == 0 ? std::string(out) : "rc=" + std::to_string(rc), c.get);
}

INSTANTIATE_TEST_SUITE_P(Cases, LibUciLookup, ::testing::ValuesIn(kLookups));

TEST_F(LibUci, LookupSplitsThePathInPlace)
{
    Ctx ctx(root);
    ASSERT_EQ(ctx.lookup("network.@interface[-1].proto=static"), UCI_OK);
    EXPECT_STREQ(ctx.ptr.package, "network");
    EXPECT_STREQ(ctx.ptr.section, "@interface[-1]");
    EXPECT_STREQ(ctx.ptr.option, "proto");
    EXPECT_STREQ(ctx.ptr.value, "static");
    EXPECT_GE(ctx.ptr.package, ctx.text.data());  // pointers into the caller's text
    EXPECT_LT(ctx.ptr.value, ctx.text.data() + ctx.text.size());
    ASSERT_EQ(ctx.lookup("network.lan"), UCI_OK);
    EXPECT_EQ(ctx.ptr.option, nullptr);
    EXPECT_EQ(ctx.ptr.value, nullptr);
    EXPECT_EQ(ctx.ptr.o, nullptr);
    // "@type[n]" only with the extended syntax.
    EXPECT_EQ(ctx.lookup("network.@interface[0]", false), UCI_ERR_INVAL);
    EXPECT_EQ(ctx.lookup("network.lan", false), UCI_OK);
}

TEST_F(LibUci, ThePackageTreeShowsTheFile)
{
    Ctx ctx(root);
    ASSERT_EQ(ctx.lookup("network"), UCI_OK);
    EXPECT_EQ(walk(ctx.ptr.p),
              "interface lan: proto='static' dns=['8.8.8.8''1.1.1.1']\n"
              "interface wan: proto='dhcp'\n"
              "route: target='10.0.0.0'\n");
    // The anonymous section carries a name of its own, never written to the file.
    ASSERT_EQ(ctx.lookup("network.@route[0]"), UCI_OK);
    EXPECT_TRUE(ctx.ptr.s->anonymous);
    EXPECT_STRNE(ctx.ptr.s->e.name, "");
    EXPECT_FALSE(ctx.ptr.p->e.name == nullptr);
}

// The context edits its tree in place and keeps each edit as a change; the tree, what a later
// context reads with the saved changes, and the committed file must all tell the same story, also
// where a deleted anonymous section shifts the "@type[n]" of the ones after it.
TEST_F(LibUci, EditsInTheContextAgreeWithThePendingFileAndTheCommit)
{
    root.write("etc/config/network", std::string(kNetwork) +
                                         "\nconfig route\n\toption target '10.1.0.0'\n"
                                         "\nconfig route\n\toption target '10.2.0.0'\n\tlist via 'a'\n");
    const char* edits[][2] = {
        {"set", "network.lan.mtu=1500"},           // a new option
        {"set", "network.lan.dns=9.9.9.9"},        // a list becomes a plain option
        {"set", "network.guest=interface"},        // a new named section
        {"set", "network.guest.proto=none"},
        {"set", "network.@route[1]=route6"},       // the type of an anonymous section
        {"delete", "network.@route[0]"},           // the routes after it move up
        {"set", "network.@route[0].metric=5"},     // what was @route[1] before
        {"delete", "network.@route[0].via=0"},     // the last element takes the list along
        {"delete", "network.wan.proto"},
        {"delete", "network.wan.nosuch"},          // absent: nothing recorded
    };
    Ctx a(root);
    for (const auto& e : edits) {
        ASSERT_EQ(a.lookup(e[1]), UCI_OK) << e[1];
        ASSERT_EQ(std::strcmp(e[0], "set") == 0 ? uci_set(a.p, &a.ptr) : uci_delete(a.p, &a.ptr), UCI_OK) << e[1];
    }
    const char* expected =
        "interface lan: proto='static' dns='9.9.9.9' mtu='1500'\n"
        "interface wan:\n"
        "route6: target='10.1.0.0'\n"
        "route: target='10.2.0.0' metric='5'\n"
        "interface guest: proto='none'\n";
    ASSERT_EQ(a.lookup("network"), UCI_OK);
    EXPECT_EQ(walk(a.ptr.p), expected);

    // Unsaved changes stay in the context; saved ones are seen by the next one.
    {
        Ctx b(root);
        ASSERT_EQ(b.lookup("network.guest"), UCI_OK);
        EXPECT_EQ(b.ptr.s, nullptr);
    }
    ASSERT_EQ(uci_save(a.p, a.ptr.p), UCI_OK);
    Ctx b(root);
    ASSERT_EQ(b.lookup("network"), UCI_OK);
    EXPECT_EQ(walk(b.ptr.p), expected);
    ASSERT_EQ(uci_commit(b.p, &b.ptr.p, false), UCI_OK);
    EXPECT_EQ(walk(b.ptr.p), expected) << "the context shows the package as committed";
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
    Ctx c(root);
    ASSERT_EQ(c.lookup("network"), UCI_OK);
    EXPECT_EQ(walk(c.ptr.p), expected);

    // A commit with overwrite writes the context's view as it stands.
    const std::string committed = root.read("etc/config/network");
    root.write("etc/config/network", "config interface 'other'\n");
    ASSERT_EQ(uci_commit(c.p, &c.ptr.p, true), UCI_OK);
    EXPECT_EQ(root.read("etc/config/network"), committed);
}

// The commit replays the context's changes onto the file as it is then (a change the file no
// longer fits is dropped, never holding the others back); afterwards the context shows what was
// written, another writer's sections included.
TEST_F(LibUci, ACommitShowsThePackageAsWritten)
{
    Ctx ctx(root);
    ASSERT_EQ(ctx.lookup("network.wan.mtu=1400"), UCI_OK);
    ASSERT_EQ(uci_set(ctx.p, &ctx.ptr), UCI_OK);
    ASSERT_EQ(ctx.lookup("network.lan.proto=dhcp"), UCI_OK);
    ASSERT_EQ(uci_set(ctx.p, &ctx.ptr), UCI_OK);
    root.write("etc/config/network", "config interface 'lan'\n\nconfig device 'other'\n");
    ASSERT_EQ(uci_commit(ctx.p, &ctx.ptr.p, false), UCI_OK);
    EXPECT_EQ(root.read("etc/config/network"), "config interface 'lan'\n\toption proto 'dhcp'\n\nconfig device 'other'\n");
    ASSERT_EQ(ctx.lookup("network"), UCI_OK);
    EXPECT_EQ(walk(ctx.ptr.p), "interface lan: proto='dhcp'\ndevice other:\n");
}

TEST_F(LibUci, RefusalsChangeNothing)
{
    Ctx ctx(root);
    struct Refusal {
        const char* path;
        bool del;
        int rc;
    } cases[] = {
        {"network.lan.proto", false, UCI_ERR_INVAL},           // no value
        {"network.lan.proto=a\nb", false, UCI_ERR_INVAL},      // a control character from outside
        {"network.lan=bad type", false, UCI_ERR_INVAL},
        {"network.guest.proto=x", false, UCI_ERR_NOTFOUND},    // no such section
        {"network.@interface[5]=interface", false, UCI_ERR_NOTFOUND},
        {"network", false, UCI_ERR_INVAL},
        {"network.lan=1", true, UCI_ERR_INVAL},                // an index never deletes a section
        {"network.lan.proto=0", true, UCI_ERR_INVAL},          // an index on a plain option
        {"network.lan.dns=x", true, UCI_ERR_INVAL},
        {"network", true, UCI_ERR_INVAL},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ctx.lookup(c.path), UCI_OK) << c.path;
        EXPECT_EQ(c.del ? uci_delete(ctx.p, &ctx.ptr) : uci_set(ctx.p, &ctx.ptr), c.rc) << c.path;
    }
    ASSERT_EQ(ctx.lookup("network"), UCI_OK);
    EXPECT_EQ(uci_save(ctx.p, ctx.ptr.p), UCI_OK);
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
    EXPECT_EQ(walk(ctx.ptr.p),
              "interface lan: proto='static' dns=['8.8.8.8''1.1.1.1']\n"
              "interface wan: proto='dhcp'\n"
              "route: target='10.0.0.0'\n");
    // A pointer of another context is refused.
    Ctx other(root);
    ASSERT_EQ(other.lookup("network.lan.proto=dhcp"), UCI_OK);
    EXPECT_EQ(uci_set(ctx.p, &other.ptr), UCI_ERR_INVAL);
    EXPECT_EQ(uci_unload(ctx.p, other.ptr.p), UCI_ERR_INVAL);
}

}  // namespace
