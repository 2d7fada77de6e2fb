// Interface registration and WAN mode change: each group of the notification is compared with the
// stored vendor groups, answered to the host, written into UCI and has its connections brought up.
#include "sl_ifacereg.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "sl_bringconn.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ifacesect.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_utils.h"
#include "sl_vendorgrp.h"

namespace {

constexpr size_t kText = 128;
constexpr long kCountMax = 32766;
constexpr uint32_t kReplyFlag = 0x400;

void freeGroups(ConnGrpInfo* head)
{
    while (head != nullptr) {
        ConnGrpInfo* next = head->pxNext;
        varn_free(head, __FILE__, __LINE__);
        head = next;
    }
}

// The records of one notification, released on every path.
struct Groups {
    ConnGrpInfo* head = nullptr;
    Groups() = default;
    Groups(const Groups&) = delete;
    Groups& operator=(const Groups&) = delete;
    ~Groups() { freeGroups(head); }
};

// A record field filled from the notification parameter of the same name.
struct GroupParam {
    const char* name;
    size_t offset;
    const char* logText;  // logged followed by the value
};

const GroupParam kGroupParams[] = {
    {"Enable", offsetof(ConnGrpInfo, sEnable), "Connection Group Enable Status:"},
    {"LinkEnable", offsetof(ConnGrpInfo, sLinkEnable), "Connection Group Link Enable Status:"},
    {"Mode", offsetof(ConnGrpInfo, sMode), "Connection Group Mode:"},
    {"Ifname", offsetof(ConnGrpInfo, sIfname), "Connection Group Name:"},
    {"BondMembers", offsetof(ConnGrpInfo, sBondMembers), "Connection Group Bondmembers:"},
    {"L1ObjectName", offsetof(ConnGrpInfo, sL1ObjectName), "Connection Group L1 Object Name:"},
    {"MACVLAN", offsetof(ConnGrpInfo, sMACVLAN), "Connection Group MACVLAN Support:"},
    {"Bond", offsetof(ConnGrpInfo, sBond), "Connection Group Bond Support:"},
    {"Protos", offsetof(ConnGrpInfo, sProtos), "Connection Group Supported Protos:"},
};

char* fieldAt(ConnGrpInfo* g, size_t offset) { return reinterpret_cast<char*>(g) + offset; }

// The flags and the stored group's name of one group; fresh for every group, so that a new group
// is never taken for the one before it.
struct GroupState {
    uint8_t bNewConnGroup = 1;
    uint8_t bL1Enabled = 1;
    uint8_t bL1LinkEnabled = 1;
    uint8_t bNewData = 0;
    char sObjName[SL_VENDOR_OBJNAME] = {0};

    void update(SlData* pxSldata, ObjList* db, ConnGrpInfo* g)
    {
        sl_updateVendorConfig(pxSldata, db, g, &bNewConnGroup, &bL1Enabled, &bL1LinkEnabled, &bNewData, sObjName);
    }
};

// What one notification works on: the working copy of the vendor hardware objects, a new reply
// list in the request, and the notification's groups; all released on every path.
struct Notification {
    SlObjListGuard db{nullptr};
    Groups groups;

    // False when a list cannot be made (logged under fn's name).
    bool open(const char* fn, SlData* pxSldata)
    {
        db.p = sl_newWorkList(fn);
        if (db.p == nullptr) return false;
        sl_dbReadObject(db.p, "Device.X_KOMBEX_COM_NwHardware.");
        // The host's request list stays the host's; the reply is a new list.
        ObjList* reply = VARN_CREATE_OBJ();
        if (reply == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_OBJ() Failed");
            return false;
        }
        pxSldata->pxObjList = reply;
        sl_getConnGrpInfo(pxSldata->pxNotifyParams, &groups.head);
        return true;
    }
};

bool isType(const ConnGrpInfo* g, const char* type) { return strcmp(g->sType, type) == 0; }

// The records of a type whose names may be used, in order; an unfit one is refused here (logged)
// and nothing is written for it.
std::vector<ConnGrpInfo*> usable(const char* fn, ConnGrpInfo* head, const char* type)
{
    std::vector<ConnGrpInfo*> out;
    for (ConnGrpInfo* g = head; g != nullptr; g = g->pxNext) {
        if (!isType(g, type)) continue;
        if (!sl_groupNamesFit(fn, g)) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Refusing %s group [%s]: unfit name", type, g->sIfname);
            continue;
        }
        out.push_back(g);
    }
    return out;
}

ObjList* stackObject(const char* fn, SlData* pxSldata, const char* name)
{
    ObjList* o = VARN_OBJECT_SET(pxSldata->pxObjList, name, pxSldata->unSlId, 1);
    if (o == nullptr)
        SL_LOG_AS(SL_LOG_CRITICAL, fn, "VARN_OBJECT_SET failed for %s", name);
    else
        o->unObjFlags |= kReplyFlag;
    return o;
}

// The data-model stack of a LAN group: its Ethernet link, IP interface and forwarding entry, the
// three sharing one alias number. A failure drops the rest of the stack.
void addLANStack(const char* fn, SlData* pxSldata, const ConnGrpInfo* g)
{
    const int n = sl_getRandNum();
    char ethAlias[kText], ethPath[kText], ipAlias[kText], ipPath[kText];
    if (SL_FMT_AS(fn, ethAlias, sizeof ethAlias, "cpe-SL-EthernetLink-%d", n) != 0) return;
    ObjList* o = stackObject(fn, pxSldata, "Device.Ethernet.Link.");
    if (o == nullptr) return;
    VARN_PARAM_SET(o, "Enable", "true");
    VARN_PARAM_SET(o, "Alias", ethAlias);
    VARN_PARAM_SET(o, "Name", g->sIfname);
    VARN_PARAM_SET(o, "LowerLayers", g->sL1ObjectName);

    if (SL_FMT_AS(fn, ethPath, sizeof ethPath, "Device.Ethernet.Link.%s.", ethAlias) != 0) return;
    if (SL_FMT_AS(fn, ipAlias, sizeof ipAlias, "cpe-SL-IPInterface-%d", n) != 0) return;
    o = stackObject(fn, pxSldata, "Device.IP.Interface.");
    if (o == nullptr) return;
    VARN_PARAM_SET(o, "Name", g->sIfname);
    VARN_PARAM_SET(o, "Alias", ipAlias);
    VARN_PARAM_SET(o, "LowerLayers", ethPath);
    VARN_PARAM_SET(o, "X_KOMBEX_COM_UpStream", "false");

    if (SL_FMT_AS(fn, ipPath, sizeof ipPath, "Device.IP.Interface.%s.", ipAlias) != 0) return;
    o = stackObject(fn, pxSldata, "Device.Routing.Router.1.IPv4Forwarding.");
    if (o == nullptr) return;
    VARN_PARAM_SET(o, "StaticRoute", "false");
    VARN_PARAM_SET(o, "Interface", ipPath);
    VARN_PARAM_SET(o, "GatewayIPAddress", "");
}

// Each WAN record in turn: the vendor update, and the bring-up when it brought something new; a
// bring-up's result goes to result.
void handleWANGroups(const char* fn, SlData* pxSldata, ObjList* db, ConnGrpInfo* head, bool logMode, int32_t& result)
{
    for (ConnGrpInfo* g : usable(fn, head, "WAN")) {
        if (logMode) SL_LOG_AS(SL_LOG_DEBUG, fn, "Processing WAN Mode %s ...", g->sMode);
        GroupState s;
        s.update(pxSldata, db, g);
        if (s.bNewData) result = sl_bringConnections(pxSldata, g, db, s.bNewConnGroup, s.bL1Enabled, s.bL1LinkEnabled);
    }
}

// Fills a record of the notification from the stored WAN group of its mode, keeping the
// notification's mode and link state; false when a copy fails.
bool fillFromStored(ObjList* db, long count, ConnGrpInfo* g)
{
    struct Stored {
        uint16_t id;
        size_t offset;
    };
    static const Stored kStored[] = {
        {SL_WANGRP_ENABLE, offsetof(ConnGrpInfo, sEnable)},
        {SL_WANGRP_IFNAME, offsetof(ConnGrpInfo, sIfname)},
        {SL_WANGRP_BONDMEMBERS, offsetof(ConnGrpInfo, sBondMembers)},
        {SL_WANGRP_L1OBJ, offsetof(ConnGrpInfo, sL1ObjectName)},
        {SL_WANGRP_MACVLAN, offsetof(ConnGrpInfo, sMACVLAN)},
        {SL_WANGRP_BOND, offsetof(ConnGrpInfo, sBond)},
        {SL_WANGRP_PROTOS, offsetof(ConnGrpInfo, sProtos)},
    };
    for (long i = 1; i <= count; i++) {
        char mode[kText] = {0};
        VARN_GET_VALUE(db, SL_OBJ_WANGROUP, (uint32_t)i, SL_WANGRP_MODE, mode);
        if (strcmp(mode, g->sMode) != 0) continue;
        if (SL_FMT_AS("sl_WANModeChange", g->sType, sizeof g->sType, "%s", "WAN") != 0) return false;
        for (const Stored& f : kStored) {
            char value[kText] = {0};
            VARN_GET_VALUE(db, SL_OBJ_WANGROUP, (uint32_t)i, f.id, value);
            if (SL_FMT_AS("sl_WANModeChange", fieldAt(g, f.offset), SL_CONNGRP_TEXT, "%s", value) != 0) return false;
        }
        return true;
    }
    return true;
}

}  // namespace

extern "C" {

void sl_getConnGrpInfo(ParamList* pxParams, ConnGrpInfo** ppxHead)
{
    if (ppxHead == nullptr) return;
    const char* fn = __func__;
    Groups groups;
    ConnGrpInfo* current = nullptr;
    bool failed = false;
    sl_forEachParam(pxParams != nullptr ? &pxParams->xLink : nullptr, [&](ParamList* p) {
        if (strcmp(p->sParamName, "Type") == 0) {
            auto* g = static_cast<ConnGrpInfo*>(varn_calloc(1, sizeof(ConnGrpInfo), __FILE__, __LINE__));
            if (g == nullptr) {
                SL_LOG_AS(SL_LOG_ERROR, fn, "malloc failed");
                failed = true;
                return false;
            }
            if (current == nullptr)
                groups.head = g;
            else
                current->pxNext = g;
            current = g;
            if (SL_FMT_AS(fn, g->sType, sizeof g->sType, "%s", p->sParamValue) != 0) {
                failed = true;
                return false;
            }
            SL_LOG_AS(SL_LOG_DEBUG, fn, "Connection Group Type:%s", g->sType);
            return true;
        }
        for (const GroupParam& f : kGroupParams) {
            if (strcmp(p->sParamName, f.name) != 0) continue;
            // A group opens with "Type"; what comes before it belongs to no group.
            if (current == nullptr) {
                SL_LOG_AS(SL_LOG_DEBUG, fn, "Parameter %s before any group Type ignored", p->sParamName);
                return true;
            }
            char* field = fieldAt(current, f.offset);
            if (SL_FMT_AS(fn, field, SL_CONNGRP_TEXT, "%s", p->sParamValue) != 0) {
                failed = true;
                return false;
            }
            SL_LOG_AS(SL_LOG_DEBUG, fn, "%s%s", f.logText, field);
            return true;
        }
        return true;
    });
    if (failed || groups.head == nullptr) return;
    *ppxHead = groups.head;
    groups.head = nullptr;
}

int32_t sl_handleIfaceRegistration(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    Notification n;
    if (!n.open(__func__, pxSldata)) return -1;
    ObjList* db = n.db.p;

    for (ConnGrpInfo* g = n.groups.head; g != nullptr; g = g->pxNext)
        if (strcmp(g->sBond, "true") != 0 && SL_COPY(g->sBond, sizeof g->sBond, "false") != 0) return -1;

    int32_t result = 0;
    const std::vector<ConnGrpInfo*> lans = usable(__func__, n.groups.head, "LAN");
    for (ConnGrpInfo* g : lans) {
        GroupState s;
        s.update(pxSldata, db, g);
        // A stored group has its stack already; another one on each registration would pile up.
        if (s.bNewConnGroup) addLANStack(__func__, pxSldata, g);
    }
    if (!lans.empty()) result = sl_bringConnections(pxSldata, lans.front(), db, 1, 1, 1);
    handleWANGroups(__func__, pxSldata, db, n.groups.head, false, result);
    return result;
}

int32_t sl_WANModeChange(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    Notification n;
    if (!n.open(__func__, pxSldata)) return -1;
    ObjList* db = n.db.p;

    char value[kText] = {0};
    VARN_GET_VALUE(db, SL_OBJ_NWHW, 0, SL_NWHW_WANGROUP_COUNT, value);
    const long count = strtol(value, nullptr, 10);
    if (count < 1 || count > kCountMax) {
        SL_CRIT("Invalid value of WAN Group Count [%d]", (int)count);
    } else {
        for (ConnGrpInfo* g = n.groups.head; g != nullptr; g = g->pxNext)
            if (!fillFromStored(db, count, g)) break;
    }
    int32_t result = 0;
    handleWANGroups(__func__, pxSldata, db, n.groups.head, true, result);
    return result;
}

}  // extern "C"
