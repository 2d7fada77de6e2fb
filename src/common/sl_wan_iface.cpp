// VLAN and MACVLAN interfaces under connections, written into UCI "network".
#include "sl_wan_iface.h"

#include <string.h>

#include <initializer_list>

#include "mirel.h"
#include "sl_cpu_conf.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_naming.h"
#include "sl_notify_send.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"

namespace {

// Builds the layer-2 devices a connection sits on as sections of one UCI "network" list, which is
// committed once at the end. Names come first: they are derived from the base interface, VLAN id
// and VLAN type, and checked before an address leaves the MAC pool. sl_createWANIface stacks an
// optional VLAN and an optional MACVLAN and returns the resulting device name, while
// sl_addRemVLANInterface adds or removes a VLAN alone. Pool addresses are requested and released
// by device name, so a release has to rebuild the same name. Both functions announce a VLAN
// through sl_handleVLANAddRemEvent before they commit.
constexpr size_t kNameSize = 128;
constexpr size_t kSectionSize = 256;
constexpr size_t kMacSize = 32;

// Lets strcmp and the %s formats below take optional strings without meeting a null pointer.
const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

// The match is exact, so a null type or any other text takes the non-802.1Q path in naming and in
// the sections written.
bool is8021q(const char* psVLANType) { return strcmp(orEmpty(psVLANType), "8021q") == 0; }

// The three names of one VLAN: its device, its interface section and its device section.
struct VlanNames {
    char sDevice[kNameSize] = {0};
    char sIfaceSection[kSectionSize] = {0};
    char sDeviceSection[kSectionSize] = {0};
};

// Builds and checks the VLAN names; the sections lose every '-', the device keeps them.
int buildVlanNames(const char* psFunc, const char* psBaseIface, int32_t nVLANId, const char* psVLANType,
                   VlanNames& n)
{
    // With base "eth0-1" and id 7, 8021q gives device "eth0-1.7" and any other type "eth0-1-7".
    // The sections are "eth017" and "eth01_7" for both types.
    if (!sl_checkIfName(psFunc, psBaseIface)) return -1;
    if (is8021q(psVLANType)) {
        if (SL_FMT_AS(psFunc, n.sDevice, sizeof n.sDevice, "%s.%d", psBaseIface, nVLANId) != 0) return -1;
    } else {
        if (SL_FMT_AS(psFunc, n.sDevice, sizeof n.sDevice, "%s-%d", psBaseIface, nVLANId) != 0) return -1;
    }
    if (SL_FMT_AS(psFunc, n.sIfaceSection, sizeof n.sIfaceSection, "%s%d", psBaseIface, nVLANId) != 0) return -1;
    if (SL_FMT_AS(psFunc, n.sDeviceSection, sizeof n.sDeviceSection, "%s_%d", psBaseIface, nVLANId) != 0) return -1;
    // The pointers refer to the arrays inside n, so the '-' characters are removed in place.
    for (char* s : {n.sIfaceSection, n.sDeviceSection}) {
        if (strchr(s, '-') == nullptr) continue;
        sl_remCharFromStr(s, '-');
        SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Modified VLAN Section name:%s", s);
    }
    // The checks come after the '-' removal because they must judge the names in the form that is
    // written.
    if (!sl_checkIfName(psFunc, n.sDevice)) return -1;
    if (!sl_checkSectionName(psFunc, n.sIfaceSection) || !sl_checkSectionName(psFunc, n.sDeviceSection)) return -1;
    return 0;
}

// The pair of identity keys and the section type/name of an added section.
UciConfigData* addSection(UciConfigList* pxList, const char* psType, const char* psName, uint8_t bEnable)
{
    UciConfigData* d = varn_addUCIConfigData(pxList);
    if (d == nullptr) return nullptr;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_ADD(d, "type", psType, 1, 20, bEnable);
    UCI_VERIFY_ADD(d, "name", psName, 1, kSectionSize, bEnable);
    return d;
}

void addCpuConf(UciConfigData* d, uint8_t bEnable)
{
    if (!xCpuConf.enable) return;
    UCI_VERIFY_ADD(d, "rps", xCpuConf.rps, 0, sizeof xCpuConf.rps, bEnable);
    UCI_VERIFY_ADD(d, "xps", xCpuConf.xps, 0, sizeof xCpuConf.xps, bEnable);
}

// The VLAN interface section, and for 802.1ad the device section that carries the address.
int writeVlanSections(const char* psFunc, UciConfigList* pxList, const VlanNames& n, const char* psBaseIface,
                      int32_t nVLANId, const char* psVLANType, const char* psMac, uint8_t bEnable)
{
    // An 802.1Q VLAN needs this one section, which carries the address itself, so that branch
    // returns early. For other types the interface section only refers to n.sDevice, and the
    // second section defines that device on top of psBaseIface.
    UciConfigData* d = addSection(pxList, "interface", n.sIfaceSection, bEnable);
    if (d == nullptr) return -1;
    UCI_VERIFY_ADD(d, "ifname", n.sDevice, 0, kNameSize, bEnable);
    if (is8021q(psVLANType)) {
        UCI_VERIFY_ADD(d, "enable_vlan", "1", 0, 2, bEnable);
        UCI_VERIFY_ADD(d, "macaddr", psMac, 0, kMacSize, bEnable);
        addCpuConf(d, bEnable);
        return 0;
    }
    UCI_VERIFY_ADD(d, "proto", "none", 0, 5, bEnable);
    UCI_VERIFY_ADD(d, "auto", "1", 0, 2, bEnable);
    addCpuConf(d, bEnable);

    // Twelve bytes fit the longest int32_t text, "-2147483648", which is 11 characters plus the
    // terminator.
    char sVid[12];
    if (SL_FMT_AS(psFunc, sVid, sizeof sVid, "%d", nVLANId) != 0) return -1;
    d = addSection(pxList, "device", n.sDeviceSection, bEnable);
    if (d == nullptr) return -1;
    UCI_VERIFY_ADD(d, "type", psVLANType, 0, kNameSize, bEnable);
    UCI_VERIFY_ADD(d, "name", n.sDevice, 0, kNameSize, bEnable);
    UCI_VERIFY_ADD(d, "ifname", psBaseIface, 0, kNameSize, bEnable);
    UCI_VERIFY_ADD(d, "vid", sVid, 0, sizeof sVid, bEnable);
    UCI_VERIFY_ADD(d, "macaddr", psMac, 0, kMacSize, bEnable);
    addCpuConf(d, bEnable);
    return 0;
}

// A pool address for a new VLAN device: 0 and the address, or the pool's status.
int takeVlanAddress(const char* psFunc, const char* psDevice, bool bGlobal, char* psMac)
{
    if (bGlobal)
        SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Requesting global macaddress for %s", psDevice);
    else
        SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Requesting local macaddress for %s", psDevice);
    // A non-zero pool status goes back unchanged, and both callers return it as their own result.
    // Nothing has been taken then, so they have nothing to give back.
    int rc = mirel_getNextMacaddr(psDevice, bGlobal ? 1 : 0, psMac);
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Fetching Next MacAddress Failed !!!! ");
        return rc;
    }
    psMac[kMacSize - 1] = '\0';
    SL_LOG_AS(SL_LOG_DEBUG, psFunc, "Macaddress for %s is %s", psDevice, psMac);
    return 0;
}

// The host's commit result is not looked at.
void commitNetwork(const char* psFunc, SlConfigListGuard& list)
{
    sl_uciCommitFor(psFunc, __LINE__, "network", list.p);
    // Clearing the pointer keeps the guard from releasing the same list a second time when the
    // caller returns.
    list.p = nullptr;  // released by the commit
}

}  // namespace

extern "C" {

int sl_createWANIface(uint32_t bVLAN, int32_t nVLANId, const char* psVLANType, uint32_t bMACVLAN,
                      const char* psUCISection, char* psBaseIface, ObjList* pxObjList, uint8_t bEnable,
                      char* psIfname, uint8_t bMACCloning, char* psMacAddr)
{
    if (psBaseIface == nullptr || psIfname == nullptr) return -1;
    const char* section = orEmpty(psUCISection);
    SL_DBG("bVLAN:%d nVLANId:%d psVLANType:%s bMACVLAN:%d psUCISection:%s psBaseIface:%s bMACCloning:%d", bVLAN,
           nVLANId, orEmpty(psVLANType), bMACVLAN, section, psBaseIface, bMACCloning);
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;

    // Every name is built and checked, and a cloned address checked, before anything is taken
    // from the pool, announced or written.
    VlanNames vlan;
    char sMacvlanSection[kSectionSize] = {0};
    char sMacvlanIfname[kNameSize] = {0};
    // The VLAN names stay empty when bVLAN is clear; the code that uses them is guarded by bVLAN
    // or by bVlanTaken.
    if (bVLAN && buildVlanNames(__func__, psBaseIface, nVLANId, psVLANType, vlan) != 0) return -1;
    if (bMACVLAN) {
        if (!sl_checkIfName(__func__, psBaseIface)) return -1;
        // Base "eth0", id 5 and section "wan1" give "eth05wan1" with a VLAN and "eth0wan1" without
        // one.
        int rc = bVLAN ? SL_FMT(sMacvlanSection, sizeof sMacvlanSection, "%s%d%s", psBaseIface, nVLANId, section)
                       : SL_FMT(sMacvlanSection, sizeof sMacvlanSection, "%s%s", psBaseIface, section);
        if (rc != 0) return -1;
        if (strchr(sMacvlanSection, '-') != nullptr) {
            sl_remCharFromStr(sMacvlanSection, '-');
            SL_DBG("Modified MACVLAN Section name:%s", sMacvlanSection);
        }
        if (!sl_checkSectionName(__func__, section) || !sl_checkSectionName(__func__, sMacvlanSection)) return -1;
        // This must run while psBaseIface still holds the original base name, because the VLAN
        // step below overwrites it.
        sl_getWANIfaceName(bVLAN ? 1 : 0, nVLANId, psVLANType, 1, section, psBaseIface, sMacvlanIfname);
        if (!sl_checkIfName(__func__, sMacvlanIfname)) return -1;
    }
    char sClone[kMacSize] = {0};
    if (bMACVLAN && bMACCloning) {
        SL_DBG("MAC Cloning address %s !!", orEmpty(psMacAddr));
        // The buffer starts zeroed and at most 31 characters are copied, so the last byte stays a
        // terminator even for a longer input.
        strncpy(sClone, orEmpty(psMacAddr), sizeof sClone - 1);
        int rc = mirel_isValidMacAddress(sClone);
        if (rc != 0) {
            SL_ERR("MAC Cloning for address %s failed!!", sClone);
            return rc;
        }
    }

    // What this call takes from the pool goes back when the sections cannot be made.
    bool bVlanTaken = false;
    bool bMacvlanTaken = false;
    // Captures by reference, so it sees the flags as they stand at the time of the call. The
    // caller's psMacAddr is emptied only if it received a pool address here; an address supplied
    // for cloning is left alone. It returns -1 so that a failing step can return its result
    // directly.
    auto giveBack = [&]() {
        if (bVlanTaken) mirel_removeNextMacaddr(vlan.sDevice);
        if (bMacvlanTaken) {
            mirel_removeNextMacaddr(sMacvlanIfname);
            if (psMacAddr != nullptr) psMacAddr[0] = '\0';
        }
        return -1;
    };

    if (bVLAN) {
        // An existing section is reused: no address is requested and no section is added, but the
        // add event below is still sent.
        if (UCI_GET_VAL("network", vlan.sIfaceSection, "interface") > 0) {
            SL_DBG("VLAN Section for %s[%s] existing.", vlan.sDevice, vlan.sIfaceSection);
        } else {
            SL_DBG("Adding new VLAN interface %s to the system ...", vlan.sDevice);
            char sMac[kMacSize] = {0};
            // The VLAN device gets a global address only when it is the top device. With a MACVLAN
            // above it, the VLAN takes a local one and the MACVLAN asks for the global one.
            int rc = takeVlanAddress(__func__, vlan.sDevice, !bMACVLAN, sMac);
            if (rc != 0) return rc;
            bVlanTaken = true;
            if (writeVlanSections(__func__, list.p, vlan, psBaseIface, nVLANId, psVLANType, sMac, bEnable) != 0)
                return giveBack();
        }
        // Has to precede the copy below, since the event needs the base interface and not the VLAN
        // device name.
        sl_handleVLANAddRemEvent(psBaseIface, nVLANId, psVLANType, pxObjList, 1);
        // The connection sits on the VLAN device from here on.
        memcpy(psBaseIface, vlan.sDevice, strlen(vlan.sDevice) + 1);
    }

    if (!bMACVLAN) {
        // The caller may pass the same or overlapping buffers, hence the pointer test and memmove.
        // At most 128 bytes are copied, and the next line terminates a name that fills them all.
        if (psIfname != psBaseIface) memmove(psIfname, psBaseIface, strnlen(psBaseIface, kNameSize - 1) + 1);
        psIfname[kNameSize - 1] = '\0';
    } else {
        memcpy(psIfname, sMacvlanIfname, strlen(sMacvlanIfname) + 1);
        char sMac[kMacSize] = {0};
        if (bMACCloning) {
            SL_DBG("Releasing macaddress for %s", psIfname);
            // A cloned address comes from the caller, so a pool entry held under this device name
            // is dropped.
            mirel_removeNextMacaddr(psIfname);
            memcpy(sMac, sClone, sizeof sMac);
        } else {
            SL_DBG("Requesting global macaddress for %s", psIfname);
            // Unlike the VLAN request, a failure here does not end the call. The section is
            // written with an empty address, bMacvlanTaken stays false and psMacAddr keeps its
            // content.
            if (mirel_getNextMacaddr(psIfname, 1, sMac) == 0) {
                bMacvlanTaken = true;
                sMac[kMacSize - 1] = '\0';
                if (psMacAddr != nullptr) memcpy(psMacAddr, sMac, strlen(sMac) + 1);
            } else {
                SL_ERR("Fetching Next MacAddress Failed !!!! will use random Macaddress");
                sMac[0] = '\0';
            }
        }
        SL_DBG("Macaddress for %s is %s", psIfname, sMac);
        UciConfigData* d = addSection(list.p, "device", sMacvlanSection, bEnable);
        if (d == nullptr) return giveBack();
        UCI_VERIFY_ADD(d, "type", "macvlan", 0, 8, bEnable);
        UCI_VERIFY_ADD(d, "name", psIfname, 0, kNameSize, bEnable);
        // With bVLAN set this is already the VLAN device, which puts the MACVLAN on top of the
        // VLAN.
        UCI_VERIFY_ADD(d, "ifname", psBaseIface, 0, kNameSize, bEnable);
        UCI_VERIFY_ADD(d, "macaddr", sMac, 0, kMacSize, bEnable);
        addCpuConf(d, bEnable);
    }

    commitNetwork(__func__, list);
    if (bMACCloning) {
        SL_DBG("Sending NOTIFY_MACCLONE_PCE_RULE Notification ...");
        sl_sendAddRemMACClonePCERule(1);
    }
    return 0;
}

int sl_addRemVLANInterface(const char* psBaseIface, int32_t nVLANId, const char* psVLANType, uint32_t bWAN,
                           uint8_t bMACVLAN, uint8_t bAdd, uint8_t bEnable)
{
    if (psBaseIface == nullptr) return -1;
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    VlanNames vlan;
    if (buildVlanNames(__func__, psBaseIface, nVLANId, psVLANType, vlan) != 0) return -1;

    if (bAdd) {
        if (UCI_GET_VAL("network", vlan.sIfaceSection, "interface") > 0) {
            SL_DBG("VLAN Section for %s[%s] existing.", vlan.sDevice, vlan.sIfaceSection);
        } else {
            SL_DBG("Adding new VLAN interface %s to the system ...", vlan.sDevice);
            char sMac[kMacSize] = {0};
            // Global only for a WAN VLAN without a MACVLAN; LAN VLANs and those under a MACVLAN
            // use local addresses.
            int rc = takeVlanAddress(__func__, vlan.sDevice, bWAN != 0 && !bMACVLAN, sMac);
            if (rc != 0) return rc;
            // An address taken for sections that cannot be made goes back.
            if (writeVlanSections(__func__, list.p, vlan, psBaseIface, nVLANId, psVLANType, sMac, bEnable) != 0) {
                mirel_removeNextMacaddr(vlan.sDevice);
                return -1;
            }
        }
        sl_handleVLANAddRemEvent(psBaseIface, nVLANId, psVLANType, nullptr, 1);
    } else {
        SL_DBG("Releasing macaddress for %s", vlan.sDevice);
        mirel_removeNextMacaddr(vlan.sDevice);
        UciConfigData* d = varn_addUCIConfigData(list.p);
        if (d == nullptr) return -1;
        // The device section is only tried once the interface section's delete entry has been
        // made, and only for the exact type "8021ad".
        bool whole = UCI_DEL_ENTRY(d, "network", vlan.sIfaceSection, nullptr) == 0;
        if (whole && strcmp(orEmpty(psVLANType), "8021ad") == 0) {
            d = varn_addUCIConfigData(list.p);
            if (d == nullptr) return -1;
            whole = UCI_DEL_ENTRY(d, "network", vlan.sDeviceSection, nullptr) == 0;
        }
        sl_handleVLANAddRemEvent(psBaseIface, nVLANId, psVLANType, nullptr, 0);
        // The removal event has already gone out at this point, but a partly filled list is never
        // committed.
        if (!whole) return -1;
    }
    commitNetwork(__func__, list);
    return 0;
}

int sl_handleVLANAddRemEvent(const char* psBaseIface, int32_t nVLANId, const char* psVLANType, ObjList* pxObjList,
                             uint8_t bAdd)
{
    const char* base = orEmpty(psBaseIface);
    char sKind[kNameSize] = {0};
    char sMode[kNameSize] = {0};
    // The status is ignored: kind and mode start as empty strings, and the event is sent even if
    // the lookup fails.
    sl_getIfaceModeType(base, pxObjList, sKind, sMode);
    char sDevice[kNameSize];
    // Follows the same naming rule as buildVlanNames, so the two must change together. The name
    // serves the log and the -1 result; the notification itself carries base and id separately.
    int rc = is8021q(psVLANType) ? SL_FMT(sDevice, sizeof sDevice, "%s.%d", base, nVLANId)
                                 : SL_FMT(sDevice, sizeof sDevice, "%s-%d", base, nVLANId);
    if (rc != 0) return -1;
    SL_DBG("Conn Name:|%s| Base Interface Name:|%s| VLAN Id:|%d| Connection Type:|%s| Mode:|%s|", sDevice, base,
           nVLANId, sKind, sMode);
    sl_sendVLANAddRemNotification(nVLANId, bAdd, base, sKind, sMode);
    return 0;
}

}  // extern "C"
