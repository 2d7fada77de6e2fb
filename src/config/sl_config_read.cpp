// Readers that copy a connection's settings out of an object list into an NwCfg.
#include "sl_config_read.h"

#include <stdlib.h>
#include <string.h>

#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_utils.h"

// The obj argument is evaluated again at each step, so pass a plain variable, not a lookup call.
// The advance sits in the loop header, which lets a body use continue freely.
#define FOR_EACH_PARAM(obj, p) for (ParamList* p = sl_cfgFirstParam(obj); p != nullptr; p = sl_cfgNextParam(obj, p))

namespace {

// Exact and case-sensitive: "1" and "true" count, while "True" or "yes" read as false.
bool isTrue(const char* v) { return strcmp(v, "1") == 0 || strcmp(v, "true") == 0; }

// The two validators report success differently: the IPv4 one returns 0 for a valid address, the
// IPv6 one returns 1. The address and length it hands back are not needed here.
bool validIPv4OrIPv6(const char* v)
{
    if (sl_validateIPv4Addr(v) == 0) return true;
    char addr[128] = {0};
    uint32_t len = 0;
    return sl_validateIPv6Addr(v, addr, &len) == 1;
}

}  // namespace

extern "C" {

// Takes address and mask in whatever order the object lists them. An invalid value stops the read
// with -1, but a field copied before it stays set, so the record should not be used after a
// failure.
int sl_getConfigStatic(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, nInstance);
    FOR_EACH_PARAM(obj, p) {
        char* dst;
        if (p->unParamId == SL_IPV4_ADDRESS)
            dst = pxNwCfg->staticip.ipaddr;
        else if (p->unParamId == SL_IPV4_MASK)
            dst = pxNwCfg->staticip.netmask;
        else
            continue;
        if (sl_validateIPv4Addr(p->sParamValue) != 0) return -1;
        // The size of ipaddr bounds both copies, so netmask must stay at least as large as ipaddr.
        if (SL_COPY(dst, sizeof(pxNwCfg->staticip.ipaddr), p->sParamValue) != 0) return -1;
    }
    return 0;
}

// Reads every object of the given id, not one instance, and numbers the servers across all of
// them. Filling starts again at slot 0 on each call, and slots beyond the last server found keep
// their old content.
int sl_getConfigStaticDns(ObjList* pxList, uint16_t unObjId, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    int slot = 0;
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o)) {
        if (o->unObjId != unObjId) continue;
        FOR_EACH_PARAM(o, p) {
            if (p->unParamId != SL_DNSSRV_SERVER) continue;
            SL_DBG("DNS IP:%s count:%d", p->sParamValue, slot);
            // Checked before the slot limit, so an invalid fifth server still fails the whole read
            // while a valid fifth one is merely skipped.
            if (!validIPv4OrIPv6(p->sParamValue)) return -1;
            if (slot >= SL_NWCFG_DNS_SLOTS) {
                // The record keeps four servers; further ones are left out rather than refused.
                SL_INFO("DNS IP:%s ignored, only %d DNS servers are kept\n", p->sParamValue, SL_NWCFG_DNS_SLOTS);
                continue;
            }
            if (SL_COPY(pxNwCfg->staticip.dns[slot], SL_NWCFG_DNS_LEN, p->sParamValue) != 0) return -1;
            SL_DBG("DNS IP:%s count:%d", pxNwCfg->staticip.dns[slot], slot);
            slot++;
        }
    }
    return 0;
}

// Changes its input as well as the record: a value that fails validation is blanked in the
// caller's list, and reading goes on with the next parameter.
void sl_getConfigIPv6Static(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return;
    NwCfgStatic& s = pxNwCfg->staticip;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, nInstance);
    FOR_EACH_PARAM(obj, p) {
        if (p->unParamId != SL_IPV6_ADDRESS && p->unParamId != SL_IPV6_PREFIX) continue;
        char addr[128] = {0};
        uint32_t len = 0;
        if (sl_validateIPv6Addr(p->sParamValue, addr, &len) != 1) {
            // An unusable value goes back to the host empty.
            memset(p->sParamValue, 0, sizeof(p->sParamValue));
            continue;
        }
        if (p->unParamId == SL_IPV6_ADDRESS) {
            // The prefix length is fixed at 64 and the length the validator returns is not used:
            // addr "2001:db8::5" becomes "2001:db8::5/64".
            if (SL_FMT(s.ip6addr, sizeof s.ip6addr, "%s/64", addr) != 0) return;
        } else {
            // Appending "1" turns the prefix into the LAN's own address: addr "2001:db8:1::"
            // becomes "2001:db8:1::1/64". This relies on the prefix text ending in "::".
            // sl_setConfigStatic later adds the result to the LAN's address list.
            if (SL_FMT(s.lanip6addr, sizeof s.lanip6addr, "%s1/64", addr) != 0) return;
        }
    }
}

// Only ever switches IPv6 on. When the parameter is absent or false the record is left as it is,
// so ipv6enabled has to be 0 beforehand.
void sl_getConfigDhcpV6(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return;
    ParamList* p = sl_findParamById(sl_findObjByInstance(pxList, unObjId, nInstance), SL_IPIF_IPV6ENABLE);
    if (p == nullptr || !isTrue(p->sParamValue)) return;
    pxNwCfg->cmn.ipv6enabled = 1;
    // "try" asks for an address but accepts a lease without one, and "auto" leaves the size of the
    // delegated prefix to the server.
    if (SL_COPY(pxNwCfg->cmn.reqaddress, sizeof(pxNwCfg->cmn.reqaddress), "try") != 0) return;
    SL_COPY(pxNwCfg->cmn.reqprefix, sizeof(pxNwCfg->cmn.reqprefix), "auto");
}

// DHCP has no addresses to read, so only the IPv6 switch remains. It belongs to the IP interface
// object, which is why the caller's object id is ignored.
void sl_getConfigDhcp(ObjList* pxList, uint16_t /*unObjId*/, uint32_t nInstance, NwCfg* pxNwCfg)
{
    sl_getConfigDhcpV6(pxList, SL_OBJ_IP_IFACE, nInstance, pxNwCfg);
}

void sl_getConfigPPPoE(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return;
    NwCfgPPPoE& c = pxNwCfg->pppoe;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, nInstance);
    // The two echo values can arrive in either order, so they are held here and joined after the
    // loop.
    char lcpEcho[128] = {0};
    char lcpRetry[128] = {0};
    FOR_EACH_PARAM(obj, p) {
        int rc = 0;
        switch (p->unParamId) {
        case SL_PPPIF_USERNAME: rc = SL_COPY(c.username, sizeof c.username, p->sParamValue); break;
        case SL_PPPIF_PASSWORD: rc = SL_COPY_SECRET(c.password, sizeof c.password, p->sParamValue); break;
        case SL_PPPIF_LCPECHO: rc = SL_COPY(lcpEcho, sizeof lcpEcho, p->sParamValue); break;
        case SL_PPPIF_LCPECHORETRY: rc = SL_COPY(lcpRetry, sizeof lcpRetry, p->sParamValue); break;
        default: break;
        }
        // The break statements above leave only the switch, so each copy's result is checked here.
        // A failed copy ends the read before keepalive and the IPv6 switch are handled.
        if (rc != 0) return;
    }
    // Echo "30" with retry "5" gives "30 5". An absent, zero or non-numeric echo value reads as 0
    // and leaves keepalive untouched, as does a missing retry value.
    if (atoi(lcpEcho) > 0 && lcpRetry[0] != '\0') {
        if (SL_FMT(c.keepalive, sizeof c.keepalive, "%s %s", lcpEcho, lcpRetry) != 0) return;
    }
    // The PPP interface's instance number is reused for the IP interface, so the two objects must
    // carry the same number in the list.
    sl_getConfigDhcpV6(pxList, SL_OBJ_IP_IFACE, nInstance, pxNwCfg);
}

// Fills only the login part of the PPPoA record; the circuit part of the same record comes from
// sl_getConfigATM.
void sl_getConfigPPPoA(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return;
    NwCfgPPPoA& c = pxNwCfg->pppoa;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, nInstance);
    FOR_EACH_PARAM(obj, p) {
        int rc = 0;
        if (p->unParamId == SL_PPPIF_USERNAME)
            rc = SL_COPY(c.username, sizeof c.username, p->sParamValue);
        else if (p->unParamId == SL_PPPIF_PASSWORD)
            rc = SL_COPY_SECRET(c.password, sizeof c.password, p->sParamValue);
        if (rc != 0) return;
    }
    sl_getConfigDhcpV6(pxList, SL_OBJ_IP_IFACE, nInstance, pxNwCfg);
}

// Splits the destination address into VPI and VCI and translates the encapsulation. A parameter
// that is not in the object leaves its field as it was and is no error.
int sl_getConfigATM(ObjList* pxList, uint16_t unObjId, uint32_t nInstance, NwCfg* pxNwCfg)
{
    if (pxNwCfg == nullptr) return -1;
    NwCfgPPPoA& c = pxNwCfg->pppoa;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, nInstance);
    FOR_EACH_PARAM(obj, p) {
        if (p->unParamId == SL_ATM_DESTADDR) {
            // strtok_r writes terminators into the text it splits, so it works on a copy and the
            // caller's list stays intact.
            char dest[128] = {0};
            if (SL_COPY(dest, sizeof dest, p->sParamValue) != 0) return -1;
            SL_DBG("Destination Address:|%s|", dest);
            char* save = nullptr;
            // "8/35" gives VPI 8 and VCI 35. Leading slashes are skipped, so "/35" yields "35" as
            // the VPI and then fails for want of a VCI; anything after a second slash is ignored.
            const char* vpiText = strtok_r(dest, "/", &save);
            if (vpiText == nullptr) {
                SL_ERR("Error getting VPI value");
                return -1;
            }
            const char* vciText = strtok_r(nullptr, "/", &save);
            if (vciText == nullptr) {
                SL_ERR("Error getting VCI value");
                return -1;
            }
            int vpi = sl_textToInt(vpiText);
            int vci = sl_textToInt(vciText);
            // The cast covers both bounds in one test: -1 becomes a huge unsigned number and is
            // refused like 256.
            if (static_cast<unsigned>(vpi) > 255u) {
                SL_ERR("Value of VPI(%d) is not range(%d-%d)", vpi, 0, 255);
                return -1;
            }
            // Stored before the VCI is checked, so a bad VCI returns -1 with the new VPI already
            // in the record.
            if (SL_FMT(c.vpi, sizeof c.vpi, "%d", vpi) != 0) return -1;
            if (vci < 1 || vci > 65535) {
                SL_ERR("Value of VCI(%d) is not range(%d-%d)", vci, 1, 65535);
                return -1;
            }
            if (SL_FMT(c.vci, sizeof c.vci, "%d", vci) != 0) return -1;
        } else if (p->unParamId == SL_ATM_ENCAPS) {
            const char* encaps = nullptr;
            // The match is case-sensitive: "LLC" becomes "llc" and "VCMUX" becomes "vc", while any
            // other text, even "llc" itself, is refused.
            if (strcmp(p->sParamValue, "LLC") == 0)
                encaps = "llc";
            else if (strcmp(p->sParamValue, "VCMUX") == 0)
                encaps = "vc";
            if (encaps == nullptr) {
                SL_ERR("Ivalid value of Encapsulation (%s)[Valid Values: vc/llc]", p->sParamValue);
                return -1;
            }
            if (SL_COPY(c.encaps, sizeof c.encaps, encaps) != 0) return -1;
        }
    }
    return 0;
}

}  // extern "C"
