// Lookups over the vendor hardware inventory (Device.X_KOMBEX_COM_NwHardware.).
#include "sl_vendor.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "sl_format.h"
#include "sl_handlers.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_lookup.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

// The lookups below can share a list of this subtree that the caller has already read. Given
// nullptr, a lookup reads the subtree itself and releases it on return, so a caller with several
// questions saves reads by passing its own list.
const char kNwHardwarePath[] = "Device.X_KOMBEX_COM_NwHardware.";

}  // namespace

extern "C" {

// The generic search behind most lookups here: it finds an object of type unObjId whose parameter
// unKeyParamId equals psConnInInfo and copies out its parameter unOutParamId. The first object
// that has both wins. It returns 0 when found, -1 on null texts, a failed list or no match, and
// otherwise the error of the copy.
int sl_getConnectionInfo(ObjList* pxList, const char* psConnInInfo, uint16_t unObjId, uint16_t unKeyParamId,
                         uint16_t unOutParamId, char* psConnOutInfo)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (psConnInInfo == nullptr || psConnOutInfo == nullptr) return -1;
    // Only a list created here goes into the guard, which frees it on each return path; the
    // caller's list stays the caller's.
    SlObjListGuard owned(nullptr);
    if (pxList == nullptr) {
        owned.p = VARN_CREATE_OBJ();
        if (owned.p == nullptr) {
            SL_ERR("VARN_CREATE_OBJ() Failed\n");
            return -1;
        }
        sl_dbReadObject(owned.p, kNwHardwarePath);
        pxList = owned.p;
    }

    int nResult = 1;  // 1: still searching
    // The callbacks return true to go on to the next element and false to stop the walk.
    sl_forEachObj(pxList, [&](ObjList* obj) {
        if (obj->unObjId != unObjId) return true;
        bool keyMatched = false;
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != unKeyParamId) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| psConnInInfo:|%s|\n", p->sParamValue, psConnInInfo);
            if (strcmp(p->sParamValue, psConnInInfo) != 0) return true;
            keyMatched = true;
            // This ends only the walk over the parameters; keyMatched carries the result to the
            // object walk around it.
            return false;
        });
        if (!keyMatched) return true;
        ParamList* out = sl_findParamById(obj, unOutParamId);
        if (out == nullptr) return true;  // matching key without the wanted value: keep looking
        // The value goes through a local buffer first, so a failed copy leaves psConnOutInfo
        // untouched.
        char value[sizeof out->sParamValue];
        nResult = SL_COPY_AS(fn, value, sizeof value, out->sParamValue);
        if (nResult == 0) {
            // The size of the caller's buffer is not known here. It must have room for whatever
            // fits in sParamValue.
            memcpy(psConnOutInfo, value, strlen(value) + 1);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "psConnOutInfo:|%s|\n", psConnOutInfo);
        }
        SL_LOG_AS(SL_LOG_ERROR, fn, "Desired Information for %s:%s\n", psConnInInfo, value);
        return false;
    });
    if (nResult == 1) {
        SL_ERR("Connection Information not found for :%s\n", psConnInInfo);
        return -1;
    }
    return nResult;
}

// Any group type but "LAN", null included, is looked up among the WAN connections. The inventory
// is read anew on each call, as no list can be passed in.
int sl_getL1IfNameFromConnIfName(const char* psValue, const char* psGroupType, char* psOut)
{
    if (psGroupType != nullptr && strcmp(psGroupType, "LAN") == 0)
        return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_LANCONN, SL_LANCONN_NAME, SL_LANCONN_BASEIFNAME, psOut);
    return sl_getConnectionInfo(nullptr, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_BASEIFNAME, psOut);
}

}  // extern "C"

namespace {

// The match is exact and null is accepted. Callers treat what is not "LAN" as WAN, so a misspelt
// kind searches the WAN objects instead of failing.
bool isLan(const char* psKind) { return psKind != nullptr && strcmp(psKind, "LAN") == 0; }

// The caller's inventory list, or one read here (released by the guard); nullptr (logged under fn)
// when it cannot be made.
ObjList* inventory(const char* fn, ObjList* pxList, SlObjListGuard& owned)
{
    // The caller's list does not enter the guard, so it is not freed here.
    if (pxList != nullptr) return pxList;
    // The guard lives in the calling function, which keeps the returned list valid until that
    // function returns.
    owned.p = sl_readWorkList(fn, kNwHardwarePath);
    return owned.p;
}

// A group count from the root object; 0 when it is out of range.
long groupCount(ObjList* list, uint16_t paramId)
{
    char v[128];
    // Zeroed first, so that a read that stores nothing gives an empty text, hence a count of 0,
    // which validCount refuses.
    memset(v, 0, sizeof v);
    VARN_GET_VALUE(list, SL_OBJ_NWHW, 0, paramId, v);
    return atol(v);
}

// Both ends are included: 1 and 32766 pass, 0 and 32767 do not. Callers check this before handing
// the count to sl_forEachInstance as its limit.
bool validCount(long n) { return n >= 1 && n <= 32766; }

}  // namespace

extern "C" {

// What comes back is the UCI section of the connection whose interface name is psValue. A null
// psValue or psOut is refused by sl_getConnectionInfo.
int sl_getConnnameFromConnIfname(ObjList* pxList, const char* psKind, const char* psValue, char* psOut)
{
    if (isLan(psKind))
        return sl_getConnectionInfo(pxList, psValue, SL_OBJ_LANCONN, SL_LANCONN_NAME, SL_LANCONN_UCISECTION, psOut);
    return sl_getConnectionInfo(pxList, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_UCISECTION, psOut);
}

int sl_getGrModeFromL1ObjName(ObjList* pxList, const char* psL1ObjName, const char* psKind, char* psOut)
{
    if (psL1ObjName == nullptr || psOut == nullptr) return -1;
    if (isLan(psKind))
        return sl_getConnectionInfo(pxList, psL1ObjName, SL_OBJ_LANGROUP, SL_LANGRP_L1OBJ, SL_LANGRP_MODE, psOut);
    // The 16 compared characters include the last ".", so a link instance such as
    // "Device.ATM.Link.1" is answered from its path alone, without reading the inventory.
    if (strncmp(psL1ObjName, "Device.ATM.Link.", 16) == 0) return SL_COPY(psOut, 128, "ATM");
    if (strncmp(psL1ObjName, "Device.PTM.Link.", 16) == 0) return SL_COPY(psOut, 128, "PTM");
    return sl_getConnectionInfo(pxList, psL1ObjName, SL_OBJ_WANGROUP, SL_WANGRP_L1OBJ, SL_WANGRP_MODE, psOut);
}

int sl_getL1ObjNameFromGrMode(ObjList* pxList, const char* psMode, const char* psKind, char* psOut)
{
    if (psMode == nullptr || psOut == nullptr) return -1;
    if (isLan(psKind))
        return sl_getConnectionInfo(pxList, psMode, SL_OBJ_LANGROUP, SL_LANGRP_MODE, SL_LANGRP_L1OBJ, psOut);
    // The forward lookup gives the same mode for each ATM or PTM link, so the mode cannot be
    // traced back to one link. The LAN case is handled before this test and is not affected by it.
    if (strcmp(psMode, "ATM") == 0 || strcmp(psMode, "PTM") == 0) {
        SL_ERR("L1Object Name can't be derived for ATM/PTM\n");
        return -1;
    }
    // If several WAN groups share a mode, the first one in the list that has an L1 object supplies
    // the result.
    return sl_getConnectionInfo(pxList, psMode, SL_OBJ_WANGROUP, SL_WANGRP_MODE, SL_WANGRP_L1OBJ, psOut);
}

int sl_getGrModeFromBaseIfname(ObjList* pxList, const char* psBaseIfname, const char* psKind, char* psOut)
{
    if (psBaseIfname == nullptr || psOut == nullptr) return -1;
    if (isLan(psKind))
        return sl_getConnectionInfo(pxList, psBaseIfname, SL_OBJ_LANGROUP, SL_LANGRP_IFNAME, SL_LANGRP_MODE, psOut);
    // Only the first three characters count, so "nas0" and "nas1" both give "ATM" without a
    // search.
    if (strncmp(psBaseIfname, "nas", 3) == 0) return SL_COPY(psOut, 128, "ATM");
    return sl_getConnectionInfo(pxList, psBaseIfname, SL_OBJ_WANGROUP, SL_WANGRP_IFNAME, SL_WANGRP_MODE, psOut);
}

int sl_getBaseIfnameFromGrMode(ObjList* pxList, const char* psMode, const char* psKind, char* psOut)
{
    if (psMode == nullptr || psOut == nullptr) return -1;
    if (isLan(psKind))
        return sl_getConnectionInfo(pxList, psMode, SL_OBJ_LANGROUP, SL_LANGRP_MODE, SL_LANGRP_IFNAME, psOut);
    // The answer is the fixed text "nasx", whichever ATM link is meant. sl_getGrModeFromBaseIfname
    // turns it back into "ATM" through its prefix.
    if (strcmp(psMode, "ATM") == 0) return SL_COPY(psOut, 128, "nasx");
    return sl_getConnectionInfo(pxList, psMode, SL_OBJ_WANGROUP, SL_WANGRP_MODE, SL_WANGRP_IFNAME, psOut);
}

int sl_getGrModeFromConnIfname(ObjList* pxList, const char* psValue, const char* psKind, char* psOut)
{
    // Unlike the lookups above, this one accepts only the exact kind "WAN"; null or "LAN" gives -1
    // instead of falling back to a default.
    if (psKind == nullptr || strcmp(psKind, "WAN") != 0) return -1;
    return sl_getConnectionInfo(pxList, psValue, SL_OBJ_WANCONN, SL_WANCONN_NAME, SL_WANCONN_CONNMODE, psOut);
}

int sl_getIfaceModeType(const char* psBaseIfname, ObjList* pxList, char* psKind, char* psMode)
{
    if (psBaseIfname == nullptr || psKind == nullptr || psMode == nullptr) return -1;
    SlObjListGuard owned(nullptr);
    ObjList* list = inventory(__func__, pxList, owned);
    if (list == nullptr) return -1;
    struct Group {
        uint16_t objId, ifnameId, modeId;
        const char* kind;
    };
    // The order decides: a base interface listed in both kinds of group is reported as WAN, since
    // the loop returns at its first hit.
    static const Group groups[] = {{SL_OBJ_WANGROUP, SL_WANGRP_IFNAME, SL_WANGRP_MODE, "WAN"},
                                   {SL_OBJ_LANGROUP, SL_LANGRP_IFNAME, SL_LANGRP_MODE, "LAN"}};
    for (const Group& g : groups) {
        ObjList* hit = nullptr;
        sl_forEachObj(list, [&](ObjList* o) {
            if (o->unObjId != g.objId) return true;
            const char* v = sl_findParamValue(o, g.ifnameId);
            if (v == nullptr || strcmp(v, psBaseIfname) != 0) return true;
            hit = o;
            return false;
        });
        if (hit == nullptr) continue;
        // The kind is written before the mode, so a failed copy of the mode returns -1 with psKind
        // already changed.
        if (SL_COPY(psKind, 128, g.kind) != 0) return -1;
        // A group without a Mode leaves the caller's mode as it was.
        if (const char* mode = sl_findParamValue(hit, g.modeId))
            if (SL_COPY(psMode, 128, mode) != 0) return -1;
        SL_DBG("Base Interface name:%s Type:%s Mode:%s\n", psBaseIfname, psKind, psMode);
        return 0;
    }
    SL_DBG("Base Interface name %s not found in Vendor DB\n", psBaseIfname);
    return -1;
}

// Takes the names from the PTM or ATM link object itself, not from the vendor inventory: its name
// becomes the base interface and its lower layers the L1 object. Both outputs must hold 128
// characters.
int sl_getDslL1Ifname(const char* psL1MappingObj, uint32_t nCheckMode, char* psL1ObjName, char* psBaseIfname)
{
    if (psL1MappingObj == nullptr || psL1ObjName == nullptr || psBaseIfname == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // Here 15 characters are compared, without the final ".", so the path of the whole table
    // matches as well as that of an instance.
    bool ptm = strncmp(psL1MappingObj, "Device.PTM.Link", 15) == 0;
    bool atm = strncmp(psL1MappingObj, "Device.ATM.Link", 15) == 0;
    // Stays empty for PTM, so the PPPoA exception at the end can apply only to ATM.
    char linkType[128] = "";
    sl_dbReadObject(list.p, psL1MappingObj);
    // For other paths neither output is written, and the final test then looks at what the caller
    // left in psBaseIfname; it must hold a terminated text on entry.
    if (ptm || atm) {
        uint16_t objId = ptm ? SL_OBJ_PTM_LINK : SL_OBJ_ATM_LINK;
        auto read = [&](uint16_t id, char* out) {
            // Cleared on each use because v is shared by several reads: a missing value must come
            // back empty, not as the previous parameter.
            memset(out, 0, 128);
            VARN_GET_VALUE(list.p, objId, 1, id, out);
        };
        char v[128];
        // Mode 2 skips the enable test, so a disabled link still gives its names.
        if (nCheckMode != 2) {
            read(ptm ? SL_PTM_ENABLE : SL_ATM_ENABLE, v);
            // Only an explicit "false" or "0" counts as disabled; an empty or missing value passes
            // as enabled.
            if (strcmp(v, "false") == 0 || strcmp(v, "0") == 0) {
                SL_CRIT("Object %s is disabled\n", psL1MappingObj);
                return -1;
            }
        }
        if (atm) read(SL_ATM_LINKTYPE, linkType);
        read(ptm ? SL_PTM_NAME : SL_ATM_NAME, v);
        // Copied even when empty, so that the final test judges this link's own name and not an
        // older text in the buffer.
        memcpy(psBaseIfname, v, strlen(v) + 1);
        read(ptm ? SL_PTM_LOWERLAYERS : SL_ATM_LOWERLAYERS, v);
        memcpy(psL1ObjName, v, strlen(v) + 1);
    }
    // A PPPoA link has no base interface of its own.
    if (strcmp(linkType, "PPPoA") == 0 || psBaseIfname[0] != '\0') return 0;
    SL_ERR("Unable to get Base interface name\n");
    return -1;
}

// Searches the WAN groups, then the LAN groups, for the one whose L1 object equals psL1MappingObj,
// and returns its interface name. For a comma-separated list it returns 0 without writing either
// output, so callers must initialise both.
int sl_getNonDslL1Ifname(const char* psL1MappingObj, ObjList* pxList, char* psL1ObjName, char* psBaseIfname)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (psL1MappingObj == nullptr || psL1ObjName == nullptr || psBaseIfname == nullptr) return -1;
    // Several L1 objects at once have no single base interface.
    if (strchr(psL1MappingObj, ',') != nullptr) return 0;
    SlObjListGuard owned(nullptr);
    ObjList* list = inventory(__func__, pxList, owned);
    if (list == nullptr) return -1;
    int rc = -1;
    // The search reports through rc, which it captures by reference: it stays -1 unless a group
    // matches, and then takes the result of the copy.
    auto search = [&](uint16_t objId, uint16_t l1Id, uint16_t ifnameId, long n) {
        sl_forEachInstance(list, objId, n, [&](ObjList* o, uint32_t) {
            const char* l1 = sl_findParamValue(o, l1Id);
            SL_LOG_AS(SL_LOG_DEBUG, fn, "!!!!!!!!! psL1MappingObject:|%s| Mapping Object:|%s|\n", psL1MappingObj,
                      l1 ? l1 : "");
            if (l1 == nullptr || strcmp(l1, psL1MappingObj) != 0) return true;
            const char* base = sl_findParamValue(o, ifnameId);
            // A matching group without an interface name still counts as found: the base becomes
            // empty, rc is 0 and the LAN groups are not searched.
            rc = SL_COPY_AS(fn, psBaseIfname, 128, base != nullptr ? base : "");
            if (rc == 0) SL_LOG_AS(SL_LOG_DEBUG, fn, "Base Interface Name:%s\n", psBaseIfname);
            return false;
        });
    };
    long n = groupCount(list, SL_NWHW_WANGROUP_COUNT);
    if (validCount(n))
        search(SL_OBJ_WANGROUP, SL_WANGRP_L1OBJ, SL_WANGRP_IFNAME, n);
    else
        SL_ERR("Invalid value of WAN Group Count [%d]\n", (int)n);
    // An invalid WAN count also leads here, so a LAN group can still be found when the WAN part of
    // the inventory is unusable.
    if (rc != 0) {
        n = groupCount(list, SL_NWHW_LANGROUP_COUNT);
        if (validCount(n))
            search(SL_OBJ_LANGROUP, SL_LANGRP_L1OBJ, SL_LANGRP_IFNAME, n);
        else
            SL_ERR("Invalid value of LAN Group Count [%d]\n", (int)n);
        // Without a match psBaseIfname is not written, so a text the caller put there survives and
        // silences this message; the result is still -1.
        if (rc != 0 && psBaseIfname[0] == '\0') SL_ERR("Unable to get Base interface name\n");
    }
    // The L1 object name is handed back even when no group matched, so it can be filled although
    // the function returns -1.
    if (SL_COPY(psL1ObjName, 128, psL1MappingObj) != 0) return -1;
    return rc;
}

int sl_getConnectionType(const char* psL1ObjName, ObjList* pxList, char* psOut)
{
    const char* const fn = __func__;  // the lambdas below log under this name
    if (psL1ObjName == nullptr || psOut == nullptr) return -1;
    // The comma is tested before the prefixes, so a list of several objects gives "ETH" even if
    // its first entry is a PTM or ATM link.
    if (strchr(psL1ObjName, ',') != nullptr) return SL_COPY(psOut, 128, "ETH");
    if (strncmp(psL1ObjName, "Device.PTM.Link.", 16) == 0) return SL_COPY(psOut, 128, "PTM");
    if (strncmp(psL1ObjName, "Device.ATM.Link.", 16) == 0) return SL_COPY(psOut, 128, "ATM");
    SlObjListGuard owned(nullptr);
    ObjList* list = inventory(__func__, pxList, owned);
    if (list == nullptr) return -1;
    int rc = -1;
    long n = groupCount(list, SL_NWHW_WANGROUP_COUNT);
    if (validCount(n)) {
        sl_forEachInstance(list, SL_OBJ_WANGROUP, n, [&](ObjList* o, uint32_t) {
            const char* l1 = sl_findParamValue(o, SL_WANGRP_L1OBJ);
            // A bridge port names its lower layer with or without the final ".".
            if (l1 == nullptr || sl_pathEquals(l1, psL1ObjName) != 1) return true;
            const char* mode = sl_findParamValue(o, SL_WANGRP_MODE);
            // A group without a mode gives an empty text and success, so callers that need a mode
            // must check for an empty psOut.
            rc = SL_COPY_AS(fn, psOut, 128, mode != nullptr ? mode : "");
            if (rc == 0) SL_LOG_AS(SL_LOG_DEBUG, fn, "WAN Mode:|%s|\n", psOut);
            return false;
        });
    }
    // LAN groups are not consulted here. Without a match psOut keeps its content.
    if (rc != 0) SL_CRIT("WAN Mode not known for connection L1 ObjectName:%s\n", psL1ObjName);
    return rc;
}

// Splits "first,second" at the commas: "eth0,wan,x" gives "eth0" and "wan", and the rest is
// ignored. The commas passed are overwritten with terminators, so the same buffer cannot be split
// a second time.
int sl_getNames(char* psPair, char* psFirst, char* psSecond)
{
    if (psPair == nullptr || psFirst == nullptr || psSecond == nullptr) return -1;
    // Tokens as strtok gives them, within the first 128 characters; the pair is cut in place.
    char* cur = psPair;
    // Points at the terminator or, for a longer text, at the character behind the limit; next()
    // tells the two apart by looking at *end.
    char* end = psPair + strnlen(psPair, 128);
    auto next = [&]() -> char* {
        while (cur < end && *cur == ',') cur++;
        if (cur >= end) return nullptr;
        char* tok = cur;
        while (cur < end && *cur != ',') cur++;
        // Stepping past the cut comma lets the next call start at the following token.
        if (cur < end) *cur++ = '\0';
        else if (*end != '\0') return nullptr;  // no end inside the limit
        return tok;
    };
    char* first = next();
    if (first == nullptr) {
        SL_ERR("Tuple is corrupted !!!!\n");
        return -1;
    }
    if (SL_COPY(psFirst, 128, first) != 0) return -1;
    // psFirst is already filled at this point and keeps its value if the second name is missing.
    char* second = next();
    if (second == nullptr) {
        SL_ERR("Tuple is corrupted !!!!\n");
        return -1;
    }
    if (SL_COPY(psSecond, 128, second) != 0) return -1;
    return 0;
}

// Has three results: 0 when both names were copied, -1 for a null pointer or a failed copy, and 1
// for another address instance, where the outputs stay untouched and no error is meant.
int sl_getNewNames(const char* psUCISection, const char* psIface, int nIPv4Instance, char* psOutSection,
                   char* psOutIface)
{
    // Only the first address of a connection gets the section and interface names.
    if (nIPv4Instance != 1) return 1;
    if (psUCISection == nullptr || psIface == nullptr || psOutSection == nullptr || psOutIface == nullptr) return -1;
    if (SL_COPY(psOutSection, 128, psUCISection) != 0) return -1;
    if (SL_COPY(psOutIface, 128, psIface) != 0) return -1;
    return 0;
}

// Edits a list of "interface,section,base" tuples joined by ";". nOper 1 appends a tuple, 2
// deletes one and 4 renames the interface of one; other values are refused. psOut must have room
// for 128 characters.
int sl_updateIfnamesArray(char* psIfnamesArr, const char* psOldIfname, const char* psNewIfname,
                          const char* psUCISection, const char* psBaseIfaceName, uint32_t nOper, char* psOut)
{
    if (psOut == nullptr) return -1;
    const char* arr = psIfnamesArr != nullptr ? psIfnamesArr : "";
    const char* sec = psUCISection != nullptr ? psUCISection : "";
    const char* base = psBaseIfaceName != nullptr ? psBaseIfaceName : "";
    // The new list is built here first, so psOut may be the same buffer as psIfnamesArr, and a
    // result that does not fit leaves it unchanged.
    char result[128];
    if (nOper == 1) {
        if (psNewIfname == nullptr) return -1;
        SL_DBG("Adding new tupple\n");
        // The ";" is written even when the list is empty, so the first tuple gives a text such as
        // ";eth0,wan,eth0". The search below accepts a tuple after a ";" as well as at the start.
        if (SL_FMT(result, sizeof result, "%s;%s,%s,%s", arr, psNewIfname, sec, base) != 0) return -1;
        memcpy(psOut, result, strlen(result) + 1);
        return 0;
    }
    if (nOper != 2 && nOper != 4) {
        SL_DBG("Unsupported Operation\n");
        return -1;
    }
    if (psOldIfname == nullptr || (nOper == 4 && psNewIfname == nullptr)) return -1;

    // Del finds the whole tuple "old,section,base"; Mod renames an interface and finds the tuple by
    // its name alone. Either stands between ";" separators or the ends of the text, so that a
    // longer name never matches.
    std::string tuple = nOper == 2 ? std::string(psOldIfname) + "," + sec + "," + base : std::string(psOldIfname);
    std::string_view text(arr);
    size_t pos = text.find(tuple);
    while (pos != std::string_view::npos) {
        bool startOk = pos == 0 || text[pos - 1] == ';';
        size_t after = pos + tuple.size();
        // The length test comes first and guards both reads of text[after]. When renaming "eth0",
        // "eth0.5" fails here because "." follows the match, and a section or base field of that
        // name fails the start test because a "," precedes it.
        bool endOk = after == text.size() || text[after] == ';' || (nOper == 4 && text[after] == ',');
        // An empty old name would match everywhere; refusing it lets the loop run to the end and
        // report "not found".
        if (startOk && endOk && !tuple.empty()) break;
        // Continues one character further on, not behind the whole match, so that overlapping
        // candidates are tried too.
        pos = text.find(tuple, pos + 1);
    }
    if (pos == std::string_view::npos) {
        SL_ERR("Old ifname:%s not found in Old psIfnamesArr:%s\n", psOldIfname, arr);
        return -1;
    }
    std::string head(text.substr(0, pos));
    std::string tail(text.substr(pos + tuple.size()));
    int rc;
    // Deleting "b,s,e" from "a,s,e;b,s,e;c,s,e" leaves the head "a,s,e;" and the tail ";c,s,e";
    // dropping the tail's ";" joins them as "a,s,e;c,s,e". If the only tuple is deleted, both
    // parts are empty and so is the result.
    if (nOper == 2) {
        SL_DBG("Deleting existing tupple\n");
        // Drop the tuple with the ";" after it, or, for the last one, with the ";" before it.
        if (!tail.empty())
            tail.erase(0, 1);
        else if (!head.empty())
            head.pop_back();
        rc = SL_FMT(result, sizeof result, "%s%s", head.c_str(), tail.c_str());
    } else {
        SL_DBG("Modifying existing tupple\n");
        // The tail still begins with the section and base of the tuple, so only the name changes:
        // renaming "eth0" to "ppp0" turns "eth0,wan,eth0" into "ppp0,wan,eth0".
        rc = SL_FMT(result, sizeof result, "%s%s%s", head.c_str(), psNewIfname, tail.c_str());
    }
    if (rc != 0) return -1;
    memcpy(psOut, result, strlen(result) + 1);
    return 0;
}

}  // extern "C"
