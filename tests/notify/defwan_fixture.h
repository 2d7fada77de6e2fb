// A gateway with three WAN connections for the default-WAN events: wan1 on the DSL line (ptm0, the
// default WAN), wan2 and wan3 on Ethernet (eth1, eth2), each with its UCI section, its vendor
// connection entry and its IP interface with one IPv4 address; RIP on, with its file's folder.
#ifndef QV_DEFWAN_FIXTURE_H
#define QV_DEFWAN_FIXTURE_H

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "notify_fixture.h"

namespace dw {

using nt::Params;
using qvtest::Reply;

// A suite fixture that can let the n-th list allocation of a notification fail.
template <typename Base>
class FailingAllocations : public Base {
protected:
    // For n = 0, 1, ... until the notification needs fewer allocations, sends it (the request built
    // first, as the daemon builds it) with the n-th failing; true when it got there with every block
    // released each time, the host having released the request and any list the library answered
    // with.
    bool everyAllocationFailure(uint32_t id, const Params& params)
    {
        for (long n = 0; n < 5000; n++) {
            this->direct(
                [&](SlData* sd) {
                    sd->unOps = SL_OP_NOTIFY;
                    sd->unNotifyId = id;
                    varn_delParam(sd->pxNotifyParams, 4);
                    sd->pxNotifyParams = pravex::buildParamList(params);
                    varn_failAfter(n);
                    this->host.entry(&this->host.table, sd);
                    return sd->nResult;
                },
                {}, SL_OP_NOTIFY, SL_CALLER_PRAVEX, false);
            // A block still to be had means the notification ran without a failure.
            void* probe = varn_calloc(1, 1, __FILE__, __LINE__);
            varn_failAfter(-1);
            if (probe != nullptr) varn_free(probe, __FILE__, __LINE__);
            EXPECT_EQ(varn_liveBlocks(), this->liveAtStart) << "notification " << id << ", allocation " << n;
            if (::testing::Test::HasFailure()) return false;
            if (probe != nullptr) return true;
        }
        return false;
    }
};

constexpr uint32_t kDefWanChange = 154;
constexpr uint32_t kForceDefWan = 139;
constexpr uint32_t kMwanChange = 130;
constexpr uint32_t kMwanInfo = 127;
constexpr uint32_t kAutoWan = 87;
constexpr uint32_t kMacSwap = 156;
constexpr uint32_t kDefaultWanChange = 89;  // sent

constexpr const char* kNetwork =
    "config interface 'wan1'\n"
    "\toption proto 'dhcp'\n"
    "\toption ifname 'ptm0'\n"
    "\toption metric '0'\n"
    "\n"
    "config interface 'wan2'\n"
    "\toption proto 'dhcp'\n"
    "\toption ifname 'eth1'\n"
    "\toption defaultroute '0'\n"
    "\n"
    "config interface 'wan3'\n"
    "\toption proto 'dhcp'\n"
    "\toption ifname 'eth2'\n"
    "\toption defaultroute '0'\n";

// Whether the console log holds a message of that level, function and text; the text ends where
// the message ends, so a line end in it is checked too.
inline bool logged(const std::string& log, const char* level, const char* func, const std::string& text)
{
    const std::string head = std::string("[") + level + "] libquorvel{" + func + ", ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        size_t body = log.find("}:", at);
        if (body != std::string::npos && log.compare(body + 2, text.size() + 4, text + "\x1b[0m") == 0) return true;
    }
    return false;
}

// One object of a reply as a line: name, operation, then name=value pairs.
inline std::vector<std::string> lines(const Reply& r)
{
    std::vector<std::string> out;
    for (const auto& o : r) {
        std::string l = o.name + " op" + std::to_string(o.oper);
        for (const auto& p : o.params) l += " " + p.first + "=" + p.second;
        out.push_back(l);
    }
    return out;
}

class DefWanGateway : public FailingAllocations<nt::Notify> {
public:
    // A value of an object already in the database (for the setup steps of case tables).
    void change(const std::string& path, const std::string& name, const std::string& value) { set(path, name, value); }

protected:
    void SetUp() override
    {
        Notify::SetUp();
        if (HasFatalFailure()) return;
        writeFile("etc/config/network", kNetwork);
        ASSERT_EQ(mkdir((host.root + "/etc/quagga").c_str(), 0755), 0);
        db("Device.Routing.RIP.",
           {{"Enable", "true"}, {"SupportedModes", "Both"}, {"InterfaceSettingNumberOfEntries", "2"}});
        db("Device.Routing.RIP.InterfaceSetting.1.", {{"Interface", "br-lan"}});
        db("Device.Routing.RIP.InterfaceSetting.2.", {{"Interface", "ptm0"}});
        inventory({{"WANConnectionNumberOfEntries", "3"}});
        entry(1, "ptm0", "wan1", "PTM");
        entry(2, "eth1", "wan2", "ETH");
        entry(3, "eth2", "wan3", "ETH");
        db("Device.IP.", {{"InterfaceNumberOfEntries", "4"}});
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true", {{"X_KOMBEX_COM_Description", "LAN"}},
                {{"X_KOMBEX_COM_UpStream", "false"}});
        wan(2, "ptm0", "PTM WAN, Proto: DHCP", true);
        wan(3, "eth1", "ETH WAN, Proto: DHCP", false);
        wan(4, "eth2", "ETH WAN, Proto: DHCP", false);
    }
    void entry(int i, const char* name, const char* section, const char* mode)
    {
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection." + std::to_string(i) + ".", {{"ConnectionName", name},
                                                                                       {"UciSection", section},
                                                                                       {"BaseInterfaceName", name},
                                                                                       {"ConnInterfaceName", name},
                                                                                       {"ConnMode", mode},
                                                                                       {"AddressType", "DHCP"}});
    }
    void wan(int i, const char* name, const char* description, bool isDefault)
    {
        ipIface(i, name, ("Device.Ethernet.Link." + std::to_string(i) + ".").c_str(), "true",
                {{"AddressingType", "DHCP"}, {"X_KOMBEX_COM_Description", description}},
                {{"X_KOMBEX_COM_UpStream", "true"},
                 {"Status", "Up"},
                 {"X_KOMBEX_COM_DefaultGateway", isDefault ? "true" : "false"}});
    }
    std::string ripConf() const { return readFile("etc/quagga/ripd.conf"); }
    std::string flag(int i)
    {
        return dbValue("Device.IP.Interface." + std::to_string(i) + ".", "X_KOMBEX_COM_DefaultGateway");
    }
    std::string description(int i)
    {
        return dbValue("Device.IP.Interface." + std::to_string(i) + ".IPv4Address.1.", "X_KOMBEX_COM_Description");
    }
    // Notifications sent since the last clearRecords(), with their parameters.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const auto& n : host.notifications) {
            std::string l = std::to_string(n.id);
            for (const auto& p : n.params) l += " " + p.first + "=" + p.second;
            out.push_back(l);
        }
        return out;
    }
    // Nothing written, sent or answered.
    void expectNothingChanged(const qvtest::Outcome& out, const std::string& why)
    {
        EXPECT_EQ(network(), kNetwork) << why;
        EXPECT_TRUE(host.uciCommits.empty()) << why;
        EXPECT_TRUE(host.notifications.empty()) << why;
        EXPECT_TRUE(lines(out.reply).empty()) << why;
    }
};

}  // namespace dw

#endif
