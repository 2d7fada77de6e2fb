// odhcpd's configuration: the IPv6 LAN settings of the data model (LAN mode, router advertisement,
// ULA prefix, DNSv6 servers and domain) read into one record and written into UCI "network"
// (lan ip6assign, globals ula_prefix) and "dhcp" (the lan and odhcpd sections).
#include "sl_odhcpd.h"

#include <arpa/inet.h>
#include <stdio.h>
#include <string.h>

#include "sl_checks.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ipv6_common.h"
#include "sl_ipv6_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_path.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

// Carries the IPv6 LAN settings from the data model to odhcpd in two phases that share one
// OdhcpdConf record. The readers fill the record from database subtrees, LAN mode first; if one of
// them fails, sl_configureOdhcpd stops before anything is written. sl_setOdhcpdRaConf then turns
// the record into UCI changes, "network" first and "dhcp" after it, in several separate commits.
// An empty text field in the record means that the setting was not given, and the writer then
// leaves the matching UCI option alone.
struct LanMode {
    const char* text;
    uint8_t raEnable, managed, otherConfig, dhcpv6Enable;
};

// The numbers follow the field order raEnable, managed, otherConfig, dhcpv6Enable. The second row,
// for example, ends up as ra "server", ra_management "0" and dhcpv6 "server"; the first has
// dhcpv6Enable 0 and so gives dhcpv6 "disabled".
const LanMode kLanModes[] = {
    {"Stateless Address Autoconfiguration", 1, 1, 0, 0},
    {"Stateless Address Autoconfiguration + Stateless DHCPv6", 1, 0, 1, 1},
    {"Stateful DHCPv6", 1, 1, 1, 1},
};

const LanMode* lanModeOf(const char* text)
{
    if (text == nullptr) return nullptr;
    // The whole text has to match, case included: the first mode's text is also the beginning of
    // the second's, so a prefix comparison would confuse them. The result points into the constant
    // table and is not to be freed.
    for (const LanMode& m : kLanModes)
        if (strcmp(m.text, text) == 0) return &m;
    return nullptr;
}

// Calls f for every parameter of that id in every object of the list.
template <typename F>
void forEachParamOfId(ObjList* list, uint16_t id, F&& f)
{
    // Both callbacks return true, so the walk always runs to the end. A caller that wants to stop
    // at its first error has to keep its own result variable and skip the later calls.
    sl_forEachObj(list, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId == id) f(p->sParamValue);
            return true;
        });
        return true;
    });
}

// A LAN DNSv6 server that may be handed out: an IPv6 address other than "::".
bool servable(const char* text)
{
    struct in6_addr a {};
    if (text[0] == '\0' || inet_pton(AF_INET6, text, &a) != 1) return false;
    static const struct in6_addr zero {};
    // The parsed bytes are compared, not the text, so "0:0:0:0:0:0:0:0" is turned down just like
    // "::".
    return memcmp(&a, &zero, sizeof a) != 0;
}

// "address/length" with a valid IPv6 address: what ula_prefix may hold.
bool ulaWritable(const char* text)
{
    const char* slash = strchr(text, '/');
    // Exactly one slash is required: "fd00:1::/64" goes on to the address check, while "fd00:1::"
    // and "fd00:1::/64/1" fail before it.
    return slash != nullptr && strchr(slash + 1, '/') == nullptr && sl_validateIPv6Addr(text, nullptr, nullptr) == 1;
}

// Adds a named section of that type (kept as it is when it exists) and commits.
int addSection(const char* func, const char* config, const char* type, const char* name)
{
    UciConfigData* d = nullptr;
    UciConfigList* l = sl_newEntryList(&d);
    if (l == nullptr) return -1;
    UCI_VERIFY_ADD(d, "config", config, 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", type, 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", name, 1, 128, 1);
    sl_uciCommitFor(func, __LINE__, config, l);
    return 0;
}

// odhcpd reads "dhcp"; a commit to a package without its file fails, so an empty one is made.
void ensureDhcpFile()
{
    char path[256];
    if (sl_sysPath(path, sizeof path, "/etc/config/dhcp") != 0) return;
    // The file is tried for reading first, because opening it with "w" straight away would empty a
    // configuration that is already there.
    FILE* f = fopen(path, "r");
    if (f == nullptr) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_setOdhcpdRaConf", "Failed to open UCI DHCP");
        f = fopen(path, "w");
    }
    if (f != nullptr) fclose(f);
}

}  // namespace

extern "C" {

int sl_isOdhcpdLANMode(const char* psMode) { return lanModeOf(psMode) != nullptr ? 1 : 0; }

int sl_initOdhcpd(void)
{
    if (sl_isIPv66Enabled() == 1) sl_configureOdhcpd();
    else SL_DBG("Global ipv6 is disabled");
    return 0;
}

void sl_configureOdhcpd(void)
{
    OdhcpdConf conf;
    // The readers set only what they find, so the zeros are the defaults: flags off, and texts
    // empty, which the writer treats as not given.
    memset(&conf, 0, sizeof conf);
    if (sl_getIPv6DBConfig(&conf) != 0) {
        SL_ERR("Failed to get IPv6 DB config");
        return;
    }
    if (sl_setOdhcpdRaConf(&conf) != 0) SL_ERR("Failed to create conf file for odhcpd");
}

int sl_getIPv6DBConfig(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    // The two readers fill different fields of the record, and either failure ends the read, so
    // the caller never writes a half-read record.
    if (sl_getOdhcpdConf(pxOdhcpdConf) != 0) {
        SL_ERR("failed to get odhcpd RA conf");
        return -1;
    }
    if (sl_getIPv6DNSServer(pxOdhcpdConf) != 0) {
        SL_ERR("failed to get odhcpd DNS conf");
        return -1;
    }
    sl_dumpIPv6Config(pxOdhcpdConf);
    return 0;
}

int sl_getOdhcpdConf(OdhcpdConf* pxOdhcpdConf)
{
    // The LAN mode comes first, so that parameter 606 overrides the RA enable every mode sets.
    if (sl_getLANMode(pxOdhcpdConf) != 0 || sl_getOdhcpdRaConfFromXml(pxOdhcpdConf) != 0 ||
        sl_getOdhcpdRadvdInterfaceSettingsFromXml(pxOdhcpdConf) != 0) {
        SL_ERR("Failed to get ra conf from XML");
        return -1;
    }
    return 0;
}

int sl_getLANMode(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    SlObjListGuard list(
        sl_readSubtreeFor(__func__, "Device.IPv6.", "Error creating OBJ for odhcpd RouterAdvertisement config", nullptr));
    if (list.p == nullptr) return -1;
    // Inside the lambda __func__ would name the lambda's own operator, so the outer name is kept
    // for the log lines.
    const char* fn = __func__;
    int rc = 0;
    // A mode text outside the table gives -1, which fails the whole read and leaves UCI as it was.
    // With no mode stored, the result is 0 and the flags keep their zeros.
    forEachParamOfId(list.p, SL_IPV6_LAN_MODE, [&](const char* mode) {
        if (rc != 0) return;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "LAN mode in DB %s", mode);
        rc = sl_setOdhcpdFlags(mode, pxOdhcpdConf);
    });
    return rc;
}

int sl_setOdhcpdFlags(const char* psMode, OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    SL_DBG("Setting ODHCPD Flags ...");
    uint8_t serverOn = 0;
    if (sl_getOdhcpdDHCPv6ServerStatus(&serverOn) != 0) return 0;
    const LanMode* m = lanModeOf(psMode);
    OdhcpdRaServerConf& ra = pxOdhcpdConf->xRAServerConf;
    if (m != nullptr) {
        ra.bEnable = m->raEnable;
        ra.bAdvManagedFlag = m->managed;
        ra.bAdvOtherConfigFlag = m->otherConfig;
        pxOdhcpdConf->xDhcpv6ServerConf.bEnable = m->dhcpv6Enable;
    }
    SL_DBG("RA Enable:%d DHCPv6 Enable:%d Managed Flag:%d Other Config Flag:%d", ra.bEnable,
           pxOdhcpdConf->xDhcpv6ServerConf.bEnable, ra.bAdvManagedFlag, ra.bAdvOtherConfigFlag);
    return m != nullptr ? 0 : -1;
}

int sl_getOdhcpdDHCPv6ServerStatus(uint8_t* pbEnable)
{
    if (pbEnable == nullptr) return -1;
    SlObjListGuard list(
        sl_readSubtreeFor(__func__, "Device.DHCPv6.Server", "create object failed ", "Get DHCPV6 Server object failed "));
    if (list.p == nullptr) return -1;
    char value[128] = "";
    // When the value is not found, *pbEnable keeps what the caller put there and the result is
    // still 0; only a failed read of the subtree gives -1.
    if (VARN_GET_VALUE(list.p, SL_OBJ_DHCPV6_SERVER, 1, SL_DHCPV6S_ENABLE, value) == 0) sl_flagFromText(value, pbEnable);
    return 0;
}

int sl_getOdhcpdRaConfFromXml(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    SlObjListGuard list(sl_readSubtreeFor(__func__, "Device.RouterAdvertisement",
                                          "Error creating OBJ for odhcpd RouterAdvertisement config", nullptr));
    if (list.p == nullptr) return -1;
    // Text other than "true" or "false" leaves the value that the LAN mode has just set. With mode
    // "Stateful DHCPv6" and "false" stored here, RA is switched off while the other three flags of
    // the mode stay.
    forEachParamOfId(list.p, SL_RA_ENABLE,
                     [&](const char* v) { sl_flagFromText(v, &pxOdhcpdConf->xRAServerConf.bEnable); });
    return 0;
}

int sl_getOdhcpdRadvdInterfaceSettingsFromXml(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    SlObjListGuard list(sl_readSubtreeFor(__func__, "Device.RouterAdvertisement.InterfaceSetting.1",
                                          "Error creating OBJ for odhcpd RouterAdvertisement InterfaceSetting config",
                                          nullptr));
    if (list.p == nullptr) return -1;
    bool found = false;
    int rc = 0;
    char* out = pxOdhcpdConf->xRAServerConf.sULAPrefix;
    const char* fn = __func__;
    forEachParamOfId(list.p, SL_RAIF_ULA_PREFIX, [&](const char* v) {
        found = true;
        // A prefix stored with its length (as a MODIFY may leave it) keeps only the address.
        int addrLen = (int)strcspn(v, "/");
        // The length is always written as 64, whatever was stored: "fd00:1::/48" has 8 characters
        // before the slash and becomes "fd00:1::/64".
        if (SL_FMT_AS(fn, out, sizeof pxOdhcpdConf->xRAServerConf.sULAPrefix, "%.*s/64", addrLen, v) != 0) rc = -1;
    });
    // A missing ULA parameter counts as a failure, unlike a missing LAN mode or RA enable, and so
    // stops the whole configuration.
    return found ? rc : -1;
}

int sl_getIPv6DNSServer(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    SlObjListGuard list(
        sl_readSubtreeFor(__func__, "Device.IPv6.", "Failed to create object", "Failed to to get Device.IPv6."));
    if (list.p == nullptr) return -1;
    struct Field {
        uint16_t id;
        char* out;
    } fields[] = {{SL_IPV6_PRIMARY_DNS, pxOdhcpdConf->sDNSv6Server},
                  {SL_IPV6_SECONDARY_DNS, pxOdhcpdConf->sDNSv6Server1},
                  {SL_IPV6_DOMAIN, pxOdhcpdConf->sIPv6DomainName}};
    const char* fn = __func__;
    int rc = 0;
    // The table pairs each parameter id with its field. The size 128 passed below is that of all
    // three fields and has to change along with them in OdhcpdConf.
    for (const Field& f : fields) {
        forEachParamOfId(list.p, f.id, [&](const char* v) {
            // After the first text that does not fit, the later ones are skipped and -1 is kept.
            if (rc == 0 && !sl_copyField(fn, f.out, 128, v)) rc = -1;
        });
    }
    return rc;
}

int sl_getWANIPv6DNSServer(UciConfigData* pxData, void** ppvHandle)
{
    SlObjListGuard list(sl_readSubtreeFor(__func__, "Device.DNS.Client.Server.", "Failed to create object",
                                          "Failed to to get Device.DNS.Client.Server."));
    if (list.p == nullptr) return -1;
    const char* fn = __func__;
    forEachParamOfId(list.p, SL_DNSSRV_SERVER, [&](const char* v) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "DNS IP:|%s|", v);
        // The client's server list may also hold IPv4 addresses; those fail the check and are left
        // out. Finding no IPv6 server is not an error.
        if (sl_validateIPv6Addr(v, nullptr, nullptr) == 1) UCI_VERIFY_ADDLIST(pxData, nullptr, v, 2, 1, ppvHandle);
    });
    return 0;
}

int sl_setOdhcpdRaConf(OdhcpdConf* pxOdhcpdConf)
{
    if (pxOdhcpdConf == nullptr) return -1;
    OdhcpdConf& c = *pxOdhcpdConf;
    sl_dumpIPv6Config(&c);
    UciConfigData* d = nullptr;
    UciConfigList* l = nullptr;

    // network: the LAN hands out /64s of the delegated prefixes.
    if ((l = sl_newEntryList(&d)) == nullptr) return -1;
    // An existing lan section only has its ip6assign changed, which keeps its other options; a
    // missing one is created with its type and name.
    if (UCI_GET_VAL("network", "lan", "interface") > 0) {
        SL_DBG("Config section lan existing in /etc/config/network.");
        UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
        UCI_VERIFY_SET(d, "section", "lan", 1, 128, 1);
        UCI_VERIFY_SET(d, "ip6assign", "64", 0, 3, 1);
    } else {
        SL_DBG("Config section lan not existing in /etc/config/network.");
        UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
        UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
        UCI_VERIFY_ADD(d, "name", "lan", 1, 128, 1);
        UCI_VERIFY_ADD(d, "ip6assign", "64", 0, 3, 1);
    }
    UCI_COMMIT("network", l);

    SL_DBG("Adding ULA Prefix:%s", c.xRAServerConf.sULAPrefix);
    // Only a prefix that passes the check reaches UCI. Otherwise the old one stays and the rest of
    // the configuration is still written.
    if (ulaWritable(c.xRAServerConf.sULAPrefix)) {
        if ((l = sl_newEntryList(&d)) == nullptr) return -1;
        UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
        UCI_VERIFY_ADD(d, "type", "globals", 1, 20, 1);
        UCI_VERIFY_ADD(d, "name", "globals", 1, 128, 1);
        UCI_VERIFY_ADD(d, "ula_prefix", c.xRAServerConf.sULAPrefix, 0, sizeof c.xRAServerConf.sULAPrefix, 1);
        UCI_COMMIT("network", l);
    } else {
        SL_ERR("Invalid ULA prefix [%s], ula_prefix left as it is", c.xRAServerConf.sULAPrefix);
    }

    // This has to come before the first commit to "dhcp" below.
    ensureDhcpFile();
    if (UCI_GET_VAL("dhcp", "lan", "dhcp") < 1) {
        SL_DBG("Config section lan not existing in /etc/config/dhcp.");
        if (addSection(__func__, "dhcp", "dhcp", "lan") != 0) return -1;
    }

    // This list collects the lan options down to the commit after dhcpv6. The deletions in between
    // use lists of their own and take effect straight away.
    if ((l = sl_newEntryList(&d)) == nullptr) return -1;
    UCI_VERIFY_SET(d, "config", "dhcp", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", "lan", 1, 128, 1);
    UCI_VERIFY_SET(d, "ra", c.xRAServerConf.bEnable ? "server" : "disabled", 0, 9, 1);
    UCI_VERIFY_SET(d, "ra_management", c.xRAServerConf.bAdvManagedFlag ? "1" : "0", 0, 2, 1);

    if (c.sDNSv6Server[0] != '\0' || c.sDNSv6Server1[0] != '\0') {
        // The old list is removed first so that the servers replace it instead of piling up with
        // each run. This must happen before d is committed, or it would delete the new servers.
        SL_UCI_DELETE("dhcp", "lan", "dns");
        void* dns = nullptr;
        UCI_VERIFY_ADDLIST(d, "dns", nullptr, 2, 1, &dns);
        if (dns != nullptr) {
            // The LAN's own servers go in ahead of the WAN's. With "::" as the primary and no
            // secondary, neither is added and the list holds only the WAN's IPv6 servers.
            if (servable(c.sDNSv6Server)) UCI_VERIFY_ADDLIST(d, nullptr, c.sDNSv6Server, 2, 1, &dns);
            if (servable(c.sDNSv6Server1)) UCI_VERIFY_ADDLIST(d, nullptr, c.sDNSv6Server1, 2, 1, &dns);
            sl_getWANIPv6DNSServer(d, &dns);
        }
    }

    if (c.sIPv6DomainName[0] != '\0') {
        // A name that fails the check leaves the stored domain untouched, because the deletion
        // happens only inside this branch.
        if (sl_isValidDomainName(c.sIPv6DomainName)) {
            SL_UCI_DELETE("dhcp", "lan", "domain");
            void* domain = nullptr;
            UCI_VERIFY_ADDLIST(d, "domain", nullptr, 2, 1, &domain);
            if (domain != nullptr) UCI_VERIFY_ADDLIST(d, nullptr, c.sIPv6DomainName, 2, 1, &domain);
        } else {
            SL_ERR("Invalid domain name [%s], domain left as it is", c.sIPv6DomainName);
        }
    }

    // Both flags are needed. Parameter 606 does not enter here, so switching RA off does not by
    // itself switch dhcpv6 off.
    const bool dhcpv6 = c.xDhcpv6ServerConf.bEnable && c.xRAServerConf.bAdvOtherConfigFlag;
    SL_DBG("DHCPv6S enable:%d", c.xDhcpv6ServerConf.bEnable);
    UCI_VERIFY_SET(d, "dhcpv6", dhcpv6 ? "server" : "disabled", 0, 9, 1);
    UCI_COMMIT("dhcp", l);

    if (UCI_GET_VAL("dhcp", "odhcpd", "odhcpd") < 1) {
        SL_DBG("Config section odhcpd not existing in /etc/config/dhcp.");
        if (addSection(__func__, "dhcp", "odhcpd", "odhcpd") != 0) return -1;
    }
    // The odhcpd section gets a fresh list because the previous one went to the commit. With
    // maindhcp "0", odhcpd does not act as the LAN's main DHCPv4 server; the leasetrigger program
    // is run by odhcpd when its leases change.
    if ((l = sl_newEntryList(&d)) == nullptr) return -1;
    UCI_VERIFY_SET(d, "config", "dhcp", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", "odhcpd", 1, 128, 1);
    UCI_VERIFY_SET(d, "maindhcp", "0", 0, 2, 1);
    UCI_VERIFY_SET(d, "leasefile", "/tmp/odhcpd.leases", 0, 19, 1);
    UCI_VERIFY_SET(d, "leasetrigger", "/usr/sbin/odhcpd-update", 0, 24, 1);
    UCI_COMMIT("dhcp", l);
    return 0;
}

void sl_dumpIPv6Config(const OdhcpdConf* pxOdhcpdConf)
{
    // Called at the end of the read and again at the start of the write; the level test spares
    // both the formatting when DEBUG is off. The readers here do not fill sInterface, sRAMode or
    // the address pool fields, so those show up as empty or 0.
    if (pxOdhcpdConf == nullptr || unlibquorvelLogLevel < SL_LOG_DEBUG) return;
    const OdhcpdConf& c = *pxOdhcpdConf;
    SL_DBG("------------- IPv6 Config --------------");
    SL_DBG("sInterface:|%s|", c.sInterface);
    SL_DBG("sDNSv6Server:|%s|", c.sDNSv6Server);
    SL_DBG("sDNSv6Server1:|%s|", c.sDNSv6Server1);
    SL_DBG("sIPv6DomainName:|%s|", c.sIPv6DomainName);
    SL_DBG("xDhcpv6ServerConf.bEnable:|%d|", c.xDhcpv6ServerConf.bEnable);
    SL_DBG("xDhcpv6ServerConf.bAddrPool:|%d|", c.xDhcpv6ServerConf.bAddrPool);
    SL_DBG("xDhcpv6ServerConf.bDhcpv6sMode:|%s|", c.xDhcpv6ServerConf.bDhcpv6sMode);
    SL_DBG("xDhcpv6ServerConf.sStartAddress:|%s|", c.xDhcpv6ServerConf.sStartAddress);
    SL_DBG("xDhcpv6ServerConf.sEndAddress:|%s|", c.xDhcpv6ServerConf.sEndAddress);
    SL_DBG("xRAServerConf.bEnable:|%d|", c.xRAServerConf.bEnable);
    SL_DBG("xRAServerConf.bAdvManagedFlag:|%d|", c.xRAServerConf.bAdvManagedFlag);
    SL_DBG("xRAServerConf.bAdvOtherConfigFlag:|%d|", c.xRAServerConf.bAdvOtherConfigFlag);
    SL_DBG("xRAServerConf.sRAMode:|%s|", c.xRAServerConf.sRAMode);
    SL_DBG("----------------------------------------");
}

}  // extern "C"
