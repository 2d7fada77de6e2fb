// The gateway of the MODIFY suites with more of its LAN side: the LAN ports eth0_2 and eth0_3 with
// their Ethernet links, and on request a second bridge br-lan2 (section lan2) over eth0_2.
#ifndef LAN_FIXTURE_H
#define LAN_FIXTURE_H

#include <string>
#include <vector>

#include "modify_fixture.h"

namespace modtest {

// The reply object of that name with every parameter in order, "" when there is none.
std::string objText(const qvtest::Reply& r, const std::string& name);
// The names of the reply objects with that operation, in reply order.
std::vector<std::string> namesWith(const qvtest::Reply& r, uint32_t oper);

class Lan : public Gateway {
public:
    using Gateway::db;
    using Gateway::defaultWan;
    using Gateway::ipIface;
    using Gateway::lanConn;
    using Gateway::lanGroup;
    using Gateway::link;
    using Gateway::set;
    using Gateway::wanConn;
    using Gateway::writeFile;

    void SetUp() override;

    // Bridge 2 "br-lan2" over members (its ports from the stored member list), its Ethernet link 5,
    // its IP interface 4 with the address, its LAN connection entry 2 and its section "lan2".
    void secondBridge(const char* members = "eth0_2", const char* addr = "192.168.2.1");
    // Keeps Device.IP.InterfaceNumberOfEntries at the number of interfaces held.
    void countIPInterfaces();
    // The error reply: one MODIFY object of that name carrying the code (in its id without a
    // parameter, else in the parameter's id with the message as its value).
    void expectError(const qvtest::Outcome& out, const std::string& obj, int code, const std::string& param = "",
                     const std::string& msg = "");
    // The object and parameter values the database holds now ("<no object>", "<absent>").
    std::string dbValue(const std::string& path, const std::string& param);
    // The live-block count is back at its start.
    void expectNoBlocksLeft() { EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind"; }
    uint32_t& nextCount() { return *sym<uint32_t>("nNextCount"); }
};

}  // namespace modtest

#endif
