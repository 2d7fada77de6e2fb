// What lies below one connection: the lower-layer walks over the database and over a request.
#include "sl_conninfo.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "sl_atm.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_naming.h"
#include "sl_tocall.h"
#include "sl_vendor.h"

namespace {

// Check mode that switches every enablement test off.
constexpr uint32_t kNoChecks = 2;
// Callers must pass text buffers of at least this size for the mapping name, the base interface
// and the start-up walk's two link texts, because the walks clear or copy the full 128 bytes
// there. The MAC address buffer and the VLAN type buffer are smaller and are filled by their own
// helpers.
constexpr size_t kNameSize = 128;

const char kNwHardwarePath[] = "Device.X_KOMBEX_COM_NwHardware.";

// Compares text only, so a prefix without a final dot, such as "Device.PTM.Link", matches
// "Device.PTM.Link.1." as well.
bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// A chain object is off only when it says so; a vendor group is on only when it says so.
bool chainDisabled(const char* v) { return strcmp(v, "false") == 0 || strcmp(v, "0") == 0; }
// A missing value reads as empty text, so it counts as off here, while chainDisabled lets the same
// empty text pass as enabled. Swapping the two helpers would change the result for each absent
// parameter.
bool groupOn(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }
// Accepts any letter case of "true", unlike groupOn, so "TRUE" turns cloning on but would not turn
// a group on.
bool cloningOn(const char* v) { return strcmp(v, "1") == 0 || strcasecmp(v, "true") == 0; }
const char* boolText(uint8_t b) { return b ? "true" : "false"; }

// A termination's TPID names its type: 0x88a8 is 802.1ad, anything else 802.1Q.
void setVLANType(char* out, const char* tpid)
{
    // The TPID arrives as decimal text, and 34984 is 0x88a8. The copy includes the terminator, so
    // out needs room for 7 bytes.
    const char* type = strcmp(tpid, "34984") == 0 ? "8021ad" : "8021q";
    memcpy(out, type, strlen(type) + 1);
}

// A value of the instance-th object of an id; the empty text when absent.
void valueOf(ObjList* list, uint16_t objId, uint32_t instance, uint16_t paramId, char* out)
{
    // Clears the full 128 bytes before the lookup, so a null list or an absent parameter leaves
    // empty text and not the previous value. A smaller buffer must not be passed here; read into a
    // local value and cut it with copyCut.
    memset(out, 0, kNameSize);
    if (list != nullptr) VARN_GET_VALUE(list, objId, instance, paramId, out);
}

// A fresh list holding the object at name (and what lies below it); false when none can be made.
bool fetch(SlObjListGuard& g, const char* path, const char* fn)
{
    // The guard holds the list from here on, so values must be copied out before the guard's scope
    // ends.
    g.p = sl_readWorkList(fn, path);
    return g.p != nullptr;
}

// The vendor objects: the caller's list, or an own read held by g.
ObjList* vendorList(ObjList* given, SlObjListGuard& g, const char* fn)
{
    // The caller's list is returned without entering the guard, so it stays the caller's to
    // release.
    if (given != nullptr) return given;
    return fetch(g, kNwHardwarePath, fn) ? g.p : nullptr;
}

// A group count (WAN 407, LAN 408); 0 when outside 1..32766.
long groupCount(ObjList* list, uint16_t paramId, long* raw)
{
    char value[kNameSize];
    valueOf(list, SL_OBJ_NWHW, 1, paramId, value);
    // Text without digits parses to 0 and so falls out of range like a negative count. raw keeps
    // the parsed number for the caller's error message.
    long n = strtol(value, nullptr, 10);
    if (raw != nullptr) *raw = n;
    return (n >= 1 && n <= 32766) ? n : 0;
}

// The enable test of one chain object, skipped in check mode 2.
bool refusedAsDisabled(uint32_t checkMode, const char* enable, const char* objName, const char* fn)
{
    // An empty enable value passes, so an object lacking the parameter is treated as enabled. Only
    // the texts "false" and "0" refuse.
    if (checkMode == kNoChecks || !chainDisabled(enable)) return false;
    SL_LOG_AS(SL_LOG_CRITICAL, fn, "Object %s is disabled\n", objName);
    return true;
}

// Copies at most size - 1 characters; the MAC address buffer is small and is cut, not refused.
void copyCut(char* out, size_t size, const char* in)
{
    // size must be at least 1, since size - 1 would wrap around for 0. With the size of 32 used
    // here, at most 31 characters are kept, which leaves room for a 17-character MAC address.
    size_t n = strnlen(in, size - 1);
    memcpy(out, in, n);
    out[n] = '\0';
}

// Pointers to the caller's variables, none of them owned. The walk writes through them unchecked,
// so both entry points refuse null first. They fill the struct by position, so a change in field
// order must be matched in both initialisers.
struct WalkOut {
    char* l1Mapping;
    // In check mode 2 this is left untouched, because sl_isL1Enabled returns before writing it.
    uint8_t* linkEnabled;
    uint8_t* vlan;
    int32_t* vlanId;
    char* vlanType;
    uint8_t* macvlan;
    char* baseIface;
    // Plain walk only.
    uint8_t* macCloning;
    // Receives at most 31 characters, and is written only when the link has an address.
    char* macAddr;
    // Start-up walk only.
    SlData* request;
    char* ethLinkObjName;
    char* ethLinkIfname;
};

// The database walk; bInit selects the start-up variant.
int dbWalk(const char* fn, const char* lowerLayer, uint32_t checkMode, ObjList* vendor, const WalkOut& o, bool bInit)
{
    // Holds the name of the object the walk stands on; each level replaces it with that object's
    // LowerLayers. For example Device.PPP.Interface.1. may give
    // Device.Ethernet.VLANTermination.2., then Device.Ethernet.Link.3., then
    // Device.Ethernet.Interface.5., which becomes the L1 mapping name. Levels that the name does
    // not match are skipped, apart from the Ethernet link.
    char current[kNameSize];
    if (SL_FMT_AS(fn, current, sizeof current, "%s", lowerLayer != nullptr ? lowerLayer : "") != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "sLowerLayer:%s\n", current);
    char value[kNameSize];

    if (startsWith(current, "Device.PPP.Interface.")) {
        // Each level reads its own small list, released at the end of the block. The object
        // fetched is the first of its kind in that list, hence instance 1 whatever number its name
        // carries.
        SlObjListGuard g(nullptr);
        if (!fetch(g, current, fn)) return -1;
        valueOf(g.p, SL_OBJ_PPP_IFACE, 1, SL_PPPIF_ENABLE, value);
        if (refusedAsDisabled(checkMode, value, current, fn)) return -1;
        // This overwrites the name that was just fetched and logged, so it has to stay the last
        // use of the PPP object.
        valueOf(g.p, SL_OBJ_PPP_IFACE, 1, SL_PPPIF_LOWERLAYERS, current);
    }

    if (startsWith(current, "Device.Ethernet.VLANTermination")) {
        *o.vlan = 1;
        SlObjListGuard g(nullptr);
        if (!fetch(g, current, fn)) return -1;
        valueOf(g.p, SL_OBJ_VLAN_TERM, 1, SL_VLAN_ENABLE, value);
        if (refusedAsDisabled(checkMode, value, current, fn)) return -1;
        valueOf(g.p, SL_OBJ_VLAN_TERM, 1, SL_VLAN_LOWERLAYERS, current);
        // The ID goes through the shared text buffer; an absent one parses to 0, which differs
        // from the -1 reported when there is no termination at all.
        valueOf(g.p, SL_OBJ_VLAN_TERM, 1, SL_VLAN_VLANID, value);
        *o.vlanId = (int32_t)strtol(value, nullptr, 10);
        valueOf(g.p, SL_OBJ_VLAN_TERM, 1, SL_VLAN_TPID, value);
        setVLANType(o.vlanType, value);
    } else {
        *o.vlan = 0;
        *o.vlanId = -1;
    }

    // The Ethernet link, whatever the current name holds.
    char linkName[kNameSize];
    {
        SlObjListGuard g(nullptr);
        if (!fetch(g, current, fn)) return -1;
        valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_ENABLE, value);
        if (refusedAsDisabled(checkMode, value, current, fn)) return -1;
        if (bInit) {
            // Writes straight into the caller's buffer, which is why that buffer must hold the
            // full 128 bytes. A copy is kept in linkName for the eth1_wan1 test further down.
            valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_NAME, o.ethLinkIfname);
            memset(o.ethLinkObjName, 0, kNameSize);
            // The object name is kept so that a corrected lower layer can be written back to this
            // same link through the request.
            sl_getObjName(g.p, SL_OBJ_ETH_LINK, 1, o.ethLinkObjName);
            memcpy(linkName, o.ethLinkIfname, kNameSize);
        } else {
            valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACCLONING, value);
            *o.macCloning = cloningOn(value) ? 1 : 0;
            valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACADDR, value);
            // When the database has no address, the caller's buffer keeps its content, so the
            // caller must set it beforehand.
            if (value[0] != '\0') copyCut(o.macAddr, 32, value);
            valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_NAME, linkName);
        }
        valueOf(g.p, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_LOWERLAYERS, current);
    }

    if (startsWith(current, "Device.Bridging.Bridge.")) {
        // The plain walk tells a port from a bridge by the word in the name:
        // Device.Bridging.Bridge.1.Port.2. is read as a port, while Device.Bridging.Bridge.1.
        // becomes ",". sl_isL1Enabled accepts a name with a comma without looking for a group. The
        // start-up walk reads the object as a port in both cases.
        if (bInit || strstr(current, "Port") != nullptr) {
            SlObjListGuard g(nullptr);
            if (!fetch(g, current, fn)) return -1;
            valueOf(g.p, SL_OBJ_BRIDGE_PORT, 1, SL_BRPORT_ENABLE, value);
            if (refusedAsDisabled(checkMode, value, current, fn)) return -1;
            valueOf(g.p, SL_OBJ_BRIDGE_PORT, 1, SL_BRPORT_LOWERLAYERS, current);
        } else {
            // The link sits on a bridge itself: no single L1 object.
            memcpy(current, ",", 2);
        }
    }

    // The first Ethernet WAN link of old databases may point at a stale lower layer.
    if (strcmp(linkName, "eth1_wan1") == 0) {
        char l1[kNameSize];
        memset(l1, 0, sizeof l1);
        // The vendor's WAN groups are asked which L1 object belongs to eth1, and that answer
        // outranks what the link stored.
        sl_getConnectionInfo(vendor, "eth1", SL_OBJ_WANGROUP, SL_WANGRP_IFNAME, SL_WANGRP_L1OBJ, l1);
        size_t len = strlen(l1);
        // The final dot is added before the comparison, so that "Device.Ethernet.Interface.5" and
        // "Device.Ethernet.Interface.5." do not count as different and cause a needless
        // correction.
        if (len > 0 && l1[len - 1] != '.') {
            if (SL_FMT_AS(fn, l1 + len, sizeof l1 - len, "%s", ".") != 0) return -1;
        }
        if (strcmp(l1, current) != 0) {
            memcpy(current, l1, sizeof current);
            // Only the start-up walk records the correction in the request; the plain walk uses it
            // just for its own result.
            if (bInit && l1[0] != '\0') {
                ObjList* fix = o.request != nullptr ? VARN_OBJECT_SET(o.request->pxObjList, o.ethLinkObjName, 0, 4)
                                                    : nullptr;
                // A failed correction is logged and the walk goes on, since the corrected name is
                // already in current.
                if (fix == nullptr)
                    SL_LOG_AS(SL_LOG_CRITICAL, fn, "VARN_OBJECT_SET failed for %s\n", o.ethLinkObjName);
                else
                    VARN_PARAM_SET(fix, "LowerLayers", l1);
            }
        }
    }

    if (SL_FMT_AS(fn, o.l1Mapping, kNameSize, "%s", current) != 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "L1Object Name:%s\n", o.l1Mapping);

    // Must come after the eth1_wan1 correction, as the group is looked up by the final L1 name.
    if (sl_isL1Enabled(o.l1Mapping, vendor, checkMode, o.linkEnabled) != 0) {
        SL_LOG_AS(SL_LOG_INFO, fn, "WAN Mode with L1 Object %s is disabled\n", o.l1Mapping);
        return -1;
    }

    char l1Object[kNameSize];
    memset(l1Object, 0, sizeof l1Object);
    int rc;
    // DSL links have objects of their own that name the interface, whereas other L1 names are
    // resolved through the vendor list. Either helper's failure code is passed on unchanged.
    if (startsWith(o.l1Mapping, "Device.PTM.Link") || startsWith(o.l1Mapping, "Device.ATM.Link"))
        rc = sl_getDslL1Ifname(o.l1Mapping, checkMode, l1Object, o.baseIface);
    else
        rc = sl_getNonDslL1Ifname(o.l1Mapping, vendor, l1Object, o.baseIface);
    if (rc != 0) return rc;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "sL1MappingObjName:%s sL1ObjectName:%s\n", o.l1Mapping, l1Object);

    // With no L1 object name there is nothing to match against the groups, so the MACVLAN flag
    // keeps the caller's value. The result is not tested, so a failed lookup does not end the walk
    // either.
    if (l1Object[0] != '\0') sl_CheckMACVLANSupport(l1Object, o.l1Mapping, vendor, o.macvlan);

    if (bInit)
        SL_LOG_AS(SL_LOG_DEBUG, fn,
                  "sL1MappingObjName:%s psBaseIface:%s bVLAN:%s nVLANId:%d pbMACVLAN:%s psEthLinkObjName:%s "
                  "psEthLinkIfname:%s\n",
                  o.l1Mapping, o.baseIface, boolText(*o.vlan), *o.vlanId, boolText(*o.macvlan), o.ethLinkObjName,
                  o.ethLinkIfname);
    else
        SL_LOG_AS(SL_LOG_DEBUG, fn,
                  "sL1MappingObjName:%s pbL1LinkEnabled:%d psBaseIface:%s bVLAN:%s nVLANId:%d pbMACVLAN:%s\n",
                  o.l1Mapping, *o.linkEnabled, o.baseIface, boolText(*o.vlan), *o.vlanId, boolText(*o.macvlan));
    return 0;
}

// The NAS number a new ATM link of the library gets: the instance of the last link of the database,
// -1 when that cannot be told, -2 when the list cannot be made.
int nextNasId()
{
    SlObjListGuard g(nullptr);
    // The one failure reported as -2: the caller stops on it, but passes -1 on to the interface
    // creation.
    if (!fetch(g, "Device.ATM.", "sl_getConnInfoFromPravexConfig")) return -2;
    char value[kNameSize];
    valueOf(g.p, SL_OBJ_ATM, 1, SL_ATM_LINK_COUNT, value);
    long count = strtol(value, nullptr, 10);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_getConnInfoFromPravexConfig", "ATM Link Number of Entries:%d\n", (int)count);
    // With no link in the database the numbering begins at 0, and no name has to be read.
    if (count == 0) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_getConnInfoFromPravexConfig", "No ATM Link Is Present\n");
        return 0;
    }
    if (count < 0 || count > 32766) return -1;
    char name[kNameSize];
    memset(name, 0, sizeof name);
    // The count serves as the position of the last link in the list, while the number returned
    // comes from that link's name. With 3 entries and the third named Device.ATM.Link.5., the
    // result is 5.
    sl_getObjName(g.p, SL_OBJ_ATM_LINK, (uint32_t)count, name);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_getConnInfoFromPravexConfig", "ATM Object Name:%s\n", name);
    if (strstr(name, "Device.ATM.Link.") == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_getConnInfoFromPravexConfig", "Invaild ATM Link Name: %s\n", name);
        return -1;
    }
    long nas = sl_instanceAfter(name, "Device.ATM.Link.");
    // The bound keeps the later conversion to int from overflowing.
    if (nas < 0 || nas > 0x7fffffffL) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_getConnInfoFromPravexConfig", "Error in getting ATM Link index\n");
        return -1;
    }
    SL_LOG_AS(SL_LOG_DEBUG, "sl_getConnInfoFromPravexConfig", "Nas Id:%u\n", (unsigned)nas);
    return (int)nas;
}

}  // namespace

extern "C" {

// Runs the shared walk in its plain form: it reports MAC cloning and the address, and changes no
// request. A null output is refused before anything is written; a null sLowerLayer is taken as
// empty text.
int sl_getConnInfoFromDBConfig(const char* sLowerLayer, uint32_t nCheckMode, ObjList* pxVendorList,
                               char* sL1MappingObjName, uint8_t* pbL1LinkEnabled, uint8_t* bVLAN, int32_t* nVLANId,
                               char* psVLANType, uint8_t* pbMACVLAN, char* psBaseIface, uint8_t* bMACCloning,
                               char* psMacAddr)
{
    if (sL1MappingObjName == nullptr || pbL1LinkEnabled == nullptr || bVLAN == nullptr || nVLANId == nullptr ||
        psVLANType == nullptr || pbMACVLAN == nullptr || psBaseIface == nullptr || bMACCloning == nullptr ||
        psMacAddr == nullptr)
        return -1;
    // The last three fields belong to the start-up walk and stay null; the plain branch does not
    // reach them.
    WalkOut o{sL1MappingObjName, pbL1LinkEnabled, bVLAN, nVLANId, psVLANType, pbMACVLAN, psBaseIface,
              bMACCloning, psMacAddr, nullptr, nullptr, nullptr};
    return dbWalk(__func__, sLowerLayer, nCheckMode, pxVendorList, o, false);
}

// Runs the shared walk in its start-up form, which reports the link's object name and interface
// name and may add a LowerLayers correction to pxSlData. A null pxSlData is accepted: the
// correction is then logged as failed and still used for the result.
int sl_getInitConnInfoFromDBConfig(SlData* pxSlData, const char* sLowerLayer, uint32_t nCheckMode,
                                   ObjList* pxVendorList, char* sL1MappingObjName, uint8_t* pbL1LinkEnabled,
                                   uint8_t* bVLAN, int32_t* nVLANId, char* psVLANType, uint8_t* pbMACVLAN,
                                   char* psBaseIface, char* psEthLinkObjName, char* psEthLinkIfname)
{
    if (sL1MappingObjName == nullptr || pbL1LinkEnabled == nullptr || bVLAN == nullptr || nVLANId == nullptr ||
        psVLANType == nullptr || pbMACVLAN == nullptr || psBaseIface == nullptr || psEthLinkObjName == nullptr ||
        psEthLinkIfname == nullptr)
        return -1;
    // The two null fields are the MAC outputs, which the start-up branch does not write.
    WalkOut o{sL1MappingObjName, pbL1LinkEnabled, bVLAN, nVLANId, psVLANType, pbMACVLAN, psBaseIface,
              nullptr, nullptr, pxSlData, psEthLinkObjName, psEthLinkIfname};
    return dbWalk(__func__, sLowerLayer, nCheckMode, pxVendorList, o, true);
}

// Finds the one vendor group that speaks for an L1 object, reports its link switch through
// pbL1LinkEnabled, which may be null, and returns 0 only if the group itself is enabled. WAN
// objects are matched by mode, LAN objects by name. A name found in no group gives -1.
int sl_isL1Enabled(const char* sL1MappingObjName, ObjList* pxVendorList, uint32_t nCheckMode,
                   uint8_t* pbL1LinkEnabled)
{
    // Comes before the null test, so in this mode even a null name succeeds and the link flag is
    // left alone.
    if (nCheckMode == kNoChecks) return 0;
    if (sL1MappingObjName == nullptr) return -1;
    const char* name = sL1MappingObjName;
    // A comma means there is no single L1 object, and so no single group to ask; the plain walk's
    // "," for a bridge ends here too.
    if (strchr(name, ',') != nullptr) {
        if (pbL1LinkEnabled != nullptr) *pbL1LinkEnabled = 1;
        return 0;
    }
    SlObjListGuard own(nullptr);
    ObjList* list = vendorList(pxVendorList, own, __func__);
    if (list == nullptr) return -1;

    const bool ptm = startsWith(name, "Device.PTM.Link");
    const bool atm = startsWith(name, "Device.ATM.Link");
    bool wan = ptm || atm;
    if (!wan) {
        // An object counts as WAN when some WAN group names it exactly, final dot included. Both
        // lambdas return false on a hit to end the search early.
        sl_forEachObj(list, [&](ObjList* obj) {
            if (obj->unObjId != SL_OBJ_WANGROUP) return true;
            sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
                if (p->unParamId == SL_WANGRP_L1OBJ && strcmp(p->sParamValue, name) == 0) wan = true;
                return !wan;
            });
            return !wan;
        });
    }

    char value[kNameSize];
    // Group numbers start at 1, so 0 can stand for "no group found" and also keeps the search
    // loops running.
    uint32_t decider = 0;
    long raw = 0;
    char mode[kNameSize];
    memset(mode, 0, sizeof mode);
    if (wan) {
        long count = groupCount(list, SL_NWHW_WANGROUP_COUNT, &raw);
        if (ptm || atm) {
            memcpy(mode, ptm ? "PTM" : "ATM", 4);
        } else if (count == 0) {
            SL_ERR("Invalid value of WAN Group Count [%d]\n", (int)raw);
        } else {
            // The last group holding this L1 object gives the mode.
            const long present = sl_objCount(list, SL_OBJ_WANGROUP);
            // The loop runs on after a match, so a later group replaces the mode. If groups 2 and
            // 4 name the object with modes A and B, the mode is B, and the search below then takes
            // the first group with mode B, be it 3 or 4. Bounding by present keeps a count larger
            // than the list from asking for absent groups.
            for (long i = 1; i <= count && i <= present; i++) {
                valueOf(list, SL_OBJ_WANGROUP, (uint32_t)i, SL_WANGRP_L1OBJ, value);
                if (strcmp(value, name) == 0) valueOf(list, SL_OBJ_WANGROUP, (uint32_t)i, SL_WANGRP_MODE, mode);
            }
        }
        if (count == 0) {
            SL_ERR("Invalid value of WAN Group Count [%d]\n", (int)raw);
            return -1;
        }
        // The first group of that mode decides.
        const long present = sl_objCount(list, SL_OBJ_WANGROUP);
        for (long i = 1; i <= count && i <= present && decider == 0; i++) {
            valueOf(list, SL_OBJ_WANGROUP, (uint32_t)i, SL_WANGRP_MODE, value);
            if (strcmp(value, mode) == 0) decider = (uint32_t)i;
        }
    } else {
        long count = groupCount(list, SL_NWHW_LANGROUP_COUNT, &raw);
        if (count == 0) {
            SL_ERR("Invalid value of LAN Group Count [%d]\n", (int)raw);
            return -1;
        }
        const long present = sl_objCount(list, SL_OBJ_LANGROUP);
        // LAN groups need no mode: the first one naming the object decides.
        for (long i = 1; i <= count && i <= present && decider == 0; i++) {
            valueOf(list, SL_OBJ_LANGROUP, (uint32_t)i, SL_LANGRP_L1OBJ, value);
            if (strcmp(value, name) == 0) decider = (uint32_t)i;
        }
    }
    if (decider == 0) {
        SL_DBG("psL1MappingObject[%s] not found in VendorConfig\n", name);
        return -1;
    }

    const uint16_t groupId = wan ? SL_OBJ_WANGROUP : SL_OBJ_LANGROUP;
    // Read and reported before the enable test, so the caller learns the link state even when the
    // group is disabled and the result is -1.
    valueOf(list, groupId, decider, wan ? SL_WANGRP_LINKENABLE : SL_LANGRP_LINKENABLE, value);
    const uint8_t linkOn = groupOn(value) ? 1 : 0;
    if (pbL1LinkEnabled != nullptr) *pbL1LinkEnabled = linkOn;
    if (linkOn)
        SL_DBG("L1 Link is Enabled\n");
    else
        SL_DBG("L1 Link is Disabled\n");
    valueOf(list, groupId, decider, wan ? SL_WANGRP_ENABLE : SL_LANGRP_ENABLE, value);
    if (wan)
        SL_DBG("WAN Mode:%s Enable:%s\n", mode, value);
    else
        SL_DBG("LAN Object:%s Enable:%s\n", name, value);
    // The link switch does not enter into the result: an enabled group with its link off still
    // returns 0.
    if (groupOn(value)) return 0;
    SL_INFO("L1 Object %s is disabled\n", name);
    return -1;
}

// Reports whether the WAN group matching both the L1 object and its mode allows MACVLAN. A return
// of 0 does not mean a group was found: without a match *pbMACVLAN keeps the caller's value, so it
// must be set beforehand.
int sl_CheckMACVLANSupport(const char* psL1ObjectName, const char* sL1MappingObjName, ObjList* pxVendorList,
                           uint8_t* pbMACVLAN)
{
    const char* l1 = psL1ObjectName != nullptr ? psL1ObjectName : "";
    SL_DBG("sL1ObjectName:%s\n", l1);
    SlObjListGuard own(nullptr);
    ObjList* list = vendorList(pxVendorList, own, __func__);
    if (list == nullptr) return -1;

    char value[kNameSize];
    valueOf(list, SL_OBJ_NWHW, 1, SL_NWHW_MACVLANENABLE, value);
    // Only the exact text "false" switches MACVLAN off for the whole device; an absent value goes
    // on to the groups.
    if (strcmp(value, "false") == 0) {
        if (pbMACVLAN != nullptr) *pbMACVLAN = 0;
        return 0;
    }
    char type[kNameSize];
    memset(type, 0, sizeof type);
    // The inventory read here serves the mode lookup too.
    sl_getConnectionType(sL1MappingObjName != nullptr ? sL1MappingObjName : "", list, type);

    // An invalid count becomes 0, so the loop does not run and the flag stays as it was, with no
    // error returned.
    long count = groupCount(list, SL_NWHW_WANGROUP_COUNT, nullptr);
    // Each group reached once along the list, not looked up by its number.
    long i = 1;
    for (ObjList* g = sl_nextObjOf(list, SL_OBJ_WANGROUP, nullptr); g != nullptr && i <= count;
         g = sl_nextObjOf(list, SL_OBJ_WANGROUP, g), i++) {
        sl_objValue(g, SL_WANGRP_L1OBJ, value, sizeof value);
        // Several groups may share an L1 object, so the mode has to match as well before a group's
        // flag is taken.
        if (strcmp(value, l1) != 0) continue;
        sl_objValue(g, SL_WANGRP_MODE, value, sizeof value);
        if (strcmp(value, type) != 0) continue;
        sl_objValue(g, SL_WANGRP_MACVLAN, value, sizeof value);
        const uint8_t on = strcmp(value, "true") == 0 ? 1 : 0;
        if (pbMACVLAN != nullptr) *pbMACVLAN = on;
        SL_DBG("MACVLAN Supported:%s\n", boolText(on));
        break;
    }
    return 0;
}

// The same descent as the database walk, but the upper levels come from the request, where all the
// chain's objects lie in one list. Each level takes the first object of its kind without comparing
// its name, so the request should describe a single connection. The database is read only once an
// L1 name is known.
int sl_getConnInfoFromPravexConfig(ObjList* pxReqList, uint32_t unFlags, const char* sLowerLayer,
                                   ObjList* pxVendorList, uint32_t nCheckMode, char* sL1MappingObjName,
                                   uint8_t* pbL1LinkEnabled, uint8_t* bVLAN, int32_t* nVLANId, char* psVLANType,
                                   uint8_t* pbMACVLAN, char* psBaseIface, uint8_t* bMACCloning, char* psMacAddr)
{
    if (sL1MappingObjName == nullptr || pbL1LinkEnabled == nullptr || bVLAN == nullptr || nVLANId == nullptr ||
        psVLANType == nullptr || pbMACVLAN == nullptr || psBaseIface == nullptr || bMACCloning == nullptr ||
        psMacAddr == nullptr)
        return -1;
    const char* fn = __func__;
    char current[kNameSize];
    if (SL_COPY(current, sizeof current, sLowerLayer != nullptr ? sLowerLayer : "") != 0) return -1;
    SL_DBG("sLowerLayer:%s\n", current);
    char value[kNameSize];

    if (startsWith(current, "Device.PPP.Interface.")) {
        // A request lacking the object, or a null list, gives empty texts, which the enable test
        // lets through.
        valueOf(pxReqList, SL_OBJ_PPP_IFACE, 1, SL_PPPIF_ENABLE, value);
        if (refusedAsDisabled(nCheckMode, value, current, fn)) return -1;
        valueOf(pxReqList, SL_OBJ_PPP_IFACE, 1, SL_PPPIF_LOWERLAYERS, current);
    }

    if (startsWith(current, "Device.Ethernet.VLANTermination")) {
        valueOf(pxReqList, SL_OBJ_VLAN_TERM, 1, SL_VLAN_ENABLE, value);
        if (refusedAsDisabled(nCheckMode, value, current, fn)) return -1;
        *bVLAN = 1;
        valueOf(pxReqList, SL_OBJ_VLAN_TERM, 1, SL_VLAN_LOWERLAYERS, current);
        valueOf(pxReqList, SL_OBJ_VLAN_TERM, 1, SL_VLAN_VLANID, value);
        *nVLANId = (int32_t)strtol(value, nullptr, 10);
        valueOf(pxReqList, SL_OBJ_VLAN_TERM, 1, SL_VLAN_TPID, value);
        setVLANType(psVLANType, value);
    } else {
        *bVLAN = 0;
        *nVLANId = -1;
    }

    valueOf(pxReqList, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_ENABLE, value);
    if (refusedAsDisabled(nCheckMode, value, current, fn)) return -1;
    valueOf(pxReqList, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACCLONING, value);
    *bMACCloning = cloningOn(value) ? 1 : 0;
    valueOf(pxReqList, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_MACADDR, value);
    // Copies even an empty address, so unlike the database walk this clears the caller's buffer
    // when the request gives none. The cloning test below relies on that.
    copyCut(psMacAddr, 32, value);
    if (*bMACCloning == 0 && psMacAddr[0] != '\0') {
        // A MAC address given in the request asks for cloning.
        *bMACCloning = 1;
        SL_DBG("Ethernet.Link MAC Cloning:%s\n", "true");
    }
    valueOf(pxReqList, SL_OBJ_ETH_LINK, 1, SL_ETHLINK_LOWERLAYERS, current);

    if (startsWith(current, "Device.Bridging.Bridge.")) {
        // The lower layer is taken as a port without looking at its name; the "," marker of the
        // plain database walk is not used here.
        valueOf(pxReqList, SL_OBJ_BRIDGE_PORT, 1, SL_BRPORT_ENABLE, value);
        if (refusedAsDisabled(nCheckMode, value, current, fn)) return -1;
        valueOf(pxReqList, SL_OBJ_BRIDGE_PORT, 1, SL_BRPORT_LOWERLAYERS, current);
    }

    if (SL_COPY(sL1MappingObjName, kNameSize, current) != 0) return -1;
    SL_DBG("L1 Mapping Object Name:%s\n", sL1MappingObjName);

    if (sl_isL1Enabled(sL1MappingObjName, pxVendorList, nCheckMode, pbL1LinkEnabled) != 0) {
        SL_INFO("WAN Mode with L1 Object %s is disabled\n", sL1MappingObjName);
        return -1;
    }

    char l1Object[kNameSize];
    memset(l1Object, 0, sizeof l1Object);
    if (startsWith(sL1MappingObjName, "Device.PTM.Link")) {
        // The request has named the PTM link, but its enable state, interface name and lower layer
        // come from the database.
        SlObjListGuard g(nullptr);
        if (!fetch(g, sL1MappingObjName, fn)) return -1;
        valueOf(g.p, SL_OBJ_PTM_LINK, 1, SL_PTM_ENABLE, value);
        if (refusedAsDisabled(nCheckMode, value, sL1MappingObjName, fn)) return -1;
        valueOf(g.p, SL_OBJ_PTM_LINK, 1, SL_PTM_NAME, value);
        if (SL_COPY(psBaseIface, kNameSize, value) != 0) return -1;
        valueOf(g.p, SL_OBJ_PTM_LINK, 1, SL_PTM_LOWERLAYERS, l1Object);
    } else if (startsWith(sL1MappingObjName, "Device.ATM.Link")) {
        bool newAutoLink = false;
        // The lowest flag bit permits looking for an ATM link being added by this request. Such a
        // link is described by the request's own object, so the database is not asked for it.
        if (unFlags & 0x1u) {
            sl_forEachObj(pxReqList, [&](ObjList* obj) {
                if (obj->unObjId == SL_OBJ_ATM_LINK && (obj->unObjOper & VARN_OBJ_ADD)) {
                    SL_LOG_AS(SL_LOG_DEBUG, fn, "New ATM Auto WAN Creation\n");
                    newAutoLink = true;
                }
                return true;
            });
        }
        if (newAutoLink) {
            valueOf(pxReqList, SL_OBJ_ATM_LINK, 1, SL_ATM_ENABLE, value);
            // Tested before the interface is created, so a disabled link leaves no interface
            // behind.
            if (refusedAsDisabled(nCheckMode, value, sL1MappingObjName, fn)) return -1;
            // Any result but -2 is handed on as the number, including -1 when the last link could
            // not be told.
            int nas = nextNasId();
            if (nas == -2) return -1;
            // The walk does not depend on the interface: psBaseIface holds what the creation left.
            sl_verifyCreateATMIface(pxReqList, 1, psBaseIface, nas, 0);
            valueOf(pxReqList, SL_OBJ_ATM_LINK, 1, SL_ATM_LOWERLAYERS, l1Object);
        } else {
            SlObjListGuard g(nullptr);
            if (!fetch(g, sL1MappingObjName, fn)) return -1;
            valueOf(g.p, SL_OBJ_ATM_LINK, 1, SL_ATM_NAME, value);
            if (SL_COPY(psBaseIface, kNameSize, value) != 0) return -1;
            SL_DBG("ATM Link Name:|%s|\n", psBaseIface);
            // The stored name shows whether the link already has its interface: any name beginning
            // with "nas", such as nas0, or exactly "atm". A name such as atm0 does not match and
            // takes the creation path.
            if (strncmp(psBaseIface, "nas", 3) == 0 || strcmp(psBaseIface, "atm") == 0) {
                valueOf(g.p, SL_OBJ_ATM_LINK, 1, SL_ATM_ENABLE, value);
                if (refusedAsDisabled(nCheckMode, value, sL1MappingObjName, fn)) return -1;
                valueOf(g.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LOWERLAYERS, l1Object);
            } else {
                SL_DBG("New ATM Cretion Request\n");
                valueOf(pxReqList, SL_OBJ_ATM_LINK, 1, SL_ATM_ENABLE, value);
                if (refusedAsDisabled(nCheckMode, value, sL1MappingObjName, fn)) return -1;
                // The number passed is -1 here, as nextNasId is asked only for a link added by the
                // request. psBaseIface still holds the name read from the database when the call
                // is made.
                sl_verifyCreateATMIface(pxReqList, 1, psBaseIface, -1, 0);
                valueOf(pxReqList, SL_OBJ_ATM_LINK, 1, SL_ATM_LOWERLAYERS, l1Object);
            }
        }
    } else {
        int rc = sl_getNonDslL1Ifname(sL1MappingObjName, pxVendorList, l1Object, psBaseIface);
        if (rc != 0) return rc;
    }

    SL_DBG("sL1MappingObjName:%s sL1ObjectName:%s\n", sL1MappingObjName, l1Object);
    // Called even with an empty L1 object name, unlike in the database walk, and its result is not
    // tested: a failed lookup leaves the flag as it was and the walk still succeeds.
    sl_CheckMACVLANSupport(l1Object, sL1MappingObjName, pxVendorList, pbMACVLAN);
    SL_DBG("sL1MappingObjName:%s pbL1LinkEnabled:%d psBaseIface:%s bVLAN:%s nVLANId:%d pbMACVLAN:%s\n",
           sL1MappingObjName, *pbL1LinkEnabled, psBaseIface, boolText(*bVLAN), *nVLANId, boolText(*pbMACVLAN));
    return 0;
}

}  // extern "C"
