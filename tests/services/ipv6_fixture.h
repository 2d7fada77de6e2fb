// The IPv6 LAN side and the tunnels through the built library: database objects of the IPv6
// subtree, the kernel switch files, and MODIFY requests of the IPv6 subtree through the entry, the
// reply applied to the database as the daemon does.
#ifndef QV_IPV6_FIXTURE_H
#define QV_IPV6_FIXTURE_H

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirel.h"
#include "qv_fixture.h"
#include "sl_6rd.h"
#include "sl_dslite.h"
#include "sl_ipv6.h"

namespace ipv6test {

using qvtest::Params;

constexpr const char* kSlaac = "Stateless Address Autoconfiguration";
constexpr const char* kSlaacDhcp = "Stateless Address Autoconfiguration + Stateless DHCPv6";
constexpr const char* kStateful = "Stateful DHCPv6";

constexpr const char* kForwarding = "proc/sys/net/ipv6/conf/all/forwarding";
constexpr const char* kDisable = "proc/sys/net/ipv6/conf/all/disable_ipv6";

class Ipv6 : public qvtest::Fixture {
public:
    using qvtest::Fixture::set;
    using qvtest::HostFixture::db;
    using qvtest::HostFixture::writeFile;

    // A new host, database and root for the next case of a table.
    void fresh()
    {
        TearDown();
        SetUp();
    }
    // Device.IPv6.: the global switch, the LAN mode, the LAN DNSv6 servers and the domain.
    void lan(const char* global, const char* mode, const char* dns1 = "", const char* dns2 = "",
             const char* domain = "")
    {
        db("Device.IPv6.", {{"Enable", global}, {"LANMode", mode}, {"PrimaryDNSv6Server", dns1},
                            {"SecondaryDNSv6Server", dns2}, {"DomainName", domain}});
    }
    // Router advertisement on or off and the ULA prefix (nullptr: no InterfaceSetting.1).
    void ra(const char* enable, const char* ula)
    {
        db("Device.RouterAdvertisement.", {{"Enable", enable}, {"InterfaceSettingNumberOfEntries", "1"}});
        if (ula != nullptr) db("Device.RouterAdvertisement.InterfaceSetting.1.", {{"Prefixes", ula}});
    }
    void dhcpv6Server(const char* enable) { db("Device.DHCPv6.Server.", {{"Enable", enable}}); }
    void wanDns(int i, const char* server)
    {
        db("Device.DNS.Client.Server." + std::to_string(i) + ".", {{"Enable", "true"}, {"DNSServer", server}});
    }
    // An IPv6 LAN with router advertisement, a ULA prefix and the DHCPv6 server.
    void ipv6Lan(const char* mode, const char* dns1 = "", const char* dns2 = "", const char* domain = "")
    {
        lan("true", mode, dns1, dns2, domain);
        ra("true", "fd00:1:2:3::");
        dhcpv6Server("true");
    }

    // The WAN connection "wan1" in section "wan1" with its IP interface (address type DHCP).
    void wan(const char* section = "wan1", const char* ipv6Enable = "false", const char* addrType = "DHCP")
    {
        hardware({{"WANConnectionNumberOfEntries", "1"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.",
           {{"ConnectionName", "wan1"}, {"UciSection", section}, {"AddressType", addrType}});
        db("Device.IP.Interface.3.", {{"Name", "wan1"}, {"IPv6Enable", ipv6Enable}});
    }

    // Device.IPv6rd. with one interface setting.
    void sixrd(const Params& setting)
    {
        db("Device.IPv6rd.", {{"Enable", "true"}, {"InterfaceSettingNumberOfEntries", "1"}});
        db("Device.IPv6rd.InterfaceSetting.1.", setting);
    }
    // A static 6rd tunnel over wan1.
    void staticSixrd(const char* enable = "true", const char* mtu = "1480")
    {
        sixrd({{"Enable", enable}, {"X_KOMBEX_COM_Mode", "Static"}, {"BorderRelayIPv4Addresses", "192.0.2.1"},
               {"SPIPv6Prefix", "2001:db8::"}, {"X_KOMBEX_COM_SixrdPrefixLength", "32"}, {"IPv4MaskLength", "0"},
               {"TunnelInterface", "wan1"}, {"X_KOMBEX_COM_MTU", mtu}});
    }

    // Device.DSLite. with one interface setting.
    void dslite(const Params& setting)
    {
        db("Device.DSLite.", {{"Enable", "true"}, {"InterfaceSettingNumberOfEntries", "1"}});
        db("Device.DSLite.InterfaceSetting.1.", setting);
    }
    // An enabled DS-Lite tunnel with a static AFTR over wan1.
    void staticDslite(const char* mtu = "1460", const char* precedence = "Static")
    {
        dslite({{"Enable", "true"}, {"EndpointAssignmentPrecedence", precedence},
                {"EndpointAddress", "2001:db8:ff::1"}, {"TunnelInterface", "wan1"}, {"X_KOMBEX_COM_MTU", mtu},
                {"X_KOMBEX_COM_TunnelSubnetMask", "255.255.255.0"}});
    }

    // The kernel switch folder with both files at "0".
    void procSwitches()
    {
        writeFile(ipv6test::kForwarding, "0");
        writeFile(ipv6test::kDisable, "0");
    }

    // MODIFY of the IPv6 subtree as the daemon sends it: the request built from objs, the reply
    // applied when the result is not negative, every list released.
    qvtest::Outcome modify(const std::vector<pravex::RequestObject>& objs)
    {
        qvtest::Outcome o = request(SL_OP_MODIFY, objs);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind";
        return o;
    }

    // The error reply of a refusal: one object carrying the failing parameter with its message
    // and code, or the code in its object id.
    static void expectRefusal(const qvtest::Outcome& o, int code, const std::string& obj, const std::string& param,
                              const std::string& msg)
    {
        EXPECT_EQ(o.result, code);
        ASSERT_EQ(o.reply.size(), 1u);
        EXPECT_EQ(o.reply[0].name, obj);
        EXPECT_EQ(o.reply[0].oper, 4u);
        if (param.empty()) {
            EXPECT_EQ(o.reply[0].objId, static_cast<uint16_t>(code));
            EXPECT_TRUE(o.reply[0].params.empty());
        } else {
            EXPECT_EQ(o.reply[0].objId, 0u);
            EXPECT_EQ(qvtest::param(&o.reply[0], param), msg);
        }
    }

    int init()
    {
        int rc = 99;
        entry(SL_OP_INIT, &rc);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind";
        return rc;
    }

    std::string dhcp() const { return readFile("etc/config/dhcp"); }
    std::string files() const { return "== etc/config/network\n" + network() + "== etc/config/dhcp\n" + dhcp(); }
    bool exists(const std::string& rel) const
    {
        struct stat st;
        return stat((host.root + "/" + rel).c_str(), &st) == 0;
    }
    // The commands asked of the system since the fixture started.
    static std::vector<std::string> spawned()
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < mirel_stub_journalSize(); i++) {
            std::string l = mirel_stub_journal(i);
            if (l.rfind("spawn: ", 0) == 0) out.push_back(l.substr(7));
        }
        return out;
    }
    // A UCI file with the options of each section in sorted order: a deleted and rewritten list
    // moves to the section's end, which changes nothing for the reader.
    static std::string optionsSorted(const std::string& file)
    {
        std::string out;
        std::vector<std::string> lines;
        auto flush = [&] {
            std::sort(lines.begin(), lines.end());
            for (const auto& l : lines) out += l + "\n";
            lines.clear();
        };
        size_t start = 0;
        while (start < file.size()) {
            size_t end = file.find('\n', start);
            std::string line = file.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? file.size() : end + 1;
            if (line.empty() || line.rfind("config ", 0) == 0 || line.rfind("== ", 0) == 0) {
                flush();
                out += line + "\n";
            } else {
                lines.push_back(line);
            }
        }
        flush();
        return out;
    }
    // The text of one UCI section as the file holds it ("" when absent).
    static std::string section(const std::string& file, const std::string& header)
    {
        size_t at = file.find(header + "\n");
        if (at == std::string::npos) return "";
        size_t end = file.find("\n\n", at);
        return file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
};

}  // namespace ipv6test

#endif
