// The WAN connection modify. The first request object that names a connection decides: the IP
// root's ULA prefix, an IP interface's default-WAN flag, or the connection behind a DHCPv4 client,
// a forwarding entry, a PPP interface or an IPv4 address, which is rewritten from its database
// image with the request's values laid over it. Everything that can refuse the rewrite is asked
// before the connection's section is removed.
#include "sl_wan_modify.h"

#include <string.h>
#include <strings.h>

#include "network_dns.h"
#include "sl_checks.h"
#include "sl_config_ip.h"
#include "sl_config_ppp.h"
#include "sl_config_read.h"
#include "sl_conninfo.h"
#include "sl_defroute.h"
#include "sl_defwan.h"
#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_naming.h"
#include "sl_notify_record.h"
#include "sl_notify_send.h"
#include "sl_nwcfg.h"
#include "sl_proto.h"
#include "sl_ripd.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"
#include "sl_wan_common.h"

namespace {

// Every step logs under the modify's own name.
constexpr const char* kFn = "sl_wanMod";
// Size of the text buffers handed to valueOf and sl_readDbValue. The latter clears 128 bytes
// whatever it is given, so a smaller value here would let it write past the buffer.
constexpr size_t kText = 128;
constexpr uint32_t kNotifyLanModify = 90;

// What kind of interface the request was traced to. It selects the writer together with the
// addressing type, and tells announce which object holds the old interface name.
enum Kind : int { kNone = -1, kIP = 0, kPPP = 1 };
// Which of the three section writers rewrites the connection. With kNoWriter the request is
// refused while its section is still in place.
enum Writer { kNoWriter, kStatic, kDhcp, kPPPoE };

const char kConflictMsg[] = "Duplicate IP range; Please assign a different IP range.";

// Case does not matter for the word, so "TRUE" and "1" are both true; an empty or any other text
// is false.
bool isTrueText(const char* v) { return strcmp(v, "1") == 0 || strcasecmp(v, "true") == 0; }

// A value of the instance-th object of an id, "" when absent (out holds 128 bytes).
void valueOf(ObjList* list, uint16_t objId, uint32_t instance, uint16_t paramId, char* out)
{
    memset(out, 0, kText);
    VARN_GET_VALUE(list, objId, instance, paramId, out);
}

// One option of a "network" section, set and committed.
int setOption(const char* section, const char* option, const char* value)
{
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) {
        // The list is released here only while it has not been handed to sl_uciCommitFor; after
        // that call it is not touched again.
        varn_delConf(list);
        return -1;
    }
    // These two entries say where the option goes, the package and the section; the third carries
    // the option itself.
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", section, 1, kText, 1);
    UCI_VERIFY_SET(d, option, value, 0, kText, 1);
    return sl_uciCommitFor(kFn, __LINE__, "network", list);
}

// What the first pass leaves for the rewrite: the path of the IP interface behind the request and
// its kind. An empty mapping means that no connection was found, and rewrite then succeeds without
// touching a section.
struct WanMod {
    SlData* sd = nullptr;
    char mapping[kText] = {0};
    int kind = kNone;
};

// ---- the first pass ----

// The connection of a DHCPv4 client or a forwarding entry: its Interface in the database.
bool mappingFromDb(WanMod& w, ObjList* o, uint16_t objId, uint16_t paramId)
{
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Modify Object Name:%s", o->sObjName);
    SlObjListGuard db(sl_newWorkList(kFn, false));
    if (db.p == nullptr) return false;
    // An unreadable object would leave the request without its connection and the change unapplied.
    if (sl_dbReadObject(db.p, o->sObjName) != 0 || sl_findObjByInstance(db.p, objId, 1) == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unable to get value from DB.");
        return false;
    }
    valueOf(db.p, objId, 1, paramId, w.mapping);
    w.kind = kIP;
    return true;
}

// The IP interface whose lower layer is the PPP interface.
bool mappingFromPPP(WanMod& w, ObjList* o)
{
    // The relation is stored on the IP side, in LowerLayers, so finding the user of a PPP
    // interface means reading the whole IP tree and comparing each interface's lower layer with
    // the request object's path.
    SlObjListGuard ip(sl_newWorkList(kFn, false));
    if (ip.p == nullptr) return false;
    if (sl_dbReadObject(ip.p, "Device.IP.") != 0 || sl_findObjByInstance(ip.p, SL_OBJ_IP, 1) == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unable to get value from DB.");
        return false;
    }
    char value[kText];
    valueOf(ip.p, SL_OBJ_IP, 1, SL_IP_INTERFACE_COUNT, value);
    const int n = sl_textToInt(value);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "IP InterfaceNumberOfEntries: %d", n);
    // Fewer interfaces than counted: the table was not read whole.
    if (value[0] == '\0' || sl_objCount(ip.p, SL_OBJ_IP_IFACE) < static_cast<uint32_t>(n < 0 ? 0 : n)) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unable to get value from DB.");
        return false;
    }
    bool found = false;
    sl_forEachInstance(ip.p, SL_OBJ_IP_IFACE, n, [&](ObjList* iface, uint32_t i) {
        const char* lower = sl_findParamValue(iface, SL_IPIF_LOWERLAYERS);
        // An interface without a lower layer, or with another one, is passed over; the walk stops
        // at the first match whose name could be copied.
        if (lower == nullptr || sl_pathEquals(lower, o->sObjName) != 1) return true;
        found = sl_getObjName(ip.p, SL_OBJ_IP_IFACE, i, w.mapping) == 0;
        return !found;
    });
    w.kind = kPPP;
    // Finding no interface is still a success: the PPP interface may not be in use yet, and
    // rewrite returns 0 for an empty mapping.
    return true;
}

// A new IPv4 address may not lie in another interface's subnet. 1 when it was refused (rc holds
// the error object's result).
bool addressRefused(WanMod& w, ObjList* o, int& rc)
{
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Processing LAN IP/Subnet Modify request ...");
    sl_getInterfaceObjectName(o->sObjName, w.mapping);
    char name[kText];
    // The interface's own name goes into the conflict check along with the new address, so the
    // name has to be read first; a failed read refuses the request.
    if (!sl_readDbValue(kFn, w.mapping, "Name", SL_OBJ_IP_IFACE, SL_IPIF_NAME, name)) {
        rc = -1;
        return true;
    }
    bool conflict = false;
    sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
        // Only a changed address is tested. A request that carries just a new subnet mask passes
        // this loop without a conflict check.
        if (p->unParamId != SL_IPV4_ADDRESS) return true;
        conflict = sl_checkIPConflict(nullptr, p->sParamValue, name) == -1;
        return !conflict;
    });
    w.kind = kIP;
    if (!conflict) return false;
    SlErrInfo err;
    memset(&err, 0, sizeof err);
    err.nErrCode = SL_ERR_INVALID_VALUE;
    char objName[256];
    if (SL_COPY_AS(kFn, objName, sizeof objName, o->sObjName) != 0 ||
        SL_COPY_AS(kFn, err.sErrParam, sizeof err.sErrParam, "IPAddress") != 0 ||
        SL_COPY_AS(kFn, err.sErrMsg, sizeof err.sErrMsg, kConflictMsg) != 0) {
        rc = -1;
        return true;
    }
    // The refusal is reported through an error object naming the address object and its IPAddress
    // parameter; what that call returns becomes the result of the whole modify.
    rc = sl_WANPrepareErrorObj(w.sd, objName, &err);
    return true;
}

// The LAN's unique local prefix; 0 also while IPv6 is off.
int ulaPrefix(ObjList* o)
{
    // With IPv6 off the request succeeds without the prefix being checked or written to the
    // section.
    if (sl_isIPv6Enabled() == 0) return 0;
    int rc = 0;
    sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
        if (p->unParamId != SL_IP_ULAPREFIX) return true;
        char value[kText];
        if (SL_COPY_AS(kFn, value, sizeof value, p->sParamValue) != 0) {
            rc = -1;
            return false;
        }
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "IPV6:: Modified ULA Value:%s", value);
        char addr[kText];
        uint32_t len = 0;
        // This validator returns 0 for an address it rejects, the opposite of sl_validateIPv4Addr,
        // where 0 means valid.
        if (sl_validateIPv6Addr(value, addr, &len) == 0) {
            rc = -1;
            return false;
        }
        setOption("lan", "ip6addr", value);
        return true;
    });
    return rc;
}

// The default WAN moves to the interface the request asks for, and only when that is not the
// default already: a request without the flag, or with "false", leaves the routes alone.
int defaultWanChange(WanMod& w)
{
    ObjList* list = w.sd->pxObjList;
    char oldObj[kText] = {0};
    // A default that could not be read is not "none": the move would leave two defaults.
    const int32_t found = sl_findDefaultWANObjName(sizeof oldObj, oldObj);
    if (found < 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Default WAN could not be read; default WAN not changed");
        return -1;
    }
    if (found != 0) {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Default WAN IP Object Not found !!!!");
        oldObj[0] = '\0';
    }
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Old Default WAN Obj: %s", oldObj);

    char newObj[kText] = {0};
    bool failed = false;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_IPIF_DEFAULTGW) return true;
            if (isTrueText(p->sParamValue)) {
                // The flag is rewritten in the request itself, so "1" or "TRUE" is passed on as
                // "true" and everything else as "false".
                memcpy(p->sParamValue, "true", sizeof "true");
                // A later interface flagged true replaces an earlier one, so the last in the list
                // takes the default. The dot is added so that the path can be extended and
                // compared in one form.
                failed = sl_copyWithDot(kFn, newObj, sizeof newObj, o->sObjName) != 0;
            } else {
                memcpy(p->sParamValue, "false", sizeof "false");
            }
            return !failed;
        });
        return !failed;
    });
    if (failed) return -1;
    // Flagging the interface that is the default already is no change: no metric is written and no
    // notification is sent.
    const bool change = newObj[0] != '\0' && sl_pathEquals(newObj, oldObj) != 1;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "bDefWANChange:%d New Default WAN Obj: %s", change ? 1 : 0, newObj);
    if (!change) return 0;

    // Who holds the default now and who takes it; a name unfit for a section or an interface
    // refuses the move before either section is touched.
    char oldName[kText] = {0}, oldSection[kText] = {0}, oldEntry[kText] = {0}, oldMetric[10] = {0};
    if (oldObj[0] != '\0') {
        // The object must be there for this read. An empty name would otherwise pass for a default
        // WAN without a name, and its section could not be looked up.
        if (!sl_readDbValue(kFn, oldObj, "Name", SL_OBJ_IP_IFACE, SL_IPIF_NAME, oldName, true)) return -1;
        const int section = sl_findUCISection(oldName, 1, oldSection, oldEntry);
        // A negative result means the lookup itself failed, while a positive one means that no
        // section belongs to the name; the second is logged further down and does not stop the
        // move.
        if (section < 0) return -1;  // the old default's route options would stay unseen
        if (section != 0) oldSection[0] = '\0';
        char path[256];
        if (SL_FMT_AS(kFn, path, sizeof path, "%sIPv4Address.1.", oldObj) != 0) return -1;
        char desc[kText];
        if (!sl_readDbValue(kFn, path, "X_KOMBEX_COM_Description", SL_OBJ_IPV4ADDR, SL_IPV4_DESCRIPTION, desc))
            return -1;
        // The old default does not lose its route options; it goes back to the multi-WAN metric
        // that its description stands for, worked out here before anything changes.
        if (SL_FMT_AS(kFn, oldMetric, sizeof oldMetric, "%d", sl_getWANMetric(desc)) != 0) return -1;
    }
    char newName[kText], newSection[kText] = {0}, newEntry[kText] = {0};
    if (!sl_readDbValue(kFn, newObj, "Name", SL_OBJ_IP_IFACE, SL_IPIF_NAME, newName, true)) return -1;
    if (sl_findUCISection(newName, 1, newSection, newEntry) != 0) newSection[0] = '\0';
    if (!sl_checkSectionName(kFn, newSection) || !sl_checkIfName(kFn, newName)) return -1;
    if (oldName[0] != '\0' && !sl_checkIfName(kFn, oldName)) return -1;
    if (oldSection[0] != '\0' && !sl_checkSectionName(kFn, oldSection)) return -1;

    // Route options the host did not take leave the move undone: nobody hears of it. A commit the
    // host refuses (a section the file lacks) has nothing to undo and does not hold the move up.
    if (oldSection[0] != '\0') {
        // The old default gives up metric 0 before the new one takes it, so the two sections do
        // not both hold it in between.
        if (sl_setSectionMetricFor(kFn, __LINE__, oldSection, oldMetric) == SL_DEFROUTE_NOT_WRITTEN) return -1;
    } else if (oldObj[0] != '\0') {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "No UCI section for the old default WAN %s; its route options stay", oldName);
    }
    if (sl_setSectionMetricFor(kFn, __LINE__, newSection, "0") == SL_DEFROUTE_NOT_WRITTEN) return -1;
    // Sent only after both metric writes got past their checks, so listeners do not hear of a
    // default that was not written. With no old default its three names go out as empty strings.
    sl_sendDefWANChangeNotification(oldSection, oldName, oldObj, newSection, newName, newObj);
    ripd_modifyIf(w.sd, newName);

    if (oldObj[0] == '\0') return 0;
    // The request names the interface that becomes the default, but the former one has to lose its
    // flag as well. Moving from Device.IP.Interface.2. to Device.IP.Interface.3. therefore adds
    // Interface.2 to the list with the flag set to "false".
    ObjList* old = VARN_OBJECT_SET(w.sd->pxObjList, oldObj, w.sd->unSlId, VARN_OBJ_MODIFY);
    if (old == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed for %s", oldObj);
        return -1;
    }
    VARN_PARAM_SET(old, "X_KOMBEX_COM_DefaultGateway", "false");
    return 0;
}

// Walks the request; true when an object decided the request (its result in rc).
bool firstPass(WanMod& w, int& rc)
{
    bool decided = false;
    sl_forEachObj(w.sd->pxObjList, [&](ObjList* o) {
        switch (o->unObjId) {
        case SL_OBJ_DHCPV4_CLIENT:
        case SL_OBJ_IPV4FWD: {
            const bool dhcp = o->unObjId == SL_OBJ_DHCPV4_CLIENT;
            // Returning true carries the walk on, so a later object can still replace the mapping
            // and kind, or end the request if it is the IP root or an IP interface.
            if (mappingFromDb(w, o, dhcp ? SL_OBJ_DHCPV4_CLIENT : SL_OBJ_IPV4FWD,
                              dhcp ? SL_DHCPC_INTERFACE : SL_FWD4_INTERFACE))
                return true;
            break;
        }
        case SL_OBJ_PPP_IFACE:
            if (mappingFromPPP(w, o)) return true;
            break;
        case SL_OBJ_IPV4ADDR:
            // An address that is accepted only records its interface; a refused one ends the walk
            // with rc already set by addressRefused.
            if (!addressRefused(w, o, rc)) return true;
            decided = true;
            return false;
        case SL_OBJ_IP:
            rc = ulaPrefix(o);
            decided = true;
            return false;
        case SL_OBJ_IP_IFACE:
            rc = defaultWanChange(w);
            decided = true;
            return false;
        default: return true;
        }
        // Reached only through a break above, when the connection behind the object could not be
        // read. The request then fails instead of being taken for one without a connection.
        rc = -1;
        decided = true;
        return false;
    });
    return decided;
}

// ---- the rewrite ----

// A sub-request whose list is released on every path (the host may hang another list on it).
struct SubRequest {
    SlSubRequest s{};
    SubRequest() { sl_initSubRequest(&s); }
    // Copying is ruled out because two copies would hold the same list and both would release it.
    SubRequest(const SubRequest&) = delete;
    SubRequest& operator=(const SubRequest&) = delete;
    ~SubRequest()
    {
        if (s.pxObjList != nullptr) varn_delObj(s.pxObjList, 4, 3);
    }
};

// Working state of one rewrite. The old name, addresses and link details are read from the
// database first, cfg is then filled from the merged image, and announce uses both. It refers to
// the WanMod, which must outlive it.
struct Rewrite {
    explicit Rewrite(WanMod& m) : w(m) {}
    WanMod& w;
    char name[kText] = {0};
    char section[kText] = {0};
    char entry[kText] = {0};
    char lower[kText] = {0};
    char l1[kText] = {0};
    uint8_t linkEn = 0;
    uint8_t vlan = 0;
    int32_t vlanId = -1;
    char vlanType[kText] = {0};
    uint8_t macvlan = 0;
    char base[kText] = {0};
    uint8_t clone = 0;
    char mac[32] = {0};
    char ifname[kText] = {0};
    char addrType[kText] = {0};
    char oldAddr[kText] = {0};
    char oldMask[kText] = {0};
    char desc[kText] = {0};
    bool lan = false;
    bool isDefault = false;
    Writer writer = kNoWriter;
    NwCfg cfg{};
    SubRequest sub;
};

// The addressing type has to match the kind exactly, case included. kIP with "DHCP" gives kDhcp,
// but kPPP with "DHCP", or kIP with "X_KOMBEX_COM_Bridged", gives kNoWriter.
Writer writerOf(int kind, const char* addrType)
{
    if (kind == kIP && strcmp(addrType, "Static") == 0) return kStatic;
    if (kind == kIP && strcmp(addrType, "DHCP") == 0) return kDhcp;
    if (kind == kPPP && strcmp(addrType, "X_KOMBEX_COM_PPPoE") == 0) return kPPPoE;
    return kNoWriter;
}

// The connection's database image with the request's values laid over it, in the sub-request.
int readImage(Rewrite& r)
{
    SlData* sd = r.w.sd;
    if (r.sub.s.pxObjList == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "VARN_CREATE_OBJ() Failed");
        return -1;
    }
    SlObjListGuard objs(sl_newWorkList(kFn, false));
    if (objs.p == nullptr) return -1;
    // For PPPoE the request's own objects choose what is read. The other writers start from the
    // mapped IP interface, since the request may hold only a DHCP client, a forwarding entry or an
    // address.
    if (r.writer == kPPPoE) {
        if (varn_copyCompleteObjList(objs.p, 4, sd->pxObjList) != 0) return -1;
    } else {
        if (VARN_OBJECT_SET(objs.p, r.w.mapping, 0, VARN_OBJ_MODIFY) == nullptr) {
            SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed for %s", r.w.mapping);
            return -1;
        }
        // A static connection keeps its gateway in a forwarding entry outside the IP interface, so
        // that object has to be asked for too; otherwise the rewritten section would lose its
        // gateway.
        if (r.writer == kStatic && sl_populateRouterObject(r.w.mapping, objs.p) != 0) return -1;
    }
    if (sl_getDBConfig(objs.p, &r.sub.s) != 0) return -1;
    // A connection written from half an image would lose what the missing part held.
    const uint32_t connId = r.writer == kPPPoE ? SL_OBJ_PPP_IFACE : SL_OBJ_IP_IFACE;
    // Success from sl_getDBConfig is not enough: the connection's main object must really be in
    // the image, the PPP interface for PPPoE and the IP interface for the others.
    if (sl_findObjByInstance(r.sub.s.pxObjList, connId, 1) == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Database image of %s not read; %s left as it is", r.w.mapping, r.section);
        return -1;
    }
    sl_updateConfig(sd->pxObjList, &r.sub.s);
    return 0;
}

// The default-route options the connection keeps: the default WAN's metric 0, another WAN's
// multi-WAN metric (999: no default route). The LAN has none.
int routeMetric(Rewrite& r)
{
    if (r.lan) return 0;
    // Each writer has its own metric field in the record. kNoWriter does not get this far, because
    // rewrite turns it away first, so the last branch stands for PPPoE alone.
    char* field = r.writer == kStatic ? r.cfg.staticip.metric
                  : r.writer == kDhcp ? r.cfg.dhcp.metric
                                      : r.cfg.pppoe.metric;
    return SL_FMT_AS(kFn, field, SL_NWCFG_METRIC_LEN, "%d", r.isDefault ? 0 : sl_getWANMetric(r.desc));
}

// Fills the record from the image; -1 when the request's values cannot be written.
int readConfig(Rewrite& r)
{
    if (readImage(r) != 0) return -1;
    ObjList* img = r.sub.s.pxObjList;
    NwCfg& c = r.cfg;
    char secNew[kText] = {0};
    char ifNew[kText] = {0};
    if (r.writer == kStatic) {
        if (sl_getConfigStatic(img, SL_OBJ_IPV4ADDR, 1, &c) == -1) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid IPv4 IP Address/SubnetMask");
            return -1;
        }
        char gw[kText];
        valueOf(img, SL_OBJ_IPV4FWD, 1, SL_FWD4_GATEWAY, gw);
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "Gateway IP Address:|%s|", gw);
        if (gw[0] != '\0' && strcmp(gw, "0.0.0.0") != 0) {
            if (sl_validateIPv4Addr(gw) != 0) {
                SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid IPv4 Gateway IP Address");
                return -1;
            }
            if (SL_COPY_AS(kFn, c.staticip.gateway, sizeof c.staticip.gateway, gw) != 0) return -1;
        }
        sl_getNewNames(r.section, r.ifname, 1, secNew, ifNew);
        // The LAN is a bridge, and its section is deleted and written anew, so its bridge options
        // have to be in the record as well or they would go with the old section.
        if (r.lan) {
            memcpy(c.cmn.type, "bridge", sizeof "bridge");
            memcpy(c.cmn.multicast_querier, "0", 2);
            memcpy(c.cmn.multicast_to_unicast, "0", 2);
            memcpy(c.cmn.priority, "32768", sizeof "32768");
            c.cmn.forward_delay[0] = '\0';
        }
    } else if (r.writer == kDhcp) {
        sl_getConfigDhcp(img, SL_OBJ_IPV4ADDR, 1, &c);
        sl_getNewNames(r.section, r.ifname, 1, secNew, ifNew);
    } else {
        sl_getConfigPPPoE(img, SL_OBJ_PPP_IFACE, 1, &c);
        // The PPPoE settings the connection was written with stay.
        char value[kText];
        valueOf(img, SL_OBJ_PPPOE, 1, SL_PPPOE_SERVICENAME, value);
        if (SL_COPY_AS(kFn, c.pppoe.service, sizeof c.pppoe.service, value) != 0) return -1;
        valueOf(img, SL_OBJ_PPPOE, 1, SL_PPPOE_ACNAME, value);
        if (SL_COPY_AS(kFn, c.pppoe.ac, sizeof c.pppoe.ac, value) != 0) return -1;
    }
    // Set after the readers have filled the record, so that the device worked out in rewrite is
    // the one written.
    if (SL_COPY_AS(kFn, c.cmn.ifname, sizeof c.cmn.ifname, r.ifname) != 0) return -1;
    return routeMetric(r);
}

// Writes the new section from the record under the old section's name. It runs right after the
// delete, so an option that is not in the record, or added here, is gone from the connection.
int writeConfig(Rewrite& r)
{
    NwCfg& c = r.cfg;
    int rc = 0;
    if (r.writer == kStatic) {
        sl_setConfigStatic(r.section, &c, r.linkEn);
        // The prefix option is not part of the static record and went with the deleted section. It
        // is read from the database and put back in a commit of its own, after the section exists
        // again.
        if (r.lan && sl_isIPv6Enabled()) {
            char ula[kText];
            if (!sl_readDbValue(kFn, "Device.IP.", "ULAPrefix", SL_OBJ_IP, SL_IP_ULAPREFIX, ula)) return -1;
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "IPV6:: ULA Value:%s", ula);
            setOption(r.section, "ip6addr", ula);
        }
    } else if (r.writer == kDhcp) {
        rc = sl_setConfigDhcp(r.section, &c, r.linkEn);
    } else {
        rc = sl_setConfigPPPoE(r.section, &c, r.linkEn);
    }
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sUCISection:%s sUCISectionNew:%s", r.section, r.section);
    return rc == 0 ? 0 : -1;
}

// Runs once the new section is written: it works out the new interface name, reports the old
// connection down and the new one changed, then updates the connection's entry in the request's
// list.
int announce(Rewrite& r)
{
    WanMod& w = r.w;
    ObjList* img = r.sub.s.pxObjList;
    char newIfname[256] = {0};
    int rc = 0;
    // PPP connections run over a device named after the section, so section "wan2" gives
    // "pppoe-wan2".
    if (w.kind == kPPP) {
        if (strcmp(r.addrType, "X_KOMBEX_COM_PPPoE") == 0)
            rc = SL_FMT_AS(kFn, newIfname, sizeof newIfname, "pppoe-%s", r.section);
        else if (strcmp(r.addrType, "X_KOMBEX_COM_PPPoA") == 0)
            rc = SL_FMT_AS(kFn, newIfname, sizeof newIfname, "pppoa-%s", r.section);
        else
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Unknown PPP Addressing type [%s]", r.addrType);
    } else {
        // For the LAN r.ifname lists the ports in the bridge, so the interface name is built from
        // the section instead: "lan" gives "br-lan". A WAN keeps the device name that rewrite
        // worked out.
        rc = r.lan ? SL_FMT_AS(kFn, newIfname, sizeof newIfname, "br-%s", r.section)
                   : SL_COPY_AS(kFn, newIfname, sizeof newIfname, r.ifname);
    }
    if (rc != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "sNewIfname: %s", newIfname);

    char oldIfname[kText] = {0};
    // The old name comes from the PPP object for a PPP connection and from the IP interface
    // otherwise. The image holds just the one connection, so instance 1 is the right one.
    if (w.kind == kPPP)
        valueOf(img, SL_OBJ_PPP_IFACE, 1, SL_PPPIF_NAME, oldIfname);
    else if (w.kind == kIP)
        valueOf(img, SL_OBJ_IP_IFACE, 1, SL_IPIF_NAME, oldIfname);
    else
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unknown connection type [%d] [PPP_CONNECTION:%d IP_CONNECTION:%d]", w.kind,
                  kPPP, kIP);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Old Interface Name: %s", oldIfname);

    // The flags start out as for a WAN and are corrected by the old name: "br-lan" is reported as
    // not a WAN but as default, and "lo" as neither.
    uint8_t bWAN = 1;
    uint8_t bDefault = r.isDefault ? 1 : 0;
    if (strcmp(oldIfname, "br-lan") == 0) {
        bWAN = 0;
        bDefault = 1;
    } else if (strcmp(oldIfname, "lo") == 0) {
        bWAN = 0;
        bDefault = 0;
    }
    // The down message goes out before the change message and carries the old address and mask.
    // Those were copied from the database before the request was laid over the image, so they are
    // still the former values.
    sl_sendConnDownNotification(w.sd, r.section, oldIfname, w.mapping, "IPv4", r.addrType, r.oldAddr, r.oldMask, r.l1,
                                bWAN, bDefault, r.vlanId);
    if (!bWAN) {
        const bool isStatic = r.writer == kStatic;
        // Listeners on the LAN side get the old and new address together. Only a static record has
        // a new address to give; with another writer the two fields are empty.
        sl_sendLANModNotification(r.section, oldIfname, newIfname, r.l1, w.mapping, r.addrType, r.oldAddr, r.oldMask,
                                  isStatic ? r.cfg.staticip.ipaddr : "", isStatic ? r.cfg.staticip.netmask : "");
    } else {
        char v6[kText];
        if (!sl_readDbValue(kFn, w.mapping, "IPv6Enable", SL_OBJ_IP_IFACE, SL_IPIF_IPV6ENABLE, v6)) return -1;
        const uint8_t ipv6 = strcmp(v6, "true") == 0 || strcmp(v6, "1") == 0;
        sl_sendConnModNotification(w.sd, nullptr, r.section, oldIfname, newIfname, r.l1, w.mapping, r.addrType,
                                   bDefault, ipv6, 0, SL_NOTIFY_OP_MOD, r.linkEn);
    }

    // Without a connection entry there is nothing to update in the data model, and the rewrite
    // ends successfully.
    if (r.entry[0] == '\0') return 0;
    ObjList* e = VARN_OBJECT_SET(w.sd->pxObjList, r.entry, w.sd->unSlId, VARN_OBJ_MODIFY);
    if (e == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed [%s]", r.entry);
        return -1;
    }
    // The entry follows the section just written: the new interface name, the section name and the
    // device underneath.
    VARN_PARAM_SET(e, "ConnectionName", newIfname);
    VARN_PARAM_SET(e, "UciSection", r.section);
    VARN_PARAM_SET(e, "BaseInterfaceName", r.base);
    return 0;
}

// Collects the old state, runs the checks, fills the record, and only then deletes and rewrites
// the section. A new check or a read that may fail belongs before the delete, because a return
// after it leaves the connection without its old section.
int rewrite(WanMod& w)
{
    ObjList* list = w.sd->pxObjList;
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "Mapping Object Name:%s", w.mapping);
    // Objects that no connection runs over (a PPP interface no IP interface uses yet) change the
    // data model only.
    if (w.mapping[0] == '\0') {
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "No connection to rewrite for this request");
        return 0;
    }
    static const char kLanIface[] = "Device.IP.Interface.1.";
    int bWAN = 1;
    sl_forEachObj(list, [&](ObjList* o) {
        // The length leaves out the terminator, so objects below the interface match too, such as
        // its IPv4Address.1. entry. The closing dot keeps "Device.IP.Interface.10." from matching.
        if (strncmp(o->sObjName, kLanIface, sizeof kLanIface - 1) == 0) bWAN = 0;
        return bWAN != 0;
    });

    Rewrite r(w);
    {
        // The list lives only in this block; the values needed later are copied into r. They are
        // the state before the change, which the notifications report as old.
        SlObjListGuard conn(sl_newWorkList(kFn, false));
        if (conn.p == nullptr) return -1;
        sl_dbReadObject(conn.p, w.mapping);
        valueOf(conn.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_NAME, r.name);
        // Either both names come from the lookup or both are emptied, so a failed lookup leaves no
        // half-filled pair behind.
        if (sl_getUCISection(r.name, bWAN, r.section, r.entry) != 0) r.section[0] = r.entry[0] = '\0';
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "sUCISection:%s sConnObjName:%s", r.section, r.entry);
        valueOf(conn.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_LOWERLAYERS, r.lower);
        valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRTYPE, r.addrType);
        valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, r.oldAddr);
        valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, r.oldMask);
        valueOf(conn.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_DESCRIPTION, r.desc);
    }

    int rc = sl_getConnInfoFromDBConfig(r.lower, 1, nullptr, r.l1, &r.linkEn, &r.vlan, &r.vlanId, r.vlanType,
                                        &r.macvlan, r.base, &r.clone, r.mac);
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "sl_getConnInfoFromDBConfig() returned failure, skipping modification of %s",
                  r.entry);
        return rc;
    }
    // From here on the section name decides whether this is the LAN, not bWAN, which only steers
    // the section lookup.
    r.lan = strcmp(r.section, "lan") == 0;
    if (r.lan) {
        // For the LAN this gives the ports in the bridge, for a WAN the single device built from
        // its VLAN, MACVLAN and base settings. Only -2 from the LAN lookup stops the modify.
        if (sl_getLANIfaceName(r.l1, nullptr, r.name, r.ifname) == -2) return -1;
    } else {
        sl_getWANIfaceName(r.vlan, r.vlanId, r.vlanType, r.macvlan, r.section, r.base, r.ifname);
    }
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "IPv4 Addressing Type: %s", r.addrType);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "IPv4 Address: %s", r.oldAddr);
    SL_LOG_AS(SL_LOG_DEBUG, kFn, "IPv4 Address: %s", r.oldMask);

    // Everything that can refuse is asked before the section goes.
    if (!sl_checkSectionName(kFn, r.section) || !sl_checkIfName(kFn, r.name)) return -1;
    // The LAN's value can be a list of several ports separated by spaces, which is not one
    // interface name, so this check is for a WAN only.
    if (!r.lan && !sl_checkIfName(kFn, r.ifname)) return -1;
    r.writer = writerOf(w.kind, r.addrType);
    if (r.writer == kNoWriter) {
        if (w.kind == kNone)
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Unknown connection type [%d] [PPP_CONNECTION:%d IP_CONNECTION:%d]", w.kind,
                      kPPP, kIP);
        else
            SL_LOG_AS(SL_LOG_ERROR, kFn, "No rewrite for addressing type [%s]; %s left as it is", r.addrType,
                      r.section);
        return -1;
    }
    // The LAN skips this because routeMetric gives it no metric. For a WAN the answer decides
    // between metric 0 and the metric from its description.
    if (!r.lan) {
        char defObj[kText] = {0};
        // Unread, the default WAN would be rewritten without its default route.
        const int32_t found = sl_findDefaultWANObjName(sizeof defObj, defObj);
        if (found < 0) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Default WAN could not be read; %s left as it is", r.section);
            return -1;
        }
        if (found != 0) {
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Default WAN IP Object Not found !!!!");
        } else {
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Default WAN Obj: %s", defObj);
            r.isDefault = sl_pathEquals(defObj, w.mapping) == 1;
        }
    }
    // The last step that can refuse while the old section is still there.
    if (readConfig(r) != 0) return -1;

    // The section is removed whole rather than changed option by option, so options of the former
    // setup that the new one does not write cannot linger.
    sl_deleteNetworkSections(kFn, __LINE__, {r.section});
    if (writeConfig(r) != 0) return -1;
    return announce(r);
}

}  // namespace

extern "C" {

// Entry point of the modify. The first pass either finishes the request with its own result or
// leaves a mapping for rewrite; a request without an object list fails at once.
int sl_wanMod(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    WanMod w;
    w.sd = pxSldata;
    int rc = 0;
    if (firstPass(w, rc)) return rc;
    return rewrite(w);
}

// Packs the LAN's old and new state into a parameter list and hands it first to the DNS part, then
// to the host, whose result is returned. It can be called with null text arguments.
int sl_sendLANModNotification(const char* psConnName, const char* psOldConnIfname, const char* psNewConnIfname,
                              const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                              const char* psOldIpAddr, const char* psOldSubnetMask, const char* psNewIpAddr,
                              const char* psNewSubnetMask)
{
    // Turns a null argument into an empty string, so that strcmp and the parameter calls below get
    // a real string.
    auto text = [](const char* s) { return s != nullptr ? s : ""; };
    char connType[kText] = {0};
    sl_getConnectionType(text(psL1Object), nullptr, connType);
    SlParamListGuard list(VARN_CREATE_PARAM());
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_PARAM() Failed");
        return -1;
    }
    const char* addrType = text(psAddrType);
    // Listeners get the short protocol names, so "X_KOMBEX_COM_PPPoE" is sent as "PPPoE"; other
    // types, such as "Static", go out as they are.
    if (strcmp(addrType, "X_KOMBEX_COM_PPPoE") == 0)
        addrType = "PPPoE";
    else if (strcmp(addrType, "X_KOMBEX_COM_PPPoA") == 0)
        addrType = "PPPoA";
    VARN_PARAM_ONLY_SET(list.p, "connname", text(psConnName));
    VARN_PARAM_ONLY_SET(list.p, "old_conn_ifname", text(psOldConnIfname));
    VARN_PARAM_ONLY_SET(list.p, "new_conn_ifname", text(psNewConnIfname));
    VARN_PARAM_ONLY_SET(list.p, "conntype", connType);
    VARN_PARAM_ONLY_SET(list.p, "mappingobj", text(psMappingObj));
    VARN_PARAM_ONLY_SET(list.p, "addrtype", addrType);
    VARN_PARAM_ONLY_SET(list.p, "old_ipaddr", text(psOldIpAddr));
    VARN_PARAM_ONLY_SET(list.p, "old_subnetmask", text(psOldSubnetMask));
    VARN_PARAM_ONLY_SET(list.p, "new_ipaddr", text(psNewIpAddr));
    VARN_PARAM_ONLY_SET(list.p, "new_subnetmask", text(psNewSubnetMask));

    SlNotifyRecord rec{};
    rec.unNotifyId = kNotifyLanModify;
    // The record only points at the list, which the guard releases when this function returns, so
    // the list has to stay alive until both calls below are done.
    rec.pxParams = list.p;
    // The DNS part is called directly and gets the same record before the host sends it on; its
    // outcome does not affect the result returned.
    dns_notify(nullptr, &rec);
    SL_DBG("---------------------- [NW SL]: Sent NOTIFY_DEFAULT_LAN_MODIFY [Id:%d]----------------------",
           kNotifyLanModify);
    const int rc = pxSlToCall->sendNotify(&rec, 1);
    SL_DBG("NOTIFY_DEFAULT_LAN_MODIFY Return Status:%d", rc);
    return rc;
}

}  // extern "C"
