// Writers of IP connections (static, DHCP, auto, DHCPv6) into UCI "network".
#include "sl_config_ip.h"

#include <string.h>

#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"

namespace {

// Matches by prefix, so "lan", "lan1" and any other name starting with "lan" count as LAN
// sections. A WAN section must therefore not start with these letters, or it loses its IPv6
// companion and force_link and gains bridge_empty.
bool isLanSection(const char* s) { return strncmp(s, "lan", 3) == 0; }
// Unlike the LAN test this compares the whole name.
bool isLoopback(const char* s) { return strcmp(s, "loopback") == 0; }

// The bridge and device options every IP interface section takes from the common part.
void addCommonOptions(UciConfigData* d, const NwCfgCmn& c, const char* section, uint8_t en)
{
    UCI_VERIFY_ADD(d, "type", c.type, 0, sizeof c.type, en);
    UCI_VERIFY_ADD(d, "ifname", c.ifname, 0, sizeof c.ifname, en);
    UCI_VERIFY_ADD(d, "mtu", c.mtu, 0, sizeof c.mtu, en);
    UCI_VERIFY_ADD(d, "enable_vlan", c.enable_vlan, 0, sizeof c.enable_vlan, en);
    UCI_VERIFY_ADD(d, "multicast_querier", c.multicast_querier, 0, sizeof c.multicast_querier, en);
    UCI_VERIFY_ADD(d, "multicast_to_unicast", c.multicast_to_unicast, 0, sizeof c.multicast_to_unicast, en);
    UCI_VERIFY_ADD(d, "forward_delay", c.forward_delay, 0, sizeof c.forward_delay, en);
    UCI_VERIFY_ADD(d, "priority", c.priority, 0, sizeof c.priority, en);
    // Only a LAN section says whether its bridge has members: no ifname gives "1", an ifname such
    // as "eth0" gives "0". The size 2 is the digit plus its terminator.
    if (isLanSection(section)) UCI_VERIFY_ADD(d, "bridge_empty", c.ifname[0] == '\0' ? "1" : "0", 0, 2, en);
}

// Names of the IPv6 companion of a section: "<section>v6" with "ifname" "@<section>".
// A failed format is logged under the writer's name fn.
bool ipv6Names(const char* fn, const char* section, char (&name)[128], char (&ifname)[128])
{
    // For section "wan" this gives "wanv6" and "@wan". The "@" form makes the companion run on top
    // of the parent interface instead of naming a device of its own. The second format runs only
    // if the first one fitted.
    return SL_FMT_AS(fn, name, sizeof name, "%sv6", section) == 0 &&
           SL_FMT_AS(fn, ifname, sizeof ifname, "@%s", section) == 0;
}

}  // namespace

extern "C" {

// Builds everything in one list and commits it once: the section itself, for a WAN with IPv6 the
// companion section and the LAN's address, and the default-route entry. Each early return comes
// before the commit, so a failure halfway writes none of it. The LAN address counts as new on any
// lookup result other than 1.
void sl_setConfigStatic(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return;
    const NwCfgCmn& c = pxNwCfg->cmn;
    const NwCfgStatic& s = pxNwCfg->staticip;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:|%d| ifname:|%s| mtu:|%s| ipaddr:|%s| netmask:|%s| gateway:|%s| "
           "pxNwCfg->cmn.ipv6enabled:|%d|",
           psSection, bEnable, c.ifname, c.mtu, s.ipaddr, s.netmask, s.gateway, c.ipv6enabled);
    // Everything that is neither a LAN section nor the loopback is treated as a WAN. Only then are
    // the IPv6 companion and force_link written, so ipv6enabled has no effect on a LAN section.
    const bool wan = !isLanSection(psSection) && !isLoopback(psSection);
    const bool withIPv6 = c.ipv6enabled && wan;
    char v6Name[128] = {0};
    char v6Ifname[128] = {0};
    // Both names are made before anything is queued, so a failure leaves nothing half-written.
    if (withIPv6 && !ipv6Names(__func__, psSection, v6Name, v6Ifname)) return;
    // Every write of the connection would add the LAN's address again: it goes in only once. With
    // the link down nothing is added, so nothing is read either.
    const bool lanAddrNew = bEnable && withIPv6 && s.lanip6addr[0] != '\0' &&
                            sl_uciListHolds("network", "lan", "interface", "ip6addr", s.lanip6addr) != 1;

    // The guard holds the list from here until the commit, so the returns in between need no
    // cleanup of their own.
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return;
    SlConfigListGuard guard(list);
    UciConfigData* sec = varn_addUCIConfigData(list);
    if (sec == nullptr) return;
    sl_cfgSectionKeys(sec, psSection, bEnable);
    UCI_VERIFY_ADD(sec, "proto", "static", 0, 7, bEnable);
    UCI_VERIFY_ADD(sec, "ipaddr", s.ipaddr, 0, sizeof s.ipaddr, bEnable);
    UCI_VERIFY_ADD(sec, "netmask", s.netmask, 0, sizeof s.netmask, bEnable);
    UCI_VERIFY_ADD(sec, "gateway", s.gateway, 0, sizeof s.gateway, bEnable);

    void* dnsList = nullptr;
    // The first call names the list without a value, and the calls in the loop give a value
    // without a name. dnsList ties them together, so the naming call has to come first and the
    // same handle must be passed on.
    UCI_VERIFY_ADDLIST(sec, "dns", nullptr, 3, bEnable, &dnsList);
    // Unused slots are empty text and are skipped, so two servers in the four slots give two list
    // entries.
    for (const auto& dns : s.dns)
        if (dns[0] != '\0') UCI_VERIFY_ADDLIST(sec, nullptr, dns, 3, bEnable, &dnsList);

    if (withIPv6) {
        // Both entries are obtained before either is filled. If one is missing the whole
        // connection is given up, including the IPv4 options already queued in sec.
        UciConfigData* lan = varn_addUCIConfigData(list);
        UciConfigData* v6 = varn_addUCIConfigData(list);
        if (lan == nullptr || v6 == nullptr) return;
        sl_cfgSectionKeys(v6, v6Name, bEnable);
        UCI_VERIFY_ADD(v6, "proto", "static", 0, 7, bEnable);
        UCI_VERIFY_ADD(v6, "ifname", v6Ifname, 0, sizeof v6Ifname, bEnable);
        UCI_VERIFY_ADD(v6, "ip6addr", s.ip6addr, 0, sizeof s.ip6addr, bEnable);
        UCI_VERIFY_ADD(v6, "ip6gw", s.ip6gw, 0, sizeof s.ip6gw, bEnable);
        sl_cfgCpuSteering(v6, bEnable);

        UCI_VERIFY_SET(lan, "config", "network", 1, 8, bEnable);
        // The target is the fixed section "lan", whichever WAN section is being written, because
        // the address belongs to the LAN side of the connection.
        UCI_VERIFY_SET(lan, "section", "lan", 1, 128, bEnable);
        void* ip6List = nullptr;
        UCI_VERIFY_ADDLIST(lan, "ip6addr", nullptr, 2, bEnable, &ip6List);
        // An empty text would become an empty address in the LAN's list.
        if (lanAddrNew) UCI_VERIFY_ADDLIST(lan, nullptr, s.lanip6addr, 2, bEnable, &ip6List);
    }

    // A static section otherwise keeps its address without a carrier; "0" ties a WAN's address to
    // the link state. LAN and loopback sections keep the default.
    if (wan) UCI_VERIFY_ADD(sec, "force_link", "0", 0, 2, bEnable);
    // The loopback can never carry the default route, so it gets neither a metric nor a deletion
    // entry. LAN sections do pass through here.
    if (!isLoopback(psSection)) {
        UciConfigData* del = varn_addUCIConfigData(list);
        if (del == nullptr) return;
        // Works on two entries at once, the section and the separate deletion entry. A failure
        // here drops the whole list uncommitted.
        if (sl_cfgDefaultRoute(__func__, sec, del, psSection, s.metric, bEnable) != 0) return;
    }
    addCommonOptions(sec, c, psSection, bEnable);
    sl_cfgCpuSteering(sec, bEnable);
    UCI_COMMIT("network", list);
    guard.p = nullptr;  // released by the commit
}

// Queues the IPv4 section, the default-route entry and, if wanted, the DHCPv6 companion in one
// frame, so a single commit carries them all.
int sl_setConfigDhcp(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s|", psSection, bEnable, c.ifname, c.mtu);
    SlUciFrame f;
    // The argument false asks for no extra entry; of the writers, only the bridged one that also
    // changes a LAN bridge needs it.
    if (!f.open(false)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "proto", "dhcp", 0, 5, bEnable);
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, pxNwCfg->dhcp.metric, bEnable) != 0) return -1;
    addCommonOptions(f.sec, c, psSection, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    // The companion reports no result: if it cannot be queued, the IPv4 section is still committed
    // without it.
    if (c.ipv6enabled) sl_setConfigDhcpV6(psSection, pxNwCfg, bEnable, f.list);
    f.commit(__func__);
    return 0;
}

// Differs from the DHCP writer in two ways: ipv6enabled is not looked at, so no companion section
// is made, and only three of the common options are written.
int sl_setConfigAuto(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s|", psSection, bEnable, c.ifname, c.mtu);
    SlUciFrame f;
    if (!f.open(false)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "proto", "auto", 0, 5, bEnable);
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, pxNwCfg->autoip.metric, bEnable) != 0) return -1;
    // Written one by one instead of through addCommonOptions, which would also add the bridge
    // type, the multicast options, forward_delay and priority.
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    UCI_VERIFY_ADD(f.sec, "mtu", c.mtu, 0, sizeof c.mtu, bEnable);
    UCI_VERIFY_ADD(f.sec, "enable_vlan", c.enable_vlan, 0, sizeof c.enable_vlan, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    f.commit(__func__);
    return 0;
}

// Called by the DHCP, PPPoE and PPPoA writers with their own open list, which stays theirs. It
// must run before their commit, since it only queues.
void sl_setConfigDhcpV6(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable, UciConfigList* pxList)
{
    if (psSection == nullptr || pxNwCfg == nullptr || pxList == nullptr) return;
    char name[128] = {0};
    char ifname[128] = {0};
    // Without its name the entry would add an anonymous section: nothing is queued then.
    if (!ipv6Names(__func__, psSection, name, ifname)) return;
    UciConfigData* v6 = varn_addUCIConfigData(pxList);
    if (v6 == nullptr) return;
    const NwCfgCmn& c = pxNwCfg->cmn;
    sl_cfgSectionKeys(v6, name, bEnable);
    UCI_VERIFY_ADD(v6, "ifname", ifname, 0, sizeof ifname, bEnable);
    UCI_VERIFY_ADD(v6, "proto", "dhcpv6", 0, 7, bEnable);
    // sl_getConfigDhcpV6 fills these two with "try" and "auto" at the moment it sets ipv6enabled,
    // so they are present whenever that reader enabled IPv6.
    UCI_VERIFY_ADD(v6, "reqaddress", c.reqaddress, 0, sizeof c.reqaddress, bEnable);
    UCI_VERIFY_ADD(v6, "reqprefix", c.reqprefix, 0, sizeof c.reqprefix, bEnable);
    sl_cfgCpuSteering(v6, bEnable);
}

}  // extern "C"
