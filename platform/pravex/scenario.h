// Runs a JSON scenario through the library and records a transcript.
#ifndef PRAVEX_SCENARIO_H
#define PRAVEX_SCENARIO_H

#include <string>

#include <nlohmann/json.hpp>

#include "pravex_host.h"

namespace pravex {

struct ScenarioOptions {
    std::string library;  // path of libquorvel.so
    std::string root;     // file-system root; a new temporary folder when empty
    bool keepRoot = true;
    // Adds "state": the files and the database as the last step left them, as a scenario's
    // "files" and "database" (secrets left out), so another scenario can start from there.
    bool withState = false;
};

// Runs the scenario; the transcript as JSON. On a scenario error the result holds "error".
nlohmann::json runScenario(const nlohmann::json& scenario, const ScenarioOptions& options);
// The transcript as the text the simulator prints.
std::string transcriptText(const nlohmann::json& transcript);

// Lays out files and the database of a scenario into a host (used by the runner and by tests).
std::string loadFixture(Host& host, const nlohmann::json& scenario);
// The host's database as a scenario's "database" (parameters by name, "#N" where the schema has none);
// secrets and empty values are left out.
nlohmann::json databaseJson(const Host& host);
// Reads every regular file under a folder into {relative path: content}.
nlohmann::json readTree(const std::string& root);
// Makes a fresh temporary folder.
std::string makeTempRoot();

}  // namespace pravex

#endif
