// Repeater mode through MODIFY: the LAN connection of an IP interface takes or gives up the
// default route.
#include <iterator>

#include "modify_fixture.h"

namespace {
using namespace modtest;
using qvtest::has;
using qvtest::Outcome;

class Repeater : public Gateway {
protected:
    void SetUp() override
    {
        Gateway::SetUp();
        writeFile("etc/config/network", std::string(kBaseNetwork) +
                                            "\toption defaultroute '0'\n"
                                            "\n"
                                            "config interface 'lan1'\n"
                                            "\toption type 'bridge'\n"
                                            "\toption metric '5'\n");
        db("Device.IP.Interface.4.", {{"Name", "br-lan1"}});
        db("Device.IP.Interface.5.", {{"Name", "wl0"}});
        set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "2");
        lanConn(2, "br-lan1", "lan1");
    }
    static RequestObject repeater(int ip, const char* value)
    {
        return {"Device.IP.Interface." + std::to_string(ip) + ".", MOD, {{"X_KOMBEX_COM_RepeaterMode", value}}};
    }
    std::string section(const char* name) const
    {
        std::string net = network();
        size_t at = net.find(std::string("config interface '") + name + "'");
        if (at == std::string::npos) return "";
        size_t end = net.find("\n\n", at);
        return net.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
};

TEST_F(Repeater, SwitchesTheDefaultRoute)
{
    struct Case {
        const char* value;
        bool on;
    };
    // Only "true" and "1" switch it on; the same word in capitals does not.
    const Case cases[] = {{"true", true}, {"1", true}, {"false", false}, {"TRUE", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Outcome out = request(SL_OP_MODIFY, {repeater(1, c.value)});
        EXPECT_EQ(out.result, 0);
        std::string lan = section("lan");
        EXPECT_EQ(has(lan, "option metric '0'"), c.on) << lan;
        EXPECT_EQ(has(lan, "option defaultroute '0'"), !c.on) << lan;
        EXPECT_FALSE(has(lan, "metric") && has(lan, "defaultroute")) << lan;
    }
    // Handled here: the WAN connection modify never ran; RIP looked at every request.
    EXPECT_EQ(services(), std::vector<std::string>(std::size(cases), "ripd_modify 0"));
}

TEST_F(Repeater, EverySwitchOfTheRequestApplied)
{
    Outcome out = request(SL_OP_MODIFY, {repeater(1, "true"), repeater(4, "false")});
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(has(section("lan"), "option metric '0'")) << network();
    EXPECT_TRUE(has(section("lan1"), "option defaultroute '0'")) << network();
    EXPECT_FALSE(has(section("lan1"), "metric")) << network();
}

// An interface without LAN connection writes nothing, also not into the section of the switch before it.
TEST_F(Repeater, InterfaceWithoutLanConnection)
{
    Outcome out = request(SL_OP_MODIFY, {repeater(1, "true"), repeater(5, "false")});
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(has(section("lan"), "option metric '0'")) << network();
    EXPECT_FALSE(has(section("lan"), "defaultroute")) << network();
    EXPECT_EQ(host.uciCommits.size(), 1u);

    // Alone it is no repeater request: the WAN connection modify gets it.
    EXPECT_TRUE(loggedBy("sl_wanMod").empty());
    std::string before = network();
    out = request(SL_OP_MODIFY, {repeater(5, "true")});
    EXPECT_EQ(network(), before);
    EXPECT_FALSE(loggedBy("sl_wanMod").empty()) << "not handed to the WAN connection modify";
    EXPECT_EQ(services(), (std::vector<std::string>{"ripd_modify 0", "ripd_modify 0"}));
}

}  // namespace
