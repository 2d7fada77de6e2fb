// A scenario run over a library that calls the host as the daemon would not serve it: each
// unexpected call shows in the transcript under the step that made it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "scenario.h"

namespace {

using nlohmann::json;

// The four NOTIFY steps each provoke one unexpected host call, and UNINIT is the control that
// provokes none. Their order here is the order of the expected texts below.
TEST(ScenarioTranscript, UnexpectedCallsShowUnderTheStepThatMadeThem)
{
    const json scenario = {{"steps", json::array({{{"op", "NOTIFY"}, {"id", 1}},
                                                  {{"op", "NOTIFY"}, {"id", 2}},
                                                  {{"op", "NOTIFY"}, {"id", 3}},
                                                  {{"op", "NOTIFY"}, {"id", 4}, {"slId", 9}},
                                                  {{"op", "UNINIT"}}})}};
    pravex::ScenarioOptions opts;
    opts.library = QV_FAULTY_LIBRARY;
    const json t = pravex::runScenario(scenario, opts);
    ASSERT_FALSE(t.contains("error")) << t.dump();
    const char* const expected[] = {
        "mirel: mirel_spawn(\"/sbin/ifup wan1\", 0, status)",
        "slot 5: \"Device.IP.Interface.\" mode 4: variable part is not a single null pointer",
        "slot 1: count 2, not 1",
        "slot 4: service-library id 10, the request's is 9",
    };
    ASSERT_EQ(t["steps"].size(), 5u);
    // Whole arrays are compared, so a record carried over from an earlier step fails as well as a
    // missing one. A step without the key counts as an empty array.
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(t["steps"][i].value("unexpectedSlots", json::array()), json::array({expected[i]})) << i;
    EXPECT_FALSE(t["steps"][4].contains("unexpectedSlots")) << "a clean step shows none";

    const std::string text = pravex::transcriptText(t);
    for (const char* e : expected)
        EXPECT_NE(text.find(std::string("  UNEXPECTED HOST SLOTS:\n    ") + e + "\n"), std::string::npos) << text;

    // The run's directory is removed through a shell. Its path goes in single quotes, so a path
    // that contains one would end the quoting early and is skipped, as is an empty path.
    const std::string root = t.value("root", "");
    if (!root.empty() && root.find('\'') == std::string::npos) {
        int rc = system(("rm -rf '" + root + "'").c_str());
        (void)rc;
    }
}

}  // namespace
