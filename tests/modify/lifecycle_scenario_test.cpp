// A WAN's life as the simulator runs it: each reply applied to the host's database before the next
// request, so the modify and the delete work on what the adds left.
#include <fstream>

#include <nlohmann/json.hpp>

#include "modify_fixture.h"
#include "scenario.h"

namespace {
using nlohmann::json;

std::vector<uint32_t> ids(const json& step)
{
    std::vector<uint32_t> out;
    for (const auto& n : step["notifications"]) out.push_back(n["id"].get<uint32_t>());
    return out;
}

class LifecycleScenario : public modtest::Gateway {};

TEST_F(LifecycleScenario, AddMoveTheDefaultDelete)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/modify/wan_lifecycle.json");
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    opt.keepRoot = false;
    json t = pravex::runScenario(json::parse(in), opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    const json& steps = t["steps"];
    ASSERT_EQ(steps.size(), 4u);
    for (const auto& st : steps) {
        EXPECT_EQ(st["result"], 0) << st["step"];
        EXPECT_EQ(st["leakedBlocks"], 0) << st["step"];
        EXPECT_FALSE(st.contains("unexpectedSlots")) << st["step"];
    }
    // The DHCP default, the PPPoE connection beside it, the default moved to the PPPoE connection
    // through the entries the adds' replies made, and handed back when it is deleted.
    EXPECT_EQ(ids(steps[0]), (std::vector<uint32_t>{55, 89}));
    EXPECT_EQ(ids(steps[1]), (std::vector<uint32_t>{55}));
    EXPECT_EQ(ids(steps[2]), (std::vector<uint32_t>{89}));
    EXPECT_EQ(ids(steps[3]), (std::vector<uint32_t>{89, 74, 3, 56}));
    EXPECT_EQ(steps[2]["notifications"][0]["params"][4], json::array({"new_conn_ifname", "pppoe-wan3"}));
    EXPECT_EQ(steps[3]["notifications"][0]["params"][4], json::array({"new_conn_ifname", "eth1"}));
    for (const char* gone : {"deleted Device.X_KOMBEX_COM_NwHardware.WANConnection.2.",
                             "deleted Device.Routing.Router.1.IPv4Forwarding.2.", "modified Device.IP.Interface.2."})
        EXPECT_NE(std::find(steps[3]["database"].begin(), steps[3]["database"].end(), gone),
                  steps[3]["database"].end())
            << gone << "\n"
            << steps[3]["database"].dump(1);

    EXPECT_EQ(pravex::transcriptText(t).find("s3cr3t-pw"), std::string::npos) << "a password in the transcript";
    expectGolden("wan_lifecycle.network", t["files"]["etc/config/network"].get<std::string>());
}

}  // namespace
