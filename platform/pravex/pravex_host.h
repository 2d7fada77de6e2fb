// The stand-in host daemon: loads libquorvel.so, keeps a TR-181 database and serves the
// operations table the library calls back through.
#ifndef PRAVEX_HOST_H
#define PRAVEX_HOST_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sl_data.h"
#include "sl_tocall.h"

namespace pravex {

struct SchemaParam {
    std::string name;
    uint16_t id = 0;
    std::string defaultValue;
};

struct SchemaObject {
    std::string path;  // template, "Device.IP.Interface.{i}."
    uint16_t id = 0;
    std::vector<SchemaParam> params;
};

struct Schema {
    std::vector<SchemaObject> objects;
    // The template paths as a tree of their components, so that a path finds its object without a
    // walk over the schema: node 0 is the root, each node knows the first object whose template
    // ends there. Built by index() (loadSchema calls it); while it covers fewer objects than there
    // are, lookups walk the objects.
    static constexpr size_t kNone = SIZE_MAX;
    struct TemplateNode {
        std::map<std::string, size_t> next;  // by component ("{i}" included)
        size_t first = kNone;
    };
    std::vector<TemplateNode> templates;
    size_t indexed = 0;
    void index();
    const SchemaObject* objectFor(const std::string& path) const;   // by instance path or template
    const SchemaObject* objectById(uint16_t id) const;
    static std::string templateOf(const std::string& path);          // numbers -> {i}, trailing "."
};

// Loads the schema bundled with the host (or from a file when a path is given).
bool loadSchema(Schema& out, std::string& err, const std::string& file = "");

struct DbParam {
    std::string name;
    uint16_t id = 0;
    std::string value;
};

struct DbObject {
    std::string path;  // "Device.IP.Interface.1." (always with the trailing ".")
    uint16_t objId = 0;
    std::vector<DbParam> params;
    DbParam* param(const std::string& name);
    const DbParam* param(const std::string& name) const;
};

// The database: objects in path order (ascending instance order, a parent before its children),
// each found by its path without a walk. The order is that of a key the host makes of a path
// (the schema ids and instance numbers along it); objects of an equal key keep the order they were
// added in. An object's path never changes while the database holds it.
class Database {
public:
    using Key = std::vector<long>;

private:
    using Map = std::multimap<Key, DbObject>;
    template <typename MapIt, typename Obj>
    struct Iter {
        using iterator_category = std::forward_iterator_tag;
        using value_type = DbObject;
        using difference_type = std::ptrdiff_t;
        using pointer = Obj*;
        using reference = Obj&;
        MapIt it;
        Obj& operator*() const { return it->second; }
        Obj* operator->() const { return &it->second; }
        Iter& operator++()
        {
            ++it;
            return *this;
        }
        bool operator==(const Iter& o) const { return it == o.it; }
        bool operator!=(const Iter& o) const { return it != o.it; }
    };

public:
    using iterator = Iter<Map::iterator, DbObject>;
    using const_iterator = Iter<Map::const_iterator, const DbObject>;

    // The index points into the objects: a database moves, it is never copied.
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&&) = default;
    Database& operator=(Database&&) = default;

    iterator begin() { return {objects_.begin()}; }
    iterator end() { return {objects_.end()}; }
    const_iterator begin() const { return {objects_.begin()}; }
    const_iterator end() const { return {objects_.end()}; }
    size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    void clear();

    // By the path with its trailing "."; NULL when not held.
    DbObject* find(const std::string& path);
    // Places the object after every object of a key not greater than its own; an object of the
    // same path already held stays and is returned.
    DbObject& insert(Key key, DbObject obj);
    iterator erase(iterator pos);
    // The objects whose key starts with prefix, in order: among them every object below the path
    // the prefix was made of.
    std::pair<iterator, iterator> startingWith(const Key& prefix);

private:
    Map objects_;
    std::unordered_map<std::string, Map::iterator> byPath_;
};

struct Notification {
    uint32_t id = 0;
    uint32_t zero = 0;
    std::vector<std::pair<std::string, std::string>> params;
};

struct UciCommitRecord {
    std::string package;
    std::vector<std::string> lines;  // one line per applied entry, for the transcript
    int result = 0;
};

// The registration record `_sl_id` as the daemon reads it: fourteen pointer-wide words, taken by
// position (word 0 the name, 1 the version word, 2 the exports, 3 and 4 the supported names and
// their count, 5 and 6 the depends list and its count, 7 to 10 zero, 11 and 12 the notification ids
// and their count, 13 zero).
constexpr size_t kRegistrationWords = 14;
constexpr uintptr_t kSupportedCount = 64;
constexpr uintptr_t kNotifyCount = 14;
constexpr int kExportCount = 4;

struct Registration {
    const char* name = nullptr;
    uintptr_t version = 0;
    const void* const* exports = nullptr;
    const char* const* supported = nullptr;
    uintptr_t supportedCount = 0;
    const void* depends = nullptr;
    uintptr_t dependsCount = 0;
    uintptr_t reserved[4] = {};
    const uint32_t* notify = nullptr;
    uintptr_t notifyCount = 0;
    uintptr_t last = 0;
};

Registration decodeRegistration(const uintptr_t (&words)[kRegistrationWords]);
// What the daemon refuses in a registration record; "" when it takes it.
std::string checkRegistration(const Registration& reg);

struct Host {
    Schema schema;
    Database db;                           // in path order: ascending instances, a parent before its children
    std::string root;                      // file-system root of the library (QUORVEL_SYSROOT)

    // Scripted answers.
    uint32_t logProfile = 0;
    int notifyResult = 0;

    // What the library did.
    std::vector<Notification> notifications;
    std::vector<UciCommitRecord> uciCommits;
    std::vector<std::string> uciTrace;     // every UCI slot call, in order
    // Every slot-5 read, in order: its groups joined by "; ", each "path mode" followed by its
    // " name=value" pairs ("Device.DNS.Relay. 4; Device.DNS.Client. 4").
    std::vector<std::string> dbReads;
    int logProfileCalls = 0;
    // Every call of a slot by its number, refused ones included.
    std::map<int, unsigned long> slotCalls;
    // Calls the daemon would not serve as the library means them: a slot it never serves, or a
    // served one with an argument out of place (each entry says which); every test fails on one.
    std::vector<std::string> unexpectedSlots;

    // The loaded library.
    void* handle = nullptr;
    // How the daemon calls the library: notes the request it serves (slot 4 answers only for its
    // service-library id), then calls sl_network_handler.
    void (*entry)(SlToCall*, SlData*) = nullptr;
    Registration registration;
    SlToCall table{};
};

// The host whose database the operations table serves (one at a time, like the daemon).
Host* current();
void setCurrent(Host* host);

// Builds the operations table into host.table (slots 0, 1, 4, 5, 11..17; the others fail loudly).
void initTable(Host& host);

// dlopen()s the library, reads and checks its registration record and finds the entry. "" on success.
std::string loadLibrary(Host& host, const std::string& soPath);
void unloadLibrary(Host& host);
// Records a call the daemon would not serve in the current host (and on standard error).
void recordUnexpected(const std::string& what);
// Counts a call of the slot in the current host.
void countSlotCall(int slot);

// Database.
DbObject* addObject(Host& host, const std::string& path, std::string& err);  // with schema defaults
DbObject* findObject(Host& host, const std::string& path);
bool setParam(Host& host, DbObject& obj, const std::string& nameOrHashId, const std::string& value,
              std::string& err);
void deleteObject(Host& host, const std::string& path);  // with everything below it

// Builds a request object list (object and parameter ids from the schema). NULL and err on an unknown name.
struct RequestObject {
    std::string name;
    uint32_t oper = 0;
    std::vector<std::pair<std::string, std::string>> params;
};
ObjList* buildObjList(Host& host, const std::vector<RequestObject>& objs, std::string& err);
ParamList* buildParamList(const std::vector<std::pair<std::string, std::string>>& params);

// Applies a reply list to the database as the daemon does: ADD (alias references resolved), MODIFY, DELETE.
std::vector<std::string> applyReply(Host& host, ObjList* reply);

// Slot implementations (also used directly by tests).
int slotGetDbObjects(ObjList** ppxList, char* psInfo);
int slotSendNotify(SlNotifyRecord* pxRecord, uint32_t unCount);
uint32_t slotGetLogProfile(uint16_t unSlId);
int slotGetValueFromDb(ObjList* pxList, char* psInfo, const char* psPath, uint32_t unMode, ...);

}  // namespace pravex

#endif
