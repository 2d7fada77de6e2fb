// pravex-sim: runs a JSON scenario through libquorvel.so and prints what happened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "scenario.h"

namespace {

// Reads the command line, parses the scenario file as JSON, hands it to pravex::runScenario and
// prints the resulting transcript as text or JSON. Diagnostics and the usage text go to stderr,
// which keeps stdout for the transcript. The exit status is 2 for the usage text, help included,
// and 1 for a reported failure or a transcript that holds an error.
int usage()
{
    fprintf(stderr,
            "usage: pravex-sim SCENARIO.json [--root DIR] [--json] [--lib PATH] [--state FILE]\n"
            "  --root DIR  lay the scenario's files under DIR (default: a new temporary folder)\n"
            "  --json      print the transcript as one JSON document\n"
            "  --lib PATH  the library to load (default: the one built beside this tool,\n"
            "              or $PRAVEX_LIBRARY)\n"
            "  --state FILE  write the files and the database as the run left them, as a\n"
            "              scenario's \"files\" and \"database\" (secrets left out)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string scenarioPath, root, lib, statePath;
    bool asJson = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--json") {
            asJson = true;
        } else if (a == "--root" && i + 1 < argc) {
            // Steps past the value so the loop does not read it as an argument. An option given
            // last without its value fails the bound check and ends in usage().
            root = argv[++i];
        } else if (a == "--state" && i + 1 < argc) {
            statePath = argv[++i];
        } else if (a == "--lib" && i + 1 < argc) {
            lib = argv[++i];
        } else if (a == "-h" || a == "--help") {
            return usage();
        } else if (scenarioPath.empty() && a[0] != '-') {
            scenarioPath = a;
        } else {
            return usage();
        }
    }
    if (scenarioPath.empty()) return usage();
    if (lib.empty()) {
        const char* env = getenv("PRAVEX_LIBRARY");
        // An empty environment variable counts as unset, and --lib wins over both.
        lib = env && *env ? env : QV_DEFAULT_LIBRARY;
    }

    std::ifstream in(scenarioPath);
    if (!in) {
        fprintf(stderr, "pravex-sim: cannot read %s\n", scenarioPath.c_str());
        return 1;
    }
    nlohmann::json scenario;
    try {
        scenario = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        fprintf(stderr, "pravex-sim: %s: %s\n", scenarioPath.c_str(), e.what());
        return 1;
    }

    pravex::ScenarioOptions opts;
    opts.library = lib;
    opts.root = root;
    opts.withState = !statePath.empty();
    nlohmann::json t;
    try {
        t = pravex::runScenario(scenario, opts);
    } catch (const std::exception& e) {
        fprintf(stderr, "pravex-sim: scenario %s: %s\n", scenarioPath.c_str(), e.what());
        return 1;
    }
    if (t.contains("state")) {
        // The state goes to its own file and is then erased, so the printed transcript does not
        // repeat it.
        std::ofstream state(statePath);
        state << t["state"].dump(1) << "\n";
        t.erase("state");
        // Also catches a file that could not be opened, since writes to a failed stream do
        // nothing.
        if (!state) {
            fprintf(stderr, "pravex-sim: cannot write %s\n", statePath.c_str());
            return 1;
        }
    }
    if (asJson)
        std::cout << t.dump(2) << "\n";
    else
        std::cout << pravex::transcriptText(t);
    // A run that ended in an error still prints its transcript first.
    return t.contains("error") ? 1 : 0;
}
