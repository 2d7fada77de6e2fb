// Scenario settings and journals of the system and functional API stand-ins (header only: each
// stand-in is a library of its own).
#ifndef QV_STUB_CONFIG_H
#define QV_STUB_CONFIG_H

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace qvstub {

struct ConfigError {
    std::string what;
};

// An object whose keys are all among the allowed ones.
inline void checkKeys(const nlohmann::json& obj, const char* where, std::initializer_list<const char*> allowed)
{
    if (!obj.is_object()) throw ConfigError{std::string(where) + " must be an object"};
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw ConfigError{std::string(where) + ": unknown key \"" + it.key() + "\""};
    }
}

// Reads a settings text into a copy of the script (read(json, script)); the copy replaces the
// script only when all of it was read. A fault is written to stderr as "<name>: <what>": -1.
template <typename Script, typename Read>
int configure(const char* name, const char* psJson, std::mutex& mutex, Script& script, Read&& read)
{
    if (psJson == nullptr) return -1;
    nlohmann::json j = nlohmann::json::parse(psJson, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        fprintf(stderr, "%s: platform settings are not a JSON object\n", name);
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex);
    Script next = script;
    try {
        read(j, next);
    } catch (const ConfigError& e) {
        fprintf(stderr, "%s: %s\n", name, e.what.c_str());
        return -1;
    } catch (const nlohmann::json::exception& e) {
        fprintf(stderr, "%s: %s\n", name, e.what());
        return -1;
    }
    script = std::move(next);
    return 0;
}

// Line unIndex of a journal, NULL past its end; the text stays valid until the journal is reset.
inline const char* journalLine(std::mutex& mutex, const std::deque<std::string>& journal, size_t unIndex)
{
    std::lock_guard<std::mutex> lock(mutex);
    return unIndex < journal.size() ? journal[unIndex].c_str() : nullptr;
}

inline size_t journalSize(std::mutex& mutex, const std::deque<std::string>& journal)
{
    std::lock_guard<std::mutex> lock(mutex);
    return journal.size();
}

}  // namespace qvstub

#endif
