// Member interfaces of a LAN bridge, built from its ports and the vendor hardware groups.
#include "sl_lan_iface.h"

#include <net/if.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "mirel.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

// The size of the name, path and value buffers here, and of those callers hand in for port names,
// MACs and interface lists. SlLanGroup in the header spells out the same 128 for its fields, so a
// new value has to change both.
constexpr uint32_t kText = 128;
constexpr int kCountMax = 32766;

const char kNwHardwarePath[] = "Device.X_KOMBEX_COM_NwHardware.";
const char kBridgePath[] = "Device.Bridging.Bridge.";

// A value read into a cleared buffer, so that an absent one reads as "".
void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char* out)
{
    // Clears kText bytes, not sizeof out, which would only be the size of a pointer; every buffer
    // passed in must therefore hold at least 128 bytes.
    memset(out, 0, kText);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

// Exact and case-sensitive: "True" or an absent value, read as "", counts as false, so a group
// without an enable value is treated as disabled.
bool isTrue(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }

// Counts reach this through atoi, which turns an absent or non-numeric text into 0, so such values
// are refused along with negative ones.
bool validCount(int n) { return n >= 1 && n <= kCountMax; }

// "first<sep>second" split the way strtok does; false (logged under fn) when either piece is missing.
bool splitOnce(const char* fn, const char* name, char sep, char* first, char* second)
{
    // strtok_r writes terminators into the text it splits, so it works on a copy and the caller's
    // name stays whole.
    char copy[kText];
    if (SL_FMT_AS(fn, copy, sizeof copy, "%s", name) != 0) return false;
    char delim[2] = {sep, '\0'};
    char* save = nullptr;
    // Leading and repeated separators are skipped: with '.', "eth0..5" gives "eth0" and "5", while
    // ".5" gives only "5" and fails below. A third piece, as in "eth0.5.7", is dropped.
    char* a = strtok_r(copy, delim, &save);
    if (a == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Failed to perse LAN VLAN Id\n");
        return false;
    }
    char* b = strtok_r(nullptr, delim, &save);
    if (b == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Failed to get LAN VLAN Id\n");
        return false;
    }
    // Both outputs are written only once both pieces exist, so a failed split leaves them
    // untouched. The pieces come out of a kText copy and fit any buffer of that size.
    memcpy(first, a, strlen(a) + 1);
    memcpy(second, b, strlen(b) + 1);
    return true;
}

// Re-raises the bridge when its MAC differs from its first admitted port's. done: the check has
// been made (it happens once per bridge). Returns 0 when ifup ran below exit status 128, else -1.
// Part of the bridge's member walk: logs under fn.
int checkBridgeMac(const char* fn, const char* bridgeName, const char* portName, bool& done)
{
    char portMac[kText] = {0};
    // A port without a readable MAC returns before done is set, so the member walk repeats the
    // check with the next admitted port.
    if (sl_getIfaceMac(portName, portMac) != 0) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Macaddress for %s is not found in network condfig\n", portName);
        return -1;
    }
    // Set before the bridge's own MAC is read: from here on, neither a failed read nor equal
    // addresses leads to another attempt with a later port.
    done = true;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "Macaddress of first port(%s) of %s: [%s]\n", portName, bridgeName, portMac);
    char bridgeMac[kText] = {0};
    if (sl_getIfaceMac(bridgeName, bridgeMac) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Unable to get macaddress for %s\n", bridgeName);
        return -1;
    }
    SL_LOG_AS(SL_LOG_DEBUG, fn, "MAC of first port of bridge (%s):[%s]; MAC of bridge(%s):[%s]\n", bridgeName, portMac,
              bridgeName, bridgeMac);
    // Both texts come from sl_getIfaceMac in the same upper-case form, so a plain text comparison
    // is enough. Equal addresses give -1 because ifup was not run, not because something failed.
    if (strcmp(portMac, bridgeMac) == 0) return -1;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "MAC Address for %s is changed.\n", bridgeName);

    // The network name is the bridge name behind its "br-" prefix; it must be a name of its own
    // and safe on a command line.
    size_t len = strnlen(bridgeName, kText);
    // "br-lan" has length 6 and yields the network name "lan"; a bare "br-" has length 3 and is
    // refused.
    if (strncmp(bridgeName, "br-", 3) != 0 || len < 4 || len >= kText || !sl_isValidIfName(bridgeName + 3)) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Refusing to raise bridge with improper name [%s]\n", bridgeName);
        return -1;
    }
    char cmd[kText];
    // -2 is kept apart from -1 because sl_getLANIfaceName ends its walk on it, whereas -1 lets the
    // walk go on.
    if (SL_FMT_AS(fn, cmd, sizeof cmd, "ifup %s", bridgeName + 3) != 0) return -2;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "CMD:[%s]\n", cmd);
    int status = -1;
    if (mirel_spawn(cmd, 1, &status) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Spwaning Error :[%s]\n", cmd);
        return -1;
    }
    // The cast turns negative values into very large ones, so one comparison refuses them together
    // with 128 and above. The preset -1 is refused as well, while an exit status of 1 or 127 still
    // counts as a run.
    if ((unsigned)status >= 128u) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "Command Failed :[Cmd:%s Exit Status:%d]\n", cmd, status);
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

// Searches the LAN groups first and the WAN groups only when no LAN group fits. The first fitting
// group decides alone: if it is disabled, the port is refused without trying another. The port's
// name is written before any check, so the caller can log it for a refused port too.
int32_t sl_isValidBridgePort(ObjList* pxBridgeList, uint32_t nPort, ObjList* pxVendorList, char* psPortName)
{
    char lower[kText], mode[kText], connType[kText] = {0};
    readValue(pxBridgeList, SL_OBJ_BRIDGE_PORT, nPort, SL_BRPORT_NAME, psPortName);
    readValue(pxBridgeList, SL_OBJ_BRIDGE_PORT, nPort, SL_BRPORT_LOWERLAYERS, lower);
    readValue(pxBridgeList, SL_OBJ_BRIDGE_PORT, nPort, SL_BRPORT_MODE, mode);
    SL_DBG("Validating Bridge Port:%s [%s]\n", psPortName, lower);
    // Asked with the port's original lower layer; further down, lower may be replaced by the line
    // below an ATM or PTM link, and the type would then be looked up for another path.
    sl_getConnectionType(lower, pxVendorList, connType);

    // An ATM or PTM link stands for the line below it.
    bool atm = strncmp(lower, "Device.ATM.Link.", 16) == 0;
    // Both prefixes are 16 characters long, final "." included.
    if (atm || strncmp(lower, "Device.PTM.Link.", 16) == 0) {
        SlObjListGuard link(sl_readWorkList(__func__, lower));
        if (link.p == nullptr) return -1;
        // The list was read for this one link, so the link is asked for as instance 1 whatever
        // number its path carries. lower is overwritten in place and serves as the search key from
        // here on.
        if (atm)
            readValue(link.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LOWERLAYERS, lower);
        else
            readValue(link.p, SL_OBJ_PTM_LINK, 1, SL_PTM_LOWERLAYERS, lower);
    }
    // A port with several lower layers is admitted at once, under its own name and without any
    // look at the groups.
    if (strchr(lower, ',') != nullptr) return 0;

    char val[kText];
    SL_DBG("Searching Bridge Port %s in LAN Group\n", psPortName);
    readValue(pxVendorList, SL_OBJ_NWHW, 0, SL_NWHW_LANGROUP_COUNT, val);
    int count = atoi(val);
    SL_DBG("LAN Group Count:%d\n", count);
    // A bad LAN count does not refuse the port: with count at 0 neither LAN search can match, and
    // the WAN search still runs. A bad WAN count below does refuse it.
    if (!validCount(count)) {
        SL_ERR("Invalid value of LAN Group Count [%d]\n", count);
        count = 0;
    }
    // The port joins with the first group that has its line below it (and its name), or its mode.
    auto joins = [&](ObjList* g, int i, const char* grL1, const char* grIf) {
        char grEnable[kText];
        sl_objValue(g, SL_LANGRP_ENABLE, grEnable, sizeof grEnable);
        if (unlibquorvelLogLevel >= SL_LOG_DEBUG) {
            char grName[kText];
            sl_getObjName(pxVendorList, SL_OBJ_LANGROUP, i, grName);
            SL_LOG_AS(SL_LOG_DEBUG, "sl_isValidBridgePort", "LAN Object:%s Enable:%s\n", grName, grEnable);
        }
        if (!isTrue(grEnable)) {
            SL_LOG_AS(SL_LOG_INFO, "sl_isValidBridgePort", "L1 Object %s is disabled\n", grL1);
            return -1;
        }
        // The name is corrected in place, so the caller adds the corrected one to the bridge. With
        // group interface "eth0", port "eth0-5" becomes "eth0.5". If the correction gives up, the
        // port is still admitted under its old name.
        if (strcmp(psPortName, grIf) != 0) {
            SL_LOG_AS(SL_LOG_DEBUG, "sl_isValidBridgePort",
                      "Changing bridge port name from |%s| to |%s| in bridge configuration\n", psPortName, grIf);
            sl_correctBrPortName(psPortName, grIf);
        }
        return 0;
    };
    if (const SlLanGroups* idx = sl_lanGroupsFor(pxVendorList)) {
        // The index holds every group of the list, whereas the walk stops at the stated count; the
        // smaller of the two keeps both searches to the same groups.
        const int limit = count < (int)idx->xGroups.size() ? count : (int)idx->xGroups.size();
        // best is the earliest fitting position so far, and limit stands for none found.
        int best = limit;
        if (mode[0] != '\0') {
            auto m = idx->xFirstByMode.find(mode);
            if (m != idx->xFirstByMode.end() && m->second < best) best = m->second;
        }
        // The index keys have their final "." removed, so the looked-up path must lose its own as
        // well.
        std::string_view key(lower);
        if (!key.empty() && key.back() == '.') key.remove_suffix(1);
        auto l = idx->xByL1.find(std::string(key));
        if (l != idx->xByL1.end()) {
            // Positions are in ascending list order, so the search can stop at the mode match.
            // With a mode match at 2 and path positions 1 and 3, group 1 wins if its interface
            // name fits; otherwise 3 ends the loop and 2 stays.
            for (int pos : l->second) {
                if (pos >= best) break;
                const char* grIf = idx->xGroups[pos].sIfname;
                if (strncmp(psPortName, grIf, strlen(grIf)) == 0) {
                    best = pos;
                    break;
                }
            }
        }
        if (best < limit) {
            const SlLanGroup& g = idx->xGroups[best];
            // Positions start at 0 and list instances at 1, hence best + 1.
            return joins(g.pxObj, best + 1, g.sL1, g.sIfname);
        }
    } else {
        // Each group reached once along the list, not looked up by its number.
        int i = 1;
        for (ObjList* g = sl_nextObjOf(pxVendorList, SL_OBJ_LANGROUP, nullptr); g != nullptr && i <= count;
             g = sl_nextObjOf(pxVendorList, SL_OBJ_LANGROUP, g), i++) {
            char grL1[kText], grIf[kText], grMode[kText];
            sl_objValue(g, SL_LANGRP_L1OBJ, grL1, sizeof grL1);
            sl_objValue(g, SL_LANGRP_IFNAME, grIf, sizeof grIf);
            sl_objValue(g, SL_LANGRP_MODE, grMode, sizeof grMode);
            SL_DBG("psBrPortL1MappingObject:|%s| sLANGrLowerLayer:|%s| psBridgePortName:|%s| sLANGrIfName:|%s| "
                   "psBridgePortMode:|%s| sLANGrMode:|%s|\n",
                   lower, grL1, psPortName, grIf, mode, grMode);
            // Paths compare as the boot correction compares them: whole components, final "." optional.
            bool byL1 = sl_pathEquals(grL1, lower) == 1 && strncmp(psPortName, grIf, strlen(grIf)) == 0;
            // A port without a mode belongs to no group by mode.
            bool byMode = mode[0] != '\0' && strcmp(grMode, mode) == 0;
            // Either match suffices, and the first group in list order that has one decides, which
            // is the same choice the index makes.
            if (!byL1 && !byMode) continue;
            return joins(g, i, grL1, grIf);
        }
    }
    SL_DBG("Bridge Port with %s LowerLayer %s not found in LAN VendorConfig\n", psPortName, lower);

    SL_DBG("Searching Bridge Port %s in WAN Group\n", psPortName);
    readValue(pxVendorList, SL_OBJ_NWHW, 0, SL_NWHW_WANGROUP_COUNT, val);
    count = atoi(val);
    SL_DBG("WAN Group Count:%d\n", count);
    if (!validCount(count)) {
        SL_ERR("Invalid value of WAN Group Count [%d]\n", count);
        return -1;
    }
    int i = 1;
    for (ObjList* g = sl_nextObjOf(pxVendorList, SL_OBJ_WANGROUP, nullptr); g != nullptr && i <= count;
         g = sl_nextObjOf(pxVendorList, SL_OBJ_WANGROUP, g), i++) {
        char grL1[kText], grMode[kText];
        sl_objValue(g, SL_WANGRP_L1OBJ, grL1, sizeof grL1);
        sl_objValue(g, SL_WANGRP_MODE, grMode, sizeof grMode);
        SL_DBG("psBrPortL1MappingObject:|%s| sWANGrLowerLayer:|%s| psBridgePortName:|%s| Target ConnType:|%s| "
               "Cur ConnType:|%s|\n",
               lower, grL1, psPortName, connType, grMode);
        // Unlike a LAN group, a WAN group must match both the path and the connection type, and
        // the port's name is left as it is.
        if (sl_pathEquals(grL1, lower) != 1 || strcmp(grMode, connType) != 0) continue;
        char grEnable[kText];
        char grName[kText];
        sl_objValue(g, SL_WANGRP_ENABLE, grEnable, sizeof grEnable);
        sl_getObjName(pxVendorList, SL_OBJ_WANGROUP, i, grName);
        SL_DBG("WAN Object:%s Enable:%s\n", grName, grEnable);
        if (!isTrue(grEnable)) {
            SL_INFO("L1 Object %s is disabled\n", grL1);
            return -1;
        }
        return 0;
    }
    SL_DBG("Bridge Port %s with LowerLayer %s not found in WAN VendorConfig\n", psPortName, lower);
    return -1;
}

// Finds the bridge object by name, reads it whole, then walks its ports and appends each admitted
// one to psOut, which must already hold terminated text. A result of -1 can come with a complete
// list, for instance when the MACs already agree, so it does not tell whether psOut is filled.
int32_t sl_getLANIfaceName(const char* psL1Object, ObjList* pxVendorList, const char* psBridgeName, char* psOut)
{
    (void)psL1Object;
    if (psBridgeName == nullptr || psOut == nullptr) return -1;

    // Declared at function level so that a list read here outlasts the whole port walk; a list
    // passed in by the caller stays outside the guard.
    SlObjListGuard vendor(nullptr);
    if (pxVendorList == nullptr) {
        vendor.p = sl_readWorkList(__func__, kNwHardwarePath);
        if (vendor.p == nullptr) return -1;
        pxVendorList = vendor.p;
    }

    char bridgeObj[kText] = {0};
    {
        SlObjListGuard found(VARN_CREATE_OBJ());
        if (found.p == nullptr) {
            SL_ERR("VARN_CREATE_OBJ() Failed\n");
            return -1;
        }
        sl_dbReadFiltered(found.p, kBridgePath, "X_KOMBEX_COM_Name", psBridgeName);
        if (sl_getObjName(found.p, SL_OBJ_BRIDGE, 1, bridgeObj) != 0) bridgeObj[0] = '\0';
    }
    SL_DBG("Bridge Name:%s Bridge Object Name:%s\n", psBridgeName, bridgeObj);

    SlObjListGuard bridge(VARN_CREATE_OBJ());
    if (bridge.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed\n");
        return -1;
    }
    // With no bridge found nothing is read, the port count below then reads as "" and 0, and
    // validCount ends the call with -1.
    if (bridgeObj[0] != '\0') {
        sl_dbReadObject(bridge.p, bridgeObj);
    }

    char val[kText];
    readValue(bridge.p, SL_OBJ_BRIDGE, 1, SL_BRIDGE_PORT_COUNT, val);
    int count = atoi(val);
    SL_DBG("Bridge port count:%d\n", count);
    if (!validCount(count)) {
        SL_ERR("Invalid value of Bridge port count [%d]\n", count);
        return -1;
    }
    readValue(bridge.p, SL_OBJ_BRIDGE_PORT, 1, SL_BRPORT_NAME, val);
    SL_DBG("Bridge Interface Name:%s\n", val);
    // Only the first six characters count, so "br-lan2" passes too. Port 1 carries the bridge's
    // own name, which is why the member walk starts at 2.
    if (strncmp(val, "br-lan", 6) != 0) {
        SL_ERR("Bridge Entry for Default LAN not found in DataBase\n");
        return -1;
    }

    int result = -1;
    bool macChecked = false;
    // The stated count may exceed the port objects present: with a count of 5 and 3 objects, only
    // ports 2 and 3 are visited.
    const int ports = (int)sl_objCount(bridge.p, SL_OBJ_BRIDGE_PORT);
    for (int n = 2; n <= count && n <= ports; n++) {
        char port[kText];
        if (sl_isValidBridgePort(bridge.p, n, pxVendorList, port) != 0) {
            readValue(bridge.p, SL_OBJ_BRIDGE_PORT, n, SL_BRPORT_LOWERLAYERS, val);
            SL_DBG("Bridge Port %s[%s]is not Valid/Enabled, Not adding to the Bridge %s\n", port, val, psBridgeName);
            continue;
        }
        SL_DBG("Adding bridge port |%s| in Bridge[%s] configuration ...\n", port, psBridgeName);
        size_t len = strnlen(psOut, kText);
        // Each port is written with a blank behind it. At length 120 there are 8 bytes left, just
        // enough for a six-character name, the blank and the terminator.
        if (len >= kText || SL_FMT(psOut + len, kText - len, "%s ", port) != 0) {
            if (len >= kText) SL_CRIT("Error[%d] : %s \n", -1, port);
            // A list cut short would leave ports out of the bridge without a word.
            psOut[0] = '\0';
            return -2;
        }
        if (!macChecked) {
            int rc = checkBridgeMac(__func__, psBridgeName, port, macChecked);
            if (rc == -2) return -1;
            if (rc == 0) result = 0;
        }
    }

    // No blank at either end.
    size_t len = strnlen(psOut, kText);
    if (len > 0 && len < kText && psOut[len - 1] == ' ') psOut[len - 1] = '\0';
    SL_DBG("BR Ifnames:|%s|\n", psOut);
    return result;
}

// Builds the new name in a local buffer and copies it back last, so every early return leaves the
// port name whole. With group interface "eth1", "eth0" becomes "eth1" and "eth0.5" or "eth0-5"
// becomes "eth1.5".
void sl_correctBrPortName(char* psPortName, const char* psGrIfName)
{
    if (psPortName == nullptr || psGrIfName == nullptr) return;
    SL_DBG("Bridge Port before correction:|%s|\n", psPortName);
    char out[kText];
    char first[kText], vlan[kText];
    // Tested before the separators, so a bond name is replaced as a whole: "bond0.5" with "eth1"
    // gives "eth1".
    if (strstr(psPortName, "bond") != nullptr) {
        if (strstr(psGrIfName, "bond") != nullptr) {
            SL_DBG("Skip correction for bond interface [%s]\n", psPortName);
            SL_DBG("Bridge Port after correction:|%s|\n", psPortName);
            return;
        }
        SL_DBG("Replacing bond interface [%s] with non-bonded interface [%s]\n", psPortName, psGrIfName);
        if (SL_COPY(out, sizeof out, psGrIfName) != 0) return;
    } else if (strchr(psPortName, '.') != nullptr || strchr(psPortName, '-') != nullptr) {
        // A "." takes precedence over a "-" when the name has both; the result is joined with "."
        // either way.
        char sep = strchr(psPortName, '.') != nullptr ? '.' : '-';
        if (!splitOnce(__func__, psPortName, sep, first, vlan)) return;
        if (SL_FMT(out, sizeof out, "%s.%s", psGrIfName, vlan) != 0) return;
    } else {
        if (SL_COPY(out, sizeof out, psGrIfName) != 0) return;
    }
    memcpy(psPortName, out, strlen(out) + 1);
    SL_DBG("Bridge Port after correction:|%s|\n", psPortName);
}

int32_t sl_getIfaceMac(const char* psIfname, char* psMac)
{
    if (psIfname == nullptr || psMac == nullptr) return -1;
    // The socket is only a handle for the ioctl; nothing is sent through it.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        SL_ERR("socket failed\n");
        return -1;
    }
    struct ifreq ifr;
    memset(&ifr, 0, sizeof ifr);
    int rc = -1;
    if (SL_COPY(ifr.ifr_name, sizeof ifr.ifr_name, psIfname) != 0) {
        // too long for an interface name
    } else if (ioctl(fd, SIOCGIFHWADDR, &ifr) != 0) {
        SL_ERR("ioctl failed.\n");
    } else {
        // sa_data is plain char, which may be signed; read that way, a byte such as 0xAB could
        // print as FFFFFFAB.
        const unsigned char* b = reinterpret_cast<const unsigned char*>(ifr.ifr_hwaddr.sa_data);
        rc = SL_FMT(psMac, kText, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", b[0], b[1], b[2], b[3], b[4], b[5]);
        if (rc == 0) SL_DBG("MAC Address of %s:%s\n", psIfname, psMac);
    }
    close(fd);
    return rc;
}

// Builds the result apart from its inputs, so psOut may be the same buffer as psIfnames. An
// unknown nOp, or a name to delete that is absent, returns 0 with psOut untouched.
int32_t sl_updateLANIfaceName(char* psIfnames, const char* psName, uint32_t nOp, uint32_t unSize, char* psOut)
{
    if (psIfnames == nullptr || psName == nullptr || psOut == nullptr) return -1;
    uint32_t limit = unSize < kText ? unSize : kText;
    char result[kText];
    if (nOp == 1) {
        SL_DBG("Adding %s to LANIfnames\n", psName);
        int rc = psIfnames[0] == '\0' ? SL_FMT(result, limit, "%s", psName)
                                       : SL_FMT(result, limit, "%s %s", psIfnames, psName);
        if (rc != 0) return -1;
    } else if (nOp == 2) {
        SL_DBG("Deleting %s from LANIfnames\n", psName);
        std::string_view text(psIfnames, strnlen(psIfnames, kText));
        std::string_view name(psName);
        // The first whole word equal to the name.
        size_t at = std::string_view::npos;
        // Whole words are compared, so deleting "eth1" from "eth10 eth1" passes over position 0
        // and matches at 6. An empty name never enters the loop.
        for (size_t pos = 0; !name.empty() && pos < text.size();) {
            size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            if (text.substr(pos, end - pos) == name) {
                at = pos;
                break;
            }
            pos = end + 1;
        }
        if (at == std::string_view::npos) {
            SL_ERR("%s not found in LAN Bridge Ifnames [%s]!!!\n", psName, psIfnames);
            return 0;
        }
        size_t end = at + name.size();
        bool last = end >= text.size();
        if (last)
            SL_DBG("%s Last interface in the Lan Bridge Ifnames string [%s]\n", psName, psIfnames);
        else
            SL_DBG("%s is not the Last interface in the Lan Bridge Ifnames string [%s]\n", psName, psIfnames);
        // Drop the word with one separating blank: the one before it, or after it at the start.
        std::string_view before = text.substr(0, at);
        std::string_view after = text.substr(end);
        // Taking "eth1" out of "eth0 eth1 eth2" cuts the blank behind "eth0" and keeps the one
        // before "eth2"; taking out "eth0" cuts the blank after it instead.
        if (!before.empty() && before.back() == ' ')
            before.remove_suffix(1);
        else if (!after.empty() && after.front() == ' ')
            after.remove_prefix(1);
        if (SL_FMT(result, limit, "%.*s%.*s", (int)before.size(), before.data(), (int)after.size(),
                   after.data()) != 0)
            return -1;
    } else {
        return 0;
    }
    memcpy(psOut, result, strlen(result) + 1);
    return 0;
}

}  // extern "C"

namespace {
// Points into a living SlLanGroupScope and is used without a lock, so a scope and the lookups made
// under it belong on one thread.
SlLanGroups* gLanGroups = nullptr;  // the innermost scope's index
}

SlLanGroupScope::SlLanGroupScope(ObjList* pxVendorList) : pxOuter(gLanGroups)
{
    // Stays null on the early return, which leaves this scope unregistered and any outer index in
    // force.
    xGroups.pxVendorList = nullptr;
    // With DEBUG on the walk runs (it logs every group), so there is nothing to index.
    if (pxVendorList == nullptr || unlibquorvelLogLevel >= SL_LOG_DEBUG) return;
    xGroups.pxVendorList = pxVendorList;
    for (ObjList* g = sl_nextObjOf(pxVendorList, SL_OBJ_LANGROUP, nullptr); g != nullptr;
         g = sl_nextObjOf(pxVendorList, SL_OBJ_LANGROUP, g)) {
        SlLanGroup e;
        // The texts are copied but the object is only pointed to, so the vendor list must outlive
        // the scope, and later changes to a group's path, name or mode do not reach the index.
        e.pxObj = g;
        sl_objValue(g, SL_LANGRP_L1OBJ, e.sL1, sizeof e.sL1);
        sl_objValue(g, SL_LANGRP_IFNAME, e.sIfname, sizeof e.sIfname);
        sl_objValue(g, SL_LANGRP_MODE, e.sMode, sizeof e.sMode);
        const int pos = (int)xGroups.xGroups.size();
        xGroups.xGroups.push_back(e);
        std::string_view key(e.sL1);
        if (!key.empty() && key.back() == '.') key.remove_suffix(1);
        // An empty path equals no path.
        if (!key.empty()) xGroups.xByL1[std::string(key)].push_back(pos);
        // emplace keeps an existing entry, so each mode stays tied to its first group in list
        // order.
        xGroups.xFirstByMode.emplace(e.sMode, pos);
    }
    gLanGroups = &xGroups;
}

SlLanGroupScope::~SlLanGroupScope()
{
    // A scope that returned early never registered and must not disturb the pointer. Nested scopes
    // have to end in reverse order for the outer index to come back.
    if (gLanGroups == &xGroups) gLanGroups = pxOuter;
}

const SlLanGroups* sl_lanGroupsFor(ObjList* pxVendorList)
{
    // The list is recognised by its address. An inner scope for another list hides the outer one,
    // so callers then fall back to the walk. The log level is tested again because it may have
    // risen since the index was built.
    if (gLanGroups == nullptr || pxVendorList == nullptr || gLanGroups->pxVendorList != pxVendorList ||
        unlibquorvelLogLevel >= SL_LOG_DEBUG)
        return nullptr;
    return gLanGroups;
}
