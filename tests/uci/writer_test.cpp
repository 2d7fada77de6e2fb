// The writer: its exact form, its refusals, and writer then reader giving back the same model.
#include <gtest/gtest.h>

#include <random>

#include "qvuci.h"
#include "uci_test_util.h"

namespace {

// These tests check that serialize turns a Package into one fixed text, that it refuses models the
// format has no form for, and that parse turns the text back into an equal model. Hand-written
// cases pin down exact bytes, while seeded random packages cover mixtures nobody would list by
// hand. Models are compared through uci_test::dump of both sides. Change lists make a similar trip
// through changeText and parseChanges, and the editing functions are checked for what they refuse
// and what they leave behind.
qvuci::Package sample()
{
    qvuci::Package p;
    p.name = "network";
    p.sections.push_back({"interface", "lan", {{"proto", false, {"static"}}, {"dns", true, {"8.8.8.8", "1.1.1.1"}}}});
    p.sections.push_back({"dnsmasq", "", {{"domain", false, {"it's"}}}});
    p.sections.push_back({"atm-bridge", "atm0", {}});
    return p;
}

TEST(Writer, WritesTheOneForm)
{
    std::string out;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::serialize(sample(), out, err)) << err.text();
    // A blank line stands between sections but not after the last. The quote in it's closes the
    // quoted run, adds an escaped quote and opens a new run, giving 'it'\''s'. An unnamed section
    // gets no name on its header line, and one without options is just its header.
    EXPECT_EQ(out,
              "config interface 'lan'\n"
              "\toption proto 'static'\n"
              "\tlist dns '8.8.8.8'\n"
              "\tlist dns '1.1.1.1'\n"
              "\n"
              "config dnsmasq\n"
              "\toption domain 'it'\\''s'\n"
              "\n"
              "config atm-bridge 'atm0'\n");
}

TEST(Writer, WritesAnEmptyPackageAsAnEmptyFile)
{
    // Starts non-empty to show that serialize replaces the caller's text instead of appending to
    // it.
    std::string out = "x";
    qvuci::Error err;
    ASSERT_TRUE(qvuci::serialize(qvuci::Package{"network", {}}, out, err));
    EXPECT_EQ(out, "");
}

struct Refusal {
    const char* what;
    qvuci::Package pkg;
};

TEST(Writer, RefusesWhatTheFormatCannotHold)
{
    // Each package breaks a single rule, so a refusal can be traced to that rule. A hyphen is
    // refused here in a section name, although the atm-bridge section of sample() shows that a
    // type may hold one.
    const std::vector<Refusal> cases = {
        {"section name with a hyphen", {"n", {{"interface", "bonding-M0", {}}}}},
        {"section name with a quote", {"n", {{"interface", "a'b", {}}}}},
        {"section name leaving the folder", {"n", {{"interface", "../x", {}}}}},
        {"section type with a blank", {"n", {{"inter face", "lan", {}}}}},
        {"empty type", {"n", {{"", "lan", {}}}}},
        {"option name with a dot", {"n", {{"interface", "lan", {{"a.b", false, {"1"}}}}}}},
        {"option name with a blank", {"n", {{"interface", "lan", {{"a b", false, {"1"}}}}}}},
        {"one name twice", {"n", {{"interface", "lan", {}}, {"device", "lan", {}}}}},
    };
    for (const auto& c : cases) {
        // A refused call must leave the caller's string untouched and still fill in the error
        // message.
        std::string out = "before";
        qvuci::Error err;
        EXPECT_FALSE(qvuci::serialize(c.pkg, out, err)) << c.what;
        EXPECT_EQ(out, "before") << c.what;
        EXPECT_FALSE(err.message.empty()) << c.what;
    }
}

// Whatever the reader can give, the writer writes back, single-quoted as it stands; only values
// set from outside are held to the control-character rule (the edits below).
TEST(Writer, WritesBackEveryValueTheReaderCanRead)
{
    struct Case {
        const char* what;
        std::vector<std::string> values;  // one: a plain option; more: a list
        const char* lines;                // the section's option lines
    };
    // The NUL value is built with an explicit length, since the plain constructor would stop at
    // the zero byte and give "a". Its expected text is null because a C string cannot carry that
    // byte, so this case is checked by the round trip alone.
    const std::vector<Case> cases = {
        {"value with a newline", {"a\nb"}, "\toption v 'a\nb'\n"},
        {"value with a newline and a quote", {"it's\nfine"}, "\toption v 'it'\\''s\nfine'\n"},
        {"value with a carriage return", {"a\rb"}, "\toption v 'a\rb'\n"},
        {"value with a control character", {"a\x01"}, "\toption v 'a\x01'\n"},
        {"value with DEL", {"a\x7f"}, "\toption v 'a\x7f'\n"},
        {"value with NUL", {std::string("a\0b", 3)}, nullptr},
        {"list element with a newline", {"ok", "x\ny"}, "\tlist v 'ok'\n\tlist v 'x\ny'\n"},
    };
    for (const auto& c : cases) {
        // The value count decides the form: one value makes a plain option, two make a list.
        qvuci::Package p{"network", {{"interface", "lan", {{"v", c.values.size() > 1, c.values}}}}};
        std::string out;
        qvuci::Error err;
        ASSERT_TRUE(qvuci::serialize(p, out, err)) << c.what << ": " << err.text();
        if (c.lines != nullptr) {
            EXPECT_EQ(out, "config interface 'lan'\n" + std::string(c.lines)) << c.what;
        }
        qvuci::Package back;
        ASSERT_TRUE(qvuci::parse(out, "network", back, err)) << c.what << ": " << err.text();
        EXPECT_EQ(uci_test::dump(back), uci_test::dump(p)) << c.what;
    }
}

TEST(Edits, NeverShowARefusedValueInTheirMessage)
{
    qvuci::Section s{"interface", "wan", {}};
    qvuci::Error err;
    // The trailing newline is what gets the value refused; without a refusal there would be no
    // message to inspect.
    ASSERT_FALSE(qvuci::setOption(s, "password", "s3cret\n", err));
    EXPECT_EQ(err.message.find("s3cret"), std::string::npos) << err.message;
    ASSERT_FALSE(qvuci::addListValue(s, "password", "s3cret\n", err));
    EXPECT_EQ(err.message.find("s3cret"), std::string::npos) << err.message;
}

TEST(Writer, KeepsTabsInValues)
{
    qvuci::Package p{"network", {{"interface", "lan", {{"v", false, {"a\tb"}}}}}};
    std::string out;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::serialize(p, out, err));
    EXPECT_EQ(out, "config interface 'lan'\n\toption v 'a\tb'\n");
}

// Values made of the characters that need care in the format.
std::string randomValue(std::mt19937& rng)
{
    // Some pieces are already escaped, such as '\'' and \\, so the writer has to quote them again
    // as plain text. Multi-byte UTF-8 characters are whole pieces and are never cut in half.
    static const std::vector<std::string> pieces = {
        "'", "\\", "\"", "#", ";", " ", "\t", "$", "=", "''", "\\'", "a", "Z", "0", "-", ".", "/", "`",
        "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\\\\", "'\\''", "@x[0]", "  ", "%s", "{}",
    };
    // Both bounds are inclusive, hence the minus one for the last index. A length of 0 gives an
    // empty value, which must survive the round trip too.
    std::uniform_int_distribution<int> len(0, 8), pick(0, static_cast<int>(pieces.size()) - 1);
    std::string v;
    for (int i = len(rng); i > 0; i--) v += pieces[static_cast<size_t>(pick(rng))];
    return v;
}

std::string randomName(std::mt19937& rng, const char* alphabet)
{
    std::string a = alphabet;
    // The alphabet must not be empty, or the upper bound would fall below the lower one. The
    // length starts at 1 because an empty type is refused by the writer.
    std::uniform_int_distribution<int> len(1, 10), pick(0, static_cast<int>(a.size()) - 1);
    std::string n;
    for (int i = len(rng); i > 0; i--) n += a[static_cast<size_t>(pick(rng))];
    return n;
}

qvuci::Package randomPackage(std::mt19937& rng)
{
    static const char* kNameChars = "abcXYZ019_";
    // Only types may draw a hyphen; in a section name it would make serialize refuse the package.
    static const char* kTypeChars = "abcXYZ019_-";
    qvuci::Package p;
    p.name = "network";
    std::uniform_int_distribution<int> sections(0, 5), options(0, 6), values(1, 4), coin(0, 3);
    for (int s = sections(rng); s > 0; s--) {
        qvuci::Section sec;
        sec.type = randomName(rng, kTypeChars);
        // The coin runs from 0 to 3, so about one section in four stays unnamed.
        if (coin(rng) != 0) {
            std::string name;
            // Draws again until the name is free, because the writer refuses one name used twice.
            // The lookup sees only sections already pushed, so each must be added before the next
            // is named.
            do {
                name = randomName(rng, kNameChars);
            } while (p.section(name) != nullptr);
            sec.name = name;
        }
        for (int o = options(rng); o > 0; o--) {
            std::string optName = randomName(rng, kNameChars);
            // A repeated option name is dropped, not redrawn, so a section can end up with fewer
            // options than were drawn.
            if (sec.option(optName) != nullptr) continue;
            // About one option in four is a list. It gets one to four values, so a list of a
            // single value occurs but an empty one does not.
            qvuci::Option opt{optName, coin(rng) == 0, {}};
            for (int v = opt.isList ? values(rng) : 1; v > 0; v--) opt.values.push_back(randomValue(rng));
            sec.options.push_back(opt);
        }
        p.sections.push_back(sec);
    }
    return p;
}

TEST(WriterThenReader, GivesBackTheSameModelForArbitraryValues)
{
    // The fixed seed makes the generator give the same sequence on each run, so a failing package
    // can be produced again.
    std::mt19937 rng(20260101);
    for (int i = 0; i < 400; i++) {
        qvuci::Package p = randomPackage(rng);
        std::string text;
        qvuci::Error err;
        ASSERT_TRUE(qvuci::serialize(p, text, err)) << err.text();
        qvuci::Package back;
        ASSERT_TRUE(qvuci::parse(text, "network", back, err)) << err.text() << "\n" << text;
        ASSERT_EQ(uci_test::dump(back), uci_test::dump(p)) << text;
    }
}

TEST(WriterThenReader, PendingChangesTextGivesBackTheSameChanges)
{
    std::mt19937 rng(7);
    std::vector<qvuci::Change> changes;
    for (int i = 0; i < 60; i++) {
        qvuci::Change c;
        // Sixty changes give each kind value from 0 to 5 ten times. Odd kinds land on odd i and
        // get an indexed section: i = 7 gives kind 1 and "@interface[7]".
        c.kind = static_cast<qvuci::Change::Kind>(i % 6);
        c.section = i % 2 ? "@interface[" + std::to_string(i) + "]" : "lan";
        c.option = "opt" + std::to_string(i);
        // Value and index are filled in for all kinds, even where the comparison below does not
        // look at them.
        c.value = randomValue(rng);
        c.index = static_cast<size_t>(i);
        changes.push_back(c);
    }
    std::vector<qvuci::Change> back;
    qvuci::Error err;
    ASSERT_TRUE(qvuci::parseChanges(qvuci::changeText(changes), back, err)) << err.text();
    // Must stop the test on a mismatch, since the loop indexes both vectors by the same i.
    ASSERT_EQ(back.size(), changes.size());
    for (size_t i = 0; i < changes.size(); i++) {
        EXPECT_EQ(back[i].kind, changes[i].kind);
        EXPECT_EQ(back[i].section, changes[i].section);
        const bool hasOption = changes[i].kind != qvuci::Change::SetSection && changes[i].kind != qvuci::Change::DelSection;
        if (hasOption) {
            EXPECT_EQ(back[i].option, changes[i].option);
        }
        // This relies on the order of the enum: kinds up to and including AddList are expected to
        // bring their value back. Moving or inserting a kind changes what is checked here.
        if (changes[i].kind <= qvuci::Change::AddList) {
            EXPECT_EQ(back[i].value, changes[i].value);
        }
        if (changes[i].kind == qvuci::Change::DelListElement) {
            EXPECT_EQ(back[i].index, changes[i].index);
        }
    }
}

TEST(Edits, RefuseBadNamesAndValues)
{
    qvuci::Package p{"network", {}};
    qvuci::Error err;
    EXPECT_FALSE(qvuci::setSection(p, "bonding-x", "interface", err));
    EXPECT_FALSE(qvuci::setSection(p, "lan", "bad type", err));
    EXPECT_EQ(qvuci::appendSection(p, "a b", err), -1);
    ASSERT_TRUE(qvuci::setSection(p, "lan", "interface", err));
    // Index 0 is "lan" only if the refused calls above added nothing. The reference points into
    // the vector, so adding another section here could leave it dangling.
    qvuci::Section& s = p.sections[0];
    EXPECT_FALSE(qvuci::setOption(s, "ip.addr", "1", err));
    EXPECT_FALSE(qvuci::setOption(s, "ipaddr", "1\n2", err));
    EXPECT_FALSE(qvuci::addListValue(s, "dns", "x\ry", err));
    // Refused edits must not leave an empty option behind.
    EXPECT_TRUE(s.options.empty());
    ASSERT_TRUE(qvuci::setOption(s, "dns", "1", err));
    ASSERT_TRUE(qvuci::addListValue(s, "dns", "2", err));  // an option followed by a value is a list
    EXPECT_EQ(uci_test::dump(p), R"([{"type":"interface","name":"lan","options":{"dns":["1","2"]}}])");
    // The list shrinks from ["1","2"] to ["2"]. Index 5 is then past the end, which counts as
    // success and changes nothing, so the next deletion at 0 removes "2".
    ASSERT_TRUE(qvuci::deleteListElement(s, "dns", 0, err));
    ASSERT_TRUE(qvuci::deleteListElement(s, "dns", 5, err));
    ASSERT_TRUE(qvuci::deleteListElement(s, "dns", 0, err));  // the last element takes the option along
    EXPECT_EQ(uci_test::dump(p), R"([{"type":"interface","name":"lan","options":{}}])");
    ASSERT_TRUE(qvuci::setOption(s, "proto", "static", err));
    // Deleting by index is refused on a plain option, even at index 0.
    EXPECT_FALSE(qvuci::deleteListElement(s, "proto", 0, err));
}

}  // namespace
