// The library's entry: registration records, globals and dispatch on the operation bits.
#include <string.h>

#include "sl_cpu_conf.h"
#include "sl_handlers.h"
#include "sl_log.h"
#include "sl_registration.h"
#include "sl_tocall.h"
#include "sl_vendor.h"
#include "sl_ids.h"

extern "C" {

// Takes each call of the host, refreshes the shared globals and hands the record to one handler
// chosen by its operation bits, whose status goes back in the record. The tables describe the
// library to the host: the object paths, the notification ids and the name services, gathered in
// _sl_id. The name services defined here share one lookup, sl_getConnectionInfo, and differ in the
// object and parameter ids they give it, with the group type choosing between LAN and WAN
// connections.
SlToCall* pxSlToCall = nullptr;
SlCpuConf xCpuConf;
uint32_t nNextCount = 2;

// Keep SL_SUPPORTED_COUNT equal to the number of paths: a larger count leaves null pointers at the
// end, a smaller one does not compile. Some paths end in a dot and some do not, so compare them
// with care.
const char* const supported[SL_SUPPORTED_COUNT] = {
    "Device",
    "Device.IP",
    "Device.IP.Interface",
    "Device.IP.Interface.IPv4Address",
    "Device.IP.Interface.IPv6Address",
    "Device.IP.Interface.IPv6Prefix",
    "Device.IP.Interface.Stats",
    "Device.PPP",
    "Device.PPP.Interface",
    "Device.PPP.Interface.PPPoA",
    "Device.PPP.Interface.PPPoE",
    "Device.PPP.Interface.IPCP",
    "Device.PPP.Interface.IPv6CP",
    "Device.PPP.Interface.Stats",
    "Device.ATM",
    "Device.ATM.Link",
    "Device.ATM.Link.Stats",
    "Device.ATM.Link.QoS",
    "Device.PTM",
    "Device.PTM.Link",
    "Device.PTM.Link.Stats",
    "Device.DHCPv4",
    "Device.DHCPv4.Client",
    "Device.DHCPv4.Client.SentOption",
    "Device.DHCPv4.Client.ReqOption",
    "Device.Ethernet.Link",
    "Device.Ethernet.Link.Stats",
    "Device.Ethernet.VLANTermination",
    "Device.Ethernet.VLANTermination.Stats",
    "Device.Routing",
    "Device.Routing.Router",
    "Device.Routing.Router.IPv4Forwarding",
    "Device.Routing.Router.IPv6Forwarding",
    "Device.Routing.RIP",
    "Device.Routing.RIP.InterfaceSetting",
    "Device.Bridging",
    "Device.Bridging.Bridge",
    "Device.Bridging.Bridge.Port",
    "Device.Bridging.Bridge.Port.PriorityCodePoint",
    "Device.Bridging.Bridge.Port.Stats",
    "Device.Bridging.Bridge.VLAN",
    "Device.Bridging.Bridge.VLANPort",
    "Device.X_KOMBEX_COM_NwHardware",
    "Device.X_KOMBEX_COM_NwHardware.WANGroup",
    "Device.X_KOMBEX_COM_NwHardware.LANGroup",
    "Device.X_KOMBEX_COM_NwHardware.WANConnection",
    "Device.X_KOMBEX_COM_NwHardware.LANConnection",
    "Device.DNS.Client.",
    "Device.DNS.Client.Server.",
    "Device.DNS.Relay.",
    "Device.DNS.Relay.Forwarding.",
    "Device.X_KOMBEX_COM_Auto",
    "Device.X_KOMBEX_COM_Auto.Client",
    "Device.IPv6.",
    "Device.RouterAdvertisement.",
    "Device.RouterAdvertisement.InterfaceSetting.",
    "Device.DHCPv6.",
    "Device.DHCPv6.Client.",
    "Device.DHCPv6.Server.",
    "Device.DHCPv6.Server.Pool.",
    "Device.IPv6rd.",
    "Device.IPv6rd.InterfaceSetting.",
    "Device.DSLite.",
    "Device.DSLite.InterfaceSetting.",
};

// The same rule holds for SL_NOTIFY_COUNT, except that a count too large adds ids of 0.
const uint32_t notify[SL_NOTIFY_COUNT] = {13, 14, 70, 72, 92, 97, 98, 87, 117, 127, 130, 139, 154, 156};

const SlNameService pxNwSlExports[SL_EXPORT_COUNT] = {
    sl_getL1IfNameFromConnName,
    sl_getL1IfNameFromConnIfName,
    sl_getConnNameFromL1IfName,
    sl_getConnIfFromConnName,
};

// An array needs at least one element, so a null fills it while _sl_id gives 0 right after it.
const void* const depends[1] = {nullptr};

// Filled by position: a value added or moved here must follow the field order of SlIdRecord.
const SlIdRecord _sl_id = {
    "sl_network", 1, pxNwSlExports, supported, SL_SUPPORTED_COUNT, depends, 0, {0, 0, 0, 0}, notify,
    SL_NOTIFY_COUNT, 0,
};

// Only the exact text "LAN" counts; null, "lan" or any other text selects the WAN connections in
// the callers.
static bool isLanGroup(const char* psGroupType) { return psGroupType != nullptr && strcmp(psGroupType, "LAN") == 0; }

int sl_getL1IfNameFromConnName(const char* psValue, const char* psGroupType, char* psOut)
{
    if (isLanGroup(psGroupType))
        return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_LANCONN, SL_LANCONN_UCISECTION, SL_LANCONN_BASEIFNAME,
                                    psOut);
    return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_WANCONN, SL_WANCONN_UCISECTION, SL_WANCONN_BASEIFNAME, psOut);
}

int sl_getConnNameFromL1IfName(const char* psValue, const char* psGroupType, char* psOut)
{
    if (isLanGroup(psGroupType))
        return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_LANCONN, SL_LANCONN_NAME, SL_LANCONN_UCISECTION, psOut);
    return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_UCISECTION, psOut);
}

// Returns -1 for a LAN group without touching psOut, so a caller must check the result before
// reading the buffer.
int sl_getConnIfFromConnName(const char* psValue, const char* psGroupType, char* psOut)
{
    // LAN connections carry no connection interface name.
    if (isLanGroup(psGroupType)) return -1;
    return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_CONNIFNAME, psOut);
}

// Sets up the globals first and dispatches last, since handlers may read them. The status is
// returned through pxSldata->nResult, as the function itself returns nothing.
void sl_network_handler(SlToCall* pxToCall, SlData* pxSldata)
{
    // Stored before the null check, so a call without a record still replaces the host table. With
    // a record, pxToCall must be valid, because it is used at once.
    pxSlToCall = pxToCall;
    if (pxSldata == nullptr) return;

    uint32_t unProfile = pxSlToCall->getLogProfile(pxSldata->unSlId);
    if (unProfile != 0) {
        // The profile packs two settings in decimal digits: 473 gives level 4 and type 7, and the
        // last digit is ignored. A profile of 0 keeps the values of the earlier call.
        unlibquorvelLogLevel = static_cast<uint16_t>(pxSlToCall->getLogProfile(pxSldata->unSlId) / 100u);
        unlibquorvelLogType = static_cast<uint16_t>((pxSlToCall->getLogProfile(pxSldata->unSlId) % 100u) / 10u);
    }

    // Reset on every call, so a change made during one request does not carry over into the next.
    // The two bytes copied are the digit and its terminator.
    xCpuConf.enable = 1;
    memcpy(xCpuConf.rps, "0", 2);
    memcpy(xCpuConf.xps, "0", 2);

    const uint32_t unOps = pxSldata->unOps;
    int nResult;
    // The first matching bit wins and the others are ignored: 0x6 (INIT with MODIFY) runs INIT
    // alone.
    if (unOps & SL_OP_INIT) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_network_init", "NETWORK >> INIT function: ops = %d\n", unOps);
        nResult = sl_handleNetworkInit(pxSldata);
    } else if (unOps & SL_OP_UNINIT) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_network_uninit", "NETWORK >> UNINIT function: ops = %d\n", unOps);
        nResult = sl_handleNetworkUninit(pxSldata);
    } else if (unOps & SL_OP_GET) {
        nResult = sl_handleNetworkGet(pxSldata);
    } else if (unOps & SL_OP_MODIFY) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_network_modify", "NETWORK >> MODIFY function: ops = %d\n", unOps);
        nResult = sl_handleNetworkModify(pxSldata);
        // Stored before the exit line is logged, and the early return skips the common store at
        // the end.
        pxSldata->nResult = nResult;
        SL_LOG_AS(SL_LOG_DEBUG, "sl_network_modify", "Network Modify Operation exit status:%d\n", nResult);
        return;
    } else if (unOps & SL_OP_NOTIFY) {
        nResult = sl_handleNetworkNotify(pxSldata);
    } else {
        // Reached when no bit above is set, for example with SL_OP_ACTIVATE alone (0x2000) or with
        // 0.
        nResult = -10;
    }
    pxSldata->nResult = nResult;
}

}  // extern "C"
