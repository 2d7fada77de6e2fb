// Gateways with WAN connections in place, for the modify and delete suites: the network file, the
// database objects and the vendor entries of each connection, as the WAN add leaves them.
#ifndef WAN_FIXTURE_H
#define WAN_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "modify_fixture.h"

namespace modtest {

// Every reply object as "name op k=v ...".
std::vector<std::string> dump(const qvtest::Reply& r);

class Wans : public Gateway {
protected:
    void SetUp() override;

    // Two MACVLAN WANs on eth1: the default WAN "eth1_awn1" (AutoWAN, section awn1 with its IPv6
    // companion, IP interface 3 over Ethernet link 2) and "eth1_wan4" (section wan4, IP interface 4
    // over link 3), both up, each with its dynamic forwarding entry.
    void twoWans();
    // A static WAN "eth1" (section wan3, IP interface 3 over link 2) with address 203.0.113.5/24
    // and gateway 203.0.113.1; default when asked.
    void staticWan(bool isDefault);
    // A bridged WAN "eth1_wan5" (IP interface 5) in bridge 2 "br-lan1" (section lan1, IP interface
    // 4 with address addr), beside the LAN port eth0_2 when withLanPort; its dummy VLAN eth1.4000.
    void bridgedWan(bool withLanPort, const char* addr);

    // The LAN bridge over its two ports eth0_1 and eth0_2, as the LAN modify reads it.
    void lanPorts();

    // The WAN connection entries so far, the count kept.
    void wanEntry(const char* connName, const char* section);

    // "name=value" of every parameter of a notification (the n-th recorded), in order.
    std::string notification(size_t n) const;
    // Every notification as "id name=value ...".
    std::vector<std::string> notes() const;
    // Runs the request as the daemon sends it, failing every allocation from the n-th on for n = 0,
    // 1, ... (every seventh from 80), each time from the network file the first run found and
    // without applying the reply, and checks that no call leaves a block behind. Whether a call
    // answered 0 with done() true (the whole job done) in the end.
    bool eachAllocationFails(const std::vector<RequestObject>& objs, const std::function<bool()>& done);
    // The same with one allocation failing, the n-th, and every later one passing, for n = first,
    // first + 1, ... until a run has none left to fail or n reaches last; after each run check()
    // looks at what it left. The number of runs.
    long eachAllocationFailsOnce(const std::vector<RequestObject>& objs, const std::function<void(long)>& check,
                                 long first = 0, long last = 5000);
    // One such run from the network file start, allocations failing from the n-th on (once: only
    // the n-th); whether the failure was reached goes to reached. The handler's result, INT_MIN
    // when the request cannot be built.
    int runFailing(const std::vector<RequestObject>& objs, const std::string& start, long n, bool once, bool& reached);
    // The text of one section of the network file ("" when absent).
    std::string section(const std::string& name) const;

    int wanEntries = 0;
};

}  // namespace modtest

#endif
