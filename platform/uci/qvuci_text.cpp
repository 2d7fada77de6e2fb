// The UCI text format: reading, writing, names, section references and edits.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "qvuci.h"

namespace qvuci {

namespace {

bool isNameChar(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool allOf(std::string_view s, bool (*pred)(unsigned char))
{
    // An empty string fails here, so validName, validType and validPackageName all refuse it
    // without a check of their own.
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!pred(c)) return false;
    return true;
}

bool isTypeChar(unsigned char c) { return isNameChar(c) || c == '-'; }

// Holds at least one word once tokenize has stored it, which is why parse and parseChanges read
// words[0] unchecked. The line is that of its first word, even when the statement runs on over
// several lines.
struct Statement {
    int line = 0;
    std::vector<std::string> words;
};

// Splits the text into statements of words: quotes, escapes, continuation lines, comments and
// ";" separators, as a shell would.
bool tokenize(std::string_view t, std::vector<Statement>& out, Error& err)
{
    const size_t n = t.size();
    size_t i = 0;
    int line = 1;
    Statement cur;
    std::string word;
    // Kept apart from word being empty, so that a bare '' still yields a word. Without it an
    // option set to the empty string would lose its value and fail the word count in parse.
    bool inWord = false;

    auto startWord = [&] {
        if (inWord) return;
        inWord = true;
        if (cur.words.empty()) cur.line = line;
    };
    auto endWord = [&] {
        if (!inWord) return;
        cur.words.push_back(std::move(word));
        word.clear();
        inWord = false;
    };
    auto endStatement = [&] {
        endWord();
        if (!cur.words.empty()) out.push_back(std::move(cur));
        cur = Statement{};
    };

    while (i < n) {
        const char c = t[i];
        switch (c) {
        case '\n':
            endStatement();
            line++;
            i++;
            break;
        case ' ':
        case '\t':
        case '\r':  // tolerated so that a file saved with CRLF line ends still reads
            endWord();
            i++;
            break;
        case '#':
            // Stops in front of the newline, leaving it to the '\n' case that ends the statement
            // and counts the line.
            endWord();
            while (i < n && t[i] != '\n') i++;
            break;
        case ';':
            endStatement();
            i++;
            break;
        case '\'': {
            startWord();
            const int quoteLine = line;
            // No escapes inside single quotes: the next quote closes the piece, and backslashes
            // are copied as they are. The piece joins whatever word is open, so 'a'"b"c is the one
            // word abc.
            const size_t close = t.find('\'', i + 1);
            if (close == std::string_view::npos) {
                err = {quoteLine, "unterminated single quote"};
                return false;
            }
            std::string_view piece = t.substr(i + 1, close - i - 1);
            line += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
            word.append(piece);
            i = close + 1;
            break;
        }
        case '"': {
            startWord();
            const int quoteLine = line;
            bool closed = false;
            i++;
            while (i < n) {
                const char d = t[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // Leaves closed false, so a backslash as the last character of the text is
                    // reported as an unterminated quote.
                    if (i >= n) break;
                    const char e = t[i++];
                    if (e == '\n') {
                        line++;  // continuation inside the quotes
                        continue;
                    }
                    // The backslash goes and the next character stays as it is, with no C-style
                    // escapes: "a\tb" reads as atb.
                    word.push_back(e);
                    continue;
                }
                if (d == '\n') line++;
                word.push_back(d);
            }
            if (!closed) {
                err = {quoteLine, "unterminated double quote"};
                return false;
            }
            break;
        }
        case '\\': {
            if (i + 1 >= n) {
                err = {line, "backslash at the end of the file"};
                return false;
            }
            const char e = t[i + 1];
            i += 2;
            if (e == '\n') {
                // No endWord here: a word cut by a backslash and a newline is joined again, so ab,
                // the break and cd give abcd. Blanks at the start of the next line would still end
                // it.
                line++;  // continuation line: the statement goes on
                break;
            }
            startWord();
            word.push_back(e);
            break;
        }
        default:
            startWord();
            word.push_back(c);
            i++;
            break;
        }
    }
    endStatement();
    return true;
}

// Anonymous sections are skipped, as their name is empty and they can only be reached by type and
// index.
long findByName(const Package& pkg, std::string_view name)
{
    for (size_t i = 0; i < pkg.sections.size(); i++)
        if (!pkg.sections[i].anonymous() && pkg.sections[i].name == name) return static_cast<long>(i);
    return Package::kNoSection;
}

bool fail(Error& err, int line, std::string message)
{
    err = {line, std::move(message)};
    return false;
}

bool parseIndex(std::string_view s, size_t& out)
{
    // Nine digits at most keep the value at 999999999 or below, so it fits a 32-bit size_t or long
    // and the loop cannot overflow. A sign or a blank is refused, and out is written only on
    // success.
    if (s.empty() || s.size() > 9) return false;
    size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    out = v;
    return true;
}

}  // namespace

// The pointer goes into the options vector, so adding or erasing an option of the section can
// leave it dangling.
Option* Section::option(std::string_view optName)
{
    for (auto& o : options)
        if (o.name == optName) return &o;
    return nullptr;
}

const Option* Section::option(std::string_view optName) const
{
    for (const auto& o : options)
        if (o.name == optName) return &o;
    return nullptr;
}

// Takes a plain name or @type[n] apart without looking at a package. In @rule[-2] the type is
// rule, fromEnd is set and index is 2; the sign is cut off before parseIndex, which takes digits
// only.
bool parseSectionRef(std::string_view ref, SectionRef& out)
{
    out = SectionRef{};
    if (ref.empty()) return false;
    if (ref[0] != '@') {
        out.text = ref;
        return validName(ref);
    }
    const size_t open = ref.find('[');
    if (open == std::string_view::npos || ref.back() != ']') return false;
    std::string_view type = ref.substr(1, open - 1);
    // The closing bracket has just been checked to be last and lies after the opening one, so the
    // length cannot wrap. For @rule[2], open is 5 and the size 8, which leaves one character.
    std::string_view inner = ref.substr(open + 1, ref.size() - open - 2);
    if (!validType(type)) return false;
    out.byType = true;
    out.text = type;
    out.fromEnd = !inner.empty() && inner[0] == '-';
    return parseIndex(out.fromEnd ? inner.substr(1) : inner, out.index);
}

// Tells a malformed reference (kBadRef) from a well-formed one that matches nothing (kNoSection).
// Callers that do not care test for a result of 0 or more.
long Package::sectionIndex(std::string_view ref) const
{
    SectionRef r;
    if (!parseSectionRef(ref, r)) return kBadRef;
    if (!r.byType) return findByName(*this, r.text);

    std::vector<size_t> ofType;
    // Named sections count too, and stableRef numbers them the same way. If only one of the two
    // skipped them, a saved reference would land on another section.
    for (size_t i = 0; i < sections.size(); i++)
        if (sections[i].type == r.text) ofType.push_back(i);
    const long k = r.pick(ofType.size());
    return k < 0 ? kNoSection : static_cast<long>(ofType[static_cast<size_t>(k)]);
}

long SectionRef::pick(std::size_t count) const
{
    // Counting from the end starts at 1: with three sections, -1 gives 2, -3 gives 0 and -4 gives
    // -1. An index written as -0 matches nothing.
    if (fromEnd) return index == 0 || index > count ? -1 : static_cast<long>(count - index);
    return index >= count ? -1 : static_cast<long>(index);
}

Section* Package::section(std::string_view ref)
{
    long i = sectionIndex(ref);
    return i >= 0 ? &sections[static_cast<size_t>(i)] : nullptr;
}

const Section* Package::section(std::string_view ref) const
{
    long i = sectionIndex(ref);
    return i >= 0 ? &sections[static_cast<size_t>(i)] : nullptr;
}

std::string Error::text() const
{
    if (line > 0) return "line " + std::to_string(line) + ": " + message;
    return message;
}

bool validName(std::string_view s) { return allOf(s, isNameChar); }
bool validType(std::string_view s) { return allOf(s, isTypeChar); }
// Dots and slashes are not allowed, so a name stays one entry in the folder it is joined to and
// cannot match the dot files kept beside the pending changes.
bool validPackageName(std::string_view s) { return s.size() <= 64 && allOf(s, isTypeChar); }

// Applied by setOption and addListValue but not by parse, so a quoted line break in a file is read
// and written back, while an edit cannot bring one in. Bytes from 0x80 up pass, which lets UTF-8
// through.
bool validValue(std::string_view s)
{
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

std::string quote(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 2);
    out.push_back('\'');
    for (char c : value) {
        // A single quote cannot be escaped within single quotes, so the quoting is closed, an
        // escaped quote added and the quoting opened again. The value it's becomes 'it'\''s',
        // which tokenize joins into one word again.
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

bool parse(std::string_view text, std::string_view expectedName, Package& out, Error& err)
{
    std::vector<Statement> statements;
    if (!tokenize(text, statements, err)) return false;

    Package pkg;
    // Stands when the file has no package line. With an expected name given, a package line may
    // only repeat it; with an empty one, the line supplies the name.
    pkg.name = std::string(expectedName);
    bool sawPackage = false;
    // An index rather than a pointer, because adding a section may move the vector's elements.
    // Still -1 means no config line has been seen, so option and list lines are refused.
    long cur = -1;
    for (const auto& st : statements) {
        const std::string& kw = st.words[0];
        const size_t argc = st.words.size() - 1;
        if (kw == "package") {
            if (argc != 1) return fail(err, st.line, "package takes one name");
            const std::string& name = st.words[1];
            if (!validPackageName(name)) return fail(err, st.line, "invalid package name");
            if (sawPackage || cur >= 0) return fail(err, st.line, "package line after the start of the file");
            if (!expectedName.empty() && name != expectedName)
                return fail(err, st.line, "package '" + name + "' in the file of '" + pkg.name + "'");
            pkg.name = name;
            sawPackage = true;
        } else if (kw == "config") {
            if (argc < 1 || argc > 2) return fail(err, st.line, "config takes a type and an optional name");
            const std::string& type = st.words[1];
            if (!validType(type)) return fail(err, st.line, "invalid section type");
            // An empty name, as in config rule '', makes an anonymous section, the same as leaving
            // the name out.
            if (argc == 2 && !st.words[2].empty()) {
                const std::string& name = st.words[2];
                if (!validName(name)) return fail(err, st.line, "invalid section name");
                long idx = findByName(pkg, name);
                if (idx >= 0) {
                    if (pkg.sections[static_cast<size_t>(idx)].type != type)
                        return fail(err, st.line, "section '" + name + "' redefined with another type");
                    cur = idx;  // a repeated section goes on where it was
                    continue;
                }
                pkg.sections.push_back(Section{type, name, {}});
            } else {
                pkg.sections.push_back(Section{type, "", {}});
            }
            cur = static_cast<long>(pkg.sections.size() - 1);
        } else if (kw == "option" || kw == "list") {
            if (cur < 0) return fail(err, st.line, kw + " outside a section");
            if (argc != 2) return fail(err, st.line, kw + " takes a name and a value");
            const std::string& name = st.words[1];
            if (!validName(name)) return fail(err, st.line, "invalid option name");
            Section& sec = pkg.sections[static_cast<size_t>(cur)];
            Option* o = sec.option(name);
            if (kw == "option") {
                if (o != nullptr) {
                    // The last option line wins and also replaces a list of that name. The option
                    // keeps its place in the section, so the written order does not change.
                    o->isList = false;
                    o->values = {st.words[2]};
                } else {
                    sec.options.push_back(Option{name, false, {st.words[2]}});
                }
            } else if (o != nullptr) {
                // After option dns 1, a line list dns 2 gives a list holding 1 and 2. addListValue
                // does the same, so edits and files agree.
                o->isList = true;  // a list after an option of that name continues it
                o->values.push_back(st.words[2]);
            } else {
                sec.options.push_back(Option{name, true, {st.words[2]}});
            }
        } else {
            return fail(err, st.line, "unknown keyword");
        }
    }
    // Assigned only at the end, so a failed parse leaves the caller's package as it was. serialize
    // and parseChanges treat their output the same way.
    out = std::move(pkg);
    return true;
}

bool serialize(const Package& pkg, std::string& out, Error& err)
{
    std::string o;
    // The views point at names inside pkg, which does not change during the call. Two sections of
    // one name are refused because parse would merge them, or fail if their types differ.
    std::set<std::string_view> names;
    for (size_t i = 0; i < pkg.sections.size(); i++) {
        const Section& s = pkg.sections[i];
        if (!validType(s.type)) return fail(err, 0, "invalid section type");
        if (!s.anonymous()) {
            if (!validName(s.name)) return fail(err, 0, "invalid section name");
            if (!names.insert(s.name).second) return fail(err, 0, "section '" + s.name + "' twice");
        }
        if (i > 0) o.push_back('\n');
        o += "config ";
        o += s.type;
        if (!s.anonymous()) {
            o += " '";
            o += s.name;
            o += "'";
        }
        o.push_back('\n');
        for (const Option& opt : s.options) {
            if (!validName(opt.name)) return fail(err, 0, "invalid option name in section '" + s.name + "'");
            if (!opt.isList && opt.values.size() != 1)
                return fail(err, 0, "option '" + opt.name + "' without a single value");
            // A list without values writes no line at all and so would be gone when the file is
            // read again.
            for (const std::string& v : opt.values) {
                // Inside single quotes every byte but the quote stands for itself, so any value
                // read from a file goes back as it was read.
                o += opt.isList ? "\tlist " : "\toption ";
                o += opt.name;
                o.push_back(' ');
                o += quote(v);
                o.push_back('\n');
            }
        }
    }
    out = std::move(o);
    return true;
}

// Changing the type of an existing section keeps its name, place and options. Only plain names are
// accepted; a reference such as @rule[0] fails validName.
bool setSection(Package& pkg, std::string_view name, std::string_view type, Error& err)
{
    if (!validName(name)) return fail(err, 0, "invalid section name");
    if (!validType(type)) return fail(err, 0, "invalid section type");
    long idx = findByName(pkg, name);
    if (idx >= 0)
        pkg.sections[static_cast<size_t>(idx)].type = std::string(type);
    else
        pkg.sections.push_back(Section{std::string(type), std::string(name), {}});
    return true;
}

long appendSection(Package& pkg, std::string_view type, Error& err)
{
    if (!validType(type)) {
        fail(err, 0, "invalid section type");
        return -1;
    }
    pkg.sections.push_back(Section{std::string(type), "", {}});
    return static_cast<long>(pkg.sections.size() - 1);
}

bool setOption(Section& sec, std::string_view name, std::string_view value, Error& err)
{
    if (!validName(name)) return fail(err, 0, "invalid option name");
    if (!validValue(value)) return fail(err, 0, "control character in the value of '" + std::string(name) + "'");
    if (Option* o = sec.option(name)) {
        o->isList = false;
        o->values = {std::string(value)};
    } else {
        sec.options.push_back(Option{std::string(name), false, {std::string(value)}});
    }
    return true;
}

bool addListValue(Section& sec, std::string_view name, std::string_view value, Error& err)
{
    if (!validName(name)) return fail(err, 0, "invalid option name");
    if (!validValue(value)) return fail(err, 0, "control character in the value of '" + std::string(name) + "'");
    if (Option* o = sec.option(name)) {
        o->isList = true;
        o->values.emplace_back(value);
    } else {
        sec.options.push_back(Option{std::string(name), true, {std::string(value)}});
    }
    return true;
}

void deleteOption(Section& sec, std::string_view name)
{
    sec.options.erase(std::remove_if(sec.options.begin(), sec.options.end(),
                                     [&](const Option& o) { return o.name == name; }),
                      sec.options.end());
}

bool deleteListElement(Section& sec, std::string_view name, std::size_t index, Error& err)
{
    Option* o = sec.option(name);
    // A missing option or an index past the end counts as deleted already, while an index on a
    // plain option is an error.
    if (o == nullptr) return true;
    if (!o->isList) return fail(err, 0, "option '" + std::string(name) + "' is not a list");
    if (index >= o->values.size()) return true;
    o->values.erase(o->values.begin() + static_cast<long>(index));
    // An emptied list is removed outright, matching what serialize could write of it.
    if (o->values.empty()) deleteOption(sec, name);
    return true;
}

// Gives a reference that sectionIndex resolves back to the same section. If the section at index 3
// is an anonymous rule with two other rules before it, the result is @rule[2]. The index must be
// below the section count, and adding, removing or retyping an earlier section can make an @
// reference stale.
std::string stableRef(const Package& pkg, std::size_t index)
{
    const Section& s = pkg.sections[index];
    if (!s.anonymous()) return s.name;
    size_t k = 0;
    for (size_t i = 0; i < index; i++)
        if (pkg.sections[i].type == s.type) k++;
    return "@" + s.type + "[" + std::to_string(k) + "]";
}

// References are resolved against the package as it stands now, so changes must be replayed in the
// order they were made. Once @rule[0] is deleted, the former @rule[1] answers to @rule[0].
bool applyChange(Package& pkg, const Change& c, Error& err)
{
    const long idx = pkg.sectionIndex(c.section);
    if (idx == Package::kBadRef) return fail(err, 0, "invalid section reference");
    Section* sec = idx >= 0 ? &pkg.sections[static_cast<size_t>(idx)] : nullptr;
    switch (c.kind) {
    case Change::SetSection:
        if (sec != nullptr) {
            if (!validType(c.value)) return fail(err, 0, "invalid section type");
            sec->type = c.value;
            return true;
        }
        // Only a plain name can create a section; a type and index that match nothing give no name
        // to use. Reading the first character is fine, since an empty reference was turned away as
        // kBadRef.
        if (c.section[0] == '@') return fail(err, 0, "no such section");
        return setSection(pkg, c.section, c.value, err);
    case Change::SetOption:
        if (sec == nullptr) return fail(err, 0, "no such section");
        return setOption(*sec, c.option, c.value, err);
    case Change::AddList:
        if (sec == nullptr) return fail(err, 0, "no such section");
        return addListValue(*sec, c.option, c.value, err);
    case Change::DelSection:
        if (sec != nullptr) pkg.sections.erase(pkg.sections.begin() + idx);
        return true;
    case Change::DelOption:
        if (sec != nullptr) deleteOption(*sec, c.option);
        return true;
    case Change::DelListElement:
        return sec == nullptr || deleteListElement(*sec, c.option, c.index, err);
    }
    return fail(err, 0, "unknown change");
}

// Writes one line per change in the form parseChanges reads. Both section and option changes use
// set and delete, told apart by word count alone, so each text is quoted: an empty value must
// still count as a word.
std::string changeText(const std::vector<Change>& changes)
{
    std::string o;
    for (const Change& c : changes) {
        switch (c.kind) {
        case Change::SetSection: o += "set " + quote(c.section) + " " + quote(c.value); break;
        case Change::SetOption: o += "set " + quote(c.section) + " " + quote(c.option) + " " + quote(c.value); break;
        case Change::AddList: o += "add_list " + quote(c.section) + " " + quote(c.option) + " " + quote(c.value); break;
        case Change::DelSection: o += "delete " + quote(c.section); break;
        case Change::DelOption: o += "delete " + quote(c.section) + " " + quote(c.option); break;
        case Change::DelListElement:
            o += "delete " + quote(c.section) + " " + quote(c.option) + " " + std::to_string(c.index);
            break;
        }
        // Every change ends its own line, so savePending can join new text straight onto the old.
        o.push_back('\n');
    }
    return o;
}

bool parseChanges(std::string_view text, std::vector<Change>& out, Error& err)
{
    std::vector<Statement> statements;
    if (!tokenize(text, statements, err)) return false;
    std::vector<Change> changes;
    // One malformed statement rejects the whole text. Names and values are not checked here; that
    // happens in applyChange, when the package is at hand.
    for (const auto& st : statements) {
        const std::string& kw = st.words[0];
        const size_t argc = st.words.size() - 1;
        Change c;
        if (argc >= 1) c.section = st.words[1];
        if (kw == "set" && argc == 2) {
            c.kind = Change::SetSection;
            c.value = st.words[2];
        } else if (kw == "set" && argc == 3) {
            c.kind = Change::SetOption;
            c.option = st.words[2];
            c.value = st.words[3];
        } else if (kw == "add_list" && argc == 3) {
            c.kind = Change::AddList;
            c.option = st.words[2];
            c.value = st.words[3];
        } else if (kw == "delete" && argc == 1) {
            c.kind = Change::DelSection;
        } else if (kw == "delete" && argc == 2) {
            c.kind = Change::DelOption;
            c.option = st.words[2];
        } else if (kw == "delete" && argc == 3 && parseIndex(st.words[3], c.index)) {
            c.kind = Change::DelListElement;
            c.option = st.words[2];
        } else {
            return fail(err, st.line, "malformed change");
        }
        if (c.section.empty()) return fail(err, st.line, "malformed change");
        changes.push_back(std::move(c));
    }
    out = std::move(changes);
    return true;
}

}  // namespace qvuci
