// The reader: every quoting and escaping form, comments and separators, lists, reopened and
// anonymous sections, section references, and each malformed form with its line.
#include <gtest/gtest.h>

#include "qvuci.h"
#include "uci_test_util.h"

namespace {

// One input text and the exact string that uci_test::dump must give for it. The what field takes
// no part in the check; it labels the row when an expectation fails.
struct ReadCase {
    const char* what;
    const char* text;
    const char* expected;  // dump of the model
};

// The texts are ordinary C strings with doubled backslashes, while nearly all expected dumps are
// raw strings whose backslashes are JSON escapes. In the double quotes row the parser sees
// x\"y\\z\$w, stores x"y\z$w, and the dump shows x\"y\\z$w. The UTF-8 row needs \x escapes on both
// sides, so its dump is not raw. Options stand in the order they were first set: when 'lan' is
// reopened, a changes from 1 to 3 but stays ahead of b.
const ReadCase kReadCases[] = {
    {"single quotes", "config interface 'lan'\n\toption proto 'static'\n",
     R"([{"type":"interface","name":"lan","options":{"proto":"static"}}])"},
    {"unquoted words", "config interface lan\noption proto static\n",
     R"([{"type":"interface","name":"lan","options":{"proto":"static"}}])"},
    {"double quotes with escapes", "config a 'b'\noption v \"x\\\"y\\\\z\\$w\"\n",
     R"([{"type":"a","name":"b","options":{"v":"x\"y\\z$w"}}])"},
    {"single quotes keep backslashes and double quotes", "config a 'b'\noption v 'a\\b\"c'\n",
     R"([{"type":"a","name":"b","options":{"v":"a\\b\"c"}}])"},
    {"unquoted backslash escapes", "config a 'b'\noption v x\\ y\\'z\\#\n",
     R"([{"type":"a","name":"b","options":{"v":"x y'z#"}}])"},
    {"adjacent pieces join", "config a 'b'\noption v 'a'\\''b'\noption w 'x'\"y\"z\n",
     R"([{"type":"a","name":"b","options":{"v":"a'b","w":"xyz"}}])"},
    {"continuation line unquoted", "config a 'b'\noption v abc\\\ndef\noption w 'x'\n",
     R"([{"type":"a","name":"b","options":{"v":"abcdef","w":"x"}}])"},
    {"continuation between words", "config a 'b'\noption \\\n v '1'\n",
     R"([{"type":"a","name":"b","options":{"v":"1"}}])"},
    {"continuation inside double quotes", "config a 'b'\noption v \"ab\\\ncd\"\n",
     R"([{"type":"a","name":"b","options":{"v":"abcd"}}])"},
    {"multi-line single quotes", "config a 'b'\noption v 'line1\nline2'\noption w '2'\n",
     R"([{"type":"a","name":"b","options":{"v":"line1\nline2","w":"2"}}])"},
    {"multi-line double quotes", "config a 'b'\noption v \"l1\nl2\"\n",
     R"([{"type":"a","name":"b","options":{"v":"l1\nl2"}}])"},
    {"empty value", "config a 'b'\noption v ''\noption w \"\"\n",
     R"([{"type":"a","name":"b","options":{"v":"","w":""}}])"},
    {"blanks and tabs inside quotes", "config a 'b'\noption v '  a\tb  '\n",
     R"([{"type":"a","name":"b","options":{"v":"  a\tb  "}}])"},
    {"comment lines and trailing comments", "# head\n\n  # indented\nconfig a 'b' # after\n\toption v 'x' #c\n#end",
     R"([{"type":"a","name":"b","options":{"v":"x"}}])"},
    {"# and ; inside quotes are text", "config a 'b'\noption v 'x#y;z'\noption w \"p;q#r\"\n",
     R"([{"type":"a","name":"b","options":{"v":"x#y;z","w":"p;q#r"}}])"},
    {"# ends an unquoted word", "config a 'b'\noption v ab#cd\n",
     R"([{"type":"a","name":"b","options":{"v":"ab"}}])"},
    {"; separates statements", "config a 'b'; option c 'd';option e f\n",
     R"([{"type":"a","name":"b","options":{"c":"d","e":"f"}}])"},
    {"; ends an unquoted word", "config a b;option c d;\n",
     R"([{"type":"a","name":"b","options":{"c":"d"}}])"},
    {"option then list makes a list", "config a 'b'\noption dns '1'\nlist dns '2'\nlist dns '3'\n",
     R"([{"type":"a","name":"b","options":{"dns":["1","2","3"]}}])"},
    {"list then option replaces it", "config a 'b'\nlist dns '1'\nlist dns '2'\noption dns '3'\n",
     R"([{"type":"a","name":"b","options":{"dns":"3"}}])"},
    {"a later option wins", "config a 'b'\noption v '1'\noption v '2'\n",
     R"([{"type":"a","name":"b","options":{"v":"2"}}])"},
    {"repeated config reopens the section",
     "config interface 'lan'\noption a '1'\nconfig interface 'wan'\nconfig interface 'lan'\noption b '2'\noption a '3'\n",
     R"([{"type":"interface","name":"lan","options":{"a":"3","b":"2"}},{"type":"interface","name":"wan","options":{}}])"},
    {"anonymous sections", "config dnsmasq\noption x '1'\nconfig dnsmasq\noption x '2'\nconfig dnsmasq ''\n",
     R"([{"type":"dnsmasq","name":"","options":{"x":"1"}},{"type":"dnsmasq","name":"","options":{"x":"2"}},{"type":"dnsmasq","name":"","options":{}}])"},
    {"package line", "package network\n\nconfig a 'b'\n", R"([{"type":"a","name":"b","options":{}}])"},
    {"type with a hyphen", "config atm-bridge 'atm0'\noption unit '0'\n",
     R"([{"type":"atm-bridge","name":"atm0","options":{"unit":"0"}}])"},
    {"CRLF line ends", "config a 'b'\r\n\toption v 'x'\r\n", R"([{"type":"a","name":"b","options":{"v":"x"}}])"},
    {"UTF-8 values", "config a 'b'\noption v 'h\xc3\xa9llo \xe2\x82\xac'\noption w caf\xc3\xa9\n",
     "[{\"type\":\"a\",\"name\":\"b\",\"options\":{\"v\":\"h\xc3\xa9llo \xe2\x82\xac\",\"w\":\"caf\xc3\xa9\"}}]"},
    {"no final line end", "config a 'b'\noption v 'x'", R"([{"type":"a","name":"b","options":{"v":"x"}}])"},
    {"empty file", "", "[]"},
    {"only comments and blanks", "# nothing\n\n   \n\t# here\n", "[]"},
};

// Holds no state of its own. gtest builds a new instance for each row, so no package carries over
// from one row to the next.
class Reader : public ::testing::TestWithParam<ReadCase> {};

// Runs once per row of kReadCases and compares the whole dump, so an extra section, a lost option
// or a changed order fails as surely as a wrong value.
TEST_P(Reader, ReadsTheModel)
{
    const ReadCase& c = GetParam();
    qvuci::Package pkg;
    qvuci::Error err;
    // ASSERT ends the row here, because comparing the model after a failed parse would only add a
    // second failure that hides the parser's own message.
    ASSERT_TRUE(qvuci::parse(c.text, "network", pkg, err)) << c.what << ": " << err.text();
    EXPECT_EQ(uci_test::dump(pkg), c.expected) << c.what;
    // Nearly all rows have no package line, so the name has to come from the argument. The row
    // that has one names the same package.
    EXPECT_EQ(pkg.name, "network");
}

// gtest names the rows by their position, as in Cases/Reader.ReadsTheModel/0, so inserting a row
// renumbers those after it. A filter that picks one row by number must then be changed.
INSTANTIATE_TEST_SUITE_P(Cases, Reader, ::testing::ValuesIn(kReadCases));

// One malformed text and the line, counted from 1, that the error must carry.
struct BadCase {
    const char* what;
    const char* text;
    int line;
};

const BadCase kBadCases[] = {
    {"unknown keyword", "config a 'b'\noption v '1'\nopton w '2'\n", 3},
    {"option before any section", "option v '1'\n", 1},
    {"list before any section", "\n\nlist v '1'\n", 3},
    {"option without a value", "config a 'b'\noption v\n", 2},
    {"option with three words", "config a 'b'\noption v '1' '2'\n", 2},
    {"list without a value", "config a 'b'\nlist v\n", 2},
    {"config without a type", "config\n", 1},
    {"config with three words", "config a 'b' 'c'\n", 1},
    {"section name with a hyphen", "config interface 'la-n'\n", 1},
    {"section name with a dot", "config interface 'a.b'\n", 1},
    {"section name leaving the folder", "config interface '../x'\n", 1},
    {"invalid section type", "config 'in terface' 'lan'\n", 1},
    {"invalid option name", "config a 'b'\n\n\toption 'a.b' 'x'\n", 3},
    {"empty option name", "config a 'b'\noption '' 'x'\n", 2},
    {"unterminated single quote", "config a 'b'\noption v 'abc\nmore\n", 2},
    {"unterminated double quote", "config a 'b'\n\n\noption v \"abc\n", 4},
    {"backslash at the end", "config a 'b'\noption v abc\\", 2},
    {"same name with another type", "config interface 'lan'\nconfig device 'x'\nconfig device 'lan'\n", 3},
    {"package after a section", "config a 'b'\npackage network\n", 2},
    {"package of another name", "package dhcp\n", 1},
    {"package name leaving the folder", "package '../../etc/passwd'\n", 1},
    {"error after a multi-line value", "config a 'b'\noption v 'x\ny\nz'\nbogus\n", 5},
    {"error on a statement after ;", "config a 'b'\noption v 'x'; bogus 'y'\n", 2},
};

// TestWithParam takes a single parameter type, so the malformed rows need a fixture apart from
// Reader.
class BadReader : public ::testing::TestWithParam<BadCase> {};

// Checks that a failure gives a line and a message, and that the caller's package is left alone
// even when valid statements came before the bad one.
TEST_P(BadReader, FailsTheWholeFileWithItsLine)
{
    const BadCase& c = GetParam();
    qvuci::Package pkg;
    pkg.name = "untouched";
    // The package starts with content that no row contains. A parser that cleared its output
    // first, or added sections as it read them, would change this and be caught by the checks at
    // the end.
    pkg.sections.push_back(qvuci::Section{"keep", "me", {}});
    qvuci::Error err;
    EXPECT_FALSE(qvuci::parse(c.text, "network", pkg, err)) << c.what;
    EXPECT_EQ(err.line, c.line) << c.what << ": " << err.text();
    EXPECT_FALSE(err.message.empty());
    // Never a partial load: the output is as it was.
    EXPECT_EQ(pkg.name, "untouched");
    EXPECT_EQ(uci_test::dump(pkg), R"([{"type":"keep","name":"me","options":{}}])");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadReader, ::testing::ValuesIn(kBadCases));

TEST(ReaderPackage, TakesTheNameFromThePackageLineWhenNoneIsExpected)
{
    qvuci::Package pkg;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::parse("package dhcp\nconfig a 'b'\n", "", pkg, err));
    EXPECT_EQ(pkg.name, "dhcp");
}

struct RefCase {
    const char* ref;
    long index;  // index into the sections below, or kNoSection / kBadRef
};

// The two results are kept apart: kNone is for a well-formed reference that matches no section,
// kBad for text that is not a reference at all.
constexpr long kNone = qvuci::Package::kNoSection;
constexpr long kBad = qvuci::Package::kBadRef;

// An index counts sections of one type, but the result is the position among all sections. The
// interfaces stand at 0, 2 and 3, so @interface[1] gives 2. Negative indexes count from the end:
// -1 gives 3, -3 gives 0, and -4 runs past the first one and gives kNone. A type may hold a
// hyphen, so @atm-bridge[0] is valid, while a blank in a type or a name makes the reference bad.
const RefCase kRefCases[] = {
    {"lan", 0},
    {"wan", 3},
    {"missing", kNone},
    {"@interface[0]", 0},
    {"@interface[1]", 2},
    {"@interface[2]", 3},
    {"@interface[3]", kNone},
    {"@interface[-1]", 3},
    {"@interface[-3]", 0},
    {"@interface[-4]", kNone},
    {"@dnsmasq[0]", 1},
    {"@dnsmasq[-1]", 1},
    {"@dnsmasq[1]", kNone},
    {"@atm-bridge[0]", 4},
    {"@nosuch[0]", kNone},
    {"@interface", kBad},
    {"@interface[]", kBad},
    {"@interface[x]", kBad},
    {"@interface[-]", kBad},
    {"@interface[1", kBad},
    {"@[0]", kBad},
    {"@inter face[0]", kBad},
    {"la n", kBad},
    {"../lan", kBad},
    {"", kBad},
};

class SectionRef : public ::testing::TestWithParam<RefCase> {};

// Parses the same five sections for each row and looks up one reference in them.
TEST_P(SectionRef, FindsTheSection)
{
    // The order of these lines fixes the numbers in kRefCases, so a section added or moved here
    // means new indexes there. The sections at 1 and 2 have no name and can be reached only by
    // type and index.
    static const char* kText =
        "config interface 'lan'\n"
        "config dnsmasq\n"
        "config interface\n"
        "config interface 'wan'\n"
        "config atm-bridge 'atm0'\n";
    qvuci::Package pkg;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::parse(kText, "network", pkg, err)) << err.text();
    EXPECT_EQ(pkg.sectionIndex(GetParam().ref), GetParam().index) << GetParam().ref;
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionRef, ::testing::ValuesIn(kRefCases));

// The three checks differ on the hyphen: section and option names refuse it, while types and
// package names take it.
TEST(Names, AcceptOnlyWhatTheFileCanHold)
{
    EXPECT_TRUE(qvuci::validName("wan_1"));
    EXPECT_FALSE(qvuci::validName("bonding-x"));
    EXPECT_FALSE(qvuci::validName(""));
    EXPECT_TRUE(qvuci::validType("atm-bridge"));
    EXPECT_FALSE(qvuci::validType("a b"));
    // A package name becomes a file name under the configuration directory, so separators, dot
    // names and the empty name must be refused. The last entry makes sure that a trailing line end
    // is not overlooked.
    for (const char* bad : {"", ".", "..", "../network", "a/b", "/etc/passwd", "net work", "network\n"})
        EXPECT_FALSE(qvuci::validPackageName(bad)) << bad;
    // Each character here is allowed, so only the length of 65 can be the reason for the refusal.
    EXPECT_FALSE(qvuci::validPackageName(std::string(65, 'a')));
    EXPECT_TRUE(qvuci::validPackageName("network"));
    EXPECT_TRUE(qvuci::validPackageName("firewall-user"));
}

}  // namespace
