// A small gateway for the MODIFY suites: LAN bridge br-lan on eth0_1, the loopback, an Ethernet
// WAN group on eth1, a routing table, the DNS relay and RIP, and the network file INIT and the LAN
// bring-up leave.
#ifndef MODIFY_FIXTURE_H
#define MODIFY_FIXTURE_H

#include <string>
#include <vector>

#include "qv_fixture.h"

namespace modtest {

using pravex::RequestObject;
using qvtest::Params;

constexpr uint32_t ADD = VARN_OBJ_ADD;
constexpr uint32_t DEL = VARN_OBJ_DELETE;
constexpr uint32_t MOD = VARN_OBJ_MODIFY;

extern const char* const kBaseNetwork;

// A web request's objects of a new DHCP connection on eth1, IP interface instance ip over Ethernet
// link instance link; a VLAN id puts a VLAN termination (instance 1) between them.
std::vector<RequestObject> dhcpWan(int ip, int link, bool def, const char* vlanId = nullptr,
                                   const char* tpid = "33024");

class Gateway : public qvtest::Fixture {
protected:
    void SetUp() override;

    // The Ethernet WAN eth1 as the default WAN "wan1" (section, database and vendor entry);
    // description gives its IPv4 address's X_KOMBEX_COM_Description.
    void defaultWan(const char* description = "ETH WAN, Proto: DHCP");
    // Everything the system did, for "nothing happened" checks.
    struct Snapshot {
        std::string network;
        size_t commits, notifications, mac, spawns;
        std::string db;
    };
    Snapshot snapshot();
    void expectUnchanged(const Snapshot& before);
    std::vector<std::string> commands();  // commands run since SetUp ("spawn: ..." lines)
    // The network services a request reached, in order, each by what it leaves behind: the DNS
    // relay's read of its objects ("dns_modify"), the IPv6 LAN's read of its settings
    // ("sl_IPv6Modify"); then the entry's line after RIP looked at the request ("ripd_modify <result>").
    std::vector<std::string> services() const;
    std::string ripdConf() const { return readFile("etc/quagga/ripd.conf"); }
    int quaggaSignals() const;  // "killall: quagga 1" since SetUp
    std::string dbText() const;

private:
    size_t readsAtStart_ = 0;
};

}  // namespace modtest

#endif
