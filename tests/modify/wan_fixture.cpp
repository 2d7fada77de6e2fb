/*
 * Builds complete WAN setups for the modify tests and runs requests against them with failing
 * memory allocations. Each setup writes the network file and the matching database objects, which
 * must agree on device names, section names and instance numbers. The allocation runs all go
 * through runFailing(), which restores the network file, arms the failure, calls the handler and
 * checks that no block is left over. The remaining functions turn notifications, replies and file
 * sections into text that a test can compare directly.
 */
#include "wan_fixture.h"

#include <climits>
#include <filesystem>

#include "dolv.h"

namespace modtest {

void Wans::SetUp()
{
    Gateway::SetUp();
    if (HasFatalFailure()) return;
    // What RIP reads and writes when the default WAN moves.
    db("Device.Routing.RIP.", {{"Enable", "false"}});
    // The file is empty and serves to put the directory etc/quagga in place.
    writeFile("etc/quagga/.keep", "");
}

void Wans::wanEntry(const char* connName, const char* section)
{
    // Raised before use, so the number of entries and the new instance number are equal. The order
    // of the calls thus decides which entry a connection gets.
    wanEntries++;
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", std::to_string(wanEntries));
    // Base interface, mode and address type are the same for each entry; a test that depends on
    // other values has to set them afterwards.
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection." + std::to_string(wanEntries) + ".",
       {{"ConnectionName", connName}, {"UciSection", section}, {"BaseInterfaceName", "eth1"},
        {"ConnInterfaceName", connName}, {"ConnMode", "ETH"}, {"AddressType", "DHCP"}});
}

void Wans::lanPorts()
{
    set("Device.Bridging.Bridge.1.", "PortNumberOfEntries", "3");
    set("Device.Bridging.Bridge.1.", "X_KOMBEX_COM_BridgeMembers", "eth0_1,eth0_2");
    // A second LAN port must show up in several places at once: the port count, the member list,
    // the lower layers of port 1, port 3 itself and the LAN group. Tests that add a port have to
    // keep these in step.
    db("Device.Bridging.Bridge.1.Port.1.",
       {{"LowerLayers", "Device.Bridging.Bridge.1.Port.2.,Device.Bridging.Bridge.1.Port.3."}});
    db("Device.Bridging.Bridge.1.Port.3.",
       {{"Enable", "true"}, {"Name", "eth0_2"}, {"LowerLayers", "Device.Ethernet.Interface.2."}});
    set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "2");
    lanGroup(2, "eth0_2", "Device.Ethernet.Interface.2.");
}

void Wans::twoWans()
{
    // Both WANs share eth1 through a macvlan device with its own MAC address, whose section name
    // drops the underscore: eth1_awn1 is in 'eth1awn1'. 'awn1' is the default WAN with metric 0,
    // while 'wan4' has defaultroute 0; the DefaultGateway values below must say the same.
    writeFile("etc/config/network", std::string(kBaseNetwork) +
                                        "\n"
                                        "config device 'eth1awn1'\n"
                                        "\toption type 'macvlan'\n"
                                        "\toption name 'eth1_awn1'\n"
                                        "\toption ifname 'eth1'\n"
                                        "\toption macaddr '00:00:5e:00:53:01'\n"
                                        "\n"
                                        "config interface 'awn1'\n"
                                        "\toption proto 'dhcp'\n"
                                        "\toption metric '0'\n"
                                        "\toption ifname 'eth1_awn1'\n"
                                        "\n"
                                        "config interface 'awn1v6'\n"
                                        "\toption proto 'dhcpv6'\n"
                                        "\toption ifname '@awn1'\n"
                                        "\n"
                                        "config device 'eth1wan4'\n"
                                        "\toption type 'macvlan'\n"
                                        "\toption name 'eth1_wan4'\n"
                                        "\toption ifname 'eth1'\n"
                                        "\toption macaddr '00:00:5e:00:53:02'\n"
                                        "\n"
                                        "config interface 'wan4'\n"
                                        "\toption proto 'dhcp'\n"
                                        "\toption defaultroute '0'\n"
                                        "\toption ifname 'eth1_wan4'\n");
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "MACVLAN", "true");
    set("Device.IP.", "InterfaceNumberOfEntries", "4");
    // IPv6Enable belongs to the section 'awn1v6', which rides on this connection as '@awn1'. The
    // second WAN has neither.
    ipIface(3, "eth1_awn1", "Device.Ethernet.Link.2.", "true",
            {{"AddressingType", "DHCP"}, {"IPAddress", "198.51.100.7"}, {"SubnetMask", "255.255.255.0"},
             {"X_KOMBEX_COM_Description", "ETH AutoWAN, Proto: DHCP"}},
            {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", "true"}, {"Status", "Up"},
             {"IPv6Enable", "true"}});
    link(2, "eth1_awn1", "Device.Ethernet.Interface.5.");
    ipIface(4, "eth1_wan4", "Device.Ethernet.Link.3.", "true",
            {{"AddressingType", "DHCP"}, {"X_KOMBEX_COM_Description", "ETH WAN, Proto: DHCP"}},
            {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", "false"}, {"Status", "Up"}});
    link(3, "eth1_wan4", "Device.Ethernet.Interface.5.");
    // The default WAN is entered first, in the same order as the IP interfaces and the routes.
    wanEntry("eth1_awn1", "awn1");
    wanEntry("eth1_wan4", "wan4");
    set("Device.Routing.Router.1.", "IPv4ForwardingNumberOfEntries", "2");
    // Each WAN has one route that is not static and points at its IP interface, so a move of the
    // default WAN finds a route on both sides.
    db("Device.Routing.Router.1.IPv4Forwarding.1.",
       {{"Enable", "true"}, {"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.3."}});
    db("Device.Routing.Router.1.IPv4Forwarding.2.",
       {{"Enable", "true"}, {"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.4."}});
}

void Wans::staticWan(bool isDefault)
{
    // isDefault shows in two places that must agree: metric 0 against defaultroute 0 in the file,
    // and DefaultGateway in the database.
    writeFile("etc/config/network", std::string(kBaseNetwork) +
                                        "\n"
                                        "config interface 'wan3'\n"
                                        "\toption proto 'static'\n"
                                        "\toption ipaddr '203.0.113.5'\n"
                                        "\toption netmask '255.255.255.0'\n"
                                        "\toption gateway '203.0.113.1'\n" +
                                        (isDefault ? "\toption metric '0'\n" : "\toption defaultroute '0'\n") +
                                        "\toption ifname 'eth1'\n");
    set("Device.IP.", "InterfaceNumberOfEntries", "3");
    ipIface(3, "eth1", "Device.Ethernet.Link.2.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "203.0.113.5"}, {"SubnetMask", "255.255.255.0"},
             {"X_KOMBEX_COM_Description", "ETH WAN, Proto: Static"}},
            {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", isDefault ? "true" : "false"},
             {"Status", "Up"}});
    link(2, "eth1", "Device.Ethernet.Interface.5.");
    wanEntry("eth1", "wan3");
    set("Device.Routing.Router.1.", "IPv4ForwardingNumberOfEntries", "1");
    // The gateway address repeats the one in the section 'wan3'; here it is found in the route,
    // not in the IP interface.
    db("Device.Routing.Router.1.IPv4Forwarding.1.",
       {{"Enable", "true"}, {"StaticRoute", "false"}, {"GatewayIPAddress", "203.0.113.1"},
        {"Interface", "Device.IP.Interface.3."}});
}

void Wans::bridgedWan(bool withLanPort, const char* addr)
{
    // The file separates bridge members with spaces, the database with commas, so the same list is
    // written twice in different forms.
    const std::string members = withLanPort ? "eth0_2 eth1_wan5" : "eth1_wan5";
    // The bridged WAN is stacked: eth1_wan5 is a macvlan on the VLAN device eth1.4000, which has
    // its own section 'eth14000'. The bridge 'lan1' lists eth1_wan5 as a member, and 'wan5' has no
    // proto of its own.
    writeFile("etc/config/network", std::string(kBaseNetwork) +
                                        "\n"
                                        "config interface 'lan1'\n"
                                        "\toption type 'bridge'\n"
                                        "\toption proto 'static'\n"
                                        "\toption ipaddr '" +
                                        addr +
                                        "'\n"
                                        "\toption netmask '255.255.255.0'\n"
                                        "\toption bridge_empty '0'\n"
                                        "\toption ifname '" +
                                        members +
                                        "'\n"
                                        "\n"
                                        "config device 'eth1wan5'\n"
                                        "\toption type 'macvlan'\n"
                                        "\toption name 'eth1_wan5'\n"
                                        "\toption ifname 'eth1.4000'\n"
                                        "\toption macaddr '00:00:5e:00:53:01'\n"
                                        "\n"
                                        "config interface 'eth14000'\n"
                                        "\toption ifname 'eth1.4000'\n"
                                        "\toption enable_vlan '1'\n"
                                        "\toption macaddr '02:00:5e:00:53:01'\n"
                                        "\n"
                                        "config interface 'wan5'\n"
                                        "\toption ifname 'eth1_wan5'\n"
                                        "\toption defaultroute '0'\n");
    set("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", "MACVLAN", "true");
    set("Device.IP.", "InterfaceNumberOfEntries", "4");
    // The bridge's address sits on IP interface 4, which reaches the bridge over link 4 and its
    // management port 1. The WAN's IP interface 5 goes over link 2 to port 2 of the same bridge.
    ipIface(4, "br-lan1", "Device.Ethernet.Link.4.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", addr}, {"SubnetMask", "255.255.255.0"}});
    link(4, "br-lan1", "Device.Bridging.Bridge.2.Port.1.");
    ipIface(5, "eth1_wan5", "Device.Ethernet.Link.2.", "true",
            {{"AddressingType", "X_KOMBEX_COM_Bridged"}, {"X_KOMBEX_COM_Description", "ETH WAN, Proto: Bridged"}},
            {{"X_KOMBEX_COM_UpStream", "true"}, {"Status", "Up"}});
    link(2, "eth1_wan5", "Device.Bridging.Bridge.2.Port.2.");
    db("Device.Bridging.Bridge.2.", {{"X_KOMBEX_COM_Name", "br-lan1"}, {"X_KOMBEX_COM_BridgeType", "WANBridge"},
                                     {"X_KOMBEX_COM_BridgeMembers", withLanPort ? "eth0_2,eth1_wan5" : "eth1_wan5"},
                                     {"PortNumberOfEntries", withLanPort ? "3" : "2"}});
    db("Device.Bridging.Bridge.2.Port.1.", {{"Enable", "true"}, {"Name", "br-lan1"}, {"ManagementPort", "true"}});
    db("Device.Bridging.Bridge.2.Port.2.",
       {{"Enable", "true"}, {"Name", "eth1_wan5"}, {"LowerLayers", "Device.Ethernet.Interface.5."}});
    // The LAN port eth0_2 becomes port 3, which the count of 3 set above already includes.
    if (withLanPort) {
        set("Device.X_KOMBEX_COM_NwHardware.", "LANGroupNumberOfEntries", "2");
        lanGroup(2, "eth0_2", "Device.Ethernet.Interface.2.");
        db("Device.Bridging.Bridge.2.Port.3.",
           {{"Enable", "true"}, {"Name", "eth0_2"}, {"LowerLayers", "Device.Ethernet.Interface.2."}});
    }
    wanEntry("eth1_wan5", "wan5");
    // Gives the stub the same VLAN 4000 on eth1 that the file uses. A failed assertion only leaves
    // this function, so it stands last and the caller goes on.
    ASSERT_EQ(dolv_stub_configure(R"({"vlans":{"eth1":{"vlan":4000}}})"), 0);
}

std::string Wans::notification(size_t n) const
{
    // Parameters are joined by single spaces in the order they were sent, so a comparison also
    // checks their order: "iface_name=eth1 iface_type=WAN".
    std::string out;
    for (const auto& p : paramsOf(n)) out += (out.empty() ? "" : " ") + p.first + "=" + p.second;
    return out;
}

std::vector<std::string> Wans::notes() const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < host.notifications.size(); i++)
        out.push_back(std::to_string(host.notifications[i].id) + " " + notification(i));
    return out;
}

int Wans::runFailing(const std::vector<RequestObject>& objs, const std::string& start, long n, bool once,
                     bool& reached)
{
    // Every attempt starts from the same files: what an earlier one left half done is not repaired.
    writeFile("etc/config/network", start);
    // Staged changes that were never committed live here; left in place, they would leak into the
    // next attempt.
    std::filesystem::remove_all(host.root + "/tmp/.uci");
    std::string err;
    // Counted before the request is built and compared after both lists are freed, so a difference
    // is a block the handler left behind.
    const long before = varn_liveBlocks();
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = SL_OP_MODIFY;
    sd.unCaller = SL_CALLER_WEB;
    // Built before the failure is armed, so that n counts the handler's allocations and not those
    // of the test.
    sd.pxObjList = pravex::buildObjList(host, objs, err);
    EXPECT_NE(sd.pxObjList, nullptr) << err;
    // INT_MIN tells the callers that no run took place, apart from any result of the handler.
    if (sd.pxObjList == nullptr) return INT_MIN;
    // The handler may put another list in its place. Both have to be freed then, but the same list
    // must not be freed twice.
    ObjList* request = sd.pxObjList;
    if (once)
        varn_failOnce(n);
    else
        varn_failAfter(n);
    host.entry(&host.table, &sd);
    // Disarms the single failure and tells whether it was hit: a negative return means it was used
    // up. The other mode has no such answer and reports true.
    reached = once ? varn_failOnce(-1) < 0 : true;
    // Disarmed before the lists are freed and the checks run, so that nothing outside the handler
    // is hit.
    varn_failAfter(-1);
    if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(request, 4, 3);
    EXPECT_EQ(varn_liveBlocks(), before) << "after failing allocation " << n;
    return sd.nResult;
}

bool Wans::eachAllocationFails(const std::vector<RequestObject>& objs, const std::function<bool()>& done)
{
    const std::string start = network();
    // The first 80 allocations are tried one by one, the later ones in steps of 7 (80, 87, 94),
    // which keeps it below 500 runs.
    for (long n = 0; n < 3000; n += n < 80 ? 1 : 7) {
        bool reached = false;
        const int rc = runFailing(objs, start, n, false, reached);
        if (rc == INT_MIN) return false;
        // A result of 0 is not enough, since the handler may succeed with part of the work
        // missing; done() has to confirm the outcome.
        if (rc == 0 && done()) return true;
    }
    return false;
}

long Wans::eachAllocationFailsOnce(const std::vector<RequestObject>& objs, const std::function<void(long)>& check,
                                   long first, long last)
{
    const std::string start = network();
    for (long n = first; n < last; n++) {
        bool reached = false;
        if (runFailing(objs, start, n, true, reached) == INT_MIN) return n - first;
        check(n);
        // The failure was not hit, so the request needs no more than n allocations and higher
        // values would repeat this run. The return value is the number of runs: from 10 up to 14
        // it is 5.
        if (!reached) return n + 1 - first;
    }
    // The last run: nothing fails, so the request does its whole job.
    bool reached = false;
    // Reached when the range ends while failures are still being hit. This run is neither checked
    // nor counted; it leaves the finished state for the caller to look at.
    runFailing(objs, start, -1, true, reached);
    return last - first;
}

std::vector<std::string> dump(const qvtest::Reply& r)
{
    std::vector<std::string> out;
    for (const auto& o : r) {
        // One line per object, with the operation as a number after the name:
        // "Device.IP.Interface.5 2" is a delete without parameters.
        std::string line = o.name + " " + std::to_string(o.oper);
        for (const auto& p : o.params) line += " " + p.first + "=" + p.second;
        out.push_back(line);
    }
    return out;
}

std::string Wans::section(const std::string& name) const
{
    const std::string text = network();
    for (const char* kind : {"config interface '", "config device '"}) {
        // The closing quote and the line end are part of the search, so 'wan' does not find
        // 'wan4'. An interface section wins over a device section of the same name.
        const size_t at = text.find(kind + name + "'\n");
        if (at == std::string::npos) continue;
        // A section ends at the next blank line, or at the end of the file if it is the last one.
        const size_t end = text.find("\n\n", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return "";
}

}  // namespace modtest
