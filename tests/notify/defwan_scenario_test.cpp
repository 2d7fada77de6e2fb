// The default-WAN events as the simulator runs them: a FailOver group moves the default WAN and the
// MAC addresses follow, the multi-WAN service and a change request move it again.
#include <fstream>

#include "notify_fixture.h"
#include "scenario.h"

namespace {

using nlohmann::json;

class DefWanScenario : public qvtest::Fixture {};

TEST_F(DefWanScenario, GroupMoveMacExchangeAndRequests)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/notify/defwan_scenario.json");
    json scenario = json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    opt.keepRoot = false;
    json t = pravex::runScenario(scenario, opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    ASSERT_EQ(t["steps"].size(), 4u);
    for (const json& st : t["steps"]) {
        EXPECT_EQ(st["result"], 0) << st["step"];
        EXPECT_EQ(st["leakedBlocks"], 0) << st["step"];
        EXPECT_FALSE(st.contains("unexpectedSlots")) << st["step"];
    }
    expectGolden("defwan_scenario.txt", pravex::transcriptText(t));
}

}  // namespace
