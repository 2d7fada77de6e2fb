// The default Ethernet LAN: bridge "br-lan" over every LAN group, as new objects of a request and
// as the UCI section "lan".
#include "sl_lan_default.h"

#include <stdlib.h>
#include <string.h>

#include "sl_config_ip.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_nwcfg.h"
#include "sl_utils.h"

namespace {

// The same name goes to the bridge's own port, the IP interface and the LAN connection entry,
// which must agree for the bridge to be found by its name.
const char kBridgeName[] = "br-lan";
const char kSection[] = "lan";
// Address and mask are used twice, in the request's IPv4 object and in the UCI section, so that
// both describe the same network.
const char kAddress[] = "192.168.1.1";
const char kNetmask[] = "255.255.255.0";
const char kBridgePorts[] = "Device.Bridging.Bridge.1.Port.";

// Texts built from the groups hold at most 127 characters.
typedef char GroupText[128];

ObjList* addObj(ObjList* list, const char* path, uint16_t objId)
{
    return varn_addObjList(list, path, 0, objId, VARN_OBJ_ADD, 0);
}

void addParam(ObjList* obj, const char* name, uint16_t id, const char* value)
{
    // An object that could not be added arrives here as null and its parameters are dropped, so
    // callers need no check after each addObj.
    if (obj != nullptr) varn_addParamList(obj, name, id, value, 0);
}

// Appends value and its separator; -1 (logged under fn with the value) when the text would not fit.
int appendItem(const char* fn, GroupText& text, const char* value, char sep)
{
    // Writing starts at the terminator with the space that is left: after "eth0_1," 121 of the 128
    // bytes remain for the next value, its separator and the terminator.
    size_t len = strlen(text);
    if (sep == ',') return SL_FMT_AS(fn, text + len, sizeof text - len, "%s,", value);
    return SL_FMT_AS(fn, text + len, sizeof text - len, "%s ", value);
}

void dropTrailing(GroupText& text, char sep)
{
    // Each item is written with its separator behind it, so the last one leaves one too many:
    // "eth0_1,eth0_2," becomes "eth0_1,eth0_2". An empty text is left alone.
    size_t len = strlen(text);
    if (len > 0 && text[len - 1] == sep) text[len - 1] = '\0';
}

}  // namespace

extern "C" {

int sl_addLAN(SlData* pxSlData, ObjList* pxNwHwList, const char* psConnMode)
{
    SL_DBG("Creating new LAN ...");
    // One number serves the whole call. The new objects refer to each other by aliases built from
    // it, so drawing a second number would break those links.
    int n = sl_getRandNum();
    const char* mode = psConnMode != nullptr ? psConnMode : "";
    // A null mode was turned into an empty text above and is refused here like any other mode than
    // "ETH", before anything is added to the request.
    if (strcmp(mode, "ETH") != 0) {
        SL_ERR("ConnMode is [%s], Only ETH-LAN is supported", mode);
        return -1;
    }
    if (pxSlData == nullptr || pxSlData->pxObjList == nullptr || pxNwHwList == nullptr) return -1;
    ObjList* req = pxSlData->pxObjList;

    char portAlias[128];
    if (SL_FMT(portAlias, sizeof portAlias, "cpe-SL-BridgePort-%d", n) != 0) return -1;
    // The bridge's own port has no lower layer and must be added ahead of the group ports, because
    // sl_updateLANBridgeObj passes over the first port of a bridge.
    ObjList* obj = addObj(req, kBridgePorts, SL_OBJ_BRIDGE_PORT);
    addParam(obj, "Enable", SL_BRPORT_ENABLE, "true");
    addParam(obj, "Alias", SL_BRPORT_ALIAS, portAlias);
    addParam(obj, "Name", SL_BRPORT_NAME, kBridgeName);

    char countText[128] = {0};
    VARN_GET_VALUE(pxNwHwList, SL_OBJ_NWHW, 0, SL_NWHW_LANGROUP_COUNT, countText);
    // A missing count reads as 0 and ends in the error branch below.
    int count = atoi(countText);
    SL_DBG("LAN Group Count:%d", count);

    int result = 0;
    GroupText lowerLayers = {0};
    GroupText lanIfnames = {0};
    GroupText baseIfnames = {0};
    if (count >= 1 && count <= 32766) {
        // The stated count may exceed the groups really listed. With a count of 4 and two groups
        // the loop stops after the second, so no port is made from empty values.
        const int present = (int)sl_objCount(pxNwHwList, SL_OBJ_LANGROUP);
        for (int i = 1; i <= count && i <= present; i++) {
            char l1[128] = {0};
            char enable[128] = {0};
            char ifname[128] = {0};
            uint32_t inst = static_cast<uint32_t>(i);
            VARN_GET_VALUE(pxNwHwList, SL_OBJ_LANGROUP, inst, SL_LANGRP_L1OBJ, l1);
            VARN_GET_VALUE(pxNwHwList, SL_OBJ_LANGROUP, inst, SL_LANGRP_ENABLE, enable);
            VARN_GET_VALUE(pxNwHwList, SL_OBJ_LANGROUP, inst, SL_LANGRP_IFNAME, ifname);
            SL_DBG("LAN Object:[%s] Interface Name:[%s] Enable:[%s]", l1, ifname, enable);
            obj = addObj(req, kBridgePorts, SL_OBJ_BRIDGE_PORT);
            addParam(obj, "Enable", SL_BRPORT_ENABLE, "true");
            addParam(obj, "Alias", SL_BRPORT_ALIAS, portAlias);
            addParam(obj, "LowerLayers", SL_BRPORT_LOWERLAYERS, l1);
            addParam(obj, "Name", SL_BRPORT_NAME, ifname);
            // The lower layers take in every group, enabled or not. A text that no longer fits
            // ends the call with -1, while the objects added so far remain in the request.
            if (appendItem(__func__, lowerLayers, l1, ',') != 0) return -1;
            // Only enabled groups reach the two interface texts. With eth0_1 enabled and eth0_2
            // disabled, both get a port object but the interface texts hold just "eth0_1".
            if (strcmp(enable, "true") == 0 || strcmp(enable, "1") == 0) {
                // The same names are collected twice because the UCI section wants them separated
                // by spaces and the LAN connection entry by commas.
                if (appendItem(__func__, lanIfnames, ifname, ' ') != 0) return -1;
                if (appendItem(__func__, baseIfnames, ifname, ',') != 0) return -1;
            } else {
                SL_INFO("L1 Object %s is disabled", l1);
            }
        }
    } else {
        // A bad count does not stop the work: the remaining objects and the section are still
        // made, without group ports, and the call returns -1 at the end.
        SL_ERR("Invalid value of LAN Group Count [%d]", count);
        result = -1;
    }
    // Has to come before the texts are used below, or each list would end in an empty member.
    dropTrailing(lowerLayers, ',');
    dropTrailing(baseIfnames, ',');
    dropTrailing(lanIfnames, ' ');
    SL_DBG("sEthLinkLowerLayres:|%s| sLANIfnames:|%s| sBaseInterfaceName:|%s|", lowerLayers, lanIfnames, baseIfnames);

    char ethAlias[128];
    if (SL_FMT(ethAlias, sizeof ethAlias, "cpe-SL-EthernetLink-%d", n) != 0) return -1;
    obj = addObj(req, "Device.Ethernet.Link.", SL_OBJ_ETH_LINK);
    addParam(obj, "Enable", SL_ETHLINK_ENABLE, "true");
    addParam(obj, "Alias", SL_ETHLINK_ALIAS, ethAlias);
    addParam(obj, "LowerLayers", SL_ETHLINK_LOWERLAYERS, lowerLayers);

    char ipAlias[128];
    char ethPath[256];
    if (SL_FMT(ipAlias, sizeof ipAlias, "cpe-SL-IPInterface-%d", n) != 0) return -1;
    // The new link has no instance number yet, so the path names it by alias. With n at 57 it is
    // "Device.Ethernet.Link.cpe-SL-EthernetLink-57.", which matches the alias given to the link
    // above.
    if (SL_FMT(ethPath, sizeof ethPath, "Device.Ethernet.Link.cpe-SL-EthernetLink-%d.", n) != 0) return -1;
    obj = addObj(req, "Device.IP.Interface.", SL_OBJ_IP_IFACE);
    addParam(obj, "Enable", SL_IPIF_ENABLE, "true");
    addParam(obj, "Alias", SL_IPIF_ALIAS, ipAlias);
    addParam(obj, "Name", SL_IPIF_NAME, kBridgeName);
    addParam(obj, "LowerLayers", SL_IPIF_LOWERLAYERS, ethPath);
    // Both flags are "false" so that the LAN is never taken for a WAN: sl_getDefaultWANObjName and
    // sl_getLastWANConnection accept only "true".
    addParam(obj, "X_KOMBEX_COM_DefaultGateway", SL_IPIF_DEFAULTGW, "false");
    addParam(obj, "X_KOMBEX_COM_UpStream", SL_IPIF_UPSTREAM, "false");

    char addrAlias[128];
    char addrPath[256];
    if (SL_FMT(addrAlias, sizeof addrAlias, "cpe-SL-IPInterfaceIPv4Address-%d", n) != 0) return -1;
    // The parent interface is likewise addressed by its alias, which places the address under the
    // interface added just before.
    if (SL_FMT(addrPath, sizeof addrPath, "Device.IP.Interface.%s.IPv4Address.", ipAlias) != 0) return -1;
    obj = addObj(req, addrPath, SL_OBJ_IPV4ADDR);
    addParam(obj, "Enable", SL_IPV4_ENABLE, "true");
    addParam(obj, "Alias", SL_IPV4_ALIAS, addrAlias);
    addParam(obj, "IPAddress", SL_IPV4_ADDRESS, kAddress);
    addParam(obj, "SubnetMask", SL_IPV4_MASK, kNetmask);
    addParam(obj, "AddressingType", SL_IPV4_ADDRTYPE, "Static");
    addParam(obj, "X_KOMBEX_COM_Description", SL_IPV4_DESCRIPTION, "BR-LAN, Proto: Static");

    char ipRef[256];
    if (SL_FMT(ipRef, sizeof ipRef, "Device.IP.Interface.%s", ipAlias) != 0) return -1;
    obj = addObj(req, "Device.Routing.Router.1.IPv4Forwarding.", SL_OBJ_IPV4FWD);
    addParam(obj, "Enable", SL_FWD4_ENABLE, "true");
    addParam(obj, "StaticRoute", SL_FWD4_STATICROUTE, "false");
    // The route refers to the interface by alias as well, here without a final dot.
    addParam(obj, "Interface", SL_FWD4_INTERFACE, ipRef);

    obj = addObj(req, "Device.X_KOMBEX_COM_NwHardware.LANConnection.", SL_OBJ_LANCONN);
    addParam(obj, "ConnectionName", SL_LANCONN_NAME, kBridgeName);
    // Ties this entry to the UCI section written at the end, so both must use the same section
    // name.
    addParam(obj, "UciSection", SL_LANCONN_UCISECTION, kSection);
    addParam(obj, "BaseInterfaceName", SL_LANCONN_BASEIFNAME, baseIfnames);

    NwCfg cfg;
    // Options not set below stay empty texts.
    memset(&cfg, 0, sizeof cfg);
    // The numeric options are held as text too. If one copy fails the call ends before the section
    // is written, though the request already holds the new objects.
    if (SL_COPY(cfg.cmn.type, sizeof cfg.cmn.type, "bridge") != 0 ||
        SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, lanIfnames) != 0 ||
        SL_COPY(cfg.cmn.multicast_querier, sizeof cfg.cmn.multicast_querier, "0") != 0 ||
        SL_COPY(cfg.cmn.multicast_to_unicast, sizeof cfg.cmn.multicast_to_unicast, "0") != 0 ||
        SL_COPY(cfg.cmn.forward_delay, sizeof cfg.cmn.forward_delay, "15") != 0 ||
        SL_COPY(cfg.cmn.priority, sizeof cfg.cmn.priority, "32768") != 0 ||
        SL_COPY(cfg.staticip.ipaddr, sizeof cfg.staticip.ipaddr, kAddress) != 0 ||
        SL_COPY(cfg.staticip.netmask, sizeof cfg.staticip.netmask, kNetmask) != 0)
        return -1;
    // Comes last, so the UCI configuration is touched only once every text of the request has been
    // built.
    sl_setConfigStatic(kSection, &cfg, 1);
    return result;
}

}  // extern "C"
