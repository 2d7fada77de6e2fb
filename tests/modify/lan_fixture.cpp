/*
 * Puts a LAN with two more ports, and on request a second bridge, into the host's database and
 * network file, and turns replies and stored objects into text that tests can compare. SetUp runs
 * on top of the base gateway and supplies the ports the bridge's members rely on, so secondBridge
 * comes after it. The database and the file describe the same bridge and must be changed together.
 */
#include "lan_fixture.h"

namespace modtest {

std::string objText(const qvtest::Reply& r, const std::string& name)
{
    const qvtest::ReplyObj* o = qvtest::find(r, name);
    if (o == nullptr) return "";
    std::string out;
    for (const auto& p : o->params) out += (out.empty() ? "" : " ") + p.first + "=" + p.second;
    return out;
}

std::vector<std::string> namesWith(const qvtest::Reply& r, uint32_t oper)
{
    std::vector<std::string> out;
    for (const auto& o : r)
        if (o.oper == oper) out.push_back(o.name);
    return out;
}

void Lan::SetUp()
{
    Gateway::SetUp();
    // A failed ASSERT in the base ends just that function, so it is asked for here before the host
    // is used.
    if (HasFatalFailure()) return;
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "3");
    lanGroup(2, "eth0_2", "Device.Ethernet.Interface.2.");
    lanGroup(3, "eth0_3", "Device.Ethernet.Interface.3.");
    // Modes tell the ports apart.
    set("Device.X_KOMBEX_COM_NwHardware.LANGroup.3.", "Mode", "ETH3");
    link(3, "eth0_2", "Device.Ethernet.Interface.2.");
    link(4, "eth0_3", "Device.Ethernet.Interface.3.");
}

void Lan::countIPInterfaces()
{
    int n = 0;
    for (const auto& o : host.db)
        if (o.objId == 11) n++;
    set("Device.IP.", "InterfaceNumberOfEntries", std::to_string(n));
}

void Lan::secondBridge(const char* members, const char* addr)
{
    db("Device.Bridging.Bridge.2.", {{"Enable", "true"},
                                     {"X_KOMBEX_COM_Name", "br-lan2"},
                                     {"X_KOMBEX_COM_BridgeMembers", members},
                                     {"X_KOMBEX_COM_BridgeType", "LANBridge"}});
    db("Device.Bridging.Bridge.2.Port.1.", {{"Enable", "true"}, {"Name", "br-lan2"}, {"ManagementPort", "true"}});
    // Port 1 is the management port, so members start at 2 and the last number is also the port
    // count: "eth0_2,eth0_3" gives ports 2 and 3 and a count of 3.
    int port = 1;
    std::string rest = members;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string m = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        // Any name but eth0_3 gets interface 2, so members should hold just the two ports of
        // SetUp.
        const std::string l1 = m == "eth0_3" ? "Device.Ethernet.Interface.3." : "Device.Ethernet.Interface.2.";
        db("Device.Bridging.Bridge.2.Port." + std::to_string(++port) + ".",
           {{"Enable", "true"}, {"Name", m}, {"LowerLayers", l1}});
    }
    set("Device.Bridging.Bridge.2.", "PortNumberOfEntries", std::to_string(port));
    link(5, "br-lan2", "Device.Bridging.Bridge.2.");
    ipIface(4, "br-lan2", "Device.Ethernet.Link.5.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", addr}, {"SubnetMask", "255.255.255.0"}},
            {{"X_KOMBEX_COM_UpStream", "bridge"}});
    // Comes after ipIface, as the count is taken from the database and must include interface 4.
    countIPInterfaces();
    set("Device.X_KOMBEX_COM_NwHardware.", "LANConnectionNumberOfEntries", "2");
    lanConn(2, "br-lan2", "lan2");
    set("Device.X_KOMBEX_COM_NwHardware.LANConnection.2.", "BaseInterfaceName", members);
    // The database separates members with commas, the UCI ifname option with blanks.
    std::string spaced = members;
    for (char& c : spaced)
        if (c == ',') c = ' ';
    writeFile("etc/config/network", network() +
                                        "\n"
                                        "config interface 'lan2'\n"
                                        "\toption type 'bridge'\n"
                                        "\toption ifname '" +
                                        spaced +
                                        "'\n"
                                        "\toption proto 'static'\n"
                                        "\toption ipaddr '" +
                                        addr +
                                        "'\n"
                                        "\toption netmask '255.255.255.0'\n"
                                        "\toption bridge_empty '0'\n");
}

void Lan::expectError(const qvtest::Outcome& out, const std::string& obj, int code, const std::string& param,
                      const std::string& msg)
{
    EXPECT_EQ(out.result, code);
    ASSERT_EQ(out.reply.size(), 1u);
    const qvtest::ReplyObj& e = out.reply[0];
    EXPECT_EQ(e.name, obj);
    EXPECT_EQ(e.oper, MOD);
    // Ids are unsigned, so a negative code is compared by its low 16 bits: -217 becomes 65319.
    const uint32_t id = static_cast<uint16_t>(code);
    if (param.empty()) {
        EXPECT_EQ(e.objId, id);
        EXPECT_TRUE(e.params.empty());
        return;
    }
    EXPECT_EQ(e.objId, 0u);
    ASSERT_EQ(e.params.size(), 1u);
    EXPECT_EQ(e.params[0].first, param);
    EXPECT_EQ(e.params[0].second, msg);
    EXPECT_EQ(e.paramIds[0], id);
}

std::string Lan::dbValue(const std::string& path, const std::string& param)
{
    const pravex::DbObject* o = pravex::findObject(host, path);
    // The two markers keep a missing object and a missing parameter apart from a value stored
    // empty.
    if (o == nullptr) return "<no object>";
    const pravex::DbParam* p = o->param(param);
    return p != nullptr ? p->value : "<absent>";
}

}  // namespace modtest
