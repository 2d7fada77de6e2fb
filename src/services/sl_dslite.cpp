// The DS-Lite tunnel: read from Device.DSLite., written as the UCI "network" section "dslite" and
// removed. Every event that concerns the tunnel removes the section first; only an enabled
// tunnel with a static AFTR is written again.
#include "sl_dslite.h"

#include <stdlib.h>
#include <string.h>

#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_ipv6_common.h"
#include "sl_ipv6_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

// Keeps one UCI section in step with the DS-Lite settings in the database. INIT, MODIFY and the
// WAN address event each begin with readConfig, which fills a fresh local record, so no state is
// held between calls. MODIFY lays the request's values over that record. MODIFY and the address
// event then call sl_dsliteStop before any sl_dsliteStart, and the section name below ties the
// two: start must write the name that stop deletes. INIT only removes.
const char kSection[] = "dslite";

// The precedence of a text read from the database (exact) or a request (its beginning).
bool precedenceOf(const char* v, bool prefix, uint32_t* out)
{
    static const struct {
        const char* text;
        uint32_t value;
    } kTexts[] = {{"Static", SL_DSLITE_STATIC}, {"Dynamic", SL_DSLITE_DYNAMIC}, {"Stateless DSLite", SL_DSLITE_STATELESS}};
    for (const auto& t : kTexts) {
        // With prefix set, only the table text's length is compared, so "Static,x" gives 0 in a
        // request while the exact form does not match it. No table text begins another ("Static"
        // and "Stateless DSLite" part at the fifth letter), so the order of the entries does not
        // matter.
        bool match = prefix ? strncmp(v, t.text, strlen(t.text)) == 0 : strcmp(v, t.text) == 0;
        if (match) {
            *out = t.value;
            return true;
        }
    }
    // *out is untouched here, so an unknown text keeps the caller's value: in a fresh record the
    // zero that is SL_DSLITE_STATIC, in a MODIFY the precedence read from the database.
    return false;
}

// Sets the endpoint name every start uses; false (logged under fn) when it cannot be set.
bool nameEndpoint(const char* fn, DsliteIfaceSettings& s)
{
    // The name read from the database is overwritten because sl_dsliteStop deletes kSection and no
    // other section; one written under another name would outlive its tunnel.
    return sl_copyField(fn, s.EndpointName, sizeof s.EndpointName, kSection);
}

// Reads the tunnel for the calling function and shows what the database holds.
int readConfig(const char* fn, DsliteConf& c)
{
    // The reader sets only what it finds, so everything else must already be zero: flags off,
    // texts empty, precedence static.
    memset(&c, 0, sizeof c);
    int rc = sl_dsliteGetDBConfig(&c);
    if (rc != 0) return rc;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Config present in DB:");
    sl_dumpDSLiteConfig(&c);
    return 0;
}

// One parameter of a MODIFY into the record; refused values answer with their error object.
SlParamOutcome applyParam(SlData* sd, ObjList* obj, ParamList* p, DsliteConf& c)
{
    const char* fn = "sl_dsliteModify";
    DsliteIfaceSettings& s = c.xIfaceSettings[0];
    const char* v = p->sParamValue;
    const char* msg = nullptr;
    bool ok = true;
    // The cases change only the local record, not UCI. msg marks a value to refuse and ok a copy
    // that failed; both go to sl_paramOutcome after the switch, which decides whether the walk
    // goes on.
    switch (p->unParamId) {
    case SL_DSLITE_ENABLE: sl_flagFromText(v, &c.bEnable); break;
    case SL_DSIF_ENABLE: sl_flagFromText(v, &s.Enable); break;
    case SL_DSIF_PRECEDENCE: precedenceOf(v, true, &s.EndpointAssignmentPrecedence); break;
    case SL_DSIF_ENDPOINT_ADDR: {
        // The check writes the bare address here, and that text is what the record keeps, not the
        // request's own.
        char addr[128] = "";
        if (sl_validateIPv6Addr(v, addr, nullptr) != 1) msg = "Invalid parameter request: Invalid Remote IPv6 address";
        else ok = sl_copyField(fn, s.EndpointAddress, sizeof s.EndpointAddress, addr);
        break;
    }
    case SL_DSIF_TUNNEL_IFACE: ok = sl_copyField(fn, s.TunnelInterface, sizeof s.TunnelInterface, v); break;
    case SL_DSIF_MTU: {
        // Digits only, 0 or 577..65534, and no more than the field holds.
        unsigned long mtu = strtoul(v, nullptr, 10);
        // An empty text skips the checks and clears the field. "1460" passes and "500" is too
        // small; "10000" is in range, but five digits and the terminator need six bytes and the
        // field has five. "0" is accepted and makes sl_dsliteStart leave the option out.
        if (v[0] != '\0' && (!sl_isDecimalText(v, 5) || (mtu != 0 && (mtu < 577 || mtu > 65534)) ||
                             strlen(v) >= sizeof s.mtu))
            msg = "Invalid parameter request: Invalid MTU";
        else ok = sl_copyField(fn, s.mtu, sizeof s.mtu, v);
        break;
    }
    case SL_DSIF_TUNNEL_IP:
        if (sl_validateIPv4Addr(v) != 0) msg = "Invalid parameter request: Invalid Tunnel IP";
        else ok = sl_copyField(fn, s.tunnelIp, sizeof s.tunnelIp, v);
        break;
    case SL_DSIF_TUNNEL_MASK:
        if (sl_validateIPv4Addr(v) == 0) ok = sl_copyField(fn, s.tunnelMask, sizeof s.tunnelMask, v);
        break;
    case SL_DSIF_PORT_RANGE:
        // The check also fills startPort and endPort, which the database reader leaves at 0 even
        // when it reads the range text.
        if (sl_ValidatePortRange(v, &s.startPort, &s.endPort) != 1) {
            msg = "Invalid parameter request: Invalid port range";
        } else {
            ok = sl_copyField(fn, s.portRange, sizeof s.portRange, v);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "Port range:|%s| start:%d end:%d", s.portRange, s.startPort, s.endPort);
        }
        break;
    default: break;
    }
    return sl_paramOutcome(fn, sd, obj, p, SL_ERR_INVALID_VALUE, msg, ok);
}

}  // namespace

extern "C" {

int sl_dsliteGetDBConfig(DsliteConf* pxDsliteConf)
{
    if (pxDsliteConf == nullptr) return -1;
    SlObjListGuard list(sl_readSubtreeFor(__func__, "Device.DSLite.", "Error creating OBJ for DSLite config",
                                          "DB get Failed for Device.DSLite. object "));
    if (list.p == nullptr) return -1;
    // All interface settings objects land in this one entry, so where several exist a later value
    // overwrites an earlier one.
    DsliteIfaceSettings& s = pxDsliteConf->xIfaceSettings[0];
    // Ties a parameter id to the field it fills and that field's size; a further text parameter
    // needs one more row. The pointers lead into the caller's record.
    struct Text {
        uint16_t id;
        char* field;
        size_t size;
    } const texts[] = {
        {SL_DSIF_ALIAS, s.sAlias, sizeof s.sAlias},
        {SL_DSIF_ADDRTYPE_PRECEDENCE, s.EndpointAddressTypePrecedence, sizeof s.EndpointAddressTypePrecedence},
        {SL_DSIF_ADDR_IN_USE, s.EndpointAddressInUse, sizeof s.EndpointAddressInUse},
        {SL_DSIF_ENDPOINT_NAME, s.EndpointName, sizeof s.EndpointName},
        {SL_DSIF_ENDPOINT_ADDR, s.EndpointAddress, sizeof s.EndpointAddress},
        {SL_DSIF_ORIGIN, s.Origin, sizeof s.Origin},
        {SL_DSIF_TUNNEL_IFACE, s.TunnelInterface, sizeof s.TunnelInterface},
        {SL_DSIF_TUNNELED_IFACE, s.TunneledInterface, sizeof s.TunneledInterface},
        {SL_DSIF_MTU, s.mtu, sizeof s.mtu},
        {SL_DSIF_TUNNEL_IP, s.tunnelIp, sizeof s.tunnelIp},
        {SL_DSIF_TUNNEL_MASK, s.tunnelMask, sizeof s.tunnelMask},
        {SL_DSIF_PORT_RANGE, s.portRange, sizeof s.portRange},
    };
    // Taken outside the lambdas, where __func__ would name the lambda's call operator in the log.
    const char* fn = __func__;
    bool ok = true;
    sl_forEachObj(list.p, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            const char* v = p->sParamValue;
            if (o->unObjId == SL_OBJ_DSLITE) {
                // The count is only recorded. It must not be used to index xIfaceSettings, which
                // has a single entry.
                if (p->unParamId == SL_DSLITE_ENABLE) sl_flagFromText(v, &pxDsliteConf->bEnable);
                else if (p->unParamId == SL_DSLITE_IFSET_COUNT)
                    pxDsliteConf->unInterfaceSettingNumberOfEntries = (uint32_t)strtoul(v, nullptr, 10);
                return true;
            }
            if (o->unObjId != SL_OBJ_DSLITE_IFSET) return true;
            if (p->unParamId == SL_DSIF_ENABLE) sl_flagFromText(v, &s.Enable);
            else if (p->unParamId == SL_DSIF_STATUS) s.eStatus = (uint32_t)strtoul(v, nullptr, 10);
            else if (p->unParamId == SL_DSIF_PRECEDENCE) precedenceOf(v, false, &s.EndpointAssignmentPrecedence);
            for (const Text& t : texts)
                if (t.id == p->unParamId) ok = sl_copyField(fn, t.field, t.size, v);
            // False ends the walk at the first text that does not fit, and the outer lambda passes
            // it on, so the read answers -1 with the record partly filled.
            return ok;
        });
        return ok;
    });
    return ok ? 0 : -1;
}

int sl_dsliteStart(DsliteConf* pxDsliteConf)
{
    if (pxDsliteConf == nullptr) return -1;
    DsliteIfaceSettings& s = pxDsliteConf->xIfaceSettings[0];
    SL_DBG("Creating DSLite config");
    // Everything the section carries is checked before any of it is written: the AFTR is an IPv6
    // address (a length given with it is dropped), the MTU digits, the link a real section.
    char peer[128] = "";
    // An empty address skips the check and leaves peer empty.
    if (s.EndpointAddress[0] != '\0' && sl_validateIPv6Addr(s.EndpointAddress, peer, nullptr) != 1) {
        SL_ERR("Invalid AFTR address [%s], tunnel not written", s.EndpointAddress);
        return -1;
    }
    // Four digits are the most the five-byte field can hold beside its terminator.
    if (s.mtu[0] != '\0' && !sl_isDecimalText(s.mtu, 4)) {
        SL_ERR("Invalid MTU [%s], tunnel not written", s.mtu);
        return -1;
    }
    char wan[128];
    if (sl_wanSectionFor(__func__, s.TunnelInterface, wan) != 0) return -1;
    char tunlink[128];
    // The tunnel is linked to the WAN section's name with "v6" added: "wan" gives "wanv6".
    if (SL_FMT(tunlink, sizeof tunlink, "%sv6", wan) != 0) return -1;

    UciConfigData* d = nullptr;
    UciConfigList* l = sl_newEntryList(&d);
    if (l == nullptr) return -1;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", s.EndpointName, 1, sizeof s.EndpointName, 1);
    UCI_VERIFY_ADD(d, "proto", s.EndpointAssignmentPrecedence == SL_DSLITE_STATELESS ? "map" : "dslite", 0, 7, 1);
    UCI_VERIFY_ADD(d, "peeraddr", peer, 0, sizeof peer, 1);
    UCI_VERIFY_ADD(d, "tunlink", tunlink, 0, sizeof tunlink, 1);
    // An empty text and "0" both convert to 0, so neither writes the option; "1460" does.
    if (atoi(s.mtu) >= 576) UCI_VERIFY_ADD(d, "mtu", s.mtu, 0, sizeof s.mtu, 1);
    UCI_COMMIT("network", l);
    return 0;
}

int sl_dsliteStop(void)
{
    // The null option name makes this remove the whole section rather than one option in it.
    SL_UCI_DELETE("network", kSection, nullptr);
    return 0;
}

int sl_dsliteInit(void)
{
    SL_DBG("In DSLite Init.");
    DsliteConf conf;
    int rc = readConfig(__func__, conf);
    // A failed read returns before the removal, so an existing section stays.
    if (rc != 0) return rc;
    // The tunnel needs its WAN connection's address, which comes later: it is made again at the
    // address event or the next MODIFY.
    sl_dsliteStop();
    return 0;
}

int sl_handleDSLiteAftr(const char* psIfName, int32_t nUp)
{
    const char* name = psIfName != nullptr ? psIfName : "";
    SL_DBG("In DSLite Notify.");
    SL_DBG("TunLink Name:|%s| Tunlink Status:|%s|", name, nUp == 1 ? "UP" : "DOWN");
    DsliteConf conf;
    int rc = readConfig(__func__, conf);
    if (rc != 0) return rc;
    DsliteIfaceSettings& s = conf.xIfaceSettings[0];
    // This test comes before the removal, so that another connection's event leaves the section
    // alone. A disabled tunnel needs nothing here, since the MODIFY that disables it removes the
    // section.
    if (!s.Enable || strcmp(s.TunnelInterface, name) != 0) return 0;  // not this tunnel's connection
    SL_DBG("Setup AFTR address for DSLite interface created on %s", name);
    sl_dsliteStop();
    // Any nUp other than 1 counts as a loss: the section is gone and is not written again. The
    // same holds for a dynamic or stateless tunnel even when the address is gained.
    if (s.EndpointAssignmentPrecedence == SL_DSLITE_STATIC && nUp == 1) {
        if (!nameEndpoint(__func__, s)) return -1;
        sl_dsliteStart(&conf);
    }
    return 0;
}

int sl_dsliteModify(SlData* pxSldata, ObjList* pxObjList)
{
    if (pxSldata == nullptr || pxObjList == nullptr) return -1;
    SL_DBG("In DSLite Modify.");
    DsliteConf conf;
    int rc = readConfig(__func__, conf);
    if (rc != 0) return rc;

    SlParamOutcome out =
        sl_walkRequest(pxObjList, [&](ObjList* o, ParamList* p) { return applyParam(pxSldata, o, p, conf); });
    // Leaving before the removal means a refused request keeps the running section, and the values
    // already applied vanish with the local record.
    if (out.stop) return out.result;

    SL_DBG("Updated Config after modification:");
    sl_dumpDSLiteConfig(&conf);
    sl_dsliteStop();
    DsliteIfaceSettings& s = conf.xIfaceSettings[0];
    // Tested after the removal on purpose: switching the tunnel off, or to another precedence, has
    // to take the old section away and is still a success.
    if (!s.Enable || s.EndpointAssignmentPrecedence != SL_DSLITE_STATIC) return 0;
    if (!nameEndpoint(__func__, s)) return -1;
    sl_dsliteStart(&conf);
    return 0;
}

void sl_dumpDSLiteConfig(const DsliteConf* pxDsliteConf)
{
    // Callers dump without checking the level themselves; below debug level nothing is formatted.
    if (pxDsliteConf == nullptr || unlibquorvelLogLevel < SL_LOG_DEBUG) return;
    const DsliteIfaceSettings& s = pxDsliteConf->xIfaceSettings[0];
    SL_DBG("------------- DSLite Config --------------");
    SL_DBG("bEnable:|%d|", pxDsliteConf->bEnable);
    SL_DBG("unInterfaceSettingNumberOfEntries:|%u|", pxDsliteConf->unInterfaceSettingNumberOfEntries);
    SL_DBG("Enable:|%d|", s.Enable);
    SL_DBG("eStatus:|%u|", s.eStatus);
    SL_DBG("sAlias:|%s|", s.sAlias);
    SL_DBG("EndpointAssignmentPrecedence:|%u|", s.EndpointAssignmentPrecedence);
    SL_DBG("EndpointAddressTypePrecedence:|%s|", s.EndpointAddressTypePrecedence);
    SL_DBG("EndpointAddressInUse:|%s|", s.EndpointAddressInUse);
    SL_DBG("EndpointName:|%s|", s.EndpointName);
    SL_DBG("EndpointAddress:|%s|", s.EndpointAddress);
    SL_DBG("Origin:|%s|", s.Origin);
    SL_DBG("TunnelInterface:|%s|", s.TunnelInterface);
    SL_DBG("TunneledInterface:|%s|", s.TunneledInterface);
    SL_DBG("mtu:|%s|", s.mtu);
    SL_DBG("tunnelIp:|%s|", s.tunnelIp);
    SL_DBG("tunnelMask:|%s|", s.tunnelMask);
    SL_DBG("portRange:|%s|", s.portRange);
    SL_DBG("startPort:|%d|", s.startPort);
    SL_DBG("endPort:|%d|", s.endPort);
    SL_DBG("----------------------------------------");
}

}  // extern "C"
