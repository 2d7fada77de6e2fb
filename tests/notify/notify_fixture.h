// The event side through the built library: group parameters as the hardware sends them, a
// vendor inventory, and what the host saw (commits per package, the database after the reply).
#ifndef QV_NOTIFY_FIXTURE_H
#define QV_NOTIFY_FIXTURE_H

#include <string>
#include <vector>

#include "qv_fixture.h"

namespace nt {

using qvtest::Params;
using qvtest::Reply;
using qvtest::ReplyObj;

constexpr uint32_t kRegistration = 13;
constexpr uint32_t kModeChange = 117;
constexpr const char* kLanL1 = "Device.Ethernet.Interface.1.";
constexpr const char* kWanL1 = "Device.Ethernet.Interface.5.";

// One group of a registration: "Type" first, enabled with its link, then the rest; a later
// value of the same name wins.
inline Params group(const char* type, const char* ifname, const char* mode, const char* l1, const Params& more = {})
{
    Params p = {{"Type", type},   {"Enable", "true"}, {"LinkEnable", "true"},
                {"Mode", mode},   {"Ifname", ifname}, {"L1ObjectName", l1}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

inline Params operator+(Params a, const Params& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record a stored WAN group (see Notify::storedWan) matches exactly.
inline Params wanRecord(const char* mode, const char* ifname, const char* l1, const Params& more = {})
{
    return group("WAN", ifname, mode, l1, Params{{"MACVLAN", "false"}, {"Bond", "false"}, {"Protos", "IPv4"}} + more);
}

class Notify : public qvtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The packet-acceleration package exists on the gateway like "network".
        writeFile("etc/config/zuq", "");
    }

    // An inventory with no groups stored yet; extra values win over the defaults.
    void inventory(const Params& more = {})
    {
        Params p = {{"WANGroupNumberOfEntries", "0"}, {"LANGroupNumberOfEntries", "0"},
                    {"WANConnectionNumberOfEntries", "0"}, {"LANConnectionNumberOfEntries", "0"},
                    {"MACVLANEnable", "true"}, {"DefWANMode", "ETH"}};
        hardware(p + more);
    }
    // A stored WAN group with every value the registration compares.
    void storedWan(int i, const char* mode, const char* ifname, const char* l1, const Params& more = {})
    {
        Params p = {{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", mode},     {"InterfaceName", ifname},
                    {"BondMembers", ""}, {"MappingLowerLayer", l1}, {"L1ObjectName", l1}, {"MACVLAN", "false"},
                    {"Bond", "false"},   {"Protos", "IPv4"}};
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup." + std::to_string(i) + ".", p + more);
    }
    void storedLan(int i, const char* ifname, const char* l1, const Params& more = {})
    {
        Params p = {{"Enable", "true"},   {"LinkEnable", "true"}, {"Mode", "ETH"}, {"InterfaceName", ifname},
                    {"MappingLowerLayer", l1}, {"L1ObjectName", l1}, {"Bond", "false"}, {"BondMembers", ""}};
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup." + std::to_string(i) + ".", p + more);
    }
    std::string zuq() const { return readFile("etc/config/zuq"); }
    std::string dbValue(const std::string& path, const std::string& name)
    {
        const pravex::DbObject* o = pravex::findObject(host, path);
        if (o == nullptr) return "<no object>";
        for (const auto& p : o->params)
            if (p.name == name) return p.value;
        return "<absent>";
    }
    void clearRecords()
    {
        host.uciCommits.clear();
        host.uciTrace.clear();
        host.notifications.clear();
    }
};

}  // namespace nt

#endif
