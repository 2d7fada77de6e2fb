// Writers of PPPoE, PPPoA and bridged WAN connections into UCI "network".
#include "sl_config_ppp.h"

#include "sl_config_ip.h"
#include "sl_config_util.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"

namespace {

// A list with the section entry and the delete entry of one connection.
struct Frame {
    UciConfigList* list = nullptr;
    UciConfigData* sec = nullptr;
    UciConfigData* del = nullptr;
    UciConfigData* extra = nullptr;

    bool open(bool withExtra)
    {
        list = VARN_CREATE_CONFIG();
        if (list == nullptr) return false;
        sec = varn_addUCIConfigData(list);
        if (withExtra) extra = varn_addUCIConfigData(list);
        del = varn_addUCIConfigData(list);
        return sec != nullptr && del != nullptr && (!withExtra || extra != nullptr);
    }
    void commit()
    {
        UCI_COMMIT("network", list);
        list = nullptr;
    }
    ~Frame()
    {
        if (list != nullptr) varn_delConf(list);
    }
};

}  // namespace

extern "C" {

int sl_setConfigPPPoE(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    const NwCfgPPPoE& p = pxNwCfg->pppoe;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s| username:|%s|", psSection, bEnable, c.ifname,
           c.mtu, p.username);
    Frame f;
    if (!f.open(false)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "proto", "pppoe", 0, 6, bEnable);
    UCI_VERIFY_ADD(f.sec, "ipv6", "0", 0, 2, bEnable);
    UCI_VERIFY_ADD(f.sec, "persist", "1", 0, 2, bEnable);
    UCI_VERIFY_ADD(f.sec, "username", p.username, 0, sizeof p.username, bEnable);
    UCI_VERIFY_ADD(f.sec, "password", p.password, 0, sizeof p.password, bEnable);
    UCI_VERIFY_ADD(f.sec, "keepalive", p.keepalive, 0, sizeof p.keepalive, bEnable);
    UCI_VERIFY_ADD(f.sec, "service", p.service, 0, sizeof p.service, bEnable);
    UCI_VERIFY_ADD(f.sec, "ac", p.ac, 0, sizeof p.ac, bEnable);
    sl_cfgDefaultRoute(f.sec, f.del, psSection, p.metric, bEnable);
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    UCI_VERIFY_ADD(f.sec, "enable_vlan", c.enable_vlan, 0, sizeof c.enable_vlan, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    if (c.ipv6enabled) sl_setConfigDhcpV6(psSection, pxNwCfg, bEnable, f.list);
    f.commit();
    return 0;
}

int sl_setConfigPPPoA(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const NwCfgCmn& c = pxNwCfg->cmn;
    const NwCfgPPPoA& p = pxNwCfg->pppoa;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| mtu:|%s| username:|%s|", psSection, bEnable, c.ifname,
           c.mtu, p.username);
    Frame f;
    if (!f.open(false)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "proto", "pppoa", 0, 6, bEnable);
    UCI_VERIFY_ADD(f.sec, "ipv6", "0", 0, 2, bEnable);
    UCI_VERIFY_ADD(f.sec, "persist", "1", 0, 2, bEnable);
    UCI_VERIFY_ADD(f.sec, "username", p.username, 0, sizeof p.username, bEnable);
    UCI_VERIFY_ADD(f.sec, "password", p.password, 0, sizeof p.password, bEnable);
    UCI_VERIFY_ADD(f.sec, "vci", p.vci, 0, sizeof p.vci, bEnable);
    UCI_VERIFY_ADD(f.sec, "vpi", p.vpi, 0, sizeof p.vpi, bEnable);
    UCI_VERIFY_ADD(f.sec, "encaps", p.encaps, 0, sizeof p.encaps, bEnable);
    sl_cfgDefaultRoute(f.sec, f.del, psSection, p.metric, bEnable);
    UCI_VERIFY_ADD(f.sec, "mtu", c.mtu, 1, sizeof c.mtu, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    if (c.ipv6enabled) sl_setConfigDhcpV6(psSection, pxNwCfg, bEnable, f.list);
    f.commit();
    return 0;
}

int sl_setConfigBridgedAdd(const char* psSection, NwCfg* pxNwCfg, const char* psBrSection, const char* psBrIfnames,
                           uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return -1;
    const char* brSection = psBrSection != nullptr ? psBrSection : "";
    const char* brIfnames = psBrIfnames != nullptr ? psBrIfnames : "";
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| bL1LinkEnabled:%d ifname:|%s| br_uci_section:|%s| br_ifnames:|%s|", psSection, bEnable,
           c.ifname, brSection, brIfnames);
    Frame f;
    if (!f.open(true)) return -1;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    sl_cfgDefaultRoute(f.sec, f.del, psSection, pxNwCfg->bridged.metric, bEnable);
    UCI_VERIFY_SET(f.extra, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_SET(f.extra, "section", brSection, 1, 128, bEnable);
    UCI_VERIFY_SET(f.extra, "ifname", brIfnames, 0, 128, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    f.commit();
    return 0;
}

void sl_setConfigBridgedInit(const char* psSection, NwCfg* pxNwCfg, uint8_t bEnable)
{
    if (psSection == nullptr || pxNwCfg == nullptr) return;
    const NwCfgCmn& c = pxNwCfg->cmn;
    SL_DBG("uci_section:|%s| ifname:|%s|", psSection, c.ifname);
    Frame f;
    if (!f.open(false)) return;
    sl_cfgSectionKeys(f.sec, psSection, bEnable);
    UCI_VERIFY_ADD(f.sec, "ifname", c.ifname, 0, sizeof c.ifname, bEnable);
    sl_cfgDefaultRoute(f.sec, f.del, psSection, pxNwCfg->bridged.metric, bEnable);
    sl_cfgCpuSteering(f.sec, bEnable);
    f.commit();
}

}  // extern "C"
