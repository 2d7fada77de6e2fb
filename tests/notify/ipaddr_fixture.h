// A small gateway for the address events: the LAN bridge br-lan, a DHCP WAN eth1 that is the
// default WAN, a PPPoE WAN pppoe-wan2 over it, their forwarding entries and the DHCP client. The
// notifications go through the library's entry as the daemon sends them, the reply applied to the
// database as the daemon applies it.
#ifndef QV_IPADDR_FIXTURE_H
#define QV_IPADDR_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "qv_fixture.h"
#include "sl_ipaddr.h"

namespace ipaddrtest {

using qvtest::Params;

class Gateway : public qvtest::Fixture {
public:
    using qvtest::Fixture::ipIface;
    using qvtest::Fixture::lanConn;
    using qvtest::Fixture::set;
    using qvtest::HostFixture::db;

    void SetUp() override
    {
        qvtest::Fixture::SetUp();
        if (HasFatalFailure()) return;
        hardware({{"WANGroupNumberOfEntries", "1"},
                  {"LANGroupNumberOfEntries", "1"},
                  {"WANConnectionNumberOfEntries", "2"},
                  {"LANConnectionNumberOfEntries", "1"}});
        wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.2.", "false");
        lanGroup(1, "eth0_1", "Device.Ethernet.Interface.1.");
        wanConn(1, "eth1", "wan1", "eth1");
        wanConn(2, "pppoe-wan2", "wan2", "eth1");
        lanConn(1, "br-lan", "lan");
        db("Device.IP.", {{"InterfaceNumberOfEntries", "3"}});
        ipIface(1, "br-lan", "Device.Ethernet.Link.1.", "true",
                {{"AddressingType", "Static"}, {"IPAddress", "192.168.1.1"}, {"SubnetMask", "255.255.255.0"}});
        ipIface(2, "eth1", "Device.Ethernet.Link.2.", "true",
                {{"AddressingType", "DHCP"}, {"IPAddress", "192.0.2.10"}, {"SubnetMask", "255.255.255.0"}},
                {{"X_KOMBEX_COM_DefaultGateway", "true"}});
        ipIface(3, "pppoe-wan2", "Device.PPP.Interface.1.", "true", {{"AddressingType", "X_KOMBEX_COM_PPPoE"}});
        link(1, "br-lan", "Device.Bridging.Bridge.1.Port.1.");
        link(2, "eth1", "Device.Ethernet.Interface.2.");
        db("Device.PPP.Interface.1.", {{"Name", "pppoe-wan2"}, {"LowerLayers", "Device.Ethernet.Link.2."}});
        db("Device.Routing.Router.1.", {{"IPv4ForwardingNumberOfEntries", "2"}});
        db("Device.Routing.Router.1.IPv4Forwarding.1.",
           {{"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.2."}, {"GatewayIPAddress", "192.0.2.1"}});
        db("Device.Routing.Router.1.IPv4Forwarding.2.",
           {{"StaticRoute", "false"}, {"Interface", "Device.IP.Interface.3."}});
        db("Device.DHCPv4.", {{"ClientNumberOfEntries", "1"}});
        db("Device.DHCPv4.Client.1.", {{"Interface", "Device.IP.Interface.2."}});
        db("Device.Bridging.Bridge.1.",
           {{"X_KOMBEX_COM_Name", "br-lan"}, {"X_KOMBEX_COM_BridgeMembers", "eth0_1"}});
        host.notifications.clear();
        timeline();
    }

    // A new host, database and root for the next case of a table.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    // One notification through the entry; every list the call took is released.
    qvtest::Outcome event(uint32_t id, const Params& params, bool apply = true)
    {
        qvtest::Outcome o = notify(id, params, apply);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind";
        return o;
    }
    static constexpr uint32_t kAdd = 70, kRem = 72, kPrefix = 92;
    qvtest::Outcome add(const Params& params) { return event(kAdd, params); }
    qvtest::Outcome rem(const Params& params) { return event(kRem, params); }
    qvtest::Outcome prefix(const Params& params) { return event(kPrefix, params); }

    // An event the handler refuses before anything is announced or recorded, with its log line.
    struct Refusal {
        const char* name;
        std::function<void(Gateway&)> setup;
        Params params;
        const char* log;
    };
    // The notification's handler is the one that speaks.
    void expectRefusals(const char* handler, uint32_t id, const std::vector<Refusal>& cases)
    {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.name);
            fresh();
            c.setup(*this);
            qvtest::Outcome o;
            std::string log = logOf([&] { o = event(id, c.params); }, 7);
            EXPECT_EQ(o.result, -1);
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_NE(log.find(std::string("libquorvel{") + handler + ", "), std::string::npos) << log;
            EXPECT_TRUE(o.reply.empty());
            EXPECT_TRUE(host.notifications.empty());
        }
    }

    // The reply one line per object: operation, name, then its values in order.
    static std::vector<std::string> lines(const qvtest::Reply& r)
    {
        std::vector<std::string> out;
        for (const auto& o : r) {
            std::string l = std::to_string(o.oper) + " " + o.name + ":";
            for (const auto& p : o.params) l += " " + p.first + "=" + p.second;
            out.push_back(l);
        }
        return out;
    }
    // A parameter of a notification; "<absent>".
    static std::string at(const Params& params, const std::string& name)
    {
        for (const auto& p : params)
            if (p.first == name) return p.second;
        return "<absent>";
    }
    // A value of the database; "<no object>" or "<absent>".
    std::string dbValue(const std::string& path, const std::string& name)
    {
        pravex::DbObject* o = pravex::findObject(host, path);
        if (o == nullptr) return "<no object>";
        const pravex::DbParam* p = o->param(name);
        return p != nullptr ? p->value : "<absent>";
    }
    // The paths of the database that begin with prefix, in database order.
    std::vector<std::string> paths(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& o : host.db)
            if (o.path.rfind(prefix, 0) == 0) out.push_back(o.path);
        return out;
    }
};

}  // namespace ipaddrtest

#endif
