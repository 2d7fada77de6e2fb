// The bundled gateway as the simulator runs it: after INIT the hardware registers its LAN ports and
// its WAN, and the LAN bridge and the WAN connection come up.
#include <fstream>

#include "notify_fixture.h"
#include "scenario.h"

namespace {

using nlohmann::json;
using qvtest::has;

// One section of a UCI file, from its "config" line to the blank line after it.
std::string section(const std::string& file, const std::string& header)
{
    size_t at = file.find(header + "\n");
    if (at == std::string::npos) return "<no section " + header + ">";
    size_t end = file.find("\n\n", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(GatewayScenario, RegistrationBringsUpTheLanBridgeAndTheWan)
{
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/gateway.json");
    json scenario = json::parse(in);
    pravex::ScenarioOptions opt;
    opt.library = QV_LIBRARY_PATH;
    opt.keepRoot = false;
    json t = pravex::runScenario(scenario, opt);
    ASSERT_FALSE(t.contains("error")) << t.dump(1);
    // INIT, the two registrations, the web interface's WAN add, a statistics GET, UNINIT.
    ASSERT_EQ(t["steps"].size(), 6u);
    for (size_t i : {1u, 2u}) {
        const json& st = t["steps"][i];
        EXPECT_EQ(st["op"], "NOTIFY");
        EXPECT_EQ(st["result"], 0);
        EXPECT_EQ(st["leakedBlocks"], 0);
        EXPECT_FALSE(st.contains("unexpectedSlots"));
    }
    const std::string net = t["files"]["etc/config/network"].get<std::string>();
    EXPECT_EQ(section(net, "config interface 'lan'"),
              "config interface 'lan'\n\toption proto 'static'\n\toption ipaddr '192.168.1.1'\n"
              "\toption netmask '255.255.255.0'\n\toption defaultroute '0'\n\toption type 'bridge'\n"
              "\toption ifname 'eth0_1 eth0_2 eth0_3 eth0_4'\n\toption multicast_querier '0'\n"
              "\toption multicast_to_unicast '0'\n\toption forward_delay '15'\n\toption priority '32768'\n"
              "\toption bridge_empty '0'\n\toption rps '0'\n\toption xps '0'\n");
    EXPECT_EQ(section(net, "config interface 'wan3'"),
              "config interface 'wan3'\n\toption proto 'dhcp'\n\toption metric '0'\n\toption ifname 'eth1'\n"
              "\toption rps '0'\n\toption xps '0'\n");
    for (int i = 1; i <= 4; i++)
        EXPECT_TRUE(has(section(net, "config interface 'iface_eth0_" + std::to_string(i) + "'"),
                        "option macaddr '02:00:5e:00:53:0" + std::to_string(i) + "'"))
            << net;
    EXPECT_TRUE(has(section(net, "config interface 'iface_eth1'"), "option macaddr '00:00:5e:00:53:01'")) << net;
    // The transcript the simulator prints names the registered groups.
    const std::string text = pravex::transcriptText(t);
    EXPECT_TRUE(has(text, "added Device.X_KOMBEX_COM_NwHardware.LANGroup.4.")) << text;
    EXPECT_TRUE(has(text, "added Device.X_KOMBEX_COM_NwHardware.WANGroup.1.")) << text;
}

}  // namespace
