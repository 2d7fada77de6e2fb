// The network services' suites: the shared fixture with the DNS relay and RIP objects of a
// gateway, requests built for calling a service directly, and the checks of the files written by
// the programs that read them (Debian's dnsmasq and frr).
#ifndef SVC_FIXTURE_H
#define SVC_FIXTURE_H

#include <string>
#include <vector>

#include "network_dns.h"
#include "qv_fixture.h"
#include "sl_ripd.h"

namespace svc {

using qvtest::Params;
using qvtest::Reply;

// A program run without a shell: its exit status (-1 when it could not run) and what it printed.
struct Run {
    int status = -1;
    std::string output;
};
Run runProgram(const std::vector<std::string>& argv);
// The full path of an installed program, "" when there is none.
std::string findProgram(const char* name);

// dnsmasq's command-line options for the first dnsmasq section of a dhcp package; err names an
// option that has no known form.
std::vector<std::string> dnsmasqOptions(const std::string& dhcpText, std::string& err);

// One reply object per line: "ADD|DELETE|MODIFY <name>[ flags=0x...] k=v ...".
std::vector<std::string> lines(const Reply& r);

// The programs accept what was written; the test is skipped (with the reason) where they are not
// installed. The ripd.conf check writes the text into a file in folder.
void expectDnsmasqAccepts(const std::string& dhcpText);
void expectVtyshAccepts(const std::string& conf, const std::string& folder);

class Fixture : public qvtest::Fixture {
protected:
    // Device.DNS.Relay. and Device.DNS.Client. (the relay reads them alike).
    void relay(const char* enable, const char* status = "Enabled");
    // One instance of the forwarding (fwd) or server table.
    void tableEntry(bool fwd, int i, const char* enable, const char* status, const char* server, const char* iface,
               const char* type = "DHCP");
    void lanAddress(const char* ip);
    std::string dhcp() const { return readFile("etc/config/dhcp"); }
    // The values of an option of the first dnsmasq section ("" for a plain option's one value).
    std::vector<std::string> dnsmasqList(const char* option) const;

    // A request made the way the daemon hands one over, for calling a service directly; its list
    // (and whatever replaced it) is released after the test.
    SlData* newRequest(const std::vector<pravex::RequestObject>& objs = {}, const Params& notifyParams = {});
    // The request's list as the daemon reads the reply.
    static Reply replyOf(SlData* sd) { return qvtest::toReply(sd->pxObjList); }

    void TearDown() override;

private:
    std::vector<SlData*> requests_;
};

}  // namespace svc

#endif
