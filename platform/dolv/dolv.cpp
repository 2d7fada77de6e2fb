// Stand-in for the functional API: records LED states, answers VLAN checks from a table.
#include "dolv.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "stub_config.h"

using nlohmann::json;

namespace {

// Answers LED and VLAN calls from an in-memory script and writes both kinds of call to a journal
// that a test can read back. All of it lives in one State guarded by one mutex: the configure call
// adds to the script, the two API calls read the script and append to the journal, and the LED
// call also keeps the last state and record per LED. A reset replaces the whole State, so
// configuration has to follow it. Settings are checked while they are read, and a wrong one throws
// ConfigError.
struct VlanEntry {
    std::optional<int32_t> vlan;
    // Empty means the answer is worked out from vlan and refused; any value here, 0 included,
    // replaces it.
    std::optional<int> result;
    std::set<int32_t> refused;
};

struct Script {
    std::map<std::string, VlanEntry> vlans;
    int ledResult = 0;
};

struct LedState {
    int state;
    // Stays zeroed when the call came without a record.
    LedRecord record;
};

struct State {
    Script script;
    std::deque<std::string> journal;  // deque: earlier lines never move
    std::map<uint32_t, LedState> leds;
};

std::mutex g_mutex;
State g_state;

using qvstub::checkKeys;
using qvstub::ConfigError;

int32_t intOf(const json& v, const char* what)
{
    if (!v.is_number_integer()) throw ConfigError{std::string(what) + " must be an integer"};
    return v.get<int32_t>();
}

void readVlans(const json& v, Script& st)
{
    if (!v.is_object()) throw ConfigError{"vlans must be an object"};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const json& e = it.value();
        checkKeys(e, "vlans entry", {"vlan", "result", "refused"});
        VlanEntry entry;
        if (e.contains("vlan")) entry.vlan = intOf(e.at("vlan"), "vlan");
        if (e.contains("result")) entry.result = intOf(e.at("result"), "result");
        if (e.contains("refused")) {
            if (!e.at("refused").is_array()) throw ConfigError{"refused must be an array"};
            for (const auto& id : e.at("refused")) entry.refused.insert(intOf(id, "refused[]"));
        }
        // Assigns the whole entry: configuring eth1 with "vlan" and later with "refused" alone
        // leaves it without a vlan.
        st.vlans[it.key()] = entry;
    }
}

}  // namespace

extern "C" {

int DOLV_InterfaceSetState(uint32_t unLed, uint32_t unOn, LedRecord* pxRecord)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    LedState s{static_cast<int>(unOn), {}};
    std::string line = "led: " + std::to_string(unLed) + " " + std::to_string(unOn);
    if (pxRecord != nullptr) {
        s.record = *pxRecord;
        // DevName may fill all its 128 bytes without a terminator, so the length is bounded.
        line += " dev=" + std::string(pxRecord->DevName, strnlen(pxRecord->DevName, sizeof pxRecord->DevName)) +
                " mode=" + std::to_string(pxRecord->unMode) + " brightness=" + std::to_string(pxRecord->nBrightness) +
                " interval=" + std::to_string(pxRecord->nInterval);
    } else {
        line += " (no record)";
    }
    g_state.leds[unLed] = s;
    g_state.journal.push_back(line);
    return g_state.script.ledResult;
}

int dolv_validateVLAN(const char* psIfname, int32_t* pnVlanId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string name = psIfname != nullptr ? psIfname : "";
    if (pnVlanId == nullptr) {
        g_state.journal.push_back("vlan: " + name + " (no id) -> -1");
        return -1;
    }
    int32_t asked = *pnVlanId;
    auto it = g_state.script.vlans.find(name);
    const VlanEntry* e = it != g_state.script.vlans.end() ? &it->second : nullptr;
    int result;
    // With vlan 4000 and refused 5: asking -1 gives 0, asking 5 gives -1, asking 7 gives 0.
    if (asked == -1)
        result = e != nullptr && e->vlan ? 0 : -1;
    else
        result = e != nullptr && e->refused.count(asked) != 0 ? -1 : 0;
    if (e != nullptr && e->result) result = *e->result;
    // Runs after the override: a scripted failure leaves the caller's id at -1, and a scripted 0
    // without a vlan has no id to give.
    if (result == 0 && asked == -1 && e != nullptr && e->vlan) *pnVlanId = *e->vlan;
    // Built after the write above, so the last number is the id the caller sees, as in "vlan: eth1
    // -1 -> 0 4000".
    g_state.journal.push_back("vlan: " + name + " " + std::to_string(asked) + " -> " + std::to_string(result) + " " +
                              std::to_string(*pnVlanId));
    return result;
}

void dolv_stub_reset(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Frees the journal texts too, so pointers from dolv_stub_journal end here.
    g_state = State();
}

int dolv_stub_configure(const char* psJson)
{
    // The mutex is handed over unlocked, as std::mutex cannot be locked twice by one thread.
    return qvstub::configure("dolv", psJson, g_mutex, g_state.script, [](const json& j, Script& next) {
        if (j.contains("vlans")) readVlans(j.at("vlans"), next);
        if (j.contains("led")) {
            checkKeys(j.at("led"), "led", {"result"});
            if (j.at("led").contains("result")) next.ledResult = intOf(j.at("led").at("result"), "led.result");
        }
    });
}

const char* dolv_stub_journal(size_t unIndex) { return qvstub::journalLine(g_mutex, g_state.journal, unIndex); }

size_t dolv_stub_journalSize(void) { return qvstub::journalSize(g_mutex, g_state.journal); }

int dolv_stub_ledState(uint32_t unLed, LedRecord* pxRecord)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_state.leds.find(unLed);
    if (it == g_state.leds.end()) return -1;
    if (pxRecord != nullptr) *pxRecord = it->second.record;
    return it->second.state;
}

}  // extern "C"
