// The IPv6 side of the LAN: the kernel switches and PPP's IPv6 option at INIT, and MODIFY of the
// IPv6 LAN settings, 6rd and DS-Lite.
#include "sl_ipv6.h"

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mirel.h"
#include "sl_6rd.h"
#include "sl_checks.h"
#include "sl_dslite.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ipv6_common.h"
#include "sl_ipv6_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_odhcpd.h"
#include "sl_path.h"
#include "sl_utils.h"

namespace {

// Sets up and changes the LAN's IPv6 service through the kernel's switches, PPP's options file and
// odhcpd's settings. INIT turns forwarding on, then either starts the IPv6 parts or stops odhcpd
// and disables IPv6, and hands over to both tunnels. MODIFY first looks for a tunnel object and
// passes such a request on whole. Otherwise it reads the stored settings, checks all parameters in
// one walk, applies them in a second, and ends with one call that sets odhcpd.
const char kForwarding[] = "/proc/sys/net/ipv6/conf/all/forwarding";
const char kDisableIPv6[] = "/proc/sys/net/ipv6/conf/all/disable_ipv6";
const char kPppOptions[] = "/etc/ppp/options";
const char kOdhcpdStop[] = "/etc/init.d/odhcpd stop";

const char kMsgDns[] = "Invalid parameter request: Primary DNSv6 server";
const char kMsgUla[] = "Invalid parameter request: ULA Address Prefix";
const char kMsgDomain[] = "Invalid parameter request: Domain name";

// Only the switches under /proc/sys are written here, never another file.
bool isProcSysPath(const char* path)
{
    static const char prefix[] = "/proc/sys/";
    // The size less one leaves out the terminator, so ten characters are compared.
    // "/proc/sys/../x" has the right beginning but is refused for its "/..".
    return path != nullptr && strncmp(path, prefix, sizeof prefix - 1) == 0 && strstr(path, "/..") == nullptr;
}

// A ULA prefix: an IPv6 address inside fc00::/7, with an optional length.
bool isUlaPrefix(const char* value, char* addr)
{
    if (sl_validateIPv6Addr(value, addr, nullptr) != 1) return false;
    struct in6_addr a {};
    // The mask keeps the top seven bits: 0xfc and 0xfd both give 0xfc and pass, while 0xfe
    // (fe80::) and 0x20 (2001::) do not. inet_pton takes no prefix length, so it is given addr,
    // which the caller also uses as the bare address.
    return inet_pton(AF_INET6, addr, &a) == 1 && (a.s6_addr[0] & 0xfe) == 0xfc;
}

// The checks of every parameter, before anything is deleted: 0 when all pass, otherwise the
// refusal's result (the error reply is in the request) or -1 for an unknown LAN mode.
int checkLanRequest(SlData* sd)
{
    const char* fn = "sl_IPv6Modify";
    // This walk only checks. Because it runs to the end before the second walk starts, a bad last
    // parameter cannot leave the earlier ones half applied.
    SlParamOutcome out = sl_walkRequest(sd->pxObjList, [&](ObjList* o, ParamList* p) {
        char addr[128] = "";
        const char* msg = nullptr;
        switch (p->unParamId) {
        case SL_IPV6_PRIMARY_DNS:
        case SL_IPV6_SECONDARY_DNS:
            if (sl_validateIPv6Addr(p->sParamValue, addr, nullptr) != 1) msg = kMsgDns;
            break;
        case SL_IPV6_DOMAIN:
            if (!sl_isValidDomainName(p->sParamValue)) msg = kMsgDomain;
            break;
        case SL_IPV6_LAN_MODE:
            if (!sl_isOdhcpdLANMode(p->sParamValue)) {
                SL_LOG_AS(SL_LOG_ERROR, fn, "Unknown LAN mode [%s]", p->sParamValue);
                // Stops the walk directly, without going through sl_paramOutcome as the other
                // refusals do.
                return SlParamOutcome{-1, true};
            }
            break;
        case SL_RAIF_ULA_PREFIX:
            if (!isUlaPrefix(p->sParamValue, addr)) {
                SL_LOG_AS(SL_LOG_DEBUG, fn, "%s is invalid ULA Address Prefix.", p->sParamValue);
                msg = kMsgUla;
            }
            break;
        default: break;
        }
        return sl_paramOutcome(fn, sd, o, p, SL_ERR_IPV6_LAN_PARAM, msg, true);
    });
    return out.result;
}

}  // namespace

extern "C" {

int sl_setIPv6Proc(const char* psPath, int32_t nValue)
{
    if (!isProcSysPath(psPath)) {
        SL_ERR("Not a proc entry [%s]", psPath != nullptr ? psPath : "");
        return -1;
    }
    char path[256];
    // The entry is missing when the kernel has no IPv6 support, so a failed open is logged at
    // debug level only.
    FILE* f = sl_sysPath(path, sizeof path, psPath) == 0 ? fopen(path, "w") : nullptr;
    if (f == nullptr) {
        SL_DBG("proc entry not present");
        return -1;
    }
    fprintf(f, "%d", nValue);
    fclose(f);
    return 0;
}

void sl_setIPv6Ppp(void)
{
    char path[256];
    if (sl_sysPath(path, sizeof path, kPppOptions) != 0) return;
    FILE* f = fopen(path, "r");
    if (f == nullptr) return;  // pppd without an options file: nothing is created
    // getline allocates and grows this buffer and reuses it for each line, so it is freed once,
    // after the loop, also when the file is empty.
    char* line = nullptr;
    size_t cap = 0;
    bool present = false;
    while (!present && getline(&line, &cap, f) != -1) present = strstr(line, "+ipv6") != nullptr;
    free(line);
    fclose(f);
    // Looking first keeps repeated INITs from adding the option again.
    if (present) return;
    f = fopen(path, "a");
    // The leading newline ends a last line that has none: "noauth" would otherwise become
    // "noauth+ipv6", one unknown word.
    if (f != nullptr && sl_isIPv66Enabled() == 1) fputs("\n+ipv6\n", f);
    if (f != nullptr) fclose(f);
}

int sl_IPv6Init(void)
{
    SL_DBG("IPv6 >> INIT function");
    sl_setIPv6Proc(kForwarding, 1);
    int rc = 0;
    if (sl_isIPv66Enabled() == 1) {
        sl_setIPv6Ppp();
        sl_initOdhcpd();
    } else {
        int status = -1;
        if (mirel_spawn(kOdhcpdStop, 1, &status) != 0) {
            SL_ERR("Spwaning Error :[%s]", kOdhcpdStop);
            rc = -1;
        } else if ((unsigned)status >= 128u) {
            // Exit codes 1 to 127 are let through. A status still at -1 becomes 4294967295 as
            // unsigned and so counts as failed.
            SL_ERR("Command Failed :[Cmd:%s Exit Status:%d]", kOdhcpdStop, status);
            rc = -1;
        }
        sl_setIPv6Proc(kDisableIPv6, 1);
    }
    // Both tunnels are visited whether IPv6 is on or off, and their results do not enter rc, which
    // tells only of stopping odhcpd.
    sl_6rdInit();
    sl_dsliteInit();
    return rc;
}

int sl_IPv6Modify(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    OdhcpdConf conf;
    memset(&conf, 0, sizeof conf);
    SL_DBG("In IPv6 Modify.");

    // The first tunnel object decides: the whole request goes to that tunnel.
    int tunnel = 0;
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        if (o->unObjId >= SL_DSLITE_ID_FIRST && o->unObjId <= SL_DSLITE_ID_LAST) tunnel = 1;
        else if (o->unObjId >= SL_6RD_ID_FIRST && o->unObjId <= SL_6RD_ID_LAST) tunnel = 2;
        // False ends the search, so a later object of the other tunnel cannot change the choice.
        return tunnel == 0;
    });
    if (tunnel == 1) return sl_dsliteModify(pxSldata, pxSldata->pxObjList);
    if (tunnel == 2) return sl_6rdModify(pxSldata, pxSldata->pxObjList);

    sl_getIPv6DBConfig(&conf);  // a failed reader leaves what was read before it
    int rc = checkLanRequest(pxSldata);
    if (rc != 0) return rc;

    const char* fn = __func__;
    SlParamOutcome out = sl_walkRequest(pxSldata->pxObjList, [&](ObjList*, ParamList* p) {
        char addr[128] = "";
        switch (p->unParamId) {
        case SL_IPV6_PRIMARY_DNS:
            // The value has passed the check already; this second call is for addr, the bare
            // address to store.
            sl_validateIPv6Addr(p->sParamValue, addr, nullptr);
            SL_UCI_DELETE_AS(fn, "dhcp", "lan", "dns");
            if (!sl_copyField(fn, conf.sDNSv6Server, sizeof conf.sDNSv6Server, addr)) rc = -1;
            break;
        case SL_IPV6_SECONDARY_DNS:
            sl_validateIPv6Addr(p->sParamValue, addr, nullptr);
            // The comparison is with the primary as it stands at this point: the request's if it
            // came earlier in the walk, otherwise the stored one. Equal servers are logged and
            // skipped before the delete, and the request goes on.
            if (strcmp(addr, conf.sDNSv6Server) == 0) {
                SL_LOG_AS(SL_LOG_ERROR, fn, "Primary and secondary dnsv6 servers are same");
                break;
            }
            SL_UCI_DELETE_AS(fn, "dhcp", "lan", "dns");
            if (!sl_copyField(fn, conf.sDNSv6Server1, sizeof conf.sDNSv6Server1, addr)) rc = -1;
            break;
        case SL_IPV6_DOMAIN:
            SL_UCI_DELETE_AS(fn, "dhcp", "lan", "domain");
            if (!sl_copyField(fn, conf.sIPv6DomainName, sizeof conf.sIPv6DomainName, p->sParamValue)) rc = -1;
            break;
        case SL_IPV6_LAN_MODE:
            SL_LOG_AS(SL_LOG_DEBUG, fn, "LAN MODE changed to %s", p->sParamValue);
            rc = sl_setOdhcpdFlags(p->sParamValue, &conf);
            break;
        case SL_RAIF_ULA_PREFIX:
            isUlaPrefix(p->sParamValue, addr);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "%s is valid ULA Address Prefix.", p->sParamValue);
            // The length is always 64 whatever was given: "fd00:1::/48" is stored as
            // "fd00:1::/64".
            if (SL_FMT_AS(fn, conf.xRAServerConf.sULAPrefix, sizeof conf.xRAServerConf.sULAPrefix, "%s/64", addr) != 0)
                rc = -1;
            break;
        default: break;
        }
        // A failure stops the walk at once, so rc is 0 whenever a case begins and the LAN mode
        // case can assign it without hiding an earlier error.
        return SlParamOutcome{rc, rc != 0};
    });
    if (out.stop) return out.result;
    // Called once after the walk, so that several changed parameters take effect together; a
    // stopped walk does not reach it.
    sl_setOdhcpdRaConf(&conf);
    return 0;
}

}  // extern "C"
