// The vendor group objects of registering groups: what is stored, what changed, what the host is
// told, and the rewrite of the group's interface sections.
#include "sl_vendorgrp.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ifacesect.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"

namespace {

// Brings the caller's copy of the stored vendor groups in line with one registering group's
// record, then passes the change on to the host and to the group's interface sections. A group is
// looked up by interface name: a match is compared field by field and differing values are
// overwritten in the copy, while a group without a match is appended and the count raised. The
// new-group flag is only ever cleared and the new-data flag only ever set, so they have to arrive
// as 1 and 0, and the object name as an empty string.
constexpr size_t kText = 128;
// Highest stored count that is still searched and still raised: 32766 becomes 32767, and a count
// of 32767 is neither searched nor increased.
constexpr long kCountMax = 32766;

const char* const kWANGroupTable = "Device.X_KOMBEX_COM_NwHardware.WANGroup.";
const char* const kLANGroupTable = "Device.X_KOMBEX_COM_NwHardware.LANGroup.";

// One stored parameter and the record field it mirrors.
struct Field {
    uint16_t id;
    const char* name;   // data-model name
    const char* field;  // record field, for the log
    size_t offset;
};

// The member token gives both the log text and the offset, so the two cannot drift apart: sEnable
// yields "sEnable" and offsetof(ConnGrpInfo, sEnable).
#define SL_FIELD(id, name, member) {id, name, #member, offsetof(ConnGrpInfo, member)}

// Returns the address of the member itself as text, so a Field may only name a character array
// held inside the record, not a pointer to text.
const char* fieldOf(const ConnGrpInfo* g, const Field& f) { return reinterpret_cast<const char*>(g) + f.offset; }

bool isTrue(const char* s) { return strcmp(s, "true") == 0 || strcmp(s, "1") == 0; }

// Text that does not start with a number converts to 0; the caller then skips the search and the
// new-group flag stays as it came in.
long countOf(ObjList* list, uint16_t paramId)
{
    char value[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_NWHW, 0, paramId, value);
    return strtol(value, nullptr, 10);
}

// Compares one stored value with the record's and writes the record's into the copy when they
// differ; a prefix comparison counts a stored value beginning with the record's as equal.
void compare(const char* fn, ObjList* db, uint16_t objId, uint32_t inst, const ConnGrpInfo* g, const Field& f,
             const char* stored, bool prefix, uint8_t* pbNewData)
{
    const char* mine = fieldOf(g, f);
    // With prefix, only as many characters as the record's value has are compared: record "bond1"
    // matches stored "bond1" and "bond10" alike, and an empty record value, of length 0, matches
    // anything.
    const bool same = prefix ? strncmp(stored, mine, strnlen(mine, kText)) == 0 : strcmp(stored, mine) == 0;
    if (same) return;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "[Diff] sVal:%s pxConnGrpInfo->%s:%s", stored, f.field, mine);
    VARN_SET_VALUE(db, objId, inst, f.id, mine);
    *pbNewData = 1;
}

void compareExact(const char* fn, ObjList* db, uint16_t objId, uint32_t inst, const ConnGrpInfo* g, const Field& f,
                  uint8_t* pbNewData)
{
    char stored[kText] = {0};
    VARN_GET_VALUE(db, objId, inst, f.id, stored);
    compare(fn, db, objId, inst, g, f, stored, false, pbNewData);
}

// Checked on every stored WAN group with the record's interface name, whatever its mode;
// compareWAN reads Mode separately to decide on the object name and Protos.
const Field kWANFields[] = {
    SL_FIELD(SL_WANGRP_ENABLE, "Enable", sEnable),
    SL_FIELD(SL_WANGRP_LINKENABLE, "LinkEnable", sLinkEnable),
    SL_FIELD(SL_WANGRP_IFNAME, "InterfaceName", sIfname),
    SL_FIELD(SL_WANGRP_BONDMEMBERS, "BondMembers", sBondMembers),
    SL_FIELD(SL_WANGRP_L1OBJ, "L1ObjectName", sL1ObjectName),
    SL_FIELD(SL_WANGRP_MACVLAN, "MACVLAN", sMACVLAN),
    SL_FIELD(SL_WANGRP_BOND, "Bond", sBond),
};
const Field kWANProtos = SL_FIELD(SL_WANGRP_PROTOS, "Protos", sProtos);

// Mode is an ordinary field here: a LAN group is recognised by its interface name alone, so a
// changed mode is a difference, not another group.
const Field kLANExact[] = {
    SL_FIELD(SL_LANGRP_ENABLE, "Enable", sEnable),
    SL_FIELD(SL_LANGRP_LINKENABLE, "LinkEnable", sLinkEnable),
    SL_FIELD(SL_LANGRP_MODE, "Mode", sMode),
    SL_FIELD(SL_LANGRP_IFNAME, "InterfaceName", sIfname),
};
const Field kLANBondMembers = SL_FIELD(SL_LANGRP_BONDMEMBERS, "BondMembers", sBondMembers);
// Compared between the two bond values, so a failed BondMembers read leaves it uncompared.
const Field kLANL1 = SL_FIELD(SL_LANGRP_L1OBJ, "L1ObjectName", sL1ObjectName);
const Field kLANBond = SL_FIELD(SL_LANGRP_BOND, "Bond", sBond);

// Goes through all stored instances without stopping at a match, so several groups on one
// interface are each compared and the last one of the same mode supplies psObjName.
void compareWAN(const char* fn, ConnGrpInfo* g, ObjList* db, long count, uint8_t* pbNewConnGroup,
                uint8_t* pbNewData, char* psObjName)
{
    // Instances are numbered from 1, so a count of 3 reads 1, 2 and 3; this relies on the numbers
    // having no gaps.
    for (long i = 1; i <= count; i++) {
        const uint32_t inst = (uint32_t)i;
        char ifname[kText] = {0};
        char mode[kText] = {0};
        VARN_GET_VALUE(db, SL_OBJ_WANGROUP, inst, SL_WANGRP_IFNAME, ifname);
        VARN_GET_VALUE(db, SL_OBJ_WANGROUP, inst, SL_WANGRP_MODE, mode);
        if (strcmp(ifname, g->sIfname) != 0) continue;
        *pbNewConnGroup = 0;
        const bool sameMode = strcmp(mode, g->sMode) == 0;
        // With a different mode the name stays as the caller passed it, while the group still
        // counts as stored; replyGroup then finds an empty name and sends nothing.
        if (sameMode) sl_getObjName(db, SL_OBJ_WANGROUP, inst, psObjName);
        for (const Field& f : kWANFields) compareExact(fn, db, SL_OBJ_WANGROUP, inst, g, f, pbNewData);
        if (sameMode) compareExact(fn, db, SL_OBJ_WANGROUP, inst, g, kWANProtos, pbNewData);
    }
}

// 0, or the read's result when the stored group lacks a bond value.
int compareLAN(const char* fn, ConnGrpInfo* g, ObjList* db, long count, uint8_t* pbNewConnGroup, uint8_t* pbNewData,
               char* psObjName)
{
    for (long i = 1; i <= count; i++) {
        const uint32_t inst = (uint32_t)i;
        char ifname[kText] = {0};
        VARN_GET_VALUE(db, SL_OBJ_LANGROUP, inst, SL_LANGRP_IFNAME, ifname);
        if (strcmp(ifname, g->sIfname) != 0) continue;
        *pbNewConnGroup = 0;
        sl_getObjName(db, SL_OBJ_LANGROUP, inst, psObjName);
        for (const Field& f : kLANExact) compareExact(fn, db, SL_OBJ_LANGROUP, inst, g, f, pbNewData);

        char stored[kText] = {0};
        int rc = VARN_GET_VALUE(db, SL_OBJ_LANGROUP, inst, kLANBondMembers.id, stored);
        if (rc != 0) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Failed to read bond members from DB!!");
            return rc;
        }
        // Whole member lists: "eth1" is not the stored "eth10".
        compare(fn, db, SL_OBJ_LANGROUP, inst, g, kLANBondMembers, stored, false, pbNewData);
        compareExact(fn, db, SL_OBJ_LANGROUP, inst, g, kLANL1, pbNewData);
        // The buffer still holds the member list; without clearing it, a read that stores nothing
        // would leave that list to be compared as the bond.
        memset(stored, 0, sizeof stored);
        rc = VARN_GET_VALUE(db, SL_OBJ_LANGROUP, inst, kLANBond.id, stored);
        if (rc != 0) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Failed to read bond interface from DB!!");
            return rc;
        }
        compare(fn, db, SL_OBJ_LANGROUP, inst, g, kLANBond, stored, true, pbNewData);
    }
    return 0;
}

// The lower layer a group maps to: the fixed first PTM link for PTM.
const char* mappingLowerLayer(const ConnGrpInfo* g)
{
    // Used for WAN groups only; LAN groups take sL1ObjectName directly, even in mode PTM.
    return strcmp(g->sMode, "PTM") == 0 ? "Device.PTM.Link.1." : g->sL1ObjectName;
}

// Appends a new group to the copy, so that later steps of the notification see it.
void appendGroup(ObjList* db, const ConnGrpInfo* g, bool wan)
{
    ObjList* o = varn_addObjList(db, wan ? kWANGroupTable : kLANGroupTable, 0, wan ? SL_OBJ_WANGROUP : SL_OBJ_LANGROUP,
                                 1, 0);
    if (o == nullptr) return;
    // Two lists because the parameter ids differ by kind, and MACVLAN and Protos are written for
    // WAN only. replyGroup sends the same set to the host, so the two have to change together.
    if (wan) {
        varn_addParamList(o, "Enable", SL_WANGRP_ENABLE, g->sEnable, 0);
        varn_addParamList(o, "LinkEnable", SL_WANGRP_LINKENABLE, g->sLinkEnable, 0);
        varn_addParamList(o, "Mode", SL_WANGRP_MODE, g->sMode, 0);
        varn_addParamList(o, "InterfaceName", SL_WANGRP_IFNAME, g->sIfname, 0);
        varn_addParamList(o, "BondMembers", SL_WANGRP_BONDMEMBERS, g->sBondMembers, 0);
        varn_addParamList(o, "MappingLowerLayer", SL_WANGRP_MAPPINGLL, mappingLowerLayer(g), 0);
        varn_addParamList(o, "L1ObjectName", SL_WANGRP_L1OBJ, g->sL1ObjectName, 0);
        varn_addParamList(o, "MACVLAN", SL_WANGRP_MACVLAN, g->sMACVLAN, 0);
        varn_addParamList(o, "Bond", SL_WANGRP_BOND, g->sBond, 0);
        varn_addParamList(o, "Protos", SL_WANGRP_PROTOS, g->sProtos, 0);
    } else {
        varn_addParamList(o, "Enable", SL_LANGRP_ENABLE, g->sEnable, 0);
        varn_addParamList(o, "LinkEnable", SL_LANGRP_LINKENABLE, g->sLinkEnable, 0);
        varn_addParamList(o, "Mode", SL_LANGRP_MODE, g->sMode, 0);
        varn_addParamList(o, "InterfaceName", SL_LANGRP_IFNAME, g->sIfname, 0);
        varn_addParamList(o, "MappingLowerLayer", SL_LANGRP_MAPPINGLL, g->sL1ObjectName, 0);
        varn_addParamList(o, "L1ObjectName", SL_LANGRP_L1OBJ, g->sL1ObjectName, 0);
        varn_addParamList(o, "Bond", SL_LANGRP_BOND, g->sBond, 0);
        varn_addParamList(o, "BondMembers", SL_LANGRP_BONDMEMBERS, g->sBondMembers, 0);
    }
}

void replyGroup(const char* fn, SlData* pxSldata, const ConnGrpInfo* g, bool bNew, const char* psObjName)
{
    const bool wan = strcmp(g->sType, "WAN") == 0;
    if (!wan && strcmp(g->sType, "LAN") != 0) return;
    if (wan) SL_LOG_AS(SL_LOG_DEBUG, fn, "Adding/Modifying Vendor Objects for WANMode %s in DB", g->sMode);
    const char* name = bNew ? (wan ? kWANGroupTable : kLANGroupTable) : psObjName;
    // A stored group of another mode leaves no object name; a MODIFY of "" would reach nothing.
    if (name[0] == '\0') {
        SL_LOG_AS(SL_LOG_ERROR, fn, "No stored group object to modify for %s [%s]", g->sIfname, g->sMode);
        return;
    }
    // Operation 1 adds and 4 modifies; it has to agree with the name chosen above, a table for 1
    // and a stored instance for 4.
    ObjList* o = VARN_OBJECT_SET(pxSldata->pxObjList, name, pxSldata->unSlId, bNew ? 1 : 4);
    if (o == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, fn, "VARN_OBJECT_SET failed for %s", name);
        return;
    }
    VARN_PARAM_SET(o, "Enable", g->sEnable);
    VARN_PARAM_SET(o, "LinkEnable", g->sLinkEnable);
    VARN_PARAM_SET(o, "Mode", g->sMode);
    VARN_PARAM_SET(o, "InterfaceName", g->sIfname);
    if (wan) VARN_PARAM_SET(o, "BondMembers", g->sBondMembers);
    VARN_PARAM_SET(o, "MappingLowerLayer", wan ? mappingLowerLayer(g) : g->sL1ObjectName);
    VARN_PARAM_SET(o, "L1ObjectName", g->sL1ObjectName);
    if (!wan) {
        // Stored too, so that the next registration of an unchanged group finds nothing new.
        VARN_PARAM_SET(o, "Bond", g->sBond);
        VARN_PARAM_SET(o, "BondMembers", g->sBondMembers);
        return;
    }
    VARN_PARAM_SET(o, "MACVLAN", g->sMACVLAN);
    VARN_PARAM_SET(o, "Bond", g->sBond);
    VARN_PARAM_SET(o, "Protos", g->sProtos);
}

}  // namespace

extern "C" {

// Works in a fixed order: count, comparison, enable flags, append. Raising the count and appending
// last keep a new group out of its own comparison, where it would match itself and lose the
// new-group flag.
int sl_getModifiedVendorObject(ConnGrpInfo* pxConnGrpInfo, ObjList* pxDbList, uint8_t* pbNewConnGroup,
                               uint8_t* pbL1Enabled, uint8_t* pbL1LinkEnabled, uint8_t* pbNewData, char* psObjName)
{
    if (pxConnGrpInfo == nullptr || pxDbList == nullptr || pbNewConnGroup == nullptr || pbL1Enabled == nullptr ||
        pbL1LinkEnabled == nullptr || pbNewData == nullptr || psObjName == nullptr)
        return -1;
    ConnGrpInfo* g = pxConnGrpInfo;
    const bool wan = strcmp(g->sType, "WAN") == 0;
    const bool lan = strcmp(g->sType, "LAN") == 0;
    long count = 0;
    if (wan) {
        count = countOf(pxDbList, SL_NWHW_WANGROUP_COUNT);
        SL_DBG("WAN Group Count:%d", (int)count);
        if (count >= 1 && count <= kCountMax)
            compareWAN(__func__, g, pxDbList, count, pbNewConnGroup, pbNewData, psObjName);
    } else if (lan) {
        count = countOf(pxDbList, SL_NWHW_LANGROUP_COUNT);
        SL_DBG("LAN Group Count:%d", (int)count);
        if (count >= 1 && count <= kCountMax) {
            int rc = compareLAN(__func__, g, pxDbList, count, pbNewConnGroup, pbNewData, psObjName);
            // Leaves before the enable flags are assigned, so on this path they keep the caller's
            // values.
            if (rc != 0) return rc;
        }
    } else {
        SL_DBG("Improper Connection Type:%s[LAN/WAN]", g->sType);
    }

    *pbL1Enabled = isTrue(g->sEnable) ? 1 : 0;
    *pbL1LinkEnabled = isTrue(g->sLinkEnable) ? 1 : 0;
    SL_DBG("New Connection Group:%d L1 Object Enabled:%d", *pbNewConnGroup, *pbL1Enabled);

    if (*pbNewConnGroup) {
        *pbNewData = 1;
        if ((wan || lan) && count < kCountMax + 1) {
            char text[kText];
            // A stored count of 3 gives "4"; on failure neither the count nor the new group
            // reaches the copy.
            if (SL_FMT(text, sizeof text, "%d", (int)count + 1) != 0) return -1;
            VARN_SET_VALUE(pxDbList, SL_OBJ_NWHW, 0, wan ? SL_NWHW_WANGROUP_COUNT : SL_NWHW_LANGROUP_COUNT, text);
            appendGroup(pxDbList, g, wan);
        }
    }
    SL_DBG("New Data in Interface Registration Notifcation:%d pbL1Enabled:%d pbL1LinkEnabled:%d", *pbNewData,
           *pbL1Enabled, *pbL1LinkEnabled);
    return 0;
}

// After the comparison the flags steer the rest: without new data nothing is sent to the host and
// the sections stay untouched.
void sl_updateVendorConfig(SlData* pxSldata, ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo, uint8_t* pbNewConnGroup,
                           uint8_t* pbL1Enabled, uint8_t* pbL1LinkEnabled, uint8_t* pbNewData, char* psObjName)
{
    if (pxSldata == nullptr || pxConnGrpInfo == nullptr) return;
    sl_getModifiedVendorObject(pxConnGrpInfo, pxDbList, pbNewConnGroup, pbL1Enabled, pbL1LinkEnabled, pbNewData,
                               psObjName);
    if (pbNewData == nullptr || !*pbNewData) {
        SL_DBG("No new information found in this Interface Registration Notification");
        return;
    }
    replyGroup(__func__, pxSldata, pxConnGrpInfo, *pbNewConnGroup != 0, psObjName);
    // Operation 2 takes the old sections away and 1 writes them; a new group has none to remove.
    // The removal has to come first, or it would delete what was just written.
    if (!*pbNewConnGroup) sl_addRemInterfaceUCISection(pxDbList, pxConnGrpInfo, 2);
    // Both switches must be on. A stored group with changed data, Enable "true" and LinkEnable "0"
    // has its sections removed and not written again.
    if (*pbL1Enabled && *pbL1LinkEnabled)
        sl_addRemInterfaceUCISection(pxDbList, pxConnGrpInfo, 1);
    else
        SL_INFO("Disabled Connection Mode[%s]; Not adding Interface UCI Section", pxConnGrpInfo->sMode);
}

}  // extern "C"
