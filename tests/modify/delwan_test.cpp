// The AutoWAN connection removal, called as the AutoWAN result handling calls it: the old AutoWAN
// connection of the new connection's mode found in the database, its objects listed for deletion
// in the caller's sub-request and deleted through the WAN and VLAN deletes, which answer there.
#include <ostream>

#include "mirel.h"
#include "sl_wanremove.h"
#include "wan_fixture.h"

namespace {
using namespace modtest;

class DelWan : public Wans {
public:
    using Wans::db;
    using Wans::ipIface;
    using Wans::link;
    using Wans::set;
    using Wans::staticWan;
    using Wans::twoWans;
    using Wans::vlan;
    using Wans::wanEntry;
    using Wans::writeFile;

    struct Result {
        int rc;
        uint8_t deleted;
        bool listSet;
        std::vector<std::string> list;  // "name id op"
    };
    Result remove(const char* mode)
    {
        AutoWANConnCfg cfg;
        memset(&cfg, 0, sizeof cfg);
        snprintf(cfg.sConnMode, sizeof cfg.sConnMode, "%s", mode);
        SlData sub{};
        uint8_t deleted = 0;
        Result r;
        r.rc = FN(sl_delWAN)(&cfg, &sub, &deleted);
        r.deleted = deleted;
        r.listSet = sub.pxObjList != nullptr;
        if (sub.pxObjList != nullptr) {
            for (VarnLink* l = sub.pxObjList->xLink.pxNext; l != &sub.pxObjList->xLink; l = l->pxNext) {
                ObjList* o = VARN_OBJ_OF(l);
                r.list.push_back(std::string(o->sObjName) + " " + std::to_string(o->unObjId) + " " +
                                 std::to_string(o->unObjOper));
            }
            varn_delObj(sub.pxObjList, 4, 3);
        }
        return r;
    }

    // An AutoWAN PPPoE connection "pppoe-awn5" (IP interface 5, PPP interface 1, VLAN 7 over
    // Ethernet link 4 on eth1), section awn5.
    void pppoeOverVlan()
    {
        writeFile("etc/config/network", network() +
                                            "\n"
                                            "config interface 'eth17'\n"
                                            "\toption ifname 'eth1.7'\n"
                                            "\toption enable_vlan '1'\n"
                                            "\n"
                                            "config interface 'awn5'\n"
                                            "\toption proto 'pppoe'\n"
                                            "\toption ifname 'eth1.7'\n"
                                            "\toption defaultroute '0'\n");
        ipIface(5, "pppoe-awn5", "Device.PPP.Interface.1.", "true", {{"AddressingType", "X_KOMBEX_COM_PPPoE"}},
                {{"X_KOMBEX_COM_UpStream", "true"}});
        db("Device.PPP.Interface.1.",
           {{"Enable", "true"}, {"Name", "pppoe-awn5"}, {"LowerLayers", "Device.Ethernet.VLANTermination.1."}});
        vlan(1, "Device.Ethernet.Link.4.", "7", "33024");
        set("Device.Ethernet.VLANTermination.1.", "Name", "eth1.7");
        link(4, "eth1", "Device.Ethernet.Interface.5.");
        wanEntry("pppoe-awn5", "awn5");
    }
};

// The old connection's sections go; the removal is no default-WAN change: no 89, no LED, no
// AutoWAN status, the down and delete notifications without the default flag.
TEST_F(DelWan, DirectOverItsEthernetLink)
{
    twoWans();
    timeline();
    Result r = remove("ETH");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(r.list, (std::vector<std::string>{"Device.IP.Interface.3. 11 2", "Device.Ethernet.Link.2. 238 2",
                                                "Device.Routing.Router.1.IPv4Forwarding.1. 0 2",
                                                "Device.X_KOMBEX_COM_NwHardware.WANConnection.1. 0 2"}));
    expectGolden("delwan_direct.network", network());
    EXPECT_EQ(timeline(), (std::vector<std::string>{"dns 74", "notify 74", "dns 56", "notify 56", "notify 123"}));
    EXPECT_EQ(notification(0),
              "connname=awn1 conn_ifname=eth1_awn1 conntype=ETH mappingobj=Device.IP.Interface.3. addrtype=DHCP "
              "defconn=0 family=IPv4 ipaddr=198.51.100.7 subnetmask=255.255.255.0");
    EXPECT_EQ(notification(1), "connname=awn1 conn_ifname=eth1_awn1 default_wan=0 conntype=ETH "
                               "mappingobj=Device.IP.Interface.3. addrtype=DHCP");
}

// Four entries in their order, and the VLAN below the session removed too.
TEST_F(DelWan, PPPoEOverVlan)
{
    staticWan(false);
    pppoeOverVlan();
    Result r = remove("ETH");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.deleted, 1);
    ASSERT_GE(r.list.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(r.list.begin(), r.list.begin() + 4),
              (std::vector<std::string>{"Device.IP.Interface.5. 11 2", "Device.PPP.Interface.1. 85 2",
                                        "Device.Ethernet.VLANTermination.1. 264 2", "Device.Ethernet.Link.4. 238 2"}));
    expectGolden("delwan_pppoe_vlan.network", network());
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{74, 56, 114}));
    EXPECT_EQ(macJournalCount("mac: remove eth1.7"), 1u);
}

// No AutoWAN connection of that mode: 0, the flag and the sub-request untouched, nothing done.
class NoneOfThatMode : public DelWan, public ::testing::WithParamInterface<bool> {};

TEST_P(NoneOfThatMode, NothingDone)
{
    const bool otherMode = GetParam();
    if (otherMode)
        twoWans();
    else
        staticWan(false);
    Snapshot before = snapshot();
    Result r = remove(otherMode ? "PTM" : "ETH");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.deleted, 0);
    EXPECT_FALSE(r.listSet);
    expectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoneOfThatMode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "AutoWANOfAnotherMode" : "NoAutoWANConnection");
                         });

// The first AutoWAN connection of the mode is removed; one of another mode before it is passed
// over, a second one of the mode after it stays.
TEST_F(DelWan, FirstOfTheModeOnly)
{
    twoWans();
    // IP interface 4 becomes an AutoWAN connection of the PTM line, IP interface 5 a second one of
    // the Ethernet WAN.
    set("Device.IP.Interface.4.", "Name", "ptm0_awn4");
    set("Device.Ethernet.Link.3.", "LowerLayers", "Device.PTM.Link.1.");
    db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}});
    ipIface(5, "eth1_awn5", "Device.Ethernet.Link.2.");
    Result r = remove("PTM");
    EXPECT_EQ(r.deleted, 1);
    ASSERT_GE(r.list.size(), 2u);
    EXPECT_EQ(r.list[0], "Device.IP.Interface.4. 11 2");
    EXPECT_EQ(r.list[1], "Device.Ethernet.Link.3. 238 2");

    r = remove("ETH");
    EXPECT_EQ(r.deleted, 1);
    ASSERT_GE(r.list.size(), 1u);
    EXPECT_EQ(r.list[0], "Device.IP.Interface.3. 11 2");
}

}  // namespace
