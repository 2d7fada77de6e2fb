// Bring-up of one IP or PPP interface of the data model into UCI "network": what lies below the
// interface, its layer-2 device, then one writer per connection kind.
#include "sl_bringup.h"

#include <stdlib.h>
#include <string.h>

#include "dolv.h"
#include "sl_bridge.h"
#include "sl_checks.h"
#include "sl_conninfo.h"
#include "sl_defwan.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_naming.h"
#include "sl_notify_send.h"
#include "sl_proto.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"
#include "sl_wan_iface.h"
#include "sl_config_ip.h"
#include "sl_config_ppp.h"
#include "sl_config_read.h"
#include "sl_gateway.h"
#include "sl_nwcfg.h"

namespace {

// readValue clears exactly this many bytes, so a buffer handed to it must be at least this large.
constexpr uint32_t kText = 128;
// Largest IPv4 address count the bring-up accepts; a count outside 1 to 32766 refuses the
// interface.
constexpr int kCountMax = 32766;
// Check mode of the lower-layer walk that keeps every enablement test.
constexpr uint32_t kCheckEnable = 1;

// What lies below one connection.
struct ConnInfo {
    // Name of the object the walk ended at. It serves both for the ATM test and as a database path
    // for reading the link.
    char sL1MappingObjName[kText];
    // Goes to the writers as their enable flag and also decides whether the notification step at
    // the end of a bring-up runs.
    uint8_t pbL1LinkEnabled;
    uint8_t bVLAN;
    // -1 until the walk stores an id, see clearInfo.
    int32_t nVLANId;
    char psVLANType[kText];
    // The bring-up resets this to 0 for IPoA and PPPoA links, so it may differ from what the walk
    // reported.
    uint8_t pbMACVLAN;
    // VLAN names, device names and device section names are all formed by appending to this text.
    char psBaseIface[kText];
    uint8_t bMACCloning;
    char psMacAddr[32];
};

void clearInfo(ConnInfo& ci)
{
    // The structure holds only plain data, so it can be zeroed as a block. The id has to be set
    // afterwards, or the block clear would turn it back into 0.
    memset(&ci, 0, sizeof ci);
    ci.nVLANId = -1;
}

// The interface a VLAN add makes for the VLAN itself runs in the VLAN's own section ("%s%d" of
// base and id). A WAN over a VLAN without MACVLAN runs on the VLAN device and so bears the VLAN's
// name too, but it has a section of its own: it is written like any other connection.
bool isVLANOwnInterface(const ConnInfo& ci, const char* psUCISection)
{
    // With no VLAN found there is no name to compare, and the caller's sl_isVLAN test alone
    // decides.
    if (!ci.bVLAN) return true;
    char own[kText];
    // A name that does not fit also answers true, which sends the caller down the VLAN-only path.
    if (SL_FMT_AS("sl_bringIPConn", own, sizeof own, "%s%d", ci.psBaseIface, ci.nVLANId) != 0) return true;
    if (strcmp(own, psUCISection) == 0) return true;
    // The section may bear the name with or without "-". Base "eth-0" and id 5 give "eth-05", and
    // after the removal "eth05"; either one matches.
    sl_remCharFromStr(own, '-');
    return strcmp(own, psUCISection) == 0;
}

// Fills ci from the layers under lowerLayers. Both bring-ups call it on a freshly cleared ci and
// return any non-zero result unchanged, before anything is written.
int walkDown(const char* lowerLayers, ObjList* vendor, ConnInfo& ci)
{
    return sl_getConnInfoFromDBConfig(lowerLayers, kCheckEnable, vendor, ci.sL1MappingObjName,
                                      &ci.pbL1LinkEnabled, &ci.bVLAN, &ci.nVLANId, ci.psVLANType, &ci.pbMACVLAN,
                                      ci.psBaseIface, &ci.bMACCloning, ci.psMacAddr);
}

void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char* out)
{
    // The callers reuse one buffer for several reads; clearing it first keeps the previous value
    // from passing for this one when the lookup writes nothing.
    memset(out, 0, kText);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

// Neither test accepts an empty value or another spelling such as "True". An interface whose
// Enable could not be read is therefore not treated as disabled, since the bring-ups only stop on
// isFalse.
bool isTrue(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }
bool isFalse(const char* v) { return strcmp(v, "false") == 0 || strcmp(v, "0") == 0; }

// Two object names, "" meaning none; a trailing "." does not matter.
bool sameObject(const char* a, const char* b)
{
    // Two empty names are equal through strcmp. An empty name against a filled one is false
    // without sl_pathEquals being asked.
    return strcmp(a, b) == 0 || (a[0] != '\0' && b[0] != '\0' && sl_pathEquals(a, b) == 1);
}

// The helpers below are steps of the bring-up: they log under fn, the bring-up's name.

// A list filled from the database; rc gets the host's result. NULL (logged) when no list.
ObjList* readObject(const char* fn, const char* path, int* rc = nullptr)
{
    // The caller owns the returned list and puts it in an SlObjListGuard. A failed read still
    // returns a list, so a caller that must tell failure from an empty object has to pass rc.
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return nullptr;
    }
    int r = sl_dbReadObject(list, path);
    if (rc != nullptr) *rc = r;
    return list;
}

// The object at path with only one parameter, whatever its value.
ObjList* readFiltered(const char* fn, const char* path, const char* param, int* rc = nullptr)
{
    // Same ownership as readObject. The callers here do not ask for rc and go by the value they
    // then read from the list.
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return nullptr;
    }
    int r = sl_dbReadFiltered(list, path, param, SL_DB_ANY);
    if (rc != nullptr) *rc = r;
    return list;
}

// LinkType of the ATM link under a connection ("" when it cannot be read).
void atmLinkType(const char* fn, const char* l1, char* out)
{
    // Emptied before the read so that a missing list leaves "", which matches neither "IPoA" nor
    // "PPPoA" in the callers. The buffer needs kText bytes because readValue clears that many.
    out[0] = '\0';
    SlObjListGuard link(readObject(fn, l1));
    if (link.p != nullptr) readValue(link.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LINKTYPE, out);
}

// One section update: ("config", "network"), ("section", name), (option, value), then the commit.
void setOption(const char* fn, const char* section, const char* option, const char* value, uint32_t valueLimit,
               uint8_t en)
{
    // The list has one owner at a time: varn_delConf releases it when no entry can be added,
    // otherwise the commit does. It must not be touched after the commit.
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_CONFIG Failed.\n");
        return;
    }
    UciConfigData* data = varn_addUCIConfigData(list);
    if (data == nullptr) {
        varn_delConf(list);
        return;
    }
    // The limit is the size of the text with its terminator: "network" has 7 characters, hence 8.
    UCI_VERIFY_SET(data, "config", "network", 1, 8, en);
    UCI_VERIFY_SET(data, "section", section, 1, kText, en);
    // valueLimit has to be the size of the buffer behind value, because the length is counted up
    // to it. A caller with a shorter text passes its length plus one.
    UCI_VERIFY_SET(data, option, value, 0, valueLimit, en);
    sl_uciCommitFor(fn, __LINE__, "network", list);
}

// The options of a LAN bridge section.
void setBridgeOptions(const char* fn, NwCfg& cfg)
{
    // Fills only the common part of cfg, so it works for both the static and the DHCP branch. It
    // has to run before the writer that takes cfg.
    SL_COPY_AS(fn, cfg.cmn.type, sizeof cfg.cmn.type, "bridge");
    SL_COPY_AS(fn, cfg.cmn.multicast_querier, sizeof cfg.cmn.multicast_querier, "0");
    SL_COPY_AS(fn, cfg.cmn.multicast_to_unicast, sizeof cfg.cmn.multicast_to_unicast, "0");
    SL_COPY_AS(fn, cfg.cmn.forward_delay, sizeof cfg.cmn.forward_delay, "15");
    SL_COPY_AS(fn, cfg.cmn.priority, sizeof cfg.cmn.priority, "32768");
}

// A prefix test: "lan" and "lan1" pass, "wlan" does not. The unique local address step uses an
// exact comparison instead.
bool beginsLan(const char* section) { return strncmp(section, "lan", 3) == 0; }

// The DNS servers of the interface, from Device.DNS.Client.; -1 when one is invalid.
int readDnsServers(const char* fn, const char* ifObj, NwCfg& cfg)
{
    int rc = 0;
    SlObjListGuard all(readObject(fn, "Device.DNS.Client.", &rc));
    if (all.p == nullptr) return -1;
    // A DNS client object that cannot be read counts as having no servers; only a missing list or
    // an invalid address is an error.
    if (rc != 0) return 0;
    // sl_getConfigStaticDns takes a whole list, so the servers that name this interface are first
    // gathered in a list of their own. It stays empty when none does.
    SlObjListGuard mine(VARN_CREATE_OBJ());
    if (mine.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
        return -1;
    }
    sl_forEachObj(all.p, [&](ObjList* obj) {
        if (obj->unObjId != SL_OBJ_DNS_SERVER) return true;
        bool own = false;
        // Looks only at the Interface parameter and stops the walk there. A server entry without
        // that parameter leaves own false and is skipped.
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_DNSSRV_INTERFACE) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| InterfaceObjName:|%s|", p->sParamValue, ifObj);
            own = sameObject(p->sParamValue, ifObj);
            return false;
        });
        if (!own) return true;
        sl_boundObj(obj);
        varn_copyObjList(mine.p, 4, obj);
        return true;
    });
    if (sl_getConfigStaticDns(mine.p, SL_OBJ_DNS_SERVER, &cfg) == -1) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid DNS Address");
        return -1;
    }
    return 0;
}

// The dummy VLAN a bridged WAN without a VLAN of its own may need on its base; 0, or -1 when a
// name cannot be formatted. The bridged connection does not depend on the VLAN interface: its
// result is not looked at.
int addDummyVLAN(const char* fn, const char* section, const ConnInfo& ci)
{
    int32_t id = -1;
    // No id for the base means no dummy VLAN is needed, which is a success for the caller.
    if (dolv_validateVLAN(ci.psBaseIface, &id) != 0 || id == -1) return 0;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Adding dummy VLAN for connection:%s[%d]", section, id);
    sl_addRemVLANInterface(ci.psBaseIface, id, "8021q", 1, ci.pbMACVLAN, 1, ci.pbL1LinkEnabled);
    // The device section the WAN interface writer made for base and section ("-" removed).
    char devSection[kText];
    char ifname[kText];
    // With base "eth0", section "wan-1" and id 7, the section becomes "eth0wan1" and its ifname
    // option "eth0.7". The "-" is removed from the section only, not from the device name.
    if (SL_FMT_AS(fn, devSection, sizeof devSection, "%s%s", ci.psBaseIface, section) != 0) return -1;
    sl_remCharFromStr(devSection, '-');
    if (SL_FMT_AS(fn, ifname, sizeof ifname, "%s.%d", ci.psBaseIface, id) != 0) return -1;
    setOption(fn, devSection, "ifname", ifname, (uint32_t)strlen(ifname) + 1, ci.pbL1LinkEnabled);
    return 0;
}

int fmtMetric(const char* fn, char* out, size_t size, int32_t metric)
{
    // A metric that was never chosen is still -1 and comes out as the text "-1".
    return SL_FMT_AS(fn, out, size, "%d", metric);
}

// A member list that overflowed holds nothing usable: the connection is not written with it.
bool membersRefused(const char* fn, int rc, const char* bridge)
{
    // Only -2 means overflow; other results let the connection go on.
    if (rc != -2) return false;
    SL_LOG_AS(SL_LOG_ERROR, fn, "Member list of bridge %s does not fit; connection not written\n", bridge);
    return true;
}

}  // namespace

extern "C" {

// Checks the interface, walks its lower layers, creates or looks up the device, fills cfg from the
// database and hands it to the writer for the addressing type. The result is 0 or -1, or the code
// of the walk, the VLAN call or the WAN device creation when one of them ends the bring-up. Early
// returns leave in place whatever was already written.
int32_t sl_bringIPConn(ObjList* pxObjList, uint32_t nInstance, const char* psIfname, const char* psUCISection,
                       const char* psDefGatewayObj, uint8_t bWAN, ObjList* pxVendorList)
{
    const char* const fn = __func__;  // the steps and lambdas below log under this name
    if (pxObjList == nullptr || psIfname == nullptr || psUCISection == nullptr) return -1;
    const int bIPv6On = sl_isIPv6Enabled();
    const int bIPv6Conn = sl_isIPv6Conn(psIfname);
    const bool loopback = strcmp(psUCISection, "loopback") == 0;

    char ifObj[kText] = {0};
    // Child paths are formed by appending straight to this name, as in "%sIPv4Address.%d.", so it
    // has to end in ".".
    sl_getObjName(pxObjList, SL_OBJ_IP_IFACE, nInstance, ifObj);
    SL_DBG("InterfaceObjName: %s", ifObj);

    char val[kText];
    readValue(pxObjList, SL_OBJ_IP_IFACE, nInstance, SL_IPIF_ENABLE, val);
    SL_DBG("%sEnable=|%s|", ifObj, val);
    if (isFalse(val)) {
        SL_CRIT("Object %s is disabled", ifObj);
        return -1;
    }
    char lowerLayers[kText];
    readValue(pxObjList, SL_OBJ_IP_IFACE, nInstance, SL_IPIF_LOWERLAYERS, lowerLayers);

    ConnInfo ci;
    clearInfo(ci);
    // The loopback section has no layers to walk, so it is marked enabled by hand; the other
    // fields stay cleared.
    if (loopback) {
        ci.pbL1LinkEnabled = 1;
    } else {
        int rc = walkDown(lowerLayers, pxVendorList, ci);
        if (rc != 0) return rc;
    }

    // A VLAN termination's own interface only gets its VLAN.
    if (sl_isVLAN(psIfname) == 0 && isVLANOwnInterface(ci, psUCISection))
        return sl_addRemVLANInterface(ci.psBaseIface, ci.nVLANId, ci.psVLANType, bWAN, 0, 1, 1);

    // This has to come before the WAN device is created, since that call takes the MACVLAN flag.
    // IP over ATM carries no Ethernet frames, so a MACVLAN has no place on it.
    if (sl_isATMWAN(ci.sL1MappingObjName) == 1) {
        SL_DBG("WAN is ATM WAN");
        atmLinkType(fn, ci.sL1MappingObjName, val);
        if (strcmp(val, "IPoA") == 0) ci.pbMACVLAN = 0;
    }

    readValue(pxObjList, SL_OBJ_IP_IFACE, nInstance, SL_IPIF_IPV4_COUNT, val);
    // Empty or non-numeric text gives 0 and is refused below, so an interface without an IPv4
    // address entry is not brought up.
    const int count = atoi(val);
    SL_DBG("IP IPv4AddressNumberOfEntries: %d", count);
    if (count < 1 || count > kCountMax) {
        SL_ERR("Improper value of IPv4AddressNumberOfEntries:%d", count);
        return -1;
    }

    // Becomes -1 only when the DNS servers cannot be used. The static section is still written in
    // that case, and the error is reported at the end.
    int32_t result = 0;
    int32_t metric = -1;
    // Collects the settings for one connection. The getters each fill their part, and the writer
    // must come after all of them.
    NwCfg cfg;
    memset(&cfg, 0, sizeof cfg);
    char addrType[kText] = {0};
    char device[kText] = {0};
    char secNew[kText] = {0};
    char ifNew[kText] = {0};

    // Only the first pass does work, so the names used after the loop are those of address 1.
    for (int n = 1; n <= count; n++) {
        if (n > 1) {
            // One section and one device per interface: a further address has no place to go.
            SL_INFO("IPv4 address %d of %s not written: only the first address of an interface is configured\n", n,
                    ifObj);
            continue;
        }
        char addrPath[256];
        if (SL_FMT(addrPath, sizeof addrPath, "%sIPv4Address.%d.", ifObj, n) != 0) return -1;
        SlObjListGuard addr(readObject(fn, addrPath));
        if (addr.p == nullptr) return -1;
        // Lists read from the path of a single object are asked for instance 1; nInstance applies
        // to the caller's list only.
        readValue(addr.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRTYPE, addrType);
        SL_DBG("IPv4 Addressing Type: %s", addrType);
        SL_DBG("psDefGatewayObj:|%s| InterfaceObjName:|%s|", psDefGatewayObj != nullptr ? psDefGatewayObj : "",
               ifObj);
        memset(device, 0, sizeof device);
        memset(secNew, 0, sizeof secNew);
        memset(ifNew, 0, sizeof ifNew);
        const bool bridged = strcmp(addrType, "X_KOMBEX_COM_Bridged") == 0;

        if (bWAN) {
            SL_DBG("Connection:%s sBaseIface:%s sAddrType:%s", psUCISection, ci.psBaseIface, addrType);
            // A refused device (name, cloned address, empty pool) leaves the connection unwritten.
            int rc = sl_createWANIface(ci.bVLAN, ci.nVLANId, ci.psVLANType, ci.pbMACVLAN, psUCISection,
                                       ci.psBaseIface, pxVendorList, ci.pbL1LinkEnabled, device, ci.bMACCloning,
                                       ci.psMacAddr);
            if (rc != 0) return rc;
            // Must follow the device creation, because the dummy VLAN changes the ifname of the
            // device section made there.
            if (bridged && !ci.bVLAN) {
                rc = addDummyVLAN(fn, psUCISection, ci);
                if (rc != 0) return rc;
            }
            if (psDefGatewayObj != nullptr) {
                // The default gateway's interface gets metric 0, another WAN one worked out from
                // its address description. Without a default gateway object the metric stays -1.
                if (sameObject(psDefGatewayObj, ifObj)) {
                    metric = 0;
                } else {
                    readValue(addr.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_DESCRIPTION, val);
                    metric = sl_getWANMetric(val);
                }
            }
        } else {
            if (loopback)
                SL_COPY(device, sizeof device, "lo");
            else if (membersRefused(fn, sl_getLANIfaceName(ci.sL1MappingObjName, pxVendorList, psIfname, device),
                                    psIfname))
                return -1;
            readValue(pxObjList, SL_OBJ_IP_IFACE, 0, SL_IPIF_LAN_METRIC0, val);
            // A true flag gives 0 whatever the gateway is. Otherwise the gateway's own interface
            // gets 0 and another LAN 999; with no gateway object the metric stays -1.
            if (isTrue(val))
                metric = 0;
            else if (psDefGatewayObj != nullptr)
                metric = sameObject(psDefGatewayObj, ifObj) ? 0 : 999;
        }

        if (strcmp(addrType, "Static") == 0) {
            // Gives the section and device names the writer uses. secNew is also what the bridge
            // test and the unique local address step look at.
            sl_getNewNames(psUCISection, device, n, secNew, ifNew);
            SL_DBG("sUCISectionNew:%s sIfaceNew:%s", secNew, ifNew);
            if (fmtMetric(fn, cfg.staticip.metric, sizeof cfg.staticip.metric, metric) != 0) return -1;
            if (sl_getConfigStatic(addr.p, SL_OBJ_IPV4ADDR, n, &cfg) == -1) {
                SL_ERR("Improper value of IPv4 IP Address/SubnetMask");
                return -1;
            }
            if (bWAN) {
                sl_getGatewayIp(ifObj, &cfg);
                // A missing gateway is allowed and only logged; one that is present must pass the
                // check. sl_validateIPv4Addr answers 0 for a good address, whereas
                // sl_validateIPv6Addr answers 1.
                if (cfg.staticip.gateway[0] == '\0')
                    SL_DBG("Connection doesnot have Gateway IP Address");
                else if (sl_validateIPv4Addr(cfg.staticip.gateway) != 0) {
                    SL_ERR("Improper value of IPv4 Gateway IP Address");
                    return -1;
                }
            }
            if (readDnsServers(fn, ifObj, cfg) != 0) result = -1;
            // The IPv6 address and gateway go into the same cfg, so one call of the static writer
            // covers both families.
            if (bIPv6Conn) {
                char v6Path[256];
                if (SL_FMT(v6Path, sizeof v6Path, "%sIPv6Address.%d.", ifObj, n) != 0) return -1;
                SlObjListGuard v6(readObject(fn, v6Path));
                if (v6.p == nullptr) return -1;
                sl_getConfigIPv6Static(v6.p, SL_OBJ_IPV6ADDR, 1, &cfg);
                sl_getGatewayIPv6IP(ifObj, &cfg);
                cfg.cmn.ipv6enabled = 1;
            }
            if (SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, ifNew) != 0) return -1;
            if (beginsLan(secNew)) setBridgeOptions(fn, cfg);
            sl_setConfigStatic(secNew, &cfg, ci.pbL1LinkEnabled);
        } else if (strcmp(addrType, "DHCP") == 0) {
            // The IPv4 client settings come from the address object, the IPv6 ones from the
            // interface object in the caller's list.
            sl_getConfigDhcp(addr.p, SL_OBJ_IPV4ADDR, n, &cfg);
            sl_getConfigDhcpV6(pxObjList, SL_OBJ_IP_IFACE, nInstance, &cfg);
            sl_getNewNames(psUCISection, device, n, secNew, ifNew);
            SL_DBG("sUCISectionNew:%s sIfaceNew:%s", secNew, ifNew);
            if (fmtMetric(fn, cfg.dhcp.metric, sizeof cfg.dhcp.metric, metric) != 0) return -1;
            if (SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, ifNew) != 0) return -1;
            if (beginsLan(secNew)) setBridgeOptions(fn, cfg);
            sl_setConfigDhcp(secNew, &cfg, ci.pbL1LinkEnabled);
        } else if (strcmp(addrType, "X_KOMBEX_COM_Auto") == 0) {
            if (fmtMetric(fn, cfg.autoip.metric, sizeof cfg.autoip.metric, metric) != 0) return -1;
            sl_getNewNames(psUCISection, device, n, secNew, ifNew);
            SL_DBG("sUCISectionNew:%s sIfaceNew:%s", secNew, ifNew);
            if (SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, ifNew) != 0) return -1;
            sl_setConfigAuto(secNew, &cfg, ci.pbL1LinkEnabled);
        } else if (bridged) {
            // A bridged connection has a fixed metric; the one worked out above is not used.
            if (SL_COPY(cfg.bridged.metric, sizeof cfg.bridged.metric, "999") != 0) return -1;
            sl_getNewNames(psUCISection, device, 1, secNew, ifNew);
            SL_DBG("sUCISectionNew:%s sIfaceNew:%s", secNew, ifNew);
            if (SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, ifNew) != 0) return -1;
            char brName[kText] = {0};
            char brMembers[kText] = {0};
            char lanNames[kText] = {0};
            // The LAN side is found through the bridge that psIfname belongs to. If its members do
            // not fit, the function returns before the bridged writer is called.
            sl_getBridgeName(psIfname, brName, brMembers);
            if (membersRefused(fn, sl_getLANIfaceName(nullptr, pxVendorList, brName, lanNames), brName)) return -1;
            SL_DBG("LAN Ifnames:|%s| sIfaceNew:|%s|", lanNames, ifNew);
            const char* brNet = sl_getNextCharPtr(brName, sizeof brName, "br-", 4);
            sl_setConfigBridgedAdd(secNew, &cfg, brNet, lanNames, ci.pbL1LinkEnabled);
        } else {
            // No section is written and the result is unchanged. secNew stays empty, so the unique
            // local address step is skipped.
            SL_ERR("Unknown IP connection addressing type !!!!!");
        }
    }

    // The unique local address belongs to the default LAN only.
    SL_DBG("IPv6:: UCI Section:%s", secNew);
    // Exactly "lan": a section such as "lan1" gets no address here. The option goes out in a
    // commit of its own, after the section writer has run.
    if (strcmp(secNew, "lan") == 0) {
        SlObjListGuard ip(readFiltered(fn, "Device.IP.", "ULAPrefix"));
        if (ip.p == nullptr) return -1;
        if (bIPv6On) {
            readValue(ip.p, SL_OBJ_IP, 0, SL_IP_ULAPREFIX, val);
            SL_DBG("IPV6:: ULA Value:%s", val);
            if (SL_COPY(cfg.staticip.ip6addr, sizeof cfg.staticip.ip6addr, val) != 0) return -1;
            char addrOnly[kText];
            uint32_t prefixLen = 0;
            if (sl_validateIPv6Addr(val, addrOnly, &prefixLen) == 1) {
                SL_DBG("IPV6:: ULA Value:%s", val);
                setOption(fn, psUCISection, "ip6addr", val, kText, ci.pbL1LinkEnabled);
            } else {
                SL_ERR("IPV6:: Invalid ULA Value:%s", val);
            }
        }
    }

    if (ci.pbL1LinkEnabled) {
        SlObjListGuard v6(readFiltered(fn, ifObj, "IPv6Enable"));
        if (v6.p == nullptr) return -1;
        readValue(v6.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_IPV6ENABLE, val);
        // 122 announces an IPv6 WAN: a LAN connection (its device the bridge's members) is none.
        if (bWAN && isTrue(val) && psDefGatewayObj != nullptr)
            sl_sendConnModNotification(nullptr, pxVendorList, psUCISection, nullptr, ifNew, ci.sL1MappingObjName,
                                       ifObj, addrType, 1, 1, 1, SL_NOTIFY_OP_ADD, ci.pbL1LinkEnabled);

        int rc = 0;
        SlObjListGuard link(readObject(fn, lowerLayers, &rc));
        if (link.p == nullptr) return -1;
        if (rc == 0) varn_setValue(link.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACADDR, ci.psMacAddr);
    }
    return result;
}

// Follows the same course as sl_bringIPConn, but the metric, the IPv6 client settings and the
// notification are taken from the IP interface stacked on the PPP one. Errors from the walk and
// from the WAN device creation are returned unchanged.
int32_t sl_bringPPPConn(ObjList* pxObjList, uint32_t nInstance, const char* psIfname, const char* psUCISection,
                        const char* psDefGatewayObj, uint8_t bWAN, ObjList* pxVendorList)
{
    const char* const fn = __func__;  // the steps and lambdas below log under this name
    if (pxObjList == nullptr || psIfname == nullptr || psUCISection == nullptr) return -1;
    // An empty name stands for no default gateway, so sameObject can be called without null tests.
    const char* defGw = psDefGatewayObj != nullptr ? psDefGatewayObj : "";

    char pppObj[kText] = {0};
    sl_getObjName(pxObjList, SL_OBJ_PPP_IFACE, nInstance, pppObj);
    char val[kText];
    readValue(pxObjList, SL_OBJ_PPP_IFACE, nInstance, SL_PPPIF_ENABLE, val);
    SL_DBG("%sEnable=|%s|", pppObj, val);
    if (isFalse(val)) {
        SL_CRIT("Object %s is disabled", pppObj);
        return -1;
    }
    char lowerLayers[kText];
    readValue(pxObjList, SL_OBJ_PPP_IFACE, nInstance, SL_PPPIF_LOWERLAYERS, lowerLayers);
    ConnInfo ci;
    clearInfo(ci);
    int rc = walkDown(lowerLayers, pxVendorList, ci);
    if (rc != 0) return rc;

    char proto[kText] = {0};
    sl_getPppProto(pxObjList, 0, proto);
    if (sl_isATMWAN(ci.sL1MappingObjName) == 1) {
        SL_DBG("WAN is ATM WAN");
        atmLinkType(fn, ci.sL1MappingObjName, val);
        // The link type overrides the protocol found above. It must be settled before pppoa is
        // computed, as that flag decides both the device creation and the writer.
        if (strcmp(val, "PPPoA") == 0) {
            ci.pbMACVLAN = 0;
            if (SL_COPY(proto, sizeof proto, "PPPoA") != 0) return -1;
        }
    }
    const bool pppoa = strcmp(proto, "PPPoA") == 0;

    char device[kText] = {0};
    if (!bWAN) {
        if (membersRefused(fn, sl_getLANIfaceName(ci.sL1MappingObjName, pxVendorList, psIfname, device), psIfname))
            return -1;
    } else if (!pppoa) {
        // A PPPoA WAN skips this step and keeps an empty device name, because PPP then runs over
        // ATM directly.
        rc = sl_createWANIface(ci.bVLAN, ci.nVLANId, ci.psVLANType, ci.pbMACVLAN, psUCISection, ci.psBaseIface,
                               pxVendorList, ci.pbL1LinkEnabled, device, ci.bMACCloning, ci.psMacAddr);
        if (rc != 0) return rc;
    }

    char mapObj[kText] = {0};
    sl_getMappingIPObjName(psIfname, mapObj);
    NwCfg cfg;
    memset(&cfg, 0, sizeof cfg);
    SL_DBG("psDefGatewayObj:|%s| sMappingObj:|%s|", defGw, mapObj);

    // Stays 0 when the IP interface on top is the default gateway. Otherwise, with
    // "Device.IP.Interface.2." on top, the description is read from
    // "Device.IP.Interface.2.IPv4Address.1." and the metric worked out from it.
    int32_t metric = 0;
    if (!sameObject(defGw, mapObj)) {
        char path[kText];
        if (SL_FMT(path, sizeof path, "%sIPv4Address.1.", mapObj) != 0) return -1;
        SlObjListGuard addr(readFiltered(fn, path, "X_KOMBEX_COM_Description"));
        if (addr.p == nullptr) return -1;
        readValue(addr.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_DESCRIPTION, val);
        metric = sl_getWANMetric(val);
    }

    // IPv6 client settings live on the IP interface on top.
    auto readDhcpV6 = [&]() {
        // A list that cannot be created leaves the IPv6 settings in cfg zeroed, and the connection
        // is still written.
        SlObjListGuard ip(readObject(fn, mapObj));
        if (ip.p != nullptr) sl_getConfigDhcpV6(ip.p, SL_OBJ_IP_IFACE, 1, &cfg);
    };

    // The metric goes into the part of cfg that belongs to the protocol, so each branch formats
    // its own. A protocol other than PPPoE and PPPoA writes no section.
    if (strcmp(proto, "PPPoE") == 0) {
        if (fmtMetric(fn, cfg.pppoe.metric, sizeof cfg.pppoe.metric, metric) != 0) return -1;
        sl_getConfigPPPoE(pxObjList, SL_OBJ_PPP_IFACE, nInstance, &cfg);
        readDhcpV6();
        readValue(pxObjList, SL_OBJ_PPPOE, nInstance, SL_PPPOE_SERVICENAME, val);
        if (SL_COPY(cfg.pppoe.service, sizeof cfg.pppoe.service, val) != 0) return -1;
        readValue(pxObjList, SL_OBJ_PPPOE, nInstance, SL_PPPOE_ACNAME, val);
        if (SL_COPY(cfg.pppoe.ac, sizeof cfg.pppoe.ac, val) != 0) return -1;
        if (SL_COPY(cfg.cmn.ifname, sizeof cfg.cmn.ifname, device) != 0) return -1;
        sl_getConfigMTU(pxObjList, SL_OBJ_PPP_IFACE, nInstance, ci.psBaseIface, &cfg);
        sl_setConfigPPPoE(psUCISection, &cfg, ci.pbL1LinkEnabled);
    } else if (pppoa) {
        if (fmtMetric(fn, cfg.pppoa.metric, sizeof cfg.pppoa.metric, metric) != 0) return -1;
        sl_getConfigPPPoA(pxObjList, SL_OBJ_PPP_IFACE, nInstance, &cfg);
        readDhcpV6();
        {
            // The inner block releases the link's list before the writer runs. Without a list the
            // function returns and no section is written.
            SlObjListGuard l1(readObject(fn, ci.sL1MappingObjName));
            if (l1.p == nullptr) return -1;
            sl_getConfigATM(l1.p, SL_OBJ_ATM_LINK, 1, &cfg);
        }
        sl_getConfigMTU(pxObjList, SL_OBJ_PPP_IFACE, nInstance, ci.psBaseIface, &cfg);
        sl_setConfigPPPoA(psUCISection, &cfg, ci.pbL1LinkEnabled);
    }

    if (ci.pbL1LinkEnabled) {
        SlObjListGuard v6(readFiltered(fn, mapObj, "IPv6Enable"));
        if (v6.p == nullptr) return -1;
        readValue(v6.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_IPV6ENABLE, val);
        if (isTrue(val))
            sl_sendConnModNotification(nullptr, pxVendorList, psUCISection, nullptr, psIfname, ci.sL1MappingObjName,
                                       mapObj, proto, sameObject(defGw, mapObj) ? 1 : 0, 1, 1, SL_NOTIFY_OP_ADD,
                                       ci.pbL1LinkEnabled);
    }

    SlObjListGuard link(readObject(fn, lowerLayers, &rc));
    if (link.p == nullptr) return -1;
    if (rc == 0) varn_setValue(link.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACADDR, ci.psMacAddr);
    return 0;
}

}  // extern "C"
