// Bring-up per registered group and the vendor connection entries of upstream interfaces.
#include "sl_bringconn.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "sl_conninfo.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_initconn.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_naming.h"
#include "sl_tocall.h"
#include "sl_utils.h"
#include "sl_wancreate.h"

namespace {

// Size of every text buffer here except the address path. readValue takes its target as an array
// of exactly this size, so a smaller buffer does not compile. The registered mode list thus holds
// at most 127 characters.
constexpr size_t kText = 128;
constexpr long kCountMax = 32766;

const char* const kWANConnTable = "Device.X_KOMBEX_COM_NwHardware.WANConnection";

// Whether a comma-separated mode list holds the mode as one whole item ("ETH" is not in "ETH2").
// An empty mode counts as listed: it names nothing to register.
bool modeListed(std::string_view list, std::string_view mode)
{
    if (mode.empty()) return true;
    size_t start = 0;
    // The <= lets an empty list or a trailing comma yield one last empty item; substr at size() is
    // valid and returns an empty view. With "ETH,PTM" the items are "ETH" from 0 and "PTM" from 4.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view item = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (item == mode) return true;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return false;
}

// Whether a path begins with the key's whole components, the trailing "." optional on both:
// "Device.PTM.Link.1" covers "Device.PTM.Link.1." but not "Device.PTM.Link.10.". An empty key
// covers every path.
bool underKey(std::string_view path, std::string_view key)
{
    // Only one trailing dot is dropped, so "Device.ATM.Link." becomes the 15 characters
    // "Device.ATM.Link" and covers "Device.ATM.Link.1.", whose character at index 15 is a dot.
    if (!key.empty() && key.back() == '.') key.remove_suffix(1);
    if (key.empty()) return true;
    // compare clamps to the path's length, so a path shorter than the key is unequal and returns
    // here. The index on the next line is therefore reached only when it lies inside the path.
    if (path.compare(0, key.size(), key) != 0) return false;
    return path.size() == key.size() || path[key.size()] == '.';
}

// The buffer is cleared first, so a read that writes nothing leaves empty text, which the callers
// take as an empty mode list or, through strtol, as a count of 0.
void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

// Matches on the exact connection name; entries without a name are passed over. Since addEntry
// puts new entries into the same list, two interfaces sharing a name get one entry between them.
// fn makes the log line carry the caller's name instead of the lambda's.
bool hasWANConnection(const char* fn, ObjList* db, const char* psConnName)
{
    bool found = false;
    sl_forEachObj(db, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_WANCONN) return true;
        const char* name = sl_findParamValue(o, SL_WANCONN_NAME);
        if (name == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| sConnName:|%s|", name, psConnName);
        found = strcmp(name, psConnName) == 0;
        return !found;
    });
    return found;
}

// The six values of a new WANConnection entry, in table order (ids 435 to 440).
struct NewEntry {
    // Borrowed pointers: the caller's buffers must stay alive until addEntry returns.
    const char* values[6];
};
// The position in this table also gives the parameter id, SL_WANCONN_NAME + k: AddressType at 5
// becomes 435 + 5 = 440. Reordering the names would store values under the wrong ids.
const char* const kEntryNames[6] = {"ConnectionName",    "UciSection", "BaseInterfaceName",
                                    "ConnInterfaceName", "ConnMode",   "AddressType"};

// The entry goes to the reply and, under its ids, to the copy; false when an object cannot be added.
bool addEntry(SlData* pxSldata, ObjList* db, const NewEntry& e)
{
    ObjList* r = VARN_OBJECT_SET(pxSldata->pxObjList, kWANConnTable, pxSldata->unSlId, 1);
    if (r == nullptr) return false;
    for (int k = 0; k < 6; k++) VARN_PARAM_SET(r, kEntryNames[k], e.values[k]);
    ObjList* c = varn_addObjList(db, (std::string(kWANConnTable) + ".").c_str(), 0, SL_OBJ_WANCONN, 1, 0);
    if (c == nullptr) return false;
    for (int k = 0; k < 6; k++) varn_addParamList(c, kEntryNames[k], (uint16_t)(SL_WANCONN_NAME + k), e.values[k], 0);
    return true;
}

}  // namespace

extern "C" {

// A LAN group goes straight to sl_initConn. A WAN group whose mode is registered first gets its
// missing vendor entries; one whose mode is not gets a default connection and has its mode added
// to the list, so a later call with the same pxDbList takes the registered path. Returns -1 for a
// null argument, an unknown type or a mode that does not fit the list; the results of the calls
// that set up connections do not change the 0.
int32_t sl_bringConnections(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxDbList, uint8_t bNewConnGroup,
                            uint8_t bL1Enabled, uint8_t bL1LinkEnabled)
{
    if (pxSldata == nullptr || pxConnGrpInfo == nullptr) return -1;
    ConnGrpInfo* g = pxConnGrpInfo;
    SL_DBG("Bring up connection for Mode %s", g->sMode);
    if (strcmp(g->sType, "LAN") == 0) {
        sl_initConn(pxSldata, g, pxDbList, bNewConnGroup, bL1Enabled, bL1LinkEnabled);
        return 0;
    }
    if (strcmp(g->sType, "WAN") != 0) {
        SL_ERR("Unknown Connection Type:%s[LAN/WAN]", g->sType);
        return -1;
    }

    char modes[kText];
    readValue(pxDbList, SL_OBJ_NWHW, 0, SL_NWHW_REGWANMODES, modes);
    SL_DBG("Registered WAN Modes:|%s| Current WAN Mode:|%s|", modes, g->sMode);
    if (modeListed(modes, g->sMode)) {
        sl_createMissingVendorObjs(pxSldata, pxDbList, g);
        sl_initConn(pxSldata, g, pxDbList, bNewConnGroup, bL1Enabled, bL1LinkEnabled);
        return 0;
    }

    // ATM and PON get no default connection here, yet their mode is still registered below.
    if (strcmp(g->sMode, "ATM") != 0 && strcmp(g->sMode, "PON") != 0)
        sl_createDefConn(pxSldata, g, pxDbList, bNewConnGroup, bL1Enabled, bL1LinkEnabled);
    const size_t len = strnlen(modes, sizeof modes);
    if (len == 0) {
        // The first mode goes in without a comma, as otherwise the list would begin with an empty
        // item.
        if (SL_FMT(modes, sizeof modes, "%s", g->sMode) != 0) return -1;
    } else {
        const uint32_t room = sl_bufLen(modes, sizeof modes);
        if (room == 0) {
            SL_CRIT("Error[%d] : ,%s\n", -1, g->sMode);
            return -1;
        }
        // Writing starts on the old terminator: "ETH" plus ",PTM" gives "ETH,PTM". The size passed
        // counts the new terminator, so room must not: after 7 characters 121 bytes remain, a room
        // of 120 plus 1.
        if (SL_FMT(modes + len, room + 1, ",%s", g->sMode) != 0) return -1;
    }
    SL_DBG("Registered WAN Modes:|%s|", modes);
    // The copy is updated as well as the reply, because modeListed reads the copy on the next
    // call.
    VARN_SET_VALUE(pxDbList, SL_OBJ_NWHW, 0, SL_NWHW_REGWANMODES, modes);
    ObjList* o = varn_addObjList(pxSldata->pxObjList, "Device.X_KOMBEX_COM_NwHardware.", pxSldata->unSlId, SL_OBJ_NWHW,
                                 4, 0);
    if (o == nullptr)
        SL_CRIT("VARN_OBJECT_SET failed for %s", "Device.X_KOMBEX_COM_NwHardware.");
    else
        varn_addParamList(o, "RegisteredWANModes", SL_NWHW_REGWANMODES, modes, 0);
    return 0;
}

// Gives each upstream IP interface below the group's link a WANConnection entry, unless one with
// its name exists. Returns -1 on a failure, keeping entries already added; 0 when the counts rule
// out any work; otherwise the result of the last connection lookup.
int32_t sl_createMissingVendorObjs(SlData* pxSldata, ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo)
{
    if (pxSldata == nullptr || pxDbList == nullptr || pxConnGrpInfo == nullptr) return -1;
    ConnGrpInfo* g = pxConnGrpInfo;
    SlObjListGuard ip(sl_newWorkList(__func__));
    if (ip.p == nullptr) return -1;
    if (sl_dbReadObject(ip.p, "Device.IP.") != 0) {
        SL_ERR("PRAVEX_GETVALUE_FROM_DB returned failure for Device.IP.Interface.");
        return -1;
    }

    // DSL groups stand for the link of their mode; any other group for its own L1 object.
    const char* key = g->sL1ObjectName;
    // PTM is held to link 1, while ATM accepts any ATM link. Another mode leaves the key empty,
    // which accepts every upstream interface.
    if (underKey(g->sL1ObjectName, "Device.DSL.Line.1")) {
        if (strcmp(g->sMode, "PTM") == 0)
            key = "Device.PTM.Link.1";
        else if (strcmp(g->sMode, "ATM") == 0)
            key = "Device.ATM.Link.";
        else
            key = "";
    }

    char value[kText];
    readValue(ip.p, SL_OBJ_IP, 0, SL_IP_INTERFACE_COUNT, value);
    const long ipCount = strtol(value, nullptr, 10);
    readValue(pxDbList, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, value);
    long wanCount = strtol(value, nullptr, 10);
    SL_DBG("IP Interface Object Count:%d", (int)ipCount);
    SL_DBG("WAN Connection Number of entries:%d[%s]", (int)wanCount, value);
    // An absent interface count reads as 0 and ends here, while an absent WAN count of 0 goes on.
    // The upper limit also keeps the cast of ipCount in the loop lossless.
    if (wanCount > kCountMax || ipCount < 1 || ipCount > kCountMax) return 0;

    int32_t result = 0;
    // Each interface reached once along the list, not looked up by its number.
    uint32_t inst = 1;
    // inst is the position in the list, needed by sl_getObjName below, and not the number in the
    // object's name. It advances for skipped interfaces too, as continue still runs the loop's
    // increment.
    for (ObjList* ipIf = sl_nextObjOf(ip.p, SL_OBJ_IP_IFACE, nullptr); ipIf != nullptr && inst <= (uint32_t)ipCount;
         ipIf = sl_nextObjOf(ip.p, SL_OBJ_IP_IFACE, ipIf), inst++) {
        sl_objValue(ipIf, SL_IPIF_UPSTREAM, value, sizeof value);
        if (strcmp(value, "true") != 0) continue;
        char lower[kText], l1[kText], name[kText];
        sl_objValue(ipIf, SL_IPIF_LOWERLAYERS, lower, sizeof lower);
        sl_objValue(ipIf, SL_IPIF_NAME, name, sizeof name);
        memset(l1, 0, sizeof l1);
        sl_getL1Object(lower, l1);
        uint8_t linkEnabled = 0, vlan = 0, macvlan = 0;
        int32_t vlanId = -1;
        char vlanType[kText] = {0}, base[kText] = {0}, ethLinkObj[kText] = {0}, ethLinkName[kText] = {0};
        // Runs before the key test, so -1 for an interface of another group also ends the whole
        // pass. Of the outputs filled here, ethLinkName goes into the new entry.
        result = sl_getInitConnInfoFromDBConfig(pxSldata, lower, 2, pxDbList, l1, &linkEnabled, &vlan, &vlanId,
                                                vlanType, &macvlan, base, ethLinkObj, ethLinkName);
        if (result == -1) {
            SL_ERR("sl_getInitConnInfoFromDBConfig failed");
            return -1;
        }
        if (!underKey(l1, key)) continue;
        if (hasWANConnection(__func__, pxDbList, name)) {
            SL_DBG("WAN Connection %s found under vendor config", name);
            continue;
        }
        SL_DBG("WAN Connection %s not found under vendor config. Creating Vendor config entry.", name);

        char objName[kText] = {0};
        sl_getObjName(ip.p, SL_OBJ_IP_IFACE, inst, objName);
        const long index = sl_instanceAfter(objName, "Device.IP.Interface.");
        // An interface named by its alias gives no section: never "wan-1".
        if (index < 0) {
            SL_ERR("Object instance not found in IP Interface Object Name [%s]", objName);
            continue;
        }
        char section[kText];
        // The number comes from the object name: "Device.IP.Interface.3." gives "wan3".
        if (SL_FMT(section, sizeof section, "wan%ld", index) != 0) continue;
        SL_DBG("Next UCI Section Name:%s", section);

        char path[kText * 2];
        // objName must end in a dot to form "Device.IP.Interface.3.IPv4Address". At most 127 + 11
        // characters and the terminator need 139 bytes, hence the double-sized buffer.
        if (SL_FMT(path, sizeof path, "%sIPv4Address", objName) != 0) return -1;
        char addrType[kText] = {0};
        {
            // The inner scope releases the address list before the entry is built. With no address
            // found, addrType keeps its initial empty text.
            SlObjListGuard addr(sl_newWorkList(__func__));
            if (addr.p == nullptr) return -1;
            if (sl_dbReadFiltered(addr.p, path, "AddressingType", SL_DB_ANY) != 0) {
                SL_ERR("PRAVEX_GETVALUE_FROM_DB returned failure for %s", path);
                return -1;
            }
            VARN_GET_VALUE(addr.p, SL_OBJ_IPV4ADDR, 0, SL_IPV4_ADDRTYPE, addrType);
        }

        wanCount++;
        char countText[kText];
        if (SL_FMT(countText, sizeof countText, "%ld", wanCount) != 0) return -1;
        const NewEntry e{{name, section, g->sIfname, ethLinkName, g->sMode, addrType}};
        if (!addEntry(pxSldata, pxDbList, e)) {
            SL_CRIT("VARN_OBJECT_SET failed for Device.X_KOMBEX_COM_NwHardware.WANConnetion");
            return -1;
        }
        // Stored only once the entry is in the list, so a failed entry is not counted: with 2
        // entries before, the count becomes "3" here.
        VARN_SET_VALUE(pxDbList, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, countText);
    }
    return result;
}

}  // extern "C"
