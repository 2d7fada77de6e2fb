// The UCI file module: reads, checks and writes the configuration packages under etc/config,
// and keeps changes that were saved but not yet committed in a pending folder.
#ifndef QVUCI_H
#define QVUCI_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvuci {

struct Option {
    std::string name;
    bool isList = false;
    std::vector<std::string> values;  // one value for a plain option
};

struct Section {
    std::string type;
    std::string name;  // empty for an anonymous section
    std::vector<Option> options;

    bool anonymous() const { return name.empty(); }
    Option* option(std::string_view optName);
    const Option* option(std::string_view optName) const;
};

// A section reference: a name, or "@type[n]" (n from 0 among the sections of that type; a negative
// n counts from the end, -1 being the last).
struct SectionRef {
    bool byType = false;
    std::string_view text;  // the name, or the type
    bool fromEnd = false;
    std::size_t index = 0;  // n, or -n when fromEnd
    // Which of count sections of the type it names (from 0), or -1 when none.
    long pick(std::size_t count) const;
};
// False when the reference is malformed.
bool parseSectionRef(std::string_view ref, SectionRef& out);

struct Package {
    std::string name;
    std::vector<Section> sections;

    // By name, or "@type[n]" (n counted from 0 among the sections of that type, negative from
    // the end). kNoSection when nothing matches, kBadRef when the reference itself is malformed.
    static constexpr long kNoSection = -1;
    static constexpr long kBadRef = -2;
    long sectionIndex(std::string_view ref) const;
    Section* section(std::string_view ref);
    const Section* section(std::string_view ref) const;
};

struct Error {
    int line = 0;  // 1-based line of the file, 0 when the error has no line
    std::string message;
    std::string text() const;  // "line N: message" or the message
};

// Section and option names.
bool validName(std::string_view s);
// Section types ("interface", "atm-bridge").
bool validType(std::string_view s);
// Package names: one file name inside the config folder, never a path.
bool validPackageName(std::string_view s);
// Values set from outside (the host's entries, the C interface): anything but control characters
// other than tab. A value read from a file may hold any of them and is written back as it was.
bool validValue(std::string_view s);

// "'" followed by the value with every ' written as '\'' and a closing "'".
std::string quote(std::string_view value);

// Reads a whole package file. The package's name comes from expectedName (a "package" line
// must agree with it) or, when that is empty, from the file's "package" line. A malformed
// line fails the whole file.
bool parse(std::string_view text, std::string_view expectedName, Package& out, Error& err);

// Writes a package in the one format this module produces, every value single-quoted as it
// stands (a newline included). Refuses bad names and types.
bool serialize(const Package& pkg, std::string& out, Error& err);

// Edits with the checks of the writer; false with err set when a name or value is refused or
// the section is missing.
bool setSection(Package& pkg, std::string_view name, std::string_view type, Error& err);
long appendSection(Package& pkg, std::string_view type, Error& err);  // index, or -1
bool setOption(Section& sec, std::string_view name, std::string_view value, Error& err);
bool addListValue(Section& sec, std::string_view name, std::string_view value, Error& err);
void deleteOption(Section& sec, std::string_view name);  // absent is fine
// Deletes element index of a list; false when the option is not a list. Absent is fine.
bool deleteListElement(Section& sec, std::string_view name, std::size_t index, Error& err);

// One saved change of a package, replayed onto the file at commit.
struct Change {
    enum Kind { SetSection, SetOption, AddList, DelSection, DelOption, DelListElement };
    Kind kind = SetOption;
    std::string section;  // a name or "@type[n]" with n >= 0
    std::string option;
    std::string value;    // the type for SetSection
    std::size_t index = 0;
};

// Applies one change; false with err when it cannot apply (missing section, refused value).
bool applyChange(Package& pkg, const Change& change, Error& err);
// A reference to section index i that stays valid while the package is replayed: its name, or
// "@type[n]" for an anonymous section.
std::string stableRef(const Package& pkg, std::size_t index);

std::string changeText(const std::vector<Change>& changes);  // the pending file's form
bool parseChanges(std::string_view text, std::vector<Change>& out, Error& err);

// Where the files are.
struct Store {
    std::string configDir;   // <root>/etc/config
    std::string pendingDir;  // <root>/tmp/.uci
    static Store forRoot(std::string_view root);
    std::string packagePath(std::string_view name) const;
    std::string pendingPath(std::string_view name) const;
};

enum class LoadStatus { Ok, Missing, Failed };

// Reads a package from its file and, when withPending, replays its saved changes (none that a
// commit which stopped half way has put in the file already).
LoadStatus load(const Store& st, std::string_view name, Package& out, Error& err, bool withPending = true);

// The package names in the config folder, sorted.
bool listPackages(const Store& st, std::vector<std::string>& out, Error& err);

// Adds changes to the package's pending file; a save that fails leaves the file as it was.
bool savePending(const Store& st, std::string_view name, const std::vector<Change>& changes, Error& err);
bool readPending(const Store& st, std::string_view name, std::vector<Change>& out, Error& err);
bool hasPending(const Store& st, std::string_view name);

// Under the package's lock: reads the file, replays the pending changes (one that no longer fits
// the file is dropped), runs edit, writes the result atomically and drops the pending file. A
// missing file fails the commit; nothing is written when edit returns false. A commit that fails
// leaves the file with its old bytes or, when it fails after the rename, with the new ones (then
// *replaced is set: a sync of the folder or the removal of the pending changes failed). Either
// way every pending change is applied to the file exactly once: those the file does not hold yet
// wait for a later commit.
bool commit(const Store& st, std::string_view name, const std::function<bool(Package&, Error&)>& edit,
            Error& err, bool* replaced = nullptr);

}  // namespace qvuci

#endif
