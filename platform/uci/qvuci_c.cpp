// The C interface over the UCI file module.
#include "qvuci_c.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "qvuci.h"

// Gives C callers a way to look up, change, save and commit configuration packages held by a
// context. A lookup takes the path apart and loads the package once; set and delete then work on
// the package that lookup left in the uci_ptr, so a lookup has to come first. A change goes into
// the in-memory model and onto the unsaved list, which save moves to the pending file and commit
// replays onto the package file. Failures inside come back as a code, with a text kept in the
// context.
struct uci_package {
    qvuci::Package model;               // the file with its pending and this context's changes
    std::vector<qvuci::Change> unsaved; // this context's changes, in order
};

struct uci_context {
    qvuci::Store store;
    // Held by pointer so that a uci_package keeps its address when the vector grows; callers keep
    // that address in uci_ptr.
    std::vector<std::unique_ptr<uci_package>> packages;
    // Set by failWith alone and not cleared by success, so it describes the latest recorded
    // failure.
    std::string lastError;
};

namespace {

int failWith(uci_context* ctx, int code, const std::string& text)
{
    if (ctx != nullptr) ctx->lastError = text;
    return code;
}

uci_package* findLoaded(uci_context* ctx, std::string_view name)
{
    for (auto& p : ctx->packages)
        if (p->model.name == name) return p.get();
    return nullptr;
}

// Compares addresses without dereferencing p, so a package of another context is turned down
// before its fields are read.
bool ownedBy(uci_context* ctx, const uci_package* p)
{
    for (auto& q : ctx->packages)
        if (q.get() == p) return true;
    return false;
}

// Fills what the lookup found from the package as it stands.
void describe(struct uci_ptr* ptr)
{
    // Cleared first, so every early return below reports an incomplete lookup with no leftovers
    // from an earlier one.
    ptr->flags = 0;
    ptr->section_type = nullptr;
    ptr->option_kind = UCI_OPTION_NONE;
    ptr->option_string = nullptr;
    ptr->list_length = 0;
    if (ptr->p == nullptr) return;
    if (ptr->target == UCI_TARGET_PACKAGE) {
        ptr->flags = UCI_PTR_COMPLETE;
        return;
    }
    const qvuci::Section* sec = ptr->p->model.section(ptr->section);
    if (sec == nullptr) return;
    // Points into the model, as option_string does: a later change, commit or unload of the
    // package can leave it dangling.
    ptr->section_type = sec->type.c_str();
    if (ptr->target == UCI_TARGET_SECTION) {
        ptr->flags = UCI_PTR_COMPLETE;
        return;
    }
    const qvuci::Option* opt = sec->option(ptr->option);
    if (opt == nullptr) return;
    ptr->flags = UCI_PTR_COMPLETE;
    if (opt->isList) {
        ptr->option_kind = UCI_OPTION_LIST;
        ptr->list_length = opt->values.size();
    } else {
        ptr->option_kind = UCI_OPTION_STRING;
        // Relies on a plain option holding exactly one value.
        ptr->option_string = opt->values[0].c_str();
    }
}

bool validSectionRef(const char* ref, bool extended)
{
    // An empty package has no sections, so a well-formed "@type[n]" gives kNoSection and a
    // malformed one kBadRef; this tests the syntax alone.
    if (ref[0] == '@') return extended && qvuci::Package{}.sectionIndex(ref) != qvuci::Package::kBadRef;
    return qvuci::validName(ref);
}

int lookup(uci_context* ctx, struct uci_ptr* ptr, char* path, int extended)
{
    *ptr = uci_ptr{};
    if (char* eq = strchr(path, '=')) {
        *eq = '\0';
        ptr->value = eq + 1;
    }
    char* parts[3] = {path, nullptr, nullptr};
    for (int i = 1; i < 3; i++) {
        char* dot = strchr(parts[i - 1], '.');
        if (dot == nullptr) break;
        *dot = '\0';
        parts[i] = dot + 1;
    }
    // The loop cuts at two dots at most, so "a.b.c.d" leaves "c.d" in the last part.
    if (parts[2] != nullptr && strchr(parts[2], '.') != nullptr)
        return failWith(ctx, UCI_ERR_INVAL, "path with more than three parts");

    if (!qvuci::validPackageName(parts[0])) return failWith(ctx, UCI_ERR_INVAL, "invalid package name");
    if (parts[1] != nullptr && !validSectionRef(parts[1], extended != 0))
        return failWith(ctx, UCI_ERR_INVAL, "invalid section name");
    if (parts[2] != nullptr && !qvuci::validName(parts[2]))
        return failWith(ctx, UCI_ERR_INVAL, "invalid option name");
    // These point into the caller's path, which must therefore outlive ptr.
    ptr->package = parts[0];
    ptr->section = parts[1];
    ptr->option = parts[2];
    ptr->target = parts[2] ? UCI_TARGET_OPTION : parts[1] ? UCI_TARGET_SECTION : UCI_TARGET_PACKAGE;

    // A package already held is reused with its unsaved changes; the file is not read again until
    // a commit or an unload.
    uci_package* p = findLoaded(ctx, ptr->package);
    if (p == nullptr) {
        auto fresh = std::make_unique<uci_package>();
        qvuci::Error err;
        switch (qvuci::load(ctx->store, ptr->package, fresh->model, err, true)) {
        case qvuci::LoadStatus::Missing: return failWith(ctx, UCI_ERR_NOTFOUND, err.text());
        case qvuci::LoadStatus::Failed:
            return failWith(ctx, err.line > 0 ? UCI_ERR_PARSE : UCI_ERR_IO, err.text());
        case qvuci::LoadStatus::Ok: break;
        }
        p = fresh.get();
        // Added only after a successful load, so a failed lookup leaves no half-read package in
        // the context.
        ctx->packages.push_back(std::move(fresh));
    }
    ptr->p = p;
    // A missing section or option still returns UCI_OK; the caller has to test UCI_PTR_COMPLETE.
    describe(ptr);
    return UCI_OK;
}

int setValue(uci_context* ctx, struct uci_ptr* ptr)
{
    uci_package* p = ptr->p;
    if (ptr->value == nullptr) return failWith(ctx, UCI_ERR_INVAL, "set without a value");
    qvuci::Change c;
    qvuci::Error err;
    long idx = p->model.sectionIndex(ptr->section);
    if (idx == qvuci::Package::kBadRef) return failWith(ctx, UCI_ERR_INVAL, "invalid section reference");
    if (ptr->target == UCI_TARGET_SECTION) {
        // A missing name can be created by the set, but "@type[n]" can only refer to a section
        // that exists.
        if (idx < 0 && ptr->section[0] == '@') return failWith(ctx, UCI_ERR_NOTFOUND, "no such section");
        c.kind = qvuci::Change::SetSection;
        // The caller's reference is resolved now, because the change is replayed later: with three
        // anonymous sections of type rule, "@rule[-1]" is recorded as "@rule[2]".
        c.section = idx >= 0 ? qvuci::stableRef(p->model, static_cast<size_t>(idx)) : ptr->section;
        c.value = ptr->value;
    } else {
        if (idx < 0) return failWith(ctx, UCI_ERR_NOTFOUND, "no such section");
        c.kind = qvuci::Change::SetOption;
        c.section = qvuci::stableRef(p->model, static_cast<size_t>(idx));
        c.option = ptr->option;
        c.value = ptr->value;
    }
    // Applied to the model first, so a refused change never reaches the unsaved list.
    if (!qvuci::applyChange(p->model, c, err)) return failWith(ctx, UCI_ERR_INVAL, err.text());
    p->unsaved.push_back(std::move(c));
    describe(ptr);
    return UCI_OK;
}

int deleteValue(uci_context* ctx, struct uci_ptr* ptr)
{
    uci_package* p = ptr->p;
    long idx = p->model.sectionIndex(ptr->section);
    if (idx == qvuci::Package::kBadRef) return failWith(ctx, UCI_ERR_INVAL, "invalid section reference");
    // An index names a list element; it never widens into deleting the whole section.
    if (ptr->target == UCI_TARGET_SECTION && ptr->value != nullptr)
        return failWith(ctx, UCI_ERR_INVAL, "index on a section");
    if (idx < 0) return UCI_OK;  // nothing to delete
    qvuci::Change c;
    c.section = qvuci::stableRef(p->model, static_cast<size_t>(idx));
    if (ptr->target == UCI_TARGET_SECTION) {
        c.kind = qvuci::Change::DelSection;
    } else if (ptr->value != nullptr) {
        char* end = nullptr;
        // strtoul would accept leading blanks and a sign and turn "-1" into a huge index, so the
        // first character must be a digit.
        if (ptr->value[0] < '0' || ptr->value[0] > '9') return failWith(ctx, UCI_ERR_INVAL, "index is not a number");
        unsigned long index = strtoul(ptr->value, &end, 10);
        c.kind = qvuci::Change::DelListElement;
        c.option = ptr->option;
        c.index = static_cast<size_t>(index);
    } else {
        c.kind = qvuci::Change::DelOption;
        c.option = ptr->option;
    }
    qvuci::Error err;
    if (!qvuci::applyChange(p->model, c, err)) return failWith(ctx, UCI_ERR_INVAL, err.text());
    p->unsaved.push_back(std::move(c));
    // The reference is resolved afresh: after "@rule[0]" is deleted, the next rule section, if
    // there is one, is described in its place.
    describe(ptr);
    return UCI_OK;
}

int commitPackage(uci_context* ctx, uci_package* p, bool overwrite)
{
    const std::string name = p->model.name;
    // With nothing to apply the file is not rewritten; overwrite goes on regardless, since the
    // model itself is to be written.
    if (!overwrite && p->unsaved.empty() && !qvuci::hasPending(ctx->store, name)) return UCI_OK;
    qvuci::Error err;
    auto edit = [&](qvuci::Package& pkg, qvuci::Error&) {
        if (overwrite) {
            // Replaces everything read from the file, so changes others made since the model was
            // loaded are lost. Without overwrite, this context's changes are replayed onto the
            // file's present content instead.
            pkg = p->model;
            return true;
        }
        for (const auto& c : p->unsaved) {
            qvuci::Error ignored;
            qvuci::applyChange(pkg, c, ignored);  // what the file no longer fits is dropped
        }
        return true;
    };
    if (!qvuci::commit(ctx->store, name, edit, false, err))
        return failWith(ctx, err.line > 0 ? UCI_ERR_PARSE : UCI_ERR_IO, err.text());
    // Reached only after a successful commit; a failure returns above with the unsaved changes
    // still listed.
    p->unsaved.clear();
    qvuci::Package fresh;
    // Picks up what others wrote to the file. If the reload fails, the old model stays and the
    // commit still counts as done. Only the model is replaced, so the caller's uci_package pointer
    // remains valid.
    if (qvuci::load(ctx->store, name, fresh, err, true) == qvuci::LoadStatus::Ok) p->model = std::move(fresh);
    return UCI_OK;
}

}  // namespace

extern "C" {

// Exhausted memory becomes NULL here and UCI_ERR_MEM in the other calls, as a C caller cannot
// catch an exception.
uci_context* uci_alloc_context(void)
{
    try {
        auto* ctx = new uci_context;
        ctx->store = qvuci::Store::fromEnv();
        return ctx;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Also destroys the packages with their unsaved changes, so pointers taken from a lookup end here.
void uci_free_context(uci_context* ctx) { delete ctx; }

int uci_lookup_ptr(uci_context* ctx, struct uci_ptr* ptr, char* path, int extended)
{
    if (ctx == nullptr || ptr == nullptr || path == nullptr) return UCI_ERR_INVAL;
    try {
        return lookup(ctx, ptr, path, extended);
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

int uci_set(uci_context* ctx, struct uci_ptr* ptr)
{
    if (ctx == nullptr || ptr == nullptr) return UCI_ERR_INVAL;
    // Excluding package targets also ensures that ptr->section is set, which setValue uses without
    // a check.
    if (ptr->p == nullptr || !ownedBy(ctx, ptr->p) || ptr->target == UCI_TARGET_PACKAGE ||
        ptr->target == UCI_TARGET_NONE)
        return failWith(ctx, UCI_ERR_INVAL, "set needs a section or an option");
    try {
        return setValue(ctx, ptr);
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

int uci_delete(uci_context* ctx, struct uci_ptr* ptr)
{
    if (ctx == nullptr || ptr == nullptr) return UCI_ERR_INVAL;
    if (ptr->p == nullptr || !ownedBy(ctx, ptr->p) || ptr->target == UCI_TARGET_PACKAGE ||
        ptr->target == UCI_TARGET_NONE)
        return failWith(ctx, UCI_ERR_INVAL, "delete needs a section or an option");
    try {
        return deleteValue(ctx, ptr);
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

int uci_save(uci_context* ctx, uci_package* p)
{
    if (ctx == nullptr || p == nullptr || !ownedBy(ctx, p)) return UCI_ERR_INVAL;
    try {
        qvuci::Error err;
        if (!qvuci::savePending(ctx->store, p->model.name, p->unsaved, err))
            return failWith(ctx, UCI_ERR_IO, err.text());
        // Emptied so that a second save does not append the same changes again; the model already
        // contains them.
        p->unsaved.clear();
        return UCI_OK;
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

int uci_commit(uci_context* ctx, uci_package** pp, int overwrite)
{
    if (ctx == nullptr || pp == nullptr || *pp == nullptr || !ownedBy(ctx, *pp)) return UCI_ERR_INVAL;
    try {
        return commitPackage(ctx, *pp, overwrite != 0);
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

int uci_unload(uci_context* ctx, uci_package* p)
{
    if (ctx == nullptr || p == nullptr) return UCI_ERR_INVAL;
    for (auto it = ctx->packages.begin(); it != ctx->packages.end(); ++it) {
        if (it->get() == p) {
            // Drops the unsaved changes too; the next lookup reads the package from its file and
            // pending changes.
            ctx->packages.erase(it);
            return UCI_OK;
        }
    }
    return UCI_ERR_INVAL;
}

int uci_list_configs(uci_context* ctx, char*** list)
{
    if (ctx == nullptr || list == nullptr) return UCI_ERR_INVAL;
    *list = nullptr;
    try {
        std::vector<std::string> names;
        qvuci::Error err;
        if (!qvuci::listPackages(ctx->store, names, err)) return failWith(ctx, UCI_ERR_IO, err.text());
        // One block holds the pointers, the ending NULL and then the texts, so a single free()
        // releases it. For "lan" and "wifi" with 8-byte pointers that is 24 + 4 + 5 = 33 bytes.
        size_t bytes = (names.size() + 1) * sizeof(char*);
        for (const auto& n : names) bytes += n.size() + 1;
        char** block = static_cast<char**>(malloc(bytes));
        if (block == nullptr) return failWith(ctx, UCI_ERR_MEM, "out of memory");
        char* text = reinterpret_cast<char*>(block + names.size() + 1);
        for (size_t i = 0; i < names.size(); i++) {
            block[i] = text;
            memcpy(text, names[i].c_str(), names[i].size() + 1);
            text += names[i].size() + 1;
        }
        block[names.size()] = nullptr;
        *list = block;
        return UCI_OK;
    } catch (const std::bad_alloc&) {
        return failWith(ctx, UCI_ERR_MEM, "out of memory");
    }
}

// The text is valid until the next recorded failure or the end of the context. Calls turned down
// for a null argument leave it unchanged.
const char* uci_last_error(const uci_context* ctx) { return ctx != nullptr ? ctx->lastError.c_str() : ""; }

}  // extern "C"
