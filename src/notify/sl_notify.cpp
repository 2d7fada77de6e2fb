// The NOTIFY entry: each notification id goes to its handler, whose result is the answer; the
// UPnP route requests are handled here.
#include <stdint.h>

#include "sl_atm.h"
#include "sl_defwan_events.h"
#include "sl_handlers.h"
#include "sl_ifacereg.h"
#include "sl_log.h"
#include "sl_defwan_events.h"
#include "sl_ipaddr.h"
#include "sl_routes.h"

namespace {

enum NotifyId : uint32_t {
    NOTIFY_IFACE_REGISTRATION = 13,
    NOTIFY_NETIFD_IPADDRESS_ADD = 70,
    NOTIFY_NETIFD_IPADDRESS_DEL = 72,
    NOTIFY_AUTOWAN_DIAGNOSTICS = 87,
    NOTIFY_IPV6_PREFIX_UPDATE = 92,
    NOTIFY_ATM_IFACES_CREATE = 97,
    NOTIFY_ATM_IFACES_REMOVE = 98,
    NOTIFY_WAN_MODE_CHANGE = 117,
    NOTIFY_UPNP_ROUTE_ADD = 125,
    NOTIFY_UPNP_ROUTE_DEL = 126,
    NOTIFY_MWAN_INFO = 127,
    NOTIFY_MWAN_DEF_WAN_CHANGE_REQ = 130,
    NOTIFY_FORCE_DEF_WAN = 139,
    NOTIFY_DEF_WAN_CHANGE_REQ = 154,
    NOTIFY_DEF_WAN_MAC_SWAP = 156,
};

}  // namespace

// The multicast route UPnP discovery needs on the LAN; fixed values, nothing read. What the UCI
// write or delete gives is not the notification's answer.
extern "C" int sl_handleUpnpRoute(bool bAdd)
{
    if (bAdd) {
        SL_DBG("sl_network received an add route request for UPNP");
        sl_setStaticRoute("routeUPnP", "lan", "239.255.255.0", "255.255.255.0", "192.168.1.1", 1);
    } else {
        SL_DBG("sl_network received a remove route request for UPNP");
        sl_delStaticRoute("routeUPnP");
    }
    return 0;
}


extern "C" int sl_handleNetworkNotify(SlData* pxSldata)
{
    if (pxSldata == nullptr) return 0;
    switch (pxSldata->unNotifyId) {
    case NOTIFY_IFACE_REGISTRATION: return sl_handleIfaceRegistration(pxSldata);
    case NOTIFY_NETIFD_IPADDRESS_ADD: return sl_handleIfaceIpaddrAdd(pxSldata);
    case NOTIFY_NETIFD_IPADDRESS_DEL: return sl_handleIfaceIpaddrRem(pxSldata);
    case NOTIFY_AUTOWAN_DIAGNOSTICS: return sl_handleAutoWANDiagnostics(pxSldata);
    case NOTIFY_IPV6_PREFIX_UPDATE: return sl_handleIPv6PrefixUpdate(pxSldata);
    case NOTIFY_ATM_IFACES_CREATE: return sl_initATMInterfaces(0);
    case NOTIFY_ATM_IFACES_REMOVE: return sl_initATMInterfaces(1);
    case NOTIFY_WAN_MODE_CHANGE: return sl_WANModeChange(pxSldata);
    case NOTIFY_UPNP_ROUTE_ADD: return sl_handleUpnpRoute(true);
    case NOTIFY_UPNP_ROUTE_DEL: return sl_handleUpnpRoute(false);
    case NOTIFY_MWAN_INFO: return sl_handleMWANInfo(pxSldata);
    case NOTIFY_MWAN_DEF_WAN_CHANGE_REQ: return sl_handleMWANDefWANChangeReq(pxSldata);
    case NOTIFY_FORCE_DEF_WAN: return sl_handleForceDefWAN(pxSldata);
    case NOTIFY_DEF_WAN_CHANGE_REQ: return sl_handleDefWANChange(pxSldata);
    case NOTIFY_DEF_WAN_MAC_SWAP: return sl_updateMACAddress(pxSldata->pxNotifyParams);
    default: return 0;  // 14 among them: subscribed, nothing to do
    }
}
