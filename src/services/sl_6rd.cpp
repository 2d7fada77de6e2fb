// The 6rd tunnel: read from Device.IPv6rd., written as the UCI "network" section "6rd" (static
// mode) or as the "iface6rd" option of the WAN connection's section (dynamic mode), and removed.
#include "sl_6rd.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "sl_checks.h"
#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ipv6_common.h"
#include "sl_ipv6_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

// Serves both as the name of the tunnel's section and as the value of the WAN section's "iface6rd"
// option. Its size of 4 includes the closing zero, which the memcpy calls rely on.
const char kEndPoint[] = "6rd";
const char kStatusObject[] = "Device.IPv6rd.InterfaceSetting.1";

// The values the static section carries must be of their kind before any of them is written.
bool staticValuesFit(const char* fn, const SixrdIfaceSettings& s)
{
    // Ends up as the first value that fails, for the log line. An empty relay, prefix or MTU is
    // let through, while the two lengths go to their check even when empty. Note that the IPv4
    // check reports success as 0 and the IPv6 check as 1.
    const char* bad = nullptr;
    if (s.sBorderRelayIPv4Addresses[0] != '\0' && sl_validateIPv4Addr(s.sBorderRelayIPv4Addresses) != 0)
        bad = s.sBorderRelayIPv4Addresses;
    else if (s.sSPIPv6Prefix[0] != '\0' && sl_validateIPv6Addr(s.sSPIPv6Prefix, nullptr, nullptr) != 1)
        bad = s.sSPIPv6Prefix;
    else if (!sl_isLengthText(s.sSixrdPrefixLen, 128))
        bad = s.sSixrdPrefixLen;
    else if (!sl_isLengthText(s.sIPv4MaskLength, 32))
        bad = s.sIPv4MaskLength;
    else if (s.sMTU[0] != '\0' && !sl_isDecimalText(s.sMTU, 4))
        bad = s.sMTU;
    if (bad == nullptr) return true;
    SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid 6rd setting [%s], tunnel not written", bad);
    return false;
}

// Appends the tunnel's status to the reply.
void addStatus(ObjList* reply, const char* status)
{
    ObjList* o = VARN_OBJECT_SET(reply, kStatusObject, 0, 4);
    // A status that cannot be added is logged and no more; the outcome of the request does not
    // depend on it.
    if (o == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, "sl_6rdModify", "VARN_OBJECT_SET failed for %s", kStatusObject);
        return;
    }
    VARN_PARAM_SET(o, "Status", status);
}

// Stops the tunnel, starts it again and answers its status; the start's result.
int restart(SixrdConf& c, ObjList* reply)
{
    // The old sections are removed before the new ones are added. If the start then fails, the
    // tunnel stays down and the status answers "Error".
    sl_6rdStop(&c);
    int rc = sl_6rdStart(&c);
    if (rc != 0) SL_LOG_AS(SL_LOG_ERROR, "sl_6rdModify", "Failed to bring up 6rd interface");
    addStatus(reply, rc == 0 ? "Enabled" : "Error");
    return rc;
}

// The interface setting's mode from its text; other texts leave it.
void modeFromText(const char* v, uint32_t* mode)
{
    if (strcmp(v, "Static") == 0) *mode = SL_6RD_MODE_STATIC;
    else if (strcmp(v, "Dynamic") == 0) *mode = SL_6RD_MODE_DYNAMIC;
}

// One parameter of a MODIFY into the record; refused values answer with their error object.
SlParamOutcome applyParam(SlData* sd, ObjList* obj, ParamList* p, SixrdIfaceSettings& s, bool& relay, bool& prefix)
{
    const char* fn = "sl_6rdModify";
    const char* v = p->sParamValue;
    const char* msg = nullptr;
    // A refused value sets msg, a failed copy clears ok, and sl_paramOutcome turns the two into
    // the outcome. A parameter not handled here leaves both as they are.
    bool ok = true;
    switch (p->unParamId) {
    case SL_6RDIF_ENABLE: sl_flagFromText(v, &s.bEnable); break;
    case SL_6RDIF_BORDER_RELAY:
        ok = sl_copyField(fn, s.sBorderRelayIPv4Addresses, sizeof s.sBorderRelayIPv4Addresses, v);
        // Marks the field as changed; the address itself is checked once the whole object has been
        // read.
        relay = true;
        break;
    case SL_6RDIF_SP_PREFIX:
        ok = sl_copyField(fn, s.sSPIPv6Prefix, sizeof s.sSPIPv6Prefix, v);
        prefix = true;
        break;
    case SL_6RDIF_IPV4_MASKLEN:
        // The text is checked before the copy, so a refused length does not replace the stored one
        // in the record.
        if (!sl_isLengthText(v, 32)) msg = "Invalid parameter request: Invalid IPv4 mask length";
        else ok = sl_copyField(fn, s.sIPv4MaskLength, sizeof s.sIPv4MaskLength, v);
        break;
    case SL_6RDIF_TUNNEL_IFACE: ok = sl_copyField(fn, s.sTunnelInterface, sizeof s.sTunnelInterface, v); break;
    case SL_6RDIF_PREFIXLEN:
        if (!sl_isLengthText(v, 128)) msg = "Invalid parameter request: Invalid 6rd prefix length";
        else ok = sl_copyField(fn, s.sSixrdPrefixLen, sizeof s.sSixrdPrefixLen, v);
        break;
    case SL_6RDIF_MODE: modeFromText(v, &s.unsixrdMode); break;
    case SL_6RDIF_MTU:
        // Digits only, 0..65534, and no more than the field holds.
        if (v[0] != '\0' && (!sl_isDecimalText(v, 5) || strtoul(v, nullptr, 10) > 65534 ||
                             strlen(v) >= sizeof s.sMTU))
            msg = "Invalid parameter request: Invalid 6rd MTU";
        else ok = sl_copyField(fn, s.sMTU, sizeof s.sMTU, v);
        break;
    default: break;
    }
    return sl_paramOutcome(fn, sd, obj, p, SL_ERR_INVALID_VALUE, msg, ok);
}

}  // namespace

extern "C" {

// Fills the record from the database. Fields without a stored parameter keep what they held, so
// callers zero the record first.
int sl_6rdGetDBConfig(SixrdConf* px6rdConf)
{
    if (px6rdConf == nullptr) return -1;
    SlObjListGuard list(
        sl_readSubtreeFor(__func__, "Device.IPv6rd.", "Error creating OBJ for 6rd Interface settings config", nullptr));
    if (list.p == nullptr) return -1;
    // Values from any interface setting object go into this first slot. If there were two such
    // objects, the one read later would win.
    SixrdIfaceSettings& s = px6rdConf->xIfaceSettings[0];
    const char* fn = __func__;
    bool ok = true;
    sl_forEachObj(list.p, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            const char* v = p->sParamValue;
            if (o->unObjId == SL_OBJ_6RD) {
                if (p->unParamId == SL_6RD_ENABLE) sl_flagFromText(v, &px6rdConf->bEnable);
                else if (p->unParamId == SL_6RD_IFSET_COUNT)
                    px6rdConf->unInterfaceSettingNumberOfEntries = (uint32_t)strtoul(v, nullptr, 10);
                return true;
            }
            if (o->unObjId != SL_OBJ_6RD_IFSET) return true;
            switch (p->unParamId) {
            case SL_6RDIF_ENABLE: sl_flagFromText(v, &s.bEnable); break;
            case SL_6RDIF_STATUS: s.xStatus = (uint32_t)strtoul(v, nullptr, 10); break;
            case SL_6RDIF_BORDER_RELAY:
                ok = sl_copyField(fn, s.sBorderRelayIPv4Addresses, sizeof s.sBorderRelayIPv4Addresses, v);
                break;
            case SL_6RDIF_SP_PREFIX: ok = sl_copyField(fn, s.sSPIPv6Prefix, sizeof s.sSPIPv6Prefix, v); break;
            case SL_6RDIF_IPV4_MASKLEN: ok = sl_copyField(fn, s.sIPv4MaskLength, sizeof s.sIPv4MaskLength, v); break;
            case SL_6RDIF_TUNNEL_IFACE: ok = sl_copyField(fn, s.sTunnelInterface, sizeof s.sTunnelInterface, v); break;
            case SL_6RDIF_MODE: modeFromText(v, &s.unsixrdMode); break;
            case SL_6RDIF_MTU: ok = sl_copyField(fn, s.sMTU, sizeof s.sMTU, v); break;
            case SL_6RDIF_PREFIXLEN: ok = sl_copyField(fn, s.sSixrdPrefixLen, sizeof s.sSixrdPrefixLen, v); break;
            default: break;
            }
            // Both callbacks hand ok back to their walk, so a failed copy can end the reading. A
            // later successful copy would otherwise set ok to true again and hide the failure.
            return ok;
        });
        return ok;
    });
    if (!ok) return -1;
    // The name is fixed and not read from the database, so it is set once the reading has
    // succeeded.
    memcpy(s.sEndPointName, kEndPoint, sizeof kEndPoint);
    return 0;
}

// Brings the tunnel up from the stored settings. IPv6 being off or the tunnel not being enabled is
// no failure and gives 0; a failed read or start is reported.
int sl_6rdInit(void)
{
    SL_DBG("6RD Init.");
    if (sl_isIPv66Enabled() == 0) {
        SL_DBG("Global ipv6 is disabled");
        return 0;
    }
    SixrdConf conf;
    memset(&conf, 0, sizeof conf);
    int rc = sl_6rdGetDBConfig(&conf);
    if (rc != 0) return rc;
    // The interface setting's own flag decides, not the bEnable of the record around it.
    if (!conf.xIfaceSettings[0].bEnable) {
        SL_ERR("6rd Interface is not enabled.");
        return 0;
    }
    if (sl_6rdStart(&conf) != 0) {
        SL_ERR("Failed to bring up 6rd interface");
        return -1;
    }
    return 0;
}

int sl_6rdStart(SixrdConf* px6rdConf)
{
    if (px6rdConf == nullptr) return -1;
    SixrdIfaceSettings& s = px6rdConf->xIfaceSettings[0];
    // The tunnel carries IPv6 over an IPv4 link, so a base connection that already has IPv6 is
    // turned down.
    if (sl_isIPv6Conn(s.sTunnelInterface) == 1) {
        SL_ERR("Sixrd base interface has IPv6 enabled");
        return -1;
    }
    sl_dump6rdConfig(px6rdConf);
    // SL_6RD_MODE_DYNAMIC is the highest mode accepted. A disabled tunnel is an error here, which
    // is why callers test the flag before they start it.
    if (!s.bEnable || s.unsixrdMode > SL_6RD_MODE_DYNAMIC) {
        SL_DBG("Unsupported 6rd Mode.");
        return -1;
    }
    // Without the WAN connection's section nothing is written: no tunnel without its link, no
    // anonymous interface section.
    char wan[128];
    if (sl_wanSectionFor(__func__, s.sTunnelInterface, wan) != 0) return -1;
    UciConfigList* l = nullptr;
    UciConfigData* d = nullptr;
    // Makes a new list for each commit and sets both variables: l is what gets committed, d is the
    // entry that takes the values.
    auto entry = [&]() { return (l = sl_newEntryList(&d)) != nullptr; };

    if (s.unsixrdMode == SL_6RD_MODE_STATIC) {
        SL_DBG("Creating static 6rd config");
        // The dynamic branch writes none of these values and so does without the check.
        if (!staticValuesFit(__func__, s)) return -1;
        memcpy(s.sEndPointName, kEndPoint, sizeof kEndPoint);
        if (!entry()) return -1;
        UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
        UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
        UCI_VERIFY_ADD(d, "name", s.sEndPointName, 1, sizeof s.sEndPointName, 1);
        UCI_VERIFY_ADD(d, "proto", "6rd", 0, 4, 1);
        UCI_VERIFY_ADD(d, "peeraddr", s.sBorderRelayIPv4Addresses, 0, sizeof s.sBorderRelayIPv4Addresses, 1);
        UCI_VERIFY_ADD(d, "ip6prefix", s.sSPIPv6Prefix, 0, sizeof s.sSPIPv6Prefix, 1);
        UCI_VERIFY_ADD(d, "ip6prefixlen", s.sSixrdPrefixLen, 0, sizeof s.sSixrdPrefixLen, 1);
        UCI_VERIFY_ADD(d, "ip4prefixlen", s.sIPv4MaskLength, 0, sizeof s.sIPv4MaskLength, 1);
        UCI_VERIFY_ADD(d, "tunlink", wan, 0, sizeof wan, 1);
        UCI_VERIFY_ADD(d, "mtu", s.sMTU, 0, sizeof s.sMTU, 1);
        UCI_COMMIT("network", l);
        return 0;
    }

    // Dynamic mode takes three commits: a "6rd" interface section with "auto" set to 0, the
    // "iface6rd" option set on the WAN section, and an add entry for that section with the same
    // option. If a later list cannot be created, the function returns -1 and the earlier commits
    // are not taken back.
    memcpy(s.sEndPointName, kEndPoint, sizeof kEndPoint);
    if (!entry()) return -1;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", kEndPoint, 1, 128, 1);
    UCI_VERIFY_ADD(d, "auto", "0", 0, 2, 1);
    UCI_COMMIT("network", l);

    SL_DBG("Dynamic 6rd tunlink: %s", wan);
    if (!entry()) return -1;
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", wan, 1, sizeof wan, 1);
    UCI_VERIFY_SET(d, "iface6rd", kEndPoint, 0, 4, 1);
    UCI_COMMIT("network", l);

    if (!entry()) return -1;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", wan, 1, sizeof wan, 1);
    UCI_VERIFY_ADD(d, "iface6rd", kEndPoint, 0, 4, 1);
    UCI_COMMIT("network", l);
    return 0;
}

// Undoes both modes without asking which one was in use: the "6rd" section exists in either, the
// "iface6rd" option in dynamic mode. This way it also fits a change of mode. The result is 0 even
// when no WAN section is found.
int sl_6rdStop(SixrdConf* px6rdConf)
{
    if (px6rdConf == nullptr) return 0;
    SL_DBG("Deleting 6rd interface");
    SL_UCI_DELETE("network", kEndPoint, nullptr);
    char wan[128];
    if (sl_wanSectionFor(__func__, px6rdConf->xIfaceSettings[0].sTunnelInterface, wan) == 0) {
        SL_DBG("DEL tunlink: %s", wan);
        SL_UCI_DELETE("network", wan, "iface6rd");
    }
    return 0;
}

int sl_6rdModify(SlData* pxSldata, ObjList* pxObjList)
{
    if (pxSldata == nullptr || pxObjList == nullptr) return -1;
    SL_DBG("6RD Modify.");
    SixrdConf conf;
    memset(&conf, 0, sizeof conf);
    // The stored settings are loaded first and the request is laid over them, so parameters the
    // request leaves out keep their present values.
    int rc = sl_6rdGetDBConfig(&conf);
    if (rc != 0) return rc;
    SixrdIfaceSettings& s = conf.xIfaceSettings[0];

    const char* fn = __func__;
    bool relay = false, prefix = false;
    SlParamOutcome out = sl_walkRequest(
        pxObjList,
        [&](ObjList* o, ParamList* p) {
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamName:%s", p->sParamName);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:%s", p->sParamValue);
            return applyParam(pxSldata, o, p, s, relay, prefix);
        },
        [&](ObjList* o) {
            // A changed prefix or border relay of an enabled tunnel must be of its kind.
            bool bad = s.bEnable && ((prefix && sl_validateIPv6Addr(s.sSPIPv6Prefix, nullptr, nullptr) != 1) ||
                                     (relay && sl_validateIPv4Addr(s.sBorderRelayIPv4Addresses) != 0));
            // Reset so that a change in one object does not trigger the check for the next.
            relay = prefix = false;
            if (!bad) return SlParamOutcome{0, false};
            // A copy of the name, so that it does not depend on the object while the refusal works
            // on the request.
            std::string objName = o->sObjName;
            return SlParamOutcome{
                sl_refuseRequest(fn, pxSldata, objName.c_str(), SL_ERR_INVALID_VALUE, nullptr, nullptr), true};
        });
    if (out.stop) return out.result;

    sl_dump6rdConfig(&conf);
    if (!s.bEnable) {
        // Disabling counts as success: the status goes into the reply, the sections are removed
        // and nothing is started.
        addStatus(pxObjList, "Disabled");
        sl_6rdStop(&conf);
        return 0;
    }
    if (s.unsixrdMode == SL_6RD_MODE_DYNAMIC) {
        SL_DBG("Dynamic 6RD Tunnel Config Interface: %s", s.sTunnelInterface);
        char proto[128] = "";
        rc = sl_getConnectionInfo(nullptr, s.sTunnelInterface, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_ADDRTYPE, proto);
        if (rc != 0) {
            SL_ERR("Dynamic 6RD Tunnel Config: Unable to find proto type for the selected WAN interface");
            return rc;
        }
        // In dynamic mode the tunnel's parameters arrive as a DHCP option, so the connection must
        // use DHCP. With "PPPoE", for example, the request ends with -1 before restart is reached,
        // and the configured tunnel is left as it was.
        if (strcmp(proto, "DHCP") != 0) {
            SL_ERR("Dynamic 6RD Tunnel Config: Selected WAN interface donot have DHCP enabled");
            return -1;
        }
    }
    return restart(conf, pxObjList);
}

void sl_dump6rdConfig(const SixrdConf* px6rdConf)
{
    // Below debug level the function returns at once and spares the long run of log calls.
    if (px6rdConf == nullptr || unlibquorvelLogLevel < SL_LOG_DEBUG) return;
    const SixrdIfaceSettings& s = px6rdConf->xIfaceSettings[0];
    SL_DBG("------------- 6RD Config --------------");
    SL_DBG("bEnable:|%d|", px6rdConf->bEnable);
    SL_DBG("unInterfaceSettingNumberOfEntries:|%u|", px6rdConf->unInterfaceSettingNumberOfEntries);
    SL_DBG("xIfaceSettings[0].bEnable:|%d|", s.bEnable);
    SL_DBG("bAllTrafficToBorderRelay:|%d|", s.bAllTrafficToBorderRelay);
    SL_DBG("unsixrdMode:|%u|", s.unsixrdMode);
    SL_DBG("xStatus:|%u|", s.xStatus);
    SL_DBG("sAlias:|%s|", s.sAlias);
    SL_DBG("sBorderRelayIPv4Addresses:|%s|", s.sBorderRelayIPv4Addresses);
    SL_DBG("sSPIPv6Prefix:|%s|", s.sSPIPv6Prefix);
    SL_DBG("sIPv4MaskLength:|%s|", s.sIPv4MaskLength);
    SL_DBG("sAddressSource:|%s|", s.sAddressSource);
    SL_DBG("sTunnelInterface:|%s|", s.sTunnelInterface);
    SL_DBG("sTunneledInterface:|%s|", s.sTunneledInterface);
    SL_DBG("sSixrdPrefixLen:|%s|", s.sSixrdPrefixLen);
    SL_DBG("sMTU:|%s|", s.sMTU);
    SL_DBG("sEndPointName:|%s|", s.sEndPointName);
    SL_DBG("----------------------------------------");
}

}  // extern "C"
