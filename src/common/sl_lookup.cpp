// Object lookups in lists and in the host database, and the climbs up the LowerLayers chains.
#include "sl_lookup.h"

#include <stdlib.h>
#include <string.h>

#include <string_view>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

// The size of the name buffers here; the functions that write an object name to psOut count on the
// caller's buffer being this large.
constexpr size_t kNameSize = 128;
// Names copied out of lists keep room for one appended ".".
constexpr size_t kCopySize = kNameSize - 1;

// A value read into a cleared buffer: a missing value reads as "".
struct Value {
    // In calls such as atol(Value(...).s) the temporary lives until the end of the full
    // expression, so s may be used there but must not be kept.
    char s[kNameSize];
    Value(ObjList* list, uint16_t objId, uint32_t instance, uint16_t paramId)
    {
        memset(s, 0, sizeof s);
        VARN_GET_VALUE(list, objId, instance, paramId, s);
    }
};

// The found object added to the request's reply list; NULL when there is no list or the add fails.
ObjList* replyNode(SlData* pxSlData, const char* found, uint32_t unOper)
{
    // A request without a reply list gives NULL, the same as a failed add, so callers need only
    // one test.
    if (pxSlData == nullptr || pxSlData->pxObjList == nullptr) return nullptr;
    return VARN_OBJECT_SET(pxSlData->pxObjList, found, 0, unOper);
}

// The common end of the object adders: with add, the found object goes to the reply list and to
// *ppxObj. 0 when *ppxObj then holds a node; otherwise CRITICAL under the adder's name and -1.
int addToReply(const char* psFunc, const char* found, bool add, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj)
{
    if (add) {
        ObjList* node = replyNode(pxSlData, found, unOper);
        if (ppxObj != nullptr) *ppxObj = node;
    }
    // Without add, nothing was written to *ppxObj, so this tests the node the caller brought
    // along.
    if (ppxObj != nullptr && *ppxObj != nullptr) return 0;
    SL_LOG_AS(SL_LOG_CRITICAL, psFunc, "VARN_OBJECT_SET failed for %s\n", found);
    return -1;
}

// Strips one final "." at most and returns a view into the argument, which must not be null and
// must outlive the view.
std::string_view withoutDot(const char* s)
{
    std::string_view v(s);
    if (!v.empty() && v.back() == '.') v.remove_suffix(1);
    return v;
}

// The upward search of sl_findUpperLayerMapping; exact asks for the very text, not the same path.
int upperLayer(const char* psLowerName, uint32_t unObjType, char* psOut, bool exact)
{
    // Both public variants log under this one name.
    const char* const fn = "sl_findUpperLayerMapping";
    if (psLowerName == nullptr || psOut == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(fn));
    if (list.p == nullptr) return -1;
    const char* path = nullptr;
    // An unlisted type leaves path null, so nothing is read, the list stays empty and the result
    // is -1.
    switch (unObjType) {
    case SL_OBJ_IP_IFACE: path = "Device.IP.Interface."; break;
    case SL_OBJ_PPP_IFACE: path = "Device.PPP.Interface."; break;
    case SL_OBJ_VLAN_TERM: path = "Device.Ethernet.VLANTermination"; break;
    case SL_OBJ_ETH_LINK: path = "Device.Ethernet.Link"; break;
    default: break;
    }
    // The filter names LowerLayers alone, and the loop below compares each parameter value without
    // looking at the parameter's name; a wider read could let other parameters match.
    if (path != nullptr) sl_dbReadFiltered(list.p, path, "LowerLayers", SL_DB_ANY);

    int rc = -1;
    // In these walks the callback returns true to go on and false to stop, so the first object
    // with a matching parameter ends the search.
    sl_forEachObj(list.p, [&](ObjList* o) {
        bool hit = false;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            // One lower object only: a list of several never names it.
            // Empty names never match.
            if (exact)
                hit = psLowerName[0] != '\0' && strcmp(p->sParamValue, psLowerName) == 0;
            else
                hit = sl_pathEquals(p->sParamValue, psLowerName) != 0;
            return !hit;
        });
        if (!hit) return true;
        char name[kNameSize];
        // A name too long for the copy also ends the search, with -1 and psOut untouched; no later
        // object is tried.
        if (SL_COPY_AS(fn, name, kCopySize, o->sObjName) == 0) {
            memcpy(psOut, name, strlen(name) + 1);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "%s.LowerLayer=%s\n", psOut, psLowerName);
            rc = 0;
        }
        return false;
    });
    return rc;
}

}  // namespace

extern "C" {

// "Device.IP.Interface.1" equals "Device.IP.Interface.1." but not "Device.IP.Interface.10". Null,
// "" and "." equal nothing, not even themselves, so callers may pass the result of a parameter
// lookup unchecked.
int sl_pathEquals(const char* psA, const char* psB)
{
    if (psA == nullptr || psB == nullptr) return 0;
    std::string_view a = withoutDot(psA), b = withoutDot(psB);
    return !a.empty() && a == b ? 1 : 0;
}

int sl_getObjName(ObjList* pxList, uint32_t unObjId, uint32_t unInstance, char* psOut)
{
    if (psOut == nullptr) return -1;
    ObjList* obj = sl_findObjByInstance(pxList, unObjId, unInstance);
    if (obj == nullptr) {
        // Only the last byte is set, so the buffer keeps whatever text it had. Callers must go by
        // the result, or empty the buffer themselves as the searches below do with found.
        psOut[kNameSize - 1] = '\0';
        return -1;
    }
    memset(psOut, 0, kNameSize);
    // The copy is limited to 127 bytes, so a name has at most 126 characters and the "." and
    // terminator added below still fit.
    if (SL_COPY(psOut, kCopySize, obj->sObjName) != 0) return -1;
    size_t len = strlen(psOut);
    SL_DBG("psObjName:|%s| nLen:%d\n", psOut, (int)len);
    if (len == 0) return -1;
    // "Device.IP.Interface.3" has 21 characters: the "." goes to index 21 and the terminator to
    // 22.
    if (psOut[len - 1] != '.') {
        psOut[len] = '.';
        psOut[len + 1] = '\0';
    }
    return 0;
}

// Unlike sl_getObjName, it leaves both outputs untouched on failure. The pointer handed out refers
// to a node of pxList and is of use only as long as that list exists.
int sl_getObjPtr(ObjList* pxList, uint32_t nOid, uint32_t nInstance, char* psOut, ObjList** ppxObjPtr)
{
    SL_DBG("Searching For :--> nOid:%u nInstance:%u\n", nOid, nInstance);
    if (psOut == nullptr || ppxObjPtr == nullptr) return -1;
    ObjList* obj = sl_findObjByInstance(pxList, nOid, nInstance);
    if (obj == nullptr) return -1;
    char name[kNameSize];
    if (SL_COPY(name, kCopySize, obj->sObjName) != 0) return -1;
    size_t len = strlen(name);
    // A name that already ends in "." keeps a single one.
    if (len == 0 || name[len - 1] != '.') {
        name[len] = '.';
        name[len + 1] = '\0';
    }
    memcpy(psOut, name, strlen(name) + 1);
    *ppxObjPtr = obj;
    SL_DBG("Object Found :-> Name:%s pxObjPtr:%p\n", psOut, (void*)obj);
    return 0;
}

// Cuts a path below an IP or PPP interface back to the interface:
// "Device.IP.Interface.3.IPv4Address.1." becomes "Device.IP.Interface.3.". Any other path is
// copied unchanged, without a "." being added.
void sl_getInterfaceObjectName(const char* psObjName, char* psOut)
{
    if (psObjName == nullptr || psOut == nullptr) return;
    SL_DBG("Object: %s\n", psObjName);
    char name[kNameSize];
    if (SL_COPY(name, kCopySize, psObjName) != 0) return;

    static const char kIp[] = "Device.IP.Interface";
    static const char kPpp[] = "Device.PPP.Interface";
    const char* prefix = nullptr;
    if (strncmp(name, kIp, sizeof kIp - 1) == 0)
        prefix = kIp;
    else if (strncmp(name, kPpp, sizeof kPpp - 1) == 0)
        prefix = kPpp;

    if (prefix == nullptr) {
        memcpy(psOut, name, strlen(name) + 1);
    } else {
        // The instance is the first text between dots behind the prefix.
        std::string_view rest(name + strlen(prefix));
        size_t start = rest.find_first_not_of('.');
        // A path such as "Device.IP.Interface." leaves only a dot behind the prefix, so there is
        // no instance to take.
        if (start == std::string_view::npos) {
            SL_ERR("Object instance not found in Object Name !!!!!\n");
            // The output is untouched: shown within its buffer, whatever the caller left there.
            SL_DBG("Object: |%.*s|\n", (int)strnlen(psOut, kNameSize - 1), psOut);
            return;
        }
        rest.remove_prefix(start);
        // Without a further dot, find returns npos and substr takes all the rest, so
        // "Device.PPP.Interface.2" yields "Device.PPP.Interface.2.".
        std::string_view inst = rest.substr(0, rest.find('.'));
        char out[kNameSize];
        if (SL_FMT(out, sizeof out, "%s.%.*s.", prefix, (int)inst.size(), inst.data()) != 0) return;
        memcpy(psOut, out, strlen(out) + 1);
    }
    SL_DBG("Object: |%s|\n", psOut);
}

// Returns 0 when found, 1 when the database was read completely and has no such connection, and -1
// when that cannot be told or an argument is null. Callers that may create a missing entry depend
// on 1 being certain.
int sl_findUCISection(const char* psConnIfname, int bWAN, char* psUCISection, char* psConnObjName)
{
    static const char fn[] = "sl_getUCISection";  // the lookup's lines, whoever asks
    if (psConnIfname == nullptr || psUCISection == nullptr || psConnObjName == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(fn));
    if (list.p == nullptr) return -1;
    // A read the host could not serve whole may lack the very entry asked for.
    const int read = sl_dbReadObject(list.p, "Device.X_KOMBEX_COM_NwHardware.");
    // The answer for an empty table: absence is certain only if the read succeeded and the
    // hardware object itself is there.
    const int none = read == 0 && sl_findObjByInstance(list.p, SL_OBJ_NWHW, 1) != nullptr ? 1 : -1;

    uint16_t entryId, keyId, sectionId;
    long count;
    if (bWAN) {
        count = atol(Value(list.p, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT).s);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "WAN Connection NumberOfEntries: %d\n", (int)count);
        if (count < 1) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Improper value of WAN Connection NumberOfEntries [%d]\n", (int)count);
            return none;
        }
        // WAN and LAN entries differ only in these three ids, so one walk below serves both.
        entryId = SL_OBJ_WANCONN, keyId = SL_WANCONN_NAME, sectionId = SL_WANCONN_UCISECTION;
    } else {
        count = atol(Value(list.p, SL_OBJ_NWHW, 0, SL_NWHW_LANCONN_COUNT).s);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "LAN Connection NumberOfEntries: %d\n", (int)count);
        if (count < 1) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid value of LAN Connection NumberOfEntries [%d]\n", (int)count);
            return none;
        }
        entryId = SL_OBJ_LANCONN, keyId = SL_LANCONN_NAME, sectionId = SL_LANCONN_UCISECTION;
    }

    // 1 means no entry matched. Once one does, rc turns to -1 until its texts are copied, so a
    // failed copy cannot pass for an absent connection.
    int rc = 1;
    sl_forEachInstance(list.p, entryId, count, [&](ObjList* o, uint32_t i) {
        const char* key = sl_findParamValue(o, keyId);
        if (key == nullptr || strcmp(key, psConnIfname) != 0) return true;
        char section[kNameSize], objName[kNameSize];
        const char* sec = sl_findParamValue(o, sectionId);
        rc = -1;
        // An entry without a section value still counts as found and hands out an empty section
        // name.
        if (SL_COPY_AS(fn, section, sizeof section, sec != nullptr ? sec : "") != 0) return false;
        if (sl_getObjName(list.p, entryId, i, objName) != 0) return false;
        // Both texts are ready before either output is written, so the caller never gets a section
        // without its object name.
        memcpy(psUCISection, section, strlen(section) + 1);
        memcpy(psConnObjName, objName, strlen(objName) + 1);
        if (bWAN)
            SL_LOG_AS(SL_LOG_DEBUG, fn, "psConnIfname:%s psUCISection:%s psConnObjName:%s\n", psConnIfname,
                      psUCISection, psConnObjName);
        else
            SL_LOG_AS(SL_LOG_ERROR, fn, "psConnIfname:%s psUCISection:%s psConnObjName:%s\n", psConnIfname,
                      psUCISection, psConnObjName);
        rc = 0;
        return false;
    });
    if (rc == 1) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Connection Name (%s) not found in Database\n", psConnIfname);
        // Fewer entries than counted: the one asked for may be among those not read.
        if (sl_objCount(list.p, entryId) < static_cast<uint32_t>(count)) return -1;
    }
    // What a read served by halves gave, found or not, may lack what the entry holds.
    return none < 0 ? -1 : rc;
}

int sl_getUCISection(const char* psConnIfname, int bWAN, char* psUCISection, char* psConnObjName)
{
    // Folds the certain absence, 1, into -1 for callers that only ask whether the section was
    // found.
    return sl_findUCISection(psConnIfname, bWAN, psUCISection, psConnObjName) == 0 ? 0 : -1;
}

// Climbs down from an interface to the line below it, with name holding the current object: PPP
// interface, VLAN termination, Ethernet link, bridge port. Stages whose prefix does not match are
// skipped, except the link stage. The order matters, as each stage tests what the one before it
// left.
void sl_getL1Object(const char* sLowerLayer, char* psOut)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (sLowerLayer == nullptr || psOut == nullptr) return;
    SL_DBG("sLowerLayer:%s\n", sLowerLayer);
    char name[kNameSize];
    if (SL_COPY(name, sizeof name, sLowerLayer) != 0) return;

    // One stage: read the current object and step to one of its LowerLayers values.
    auto step = [&](uint16_t objId, uint16_t paramId) {
        SlObjListGuard list(VARN_CREATE_OBJ());
        if (list.p == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed\n");
            // An empty name matches no later prefix and causes no read, so the final result is ""
            // and not a half-climbed path.
            name[0] = '\0';
            return;
        }
        if (name[0] != '\0') sl_dbReadObject(list.p, name);
        // Copies the whole buffer, so nothing of the longer old path remains behind the new one.
        // An object without the value leaves name empty.
        memcpy(name, Value(list.p, objId, 1, paramId).s, kNameSize);
    };

    // The lengths 21, 31 and 23 in these tests are those of the prefixes. The VLAN one has no
    // final ".", unlike the other two.
    if (strncmp(name, "Device.PPP.Interface.", 21) == 0) {
        step(SL_OBJ_PPP_IFACE, SL_PPPIF_LOWERLAYERS);
        SL_DBG("Device.PPP.Interface. Object LowerLayer:%s\n", name);
    }
    if (strncmp(name, "Device.Ethernet.VLANTermination", 31) == 0) {
        step(SL_OBJ_VLAN_TERM, SL_VLAN_LOWERLAYERS);
        SL_DBG("Ethernet.VLANTermination Object LowerLayer:%s\n", name);
    }
    // Runs without a prefix test: if what was read holds no Ethernet link, the name becomes empty.
    step(SL_OBJ_ETH_LINK, SL_ETHLINK_LOWERLAYERS);
    SL_DBG("Ethernet.Link Object LowerLayer:%s\n", name);
    if (strncmp(name, "Device.Bridging.Bridge.", 23) == 0) {
        step(SL_OBJ_BRIDGE_PORT, SL_BRPORT_LOWERLAYERS);
        SL_DBG("Device.Bridging.Bridge.{i}.Port.{i}. LowerLayer:%s\n", name);
    }
    if (SL_COPY(psOut, kNameSize, name) != 0) return;
    SL_DBG("L1Object Name:%s\n", psOut);
}

// Returns -1 only when the routing table cannot be read; a missing route and a failed add both
// give 0, the latter with a critical log line.
int sl_populateRouterObject(const char* psIPObjName, ObjList* pxList)
{
    SlObjListGuard list(sl_readWorkList(__func__, "Device.Routing.Router.1."));
    if (list.p == nullptr) return -1;
    long count = atol(Value(list.p, SL_OBJ_ROUTER, 0, SL_ROUTER_IPV4FWD_COUNT).s);
    SL_DBG("IPv4 Forwarding Number Of Entries: %d\n", (int)count);
    char found[kNameSize] = "";
    sl_forEachInstance(list.p, SL_OBJ_IPV4FWD, count, [&](ObjList* o, uint32_t i) {
        if (!sl_pathEquals(sl_findParamValue(o, SL_FWD4_INTERFACE), psIPObjName)) return true;
        // A failed name lookup can leave text in found, so it is emptied to keep the add below
        // from using it.
        if (sl_getObjName(list.p, SL_OBJ_IPV4FWD, i, found) != 0) found[0] = '\0';
        return false;
    });
    SL_DBG("sRouterObjName:%s\n", found);
    // Nothing matched: nothing to add.
    if (found[0] != '\0' && (pxList == nullptr || VARN_OBJECT_SET(pxList, found, 0, VARN_OBJ_MODIFY) == nullptr))
        SL_CRIT("VARN_OBJECT_SET failed for %s\n", found);
    return 0;
}

// Like sl_populateRouterObject, but it passes over static routes and adds to the request's reply
// list. The result is 0 even when no route matched or the add failed, so a caller that needs the
// node has to look at *ppxObj.
int sl_getRouterObject(const char* psMappingObjName, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    SlObjListGuard list(sl_readWorkList(__func__, "Device.Routing.Router.1."));
    if (list.p == nullptr) return -1;
    long count = atol(Value(list.p, SL_OBJ_ROUTER, 0, SL_ROUTER_IPV4FWD_COUNT).s);
    SL_DBG("IPv4 Forwarding Number Of Entries: %d\n", (int)count);
    char found[kNameSize] = "";
    sl_forEachInstance(list.p, SL_OBJ_IPV4FWD, count, [&](ObjList* o, uint32_t i) {
        const char* stat = sl_findParamValue(o, SL_FWD4_STATICROUTE);
        const char* iface = sl_findParamValue(o, SL_FWD4_INTERFACE);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "sStaticRoute:|%s| sVal:|%s| sMappingObjName:|%s|\n", stat ? stat : "",
                  iface ? iface : "", psMappingObjName ? psMappingObjName : "");
        // Only the text "false" marks a route as usable here; a route with no static flag, or with
        // "0", is passed over.
        if (stat == nullptr || strcmp(stat, "false") != 0 || !sl_pathEquals(iface, psMappingObjName)) return true;
        if (sl_getObjName(list.p, SL_OBJ_IPV4FWD, i, found) != 0) found[0] = '\0';
        return false;
    });
    SL_DBG("sRouterObjName:%s\n", found);
    // With no match, or an operation other than modify and delete, *ppxObj is left as the caller
    // set it.
    if (found[0] == '\0' || (unOper != VARN_OBJ_MODIFY && unOper != VARN_OBJ_DELETE)) return 0;
    ObjList* node = replyNode(pxSlData, found, unOper);
    if (ppxObj != nullptr) *ppxObj = node;
    if (node == nullptr) SL_CRIT("VARN_OBJECT_SET failed %s\n", found);
    return 0;
}

int sl_getDhcp4ClientObject(const char* psMappingObjName, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    SlObjListGuard list(sl_readWorkList(__func__, "Device.DHCPv4."));
    if (list.p == nullptr) return -1;
    long count = atol(Value(list.p, SL_OBJ_DHCPV4, 0, SL_DHCPV4_CLIENT_COUNT).s);
    SL_DBG("DHCPv4 Client Number Of Entries: %d\n", (int)count);
    char found[kNameSize] = "";
    sl_forEachInstance(list.p, SL_OBJ_DHCPV4_CLIENT, count, [&](ObjList* o, uint32_t i) {
        const char* iface = sl_findParamValue(o, SL_DHCPC_INTERFACE);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "sVal:|%s| sMappingObjName:|%s|\n", iface ? iface : "",
                  psMappingObjName ? psMappingObjName : "");
        if (!sl_pathEquals(iface, psMappingObjName)) return true;
        if (sl_getObjName(list.p, SL_OBJ_DHCPV4_CLIENT, i, found) != 0) found[0] = '\0';
        return false;
    });
    SL_DBG("sDhcpv4ClientObjName:%s\n", found);
    // A connection without a DHCP client has nothing to add.
    if (found[0] == '\0') return 0;
    // For other operations nothing is added, and the result depends on whether *ppxObj already
    // holds a node.
    return addToReply(__func__, found, unOper == VARN_OBJ_MODIFY || unOper == VARN_OBJ_DELETE, unOper, pxSlData,
                      ppxObj);
}

int sl_getPPPObject(const char* psConnIfname, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (psConnIfname == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // Only Name is asked for, so the walk compares every parameter value with the connection's
    // name without testing which parameter it is.
    sl_dbReadFiltered(list.p, "Device.PPP.Interface.", "Name", SL_DB_ANY);
    char found[kNameSize] = "";
    sl_forEachObj(list.p, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            SL_LOG_AS(SL_LOG_DEBUG, fn, "psConnIfname:|%s| pxParam->sParamName:|%s|\n", psConnIfname, p->sParamName);
            // The last match in list order wins.
            if (strcmp(p->sParamValue, psConnIfname) == 0 && SL_COPY_AS(fn, found, sizeof found, o->sObjName) != 0)
                found[0] = '\0';
            return true;
        });
        return true;
    });
    // A missing PPP interface is an error here, whereas a missing DHCP client in
    // sl_getDhcp4ClientObject gives 0.
    if (found[0] == '\0') {
        SL_ERR("PPP Object Name not found for connection: %s\n", psConnIfname);
        return -1;
    }
    SL_DBG("sPPPObjName:%s\n", found);
    return addToReply(__func__, found, unOper == VARN_OBJ_MODIFY || unOper == VARN_OBJ_DELETE, unOper, pxSlData,
                      ppxObj);
}

int sl_getBridgePortObject(const char* psPortName, uint32_t unOper, SlData* pxSlData, ObjList** ppxObj)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (psPortName == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // The "*" covers the ports of all bridges, so the port is found without knowing which bridge
    // it belongs to.
    sl_dbReadFiltered(list.p, "Device.Bridging.Bridge.*.Port.", "Name", SL_DB_ANY);
    char found[kNameSize] = "";
    sl_forEachObj(list.p, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_BRIDGE_PORT) return true;
        const char* name = sl_findParamValue(o, SL_BRPORT_NAME);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Bridge Port Name:%s\n", name ? name : "");
        // The walk does not stop at a match: of several ports with this name the last in list
        // order is used, and if its name does not fit, found ends up empty.
        if (name != nullptr && strcmp(name, psPortName) == 0 && SL_COPY_AS(fn, found, sizeof found, o->sObjName) != 0)
            found[0] = '\0';
        return true;
    });
    SL_DBG("BridgePortObjName:%s\n", found);
    // Only a deletion adds the port; a port that is in no bridge has nothing to delete. For other
    // operations the caller's node decides.
    const bool del = unOper == VARN_OBJ_DELETE;
    if (del && found[0] == '\0') return 0;
    return addToReply(__func__, found, del, unOper, pxSlData, ppxObj);
}

// Compares as paths, so a final "." on either side makes no difference. psOut receives the upper
// object's name as stored, with no "." added.
int sl_findUpperLayerMapping(const char* psLowerName, uint32_t unObjType, char* psOut)
{
    return upperLayer(psLowerName, unObjType, psOut, false);
}

// Needs the same characters: a stored "Device.Ethernet.Link.1." is not found for
// "Device.Ethernet.Link.1", which the path variant would accept.
int sl_findUpperLayerMappingExact(const char* psLowerName, uint32_t unObjType, char* psOut)
{
    return upperLayer(psLowerName, unObjType, psOut, true);
}

int sl_findPPPMapping(const char* psSrcObjName, char* psOut)
{
    int rc = sl_findUpperLayerMapping(psSrcObjName, SL_OBJ_PPP_IFACE, psOut);
    // Logged only on success, which also means psSrcObjName is not null at this point.
    if (rc == 0) SL_DBG("%s.LowerLayer=%s\n", psSrcObjName, psOut);
    return rc;
}

int sl_findIPMapping(const char* psSrcObjName, char* psOut)
{
    int rc = sl_findUpperLayerMapping(psSrcObjName, SL_OBJ_IP_IFACE, psOut);
    if (rc == 0) SL_DBG("%s.LowerLayer=%s\n", psSrcObjName, psOut);
    return rc;
}

// PPP is tried before IP, so if both name the VLAN termination as their lower layer, the PPP
// interface is the one returned.
int sl_getMapObjFromEthVLANTermination(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    if (sl_findPPPMapping(psSrcObjName, psOut) == 0) return 0;
    return sl_findIPMapping(psSrcObjName, psOut);
}

int sl_findVLANMapping(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    char vlan[kNameSize];
    // The VLAN termination goes into a local buffer, so psOut is written only if a PPP or IP
    // interface is found above it.
    if (sl_findUpperLayerMapping(psSrcObjName, SL_OBJ_VLAN_TERM, vlan) != 0) return -1;
    return sl_getMapObjFromEthVLANTermination(vlan, psOut);
}

// Tries the longest chain first: a VLAN termination with something on it, then PPP, then IP
// directly on the link. A VLAN termination with no interface above it does not end the search.
int sl_getMapObjFromEthLink(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    if (sl_findVLANMapping(psSrcObjName, psOut) == 0) return 0;
    if (sl_findPPPMapping(psSrcObjName, psOut) == 0) return 0;
    return sl_findIPMapping(psSrcObjName, psOut);
}

int sl_findEthLinkMapping(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    char link[kNameSize];
    // Only the first link found on the source is followed; if nothing lies above that one, the
    // result is -1 and other links are not tried.
    if (sl_findUpperLayerMapping(psSrcObjName, SL_OBJ_ETH_LINK, link) != 0) return -1;
    return sl_getMapObjFromEthLink(link, psOut);
}

int sl_getMapObjFromBridgePort(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    return sl_findEthLinkMapping(psSrcObjName, psOut);
}

int sl_getMapObjFromIPv4Forwarding(const char* psSrcObjName, char* psOut)
{
    SL_DBG("psSrcObjName:%s\n", psSrcObjName ? psSrcObjName : "");
    return sl_findIPMapping(psSrcObjName, psOut);
}

int sl_getMappingIPObjName(const char* psIfname, char* psOut)
{
    if (psIfname == nullptr || psOut == nullptr) return -1;
    SlObjListGuard list(sl_readWorkList(__func__, "Device.IP."));
    if (list.p == nullptr) return -1;
    long count = atol(Value(list.p, SL_OBJ_IP, 0, SL_IP_INTERFACE_COUNT).s);
    SL_DBG("IP InterfaceNumberOfEntries: %d\n", (int)count);
    // An absent count reads as 0 and is refused here, before the walk.
    if (count < 1 || count > 32766) {
        SL_ERR("Improper value of IP InterfaceNumberOfEntries[%d]\n", (int)count);
        return -1;
    }
    // 1 marks that no interface has the name yet; it is turned into -1 below and never reaches the
    // caller. A match replaces it with the result of the name lookup.
    int rc = 1;
    sl_forEachInstance(list.p, SL_OBJ_IP_IFACE, count, [&](ObjList* o, uint32_t i) {
        const char* name = sl_findParamValue(o, SL_IPIF_NAME);
        if (name == nullptr || strcmp(name, psIfname) != 0) return true;
        char objName[kNameSize];
        rc = sl_getObjName(list.p, SL_OBJ_IP_IFACE, i, objName);
        if (rc == 0) memcpy(psOut, objName, strlen(objName) + 1);
        return false;
    });
    if (rc == 1) {
        SL_ERR("%s not found in Device.IP. Object !!!!! \n", psIfname);
        return -1;
    }
    return rc;
}

// Relies on list order: an interface's address objects follow it, before the next interface. In a
// list of interface, address, interface, the first yields the address and the second NULL.
ObjList* sl_ipv4ObjectOf(ObjList* pxHead, ObjList* pxIface)
{
    if (pxHead == nullptr || pxIface == nullptr) return nullptr;
    // The list is circular, so the walk ends on coming back to the head's link; pxIface must be
    // linked into pxHead's list for that to happen.
    for (VarnLink* l = pxIface->xLink.pxNext; l != &pxHead->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        sl_boundObjName(o);
        // Stopping at the next interface keeps its address from being taken for this one's.
        if (o->unObjId == SL_OBJ_IP_IFACE) break;
        if (o->unObjId == SL_OBJ_IPV4ADDR) return o;
    }
    return nullptr;
}

}  // extern "C"
