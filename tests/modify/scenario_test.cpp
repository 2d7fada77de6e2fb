// Web WAN adds as the simulator runs them: each reply is applied to the host's database before the
// next step, so a later request is checked against the connections the earlier ones made.
#include <fstream>

#include <nlohmann/json.hpp>

#include "modify_fixture.h"
#include "scenario.h"

namespace {
using nlohmann::json;

json run(const std::string& file)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + file);
    json scenario = json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    opt.keepRoot = false;
    return pravex::runScenario(scenario, opt);
}

std::vector<uint32_t> ids(const json& step)
{
    std::vector<uint32_t> out;
    for (const auto& n : step["notifications"]) out.push_back(n["id"].get<uint32_t>());
    return out;
}

class WanScenario : public modtest::Gateway {};

TEST_F(WanScenario, LaterRequestsSeeTheConnectionsEarlierOnesMade)
{
    json t = run("tests/modify/wan_scenario.json");
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    const json& steps = t["steps"];
    ASSERT_EQ(steps.size(), 3u);
    for (const auto& st : steps) {
        EXPECT_EQ(st["leakedBlocks"], 0) << st["step"];
        EXPECT_FALSE(st.contains("unexpectedSlots")) << st["step"];
    }

    // 1: the first DHCP connection on eth1 becomes the default WAN.
    EXPECT_EQ(steps[0]["result"], 0);
    EXPECT_EQ(ids(steps[0]), (std::vector<uint32_t>{55, 89}));
    EXPECT_NE(std::find(steps[0]["database"].begin(), steps[0]["database"].end(),
                        "added Device.X_KOMBEX_COM_NwHardware.WANConnection.1."),
              steps[0]["database"].end())
        << steps[0]["database"].dump(1);

    // 2: a second DHCP connection on the same device is refused against the first one's entry.
    EXPECT_EQ(steps[1]["result"], -255);
    ASSERT_EQ(steps[1]["reply"].size(), 1u);
    EXPECT_EQ(steps[1]["reply"][0]["name"], "");
    EXPECT_EQ(steps[1]["reply"][0]["objId"], static_cast<uint16_t>(-255));
    EXPECT_TRUE(steps[1]["notifications"].empty());
    EXPECT_TRUE(steps[1]["uciCommits"].empty());
    EXPECT_TRUE(steps[1]["database"].empty());

    // 3: PPPoE may share the device; it takes the default from the connection of step 1.
    EXPECT_EQ(steps[2]["result"], 0);
    ASSERT_EQ(ids(steps[2]), (std::vector<uint32_t>{55, 89}));
    const json& change = steps[2]["notifications"][1]["params"];
    EXPECT_EQ(change[0], json::array({"old_connname", "wan2"}));
    EXPECT_EQ(change[1], json::array({"old_conn_ifname", "eth1"}));
    EXPECT_EQ(change[2], json::array({"old_mappingobj", "Device.IP.Interface.2."}));
    // RIP follows the new default (quagga rereads ripd.conf) before the old default's route goes.
    EXPECT_EQ(steps[2]["commands"], json::array({"killall: quagga 1", "spawn: route del default dev eth1"}));
    const std::string ripd = t["files"]["etc/quagga/ripd.conf"].get<std::string>();
    EXPECT_NE(ripd.find("network pppoe-wan3\n!\ninterface pppoe-wan3\n"), std::string::npos) << ripd;

    std::string text = pravex::transcriptText(t);
    EXPECT_EQ(text.find("s3cr3t-pw"), std::string::npos) << "a password in the transcript";
    expectGolden("wan_scenario.network", t["files"]["etc/config/network"].get<std::string>());
}

// The bundled gateway's web WAN add step.
TEST_F(WanScenario, BundledGatewayAddsAWan)
{
    json t = run("examples/gateway.json");
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    const json* add = nullptr;
    for (const auto& st : t["steps"])
        if (st["op"] == "MODIFY") add = &st;
    ASSERT_NE(add, nullptr);
    EXPECT_EQ((*add)["result"], 0);
    EXPECT_EQ((*add)["leakedBlocks"], 0);
    bool entry = false;
    for (const auto& o : (*add)["reply"])
        entry = entry || o["name"] == "Device.X_KOMBEX_COM_NwHardware.WANConnection.";
    EXPECT_TRUE(entry) << (*add)["reply"].dump(1);
    EXPECT_NE(t["files"]["etc/config/network"].get<std::string>().find("option proto 'pppoe'"), std::string::npos);
    // The add names objects of its own: none of them is an object the registrations before it made.
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/gateway.json");
    const json scenario = json::parse(in);
    for (const auto& st : scenario["steps"]) {
        if (st["op"] != "MODIFY") continue;
        for (const auto& o : st["objects"])
            for (const auto& line : (*add)["database"])
                EXPECT_NE(line.get<std::string>(), "modified " + o["name"].get<std::string>());
    }
}

}  // namespace
