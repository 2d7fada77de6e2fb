// What the daemon reads from the library when it loads it.
#include <cstring>

#include "so_fixture.h"

namespace {

using qvtest::HostFixture;

const char* const kSupported[] = {
    "Device", "Device.IP", "Device.IP.Interface", "Device.IP.Interface.IPv4Address", "Device.IP.Interface.IPv6Address",
    "Device.IP.Interface.IPv6Prefix", "Device.IP.Interface.Stats", "Device.PPP", "Device.PPP.Interface",
    "Device.PPP.Interface.PPPoA", "Device.PPP.Interface.PPPoE", "Device.PPP.Interface.IPCP",
    "Device.PPP.Interface.IPv6CP", "Device.PPP.Interface.Stats", "Device.ATM", "Device.ATM.Link",
    "Device.ATM.Link.Stats", "Device.ATM.Link.QoS", "Device.PTM", "Device.PTM.Link", "Device.PTM.Link.Stats",
    "Device.DHCPv4", "Device.DHCPv4.Client", "Device.DHCPv4.Client.SentOption", "Device.DHCPv4.Client.ReqOption",
    "Device.Ethernet.Link", "Device.Ethernet.Link.Stats", "Device.Ethernet.VLANTermination",
    "Device.Ethernet.VLANTermination.Stats", "Device.Routing", "Device.Routing.Router",
    "Device.Routing.Router.IPv4Forwarding", "Device.Routing.Router.IPv6Forwarding", "Device.Routing.RIP",
    "Device.Routing.RIP.InterfaceSetting", "Device.Bridging", "Device.Bridging.Bridge", "Device.Bridging.Bridge.Port",
    "Device.Bridging.Bridge.Port.PriorityCodePoint", "Device.Bridging.Bridge.Port.Stats",
    "Device.Bridging.Bridge.VLAN", "Device.Bridging.Bridge.VLANPort", "Device.X_KOMBEX_COM_NwHardware",
    "Device.X_KOMBEX_COM_NwHardware.WANGroup", "Device.X_KOMBEX_COM_NwHardware.LANGroup",
    "Device.X_KOMBEX_COM_NwHardware.WANConnection", "Device.X_KOMBEX_COM_NwHardware.LANConnection",
    "Device.DNS.Client.", "Device.DNS.Client.Server.", "Device.DNS.Relay.", "Device.DNS.Relay.Forwarding.",
    "Device.X_KOMBEX_COM_Auto", "Device.X_KOMBEX_COM_Auto.Client", "Device.IPv6.", "Device.RouterAdvertisement.",
    "Device.RouterAdvertisement.InterfaceSetting.", "Device.DHCPv6.", "Device.DHCPv6.Client.",
    "Device.DHCPv6.Server.", "Device.DHCPv6.Server.Pool.", "Device.IPv6rd.", "Device.IPv6rd.InterfaceSetting.",
    "Device.DSLite.", "Device.DSLite.InterfaceSetting.",
};

TEST_F(HostFixture, RegistrationRecordsAreExactlyWhatTheDaemonReads)
{
    // The host reads _sl_id by position, as the daemon does, never through the library's header.
    const pravex::Registration& id = host.registration;
    EXPECT_STREQ(id.name, "sl_network");
    EXPECT_EQ(id.version, 1u);
    EXPECT_EQ(static_cast<const void*>(id.exports), sym<void>("pxNwSlExports"));
    EXPECT_EQ(static_cast<const void*>(id.supported), sym<void>("supported"));
    EXPECT_EQ(id.depends, sym<void>("depends"));
    EXPECT_EQ(id.dependsCount, 0u);
    EXPECT_EQ(static_cast<const void*>(id.notify), sym<void>("notify"));
    EXPECT_EQ(id.last, 0u);
    for (uintptr_t w : id.reserved) EXPECT_EQ(w, 0u);

    ASSERT_EQ(id.supportedCount, sizeof kSupported / sizeof kSupported[0]);
    for (size_t i = 0; i < id.supportedCount; i++) EXPECT_STREQ(id.supported[i], kSupported[i]) << i;

    const uint32_t kNotify[] = {13, 14, 70, 72, 92, 97, 98, 87, 117, 127, 130, 139, 154, 156};
    ASSERT_EQ(id.notifyCount, 14u);
    for (size_t i = 0; i < 14; i++) EXPECT_EQ(id.notify[i], kNotify[i]) << i;

    EXPECT_EQ(*sym<uint32_t>("nNextCount"), 2u);

    const char* kServices[] = {"sl_getL1IfNameFromConnName", "sl_getL1IfNameFromConnIfName",
                               "sl_getConnNameFromL1IfName", "sl_getConnIfFromConnName"};
    for (int i = 0; i < 4; i++) EXPECT_EQ(id.exports[i], sym<void>(kServices[i])) << kServices[i];
}

TEST_F(HostFixture, OnlyTheLibrarysOwnNamesAreExported)
{
    // Internal helpers stay hidden; the host sees the records, globals and sl_ functions.
    for (const char* hidden : {"sl_logEmit", "sl_sysPath", "VARN_CREATE_OBJ", "sl_logSetSeams"})
        EXPECT_EQ(dlsym(host.handle, hidden), nullptr) << hidden;
    for (const char* shown : {"pxSlToCall", "xCpuConf", "unlibquorvelLogLevel", "unlibquorvelLogType",
                              "sl_logConsolePrint", "sl_getConnectionInfo", "sl_network_handler"})
        EXPECT_NE(dlsym(host.handle, shown), nullptr) << shown;
}

}  // namespace
