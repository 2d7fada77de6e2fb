// Writers of PPPoE, PPPoA and bridged WAN connections into UCI "network".
#include "sl_config_ppp.h"

#include "sl_config_ip.h"
#include "sl_config_util.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"

namespace {

// The options a PPPoE and a PPPoA section both start with.
void addPppHead(UciConfigData* d, const char* section, const char* proto, const char (&username)[128],
                const char (&password)[128], uint8_t bEnable)
{
    sl_cfgSectionKeys(d, section, bEnable);
    // The size 6 fits both callers' values, "pppoe" and "pppoa": five letters and the terminator.
    // A longer protocol name needs a larger size.
    UCI_VERIFY_ADD(d, "proto", proto, 0, 6, bEnable);
    // Fixed at "0" even when ipv6enabled is set: IPv6 does not come from the PPP section but from
    // the "v6" companion the callers queue beside it.
    UCI_VERIFY_ADD(d, "ipv6", "0", 0, 2, bEnable);
    UCI_VERIFY_ADD(d, "persist", "1", 0, 2, bEnable);
    UCI_VERIFY_ADD(d, "username", username, 0, sizeof username, bEnable);
    // The callers' debug lines print the username but leave the password out; keep it so when
    // extending them.
    UCI_VERIFY_ADD(d, "password", password, 0, sizeof password, bEnable);
}

}  // namespace

extern "C" {

// Queues the common PPP head, the PPPoE options, the default route and the optional DHCPv6
// companion, then commits them together. A default-route failure returns before the commit, so the
// section is not written half complete.
int sl_setConfigPPPoE(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    const NwCfgPPPoE& p = pxNwCfg->pppoe;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s| username:|%s|\n", psSection, bEnable, c.ifname,
           c.mtu, p.username);
    SlUciFrame f;
    if (!f.open(false)) return -1;
    addPppHead(f.sec, psSection, "pppoe", p.username, p.password, bEnable);
    // sl_getConfigPPPoE builds this text as echo value, blank, retry value, and leaves the field
    // alone when echo is off.
    UCI_VERIFY_ADD(f.sec, "keepalive", p.keepalive, 0, sizeof p.keepalive, bEnable);
    UCI_VERIFY_ADD(f.sec, "service", p.service, 0, sizeof p.service, bEnable);
    UCI_VERIFY_ADD(f.sec, "ac", p.ac, 0, sizeof p.ac, bEnable);
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, p.metric, bEnable) != 0) return -1;
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    UCI_VERIFY_ADD(f.sec, "enable_vlan", c.enable_vlan, 0, sizeof c.enable_vlan, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    // Goes into the same list, so it has to precede the commit. Its failure does not change the
    // result returned here.
    if (c.ipv6enabled) sl_setConfigDhcpV6(psSection, pxNwCfg, bEnable, f.list);
    f.commit(__func__);
    return 0;
}

// Follows the PPPoE writer, but the line is given by the ATM circuit: vci, vpi and encaps take the
// place of ifname and enable_vlan.
int sl_setConfigPPPoA(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    const NwCfgPPPoA& p = pxNwCfg->pppoa;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s| username:|%s|\n", psSection, bEnable, c.ifname,
           c.mtu, p.username);
    SlUciFrame f;
    if (!f.open(false)) return -1;
    addPppHead(f.sec, psSection, "pppoa", p.username, p.password, bEnable);
    // sl_getConfigATM fills these three fields and has checked them: VPI 0 to 255, VCI 1 to 65535,
    // encapsulation "llc" or "vc". Nothing is checked again here.
    UCI_VERIFY_ADD(f.sec, "vci", p.vci, 0, sizeof p.vci, bEnable);
    UCI_VERIFY_ADD(f.sec, "vpi", p.vpi, 0, sizeof p.vpi, bEnable);
    UCI_VERIFY_ADD(f.sec, "encaps", p.encaps, 0, sizeof p.encaps, bEnable);
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, p.metric, bEnable) != 0) return -1;
    UCI_VERIFY_ADD(f.sec, "mtu", c.mtu, 1, sizeof c.mtu, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    if (c.ipv6enabled) sl_setConfigDhcpV6(psSection, pxNwCfg, bEnable, f.list);
    f.commit(__func__);
    return 0;
}

// Changes two sections in one commit, the connection's own and the LAN bridge's, so the bridge's
// member list and the WAN section change together.
int sl_setConfigBridgedAdd(const char* psSection, NwCfg* pxNwCfg, const char* psBrSection, const char* psBrIfnames,
                           uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    // A missing bridge name or member list becomes empty text, so neither the log line nor the
    // writes below get a null pointer.
    const char* brSection = psBrSection != nullptr ? psBrSection : "";
    const char* brIfnames = psBrIfnames != nullptr ? psBrIfnames : "";
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| br_uci_section:|%s| br_ifnames:|%s|", psSection, bEnable,
           c.ifname, brSection, brIfnames);
    SlUciFrame f;
    // The argument true asks for the extra entry, which carries the bridge section's change below.
    if (!f.open(true)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, pxNwCfg->bridged.metric, bEnable) != 0) return -1;
    // The bridge section is addressed by its config and section name. The size 8 is "network" with
    // its terminator.
    UCI_VERIFY_SET(f.extra, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_SET(f.extra, "section", brSection, 1, 128, bEnable);
    // This sets the bridge's whole ifname, so the caller must pass the complete member list, not
    // just the interface being added.
    UCI_VERIFY_SET(f.extra, "ifname", brIfnames, 0, 128, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    f.commit(__func__);
    return 0;
}

// Writes the same connection section as sl_setConfigBridgedAdd but touches no bridge. It returns
// nothing, so a caller cannot tell a failed attempt from a committed one.
void sl_setConfigBridgedInit(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return;
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| ifname:|%s|", psSection, c.ifname);
    SlUciFrame f;
    if (!f.open(false)) return;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    // Leaving here skips the commit, so the ifname queued above is not written either.
    if (sl_cfgDefaultRoute(__func__, f.sec, f.del, psSection, pxNwCfg->bridged.metric, bEnable) != 0) return;
    sl_cfgCpuSteering(f.sec, bEnable);
    f.commit(__func__);
}

}  // extern "C"
