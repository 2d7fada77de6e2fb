// Taking down a connection that an earlier registration of its group left behind: the system is
// told first (interface deletes, address removal), then the UCI sections go.
#include "sl_stale.h"

#include <string.h>

#include "mirel.h"
#include "sl_conninfo.h"
#include "sl_format.h"
#include "sl_ipaddr.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_naming.h"
#include "sl_notify_send.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr uint32_t kText = 128;
// The lower-layer walk without enablement tests: a disabled link still yields its names.
constexpr uint32_t kCheckNone = 2;

// The MACVLAN device section: base, VLAN id and connection section run together, "-" removed.
int macvlanSection(const char* func, uint8_t bVLAN, int32_t nVLANId, const char* section, const char* base,
                   char (&out)[256])
{
    int rc = bVLAN ? SL_FMT_AS(func, out, sizeof out, "%s%d%s", base, nVLANId, section)
                   : SL_FMT_AS(func, out, sizeof out, "%s%s", base, section);
    if (rc != 0) return -1;
    if (strchr(out, '-') != nullptr) {
        sl_remCharFromStr(out, '-');
        SL_LOG_AS(SL_LOG_DEBUG, func, "Modified MACVLAN Section name:%s\n", out);
    }
    return 0;
}

// The VLAN interface section: base and VLAN id run together, "-" removed.
int vlanSection(int32_t nVLANId, const char* base, char (&out)[kText])
{
    if (SL_FMT_AS("sl_delOldConn", out, sizeof out, "%s%d", base, nVLANId) != 0) return -1;
    sl_remCharFromStr(out, '-');
    return 0;
}

// One section deletion, logged under func; false when the host did not take it whole.
bool addSectionDelete(const char* func, UciConfigList* list, const char* section)
{
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) return true;
    return sl_uciDelEntryFor(func, __LINE__, d, "network", section, nullptr) == 0;
}

}  // namespace

extern "C" {

int sl_delOldConn(SlData* pxRemoval, const char* psIfname, const char* psLowerLayer, const char* psUCISection,
                  ObjList* pxNwHwList)
{
    if (pxRemoval == nullptr || psIfname == nullptr || psLowerLayer == nullptr || psUCISection == nullptr)
        return -1;
    SL_DBG("Deleting UCI Sections related to connection %s created on: %s\n", psUCISection, psLowerLayer);

    char l1[kText] = {0};
    uint8_t bLinkEnabled = 0, bVLAN = 0, bMACVLAN = 0, bMACCloning = 0;
    int32_t nVLANId = -1;
    char vlanType[kText] = {0};
    char base[kText] = {0};
    char mac[32] = {0};
    int rc = sl_getConnInfoFromDBConfig(psLowerLayer, kCheckNone, pxNwHwList, l1, &bLinkEnabled, &bVLAN, &nVLANId,
                                        vlanType, &bMACVLAN, base, &bMACCloning, mac);
    if (rc != 0) {
        SL_ERR("sl_getConnInfoFromDBConfig() returned failure\n");
        return rc;
    }

    char device[kText] = {0};
    sl_getWANIfaceName(bVLAN, nVLANId, vlanType, bMACVLAN, psUCISection, base, device);

    // Every name is checked before the system hears of the removal, so that a refused name
    // leaves nothing half done. Names taken from the database reach deletions and notifications
    // only when they are sound.
    char vlanSec[kText] = {0};
    char macvlanSec[256] = {0};
    // A connection over several ports (a LAN bridge) has no single device: its name stays empty.
    // A VLAN or MACVLAN device always has one; empty, its name could not be built.
    if ((bVLAN || bMACVLAN) && device[0] == '\0') {
        SL_ERR("No device name for connection %s [%s]\n", psUCISection, psIfname);
        return -1;
    }
    if (!sl_checkIfName(__func__, psIfname) || (device[0] != '\0' && !sl_checkIfName(__func__, device)) ||
        !sl_checkSectionName(__func__, psUCISection))
        return -1;
    if (bVLAN && (vlanSection(nVLANId, base, vlanSec) != 0 || !sl_checkSectionName(__func__, vlanSec))) return -1;
    if (bMACVLAN && (macvlanSection(__func__, bVLAN, nVLANId, psUCISection, base, macvlanSec) != 0 ||
                     !sl_checkSectionName(__func__, macvlanSec)))
        return -1;

    if (strncmp(psIfname, "ppp", 3) == 0) sl_sendIfaceDeleteNotification(psIfname);
    sl_sendIfaceDeleteNotification(device);

    ParamList* params = VARN_CREATE_PARAM();
    if (params == nullptr) {
        SL_ERR("VARN_CREATE_PARAM() Failed\n");
    } else {
        VARN_PARAM_ONLY_SET(params, "connname", psUCISection);
        VARN_PARAM_ONLY_SET(params, "conn_ifname", psIfname);
        VARN_PARAM_ONLY_SET(params, "device", device);
        pxRemoval->pxNotifyParams = params;
        if (sl_handleIfaceIpaddrRem(pxRemoval) != 0) SL_ERR("sl_handleIfaceIpaddrRem() Returned Error\n");
        pxRemoval->pxNotifyParams = nullptr;
        varn_delParam(params, 4);
    }

    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) SL_ERR("VARN_CREATE_CONFIG Failed.\n");
    bool whole = list != nullptr && addSectionDelete(__func__, list, psUCISection);

    sl_deleteWANIface(bVLAN, nVLANId, vlanType, bMACVLAN, psUCISection, base, bMACCloning);

    if (whole && bVLAN) whole = addSectionDelete(__func__, list, vlanSec);
    if (whole)
        UCI_COMMIT("network", list);
    else if (list != nullptr)
        varn_delConf(list);
    return 0;
}

void sl_deleteWANIface(uint8_t bVLAN, int32_t nVLANId, const char* psVLANType, uint8_t bMACVLAN,
                       const char* psUCISection, const char* psBaseIface, uint8_t bMACCloning)
{
    const char* section = psUCISection != nullptr ? psUCISection : "";
    const char* base = psBaseIface != nullptr ? psBaseIface : "";
    if (bMACVLAN) {
        char device[kText] = {0};
        sl_getWANIfaceName(bVLAN ? 1 : 0, nVLANId, psVLANType, 1, section, base, device);
        char macvlanSec[256] = {0};
        if (macvlanSection(__func__, bVLAN, nVLANId, section, base, macvlanSec) != 0) return;
        if (!sl_checkIfName(__func__, device) || !sl_checkSectionName(__func__, macvlanSec)) return;

        SL_DBG("Releasing macaddress for %s\n", device);
        mirel_removeNextMacaddr(device);

        UciConfigList* list = VARN_CREATE_CONFIG();
        if (list == nullptr) {
            SL_ERR("VARN_CREATE_CONFIG Failed.\n");
        } else {
            if (addSectionDelete(__func__, list, macvlanSec))
                UCI_COMMIT("network", list);
            else
                varn_delConf(list);
        }
    }
    if (bMACCloning) {
        SL_DBG("Sending NOTIFY_MACCLONE_PCE_RULE Notification ...\n");
        sl_sendAddRemMACClonePCERule(0);
    }
}

}  // extern "C"
