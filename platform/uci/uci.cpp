// libuci's C interface over the UCI file module. A loaded package is a tree of the interface's
// records, built from the module's model and edited in place, so that pointers a lookup handed
// out stay valid until their own element goes; each edit is also kept as a change of the module,
// which uci_save appends to the pending file and uci_commit replays onto the file.
#include "uci.h"

#include <stdio.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qvuci.h"
#include "qvuci_fault.h"

#define UCI_API extern "C" __attribute__((visibility("default")))

struct uci_context {
    std::string confdir = "/etc/config";
    std::string savedir = "/tmp/.uci";
    // Owns each package in it until uci_unload or uci_free_context frees it. The public calls
    // accept a package pointer only if it is found here.
    std::vector<uci_package*> packages;
};

namespace {

struct PackageState {
    std::vector<qvuci::Change> unsaved;  // this context's changes, in order
    // Raised before use, so the first made-up name carries 1. refill sets it back to 0.
    unsigned anonymous = 0;              // anonymous sections named so far
};

// priv is set by newPackage and deleted by freePackage, so this holds for a package between those
// two calls.
PackageState& stateOf(uci_package* p) { return *static_cast<PackageState*>(p->priv); }

// Built anew on each call, so a changed directory also applies to later saves and commits of
// packages that are already loaded.
qvuci::Store storeOf(const uci_context* ctx) { return qvuci::Store{ctx->confdir, ctx->savedir}; }

// ---- lists and records ----

void listInit(uci_list* l) { l->next = l->prev = l; }

// The list is circular, so the place before head is the tail. On an empty list head->prev is head
// itself, and the same four writes still work.
void listAppend(uci_list* head, uci_list* item)
{
    item->prev = head->prev;
    item->next = head;
    head->prev->next = item;
    head->prev = item;
}

// Leaves item linked to itself, so its own pointers no longer reach into the list it came from.
void listUnlink(uci_list* item)
{
    item->prev->next = item->next;
    item->next->prev = item->prev;
    listInit(item);
}

uci_element* elementOf(uci_list* l) { return uci_container_of(l, struct uci_element, list); }

// A string_view need not end in a zero byte, so the terminator is added here. The result belongs
// to the record that stores it and is released with delete[].
char* copyOf(std::string_view s)
{
    char* c = new char[s.size() + 1];
    memcpy(c, s.data(), s.size());
    c[s.size()] = '\0';
    return c;
}

void freeValues(uci_option* o)
{
    for (uci_list* l = o->v.list.next; l != &o->v.list;) {
        uci_element* e = elementOf(l);
        // Step on before the element is deleted, since l lies inside it.
        l = l->next;
        delete[] e->name;
        delete e;
    }
    // The head must not keep pointing at freed elements; afterwards the option is a valid empty
    // list.
    listInit(&o->v.list);
}

void freeOption(uci_option* o)
{
    if (o == nullptr) return;
    // type tells which member of v is live, so it must match the contents whenever an option is
    // freed.
    if (o->type == UCI_TYPE_LIST)
        freeValues(o);
    else
        delete[] o->v.string;
    delete[] o->e.name;
    delete o;
}

void freeSections(uci_package* p);

// Does not unlink s. A caller that frees one section out of a living package takes it off the list
// first, as deleteValue does.
void freeSection(uci_section* s)
{
    if (s == nullptr) return;
    for (uci_list* l = s->options.next; l != &s->options;) {
        uci_option* o = uci_to_option(elementOf(l));
        l = l->next;
        freeOption(o);
    }
    delete[] s->type;
    delete[] s->e.name;
    delete s;
}

void freeSections(uci_package* p)
{
    for (uci_list* l = p->sections.next; l != &p->sections;) {
        uci_section* s = uci_to_section(elementOf(l));
        l = l->next;
        freeSection(s);
    }
    listInit(&p->sections);
}

// Does not touch ctx->packages; uci_unload removes the entry itself before calling this. Changes
// not yet saved are lost with the state.
void freePackage(uci_package* p)
{
    if (p == nullptr) return;
    freeSections(p);
    delete static_cast<PackageState*>(p->priv);
    delete[] p->e.name;
    delete p;
}

// These deleters let a unique_ptr hold a record that is still being built, so an allocation
// failing halfway frees the record with all it has gained so far.
struct OptionFree {
    void operator()(uci_option* o) const { freeOption(o); }
};
struct SectionFree {
    void operator()(uci_section* s) const { freeSection(s); }
};
struct PackageFree {
    void operator()(uci_package* p) const { freePackage(p); }
};

// The option knows its section but is not in its list yet; the caller appends it. A plain option
// starts with a null string, so setString has to run before the value is read.
uci_option* newOption(uci_section* s, std::string_view name, bool isList)
{
    std::unique_ptr<uci_option, OptionFree> o(new uci_option{});
    listInit(&o->e.list);
    o->e.type = UCI_TYPE_OPTION;
    o->section = s;
    o->type = isList ? UCI_TYPE_LIST : UCI_TYPE_STRING;
    // Done before the name is copied: if that copy throws, freeOption walks this list and must
    // find it valid.
    if (isList) listInit(&o->v.list);
    o->e.name = copyOf(name);
    return o.release();
}

// Makes o a plain option holding value.
void setString(uci_option* o, std::string_view value)
{
    char* v = copyOf(value);  // before anything changes, so a failure leaves o as it was
    // The old value is freed according to the old type, so this has to come before type is
    // overwritten.
    if (o->type == UCI_TYPE_LIST)
        freeValues(o);
    else
        delete[] o->v.string;
    o->type = UCI_TYPE_STRING;
    o->v.string = v;
}

// o must already be of list type. The new element is held by a unique_ptr until its text is
// copied, so a failed copy leaves the list as it was.
void appendValue(uci_option* o, std::string_view value)
{
    std::unique_ptr<uci_element> e(new uci_element{});
    e->type = UCI_TYPE_ITEM;
    e->name = copyOf(value);
    listAppend(&o->v.list, &e.release()->list);
}

uci_section* findNamed(uci_package* p, std::string_view name)
{
    uci_element* e;
    uci_foreach_element(&p->sections, e)
    {
        uci_section* s = uci_to_section(e);
        // Anonymous sections are skipped, so asking for a made-up name such as cfg000001 does not
        // find the section that carries it.
        if (!s->anonymous && name == s->e.name) return s;
    }
    return nullptr;
}

// An anonymous section's element name: made up, unique in the package, never written.
std::string anonymousName(uci_package* p)
{
    for (;;) {
        char name[16];
        // The mask keeps the number to six hex digits, so the name takes 10 bytes with its
        // terminator. A number already used by a named section is passed over: with a section
        // named cfg000001 present, the first anonymous one becomes cfg000002.
        snprintf(name, sizeof name, "cfg%06x", ++stateOf(p).anonymous & 0xffffffu);
        if (findNamed(p, name) == nullptr) return name;
    }
}

// An empty name makes the section anonymous. Like newOption, this returns a record that is not
// linked, which the caller appends or frees.
uci_section* newSection(uci_package* p, std::string_view type, std::string_view name)
{
    std::unique_ptr<uci_section, SectionFree> s(new uci_section{});
    listInit(&s->e.list);
    listInit(&s->options);
    s->e.type = UCI_TYPE_SECTION;
    s->package = p;
    // Other code tests this flag, not the name, to tell anonymous sections apart, since e.name is
    // filled in for both kinds.
    s->anonymous = name.empty();
    s->type = copyOf(type);
    s->e.name = copyOf(name.empty() ? anonymousName(p) : std::string(name));
    return s.release();
}

// Keeps the model's order, on which references like "@type[k]" depend. Each section is linked only
// once its options are complete, so a failed allocation never leaves a half-built one in the
// package.
void addSections(uci_package* p, const qvuci::Package& model)
{
    for (const qvuci::Section& ms : model.sections) {
        std::unique_ptr<uci_section, SectionFree> s(newSection(p, ms.type, ms.name));
        for (const qvuci::Option& mo : ms.options) {
            std::unique_ptr<uci_option, OptionFree> o(newOption(s.get(), mo.name, mo.isList));
            if (mo.isList) {
                for (const std::string& v : mo.values) appendValue(o.get(), v);
            } else {
                // An option without values becomes an empty string, so v.string is not left null
                // for modelOf to read.
                setString(o.get(), mo.values.empty() ? std::string() : mo.values[0]);
            }
            listAppend(&s->options, &o.release()->e.list);
        }
        listAppend(&p->sections, &s.release()->e.list);
    }
}

// The tree shows the model afresh; anonymous sections get the names a fresh load would give.
void refill(uci_package* p, const qvuci::Package& model)
{
    // Every section and option pointer handed out earlier is dead after this; the package pointer
    // itself stays valid.
    freeSections(p);
    stateOf(p).anonymous = 0;
    addSections(p, model);
}

uci_package* newPackage(uci_context* ctx, const qvuci::Package& model)
{
    std::unique_ptr<uci_package, PackageFree> p(new uci_package{});
    listInit(&p->e.list);
    listInit(&p->sections);
    p->e.type = UCI_TYPE_PACKAGE;
    p->ctx = ctx;
    // Has to precede addSections, which reaches the counter in this state when it names anonymous
    // sections.
    p->priv = new PackageState;
    p->e.name = copyOf(model.name);
    addSections(p.get(), model);
    return p.release();
}

// The reverse of addSections, used when a commit overwrites the file with the tree. Order is kept,
// and anonymous sections go back to an empty name so that the made-up one stays out of the file.
qvuci::Package modelOf(uci_package* p)
{
    qvuci::Package m;
    m.name = p->e.name;
    uci_element* se;
    uci_foreach_element(&p->sections, se)
    {
        uci_section* s = uci_to_section(se);
        qvuci::Section ms{s->type, s->anonymous ? "" : s->e.name, {}};
        uci_element* oe;
        uci_foreach_element(&s->options, oe)
        {
            uci_option* o = uci_to_option(oe);
            qvuci::Option mo{o->e.name, o->type == UCI_TYPE_LIST, {}};
            if (mo.isList) {
                uci_element* v;
                uci_foreach_element(&o->v.list, v) mo.values.emplace_back(v->name);
            } else {
                mo.values.emplace_back(o->v.string);
            }
            ms.options.push_back(std::move(mo));
        }
        m.sections.push_back(std::move(ms));
    }
    return m;
}

// ---- lookups ----

uci_section* findSection(uci_package* p, const qvuci::SectionRef& ref)
{
    if (!ref.byType) return findNamed(p, ref.text);
    std::vector<uci_section*> ofType;
    uci_element* e;
    uci_foreach_element(&p->sections, e)
    {
        uci_section* s = uci_to_section(e);
        if (ref.text == s->type) ofType.push_back(s);
    }
    // pick gets the number of sections of that type, named ones included, and turns the reference
    // into a position among them. A negative result means there is no such section.
    const long k = ref.pick(ofType.size());
    return k < 0 ? nullptr : ofType[static_cast<size_t>(k)];
}

uci_option* findOption(uci_section* s, std::string_view name)
{
    uci_element* e;
    uci_foreach_element(&s->options, e)
    {
        if (name == e->name) return uci_to_option(e);
    }
    return nullptr;
}

// How the module's changes name s: its name, or "@type[k]" among the sections of its type, so
// that the change finds it again when it is replayed onto the file.
std::string refOf(uci_package* p, uci_section* s)
{
    if (!s->anonymous) return s->e.name;
    size_t k = 0;
    uci_element* e;
    uci_foreach_element(&p->sections, e)
    {
        uci_section* t = uci_to_section(e);
        if (t == s) break;
        if (strcmp(t->type, s->type) == 0) k++;
    }
    return "@" + std::string(s->type) + "[" + std::to_string(k) + "]";
}

uci_package* findLoaded(uci_context* ctx, std::string_view name)
{
    for (uci_package* p : ctx->packages)
        if (name == p->e.name) return p;
    return nullptr;
}

// Compares addresses without reading through p, so it can be asked about a pointer whose package
// has already been unloaded.
bool owned(uci_context* ctx, const uci_package* p)
{
    if (p == nullptr) return false;
    for (const uci_package* q : ctx->packages)
        if (q == p) return true;
    return false;
}

// Combining flag bits gives a plain integer; the cast takes it back to whatever type the field
// has.
void setFlags(uci_ptr* ptr, unsigned bits) { ptr->flags = static_cast<decltype(ptr->flags)>(bits); }

// Points last and target at the deepest element that exists.
void settle(uci_ptr* ptr)
{
    if (ptr->o != nullptr) {
        ptr->last = &ptr->o->e;
    } else if (ptr->s != nullptr) {
        ptr->last = &ptr->s->e;
    } else {
        ptr->last = &ptr->p->e;
    }
    ptr->target = ptr->last->type;
}

// Cuts str up in place and leaves ptr's names and value pointing into it, so str must outlive the
// use of ptr. "network.lan.proto=static" gives package network, section lan, option proto and
// value static. The package is loaded on first use and kept in the context for later lookups.
int lookup(uci_context* ctx, uci_ptr* ptr, char* str, bool extended)
{
    *ptr = uci_ptr{};
    // Split at the first '=' before looking for dots, so the value may itself contain dots and
    // further '=' signs.
    if (char* eq = strchr(str, '=')) {
        *eq = '\0';
        ptr->value = eq + 1;
    }
    char* parts[3] = {str, nullptr, nullptr};
    for (int i = 1; i < 3; i++) {
        char* dot = strchr(parts[i - 1], '.');
        if (dot == nullptr) break;
        *dot = '\0';
        parts[i] = dot + 1;
    }
    // The loop cuts at two dots at most, so a third one would still be inside the option name.
    if (parts[2] != nullptr && strchr(parts[2], '.') != nullptr) return UCI_ERR_INVAL;
    if (!qvuci::validPackageName(parts[0])) return UCI_ERR_INVAL;
    qvuci::SectionRef ref;
    // References by type, such as "@rule[0]", are accepted only when the caller asked for extended
    // syntax. ref is filled here and used by findSection below.
    if (parts[1] != nullptr && (!qvuci::parseSectionRef(parts[1], ref) || (ref.byType && !extended)))
        return UCI_ERR_INVAL;
    if (parts[2] != nullptr && !qvuci::validName(parts[2])) return UCI_ERR_INVAL;
    ptr->package = parts[0];
    ptr->section = parts[1];
    ptr->option = parts[2];

    uci_package* p = findLoaded(ctx, ptr->package);
    if (p == nullptr) {
        qvuci::Package model;
        qvuci::Error err;
        switch (qvuci::load(storeOf(ctx), ptr->package, model, err, true)) {
        case qvuci::LoadStatus::Missing: return UCI_ERR_NOTFOUND;
        // A line number in the error means the text could not be parsed; without one the failure
        // is reported as an I/O error.
        case qvuci::LoadStatus::Failed: return err.line > 0 ? UCI_ERR_PARSE : UCI_ERR_IO;
        case qvuci::LoadStatus::Ok: break;
        }
        ctx->packages.reserve(ctx->packages.size() + 1);  // so that the push below cannot fail
        p = newPackage(ctx, model);
        ctx->packages.push_back(p);
    }
    // The error returns above leave ptr->p null, and uci_set and uci_delete refuse such a ptr.
    ptr->p = p;
    unsigned flags = uci_ptr::UCI_LOOKUP_DONE;
    // A missing section or option is not an error: the call still returns UCI_OK, without the
    // COMPLETE flag. uci_set relies on this to create what is named but not there.
    bool complete = true;
    if (ptr->section != nullptr) {
        if (ref.byType) flags |= uci_ptr::UCI_LOOKUP_EXTENDED;
        ptr->s = findSection(p, ref);
        complete = ptr->s != nullptr;
    }
    if (ptr->option != nullptr) {
        ptr->o = ptr->s != nullptr ? findOption(ptr->s, ptr->option) : nullptr;
        // Overrides the section's result, which is sound because an option is found only inside a
        // section that was found.
        complete = ptr->o != nullptr;
    }
    if (complete) flags |= uci_ptr::UCI_LOOKUP_COMPLETE;
    setFlags(ptr, flags);
    settle(ptr);
    return UCI_OK;
}

// ---- changes ----

// Every edit below first makes what can fail (the change, new records, copies), then records the
// change and changes the tree, which cannot fail: an edit happens whole or not at all.
int setValue(uci_package* p, uci_ptr* ptr)
{
    if (ptr->value == nullptr) return UCI_ERR_INVAL;
    PackageState& st = stateOf(p);
    // Makes room now so that the push_back further down does not allocate, and so cannot throw
    // once the edit is under way.
    st.unsaved.reserve(st.unsaved.size() + 1);
    qvuci::Change c;
    c.value = ptr->value;
    if (ptr->option == nullptr) {
        // Without an option the value is the section's type, as in "network.lan=interface".
        if (!qvuci::validType(c.value)) return UCI_ERR_INVAL;
        c.kind = qvuci::Change::SetSection;
        if (ptr->s != nullptr) {
            // Taken before the type is replaced, because for an anonymous section the reference is
            // built from the old type.
            c.section = refOf(p, ptr->s);
            char* type = copyOf(c.value);
            st.unsaved.push_back(std::move(c));
            delete[] ptr->s->type;
            ptr->s->type = type;
        } else {
            // A reference by type that matched nothing gives no name to create a section under.
            if (ptr->section[0] == '@') return UCI_ERR_NOTFOUND;
            if (!qvuci::validName(ptr->section)) return UCI_ERR_INVAL;
            c.section = ptr->section;
            uci_section* s = newSection(p, c.value, c.section);
            st.unsaved.push_back(std::move(c));
            listAppend(&p->sections, &s->e.list);
            ptr->s = s;
        }
        ptr->o = nullptr;
    } else {
        if (ptr->s == nullptr) return UCI_ERR_NOTFOUND;
        if (!qvuci::validName(ptr->option) || !qvuci::validValue(c.value)) return UCI_ERR_INVAL;
        c.kind = qvuci::Change::SetOption;
        c.section = refOf(p, ptr->s);
        c.option = ptr->option;
        // Owns a newly made option until it is linked, so a throw in setString frees it.
        std::unique_ptr<uci_option, OptionFree> fresh;
        uci_option* o = findOption(ptr->s, ptr->option);
        if (o == nullptr) {
            fresh.reset(newOption(ptr->s, ptr->option, false));
            o = fresh.get();
        }
        // The last step that can fail, hence ahead of recording the change. An existing option
        // keeps its address and only its value is replaced; a list turns into a plain option.
        setString(o, c.value);
        st.unsaved.push_back(std::move(c));
        if (fresh) listAppend(&ptr->s->options, &fresh.release()->e.list);
        ptr->o = o;
    }
    settle(ptr);
    return UCI_OK;
}

// Here ptr->value is a zero-based list index, not a value: "network.lan.dns=1" removes the second
// dns entry. Deleting something that does not exist returns UCI_OK and records no change.
int deleteValue(uci_package* p, uci_ptr* ptr)
{
    // An index names a list element; it never widens into deleting the whole section.
    if (ptr->option == nullptr && ptr->value != nullptr) return UCI_ERR_INVAL;
    if (ptr->s == nullptr) return UCI_OK;  // nothing to delete
    PackageState& st = stateOf(p);
    st.unsaved.reserve(st.unsaved.size() + 1);
    qvuci::Change c;
    // Worked out while the section is still linked, since refOf counts its place in the list.
    c.section = refOf(p, ptr->s);
    if (ptr->option == nullptr) {
        c.kind = qvuci::Change::DelSection;
        st.unsaved.push_back(std::move(c));
        listUnlink(&ptr->s->e.list);
        freeSection(ptr->s);
        ptr->s = nullptr;
        ptr->o = nullptr;
        // With section and option cleared, last and target fall back to the package.
        settle(ptr);
        return UCI_OK;
    }
    uci_option* o = findOption(ptr->s, ptr->option);
    if (o == nullptr) return UCI_OK;
    c.option = ptr->option;
    uci_element* victim = nullptr;
    if (ptr->value != nullptr) {
        // strtoul would also take leading blanks or a sign, so an index like "-1" is turned away
        // before it gets there.
        if (ptr->value[0] < '0' || ptr->value[0] > '9') return UCI_ERR_INVAL;
        if (o->type != UCI_TYPE_LIST) return UCI_ERR_INVAL;
        const unsigned long n = strtoul(ptr->value, nullptr, 10);
        unsigned long i = 0;
        uci_element* e;
        uci_foreach_element(&o->v.list, e)
        {
            if (i++ == n) {
                victim = e;
                break;
            }
        }
        if (victim == nullptr) return UCI_OK;  // past the end: nothing deleted, nothing recorded
        c.kind = qvuci::Change::DelListElement;
        c.index = static_cast<size_t>(n);
    } else {
        c.kind = qvuci::Change::DelOption;
    }
    st.unsaved.push_back(std::move(c));
    if (victim != nullptr) {
        listUnlink(&victim->list);
        delete[] victim->name;
        delete victim;
    }
    // A list loses its option with its last element, as the module's edit does.
    if (victim == nullptr || o->v.list.next == &o->v.list) {
        listUnlink(&o->e.list);
        freeOption(o);
        o = nullptr;
    }
    // Null if the option went too, in which case settle points at the section.
    ptr->o = o;
    settle(ptr);
    return UCI_OK;
}

int commitPackage(uci_context* ctx, uci_package* p, bool overwrite)
{
    PackageState& st = stateOf(p);
    const qvuci::Store store = storeOf(ctx);
    const std::string name = p->e.name;
    // With nothing unsaved here and nothing pending in the save directory, the file is left alone.
    // An overwrite goes on regardless, because it writes the tree itself.
    if (!overwrite && st.unsaved.empty() && !qvuci::hasPending(store, name)) return UCI_OK;
    qvuci::Package written;
    // Runs inside qvuci::commit on the package about to be written. An overwrite swaps in the
    // whole tree; otherwise this context's unsaved changes are replayed in the order they were
    // made.
    auto edit = [&](qvuci::Package& pkg, qvuci::Error&) {
        if (overwrite) {
            pkg = modelOf(p);
        } else {
            for (const qvuci::Change& c : st.unsaved) {
                qvuci::Error ignored;
                qvuci::applyChange(pkg, c, ignored);  // what the file no longer fits is dropped
            }
        }
        // Kept so that the tree can be rebuilt from what was written, which may differ from the
        // tree when the file held other edits.
        written = pkg;
        return true;
    };
    qvuci::Error err;
    // Tracked apart from the return value: if the file was replaced but the commit still reports
    // failure, the changes are cleared and the tree refilled all the same, and the error is
    // returned afterwards.
    bool replaced = false;
    const bool ok = qvuci::commit(store, name, edit, err, &replaced);
    if (replaced) {  // the file holds this context's changes: they must not apply again
        st.unsaved.clear();
        // The package pointer survives, but section and option pointers from earlier lookups do
        // not, so callers must look them up again.
        refill(p, written);
    }
    if (!ok) return err.line > 0 ? UCI_ERR_PARSE : UCI_ERR_IO;
    return UCI_OK;
}

// Keeps a failed allocation from crossing the C interface as an exception by turning it into
// UCI_ERR_MEM.
template <typename F>
int guarded(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return UCI_ERR_MEM;
    }
}

// field selects which of the two directories to set. The text is copied, so the caller keeps its
// own buffer; an empty path is refused.
int setDir(uci_context* ctx, std::string uci_context::*field, const char* dir)
{
    if (ctx == nullptr || dir == nullptr || dir[0] == '\0') return UCI_ERR_INVAL;
    return guarded([&] {
        ctx->*field = dir;
        return UCI_OK;
    });
}

}  // namespace

UCI_API uci_context* uci_alloc_context(void) { return new (std::nothrow) uci_context; }

// Frees the loaded packages too, so pointers into them end here, and unsaved changes are dropped
// without being written.
UCI_API void uci_free_context(uci_context* ctx)
{
    if (ctx == nullptr) return;
    for (uci_package* p : ctx->packages) freePackage(p);
    delete ctx;
}

UCI_API int uci_set_confdir(uci_context* ctx, const char* dir) { return setDir(ctx, &uci_context::confdir, dir); }

UCI_API int uci_set_savedir(uci_context* ctx, const char* dir) { return setDir(ctx, &uci_context::savedir, dir); }

UCI_API int uci_lookup_ptr(uci_context* ctx, uci_ptr* ptr, char* str, bool extended)
{
    if (ctx == nullptr || ptr == nullptr || str == nullptr) return UCI_ERR_INVAL;
    return guarded([&] { return lookup(ctx, ptr, str, extended); });
}

UCI_API int uci_set(uci_context* ctx, uci_ptr* ptr)
{
    // ptr has to come from a lookup in this same context, and one that names only a package is
    // refused, as there is no section to act on.
    if (ctx == nullptr || ptr == nullptr || !owned(ctx, ptr->p) || ptr->section == nullptr) return UCI_ERR_INVAL;
    return guarded([&] { return setValue(ptr->p, ptr); });
}

UCI_API int uci_delete(uci_context* ctx, uci_ptr* ptr)
{
    if (ctx == nullptr || ptr == nullptr || !owned(ctx, ptr->p) || ptr->section == nullptr) return UCI_ERR_INVAL;
    return guarded([&] { return deleteValue(ptr->p, ptr); });
}

UCI_API int uci_save(uci_context* ctx, uci_package* p)
{
    if (ctx == nullptr || !owned(ctx, p)) return UCI_ERR_INVAL;
    return guarded([&] {
        qvuci::Error err;
        if (!qvuci::savePending(storeOf(ctx), p->e.name, stateOf(p).unsaved, err)) return UCI_ERR_IO;
        // Cleared only after a successful write: a failed save can be repeated, and a saved change
        // is not replayed a second time by a later commit.
        stateOf(p).unsaved.clear();
        return UCI_OK;
    });
}

UCI_API int uci_commit(uci_context* ctx, uci_package** pp, bool overwrite)
{
    if (ctx == nullptr || pp == nullptr || !owned(ctx, *pp)) return UCI_ERR_INVAL;
    return guarded([&] { return commitPackage(ctx, *pp, overwrite); });
}

// Drops the package with its unsaved changes and does not touch the pending file. The next lookup
// of that name loads it afresh.
UCI_API int uci_unload(uci_context* ctx, uci_package* p)
{
    if (ctx == nullptr || p == nullptr) return UCI_ERR_INVAL;
    for (auto it = ctx->packages.begin(); it != ctx->packages.end(); ++it) {
        if (*it == p) {
            // The entry goes before the package is freed, so the context never lists a dead
            // pointer. The iterator is invalid from here on, which the immediate return allows
            // for.
            ctx->packages.erase(it);
            freePackage(p);
            return UCI_OK;
        }
    }
    return UCI_ERR_INVAL;
}

UCI_API int uci_list_configs(uci_context* ctx, char*** list)
{
    if (ctx == nullptr || list == nullptr) return UCI_ERR_INVAL;
    *list = nullptr;
    return guarded([&] {
        std::vector<std::string> names;
        qvuci::Error err;
        if (!qvuci::listPackages(storeOf(ctx), names, err)) return UCI_ERR_IO;
        // Pointers and texts share one block, so the caller releases everything with a single
        // free. For "network" and "wifi" with 8-byte pointers that is 3 * 8 + 8 + 5 = 37 bytes.
        size_t bytes = (names.size() + 1) * sizeof(char*);
        for (const auto& n : names) bytes += n.size() + 1;
        char** block = static_cast<char**>(malloc(bytes));
        if (block == nullptr) return UCI_ERR_MEM;
        // The texts start right after the pointer array, including the slot for its closing null.
        // Putting the pointers first keeps them aligned.
        char* text = reinterpret_cast<char*>(block + names.size() + 1);
        for (size_t i = 0; i < names.size(); i++) {
            block[i] = text;
            memcpy(text, names[i].c_str(), names[i].size() + 1);
            text += names[i].size() + 1;
        }
        block[names.size()] = nullptr;
        *list = block;
        return UCI_OK;
    });
}

// The test seam of this library's own copy of the file layer.
extern "C" __attribute__((visibility("default"))) void qvuci_fault_arm(int step, unsigned nth, int action, int error)
{
    // The arguments arrive as plain integers, so they are checked before being cast to the enums.
    // Anything out of range disarms instead of arming.
    if (step < 0 || step >= qvuci::fault::kSteps || action < qvuci::fault::Count || action > qvuci::fault::Crash) {
        qvuci::fault::disarm();
        return;
    }
    qvuci::fault::arm(static_cast<qvuci::fault::Step>(step), nth, static_cast<qvuci::fault::Action>(action), error);
}

extern "C" __attribute__((visibility("default"))) unsigned qvuci_fault_calls(int step)
{
    // A step out of range reports 0 calls.
    return step < 0 || step >= qvuci::fault::kSteps ? 0 : qvuci::fault::calls(static_cast<qvuci::fault::Step>(step));
}
