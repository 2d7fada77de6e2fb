// The LAN side as the simulator runs it: each reply is applied to the host's database before the
// next step, so the bridge modify and delete work on what the bridge add's reply created.
#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "lan_fixture.h"
#include "scenario.h"

namespace {
using nlohmann::json;

std::vector<uint32_t> ids(const json& step)
{
    std::vector<uint32_t> out;
    for (const auto& n : step["notifications"]) out.push_back(n["id"].get<uint32_t>());
    return out;
}

bool holds(const json& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class LanScenario : public modtest::Lan {};

TEST_F(LanScenario, BridgeModifyAndDeleteWorkOnWhatTheAddCreated)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/modify/lan_scenario.json");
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

    // 1: the bridge, its link, interface, address, forwarding entry, ports and LAN connection.
    EXPECT_EQ(ids(steps[0]), std::vector<uint32_t>{133});
    for (const char* line :
         {"added Device.Ethernet.Link.4.", "added Device.IP.Interface.2.", "added Device.IP.Interface.2.IPv4Address.1.",
          "added Device.Bridging.Bridge.2.Port.2.", "added Device.X_KOMBEX_COM_NwHardware.LANConnection.2."})
        EXPECT_TRUE(holds(steps[0]["database"], line)) << line << steps[0]["database"].dump(1);

    // 2: the modify finds the section and address the add stored, and replaces both ports.
    EXPECT_EQ(ids(steps[1]), std::vector<uint32_t>{135});
    EXPECT_EQ(steps[1]["commands"], json::array({"spawn: /sbin/ifup lan2"}));
    for (const char* line : {"deleted Device.Bridging.Bridge.2.Port.1.", "deleted Device.Bridging.Bridge.2.Port.2.",
                             "added Device.Bridging.Bridge.2.Port.3.", "modified Device.IP.Interface.2.IPv4Address.1.",
                             "modified Device.X_KOMBEX_COM_NwHardware.LANConnection.2."})
        EXPECT_TRUE(holds(steps[1]["database"], line)) << line << steps[1]["database"].dump(1);

    // 3: a VLAN on the LAN port eth0_1.
    EXPECT_EQ(ids(steps[2]), std::vector<uint32_t>{114});

    // 4: the delete finds the link and interface the add created above the bridge.
    EXPECT_EQ(ids(steps[3]), (std::vector<uint32_t>{137, 134}));
    for (const char* line :
         {"deleted Device.Bridging.Bridge.2.", "deleted Device.Ethernet.Link.4.", "deleted Device.IP.Interface.2.",
          "deleted Device.X_KOMBEX_COM_NwHardware.LANConnection.2."})
        EXPECT_TRUE(holds(steps[3]["database"], line)) << line << steps[3]["database"].dump(1);
    expectGolden("lan_scenario.network", t["files"]["etc/config/network"].get<std::string>());
}

}  // namespace
