// The simulator as a new user runs it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Collects only the command's standard output; a caller that wants error output too adds 2>&1. The
// status is the wait status from pclose, not a bare exit code: 0 means a normal exit with code 0.
// When popen fails, status is left as it was, which is why callers start it at -1.
std::string run(const std::string& cmd, int& status)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

TEST(Simulator, RunsTheBundledGatewayAndItsJsonParses)
{
    int status = -1;
    std::string text = run(std::string(QV_SIM_PATH) + " " + QV_SOURCE_DIR + "/examples/gateway.json", status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("== step 1: INIT"), std::string::npos) << text;
    EXPECT_EQ(text.find("LEAKED"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNEXPECTED"), std::string::npos) << text;

    std::string js = run(std::string(QV_SIM_PATH) + " --json " + QV_SOURCE_DIR + "/examples/gateway.json", status);
    EXPECT_EQ(status, 0);
    // Malformed output makes parse throw, which gtest reports as a failure of this test.
    nlohmann::json t = nlohmann::json::parse(js);
    EXPECT_FALSE(t.contains("error")) << t.dump();
    EXPECT_GE(t["steps"].size(), 1u);
}

// The real library on the bundled gateway: each step's counts agree with what the step records
// of the same calls, and the text shows them under the step.
TEST(Simulator, CountsEachStepsHostCalls)
{
    int status = -1;
    const std::string js =
        run(std::string(QV_SIM_PATH) + " --json " + QV_SOURCE_DIR + "/examples/gateway.json", status);
    ASSERT_EQ(status, 0) << js;
    const nlohmann::json t = nlohmann::json::parse(js);
    ASSERT_GE(t["steps"].size(), 2u);
    // hostCalls is keyed by the slot number as text, and a slot that was not called has no entry,
    // so it counts as 0.
    auto count = [](const nlohmann::json& st, const char* slot) { return st["hostCalls"].value(slot, 0u); };
    for (const auto& st : t["steps"]) {
        SCOPED_TRACE(st["step"].dump());
        EXPECT_EQ(count(st, "1"), st["notifications"].size());
        EXPECT_EQ(count(st, "16"), st["uciCommits"].size());
        EXPECT_EQ(count(st, "5"), st["dbReads"].size());
        // A commit through slot 16 counts both in uciCommits and here. One call to slot 11, two to
        // slot 12 and one to slot 16 need four uciTrace entries but a single uciCommits entry.
        size_t uci = 0;
        for (const char* slot : {"11", "12", "13", "14", "16", "17"}) uci += count(st, slot);
        EXPECT_EQ(uci, st["uciTrace"].size());
        // Slots without calls must be left out, not listed with a zero.
        for (auto it = st["hostCalls"].begin(); it != st["hostCalls"].end(); ++it) EXPECT_GT(it.value(), 0u) << it.key();
    }
    EXPECT_GT(count(t["steps"][0], "5"), 0u) << "INIT reads the database";

    const std::string text = run(std::string(QV_SIM_PATH) + " " + QV_SOURCE_DIR + "/examples/gateway.json", status);
    EXPECT_NE(text.find("== step 1: INIT (ops 0x4) result 0\n  host calls: slot "), std::string::npos) << text;
}

// The state a run leaves starts another run where the first one stopped: the connection the web
// add made is in its database and network file, and no secret is in it.
TEST(Simulator, StateStartsTheNextRun)
{
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/qv-state-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string state = std::string(dir) + "/state.json", next = std::string(dir) + "/next.json";
    int status = -1;
    std::string out = run(std::string(QV_SIM_PATH) + " --json --state " + state + " " + QV_SOURCE_DIR +
                              "/examples/gateway.json",
                          status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(nlohmann::json::parse(out).count("state"), 0u) << "the state goes to its file only";
    std::ifstream in(state);
    std::stringstream text;
    text << in.rdbuf();
    // Searches the raw text before parsing, so the string is found wherever it stands in the file.
    EXPECT_EQ(text.str().find("not-shown"), std::string::npos) << "a password in the state";
    nlohmann::json s = nlohmann::json::parse(text.str());
    // Stays false when the object is absent, has no AddressType or has another value there.
    bool pppoe = false;
    for (const auto& o : s["database"])
        if (o["path"] == "Device.X_KOMBEX_COM_NwHardware.WANConnection.2.")
            pppoe = o["params"].value("AddressType", "") == "PPPoE";
    EXPECT_TRUE(pppoe) << s["database"].dump(1);

    // Only the steps are replaced; the database and files of the first run stay. With INIT as the
    // sole step, the pppoe line expected below cannot come from repeating the web add.
    s["steps"] = nlohmann::json::parse(R"([{"op":"INIT"}])");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator reads it.
    std::ofstream(next) << s.dump();
    out = run(std::string(QV_SIM_PATH) + " --json " + next, status);
    EXPECT_EQ(status, 0) << out;
    const nlohmann::json t = nlohmann::json::parse(out);
    EXPECT_EQ(t["steps"][0]["result"], 0) << out;
    EXPECT_NE(t["files"]["etc/config/network"].get<std::string>().find("option proto 'pppoe'"), std::string::npos)
        << t["files"].dump(1);
    // Both files go first, since rmdir removes only an empty directory.
    unlink(state.c_str());
    unlink(next.c_str());
    rmdir(dir);
}

// Each case breaks a scenario in its own way: an object name the request cannot use, a number as a
// parameter value, an unknown parameter, and a file path that climbs out with "..". The run must
// fail and its output must contain the expected text.
TEST(Simulator, ScenarioErrorsAreReported)
{
    struct {
        const char* scenario;
        const char* expected;  // in the output
    } const cases[] = {
        {R"({"steps":[{"op":"MODIFY","objects":[{"name":"Device.Nope.1.","params":[]}]}]})", "Device.Nope.1."},
        {R"({"steps":[{"op":"NOTIFY","id":13,"params":[["Type",5]]}]})", "pravex-sim: scenario"},
        {R"({"database":[{"path":"Device.IP.Interface.1.","params":{"NoSuch":"x"}}]})", "NoSuch"},
        {R"({"files":{"../escape":"x"}})", "bad file path"},
    };
    for (const auto& c : cases) {
        char path[] = "/tmp/qv-bad-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::string bad = c.scenario;
        ASSERT_EQ(write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
        close(fd);
        // If popen failed, -1 would still pass the check for a nonzero status, but the empty
        // output would then fail the text check.
        int status = -1;
        // Error output is merged in, so the message is found on either stream.
        std::string text = run(std::string(QV_SIM_PATH) + " " + path + " 2>&1", status);
        // Removed before the checks, so a failing case leaves no file behind.
        unlink(path);
        EXPECT_NE(status, 0) << c.scenario;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

}  // namespace
