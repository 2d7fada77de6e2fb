/*
 * Puts a gateway's starting state, the network file and the database objects, into the host and
 * then tells a test what a request did to it. SetUp lays the base and at its end marks the length
 * of the journal and of the list of database reads; commands, quaggaSignals and services read
 * these two only from the marks on. defaultWan may add a WAN afterwards, and dhcpWan builds a
 * request for one. snapshot and expectUnchanged bracket a request that must change nothing.
 */
#include "modify_fixture.h"

#include <sys/stat.h>

#include "mirel.h"

namespace modtest {

// The 'lan' section comes last and has no blank line after it, so a test can append further
// options to it; a new section needs a leading newline, as in defaultWan.
const char* const kBaseNetwork =
    "config interface 'loopback'\n"
    "\toption ifname 'lo'\n"
    "\toption proto 'static'\n"
    "\toption ipaddr '127.0.0.1'\n"
    "\toption netmask '255.0.0.0'\n"
    "\n"
    "config interface 'lan'\n"
    "\toption type 'bridge'\n"
    "\toption ifname 'eth0_1'\n"
    "\toption proto 'static'\n"
    "\toption ipaddr '192.168.1.1'\n"
    "\toption netmask '255.255.255.0'\n";

namespace {
size_t g_mirelAtStart = 0;
}

void Gateway::SetUp()
{
    Fixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // set-up would go on over a half-made host.
    if (HasFatalFailure()) return;
    writeFile("etc/config/network", kBaseNetwork);
    db("Device.IP.", {{"InterfaceNumberOfEntries", "2"}});
    ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}},
            {{"X_KOMBEX_COM_UpStream", "false"}});
    ipIface(2, "lo", "", "true",
            {{"AddressingType", "Static"}, {"IPAddress", "127.0.0.1"}, {"SubnetMask", "255.0.0.0"}});
    link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
    db("Device.Bridging.Bridge.1.", {{"X_KOMBEX_COM_Name", "br-lan"}, {"X_KOMBEX_COM_BridgeMembers", "eth0_1"},
                                     {"X_KOMBEX_COM_BridgeType", "LAN"}});
    db("Device.Bridging.Bridge.1.Port.1.", {{"Enable", "true"}, {"Name", "br-lan"}, {"ManagementPort", "true"}});
    db("Device.Bridging.Bridge.1.Port.2.",
       {{"Enable", "true"}, {"Name", "eth0_1"}, {"LowerLayers", "Device.Ethernet.Interface.1."}});
    db("Device.Routing.Router.1.", {{"Enable", "true"}});
    // The counts must agree with the entries made below: one WAN group, one LAN group, one LAN
    // connection, and no WAN connection until defaultWan raises that to 1.
    hardware({{"WANGroupNumberOfEntries", "1"}, {"LANGroupNumberOfEntries", "1"},
              {"WANConnectionNumberOfEntries", "0"}, {"LANConnectionNumberOfEntries", "1"},
              {"MACVLANEnable", "true"}, {"DefWANMode", "ETH"}});
    wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.5.", "false");
    lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
    lanConn(1, "br-lan", "lan");
    // The services every MODIFY may reach: the DNS relay and RIP (br-lan and the WAN side, whose
    // interface the default WAN fills in), with the folder of ripd.conf.
    db("Device.DNS.Relay.", {{"Enable", "true"}, {"Status", "Enabled"}});
    db("Device.DNS.Client.", {{"Enable", "true"}, {"Status", "Enabled"}});
    db("Device.Routing.RIP.", {{"Enable", "true"}, {"SupportedModes", "Both"}, {"InterfaceSettingNumberOfEntries", "2"}});
    db("Device.Routing.RIP.InterfaceSetting.1.", {{"Interface", "br-lan"}});
    db("Device.Routing.RIP.InterfaceSetting.2.", {{"Interface", ""}});
    ASSERT_EQ(mkdir((host.root + "/etc/quagga").c_str(), 0755), 0);
    // The marks come last so that nothing the set-up did counts as the work of a request.
    g_mirelAtStart = mirel_stub_journalSize();
    readsAtStart_ = host.dbReads.size();
}

// Rewrites the network file from kBaseNetwork, so whatever a test appended before is lost; call it
// first and append afterwards, as the Routes suite does.
void Gateway::defaultWan(const char* description)
{
    writeFile("etc/config/network", std::string(kBaseNetwork) +
                                        "\n"
                                        "config interface 'wan1'\n"
                                        "\toption proto 'dhcp'\n"
                                        "\toption ifname 'eth1'\n"
                                        "\toption metric '0'\n");
    set("Device.IP.", "InterfaceNumberOfEntries", "3");
    ipIface(3, "eth1", "Device.Ethernet.Link.2.", "true", {{"AddressingType", "DHCP"},
                                                           {"X_KOMBEX_COM_Description", description}},
            {{"X_KOMBEX_COM_UpStream", "true"}, {"X_KOMBEX_COM_DefaultGateway", "true"}, {"Status", "Up"}});
    link(2, "eth1", "Device.Ethernet.Interface.5.");
    set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "1");
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
       {{"ConnectionName", "eth1"}, {"UciSection", "wan1"}, {"BaseInterfaceName", "eth1"},
        {"ConnInterfaceName", "eth1"}, {"ConnMode", "ETH"}, {"AddressType", "DHCP"}});
}

// Each object names the one below it by path. dhcpWan(3, 2, true, "100") gives link 2 over
// Ethernet interface 5, IP interface 3 over VLAN termination 1, that termination over link 2, and
// a DHCP client on IP interface 3. Only a null vlanId leaves the VLAN out; tpid is then unused.
std::vector<RequestObject> dhcpWan(int ip, int link, bool def, const char* vlanId, const char* tpid)
{
    const std::string linkPath = "Device.Ethernet.Link." + std::to_string(link) + ".";
    const std::string ipPath = "Device.IP.Interface." + std::to_string(ip) + ".";
    std::vector<RequestObject> objs;
    objs.push_back({linkPath, ADD, {{"Enable", "true"}, {"LowerLayers", "Device.Ethernet.Interface.5."}}});
    // The IP interface comes before its VLAN termination: the first decides what the request is.
    Params ipParams = {{"Enable", "true"},
                       {"LowerLayers", vlanId != nullptr ? "Device.Ethernet.VLANTermination.1." : linkPath}};
    if (def) ipParams.emplace_back("X_KOMBEX_COM_DefaultGateway", "true");
    objs.push_back({ipPath, ADD, ipParams});
    if (vlanId != nullptr)
        objs.push_back({"Device.Ethernet.VLANTermination.1.", ADD,
                        {{"Enable", "true"}, {"VLANID", vlanId}, {"TPID", tpid}, {"LowerLayers", linkPath}}});
    objs.push_back({"Device.DHCPv4.Client.1.", ADD, {{"Enable", "true"}, {"Interface", ipPath}}});
    return objs;
}

std::string Gateway::dbText() const
{
    std::string out;
    for (const auto& o : host.db) {
        out += o.path + "\n";
        // Empty values are left out, so a parameter that is absent and one that is empty compare
        // as equal.
        for (const auto& p : o.params)
            if (!p.value.empty()) out += "  " + p.name + "=" + p.value + "\n";
    }
    return out;
}

Gateway::Snapshot Gateway::snapshot()
{
    // Filled by position in the order of Snapshot's fields; four of them are counts of one type,
    // so a swap would still compile.
    return {network(), host.uciCommits.size(), host.notifications.size(), mirel_stub_journalSize(),
            commands().size(), dbText()};
}

// The spawn count needs no check of its own, since each command is a journal line and the
// journal's length is compared. Database reads are not compared.
void Gateway::expectUnchanged(const Snapshot& before)
{
    EXPECT_EQ(network(), before.network) << "etc/config/network changed";
    EXPECT_EQ(host.uciCommits.size(), before.commits) << "a commit was made";
    EXPECT_EQ(host.notifications.size(), before.notifications) << "a notification was sent";
    EXPECT_EQ(mirel_stub_journalSize(), before.mac) << "the system API was used (MAC pool or a command)";
    EXPECT_EQ(dbText(), before.db) << "the database changed";
}

// Database reads are listed before RIP results, whatever their order in time: two requests that
// each reach DNS and RIP give dns_modify, dns_modify, ripd_modify 0, ripd_modify 0.
std::vector<std::string> Gateway::services() const
{
    static const char kDnsRead[] =
        "Device.DNS.Relay. 4; Device.DNS.Client. 4; Device.IP.Interface.1.IPv4Address.1. 256 IPAddress=__st__";
    std::vector<std::string> out;
    for (size_t i = readsAtStart_; i < host.dbReads.size(); i++) {
        if (host.dbReads[i] == kDnsRead) out.push_back("dns_modify");
        if (host.dbReads[i] == "Device.IPv6. 4") out.push_back("sl_IPv6Modify");
    }
    const std::string kRip = "RIP modify : return status- ";
    for (const std::string& t : loggedBy("sl_handleNetworkModify"))
        if (t.rfind(kRip, 0) == 0) out.push_back("ripd_modify " + t.substr(kRip.size()));
    return out;
}

int Gateway::quaggaSignals() const
{
    int n = 0;
    for (size_t i = g_mirelAtStart; i < mirel_stub_journalSize(); i++)
        n += std::string(mirel_stub_journal(i)) == "killall: quagga 1" ? 1 : 0;
    return n;
}

std::vector<std::string> Gateway::commands()
{
    std::vector<std::string> out;
    for (size_t i = g_mirelAtStart; i < mirel_stub_journalSize(); i++) {
        std::string l = mirel_stub_journal(i);
        // The 7 is the length of "spawn: "; killall lines lack that prefix and are left to
        // quaggaSignals.
        if (l.rfind("spawn: ", 0) == 0) out.push_back(l.substr(7));
    }
    return out;
}

}  // namespace modtest
