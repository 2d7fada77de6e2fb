// Bring-up of the stored connections of a registering interface group: each vendor connection
// entry of the group is found in the data model, what an earlier registration left is taken
// down, and the connection is written while its group and link are enabled.
#include "sl_initconn.h"

#include <stdlib.h>
#include <string.h>

#include "sl_bringup.h"
#include "sl_dbcorrect.h"
#include "sl_defwan.h"
#include "sl_format.h"
#include "sl_checks.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_stale.h"
#include "sl_utils.h"

namespace {

// readValue takes a reference to an array of exactly this size, so a buffer of any other length
// does not compile. VARN_GET_VALUE itself is handed no length.
constexpr uint32_t kText = 128;
// Upper limit for the entry counts read as text. atoi turns an empty or non-numeric text into 0,
// so the test for 1 to 32766 refuses a missing count as well as one that is too large.
constexpr int kCountMax = 32766;

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

void readValue(ObjList* list, uint16_t objId, uint32_t inst, uint16_t paramId, char (&out)[kText])
{
    // Clearing first makes "" the answer for a parameter that is not there. The callers rely on
    // it: an empty count becomes 0, an empty base name is tested for.
    memset(out, 0, sizeof out);
    VARN_GET_VALUE(list, objId, inst, paramId, out);
}

// The instance (from 1, among the first count) of the first object of the id whose name parameter
// is name; 0 when none is. One walk along the list, not a lookup of each instance by its number.
uint32_t instanceNamed(ObjList* list, uint16_t objId, uint16_t nameId, int count, const char* name)
{
    uint32_t i = 1;
    // i advances only with objects of objId, so it is a position among those and not in the whole
    // list. With count 2 and three such objects the third is not looked at. The position found
    // later serves as the instance number in readValue and the bring-up calls.
    for (ObjList* o = sl_nextObjOf(list, objId, nullptr); o != nullptr && (int)i <= count;
         o = sl_nextObjOf(list, objId, o), i++) {
        char value[kText];
        sl_objValue(o, nameId, value, sizeof value);
        if (strcmp(value, name) == 0) return i;
    }
    return 0;
}

// The caller owns the list and keeps it in an SlObjListGuard. NULL means only that no list could
// be made; a read that brings nothing gives an empty list, which then fails the caller's count
// test.
ObjList* readWhole(const char* path)
{
    ObjList* list = VARN_CREATE_OBJ();
    if (list != nullptr) sl_dbReadObject(list, path);
    return list;
}

// Names from the vendor entries reach UCI sections, device names and notifications: a connection
// whose section or interface name is unfit is refused before anything is read or written.
bool namesFit(const char* func, const char* psIfname, const char* psUCISection)
{
    return sl_checkSectionName(func, psUCISection) && sl_checkIfName(func, psIfname);
}

// What the removal of an old connection queued goes to the reply after the connection's own
// objects; the removal record's list is released here.
void takeRemovalReply(SlData* pxSldata, SlData& removal)
{
    // Nothing was queued, as for a new group, where no removal runs.
    if (removal.pxObjList == nullptr) return;
    if (pxSldata->pxObjList == nullptr) {
        // With no reply list yet, the removal's list itself becomes the reply, without a copy, and
        // must not be released here.
        pxSldata->pxObjList = removal.pxObjList;
    } else {
        varn_copyCompleteObjList(pxSldata->pxObjList, 4, removal.pxObjList);
        varn_delObj(removal.pxObjList, 4, 3);
    }
    // The list now belongs to the reply or is gone, so the record must not point to it any longer.
    removal.pxObjList = nullptr;
}

// The reply's word on the connection's IP interface: enabled only when its group is and the
// database correction found nothing wrong.
void replyEnable(const char* func, SlData* pxSldata, const char* psIfname, const char* ipObj, uint8_t bL1Enabled,
                 int validation)
{
    // An object without a path would be applied to nothing the host can name.
    ObjList* obj = nullptr;
    // obj stays NULL in this case and when VARN_OBJECT_SET fails. The decision below is then still
    // logged, but no Enable is put into the reply.
    if (ipObj[0] == '\0') {
        SL_LOG_AS(SL_LOG_ERROR, func, "No IP interface for connection %s\n", psIfname);
    } else {
        obj = VARN_OBJECT_SET(pxSldata->pxObjList, ipObj, 0, 4);
        if (obj == nullptr) SL_LOG_AS(SL_LOG_CRITICAL, func, "VARN_OBJECT_SET failed for %s", ipObj);
    }
    SL_LOG_AS(SL_LOG_DEBUG, func, "Connection [%s] L1 Status:%d[Enabled:%d] validation status:%d[valid:%d]", ipObj,
              bL1Enabled, 1, validation, 0);
    // Group enabled and validation 0 gives "true"; group enabled and validation -1 gives "false".
    // A disabled group gives "false" in any case, as both callers then leave validation at -1. The
    // link state is not asked here.
    if (bL1Enabled && validation == 0) {
        SL_LOG_AS(SL_LOG_DEBUG, func, "Enbling IP Object for connections:%s", ipObj);
        if (obj != nullptr) VARN_PARAM_SET(obj, "Enable", "true");
    } else {
        SL_LOG_AS(SL_LOG_DEBUG, func, "Disabling IP Object for connections:%s", ipObj);
        if (obj != nullptr) VARN_PARAM_SET(obj, "Enable", "false");
    }
}

}  // namespace

extern "C" {

// Walks the vendor entries of the group's type and brings them up one by one. A connection that
// fails is logged and the walk goes on, so the return value does not tell about it: it is the
// result of the default WAN lookup, or -1 for a NULL argument, a list that cannot be made, a count
// out of range or an unknown type.
int32_t sl_initConn(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxNwHwList, uint8_t bNewConnGroup,
                    uint8_t bL1Enabled, uint8_t bL1LinkEnabled)
{
    const char* const fn = __func__;  // the lambda below logs under this name
    if (pxSldata == nullptr || pxConnGrpInfo == nullptr) return -1;
    SL_DBG("bNewConnGroup:%d bL1Enabled:%d bL1LinkEnabled:%d", bNewConnGroup, bL1Enabled, bL1LinkEnabled);

    // Starts empty because a missing default WAN does not end the bring-up; the connections are
    // then written with "" as the default gateway object.
    char defGw[kText] = {0};
    int32_t result = sl_getDefaultWANObjName(sizeof defGw, defGw);
    if (result == -1) SL_DBG("Default WAN IP Object Not found !!!!");

    // Holds only a list read here, which is released on every return. A list passed in by the
    // caller stays out of the guard and remains the caller's.
    SlObjListGuard own(nullptr);
    ObjList* vendor = pxNwHwList;
    if (vendor == nullptr) {
        own.p = readWhole("Device.X_KOMBEX_COM_NwHardware.");
        if (own.p == nullptr) {
            SL_ERR("VARN_CREATE_OBJ() Failed");
            return -1;
        }
        vendor = own.p;
    }

    char value[kText];
    char name[kText];
    char section[kText];
    uint8_t found = 0;
    // The bring-up call is written as this lambda's argument, so it has already run and set found
    // when the body reads it. A name missing from the data model returns 0 and gives only the
    // second line; an unfit name returns -1 with found still 0 and gives both.
    auto afterEntry = [&](int32_t rc) {
        if (rc != 0) SL_LOG_AS(SL_LOG_CRITICAL, fn, "Not able to bring up %s [%s]", section, name);
        if (!found) SL_LOG_AS(SL_LOG_ERROR, fn, "Connection %s not found in configuration", name);
    };

    if (strcmp(pxConnGrpInfo->sType, "LAN") == 0) {
        // Every LAN connection comes up below: each checks its bridge's ports against the same LAN
        // groups and asks whether it carries IPv6.
        SlLanGroupScope lanGroups(vendor);
        SlIPv6ConnScope ipv6Conns;
        // Instance 0 addresses the single top object that holds the count; the connection entries
        // are numbered from 1.
        readValue(vendor, SL_OBJ_NWHW, 0, SL_NWHW_LANCONN_COUNT, value);
        const int count = atoi(value);
        SL_DBG("LAN Connection NumberOfEntries: %d", count);
        if (count < 1 || count > kCountMax) {
            SL_ERR("Invalid value of LAN Connection NumberOfEntries [%d]", count);
            return -1;
        }
        // Every LAN connection is an IP connection, whichever LAN group registered.
        const int present = (int)sl_objCount(vendor, SL_OBJ_LANCONN);
        // The smaller number ends the loop: count 5 with 3 objects handles 1 to 3, count 2 with 4
        // objects handles 1 and 2.
        for (int i = 1; i <= count && i <= present; i++) {
            readValue(vendor, SL_OBJ_LANCONN, (uint32_t)i, SL_LANCONN_BASEIFNAME, value);
            readValue(vendor, SL_OBJ_LANCONN, (uint32_t)i, SL_LANCONN_NAME, name);
            readValue(vendor, SL_OBJ_LANCONN, (uint32_t)i, SL_LANCONN_UCISECTION, section);
            SL_DBG("[INIT LAN Connection:%d] sConnIfName:%s sUCISection:%s", i, name, section);
            // The callee only sets the flag to 1, so it is cleared for each entry; otherwise an
            // earlier hit would hide a later connection that is missing.
            found = 0;
            afterEntry(sl_initIpConfig(pxSldata, name, section, defGw, 0, vendor, bNewConnGroup, bL1Enabled,
                                       bL1LinkEnabled, &found));
        }
    } else if (strcmp(pxConnGrpInfo->sType, "WAN") == 0) {
        readValue(vendor, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, value);
        const int count = atoi(value);
        SL_DBG("WAN Connection NumberOfEntries: %d", count);
        if (count < 1 || count > kCountMax) {
            SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]", count);
            return -1;
        }
        // The "atm" group takes more than its exact name: bases that begin with "nas" and PPPoA
        // connections without a base belong to it too.
        const bool atmGroup = strcmp(pxConnGrpInfo->sIfname, "atm") == 0;
        const int present = (int)sl_objCount(vendor, SL_OBJ_WANCONN);
        for (int i = 1; i <= count && i <= present; i++) {
            char base[kText];
            readValue(vendor, SL_OBJ_WANCONN, (uint32_t)i, SL_WANCONN_BASEIFNAME, base);
            if (base[0] == '\0') {
                SL_DBG("Base Interface Name is Blank; Cheking for WAN Connection Name ...");
                readValue(vendor, SL_OBJ_WANCONN, (uint32_t)i, SL_WANCONN_NAME, name);
                SL_DBG("WAN Connection Name:%s", name);
                // A PPPoA connection stands on no interface; the ATM group owns it.
                if (strncmp(name, "pppoa-", 6) == 0) {
                    SL_DBG("Avoiding Base Interface check for %s, as there is no base interface for PPPoA "
                           "Connections",
                           name);
                    // With "atm" as its base, an entry named "pppoa-0" matches the "atm" group in
                    // the test below and is passed over for a group such as "eth1". Other entries
                    // without a base keep "".
                    if (SL_COPY(base, sizeof base, "atm") != 0) return -1;
                }
            }
            SL_INFO("WANConnection Instance:%d sBaseIfName:|%s| pxConnGrpInfo->sIfname:|%s|", i, base,
                    pxConnGrpInfo->sIfname);
            // Outside the ATM group the whole name must agree: base "eth1.5" is not taken for
            // group "eth1". Base "nas0" is taken for group "atm" as well as for a group named
            // "nas0".
            const bool mine = strcmp(base, pxConnGrpInfo->sIfname) == 0 || (atmGroup && startsWith(base, "nas"));
            if (!mine) continue;

            readValue(vendor, SL_OBJ_WANCONN, (uint32_t)i, SL_WANCONN_NAME, name);
            readValue(vendor, SL_OBJ_WANCONN, (uint32_t)i, SL_WANCONN_UCISECTION, section);
            SL_DBG("[INIT WAN Connection:%d] sConnIfName:%s sUCISection:%s", i, name, section);
            found = 0;
            // The connection's name, not its base, picks the path: "pppoe-" and "pppoa-" names are
            // looked up under Device.PPP., all others under Device.IP.
            if (startsWith(name, "ppp"))
                afterEntry(sl_initPPPConfig(pxSldata, name, section, defGw, 1, vendor, bNewConnGroup, bL1Enabled,
                                            bL1LinkEnabled, &found));
            else
                afterEntry(sl_initIpConfig(pxSldata, name, section, defGw, 1, vendor, bNewConnGroup, bL1Enabled,
                                           bL1LinkEnabled, &found));
        }
    } else {
        SL_ERR("Unknown Connection Type:%s[LAN/WAN]", pxConnGrpInfo->sType);
        return -1;
    }
    return result;
}

// Finds the connection by name, removes its old state, writes it, corrects the database and then
// answers with Enable. The order matters, as the removal must not hit what was just written.
// Returns before the lookup succeeds leave the reply untouched.
int32_t sl_initIpConfig(SlData* pxSldata, const char* psIfname, const char* psUCISection, const char* psDefGatewayObj,
                        uint8_t bWAN, ObjList* pxNwHwList, uint8_t bNewConnGroup, uint8_t bL1Enabled,
                        uint8_t bL1LinkEnabled, uint8_t* pbFound)
{
    if (pxSldata == nullptr || psIfname == nullptr || psUCISection == nullptr) return -1;
    if (!namesFit(__func__, psIfname, psUCISection)) return -1;
    SL_DBG("psIfname:%s psDefGatewayObj:%s psUCISection:%s bNewConnGroup:%d bL1Enabled,:%d bL1LinkEnabled:%d",
           psIfname, psDefGatewayObj != nullptr ? psDefGatewayObj : "", psUCISection, bNewConnGroup, bL1Enabled,
           bL1LinkEnabled);

    // The removal queues into a record of its own so that its objects can follow the connection's
    // in the reply. Zeroing it makes a NULL list mean that nothing was queued.
    SlData removal;
    memset(&removal, 0, sizeof removal);
    SlObjListGuard list(readWhole("Device.IP."));
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed");
        return -1;
    }
    char value[kText];
    readValue(list.p, SL_OBJ_IP, 0, SL_IP_INTERFACE_COUNT, value);
    const int count = atoi(value);
    SL_DBG("IP InterfaceNumberOfEntries: %d", count);
    if (count < 1 || count > kCountMax) {
        SL_ERR("Invalid value of IP InterfaceNumberOfEntries [%d]", count);
        return -1;
    }
    const uint32_t n = instanceNamed(list.p, SL_OBJ_IP_IFACE, SL_IPIF_NAME, count, psIfname);
    // An unknown name is no error for the return value; only the untouched *pbFound tells the
    // caller.
    if (n == 0) return 0;

    if (pbFound != nullptr) *pbFound = 1;
    SL_DBG("WAN:%s bNewConnGroup:%d bL1Enabled:%d bL1LinkEnabled:%d", psUCISection, bNewConnGroup, bL1Enabled,
           bL1LinkEnabled);

    int32_t result = 0;
    if (bNewConnGroup == 0) {
        char lower[kText];
        readValue(list.p, SL_OBJ_IP_IFACE, n, SL_IPIF_LOWERLAYERS, lower);
        // No guard holds removal's list. From here on each path has to reach takeRemovalReply; a
        // return put in between would lose the queued objects and leak the list.
        result = sl_delOldConn(&removal, psIfname, lower, psUCISection, pxNwHwList);
    }

    // Stays -1 when the group is disabled and no correction runs, which makes the reply say
    // "false".
    int validation = -1;
    if (bL1Enabled) {
        if (bL1LinkEnabled) {
            SL_DBG("Adding UCI Configuration for %s", psUCISection);
            // The group decides: an interface the database holds disabled is written all the same.
            varn_setValue(list.p, SL_OBJ_IP_IFACE, n, SL_IPIF_ENABLE, "true");
            // Replaces the removal's result: a removal that gave -1 followed by a bring-up that
            // gives 0 returns 0. The removal's result survives only if the group or link is
            // disabled.
            result = sl_bringIPConn(list.p, n, psIfname, psUCISection, psDefGatewayObj, bWAN, pxNwHwList);
        } else {
            SL_DBG("Not Adding UCI Configuration for %s [Link is Disabled]", psUCISection);
        }
        // Runs with the link down too, so the reply can enable the interface although no UCI
        // configuration was written for it.
        validation = sl_doDBCorrection(pxSldata, list.p, n, psIfname, psUCISection, bWAN, pxNwHwList);
    } else {
        SL_DBG("Not bringing up Connection %s as WAN Mode is Disabled", psIfname);
    }

    char ipObj[kText] = {0};
    sl_getObjName(list.p, SL_OBJ_IP_IFACE, n, ipObj);
    SL_DBG("Mapping IP Object Name:%s", ipObj);
    replyEnable(__func__, pxSldata, psIfname, ipObj, bL1Enabled, validation);

    takeRemovalReply(pxSldata, removal);
    return result;
}

// Takes the same steps as sl_initIpConfig on the Device.PPP. objects, with the same meaning of the
// result and of *pbFound. It differs in leaving the stored Enable as it is and in having to map
// the connection to its IP interface for the reply.
int32_t sl_initPPPConfig(SlData* pxSldata, const char* psIfname, const char* psUCISection, const char* psDefGatewayObj,
                         uint8_t bWAN, ObjList* pxNwHwList, uint8_t bNewConnGroup, uint8_t bL1Enabled,
                         uint8_t bL1LinkEnabled, uint8_t* pbFound)
{
    if (pxSldata == nullptr || psIfname == nullptr || psUCISection == nullptr) return -1;
    if (!namesFit(__func__, psIfname, psUCISection)) return -1;
    SL_DBG("psIfname:%s psDefGatewayObj:%s psUCISection:%s bL1Enabled:%d bL1LinkEnabled:%d", psIfname,
           psDefGatewayObj != nullptr ? psDefGatewayObj : "", psUCISection, bL1Enabled, bL1LinkEnabled);

    SlData removal;
    memset(&removal, 0, sizeof removal);
    SlObjListGuard list(readWhole("Device.PPP."));
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed");
        return -1;
    }
    char value[kText];
    readValue(list.p, SL_OBJ_PPP, 0, SL_PPP_INTERFACE_COUNT, value);
    const int count = atoi(value);
    SL_DBG("IP InterfaceNumberOfEntries: %d", count);
    if (count < 1 || count > kCountMax) {
        SL_ERR("Improper value of PPP InterfaceNumberOfEntries [%d]", count);
        return -1;
    }
    const uint32_t n = instanceNamed(list.p, SL_OBJ_PPP_IFACE, SL_PPPIF_NAME, count, psIfname);
    if (n == 0) return 0;
    if (pbFound != nullptr) *pbFound = 1;

    int32_t result = 0;
    if (bNewConnGroup == 0) {
        char lower[kText];
        readValue(list.p, SL_OBJ_PPP_IFACE, n, SL_PPPIF_LOWERLAYERS, lower);
        // As in the IP case, the queued objects have no guard, so no return may come between this
        // call and takeRemovalReply.
        result = sl_delOldConn(&removal, psIfname, lower, psUCISection, pxNwHwList);
    }

    int validation = -1;
    if (bL1Enabled) {
        // A PPP interface held disabled in the database stays down: the bring-up refuses it.
        if (bL1LinkEnabled) {
            SL_DBG("Adding UCI Configuration for %s", psUCISection);
            result = sl_bringPPPConn(list.p, n, psIfname, psUCISection, psDefGatewayObj, bWAN, pxNwHwList);
        } else {
            SL_DBG("Not Adding UCI Configuration for %s [Link is Disabled]", psUCISection);
        }
        // The correction gets the PPP list and the position in it, and its result alone decides on
        // Enable together with the group; a failed bring-up shows only in result.
        validation = sl_doDBCorrection(pxSldata, list.p, n, psIfname, psUCISection, bWAN, pxNwHwList);
    } else {
        SL_INFO("Not bringing up Connection %s as WAN Mode is Disabled", psIfname);
    }

    char ipObj[kText] = {0};
    // The list read here holds PPP objects, while the reply is about the IP interface, so its name
    // comes from a lookup by interface name. If that leaves ipObj empty, replyEnable logs it and
    // sets nothing.
    sl_getMappingIPObjName(psIfname, ipObj);
    SL_DBG("Mapping IP Object Name:%s", ipObj);
    SL_DBG("Connection [%s] validation status:%d[valid:%d]", ipObj, validation, 0);
    replyEnable(__func__, pxSldata, psIfname, ipObj, bL1Enabled, validation);

    takeRemovalReply(pxSldata, removal);
    return result;
}

}  // extern "C"
