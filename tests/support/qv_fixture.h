// The one fixture of the library's suites: the built libquorvel.so loaded by the stand-in host over
// a database and a private root, with helpers for database stacks, requests as the daemon sends
// them, replies, the UCI files and golden files, and ordered logs of what the library asked of the
// system.
#ifndef QV_FIXTURE_H
#define QV_FIXTURE_H

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "capture.h"
#include "log_check.h"
#include "so_fixture.h"
#include "sl_cpu_conf.h"

// An exported function of the loaded library, typed by its prototype.
#define FN(name) sym<decltype(name)>(#name)

namespace qvtest {

// ---- replies ----
struct ReplyObj {
    std::string name;
    uint32_t oper = 0;
    uint32_t objId = 0;
    uint32_t flags = 0;
    Params params;
    std::vector<uint32_t> paramIds;  // beside params (error objects carry their code there)
    std::vector<uint32_t> paramFlags;
};
using Reply = std::vector<ReplyObj>;

Reply toReply(ObjList* list);
const ReplyObj* find(const Reply& r, const std::string& name);
// The parameters of every reply object of that name, in reply order.
Params all(const Reply& r, const std::string& name);
// A value of the reply objects of that name; "<absent>" when none has it.
std::string value(const Reply& r, const std::string& name, const std::string& param);
// A value of one object; "<no object>" or "<absent>".
std::string param(const ReplyObj* o, const std::string& name);
// One line per object: name, object id, operation, then its parameters as id:name=value.
std::string dump(ObjList* list);
// The value of a parameter of the nth object (from 1) of a list; "<none>" when absent.
std::string valueIn(ObjList* list, uint32_t nth, const char* param);
bool has(const std::string& text, const std::string& what);

// What one entry call gave back, as the daemon sees it.
struct Outcome {
    int result = 0;
    bool replaced = false;               // the library put a list of its own in pxObjList
    Reply reply;                         // pxObjList after the call (the request list or its replacement)
    std::vector<std::string> applied;    // the database changes the host made from the reply
};

// The database read of the DNS relay's connection-event handling: both relay tables whole.
inline bool isRelayEventRead(const std::string& read) { return read == "Device.DNS.Relay. 4; Device.DNS.Client. 4"; }

// Every test runs with the library logging everything on the console (DEBUG, console type); what
// it prints is checked at the end of the test (names and line ends, log_check.h) and shown to the
// test only when it asks for log output (setLog(), logOf()).
class Fixture : public HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    bool checkLog = true;

    // ---- database ----
    // Changes one value of an object already in the database.
    void set(const std::string& path, const std::string& name, const std::string& value);
    void hardware(const Params& p);
    void hardware(int wanGroups, int lanGroups, const char* macvlanEnable, int wanConns = 0);
    void wanGroup(int i, const char* mode, const char* ifname, const char* l1, const char* macvlan,
                  const char* enable = "true", const char* linkEnable = "true");
    void lanGroup(int i, const char* ifname, const char* l1, const char* enable = "true",
                  const char* linkEnable = "true");
    // A WANConnection entry; base given: also BaseInterfaceName and ConnInterfaceName (= name).
    void wanConn(int i, const char* connName, const char* section, const char* base = nullptr);
    void lanConn(int i, const char* name, const char* section);
    void ipIface(int i, const char* name, const char* lower);
    // An IP interface with one IPv4 address.
    void ipIface(int i, const char* name, const char* lower, const char* enable, const Params& addr,
                 const Params& more = {});
    void ppp(int i, const char* lower, const char* enable = "true");
    void vlan(int i, const char* lower, const char* id, const char* tpid, const char* enable = "true");
    void ethLink(int i, const char* lower, const Params& more = {});
    // An Ethernet link with a Name.
    void link(int i, const char* name, const char* lower, const Params& more = {});
    void atmLink(int i, const char* name, const char* linkType, const char* lower, const char* enable = "true");

    // ---- whole gateways ----
    // Lays out the files, database and platform settings of a scenario (a path below the source
    // tree) and runs its steps up to its first GET, as the gateway it describes comes up.
    void bringUp(const std::string& scenario);
    // What a request may change besides its reply, as text to compare: every file under the root,
    // the system journal, the notifications sent and the database.
    std::string state() const;

    // ---- lists ----
    // A request-style list, freed after the test.
    ObjList* list(const std::vector<pravex::RequestObject>& objs);
    // A list read from the host database as the library reads it (mode 4), freed after the test.
    ObjList* dbList(const char* path);
    static std::vector<std::string> names(ObjList* l);

    // ---- entry calls ----
    // One entry call as the daemon makes it: the request built from objs (ids from the schema), the
    // reply kept, applied to the database when apply is set and the result is not negative (as the
    // daemon does), and every list released as the host does.
    Outcome request(uint32_t ops, const std::vector<pravex::RequestObject>& objs = {},
                    uint32_t caller = SL_CALLER_WEB, bool apply = true);
    Outcome notify(uint32_t id, const Params& params, bool apply = true);
    // A request built as request() builds it and handed to a step of the test's own (such as an
    // allocation failure set up before the entry is called): the step's result, the reply kept and
    // applied, every list released.
    Outcome direct(const std::function<int(SlData*)>& handler, const std::vector<pravex::RequestObject>& objs,
                   uint32_t ops = SL_OP_MODIFY, uint32_t caller = SL_CALLER_WEB, bool apply = true);
    // The same with the request notify() sends: no objects, the notification's id and parameters.
    Outcome directNotify(const std::function<int(SlData*)>& handler, uint32_t id, const Params& params,
                         bool apply = true);
    // An entry call whose reply is kept only when the library replaced the list.
    Reply entry(uint32_t ops, int* result, const std::vector<pravex::RequestObject>& objs = {},
                uint32_t* requestObjs = nullptr);
    // The bring-up of a registering group (type "LAN" or "WAN") as the event side calls it, on a
    // request of its own; the reply is what it left in that request.
    Reply registerGroup(const char* type, const char* ifname, uint8_t bNew, uint8_t bL1, uint8_t bLink, int* result);

    // ---- output ----
    // What the library logs (up to level) while f runs.
    std::string logOf(const std::function<void()>& f, uint16_t level = 7);
    // The texts the function named in the prefix logged since the test began (every test logs at
    // DEBUG on the console, so nothing has to be asked for beforehand).
    std::vector<std::string> loggedBy(const std::string& func) const;
    // Every message since the test began, in order: the function named in its prefix and its text.
    std::vector<std::pair<std::string, std::string>> logLines() const;
    std::string network() const { return readFile("etc/config/network"); }
    // The host's UCI calls since the last clear, one per line.
    std::string trace() const;
    // Host calls and the resulting network file, as kept in golden files.
    std::string transcript() const { return "== host calls\n" + trace() + "== etc/config/network\n" + network(); }
    // Compares with golden/<name> of the test's folder (QV_UPDATE_GOLDEN=1 rewrites it). Inline, so
    // that the folder is the one of the suite that asks.
    void expectGolden(const std::string& name, const std::string& text)
    {
#ifdef QV_GOLDEN_DIR
        expectGoldenIn(QV_GOLDEN_DIR, name, text);
#else
        expectGoldenIn("", name, text);
#endif
    }
    void expectGoldenIn(const std::string& dir, const std::string& name, const std::string& text);
    SlCpuConf& cpu() { return *sym<SlCpuConf>("xCpuConf"); }

    // ---- notifications and system journals ----
    Params paramsOf(size_t n) const;   // the parameters of the n-th recorded notification
    std::vector<uint32_t> notifyIds() const;
    // From now on the host's UCI delete (slot 14) refuses every pair of that key ("option",
    // "section", "config"): it answers -1 and records nothing, as a host out of memory would.
    void refuseUciDel(const char* key);

    // The timeline since the last call: "dns <id>", "led on <dev>", "led off", "notify <id>".
    // "dns <id>": the DNS relay read its tables for a connection event right before notification
    // <id> was sent (it is handed that notification's record); "dns" when none was sent after it.
    std::vector<std::string> timeline();
    // From recordEffects() on, `effects` gets in order: "notify <id> k=v ...", "commit <pkg>: [..]",
    // "mac: remove ...".
    void recordEffects();
    // Takes the MAC releases logged since the last notification or commit.
    void syncEffects();
    std::vector<std::string> effects;

private:
    Outcome send(uint32_t ops, uint32_t caller, uint32_t notifyId, const std::vector<pravex::RequestObject>& objs,
                 const Params& notifyParams, bool apply, const std::function<int(SlData*)>& handler);
    static int notifyHook(SlNotifyRecord* rec, uint32_t n);
    static int commitHook(const char* pkg, UciConfigList* list);
    static int delHook(UciConfigData* data, const char* key, const char* value, uint32_t flag);
    std::string refusedDelKey_;
    int (*origDel_)(UciConfigData*, const char*, const char*, uint32_t) = nullptr;
    void flushTimeline(const uint32_t* punSending = nullptr);
    std::vector<ObjList*> lists_;
    std::vector<std::string> timeline_;
    size_t readsSeen_ = 0, ledSeen_ = 0, mirelSeen_ = 0;
    bool effectsOn_ = false;
    ConsoleTap console_{&logAsked};
    int (*origNotify_)(SlNotifyRecord*, uint32_t) = nullptr;
    int (*origCommit_)(const char*, UciConfigList*) = nullptr;
    static inline Fixture* current_ = nullptr;
};

}  // namespace qvtest

#endif
