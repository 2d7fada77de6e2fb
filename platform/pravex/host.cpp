// The stand-in host daemon: schema, database, operations table and reply application.
#include "pravex_host.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "host_uci.h"
#include "mirel.h"

namespace pravex {

// Plays the daemon for a loaded service library: it reads the object schema, keeps the object
// database, offers the library a table of calls and applies its replies. Loading checks the
// registration record, fills the table and makes host.entry a wrapper that notes the running
// request before it enters the library. The library calls back through the table, and those
// functions find their Host through g_current, so setCurrent has to come first. Database order and
// lookups rest on the schema, which must be loaded before objects are added. Calls out of shape
// are noted on the current host as unexpected.
extern const char* const kBundledSchema;  // schema_data.cpp

namespace {

// The table's functions get no Host argument and find it here. It is a borrowed pointer, null
// until setCurrent, so they check it before use.
Host* g_current = nullptr;
// The library's own entry, and the request of the entry call being served.
void (*g_libraryEntry)(SlToCall*, SlData*) = nullptr;
// Null outside an entry call, which is how slot 4 detects a call made at the wrong time.
const SlData* g_request = nullptr;

// A final dot adds no component: "Device.IP." and "Device.IP" both give two. An empty part in the
// middle is kept.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == '.') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Accepts digits alone, so std::stol on such a text can fail just by range.
bool isNumber(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Database paths end in a dot; an empty path stays empty.
std::string withDot(std::string p)
{
    if (!p.empty() && p.back() != '.') p += '.';
    return p;
}

std::string withoutDot(std::string p)
{
    if (!p.empty() && p.back() == '.') p.pop_back();
    return p;
}

// Template components match the first n components: "{i}" takes any instance component (a number
// or an alias).
bool templateMatches(const std::vector<std::string>& tmpl, const std::vector<std::string>& comps, size_t n)
{
    // The template must have exactly n components, while comps may be longer, which lets callers
    // test leading parts without copying.
    if (tmpl.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (tmpl[i] != "{i}" && tmpl[i] != comps[i]) return false;
    return true;
}

const std::string kAnyInstance = "{i}";

// For each leading part of the first n components (one component, two, ... n), its schema object:
// the first in schema order whose template matches it, or NULL.
std::vector<const SchemaObject*> schemaObjectsAlong(const Schema& schema, const std::vector<std::string>& comps,
                                                    size_t n)
{
    std::vector<const SchemaObject*> along(n, nullptr);
    // The index is used just when it covers as many objects as there are now; otherwise each
    // leading part is searched in schema order. A change that keeps the count the same needs a new
    // call of index().
    if (schema.indexed != schema.objects.size()) {
        for (size_t i = 0; i < n; i++)
            for (const SchemaObject& o : schema.objects)
                if (templateMatches(splitPath(o.path), comps, i + 1)) {
                    along[i] = &o;
                    break;
                }
        return along;
    }
    // The template nodes the components reach so far: each one by the literal component or "{i}".
    std::vector<size_t> reached{0}, next;
    // One component can reach several nodes: with templates A.b. and A.{i}., the path A.b. reaches
    // both, and each may lead on to different children. All are followed until the components end
    // or nothing is reached.
    for (size_t i = 0; i < n && !reached.empty(); i++) {
        next.clear();
        size_t best = Schema::kNone;
        for (size_t node : reached)
            for (const std::string* c : {&comps[i], &kAnyInstance}) {
                const auto& children = schema.templates[node].next;
                auto it = children.find(*c);
                if (it != children.end()) {
                    next.push_back(it->second);
                    // The lowest object position wins, which gives the same answer as the search
                    // in schema order above. kNone must be larger than any position for this to
                    // work.
                    best = std::min(best, schema.templates[it->second].first);
                }
                // Here both candidates are the same text, and following it twice would enter each
                // child twice.
                if (comps[i] == kAnyInstance) break;
            }
        if (best != Schema::kNone) along[i] = &schema.objects[best];
        reached.swap(next);
    }
    return along;
}

// The database's order of a path: along it the schema id of each object it passes and the number
// of each instance (along holds the schema objects of its leading parts). Throws on an instance
// number out of range, as a database object cannot have one.
Database::Key orderKey(const std::vector<std::string>& comps, const std::vector<const SchemaObject*>& along)
{
    Database::Key key;
    for (size_t i = 0; i < along.size(); i++) {
        const SchemaObject* so = along[i];
        // Instances are compared as numbers, so instance 10 sorts after 9, where a text order
        // would put it before 2.
        if (isNumber(comps[i])) {
            // An instance the schema does not know still adds two elements, with 0 in place of the
            // id.
            key.push_back(so ? so->id : 0);
            key.push_back(std::stol(comps[i]));
        } else if (so != nullptr) {
            // A named component without a schema object adds nothing, so different paths may share
            // a key. The database allows that, and readers compare the paths again.
            key.push_back(so->id);
        }
    }
    return key;
}

void noteUnexpected(const std::string& what)
{
    if (g_current) g_current->unexpectedSlots.push_back(what);
}

// Notes without printing, as the system API has already written its refusal to standard error.
void mirelRefused(const char* what) { noteUnexpected(std::string("mirel: ") + what); }

// Makes the function for a table entry the host does not offer: the call is counted and noted. The
// numbers listed below must match the pfnSlot entries initTable fills.
#define UNUSED_SLOT(n)                \
    void slot##n()                    \
    {                                 \
        countSlotCall(n);             \
        recordUnexpected("slot " #n); \
    }
UNUSED_SLOT(2)
UNUSED_SLOT(3)
UNUSED_SLOT(6)
UNUSED_SLOT(7)
UNUSED_SLOT(8)
UNUSED_SLOT(9)
UNUSED_SLOT(10)
UNUSED_SLOT(15)
#undef UNUSED_SLOT

// False when the object or one of its parameters could not be added (out of memory): the read
// that hands on such a list fails, as the daemon's does, rather than passing half an object off
// as a whole one.
bool appendDbObject(ObjList* list, const DbObject& obj, const std::string& name, const std::vector<std::string>* only)
{
    ObjList* node = varn_addObjList(list, name.c_str(), 0, obj.objId, 0, 0);
    // Nothing was added in this case. When a parameter fails further down, the node stays in the
    // list with what it got.
    if (node == nullptr) return false;
    bool whole = true;
    if (only == nullptr) {
        // The add stands left of the &&, so the remaining parameters are still tried after one has
        // failed.
        for (const DbParam& p : obj.params)
            whole = varn_addParamList(node, p.name.c_str(), p.id, p.value.c_str(), 0) != nullptr && whole;
        return whole;
    }
    // Follows the order of the requested names, not that of the object, and skips names the object
    // does not have.
    for (const std::string& n : *only)
        if (const DbParam* p = obj.param(n))
            whole = varn_addParamList(node, p->name.c_str(), p->id, p->value.c_str(), 0) != nullptr && whole;
    return whole;
}

// Matches a read path (with "*" for any instance) against an object path on whole components.
bool underPath(const std::vector<std::string>& pattern, const std::vector<std::string>& comps, bool& exact)
{
    // An object shorter than the pattern lies above it and cannot match.
    if (pattern.size() > comps.size()) return false;
    for (size_t i = 0; i < pattern.size(); i++)
        if (pattern[i] != "*" && pattern[i] != comps[i]) return false;
    // Set just on a match; callers must not read it after a false result.
    exact = pattern.size() == comps.size();
    return true;
}

// The objects a path pattern can match, in database order: those below its components before the
// first "*" (and maybe a few more, which underPath sorts out).
std::pair<Database::iterator, Database::iterator> candidates(Host& host, const std::vector<std::string>& pattern)
{
    // Equals the full length when there is no "*". A pattern that starts with "*" gives 0, hence
    // an empty key and the whole database as its range.
    const size_t fixed = static_cast<size_t>(std::find(pattern.begin(), pattern.end(), "*") - pattern.begin());
    try {
        return host.db.startingWith(orderKey(pattern, schemaObjectsAlong(host.schema, pattern, fixed)));
    } catch (const std::out_of_range&) {
        // An instance number no object can have.
        return {host.db.end(), host.db.end()};
    }
}

// One path of a slot 5 call with its mode; pairs stay empty in object mode.
struct ReadGroup {
    std::string path;
    uint32_t mode = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// The information buffer of slots 0 and 5: 260 bytes the caller zeroed. "" when it is so.
std::string infoFault(const char* info)
{
    if (info == nullptr) return "no information buffer";
    for (size_t i = 0; i < SL_DB_INFO_SIZE; i++)
        if (info[i] != '\0') return "information buffer not zeroed (byte " + std::to_string(i) + ")";
    return "";
}

// Reads the groups of a slot 5 call: mode 4 takes a single null pointer as its variable part,
// mode 256 (name, value) pairs ended by a null pointer, where a name holding a dot is the path of
// the next group, followed by its mode. What is out of shape, or "".
std::string readGroups(const char* psPath, uint32_t unMode, va_list ap, std::vector<ReadGroup>& groups)
{
    if (psPath == nullptr) return "no object path";
    groups.push_back({psPath, unMode, {}});
    for (;;) {
        // Taken again in each round, because push_back can move the groups and leave an older
        // reference dangling.
        ReadGroup& g = groups.back();
        const std::string at = "\"" + g.path + "\" mode " + std::to_string(g.mode);
        if (g.mode == SL_DB_MODE_OBJECT) {
            // No pairs: the end of the call, or the path of the next group.
            const char* tok = va_arg(ap, const char*);
            if (tok == nullptr) return "";
            // A dot is what tells the path of a next group from a stray argument.
            if (strchr(tok, '.') == nullptr) return at + ": variable part is not a single null pointer";
            // A mode directly follows each path and must be taken off the list before anything
            // else is read.
            uint32_t mode = va_arg(ap, uint32_t);
            groups.push_back({tok, mode, {}});
            continue;
        }
        if (g.mode != SL_DB_MODE_FILTER) return at + ": not a read mode";
        const char* tok;
        // The call ("Device.A.", 256, "Enable", "1", "Device.B.", 4, null) gives two groups:
        // Device.A. with Enable=1, then Device.B. in object mode. The value is fetched after the
        // dot test, since a path is followed by a number and not by a text.
        while ((tok = va_arg(ap, const char*)) != nullptr && strchr(tok, '.') == nullptr) {
            const char* value = va_arg(ap, const char*);
            if (value == nullptr) return at + ": parameter \"" + tok + "\" without a value";
            g.pairs.emplace_back(tok, value);
        }
        if (g.pairs.empty()) return at + ": no (name, value) pair";
        if (tok == nullptr) return "";
        uint32_t mode = va_arg(ap, uint32_t);
        groups.push_back({tok, mode, {}});
    }
}

// Adds the matching objects of one group to the list. False when none was kept or when one could
// not be added whole; whatever was added stays in the list.
bool readGroup(Host& host, ObjList* list, const ReadGroup& g)
{
    if (g.path.empty()) return false;
    std::vector<std::string> pattern = splitPath(g.path);
    if (pattern.empty()) return false;
    bool wildcard = std::find(pattern.begin(), pattern.end(), "*") != pattern.end();
    std::vector<std::string> names;
    for (const auto& pr : g.pairs) names.push_back(pr.first);
    bool kept = false, whole = true;
    const auto range = candidates(host, pattern);
    for (auto it = range.first; it != range.second; ++it) {
        const DbObject& obj = *it;
        bool exact = false;
        if (!underPath(pattern, splitPath(obj.path), exact)) continue;
        // The object asked for by its plain path ends in a dot, while objects below it and
        // wildcard matches do not: reading "Device.IP" names them "Device.IP." and
        // "Device.IP.Interface.1".
        std::string name = (exact && !wildcard) ? withDot(g.path) : withoutDot(obj.path);
        if (g.mode == SL_DB_MODE_OBJECT) {
            whole = appendDbObject(list, obj, name, nullptr) && whole;
            kept = true;
            continue;
        }
        // An object must hold at least one of the named parameters, and each pair with a real
        // value must match. A pair with SL_DB_ANY refuses nothing and just asks for that
        // parameter: Enable=1 with any Name keeps an object that has Enable 1 and no Name.
        bool hasAny = false, ok = true;
        for (const auto& pr : g.pairs) {
            const DbParam* p = obj.param(pr.first);
            if (p != nullptr) hasAny = true;
            if (pr.second != SL_DB_ANY && (p == nullptr || p->value != pr.second)) ok = false;
        }
        if (hasAny && ok) {
            // Passes on the parameters named in the pairs, not the whole object.
            whole = appendDbObject(list, obj, name, &names) && whole;
            kept = true;
        }
    }
    return kept && whole;
}

void insertAfter(VarnLink* pos, VarnLink* l)
{
    // pos->pxNext is needed twice before the last line overwrites it. The old neighbours of l are
    // not touched, so it must come from a list that is thrown away.
    l->pxNext = pos->pxNext;
    l->pxPrev = pos;
    pos->pxNext->pxPrev = l;
    pos->pxNext = l;
}

}  // namespace

const SchemaObject* Schema::objectFor(const std::string& path) const
{
    std::vector<std::string> comps = splitPath(path);
    // The last entry belongs to the full path; instance numbers and aliases have matched "{i}"
    // there.
    return comps.empty() ? nullptr : schemaObjectsAlong(*this, comps, comps.size()).back();
}

const SchemaObject* Schema::objectById(uint16_t id) const
{
    for (const SchemaObject& o : objects)
        if (o.id == id) return &o;
    return nullptr;
}

// Turns "Device.IP.Interface.3." into "Device.IP.Interface.{i}."; an alias is not a number and
// stays as it is.
std::string Schema::templateOf(const std::string& path)
{
    std::string out;
    for (const std::string& c : splitPath(path)) out += (isNumber(c) ? std::string("{i}") : c) + ".";
    return out;
}

bool loadSchema(Schema& out, std::string& err, const std::string& file)
{
    nlohmann::json j;
    // Parse errors, absent keys and wrong types all throw, and the handler at the end turns them
    // into false with a text.
    try {
        if (file.empty()) {
            j = nlohmann::json::parse(kBundledSchema);
        } else {
            FILE* f = fopen(file.c_str(), "r");
            if (f == nullptr) {
                err = "cannot open schema " + file;
                return false;
            }
            std::string text;
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            fclose(f);
            j = nlohmann::json::parse(text);
        }
        // Cleared after the parse, so a text that is not JSON leaves the earlier schema in place.
        out.objects.clear();
        // Marks the index as out of date while the objects are being replaced, also when a bad
        // entry ends the loop early.
        out.indexed = 0;
        for (const auto& o : j.at("objects")) {
            SchemaObject so;
            so.path = o.at("path").get<std::string>();
            so.id = o.at("id").get<uint16_t>();
            for (const auto& p : o.value("params", nlohmann::json::array()))
                so.params.push_back({p.at("name").get<std::string>(), p.at("id").get<uint16_t>(),
                                     p.value("default", std::string())});
            out.objects.push_back(std::move(so));
        }
    } catch (const std::exception& e) {
        err = std::string("schema: ") + e.what();
        return false;
    }
    // Runs after the last object is in, because the index stores positions in that list.
    out.index();
    return true;
}

// Builds a tree of template components with the root at 0. Children are kept as positions, since
// pointers would break when templates grows.
void Schema::index()
{
    templates.assign(1, TemplateNode{});
    for (size_t i = 0; i < objects.size(); i++) {
        size_t node = 0;
        for (const std::string& c : splitPath(objects[i].path)) {
            auto it = templates[node].next.find(c);
            if (it == templates[node].next.end()) {
                // Growing the vector may move the nodes, which makes the iterator useless, so the
                // next line looks the node up again and sets it anew.
                templates.emplace_back();
                it = templates[node].next.emplace(c, templates.size() - 1).first;
            }
            node = it->second;
        }
        // A later object of the same template never wins.
        templates[node].first = std::min(templates[node].first, i);
    }
    indexed = objects.size();
}

// Returns the first parameter of that name, or NULL. The pointer does not outlast a parameter
// being added to the object, as setParam can do.
DbParam* DbObject::param(const std::string& name)
{
    for (DbParam& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

const DbParam* DbObject::param(const std::string& name) const
{
    for (const DbParam& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

Host* current() { return g_current; }

void setCurrent(Host* host)
{
    // Keeps a plain pointer, so the host must outlive its time as the current one or be replaced
    // here.
    g_current = host;
    // The system API's refusals fail the test like the host's own.
    mirel_stub_setRefusalHook(mirelRefused);
}

void countSlotCall(int slot)
{
    if (g_current) g_current->slotCalls[slot]++;
}

// Prints even when there is no current host; the note is then dropped.
void recordUnexpected(const std::string& what)
{
    fprintf(stderr, "pravex: unexpected host call: %s\n", what.c_str());
    noteUnexpected(what);
}

void Database::clear()
{
    // byPath_ holds iterators into objects_, so neither may be emptied without the other.
    byPath_.clear();
    objects_.clear();
}

// Expects the path with its final dot. Elements of a multimap do not move, so the pointer holds
// until that object is erased.
DbObject* Database::find(const std::string& path)
{
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : &it->second->second;
}

DbObject& Database::insert(Key key, DbObject obj)
{
    // A path is held once: the object already there comes back unchanged and the new one is
    // dropped.
    if (DbObject* held = find(obj.path)) return *held;
    // A multimap places a new element after those of an equal key.
    auto it = objects_.emplace(std::move(key), std::move(obj));
    // The path is read from the stored object, as obj has been moved from by now.
    byPath_.emplace(it->second.path, it);
    return it->second;
}

Database::iterator Database::erase(iterator pos)
{
    // Goes first, because the path it needs lives in the object erased next.
    byPath_.erase(pos->path);
    return {objects_.erase(pos.it)};
}

std::pair<Database::iterator, Database::iterator> Database::startingWith(const Key& prefix)
{
    // Keys compare element by element, so all keys beginning with the prefix stand together,
    // starting here. For prefix 5, 3 the range ends before 5, 4.
    auto first = objects_.lower_bound(prefix);
    // An empty prefix means all objects. A last element of LONG_MAX cannot be raised, so that
    // range runs to the end and the caller's path test narrows it.
    if (prefix.empty() || prefix.back() == LONG_MAX) return {{first}, end()};
    // Every key that starts with the prefix lies below the prefix with its last element raised.
    Key next = prefix;
    next.back()++;
    return {{first}, {objects_.lower_bound(next)}};
}

DbObject* findObject(Host& host, const std::string& path) { return host.db.find(withDot(path)); }

// Adds an object with its default values and its known parents, or returns the one already there
// untouched. NULL with a text in err when the schema has no such object.
DbObject* addObject(Host& host, const std::string& rawPath, std::string& err)
{
    std::string path = withDot(rawPath);
    if (DbObject* o = findObject(host, path)) return o;
    std::vector<std::string> comps = splitPath(path);
    const std::vector<const SchemaObject*> along = schemaObjectsAlong(host.schema, comps, comps.size());
    const SchemaObject* so = along.empty() ? nullptr : along.back();
    if (so == nullptr) {
        err = "unknown object " + path;
        return nullptr;
    }
    // Parents first, where the schema knows them.
    std::string prefix;
    // Goes from the shortest part to the longest and stops before the object itself. For
    // "Device.IP.Interface.3." it looks at "Device.", "Device.IP." and "Device.IP.Interface.", and
    // leaves out those without a schema object.
    for (size_t i = 0; i + 1 < comps.size(); i++) {
        prefix += comps[i] + ".";
        if (along[i] != nullptr && findObject(host, prefix) == nullptr) {
            // The parent is known to the schema, so its outcome is not reported to the caller.
            std::string ignored;
            addObject(host, prefix, ignored);
        }
    }
    DbObject obj;
    obj.path = path;
    obj.objId = so->id;
    for (const SchemaParam& p : so->params) obj.params.push_back({p.name, p.id, p.defaultValue});
    return &host.db.insert(orderKey(comps, along), std::move(obj));
}

bool setParam(Host& host, DbObject& obj, const std::string& nameOrHashId, const std::string& value, std::string& err)
{
    // "#12" addresses the parameter with id 12, for senders that give an id and no name.
    if (!nameOrHashId.empty() && nameOrHashId[0] == '#') {
        uint16_t id = static_cast<uint16_t>(std::stoul(nameOrHashId.substr(1)));
        for (DbParam& p : obj.params)
            if (p.id == id) {
                p.value = value;
                return true;
            }
        // An id the object does not have is added without a name, so it can be found again by id
        // but not by name. An unknown name, in contrast, is an error.
        obj.params.push_back({"", id, value});
        return true;
    }
    if (DbParam* p = obj.param(nameOrHashId)) {
        p->value = value;
        return true;
    }
    (void)host;
    err = "unknown parameter " + nameOrHashId + " of " + obj.path;
    return false;
}

// Removes the object and all below it. Whole components are compared, so deleting instance 1
// leaves instance 10 alone.
void deleteObject(Host& host, const std::string& path)
{
    std::vector<std::string> pattern = splitPath(path);
    // The end of the range is no object below the path, so it outlives the erasing.
    const auto range = candidates(host, pattern);
    // The step is part of the body: erase returns the next position, as the erased iterator can no
    // longer be advanced.
    for (auto it = range.first; it != range.second;) {
        bool exact = false;
        if (underPath(pattern, splitPath(it->path), exact))
            it = host.db.erase(it);
        else
            ++it;
    }
}

// Completes a list of requested objects in place: a request gets the parameters of its object, and
// the objects below are put in right after it.
int slotGetDbObjects(ObjList** ppxList, char* psInfo)
{
    countSlotCall(0);
    Host* host = g_current;
    const std::string fault = ppxList == nullptr || *ppxList == nullptr ? "no object list" : infoFault(psInfo);
    if (!fault.empty()) {
        recordUnexpected("slot 0: " + fault);
        return -1;
    }
    if (host == nullptr) return -1;
    ObjList* list = *ppxList;
    int rc = 0;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* req = VARN_OBJ_OF(l);
        // Requests without the fetch flag, and those that already carry parameters, stay as they
        // are.
        if (!(req->unObjOper & VARN_OBJ_FETCH) || varn_paramCount(&req->xParamAnchor) != 0) continue;
        std::vector<std::string> pattern = splitPath(req->sObjName);
        // Marks the last node put in; adding behind it keeps the database order, where adding
        // behind l would reverse it.
        VarnLink* pos = l;
        bool found = false;
        const auto range = candidates(*host, pattern);
        for (auto it = range.first; it != range.second; ++it) {
            const DbObject& obj = *it;
            bool exact = false;
            if (!underPath(pattern, splitPath(obj.path), exact)) continue;
            found = true;
            if (exact) {
                // The request node itself becomes the answer and keeps the name it was asked by.
                req->unObjId = obj.objId;
                for (const DbParam& p : obj.params) varn_addParamList(req, p.name.c_str(), p.id, p.value.c_str(), 0);
                continue;
            }
            // Objects below it follow it, named as in a subtree read.
            ObjList tmp{};
            // A ring of one on the stack, since appendDbObject needs a list head to add to. The
            // new node is moved out of it below.
            tmp.xLink.pxNext = tmp.xLink.pxPrev = &tmp.xLink;
            appendDbObject(&tmp, obj, withoutDot(obj.path), nullptr);
            VarnLink* nl = tmp.xLink.pxNext;
            // Still empty, so the node could not be allocated and there is nothing to move.
            if (nl == &tmp.xLink) continue;
            insertAfter(pos, nl);
            pos = nl;
        }
        // One request without a match fails the call, but the others are still answered.
        if (!found) rc = -1;
        // Jumps over the nodes just put in, so they are not taken for requests.
        l = pos;
    }
    return rc;
}

int slotSendNotify(SlNotifyRecord* pxRecord, uint32_t unCount)
{
    countSlotCall(1);
    Host* host = g_current;
    // Each call must bring exactly one record; others are noted and not stored.
    if (pxRecord == nullptr || unCount != 1) {
        recordUnexpected("slot 1: " + (pxRecord == nullptr ? std::string("no record")
                                                           : "count " + std::to_string(unCount) + ", not 1"));
        return -1;
    }
    if (host == nullptr) return -1;
    Notification n;
    n.id = pxRecord->unNotifyId;
    n.zero = pxRecord->unZero;
    // A zeroed list head has no ring yet and counts as having no parameters.
    if (pxRecord->pxParams != nullptr && pxRecord->pxParams->xLink.pxNext != nullptr) {
        VarnLink* a = &pxRecord->pxParams->xLink;
        for (VarnLink* l = a->pxNext; l != a; l = l->pxNext) {
            ParamList* p = VARN_PARAM_OF(l);
            n.params.emplace_back(p->sParamName, p->sParamValue);
        }
    }
    host->notifications.push_back(std::move(n));
    // The answer is the one set on the host; the notification is stored even when it reports a
    // failure.
    return host->notifyResult;
}

uint32_t slotGetLogProfile(uint16_t unSlId)
{
    countSlotCall(4);
    Host* host = g_current;
    if (host == nullptr) return 0;
    // Counts refused calls as well, once a host is set.
    host->logProfileCalls++;
    // The daemon keeps a profile per service library: it answers for the id of the request only.
    if (g_request == nullptr) {
        recordUnexpected("slot 4 outside an entry call");
        return 0;
    }
    if (unSlId != g_request->unSlId) {
        recordUnexpected("slot 4: service-library id " + std::to_string(unSlId) + ", the request's is " +
                         std::to_string(g_request->unSlId));
        return 0;
    }
    return host->logProfile;
}

int slotGetValueFromDb(ObjList* pxList, char* psInfo, const char* psPath, uint32_t unMode, ...)
{
    countSlotCall(5);
    Host* host = g_current;
    std::vector<ReadGroup> groups;
    va_list ap;
    va_start(ap, unMode);
    // Reads the whole variable part before the other checks, so va_end can follow at once and none
    // of the returns below skips it.
    std::string fault = readGroups(psPath, unMode, ap, groups);
    va_end(ap);
    // Later checks run just when no fault was found, so the report names the first one.
    if (fault.empty()) fault = infoFault(psInfo);
    if (fault.empty() && pxList == nullptr) fault = "no object list";
    if (!fault.empty()) {
        recordUnexpected("slot 5: " + fault);
        return -1;
    }
    if (host == nullptr) return -1;
    std::string read;
    // Builds one line for the call, such as "Device.A. 256 Enable=1; Device.B. 4". It is stored
    // before the reading, so a read that finds nothing is listed too.
    for (const ReadGroup& g : groups) {
        read += (read.empty() ? "" : "; ") + g.path + " " + std::to_string(g.mode);
        for (const auto& pr : g.pairs) read += " " + pr.first + "=" + pr.second;
    }
    host->dbReads.push_back(read);
    int rc = 0;
    // A group that fails does not stop the rest: the list gets all that could be read and the call
    // still returns -1.
    for (const ReadGroup& g : groups)
        if (!readGroup(*host, pxList, g)) rc = -1;
    return rc;
}

// Entries the host does not offer get a function of their own and not null, so a call of one is
// noted and does not crash.
void initTable(Host& host)
{
    SlToCall& t = host.table;
    t.getDbObjects = slotGetDbObjects;
    t.sendNotify = slotSendNotify;
    t.pfnSlot2 = slot2;
    t.pfnSlot3 = slot3;
    t.getLogProfile = slotGetLogProfile;
    t.getValueFromDb = slotGetValueFromDb;
    t.pfnSlot6 = slot6;
    t.pfnSlot7 = slot7;
    t.pfnSlot8 = slot8;
    t.pfnSlot9 = slot9;
    t.pfnSlot10 = slot10;
    t.uciAdd = uciSlotAdd;
    t.uciAddList = uciSlotAddList;
    t.uciSet = uciSlotSet;
    t.uciDel = uciSlotDel;
    t.pfnSlot15 = slot15;
    t.uciCommit = uciSlotCommit;
    t.uciGet = uciSlotGet;
}

// Names the words by position and checks nothing; words 7 to 10 are the reserved ones. The results
// still point into the library, so they are valid while it is loaded.
Registration decodeRegistration(const uintptr_t (&w)[kRegistrationWords])
{
    Registration r;
    r.name = reinterpret_cast<const char*>(w[0]);
    r.version = w[1];
    r.exports = reinterpret_cast<const void* const*>(w[2]);
    r.supported = reinterpret_cast<const char* const*>(w[3]);
    r.supportedCount = w[4];
    r.depends = reinterpret_cast<const void*>(w[5]);
    r.dependsCount = w[6];
    for (size_t i = 0; i < 4; i++) r.reserved[i] = w[7 + i];
    r.notify = reinterpret_cast<const uint32_t*>(w[11]);
    r.notifyCount = w[12];
    r.last = w[13];
    return r;
}

std::string checkRegistration(const Registration& r)
{
    // The plain words first: a record out of order is refused before any of its pointers is followed.
    if (r.version != 1) return "_sl_id: unexpected version word";
    // The loop over the supported names trusts this count, so it is compared before that loop
    // runs.
    if (r.supportedCount != kSupportedCount) return "_sl_id: supported count";
    if (r.dependsCount != 0) return "_sl_id: depends count";
    for (uintptr_t w : r.reserved)
        if (w != 0) return "_sl_id: reserved words not zero";
    if (r.notifyCount != kNotifyCount) return "_sl_id: notify count";
    if (r.last != 0) return "_sl_id: last word not zero";
    if (r.name == nullptr || strcmp(r.name, "sl_network") != 0) return "_sl_id: unexpected name";
    if (r.exports == nullptr) return "_sl_id: no exports";
    // The list carries no length of its own; kExportCount entries are read.
    for (int i = 0; i < kExportCount; i++)
        if (r.exports[i] == nullptr) return "_sl_id: empty export slot";
    if (r.supported == nullptr) return "_sl_id: no supported list";
    // The daemon routes objects by these names: each one is a data-model path.
    for (uintptr_t i = 0; i < r.supportedCount; i++)
        if (r.supported[i] == nullptr || strncmp(r.supported[i], "Device", 6) != 0)
            return "_sl_id: supported entry " + std::to_string(i) + " is no object name";
    if (r.depends == nullptr) return "_sl_id: no depends list";
    if (r.notify == nullptr) return "_sl_id: no notify list";
    for (uintptr_t i = 0; i < r.notifyCount; i++)
        if (r.notify[i] == 0) return "_sl_id: notification id 0";
    return "";
}

namespace {

// The daemon's call of the library: the request is known while the library serves it.
void serveEntry(SlToCall* pxToCall, SlData* pxSldata)
{
    // Stays null until a library has passed its checks, so a failed load ends here as well.
    if (g_libraryEntry == nullptr) {
        recordUnexpected("entry call with no library loaded");
        return;
    }
    // Kept and put back, so that an entry call made during another one leaves the outer request
    // current again.
    const SlData* outer = g_request;
    g_request = pxSldata;
    g_libraryEntry(pxToCall, pxSldata);
    g_request = outer;
}

// The record's fourteen words, read by position; "" on success.
std::string readRegistration(void* handle, Registration& out)
{
    void* p = dlsym(handle, "_sl_id");
    if (p == nullptr) return "no _sl_id record";
    Dl_info info;
    void* sym = nullptr;
    // dlsym gives just an address; the ELF symbol entry is needed for the size of the record.
    if (dladdr1(p, &info, &sym, RTLD_DL_SYMENT) == 0 || sym == nullptr) return "_sl_id: no symbol entry";
    const auto* entry = static_cast<const ElfW(Sym)*>(sym);
    // Checked before the copy, which would otherwise read past a shorter record.
    if (entry->st_size != sizeof(uintptr_t) * kRegistrationWords) return "_sl_id: not fourteen words";
    uintptr_t words[kRegistrationWords];
    memcpy(words, p, sizeof words);
    // Filled before the check, so the caller has the decoded values even for a refused record.
    out = decodeRegistration(words);
    return checkRegistration(out);
}

}  // namespace

// Returns "" on success, else what went wrong. After a failure that follows dlopen the handle
// stays in the host, and unloadLibrary closes it.
std::string loadLibrary(Host& host, const std::string& soPath)
{
    // RTLD_NOW resolves the functions at once, so one that cannot be found fails the load here and
    // not a later call.
    host.handle = dlopen(soPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (host.handle == nullptr) return std::string("dlopen: ") + dlerror();
    auto* entry = reinterpret_cast<void (*)(SlToCall*, SlData*)>(dlsym(host.handle, "sl_network_handler"));
    if (entry == nullptr) return "no sl_network_handler";
    std::string err = readRegistration(host.handle, host.registration);
    if (!err.empty()) return err;
    // Set once the record has passed; callers then go through serveEntry, which slot 4 needs to
    // know the request.
    g_libraryEntry = entry;
    host.entry = serveEntry;
    initTable(host);
    return "";
}

void unloadLibrary(Host& host)
{
    if (host.handle != nullptr) dlclose(host.handle);
    // host.entry is set just by a completed load, so a host whose load failed does not clear the
    // entry of another.
    if (host.entry != nullptr) g_libraryEntry = nullptr;
    host.handle = nullptr;
    host.entry = nullptr;
    // Its pointers led into the library that has just been closed.
    host.registration = Registration{};
}

ParamList* buildParamList(const std::vector<std::pair<std::string, std::string>>& params)
{
    auto* head = static_cast<ParamList*>(varn_calloc(1, sizeof(ParamList), __FILE__, __LINE__));
    if (head == nullptr) return nullptr;
    // An empty list is a head that points to itself both ways; the list functions need this ring
    // before the first add.
    head->xLink.pxNext = head->xLink.pxPrev = &head->xLink;
    for (const auto& p : params) varn_paramListOnly(head, p.first.c_str(), 0, p.second.c_str(), 0);
    return head;
}

// Builds a request list with ids taken from the schema. NULL with a text in err when an object or
// a named parameter is unknown, after the part built so far has been handed to varn_delObj.
ObjList* buildObjList(Host& host, const std::vector<RequestObject>& objs, std::string& err)
{
    auto* head = static_cast<ObjList*>(varn_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    if (head == nullptr) {
        err = "out of memory";
        return nullptr;
    }
    head->xLink.pxNext = head->xLink.pxPrev = &head->xLink;
    head->xParamAnchor.pxNext = head->xParamAnchor.pxPrev = &head->xParamAnchor;
    for (const RequestObject& ro : objs) {
        const SchemaObject* so = host.schema.objectFor(ro.name);
        // A table may have no schema object of its own; its path then takes the object of its
        // instances.
        if (so == nullptr) so = host.schema.objectFor(withDot(ro.name) + "{i}.");
        if (so == nullptr) {
            err = "unknown object " + ro.name;
            varn_delObj(head, 4, 3);
            return nullptr;
        }
        ObjList* node = varn_addObjList(head, ro.name.c_str(), 0, so->id, ro.oper, 0);
        for (const auto& pr : ro.params) {
            uint16_t pid = 0;
            std::string pname = pr.first;
            // Given as "#id", the name is filled in from the schema. An id unknown there is sent
            // with an empty name and does not fail the request.
            if (!pname.empty() && pname[0] == '#') {
                pid = static_cast<uint16_t>(std::stoul(pname.substr(1)));
                pname.clear();
                for (const SchemaParam& sp : so->params)
                    if (sp.id == pid) pname = sp.name;
            } else {
                bool known = false;
                for (const SchemaParam& sp : so->params)
                    if (sp.name == pname) {
                        pid = sp.id;
                        known = true;
                    }
                if (!known) {
                    err = "unknown parameter " + pname + " of " + ro.name;
                    varn_delObj(head, 4, 3);
                    return nullptr;
                }
            }
            varn_addParamList(node, pname.c_str(), pid, pr.second.c_str(), 0);
        }
    }
    return head;
}

namespace {

// Replaces alias components of a path by the instance numbers the host gave them.
std::string resolveAliases(Host& host, const std::string& path, const std::map<std::string, std::string>& aliases)
{
    std::string out;
    for (const std::string& c : splitPath(path)) {
        out += c + ".";
        // Looks up the path built so far, including replacements already made: with a known as
        // instance 4, "Device.X.a.Y" becomes "Device.X.4.Y.".
        auto it = aliases.find(out);
        if (it != aliases.end()) out = it->second;
    }
    (void)host;
    return out;
}

std::string resolveValue(Host& host, const std::string& value, const std::map<std::string, std::string>& aliases)
{
    // Other values are returned unchanged, even when a path follows later in them.
    if (value.rfind("Device.", 0) != 0) return value;
    std::string out, sep;
    size_t start = 0;
    // Lists of paths are comma separated.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::string r = item.rfind("Device.", 0) == 0 ? resolveAliases(host, item, aliases) : item;
        // resolveAliases ends its result in a dot; it is taken off again when the item had none,
        // so references keep the sender's style.
        if (!item.empty() && item.back() != '.' && !r.empty() && r.back() == '.') r.pop_back();
        out += sep + r;
        sep = ",";
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Keeps "<Table>NumberOfEntries" of the table's parent at the number of instances held.
void updateEntryCount(Host& host, const std::string& tablePath)
{
    std::vector<std::string> comps = splitPath(tablePath);
    // A single component has no parent to hold a count.
    if (comps.size() < 2) return;
    std::string parent;
    for (size_t i = 0; i + 1 < comps.size(); i++) parent += comps[i] + ".";
    DbObject* p = findObject(host, parent);
    if (p == nullptr) return;
    DbParam* count = p->param(comps.back() + "NumberOfEntries");
    // TR-181 shortens a few count names: Device.DNS.Relay.Forwarding. is counted by
    // ForwardNumberOfEntries.
    for (size_t i = 0; count == nullptr && i < p->params.size(); i++) {
        // Runs when the exact name was not found, and accepts a count whose stem begins the
        // table's name: "Forward" begins "Forwarding". A name that is the bare suffix has an empty
        // stem, which would fit any table, and is passed over.
        const std::string& n = p->params[i].name;
        const std::string suffix = "NumberOfEntries";
        if (n.size() <= suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        const std::string stem = n.substr(0, n.size() - suffix.size());
        if (comps.back().rfind(stem, 0) == 0) count = &p->params[i];
    }
    if (count == nullptr) return;
    const std::string prefix = withDot(tablePath);
    long n = 0;
    const auto range = candidates(host, splitPath(prefix));
    for (auto it = range.first; it != range.second; ++it) {
        const DbObject& d = *it;
        if (d.path.rfind(prefix, 0) != 0) continue;
        std::vector<std::string> rest = splitPath(d.path.substr(prefix.size()));
        // Counts the instances themselves: under "Device.IP.Interface." the rest "3." counts,
        // while "3.Stats." does not.
        if (rest.size() == 1 && isNumber(rest[0])) n++;
    }
    count->value = std::to_string(n);
}

// The table an instance path belongs to ("Device.IP.Interface.3." -> "Device.IP.Interface."), or "".
std::string tableOf(const std::string& path)
{
    std::vector<std::string> comps = splitPath(path);
    if (comps.empty() || !isNumber(comps.back())) return "";
    std::string t;
    for (size_t i = 0; i + 1 < comps.size(); i++) t += comps[i] + ".";
    return t;
}

// The value of an object's Alias parameter (by name, or by the schema's id), "" when it has none.
std::string aliasOf(Host& host, ObjList* o)
{
    // A reply may send the alias by id with an empty name, so the id is looked up too; 0 means the
    // schema has none.
    const SchemaObject* so = host.schema.objectById(o->unObjId);
    uint16_t aliasId = 0;
    if (so != nullptr)
        for (const SchemaParam& sp : so->params)
            if (sp.name == "Alias") aliasId = sp.id;
    for (VarnLink* pl = o->xParamAnchor.pxNext; pl != &o->xParamAnchor; pl = pl->pxNext) {
        ParamList* p = VARN_PARAM_OF(pl);
        if (strcmp(p->sParamName, "Alias") == 0 || (aliasId != 0 && p->unParamId == aliasId)) return p->sParamValue;
    }
    return "";
}

}  // namespace

// Applies a reply to the database in two passes, first the objects and then their values, and
// brings the entry counts up to date at the end. Returns one line per object and one for each
// value that could not be set.
std::vector<std::string> applyReply(Host& host, ObjList* reply)
{
    std::vector<std::string> lines;
    if (reply == nullptr || reply->xLink.pxNext == nullptr) return lines;
    std::map<std::string, std::string> aliases;
    std::vector<std::string> tables;  // tables that got or lost instances
    // Values are set once every object of the reply exists, so that a value may name an object
    // that comes later in the reply by its alias.
    std::vector<std::pair<std::string, ObjList*>> pending;
    for (VarnLink* l = reply->xLink.pxNext; l != &reply->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        std::string name = withDot(o->sObjName);
        // A change waiting for activation is accepted now; the library applies it at ACTIVATE.
        const uint32_t oper = o->unObjOper & ~VARN_OBJ_ACTIVATE;
        const std::string deferred = (o->unObjOper & VARN_OBJ_ACTIVATE) ? "deferred, " : "";
        std::string err;
        // Tested first, so an object marked both delete and add is deleted. The line is written
        // even when nothing was there to delete.
        if (oper & VARN_OBJ_DELETE) {
            std::string real = resolveAliases(host, name, aliases);
            deleteObject(host, real);
            tables.push_back(tableOf(real));
            lines.push_back(deferred + "deleted " + real);
            continue;
        }
        if (oper & VARN_OBJ_ADD) {
            std::string real, parent, last;
            // Named by its table path: the next free instance of that table.
            const bool tablePath = host.schema.objectFor(name + "{i}.") != nullptr;
            // Three ways to name a new object: by its table, by a number, or by an alias as the
            // last component.
            if (tablePath) {
                parent = resolveAliases(host, name, aliases);
            } else {
                std::vector<std::string> comps = splitPath(name);
                last = comps.empty() ? "" : comps.back();
                for (size_t i = 0; i + 1 < comps.size(); i++) parent += comps[i] + ".";
                parent = resolveAliases(host, parent, aliases);
            }
            // A number chosen by the sender is kept, even when it leaves a gap.
            if (!tablePath && isNumber(last)) {
                real = parent + last + ".";
            } else {
                // Takes one above the highest number in use and fills no gaps: with instances 1
                // and 4 the new one is 5.
                long maxInst = 0;
                const auto range = candidates(host, splitPath(parent));
                for (auto it = range.first; it != range.second; ++it) {
                    const DbObject& d = *it;
                    if (d.path.rfind(parent, 0) != 0) continue;
                    std::vector<std::string> rest = splitPath(d.path.substr(parent.size()));
                    // Any object below an instance shows its number in the first component, so the
                    // depth does not matter here.
                    if (!rest.empty() && isNumber(rest[0])) maxInst = std::max(maxInst, std::stol(rest[0]));
                }
                real = parent + std::to_string(maxInst + 1) + ".";
                // Lets later objects and values of the same reply use the alias where the number
                // belongs.
                if (!tablePath) aliases[name] = real;
            }
            DbObject* target = addObject(host, real, err);
            // An object added by its table path is known to the rest of the reply by its Alias.
            if (target != nullptr && tablePath) {
                const std::string alias = aliasOf(host, o);
                if (!alias.empty()) aliases[parent + alias + "."] = real;
            }
            // Gives the new object the alias it was named by when the default is empty. The values
            // of the reply are set later, so an Alias sent there still replaces it.
            if (target != nullptr && !tablePath && !isNumber(last))
                if (DbParam* a = target->param("Alias"); a != nullptr && a->value.empty()) a->value = last;
            lines.push_back(deferred + (target ? "added " : "cannot add ") + real + (err.empty() ? "" : ": " + err));
            if (target != nullptr) {
                // Keeps the real path with the reply node, which saves resolving the name again in
                // the second pass.
                pending.emplace_back(real, o);
                tables.push_back(tableOf(real));
            }
            continue;
        }
        std::string real = resolveAliases(host, name, aliases);
        // A modify of an object the database does not hold creates it, and its table is counted
        // again.
        if (findObject(host, real) == nullptr) {
            // An object the request added and the reply answers as MODIFY.
            if (addObject(host, real, err) == nullptr) {
                lines.push_back(deferred + "no object " + real + " to modify: " + err);
                continue;
            }
            tables.push_back(tableOf(real));
            lines.push_back(deferred + "created " + real);
        } else {
            lines.push_back(deferred + "modified " + real);
        }
        pending.emplace_back(real, o);
    }
    for (const auto& pr : pending) {
        for (VarnLink* pl = pr.second->xParamAnchor.pxNext; pl != &pr.second->xParamAnchor; pl = pl->pxNext) {
            ParamList* p = VARN_PARAM_OF(pl);
            DbObject* target = findObject(host, pr.first);
            if (target == nullptr) break;
            std::string err;
            std::string value = resolveValue(host, p->sParamValue, aliases);
            // A parameter without a name is addressed by its id: 7 becomes "#7", the form setParam
            // takes.
            std::string key = p->sParamName[0] != '\0' ? std::string(p->sParamName) : "#" + std::to_string(p->unParamId);
            // A value that cannot be set adds an indented line and the rest of the object goes on.
            if (!setParam(host, *target, key, value, err)) lines.push_back("  " + err);
        }
    }
    // Sorted because std::unique removes just neighbouring duplicates; each table is then counted
    // once.
    std::sort(tables.begin(), tables.end());
    tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
    // Comes after the values, so the real number of instances replaces any count the reply sent.
    // The empty text stands for an object that is no table instance.
    for (const std::string& t : tables)
        if (!t.empty()) updateEntryCount(host, t);
    return lines;
}

}  // namespace pravex
