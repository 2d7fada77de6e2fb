// The direct UCI access API on the config folder under the root.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "libucihelper.h"
#include "qvuci.h"
#include "uci_test_util.h"

namespace {

// Runs the libucihelper calls against a temporary root and judges them by return code, by the
// files left below that root and by the captured log. Each test starts from two small packages,
// network and dhcp, which SetUp writes. A set or delete that changes something is recorded in a
// file of tmp/.uci named after its package, a get reads the package and that record together, and
// a commit folds the record into etc/config and removes it. Later tests take this path through
// awkward quoting, failing writes, foreign edits and a root that is too long. The last ones check
// the sanitizer, which edits its text in place.
const char* kNetwork =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\toption ipaddr '192.168.1.1'\n"
    "\tlist dns '8.8.8.8'\n"
    "\tlist dns '1.1.1.1'\n"
    "\tlist dns '9.9.9.9'\n"
    "\n"
    "config interface 'wan'\n"
    "\toption proto 'dhcp'\n";
const char* kDhcp = "config dnsmasq\n\toption domainneeded '1'\n";

class UciHelper : public ::testing::Test {
protected:
    // Googletest runs this before each test on a new fixture object, so a change one test leaves
    // pending is not seen by the next.
    void SetUp() override
    {
        root.write("etc/config/network", kNetwork);
        root.write("etc/config/dhcp", kDhcp);
    }
    // Folds the value and the return code into one string, so that a table can expect either: a
    // failure of -22 comes back as "rc=-22". The size is what the call is told, and it must not
    // exceed the 256 bytes of the buffer.
    std::string get(const char* path, int size = 64)
    {
        char out[256];
        // The fill keeps leftover stack bytes from posing as an answer: a call that returned 0
        // without writing its value and terminator would show up as '#' characters.
        memset(out, '#', sizeof out);
        int rc = libucihelper_UCIGet(path, size, out);
        return rc == 0 ? std::string(out) : "rc=" + std::to_string(rc);
    }
    uci_test::TempRoot root;
    uci_test::LogCapture log;
};

struct GetCase {
    const char* path;
    // Either the value or the "rc=" text that get() makes of a failure.
    const char* expected;
};

// Traced on kNetwork and kDhcp. An index counts the sections of one type from 0, and a negative
// one counts from the end: lan is interface 0 and wan is interface 1, so [-1] picks wan and its
// proto is dhcp. A path that ends at a section answers with the section's type. In these rows -1
// means that the package was read but the path gave no single value, and -22 that the package or
// the path itself was refused.
const GetCase kGetCases[] = {
    {"network.lan", "interface"},
    {"network.lan.proto", "static"},
    {"network.@interface[-1].proto", "dhcp"},
    {"network.@interface[0]", "interface"},
    {"dhcp.@dnsmasq[0].domainneeded", "1"},
    {"network.lan.dns", "rc=-1"},           // a list
    {"network.lan.mtu", "rc=-1"},           // absent option
    {"network.lan6", "rc=-1"},              // absent section
    {"network.lan6.proto", "rc=-1"},
    {"network", "rc=-1"},                   // another kind of element
    {"network.lan.proto=x", "static"},      // a value on the path is not looked at
    {"nosuch.lan", "rc=-22"},               // no package
    {"../config/network.lan", "rc=-22"},    // names that would leave the folder
    {"network.la-n", "rc=-22"},
    {"network.lan.a/b", "rc=-22"},
    {"network.lan.proto.x", "rc=-22"},
    {"network..proto", "rc=-22"},
    {"network.@interface[x].proto", "rc=-22"},
};

class UciHelperGet : public UciHelper, public ::testing::WithParamInterface<GetCase> {};

TEST_P(UciHelperGet, AnswersThePath) { EXPECT_EQ(get(GetParam().path), GetParam().expected) << GetParam().path; }

INSTANTIATE_TEST_SUITE_P(Cases, UciHelperGet, ::testing::ValuesIn(kGetCases));

// The size counts the terminator as well: "interface" has 9 characters, so 9 is too small and 10
// is just enough. A value that does not fit is refused, not cut short.
TEST_F(UciHelper, GetNeedsRoomForTheTerminator)
{
    EXPECT_EQ(get("network.lan.ipaddr", 11), "rc=-1");  // "192.168.1.1" is 11 characters
    EXPECT_EQ(get("network.lan.ipaddr", 12), "192.168.1.1");
    EXPECT_EQ(get("network.lan", 9), "rc=-1");
    EXPECT_EQ(get("network.lan", 10), "interface");
}

TEST_F(UciHelper, NullOrEmptyPathIsABadArgument)
{
    char out[16];
    EXPECT_EQ(libucihelper_UCIGet(nullptr, 16, out), -22);
    EXPECT_EQ(libucihelper_UCIGet("", 16, out), -22);
    EXPECT_EQ(libucihelper_UCIGet("network.lan", 16, nullptr), -22);
    EXPECT_EQ(libucihelper_UCIGet("network.lan", -1, out), -22);
    EXPECT_EQ(libucihelper_UCIGet("network.lan", 0, out), -1) << "no room is a value that does not fit";
    EXPECT_EQ(libucihelper_UCISet(nullptr), -22);
    EXPECT_EQ(libucihelper_UCISet(""), -22);
    EXPECT_EQ(libucihelper_UCIDelete(nullptr), -22);
    EXPECT_EQ(libucihelper_UCIDelete(""), -22);
    EXPECT_TRUE(log.contains("Improper argument\n"));
    // The log gathers lines for the whole test, so this has to come before the lookup of nosuch
    // below, which writes that very message with the same return code.
    EXPECT_FALSE(log.contains("Lookup failed"));
    EXPECT_EQ(libucihelper_UCIGet("nosuch.lan", 16, out), -22);
    EXPECT_TRUE(log.contains("Lookup failed\n"));
}

TEST_F(UciHelper, SetAndDeleteStayPendingUntilACommit)
{
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCISet("network.guest=interface"), 0);
    ASSERT_EQ(libucihelper_UCISet("network.guest.ipaddr=10.0.0.1"), 0);
    ASSERT_EQ(libucihelper_UCIDelete("network.wan"), 0);
    // The package file is still byte for byte the old one, since the four changes so far exist
    // only in the pending record.
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);
    EXPECT_EQ(get("network.lan.proto"), "dhcp");  // a later context sees the pending changes
    EXPECT_EQ(get("network.guest.ipaddr"), "10.0.0.1");
    EXPECT_EQ(get("network.wan"), "rc=-1");

    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    // The changed option keeps its place, wan is gone, and the new guest section stands at the end
    // of the file.
    EXPECT_EQ(root.read("etc/config/network"),
              "config interface 'lan'\n"
              "\toption proto 'dhcp'\n"
              "\toption ipaddr '192.168.1.1'\n"
              "\tlist dns '8.8.8.8'\n"
              "\tlist dns '1.1.1.1'\n"
              "\tlist dns '9.9.9.9'\n"
              "\n"
              "config interface 'guest'\n"
              "\toption ipaddr '10.0.0.1'\n");
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
}

TEST_F(UciHelper, DeleteWithAnIndexRemovesThatListElement)
{
    ASSERT_EQ(libucihelper_UCIDelete("network.lan.dns=1"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    const std::string after = root.read("etc/config/network");
    EXPECT_NE(after.find("\tlist dns '8.8.8.8'\n\tlist dns '9.9.9.9'\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("1.1.1.1"), std::string::npos);
}

TEST_F(UciHelper, DeleteWithAnIndexThatIsNoNumberDeletesNothing)
{
    EXPECT_EQ(libucihelper_UCIDelete("network.lan.dns=x"), -22);
    // Nothing after the "=" is refused like a letter is. It is taken neither as index 0 nor as a
    // request to drop the whole list.
    EXPECT_EQ(libucihelper_UCIDelete("network.lan.dns="), -22);
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
    EXPECT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);
}

// The wanted state already holds, so a missing option, a missing section and index 7 on a list of
// three all answer 0. An index on something that is not a list is an error instead, even index 0
// on an option that has a value.
TEST_F(UciHelper, DeleteOfWhatIsAbsentSucceeds)
{
    EXPECT_EQ(libucihelper_UCIDelete("network.lan.mtu"), 0);
    EXPECT_EQ(libucihelper_UCIDelete("network.nosuch"), 0);
    EXPECT_EQ(libucihelper_UCIDelete("network.lan.dns=7"), 0);
    EXPECT_EQ(libucihelper_UCIDelete("network.lan.proto=0"), -1);  // an index on a plain option
    EXPECT_EQ(libucihelper_UCIDelete("network.lan=1"), -1);        // an index never deletes a section
    EXPECT_EQ(get("network.lan.proto"), "static");
}

TEST_F(UciHelper, SetRefusesWhatTheFileCannotHold)
{
    EXPECT_EQ(libucihelper_UCISet("network.lan.proto"), -1);             // no value
    EXPECT_EQ(libucihelper_UCISet("network.lan.proto=a\nb"), -1);        // control character
    EXPECT_EQ(libucihelper_UCISet("network.nosuch.proto=static"), -1);   // no section
    EXPECT_EQ(libucihelper_UCISet("network.bonding-x=interface"), -22);  // a name the format refuses
    EXPECT_EQ(libucihelper_UCISet("network.lan=bad type"), -1);
    EXPECT_EQ(libucihelper_UCISet("../../etc/passwd.x.y=z"), -22);
    EXPECT_EQ(libucihelper_UCISet("network"), -1);
    // The refusals above must leave no trace, because a recorded bad change would be picked up by
    // the next commit.
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
    // Quotes, backslashes and blanks are plain text in a value.
    ASSERT_EQ(libucihelper_UCISet("network.lan.hostname=it's a \\ \"test\"; #1"), 0);
    // Read back before any commit, so it is the pending record that has to carry the quotes, the
    // backslash and the "#" unharmed.
    EXPECT_EQ(get("network.lan.hostname"), "it's a \\ \"test\"; #1");
}

TEST_F(UciHelper, CommitOfAllCommitsEveryPackage)
{
    // "allfoo" counts as all just like "ALL" and "aLl" do, and so do an empty name and null.
    for (const char* name : std::vector<const char*>{"ALL", "all", "allfoo", "aLl", "", nullptr}) {
        ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
        ASSERT_EQ(libucihelper_UCISet("dhcp.@dnsmasq[0].domainneeded=0"), 0);
        ASSERT_EQ(libucihelper_UCICommit(name), 0) << (name ? name : "null");
        EXPECT_NE(root.read("etc/config/network").find("option proto 'dhcp'"), std::string::npos);
        EXPECT_EQ(root.read("etc/config/dhcp"), "config dnsmasq\n\toption domainneeded '0'\n");
        // Puts the old contents back for the next name. Without this, the checks of a later round
        // would pass on what an earlier round had committed.
        root.write("etc/config/network", kNetwork);
        root.write("etc/config/dhcp", kDhcp);
    }
}

TEST_F(UciHelper, CommitOfOnePackageLeavesTheOthersPending)
{
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCISet("dhcp.@dnsmasq[0].domainneeded=0"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_NE(root.read("etc/config/network").find("option proto 'dhcp'"), std::string::npos);
    EXPECT_EQ(root.read("etc/config/dhcp"), kDhcp);
    EXPECT_TRUE(root.exists("tmp/.uci/dhcp"));
    // The file still says 1, so the 0 can only come from the record that the commit of network
    // left alone.
    EXPECT_EQ(get("dhcp.@dnsmasq[0].domainneeded"), "0");
}

TEST_F(UciHelper, CommitFailures)
{
    EXPECT_EQ(libucihelper_UCICommit("nosuch"), -22);
    EXPECT_EQ(libucihelper_UCICommit("../config/network"), -22);
    EXPECT_TRUE(log.contains("UCI Commit failed\n"));
    // This text does not parse as a package. A commit of all passes over such a file and still
    // answers 0, whereas a package that cannot be written makes it answer -1, as
    // CommitOfAllReportsAPackageItCouldNotCommit shows.
    root.write("etc/config/network", "bogus\n");
    ASSERT_EQ(libucihelper_UCISet("dhcp.@dnsmasq[0].domainneeded=0"), 0);
    EXPECT_EQ(libucihelper_UCICommit("all"), 0);  // the broken package is skipped, dhcp committed
    EXPECT_EQ(root.read("etc/config/dhcp"), "config dnsmasq\n\toption domainneeded '0'\n");
    EXPECT_EQ(root.read("etc/config/network"), "bogus\n");
}

TEST_F(UciHelper, CommitOfAllWithoutAConfigFolderFails)
{
    uci_test::TempRoot empty;  // names itself in QUORVEL_SYSROOT
    // SetUp filled the fixture's own root and not this one, so the folder is empty and rmdir can
    // remove it.
    rmdir((empty.path + "/etc/config").c_str());
    EXPECT_EQ(libucihelper_UCICommit("all"), -1);
    EXPECT_TRUE(log.contains("UCI not in order.\n"));
}

// A file the writer must give back whole: a value across lines, one with every character the
// format treats specially, a list and an anonymous section.
const char* kAwkward =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\toption multi 'first\n"
    "second'\n"
    "\toption odd 'it'\\''s \"q\" \\ # ; \ttab'\n"
    "\tlist dns '8.8.8.8'\n"
    "\tlist dns '1.1.1.1'\n"
    "\n"
    "config route\n"
    "\toption target '10.0.0.0'\n"
    "\toption note 'a;b # c'\n";

// The model a package file reads as.
std::string modelOf(const std::string& text)
{
    qvuci::Package p;
    qvuci::Error err;
    // A text that does not parse fails the test here but does not stop it, so the message carries
    // the text and the caller still gets a dump to compare.
    EXPECT_TRUE(qvuci::parse(text, "network", p, err)) << err.text() << "\n" << text;
    return uci_test::dump(p);
}

// Replaces the first match only. A pattern that is missing fails the test, since an unchanged
// expectation could otherwise hide a set that did nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(UciHelper, ASetAndACommitChangeOnlyTheOptionThatWasSet)
{
    root.write("etc/config/network", kAwkward);
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    // The expected file is the old text with one piece exchanged, so a change to any other byte,
    // such as a lost blank line or a different escape, fails the comparison.
    const std::string once = replaced(kAwkward, "option proto 'static'", "option proto 'dhcp'");
    EXPECT_EQ(root.read("etc/config/network"), once);
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
    EXPECT_EQ(get("network.lan.multi"), "first\nsecond");
    // In the file the apostrophe is written as '\'': the quote closes, an escaped quote follows
    // and a new quote opens. Reading joins the pieces into one value.
    EXPECT_EQ(get("network.lan.odd"), "it's \"q\" \\ # ; \ttab");

    ASSERT_EQ(libucihelper_UCISet("network.@route[0].target=10.1.0.0"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_EQ(root.read("etc/config/network"), replaced(once, "'10.0.0.0'", "'10.1.0.0'"));

    // Written in other forms (double quotes, escapes, bare words, comments, ";"), the file comes
    // back in the writer's form with the same values.
    const std::string other =
        "# the LAN\n"
        "config interface lan\n"
        "\toption proto static\n"
        "\toption multi \"first\n"
        "second\"\n"
        "\toption odd \"it's \\\"q\\\" \\\\ # ; \ttab\"\n"
        "\tlist dns 8.8.8.8; list dns '1.1.1.1'\n"
        "config route\n"
        "\toption target 10.0.0.0 # a comment\n"
        "\toption note a\\;b\\ \\#\\ c\n";
    // Shows first that both spellings hold the same values. Otherwise a difference found after the
    // commit could come from the test data and not from the writer.
    ASSERT_EQ(modelOf(other), modelOf(kAwkward));
    root.write("etc/config/network", other);
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_EQ(modelOf(root.read("etc/config/network")), modelOf(once));
}

TEST_F(UciHelper, AnIndexPastTheEndOfAListDeletesAndRecordsNothing)
{
    root.write("etc/config/network", "config interface 'lan'\n\tlist dns '8.8.8.8'\n");
    // With one element, 1 is the first index past the end. The last number, of 20 digits, exceeds
    // what 64 bits can hold and must not wrap round to an index that exists.
    for (const char* path : {"network.lan.dns=1", "network.lan.dns=5", "network.lan.dns=99999999999999999999"}) {
        EXPECT_EQ(libucihelper_UCIDelete(path), 0) << path;
        EXPECT_FALSE(root.exists("tmp/.uci/network")) << path;
    }
    ASSERT_EQ(libucihelper_UCIDelete("network.lan.dns=0"), 0);
    EXPECT_TRUE(root.exists("tmp/.uci/network"));
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    // Removing the last element leaves no list line behind, and the section stays.
    EXPECT_EQ(root.read("etc/config/network"), "config interface 'lan'\n");
}

// The commit's write fails for every user, root included, once the process may not grow a file.
struct NoFileGrowth {
    NoFileGrowth()
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process. When it is ignored, the write over the limit
        // returns an error instead, which is the failure these tests need.
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = old;
        // Lowers the soft limit and keeps the hard one, because a process without privileges may
        // raise its soft limit again but not its hard limit.
        none.rlim_cur = 0;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    ~NoFileGrowth()
    {
        // The limit goes back before the handler. In the other order, a write in between could
        // still hit the limit and end the process.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;
    struct rlimit old {};
    void (*oldHandler)(int) = nullptr;
};

TEST_F(UciHelper, AFailedCommitLeavesTheFileAndKeepsThePendingChanges)
{
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    const std::string pending = root.read("tmp/.uci/network");
    // An empty record would make the later comparison with pending hold even if nothing had been
    // kept.
    ASSERT_FALSE(pending.empty());
    {
        // Lives for this block only: the set further down has to write its record and needs the
        // old limit back.
        NoFileGrowth full;
        EXPECT_EQ(libucihelper_UCICommit("network"), -1);
    }
    EXPECT_TRUE(log.contains("UCI Commit failed\n"));
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);
    EXPECT_EQ(root.read("tmp/.uci/network"), pending);
    EXPECT_EQ(root.list("etc/config"), (std::vector<std::string>{"dhcp", "network"})) << "a temporary file is left";
    EXPECT_EQ(get("network.lan.proto"), "dhcp");

    // The next commit takes the kept change along with a new one.
    ASSERT_EQ(libucihelper_UCISet("network.wan.mtu=1400"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_NE(root.read("etc/config/network").find("\toption proto 'dhcp'\n"), std::string::npos);
    EXPECT_NE(root.read("etc/config/network").find("\toption mtu '1400'\n"), std::string::npos);
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
}

// Every other package commits (dhcp has nothing to write), and still the failure is told.
TEST_F(UciHelper, CommitOfAllReportsAPackageItCouldNotCommit)
{
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    {
        NoFileGrowth full;
        // dhcp has no pending change, so the -1 comes from network alone. The record survives, and
        // the same call succeeds once the limit is lifted.
        EXPECT_EQ(libucihelper_UCICommit("all"), -1);
    }
    EXPECT_TRUE(log.contains("UCI Commit failed\n"));
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);
    EXPECT_EQ(get("network.lan.proto"), "dhcp");
    EXPECT_EQ(libucihelper_UCICommit("all"), 0);
    EXPECT_NE(root.read("etc/config/network").find("\toption proto 'dhcp'\n"), std::string::npos);
}

// The change for wan has lost its section, while the one for lan still applies. The commit writes
// the second, answers 0 and drops the whole record, so the first is not tried again at every later
// commit.
TEST_F(UciHelper, AChangeThatCanNeverApplyHoldsNoOtherBack)
{
    ASSERT_EQ(libucihelper_UCISet("network.wan.mtu=1400"), 0);
    // Another writer drops the section before the change is committed.
    root.write("etc/config/network", "config interface 'lan'\n\toption proto 'static'\n");
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCICommit("network"), 0);
    EXPECT_EQ(root.read("etc/config/network"), "config interface 'lan'\n\toption proto 'dhcp'\n");
    EXPECT_FALSE(root.exists("tmp/.uci/network"));
}

// The folders always lie below the root: a root too long for them fails the call, never falling
// back on this machine's /etc/config.
TEST_F(UciHelper, ARootTooLongForTheFoldersFailsTheCall)
{
    // The folder need not exist, as it is the length of the path that must fail the call.
    const std::string longRoot = root.path + "/" + std::string(600, 'r');
    setenv("QUORVEL_SYSROOT", longRoot.c_str(), 1);
    EXPECT_EQ(get("network.lan"), "rc=-12");
    EXPECT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), -12);
    EXPECT_EQ(libucihelper_UCICommit("network"), -12);
    EXPECT_TRUE(log.contains("ENOMEM\n"));
    // The variable is read again by the next call, so the same process works at once with the
    // short root.
    setenv("QUORVEL_SYSROOT", root.path.c_str(), 1);
    EXPECT_EQ(get("network.lan.proto"), "static");
}

struct SanitizeCase {
    const char* in;
    const char* out;
    const char* dropped;  // the characters logged, in order
};

// Letters, digits, blanks and the punctuation of paths stay, here . @ [ ] = _ - : / and the
// backslash. Bytes are judged one at a time, so the two bytes of the accented letter are dropped
// and logged separately.
const SanitizeCase kSanitizeCases[] = {
    {"network.lan.ipaddr=1;2", "network.lan.ipaddr=12", ";"},
    {"network.@interface[0].proto", "network.@interface[0].proto", ""},
    {"a b-c.d/e:f=g_H\\I", "a b-c.d/e:f=g_H\\I", ""},
    {"x$(reboot)`id`|&>'\"", "xrebootid", "$()``|&>'\""},
    {"tab\there\nnl", "tabherenl", "\t\n"},
    {"caf\xc3\xa9", "caf", "\xc3\xa9"},
    {"", "", ""},
};

class Sanitize : public UciHelper, public ::testing::WithParamInterface<SanitizeCase> {};

TEST_P(Sanitize, KeepsOnlyPathCharacters)
{
    char buf[256];
    // The call gets no size and works in this buffer, so the case text has to fit with its
    // terminator.
    strcpy(buf, GetParam().in);
    libucihelper_sanitizeInput(buf);
    EXPECT_STREQ(buf, GetParam().out);
    std::string logged;
    for (const auto& l : log.lines()) {
        size_t p = l.find("Ignoring invalid character (");
        ASSERT_NE(p, std::string::npos) << l;
        EXPECT_NE(l.find(") in uci config\n"), std::string::npos) << l;
        // The searched text is 28 characters long, so p + 28 is the dropped character itself. For
        // "1;2" one line is logged and logged becomes ";".
        logged += l.substr(p + 28, 1);
    }
    EXPECT_EQ(logged, GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sanitize, ::testing::ValuesIn(kSanitizeCases));

TEST_F(UciHelper, SanitizeLeavesLongTextsAloneAndNeverShowsAPassword)
{
    // At 256 characters the text is left as it is, although every character in it is one that a
    // shorter text would lose.
    std::string longText(256, ';');
    std::string copy = longText;
    libucihelper_sanitizeInput(copy.data());
    EXPECT_EQ(copy, longText);
    libucihelper_sanitizeInput(nullptr);
    // Has to come before the password case, which adds lines to the same log.
    EXPECT_TRUE(log.lines().empty());

    char buf[64];
    strcpy(buf, "network.wan.password=a;b$c");
    libucihelper_sanitizeInput(buf);
    EXPECT_STREQ(buf, "network.wan.password=abc");
    ASSERT_EQ(log.lines().size(), 2u);
    // Two characters are dropped, so there are two lines, but the brackets are empty: the
    // character belongs to the password and would give part of it away.
    for (const auto& l : log.lines()) EXPECT_NE(l.find("Ignoring invalid character () in uci config\n"), std::string::npos) << l;
}

}  // namespace
