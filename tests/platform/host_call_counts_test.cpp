// The transcript counts each step's calls of the host by slot, so that a reader sees how many
// database reads, notifications, UCI operations and commits a request needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "scenario.h"

namespace {

using nlohmann::json;

TEST(ScenarioTranscript, CountsTheHostCallsOfEachStepBySlot)
{
    const json scenario = {{"files", {{"etc/config/network", ""}}},
                           {"database", json::array({{{"path", "Device.IP.Interface.1."}}})},
                           {"steps", json::array({{{"op", "NOTIFY"}, {"id", 5}},
                                                  {{"op", "NOTIFY"}, {"id", 5}},
                                                  {{"op", "NOTIFY"}, {"id", 3}},
                                                  {{"op", "UNINIT"}}})}};
    pravex::ScenarioOptions opts;
    opts.library = QV_FAULTY_LIBRARY;
    const json t = pravex::runScenario(scenario, opts);
    ASSERT_FALSE(t.contains("error")) << t.dump();
    ASSERT_EQ(t["steps"].size(), 4u);
    const json every = {{"0", 1}, {"1", 2}, {"4", 3}, {"5", 5}, {"11", 4}, {"12", 3},
                        {"13", 6}, {"14", 2}, {"16", 1}, {"17", 2}};
    // Each step counts its own calls, not those before it; a refused call counts too; a step
    // that calls nothing shows an empty object.
    const json expected[] = {every, every, {{"1", 1}}, json::object()};
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(t["steps"][i]["hostCalls"], expected[i]) << i;
    // The counts agree with what the step records of those calls.
    const json& st = t["steps"][0];
    EXPECT_FALSE(st.contains("unexpectedSlots")) << st.dump();
    EXPECT_EQ(st["notifications"].size(), 2u);
    EXPECT_EQ(st["uciCommits"].size(), 1u);
    EXPECT_EQ(st["uciCommits"][0]["result"], 0) << st.dump();
    EXPECT_EQ(st["uciTrace"].size(), 4u + 3 + 6 + 2 + 1 + 2);
    EXPECT_EQ(st["leakedBlocks"], 0);

    const std::string text = pravex::transcriptText(t);
    const std::string line = "  host calls: slot 0: 1, slot 1: 2, slot 4: 3, slot 5: 5, slot 11: 4, slot 12: 3, "
                             "slot 13: 6, slot 14: 2, slot 16: 1, slot 17: 2\n";
    EXPECT_NE(text.find("== step 1: NOTIFY (ops 0x10) result 0\n" + line), std::string::npos) << text;
    EXPECT_NE(text.find("== step 2: NOTIFY (ops 0x10) result 0\n" + line), std::string::npos) << text;
    EXPECT_NE(text.find("== step 3: NOTIFY (ops 0x10) result 0\n  host calls: slot 1: 1\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("== step 4: UNINIT (ops 0x8) result 0\n  host calls: none\n"), std::string::npos) << text;

    const std::string root = t.value("root", "");
    if (!root.empty() && root.find('\'') == std::string::npos) {
        int rc = system(("rm -rf '" + root + "'").c_str());
        (void)rc;
    }
}

}  // namespace
