// Interface names in the host database can go stale between boots: bridge ports renamed with their
// LAN group, WAN names that depend on MACVLAN support. Corrections travel as MODIFY reply objects;
// nothing else is changed here.
#include "sl_dbcorrect.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "sl_conninfo.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_naming.h"
#include "sl_tocall.h"
#include "sl_utils.h"

namespace {

// Renames one whole comma-separated member: "eth0_1" in "eth0_10,eth0_1" is the second member,
// never the start of the first. A result that does not fit leaves the text as it was.
void replaceMember(char* members, size_t size, const char* from, const char* to)
{
    // Builds the new text beside the old one, so members stays whole until the result is known to
    // fit.
    std::string out;
    std::string_view rest(members);
    bool done = false;
    for (bool first = true;; first = false) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        if (!first) out += ',';
        // Only the first equal member is replaced; a second equal one is copied as it stands. With
        // from "eth0_1" and to "lan1", "eth0_10,eth0_1" becomes "eth0_10,lan1".
        if (!done && item == from) {
            out += to;
            done = true;
        } else {
            out.append(item.data(), item.size());
        }
        // The test comes after the item is copied, because the last member has no comma behind it
        // and would otherwise be lost.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // The strict comparison keeps room for the terminator: a 128-byte text takes at most 127
    // characters.
    if (done && out.size() < size) memcpy(members, out.c_str(), out.size() + 1);
}


constexpr uint32_t kText = 128;
constexpr int kCountMax = 32766;
constexpr uint32_t kCheckEnable = 1;

// An empty prefix matches every string, so a LAN group without an interface name never causes a
// port to be renamed.
bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// The buffer is cleared before the lookup, so a value that is not delivered reads as an empty
// string and not as leftover stack bytes.
void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

// Text without leading digits counts as 0, which the range tests of the callers turn down.
int countOf(ObjList* list, uint16_t objId, uint16_t paramId)
{
    char v[kText];
    readValue(list, objId, 0, paramId, v);
    return atoi(v);
}

// The caller owns the returned list. Null means only that no list could be created; the result of
// the read is not passed on, so callers recognise a read that brought nothing by the values they
// miss in the list. The name and value filter is used only when p1 is given, and the argument list
// must end with the null pointer.
ObjList* readDb(const char* path, uint32_t mode, const char* p1 = nullptr, const char* v1 = nullptr)
{
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) return nullptr;
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    if (p1 != nullptr)
        pxSlToCall->getValueFromDb(list, info, path, mode, p1, v1, (const char*)nullptr);
    else
        pxSlToCall->getValueFromDb(list, info, path, mode, (const char*)nullptr);
    return list;
}

// Queues one MODIFY object with a single parameter; a failure is logged and skips it.
void queueModify(const char* func, SlData* sd, const char* objName, const char* param, const char* value)
{
    ObjList* obj = VARN_OBJECT_SET(sd->pxObjList, objName, 0, 4);
    if (obj == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, func, "VARN_OBJECT_SET failed for %s\n", objName);
        return;
    }
    VARN_PARAM_SET(obj, param, value);
}

}  // namespace

// Bridge ports whose names no longer begin with their LAN group's interface name. A step of the
// correction with a name of its own, which its lines carry.
extern "C" int sl_updateLANBridgeObj(SlData* pxSldata, const char* psConnIfname, ObjList* pxNwHwList)
{
    // Stays empty when no bridge carries the name, which is what the test after the block looks
    // for.
    char brObj[kText] = {0};
    {
        // Only the object name is needed from this filtered read, so the list lives no longer than
        // the block. The bridge is then read again by its path, this time with its ports.
        SlObjListGuard found(readDb("Device.Bridging.Bridge.", SL_DB_MODE_FILTER, "X_KOMBEX_COM_Name", psConnIfname));
        if (found.p == nullptr) {
            SL_ERR("VARN_CREATE_OBJ() Failed\n");
            return 0;
        }
        sl_getObjName(found.p, SL_OBJ_BRIDGE, 1, brObj);
    }
    SL_DBG("Bridge Name:%s Bridge Object Name:%s\n", psConnIfname, brObj);
    // An unknown bridge is no error: there is nothing to correct and the connection goes on.
    if (brObj[0] == '\0') return 0;

    SlObjListGuard bridge(readDb(brObj, SL_DB_MODE_OBJECT));
    if (bridge.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed\n");
        return 0;
    }
    char members[kText];
    // This is the working copy. Each corrected port edits it in place, and it is compared with the
    // stored text once all ports are done.
    readValue(bridge.p, SL_OBJ_BRIDGE, 0, SL_BRIDGE_MEMBERS, members);
    SL_DBG("Bridge Name:[%s] Bridge Members:[%s]\n", psConnIfname, members);
    const int ports = countOf(bridge.p, SL_OBJ_BRIDGE, SL_BRIDGE_PORT_COUNT);
    SL_DBG("Bridge port count:%d\n", ports);

    // A count outside 1 to 32766 skips the port walk; the member text then stays equal to the
    // stored one and nothing is queued.
    if (ports >= 1 && ports <= kCountMax) {
        // Port 1 is the bridge's own management port.
        int p = 2;
        // The inner call finds the first port and the outer one steps past it, so the walk begins
        // at the second. p must advance with the port pointer, since the object name of a port is
        // later looked up by p. With a count of 4 the ports 2, 3 and 4 are visited, with a count
        // of 1 none.
        for (ObjList* port = sl_nextObjOf(bridge.p, SL_OBJ_BRIDGE_PORT, sl_nextObjOf(bridge.p, SL_OBJ_BRIDGE_PORT, nullptr));
             port != nullptr && p <= ports; port = sl_nextObjOf(bridge.p, SL_OBJ_BRIDGE_PORT, port), p++) {
            char lower[kText];
            char portName[kText];
            sl_objValue(port, SL_BRPORT_LOWERLAYERS, lower, sizeof lower);
            sl_objValue(port, SL_BRPORT_NAME, portName, sizeof portName);
            SL_DBG("Checking Bridge Port %s [%s] for correction\n", portName, lower);

            // A DSL port is matched by what lies below its link.
            const bool atm = startsWith(lower, "Device.ATM.Link.");
            const bool ptm = startsWith(lower, "Device.PTM.Link.");
            // LAN groups are compared by their L1 object, which an ATM or PTM link hides one level
            // down. The lower layer of the port is therefore overwritten by that of the link
            // before any comparison.
            if (atm || ptm) {
                SlObjListGuard link(readDb(lower, SL_DB_MODE_OBJECT));
                if (link.p == nullptr) {
                    SL_ERR("VARN_CREATE_OBJ() Failed\n");
                    return 0;
                }
                readValue(link.p, atm ? SL_OBJ_ATM_LINK : SL_OBJ_PTM_LINK, 1,
                          atm ? SL_ATM_LOWERLAYERS : SL_PTM_LOWERLAYERS, lower);
            }

            SL_DBG("Searching Bridge Port %s in LAN Group\n", portName);
            // Without a hardware list the count is 0, and the test below passes over the port.
            const int groups = pxNwHwList != nullptr ? countOf(pxNwHwList, SL_OBJ_NWHW, SL_NWHW_LANGROUP_COUNT) : 0;
            SL_DBG("LAN Group Count:%d\n", groups);
            if (groups < 1 || groups > kCountMax) continue;
            // A port named other than its group's interface takes that name. false: stop here.
            auto correct = [&](const char* grIfname) {
                SL_LOG_AS(SL_LOG_DEBUG, "sl_updateLANBridgeObj", "Correction needed for Br port name |%s|\n",
                          portName);
                char corrected[kText];
                // The copy starts out as the present port name because sl_correctBrPortName works
                // on the text it is given, while portName is still needed to find the old member.
                if (SL_COPY_AS("sl_updateLANBridgeObj", corrected, sizeof corrected, portName) != 0) return false;
                sl_correctBrPortName(corrected, grIfname);
                char portObj[kText] = {0};
                // A port without an object name is skipped and the search goes on; only a failed
                // copy or a failed object ends the whole correction.
                if (sl_getObjName(bridge.p, SL_OBJ_BRIDGE_PORT, (uint32_t)p, portObj) != 0) return true;
                ObjList* obj = VARN_OBJECT_SET(pxSldata->pxObjList, portObj, 0, 4);
                if (obj == nullptr) {
                    SL_LOG_AS(SL_LOG_CRITICAL, "sl_updateLANBridgeObj", "VARN_OBJECT_SET failed for %s\n", portObj);
                    return false;
                }
                VARN_PARAM_SET(obj, "Name", corrected);
                // Done after the port object is queued, so the member text never takes a name for
                // which no port correction was sent.
                replaceMember(members, sizeof members, portName, corrected);
                return true;
            };
            // The index spares a walk over all groups for each port. When there is none, the list
            // walk further down makes the same decision.
            if (const SlLanGroups* idx = sl_lanGroupsFor(pxNwHwList)) {
                std::string_view key(lower);
                // The lookup key carries no final dot: "Device.Ethernet.Interface.1." is searched
                // as "Device.Ethernet.Interface.1". Without this, both spellings of one path would
                // need an entry.
                if (!key.empty() && key.back() == '.') key.remove_suffix(1);
                auto l = idx->xByL1.find(std::string(key));
                if (l == idx->xByL1.end()) continue;
                for (int pos : l->second) {
                    // Positions count from 0, so a group count of 3 admits 0, 1 and 2. Leaving the
                    // loop here is right only while the positions of one key are kept in rising
                    // order.
                    if (pos >= groups) break;
                    const char* grIfname = idx->xGroups[pos].sIfname;
                    // A port name is current when it begins with the interface name of its group;
                    // whatever follows that prefix is not looked at.
                    if (startsWith(portName, grIfname)) continue;
                    if (!correct(grIfname)) return 0;
                }
                // The index has answered for this port, so the list walk must not queue the same
                // correction again.
                continue;
            }
            // Each group reached once along the list, not looked up by its number.
            int g = 1;
            // Ends at the end of the list or at the stated count, whichever comes first.
            for (ObjList* grp = sl_nextObjOf(pxNwHwList, SL_OBJ_LANGROUP, nullptr); grp != nullptr && g <= groups;
                 grp = sl_nextObjOf(pxNwHwList, SL_OBJ_LANGROUP, grp), g++) {
                char grL1[kText];
                char grIfname[kText];
                sl_objValue(grp, SL_LANGRP_L1OBJ, grL1, sizeof grL1);
                sl_objValue(grp, SL_LANGRP_IFNAME, grIfname, sizeof grIfname);
                SL_DBG("sBridgePortLowerLayer:|%s| sLANGrLowerLayer:|%s| sBridgePortName:|%s| sLANGrIfName:|%s|\n",
                       lower, grL1, portName, grIfname);
                if (!sl_pathEquals(lower, grL1) || startsWith(portName, grIfname)) continue;
                if (!correct(grIfname)) return 0;
            }
        }
    }

    // Corrections go into the request's list and not into this one, so the bridge still holds the
    // original text to compare with.
    char stored[kText];
    readValue(bridge.p, SL_OBJ_BRIDGE, 0, SL_BRIDGE_MEMBERS, stored);
    SL_DBG("Old Bridge Memebrs:|%s| New Bridge Memebers:|%s|\n", stored, members);
    // The texts differ only when a renamed port was also found among the members and the new text
    // fitted. Otherwise the bridge object itself is left out of the reply.
    if (strcmp(stored, members) != 0) {
        SL_DBG("Correction for Bridge Members from |%s| to |%s|\n", stored, members);
        ObjList* obj = VARN_OBJECT_SET(pxSldata->pxObjList, brObj, 0, 4);
        if (obj == nullptr) {
            SL_CRIT("VARN_OBJECT_SET failed for %s\n", brObj);
            return 0;
        }
        VARN_PARAM_SET(obj, "X_KOMBEX_COM_BridgeMembers", members);
    }
    return 0;
}

namespace {

// WAN names made with MACVLAN support on a system that lost it, or the other way round.
int wanCorrection(SlData* pxSldata, ObjList* pxIfList, uint32_t nInstance, const char* psConnIfname,
                  const char* psUCISection, ObjList* pxNwHwList)
{
    // nInstance counts within the table of the connection's own kind: PPP interfaces for a name
    // beginning with "ppp", IP interfaces for the rest. The same flag later decides which names
    // may change.
    const bool ppp = startsWith(psConnIfname, "ppp");
    char lower[kText];
    if (ppp)
        readValue(pxIfList, SL_OBJ_PPP_IFACE, nInstance, SL_PPPIF_LOWERLAYERS, lower);
    else
        readValue(pxIfList, SL_OBJ_IP_IFACE, nInstance, SL_IPIF_LOWERLAYERS, lower);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "sLowerLayer: %s\n", lower);

    char l1[kText] = {0};
    uint8_t bLinkEnabled = 0, bVLAN = 0, bMACVLAN = 0;
    int32_t nVLANId = -1;
    char vlanType[kText] = {0};
    char base[kText] = {0};
    char ethLinkObj[kText] = {0};
    char ethLinkIfname[kText] = {0};
    // This walk can itself queue a repair in the object list of pxSldata, so the reply may grow
    // even when the comparison below finds nothing to correct.
    int rc = sl_getInitConnInfoFromDBConfig(pxSldata, lower, kCheckEnable, pxNwHwList, l1, &bLinkEnabled, &bVLAN,
                                            &nVLANId, vlanType, &bMACVLAN, base, ethLinkObj, ethLinkIfname);
    // The code of the walk is handed on unchanged, and no renaming is queued.
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_doDBCorrection", "sl_getInitConnInfoFromDBConfig() returned failure\n");
        return rc;
    }

    // No flag records how the names were made, so it is read off the Ethernet link's interface
    // name: "eth1_wan1" counts as made with MACVLAN, a plain "eth1" as made without.
    const int storedMACVLAN = (strstr(ethLinkIfname, "_wan") != nullptr || strstr(ethLinkIfname, "_awn") != nullptr);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection",
              "System MACVLAN Support:%d DB WAN Connections with MACVLAN Support:%d\n", bMACVLAN ? 1 : 0,
              storedMACVLAN);
    // The flag is reduced to 0 or 1 before comparing, as any non-zero value means support. A
    // stored "eth1_wan1" on a system without MACVLAN gives 1 against 0 and goes on to the
    // renaming; equal values queue nothing.
    if (storedMACVLAN == (bMACVLAN ? 1 : 0)) return 0;

    SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "Need DB Correction for Connection %s(%s)\n", psUCISection,
              psConnIfname);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "psBaseIface:%s nVLANId:%d bVLAN:%d bMACVLAN:%d psUCISection:%s\n",
              base, nVLANId, bVLAN, bMACVLAN, psUCISection);
    char newName[kText] = {0};
    // The new name follows the present MACVLAN state and the VLAN data found by the walk, not the
    // old name.
    sl_getWANIfaceName(bVLAN, nVLANId, vlanType, bMACVLAN, psUCISection, base, newName);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "[DB Correction] New WAN Connection Name:%s\n", newName);
    // A name that could not be built, or is none a device can carry, is never stored; the
    // connection itself stays as it is.
    if (!sl_checkIfName("sl_doDBCorrection", newName)) return 0;

    // A PPP interface keeps its own name; for it only the interface recorded for the connection
    // and the Ethernet link below change.
    if (!ppp) {
        char ipObj[kText] = {0};
        sl_getObjName(pxIfList, SL_OBJ_IP_IFACE, nInstance, ipObj);
        SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "[DB Correction] IP Object Name:%s\n", ipObj);
        if (ipObj[0] != '\0') queueModify("sl_doDBCorrection", pxSldata, ipObj, "Name", newName);
    }

    // The last entry carrying the section wins.
    char connObj[kText] = {0};
    char entryName[kText];
    // Entries are numbered from 1 without a known count, so the first number that has no object
    // name ends the search.
    for (uint32_t k = 1; sl_getObjName(pxNwHwList, SL_OBJ_WANCONN, k, entryName) == 0; k++) {
        char section[kText];
        readValue(pxNwHwList, SL_OBJ_WANCONN, k, SL_WANCONN_UCISECTION, section);
        if (strcmp(section, psUCISection) != 0) continue;
        if (SL_FMT_AS("sl_doDBCorrection", connObj, sizeof connObj, "%s", entryName) != 0) return -1;
        SL_LOG_AS(SL_LOG_DEBUG, "sl_doDBCorrection", "[DB Correction] WAN Connection Object Name:%s\n", connObj);
    }
    // An object without a path would be applied to nothing the host can name.
    if (connObj[0] == '\0') {
        SL_LOG_AS(SL_LOG_ERROR, "sl_doDBCorrection", "[DB Correction] No WAN Connection entry for section %s\n",
                  psUCISection);
    } else {
        // One object carries both names, so the connection entry is changed as a whole.
        ObjList* obj = VARN_OBJECT_SET(pxSldata->pxObjList, connObj, 0, 4);
        if (obj == nullptr) {
            SL_LOG_AS(SL_LOG_CRITICAL, "sl_doDBCorrection", "VARN_OBJECT_SET failed for %s\n", connObj);
        } else {
            if (!ppp) VARN_PARAM_SET(obj, "ConnectionName", newName);
            VARN_PARAM_SET(obj, "ConnInterfaceName", newName);
        }
    }

    // A missing link object is only logged: the corrections queued so far stay in the reply and
    // the result is still 0.
    if (ethLinkObj[0] == '\0')
        SL_LOG_AS(SL_LOG_ERROR, "sl_doDBCorrection", "[DB Correction] No Ethernet Link object for %s\n", psConnIfname);
    else
        queueModify("sl_doDBCorrection", pxSldata, ethLinkObj, "Name", newName);
    return 0;
}

}  // namespace

extern "C" int sl_doDBCorrection(SlData* pxSldata, ObjList* pxIfList, uint32_t nInstance, const char* psConnIfname,
                                 const char* psUCISection, uint8_t bWAN, ObjList* pxNwHwList)
{
    // Null texts become empty ones, so the comparisons below need no checks of their own.
    const char* ifname = psConnIfname != nullptr ? psConnIfname : "";
    const char* section = psUCISection != nullptr ? psUCISection : "";
    // These connections are let through before the request is looked at, so they succeed even
    // without an object list.
    if (strcmp(section, "loopback") == 0 || startsWith(section, "ipoa_") || startsWith(ifname, "pppoa-")) {
        SL_DBG("DB Correction is not needed for %s[%s]\n", section, ifname);
        return 0;
    }
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) {
        SL_DBG("SL Data is not having Object List\n");
        return -1;
    }
    // For a LAN the interface name is the name of the bridge, and pxIfList, nInstance and the
    // section are not used. Every non-zero bWAN takes the WAN path.
    if (bWAN == 0) return sl_updateLANBridgeObj(pxSldata, ifname, pxNwHwList);
    return wanCorrection(pxSldata, pxIfList, nInstance, ifname, section, pxNwHwList);
}
