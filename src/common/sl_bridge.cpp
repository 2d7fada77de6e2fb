// Bridge, port and VLAN queries over the host database and the vendor hardware objects.
#include "sl_bridge.h"

#include <stdlib.h>
#include <string.h>

#include <string_view>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_utils.h"

namespace {

const char kBridgePath[] = "Device.Bridging.Bridge.";
// The LANGroup table lies inside the NwHardware subtree. A lookup that needs LAN groups alone
// reads the smaller path, while a connection lookup reads the whole subtree because it joins the
// connection and group tables from one list.
const char kNwHardwarePath[] = "Device.X_KOMBEX_COM_NwHardware.";
const char kLANGroupPath[] = "Device.X_KOMBEX_COM_NwHardware.LANGroup.";

// Matches the 128-byte output buffers that the header asks of callers. Several functions here get
// a bare pointer and use this constant as its size, so raising it would let them write past a
// caller's buffer.
constexpr size_t kValueSize = 128;

// Copies a text into an output only when it fits; the output is left as it was otherwise.
int copyOut(const char* psFunc, char* psOut, size_t unSize, const char* psValue)
{
    // The text is formatted into tmp first, so psOut changes only once the whole value is known to
    // fit. The cap holds for larger outputs too: with unSize 512, a value of 300 characters is
    // still refused.
    char tmp[256];
    if (unSize > sizeof tmp) unSize = sizeof tmp;
    if (SL_FMT_AS(psFunc, tmp, unSize, "%s", psValue) != 0) return -1;
    memcpy(psOut, tmp, strlen(tmp) + 1);
    return 0;
}

// Whether a comma-separated member list holds the name as one whole entry.
bool hasMember(std::string_view members, std::string_view name)
{
    // Without this test an empty name would match an empty list, or the gap in "eth0,,eth1".
    if (name.empty()) return false;
    // For "eth2" in "eth10,eth2" the first round compares "eth10" and drops six characters. The
    // second finds no comma, so substr takes the whole rest, "eth2", and matches. The compare must
    // come before the npos test, or the last entry would be missed. Blanks are not trimmed.
    while (true) {
        size_t comma = members.find(',');
        if (members.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) return false;
        members.remove_prefix(comma + 1);
    }
}

// Shared walk of the members and type getters: the wanted parameter of the first bridge named
// psBridgeIfname goes to psOut.
int bridgeValue(const char* psFunc, ObjList* pxObjList, const char* psBridgeIfname, const char* psWantedName,
                uint16_t unWantedId, size_t unOutSize, char* psOut, bool bType)
{
    if (psBridgeIfname == nullptr || psOut == nullptr) return -1;
    // The guard receives a list only when this function makes one. A list passed in by the caller
    // stays the caller's and never gets into the guard.
    SlObjListGuard owned(nullptr);
    if (pxObjList == nullptr) {
        owned.p = sl_newWorkList(psFunc);
        if (owned.p == nullptr) return -1;
        char info[SL_DB_INFO_SIZE] = {0};
        // The read asks for the name and the wanted parameter of whichever bridges exist; the walk
        // below picks the bridge. The result is not tested, so an empty list simply ends as "not
        // found".
        pxSlToCall->getValueFromDb(owned.p, info, kBridgePath, SL_DB_MODE_FILTER, "X_KOMBEX_COM_Name", SL_DB_ANY,
                                   psWantedName, SL_DB_ANY, (const char*)nullptr);
        pxObjList = owned.p;
    }
    int nResult = 1;  // 1: no bridge of that name yet
    // In these walks a callback returns true to go on to the next object and false to stop.
    sl_forEachObj(pxObjList, [&](ObjList* obj) {
        ParamList* name = sl_findParamById(obj, SL_BRIDGE_NAME);
        if (name == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, psFunc, "pxParam->sParamValue:|%s| psBridgeIfname:|%s|\n", name->sParamValue,
                  psBridgeIfname);
        if (strcmp(name->sParamValue, psBridgeIfname) != 0) return true;
        nResult = 0;
        ParamList* wanted = sl_findParamById(obj, unWantedId);
        // The first bridge of that name decides. If it lacks the wanted parameter, the walk still
        // stops, the result is 0 and psOut keeps its old content.
        if (wanted == nullptr) return false;
        if (copyOut(psFunc, psOut, unOutSize, wanted->sParamValue) != 0) {
            nResult = -1;
            return false;
        }
        if (bType)
            SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Bridge(%s) type: %s\n", psBridgeIfname, psOut);
        else
            SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Members of Bridge %s: %s\n", psBridgeIfname, psOut);
        return false;
    });
    // The internal 1 never leaves this function: a missing bridge is logged and reported as 0,
    // like a found one. A caller that must tell the two apart has to preset psOut and look whether
    // it changed.
    if (nResult == 1) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Bridge Interface %s not found in DB.\n", psBridgeIfname);
        return 0;
    }
    return nResult;
}

}  // namespace

extern "C" {

int sl_getL1ObjNameFromBaseIfName(const char* psBaseIfName, char* psOut)
{
    if (psBaseIfName == nullptr || psOut == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    char info[SL_DB_INFO_SIZE] = {0};
    // The filtered read carries only the parameters it names, so the L1 object is named too.
    pxSlToCall->getValueFromDb(list.p, info, kLANGroupPath, SL_DB_MODE_FILTER, "InterfaceName", psBaseIfName,
                               "L1ObjectName", SL_DB_ANY, (const char*)nullptr);
    char value[kValueSize] = {0};
    // The filter on InterfaceName has already done the matching, so the name is not compared again
    // here. The copy takes the terminator along and is at most 128 bytes long. When the lookup
    // fails, psOut is not written.
    if (VARN_GET_VALUE(list.p, SL_OBJ_LANGROUP, 0, SL_LANGRP_L1OBJ, value) == 0)
        memcpy(psOut, value, strnlen(value, sizeof value - 1) + 1);
    SL_DBG("L1Object Name for %s:%s\n", psBaseIfName, psOut);
    return 0;
}

// Joins two tables in two walks: connection name to base interface, then base interface to the
// group that owns it, whose L1 object is the answer. For example, a connection "nas0.1" with base
// "nas0" leads to the group whose interface is "nas0".
int sl_getL1ObjNameFromConnIfName(const char* psConnName, uint8_t bWAN, char* psOut)
{
    const char* fn = __func__;
    if (psConnName == nullptr || psOut == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // One read serves both walks. Its result is not tested; with an empty list the first walk
    // finds nothing and the function returns 0 with psOut untouched.
    sl_dbReadObject(list.p, kNwHardwarePath);

    // These six ids switch together, so the walks below are the same code for WAN and LAN. A new
    // table needs all six, since a connection id of one side with a group id of the other would
    // join unrelated entries.
    const uint16_t connObj = bWAN ? SL_OBJ_WANCONN : SL_OBJ_LANCONN;
    const uint16_t connName = bWAN ? SL_WANCONN_NAME : SL_LANCONN_NAME;
    const uint16_t connBase = bWAN ? SL_WANCONN_BASEIFNAME : SL_LANCONN_BASEIFNAME;
    const uint16_t grpObj = bWAN ? SL_OBJ_WANGROUP : SL_OBJ_LANGROUP;
    const uint16_t grpIfname = bWAN ? SL_WANGRP_IFNAME : SL_LANGRP_IFNAME;
    const uint16_t grpL1 = bWAN ? SL_WANGRP_L1OBJ : SL_LANGRP_L1OBJ;

    char sBaseIfName[kValueSize] = {0};
    int nResult = 1;  // 1: no entry yet
    sl_forEachObj(list.p, [&](ObjList* obj) {
        if (obj->unObjId != connObj) return true;
        bool matched = false;
        // The inner walk goes past a name that differs instead of stopping there, so an object
        // carrying the name parameter more than once matches on any of them.
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != connName) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| psConnIface:|%s|\n", p->sParamValue, psConnName);
            matched = strcmp(p->sParamValue, psConnName) == 0;
            return !matched;
        });
        if (!matched) return true;
        // An entry without a base interface counts as not found.
        ParamList* base = sl_findParamById(obj, connBase);
        if (base == nullptr || base->sParamValue[0] == '\0') return true;
        // A base name that does not fit fails the whole call, because a shortened name could match
        // the wrong group in the second walk.
        nResult = SL_FMT_AS(fn, sBaseIfName, sizeof sBaseIfName, "%s", base->sParamValue);
        return false;
    });
    if (nResult < 0) return -1;
    if (nResult == 1) {
        SL_ERR("Base Interface Name not found for :%s\n", psConnName);
        SL_ERR("L1ObjectName not found for :%s\n", psConnName);
        return 0;
    }
    SL_DBG("ConnName:|%s| -> BaseIfaceName:|%s|\n", psConnName, sBaseIfName);

    // The state must go back to 1 here. The first walk left 0, and without the reset a missing
    // group would pass for a found one.
    nResult = 1;
    sl_forEachObj(list.p, [&](ObjList* obj) {
        if (obj->unObjId != grpObj) return true;
        bool matched = false;
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != grpIfname) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| sBaseIfName:|%s|\n", p->sParamValue, sBaseIfName);
            matched = strcmp(p->sParamValue, sBaseIfName) == 0;
            return !matched;
        });
        if (!matched) return true;
        ParamList* l1 = sl_findParamById(obj, grpL1);
        // A matching group without an L1 object writes an empty string, whereas a missing group
        // leaves psOut untouched.
        nResult = copyOut(fn, psOut, kValueSize, l1 != nullptr ? l1->sParamValue : "");
        return false;
    });
    if (nResult < 0) return -1;
    if (nResult == 1) {
        SL_ERR("L1ObjectName not found for :%s\n", psConnName);
        return 0;
    }
    SL_DBG("ConnName:|%s| -> BaseIfaceName:|%s| -> L1ObjectName:|%s|\n", psConnName, sBaseIfName, psOut);
    return 0;
}

int sl_getBridgeMembers(ObjList* pxObjList, const char* psBridgeIfname, char* psOut)
{
    // The signature carries no output size, so the fixed 128 bytes apply; the type getter below
    // passes its caller's size instead.
    return bridgeValue(__func__, pxObjList, psBridgeIfname, "X_KOMBEX_COM_BridgeMembers", SL_BRIDGE_MEMBERS,
                       kValueSize, psOut, false);
}

int sl_getBridgeTypeByBrName(ObjList* pxObjList, const char* psBridgeIfname, uint32_t unOutSize, char* psOut)
{
    return bridgeValue(__func__, pxObjList, psBridgeIfname, "X_KOMBEX_COM_BridgeType", SL_BRIDGE_TYPE, unOutSize,
                       psOut, true);
}

int sl_isWANConn(ObjList* pxObjList, const char* psConnIfname)
{
    if (psConnIfname == nullptr) return -1;
    char value[kValueSize] = {0};
    VARN_GET_VALUE(pxObjList, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, value);
    int nCount = sl_textToInt(value);
    SL_DBG("WAN Connection NumberOfEntries: %d\n", nCount);
    if (nCount < 1) SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]\n", nCount);
    // The loop stops at the smaller of the announced count and the objects really in the list.
    // With a count of 8 and 2 objects, only instances 1 and 2 are asked for. Instances count from
    // 1 here.
    const int present = (int)sl_objCount(pxObjList, SL_OBJ_WANCONN);
    for (int i = 1; i <= nCount && i <= present; i++) {
        // Cleared in each round, so a failed read cannot leave the previous connection's name to
        // be compared again.
        char sVal[kValueSize] = {0};
        VARN_GET_VALUE(pxObjList, SL_OBJ_WANCONN, (uint32_t)i, SL_WANCONN_NAME, sVal);
        SL_DBG("sVal:|%s| psConnIfname:|%s|\n", sVal, psConnIfname);
        if (strcmp(sVal, psConnIfname) == 0) {
            SL_DBG("Connection Name (%s) is a WAN Connection\n", psConnIfname);
            // Zero means yes and -1 means no, so the result must be compared with 0 and not used
            // as a truth value.
            return 0;
        }
    }
    SL_DBG("Connection Name (%s) not found in WAN Connection List\n", psConnIfname);
    return -1;
}

int sl_getBridgeType(const char* psMembers, uint32_t* punType)
{
    if (psMembers == nullptr || punType == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    int rc = sl_dbReadObject(list.p, "Device.X_KOMBEX_COM_NwHardware");
    // Returning before the type is written keeps the caller's value when the hardware objects
    // cannot be read.
    if (rc != 0) return rc;
    *punType = SL_BRIDGE_LAN;
    // strtok_r writes into its input, so it works on a copy of the const list. A list that does
    // not fit in 127 bytes with its terminator returns -1, at which point the type is already set
    // to LAN.
    char members[127];
    if (SL_COPY(members, sizeof members, psMembers) != 0) return -1;
    char* save = nullptr;
    // One WAN member is enough: for "eth0,nas0" with nas0 a WAN connection, the type goes from 1
    // to 3 at the second token and the loop ends. strtok_r skips empty entries. The guest type is
    // not assigned here.
    for (char* tok = strtok_r(members, ",", &save); tok != nullptr; tok = strtok_r(nullptr, ",", &save)) {
        if (sl_isWANConn(list.p, tok) == 0) {
            *punType = SL_BRIDGE_WAN;
            SL_DBG("Connection %s is a WAN\n", tok);
            break;
        }
    }
    return 0;
}

int sl_isBridged(const char* psIfname)
{
    if (psIfname == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // The filtered read is itself the test. A non-zero result stands both for "no such port" and
    // for a failed read, and both give -1.
    if (sl_dbReadFiltered(list.p, "Device.Bridging.Bridge.*.Port", "Name", psIfname) != 0) {
        SL_DBG("Interface %s not found under Bridge\n", psIfname);
        return -1;
    }
    char name[kValueSize] = {0};
    // The name is fetched for the log line alone, from the bridge or else from the port object.
    // Its absence does not change the answer.
    if (sl_getObjName(list.p, SL_OBJ_BRIDGE, 1, name) != 0) sl_getObjName(list.p, SL_OBJ_BRIDGE_PORT, 1, name);
    SL_DBG("Interface %s is found under Bridge[%s]\n", psIfname, name);
    return 0;
}

int sl_isLANPort(const char* psBaseIfname, ObjList* pxObjList)
{
    const char* fn = __func__;
    if (psBaseIfname == nullptr) return -1;
    SL_DBG("Interface Name:%s\n", psBaseIfname);
    SlObjListGuard owned(nullptr);
    if (pxObjList == nullptr) {
        owned.p = sl_newWorkList(__func__);
        if (owned.p == nullptr) return -1;
        sl_dbReadObject(owned.p, kLANGroupPath);
        pxObjList = owned.p;
    }
    int nResult = -1;
    // The match goes by parameter id without looking at the object id, so a caller's list may hold
    // other objects beside the LAN groups. The outer callback returns false once nResult is 0,
    // which ends both walks at the first match.
    sl_forEachObj(pxObjList, [&](ObjList* obj) {
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_LANGRP_IFNAME) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| psBaseIfname:|%s|\n", p->sParamValue, psBaseIfname);
            if (strcmp(p->sParamValue, psBaseIfname) != 0) return true;
            nResult = 0;
            return false;
        });
        return nResult != 0;
    });
    if (nResult == 0) SL_DBG("%s is a lan port\n", psBaseIfname);
    return nResult;
}

int sl_isVLAN(const char* psIfname)
{
    if (psIfname == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    if (sl_dbReadFiltered(list.p, "Device.Ethernet.VLANTermination.", "Name", psIfname) != 0) {
        SL_DBG("Interface %s is not VLAN Interface.\n", psIfname);
        return -1;
    }
    SL_DBG("Interface %s is VLAN Interface.\n", psIfname);
    return 0;
}

int sl_getBridgeName(const char* psMember, char* psBridgeName, char* psMembers)
{
    const char* fn = __func__;
    if (psMember == nullptr || psBridgeName == nullptr || psMembers == nullptr) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    char info[SL_DB_INFO_SIZE] = {0};
    // All bridges are read, since the member is one entry inside a comma-separated value and has
    // to be searched for in the walk.
    pxSlToCall->getValueFromDb(list.p, info, "Device.Bridging.Bridge", SL_DB_MODE_FILTER,
                               "X_KOMBEX_COM_BridgeMembers", SL_DB_ANY, "X_KOMBEX_COM_Name", SL_DB_ANY,
                               (const char*)nullptr);
    int nResult = 1;  // 1: not found yet
    sl_forEachObj(list.p, [&](ObjList* obj) {
        ParamList* members = sl_findParamById(obj, SL_BRIDGE_MEMBERS);
        if (members == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Target Bridge Member Name:|%s| Existing Bridge Memeber Names:|%s|\n", psMember,
               members->sParamValue);
        // Whole entries only: "eth1" is no member of "eth10,eth2".
        if (!hasMember(members->sParamValue, psMember)) return true;
        // A bridge without a name counts as not found.
        ParamList* name = sl_findParamById(obj, SL_BRIDGE_NAME);
        if (name == nullptr || name->sParamValue[0] == '\0') return true;
        // A member list too long for psMembers makes the walk try the next bridge. The members are
        // written before the name, so a name that does not fit returns -1 with psMembers already
        // changed; use both outputs only after a 0.
        if (copyOut(fn, psMembers, kValueSize, members->sParamValue) != 0) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "%s if Member of %s\n", psMember, members->sParamValue);
        nResult = copyOut(fn, psBridgeName, kValueSize, name->sParamValue);
        return false;
    });
    // Unlike the member and type getters, a search without a hit is -1 here.
    if (nResult == 1) {
        SL_CRIT("%s is not found under any bridge\n", psMember);
        return -1;
    }
    return nResult;
}

}  // extern "C"
