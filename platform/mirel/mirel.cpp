// Stand-in for the system API: records what it is asked, answers from a script, never runs a
// command, signals a process or touches an interface.
#include "mirel.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stub_config.h"

using nlohmann::json;

namespace {

// Serves commands, service starts, kills, MAC addresses and interface counters from a script,
// without touching the system. One State under one mutex holds the script, the journal and the
// address pool; configure extends the script, the API calls read it, and reset replaces the State.
// Calls that must be journaled write their line before any refusal, so a refused call can still be
// found there. Refusals release the mutex first and then go to standard error and to the hook,
// which is kept apart from the State and survives a reset.
constexpr int kPoolMax = 255;
// The buffer size callers of mirel_getNextMacaddr must provide; an address text takes 17
// characters and a terminator.
constexpr size_t kMacOutSize = 32;

// One scripted answer: a non-zero run is returned as it is and status is then not stored.
struct CommandScript {
    std::string text;
    bool prefix;
    int run;
    int status;
};

// Global and index together determine the address text, so the three must move together, as they
// do in a swap.
struct PoolEntry {
    bool global;
    int index;
    std::string address;
};

// What the scenario sets.
struct Script {
    std::vector<CommandScript> commands;
    int procdResult = 0;
    int killAllResult = 0;
    bool poolDry = false;
    int poolSize = kPoolMax;
    int swapResult = 0;
    std::map<std::string, MirelIfStats> stats;
};

struct State {
    Script script;
    std::deque<std::string> journal;  // deque: earlier lines never move
    std::map<std::string, PoolEntry> pool;
};

std::mutex g_mutex;
State g_state;
// Atomic because refuse reads it after its callers have released g_mutex.
std::atomic<MirelRefusalHook> g_refusalHook{nullptr};

// A call the real system API would not serve: the test that caused it must fail.
int refuse(const std::string& what)
{
    fprintf(stderr, "mirel: refused call: %s\n", what.c_str());
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // does no harm.
    if (MirelRefusalHook hook = g_refusalHook.load()) hook(what.c_str());
    return -1;
}

bool allZero(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i] != 0) return false;
    return true;
}

// A terminated, non-empty text filling part of its field.
bool isFieldText(const char* s, size_t size) { return s[0] != '\0' && strnlen(s, size) < size; }

// What is out of place in a procd record; "" when it is as the service expects it.
std::string spawnRecordFault(const MirelProcdSpawn& r)
{
    // The checks run in order and the first fault found is the one reported.
    if (r.ucStart != 1) return "byte 0 is " + std::to_string(r.ucStart) + ", not 1";
    if (!isFieldText(r.sCommand, sizeof r.sCommand)) return "no command text at offset 2084";
    if (!isFieldText(r.sName, sizeof r.sName)) return "no service name at offset 4132";
    if (!allZero(r.aucReserved, sizeof r.aucReserved) || !allZero(r.aucTail, sizeof r.aucTail))
        return "bytes set outside byte 0 and the two text fields";
    return "";
}

std::string textOf(const char* s) { return s != nullptr ? s : ""; }

// A fixed-size text field that need not be terminated.
std::string fieldOf(const char* s, size_t size) { return std::string(s, strnlen(s, size)); }

std::string macText(bool global, int index)
{
    char buf[kMacOutSize];
    // Global index 5 gives 00:00:5e:00:53:05 and local index 10 gives 02:00:5e:00:53:0a.
    snprintf(buf, sizeof buf, "%02x:00:5e:00:53:%02x", global ? 0x00 : 0x02, index);
    return buf;
}

int freeIndex(const State& st, bool global)
{
    // Sized by kPoolMax and not by poolSize: names may still hold indexes above a size that was
    // lowered later.
    std::vector<bool> used(static_cast<size_t>(kPoolMax) + 1, false);
    for (const auto& e : st.pool)
        if (e.second.global == global) used[static_cast<size_t>(e.second.index)] = true;
    for (int i = 1; i <= st.script.poolSize; i++)
        if (!used[static_cast<size_t>(i)]) return i;
    // Indexes start at 1, which leaves 0 free to mean that the range is used up.
    return 0;
}

// ---- configuration ----

using qvstub::checkKeys;
using qvstub::ConfigError;

// The default decides what an absent key does: callers pass 0 to fall back to it, or the current
// setting to keep it.
int intOf(const json& obj, const char* key, int def)
{
    if (!obj.contains(key)) return def;
    const json& v = obj.at(key);
    if (!v.is_number_integer()) throw ConfigError{std::string(key) + " must be an integer"};
    return v.get<int>();
}

void readCommands(const json& arr, Script& st)
{
    if (!arr.is_array()) throw ConfigError{"commands must be an array"};
    for (const auto& c : arr) {
        checkKeys(c, "commands[]", {"match", "prefix", "run", "status"});
        bool hasMatch = c.contains("match"), hasPrefix = c.contains("prefix");
        if (hasMatch == hasPrefix) throw ConfigError{"commands[] needs exactly one of match and prefix"};
        const json& t = c.at(hasMatch ? "match" : "prefix");
        if (!t.is_string()) throw ConfigError{"commands[] match/prefix must be a text"};
        // Appended without looking for an equal text; scriptFor searches from the back, which
        // makes the later one win.
        st.commands.push_back({t.get<std::string>(), hasPrefix, intOf(c, "run", 0), intOf(c, "status", 0)});
    }
}

void readPool(const json& p, Script& st)
{
    checkKeys(p, "macPool", {"dry", "size", "swap"});
    if (p.contains("dry")) {
        if (!p.at("dry").is_boolean()) throw ConfigError{"macPool.dry must be true or false"};
        st.poolDry = p.at("dry").get<bool>();
    }
    // Starts from the current size, so a text with just "dry" keeps it. The range check keeps
    // freeIndex inside its vector.
    int size = intOf(p, "size", st.poolSize);
    if (size < 1 || size > kPoolMax) throw ConfigError{"macPool.size must be 1 to 255"};
    st.poolSize = size;
    st.swapResult = intOf(p, "swap", st.swapResult);
}

void readStats(const json& s, Script& st)
{
    if (!s.is_object()) throw ConfigError{"stats must be an object"};
    for (auto it = s.begin(); it != s.end(); ++it) {
        const json& c = it.value();
        checkKeys(c, "stats entry", {"rxPackets", "txPackets", "rxBytes", "txBytes", "rxErrors", "txErrors",
                                     "rxMulticast"});
        auto u64 = [&](const char* k) -> uint64_t {
            if (!c.contains(k)) return 0;
            // Refuses negative numbers as well as fractions and texts.
            if (!c.at(k).is_number_unsigned()) throw ConfigError{std::string(k) + " must be a counter"};
            return c.at(k).get<uint64_t>();
        };
        auto u32 = [&](const char* k) -> uint32_t {
            uint64_t v = u64(k);
            // Tested before the cast, which would turn 4294967296 into 0.
            if (v > UINT32_MAX) throw ConfigError{std::string(k) + " must fit 32 bits"};
            return static_cast<uint32_t>(v);
        };
        MirelIfStats rec;
        // The whole record is later copied to the caller, reserved bytes included, so those must
        // be zero too.
        memset(&rec, 0, sizeof rec);
        rec.ullRxPackets = u64("rxPackets");
        rec.ullTxPackets = u64("txPackets");
        rec.ullRxBytes = u64("rxBytes");
        rec.ullTxBytes = u64("txBytes");
        rec.unRxErrors = u32("rxErrors");
        rec.unTxErrors = u32("txErrors");
        rec.unRxMulticast = u32("rxMulticast");
        st.stats[it.key()] = rec;
    }
}

// Picks the answer for a command, or NULL when nothing fits; the caller then uses run 0 and status
// 0.
const CommandScript* scriptFor(const Script& st, const std::string& cmd)
{
    const CommandScript* best = nullptr;
    for (auto it = st.commands.rbegin(); it != st.commands.rend(); ++it)
        if (!it->prefix && it->text == cmd) return &*it;
    // With prefixes "ip" and "ip link", the command "ip link set" gets the second. The comparison
    // is strict, so between equal texts the one met first from the back, the newer, stays.
    for (auto it = st.commands.rbegin(); it != st.commands.rend(); ++it)
        if (it->prefix && cmd.compare(0, it->text.size(), it->text) == 0 &&
            (best == nullptr || it->text.size() > best->text.size()))
            best = &*it;
    return best;
}

}  // namespace

extern "C" {

int mirel_spawn(const char* psCommand, int nWait, int* pnExitStatus)
{
    // A unique_lock, as the refusal path has to unlock before the function ends.
    std::unique_lock<std::mutex> lock(g_mutex);
    std::string cmd = textOf(psCommand);
    g_state.journal.push_back("spawn: " + cmd);
    // Callers read the exit status afterwards: only a waiting run with a place for it is served.
    if (psCommand == nullptr || nWait != 1 || pnExitStatus == nullptr) {
        // The hook may call back into this API, for example to read the journal, and would
        // deadlock on a held mutex.
        lock.unlock();
        return refuse("mirel_spawn(" + (psCommand ? "\"" + cmd + "\"" : std::string("NULL")) + ", " +
                      std::to_string(nWait) + ", " + (pnExitStatus ? "status" : "NULL") + ")");
    }
    const CommandScript* s = scriptFor(g_state.script, cmd);
    int run = s != nullptr ? s->run : 0;
    // Leaves *pnExitStatus as the caller had it.
    if (run != 0) return run;
    *pnExitStatus = s != nullptr ? s->status : 0;
    return 0;
}

int mirel_procdSpawn(const char* psAction, MirelProcdSpawn* pxSpawn)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    std::string line = "procd: " + textOf(psAction);
    if (pxSpawn != nullptr)
        line += " name=" + fieldOf(pxSpawn->sName, sizeof pxSpawn->sName) +
                " command=" + fieldOf(pxSpawn->sCommand, sizeof pxSpawn->sCommand);
    else
        line += " (no record)";
    g_state.journal.push_back(line);
    // The order of the tests matters: the record is looked into only once it is known not to be
    // null.
    std::string fault = psAction == nullptr   ? "no action"
                        : pxSpawn == nullptr ? "no record"
                                             : spawnRecordFault(*pxSpawn);
    if (!fault.empty()) {
        lock.unlock();
        return refuse("mirel_procdSpawn: " + fault);
    }
    return g_state.script.procdResult;
}

int mirel_killAll(const char* psProcess, int nSignal)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null process name is journaled as an empty one and answered like any other.
    g_state.journal.push_back("killall: " + textOf(psProcess) + " " + std::to_string(nSignal));
    return g_state.script.killAllResult;
}

int mirel_getNextMacaddr(const char* psIfname, uint32_t unGlobal, char* psOut)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string name = textOf(psIfname);
    bool global = unGlobal != 0;
    std::string line = "mac: get " + name + (global ? " global " : " local ");
    if (psIfname == nullptr || psOut == nullptr || name.empty()) {
        g_state.journal.push_back(line + "none");
        return -1;
    }
    // A name that holds an address gets it again whatever range is asked for: a local holder
    // asking for a global one still receives the local address.
    auto it = g_state.pool.find(name);
    if (it == g_state.pool.end()) {
        // The dry flag is looked at just for new names; 0 stands for no address in both cases.
        int index = g_state.script.poolDry ? 0 : freeIndex(g_state, global);
        if (index == 0) {
            g_state.journal.push_back(line + "none");
            return -1;
        }
        it = g_state.pool.emplace(name, PoolEntry{global, index, macText(global, index)}).first;
    }
    snprintf(psOut, kMacOutSize, "%s", it->second.address.c_str());
    g_state.journal.push_back(line + it->second.address);
    return 0;
}

int mirel_removeNextMacaddr(const char* psIfname)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string name = textOf(psIfname);
    auto it = g_state.pool.find(name);
    if (it == g_state.pool.end()) {
        g_state.journal.push_back("mac: remove " + name + " none");
        return -1;
    }
    // Written before the erase, which destroys the address text it uses. The freed index can then
    // go to the next new name.
    g_state.journal.push_back("mac: remove " + name + " " + it->second.address);
    g_state.pool.erase(it);
    return 0;
}

int mirel_swapNextMacaddr(const char* psIfnameA, const char* psIfnameB)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string a = textOf(psIfnameA), b = textOf(psIfnameB);
    auto ia = g_state.pool.find(a), ib = g_state.pool.find(b);
    int result = -1;
    if (ia != g_state.pool.end() && ib != g_state.pool.end()) {
        // A refused exchange changes nothing, like one with a side that holds no address.
        result = g_state.script.swapResult;
        // The names stay where they are and the entries trade places, so each address keeps its
        // own index and range.
        if (result == 0) std::swap(ia->second, ib->second);
    }
    g_state.journal.push_back("mac: swap " + a + " " + b + " " + std::to_string(result));
    return result;
}

// Six colon-separated hex pairs of a unicast, non-zero address (what an interface can carry).
int mirel_isValidMacAddress(const char* psMac)
{
    // Looks at 18 bytes at most. Six pairs and five colons make 17 characters.
    if (psMac == nullptr || strnlen(psMac, 18) != 17) return -1;
    unsigned octets[6];
    bool nonZero = false;
    for (int i = 0; i < 6; i++) {
        // Pairs start at 0, 3, 6, 9, 12 and 15; the last one has no colon after it.
        const char* p = psMac + i * 3;
        // The casts matter: isxdigit is undefined for a negative char.
        if (!isxdigit(static_cast<unsigned char>(p[0])) || !isxdigit(static_cast<unsigned char>(p[1]))) return -1;
        if (i < 5 && p[2] != ':') return -1;
        char hex[3] = {p[0], p[1], '\0'};
        octets[i] = static_cast<unsigned>(strtoul(hex, nullptr, 16));
        nonZero = nonZero || octets[i] != 0;
    }
    // Bit 0 of the first octet marks a group address: 01 is refused, 02 passes.
    if ((octets[0] & 0x01u) != 0 || !nonZero) return -1;
    return 0;
}

int mirel_ifconfigStats(const char* psIfname, MirelIfStats* pxStats)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Counter reads leave no journal line, whatever their outcome.
    if (psIfname == nullptr || pxStats == nullptr) return -1;
    auto it = g_state.script.stats.find(psIfname);
    if (it == g_state.script.stats.end()) return -1;
    *pxStats = it->second;
    return 0;
}

void mirel_stub_setRefusalHook(MirelRefusalHook pfnHook) { g_refusalHook.store(pfnHook); }

void mirel_stub_reset(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The hook is a separate variable and stays set. Journal and pool texts handed out earlier are
    // gone after this.
    g_state = State();
}

int mirel_stub_configure(const char* psJson)
{
    return qvstub::configure("mirel", psJson, g_mutex, g_state.script, [](const json& j, Script& next) {
        if (j.contains("commands")) readCommands(j.at("commands"), next);
        if (j.contains("procd")) {
            checkKeys(j.at("procd"), "procd", {"result"});
            // An empty "procd" object puts the result back to 0, unlike "macPool", whose absent
            // keys keep their values.
            next.procdResult = intOf(j.at("procd"), "result", 0);
        }
        if (j.contains("killall")) {
            checkKeys(j.at("killall"), "killall", {"result"});
            next.killAllResult = intOf(j.at("killall"), "result", 0);
        }
        if (j.contains("macPool")) readPool(j.at("macPool"), next);
        if (j.contains("stats")) readStats(j.at("stats"), next);
    });
}

const char* mirel_stub_journal(size_t unIndex) { return qvstub::journalLine(g_mutex, g_state.journal, unIndex); }

size_t mirel_stub_journalSize(void) { return qvstub::journalSize(g_mutex, g_state.journal); }

const char* mirel_stub_poolAddress(const char* psIfname)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (psIfname == nullptr) return nullptr;
    auto it = g_state.pool.find(psIfname);
    // Points into the pool entry itself, so removing or swapping that name changes or frees the
    // text.
    return it != g_state.pool.end() ? it->second.address.c_str() : nullptr;
}

}  // extern "C"
