// Names of WAN devices and UCI sections, and the VLAN type check on one base interface.
#include "sl_naming.h"

#include <stdlib.h>
#include <string.h>

#include "sl_conninfo.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"

namespace {

// Ends in a dot so that the text right after a match is the instance number, which is what
// sl_instanceAfter expects.
const char kIPIfacePrefix[] = "Device.IP.Interface.";
const char kBondPrefix[] = "bond-bond";
// Subtracting 1 drops the terminating zero, leaving the 9 visible characters. The length serves
// both to compare the prefix and to skip it: "bond-bond0" + 9 is "0".
const size_t kBondPrefixLen = sizeof kBondPrefix - 1;
// TPID as decimal text, 0x88A8 in hexadecimal; it is compared as a string, so another spelling of
// the same number would not match.
const char kTpid8021ad[] = "34984";

bool isBondBase(const char* base) { return strncmp(base, kBondPrefix, kBondPrefixLen) == 0; }

const char* boolText(uint8_t b) { return b ? "true" : "false"; }

}  // namespace

// Finds the prefix anywhere in the name and reads the digits behind it:
// "Device.IP.Interface.12.IPv4Address.1." with prefix "Device.IP.Interface." gives 12. Returns -1
// for a null argument, a missing prefix or no digit after it. Instance 0 is returned as 0, so
// callers test for negative values.
long sl_instanceAfter(const char* psName, const char* psPrefix)
{
    if (psName == nullptr || psPrefix == nullptr) return -1;
    const char* at = strstr(psName, psPrefix);
    if (at == nullptr) return -1;
    const char* text = at + strlen(psPrefix);
    if (*text == '\0' || *text == '.') return -1;  // no instance text at all
    // Read as a decimal number: its leading digits; without one there is no instance.
    size_t n = strspn(text, "0123456789");
    if (n == 0) return -1;
    // Ten or more digits could overflow a 32-bit long, so they are not converted. The substitute
    // is positive and still fits an int, so callers see an instance that exists and apply their
    // own upper limit.
    if (n > 9) return 1000000000L;  // far outside every valid range
    return strtol(text, nullptr, 10);
}

extern "C" {

// Builds the device name from the two flags. With base eth0, id 100 and section wan1: both flags
// give "eth0_100_wan1", VLAN alone "eth0.100" for 8021q or "eth0-100" for another type, MACVLAN
// alone "eth0_wan1", neither "eth0". Null texts count as empty. psOut must hold 128 characters. No
// status is returned, so a caller that needs one has to inspect psOut.
void sl_getWANIfaceName(uint8_t bVLAN, int32_t nVLANId, const char* psVLANType, uint8_t bMACVLAN,
                        const char* psUCISection, const char* psBaseIface, char* psOut)
{
    if (psOut == nullptr) return;
    const char* base = psBaseIface != nullptr ? psBaseIface : "";
    const char* section = psUCISection != nullptr ? psUCISection : "";
    const char* type = psVLANType != nullptr ? psVLANType : "";
    const size_t size = 128;
    int rc;
    // With both flags set the VLAN type has no influence on the name. A bond base is shortened in
    // the MACVLAN forms, "bond-bond0" becoming "bnd0_100_wan1"; the VLAN-only form below keeps the
    // full base.
    if (bVLAN && bMACVLAN) {
        if (isBondBase(base))
            rc = SL_FMT(psOut, size, "bnd%s_%d_%s", base + kBondPrefixLen, nVLANId, section);
        else
            rc = SL_FMT(psOut, size, "%s_%d_%s", base, nVLANId, section);
    } else if (bVLAN) {
        if (strcmp(type, "8021q") == 0)
            rc = SL_FMT(psOut, size, "%s.%d", base, nVLANId);
        else
            rc = SL_FMT(psOut, size, "%s-%d", base, nVLANId);
    } else if (bMACVLAN) {
        if (isBondBase(base))
            rc = SL_FMT(psOut, size, "bnd%s_%s", base + kBondPrefixLen, section);
        else
            rc = SL_FMT(psOut, size, "%s_%s", base, section);
    } else {
        rc = SL_FMT(psOut, size, "%s", base);
    }
    if (rc != 0) return;
    SL_DBG("bVLAN:%d nVLANId:%d bMACVLAN:%d psUCISection:%s psBaseIface:%s WANIfaceName:%s\n", bVLAN, nVLANId,
           bMACVLAN, section, base, psOut);
}

// Bit 0 of unFlags selects names numbered by nIndex, and bit 1 is looked at only when bit 0 is
// set. Without bit 0, nIndex is ignored and the number comes from the first IP interface in
// pxObjList: "Device.IP.Interface.4." gives "wan4".
int sl_nextUCISection(ObjList* pxObjList, uint32_t unFlags, int32_t nIndex, char* psOut)
{
    if (psOut == nullptr) return -1;
    if (unFlags & 0x1u) {
        SL_DBG("WAN is created by SL, Not by any Management Entity (ME)\n");
        if (unFlags & 0x2u) {
            SL_DBG("WAN is created by AutoWAN Service\n");
            return SL_FMT(psOut, 128, "awn%d", nIndex);
        }
        SL_DBG("WAN is Not created by AutoWAN Service\n");
        return SL_FMT(psOut, 128, "wan%d", nIndex);
    }

    SL_DBG("WAN is created by Management Entity (ME)\n");
    char name[128];
    memset(name, 0, sizeof name);
    // A failed lookup empties the name, so it takes the same path as a name without an instance.
    if (sl_getObjName(pxObjList, SL_OBJ_IP_IFACE, 1, name) != 0) name[0] = '\0';
    SL_DBG("IP Interface Object Name:%s\n", name);
    long instance = sl_instanceAfter(name, kIPIfacePrefix);
    // This does not fail the call: the section is then formatted as "wan-1" and 0 is returned.
    if (instance < 0) {
        SL_ERR("Object instance not found in IP Interface Object Name [%s]\n", name);
        instance = -1;
    }
    if (SL_FMT(psOut, 128, "wan%d", (int)instance) != 0) return -1;
    SL_DBG("Next UCI Section Name:%s\n", psOut);
    return 0;
}

// Takes the last IP interface in list order and returns its instance plus one, or -1 on failure.
// With instances 1, 2 and 5 the count is 3, the third object is "Device.IP.Interface.5." and the
// result is 6; gaps are not filled.
int sl_getNextIPIndex(void)
{
    SlObjListGuard list(sl_readWorkList(__func__, "Device.IP."));
    if (list.p == nullptr) return -1;

    char value[128];
    memset(value, 0, sizeof value);
    VARN_GET_VALUE(list.p, SL_OBJ_IP, 1, SL_IP_INTERFACE_COUNT, value);
    long count = strtol(value, nullptr, 10);
    // An unread count leaves value empty, which strtol turns into 0, so it is rejected here
    // together with an empty table.
    if (count < 1 || count > 32766) return -1;

    char name[128];
    memset(name, 0, sizeof name);
    if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, (uint32_t)count, name) != 0) name[0] = '\0';
    SL_DBG("Last IP Interface Object Name:%s\n", name);
    if (strstr(name, kIPIfacePrefix) == nullptr) {
        SL_ERR("Invalid IP Interface Object Name: %s\n", name);
        return -1;
    }
    long instance = sl_instanceAfter(name, kIPIfacePrefix);
    if (instance < 0) {
        SL_ERR("Object instance not found in Object Name [%s]\n", name);
        return -1;
    }
    // Also catches the 1000000000 that sl_instanceAfter gives for overlong numbers.
    if (instance > 32767) return -1;
    SL_DBG("Next IP Instance:%u\n", (unsigned)(instance + 1));
    return (int)(instance + 1);
}

// Compares the 15 characters without a trailing dot, so the bare "Device.ATM.Link" matches as well
// as its instances. Null gives 0.
int sl_isATMWAN(const char* psL1ObjName)
{
    return psL1ObjName != nullptr && strncmp(psL1ObjName, "Device.ATM.Link", 15) == 0 ? 1 : 0;
}

// Checks that a VLAN id on a base is not already in use with the other type. It looks for the name
// that type would produce, then lets the TPID of the VLAN found decide. Asking for 8021q with id
// 100 on eth0 searches "eth0-100"; if that exists with TPID 34984 the result is -1. psMsg is
// written only for such a conflict, so a -1 from a formatting or list failure leaves it untouched.
int sl_validateVLANType(int32_t nVLANId, const char* psBaseIface, const char* psVLANType, uint32_t unMsgSize,
                        char* psMsg)
{
    const char* base = psBaseIface != nullptr ? psBaseIface : "";
    const char* type = psVLANType != nullptr ? psVLANType : "";
    // The device the other VLAN type would give this base and id.
    char other[128];
    // These spellings must stay in step with sl_getWANIfaceName, or an existing VLAN would no
    // longer be recognised by its name.
    int rc = strcmp(type, "8021ad") == 0 ? SL_FMT(other, sizeof other, "%s.%d", base, nVLANId)
                                         : SL_FMT(other, sizeof other, "%s-%d", base, nVLANId);
    if (rc != 0) return -1;

    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    // A non-zero result is taken as "no VLAN configured", so validation passes.
    if (pxSlToCall->getValueFromDb(list.p, info, "Device.Ethernet.VLANTermination.", SL_DB_MODE_FILTER, "Name",
                                   SL_DB_ANY, "TPID", SL_DB_ANY, (const char*)nullptr) != 0) {
        SL_DBG("No VLAN present in the system.\n");
        return 0;
    }

    const char* fn = __func__;  // the walks below log under this function's name
    ObjList* existing = nullptr;
    sl_forEachObj(list.p, [&](ObjList* obj) {
        if (obj->unObjId != SL_OBJ_VLAN_TERM) return true;
        sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_VLAN_NAME) return true;
            SL_LOG_AS(SL_LOG_DEBUG, fn, "pxParam->sParamValue:|%s| sVal:|%s|\n", p->sParamValue, other);
            if (strcmp(p->sParamValue, other) != 0) return true;
            existing = obj;
            return false;
        });
        // Ends the outer walk once the inner one has recorded a match, so the first VLAN of that
        // name is the one checked.
        return existing == nullptr;
    });
    if (existing == nullptr) return 0;

    SL_DBG("VLAN %s exists in system.\n", other);
    int result = 0;
    // If the VLAN found has no TPID parameter, result stays 0 and the request is accepted.
    sl_forEachParam(&existing->xParamAnchor, [&](ParamList* p) {
        if (p->unParamId != SL_VLAN_TPID) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Existing VLAN Type:|%s| New VLAN Tye:|%s|\n", p->sParamValue, type);
        // Every TPID other than 34984 is treated as 8021q.
        const char* existingType = strcmp(p->sParamValue, kTpid8021ad) == 0 ? "8021ad" : "8021q";
        if (strcmp(existingType, type) == 0) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Improper VLAN Type provided for existing VLAN %d on %s. Correct Value - %s\n", nVLANId, base,
               existingType);
        if (psMsg != nullptr && unMsgSize > 0)
            SL_FMT_AS(fn, psMsg, unMsgSize, "Improper VLAN Type provided for existing VLAN [%d 0n %s]; Correct Value - %s",
                   nVLANId, base, existingType);
        result = -1;
        return false;
    });
    return result;
}

// Goes from a connection name to its device names: the UCI section, then the IP interface of that
// name and its LowerLayers, then the connection data below it. With base eth0, VLAN 100 of type
// 8021q, MACVLAN and section wan1, it gives "eth0.100" and "eth0_100_wan1". Results are gathered
// in locals and handed over at the end, so a -1 leaves the outputs cleared. Both name buffers must
// hold 128 characters.
int sl_getAllWANIfNames(const char* psConnIfName, uint8_t* pbVLAN, char* psVLANName, uint8_t* pbMACVLAN,
                        char* psMACVLANName, char* psBaseIface)
{
    // Nothing of an earlier answer survives a failure.
    if (pbVLAN != nullptr) *pbVLAN = 0;
    if (pbMACVLAN != nullptr) *pbMACVLAN = 0;
    if (psVLANName != nullptr) psVLANName[0] = '\0';
    if (psMACVLANName != nullptr) psMACVLANName[0] = '\0';
    if (psBaseIface != nullptr) psBaseIface[0] = '\0';
    // Tested after the clearing above, so the outputs that were supplied are reset even when
    // another argument is null.
    if (psConnIfName == nullptr || pbVLAN == nullptr || psVLANName == nullptr || pbMACVLAN == nullptr ||
        psMACVLANName == nullptr || psBaseIface == nullptr)
        return -1;

    SL_DBG("psConnIfName:%s\n", psConnIfName);
    char section[128];
    char entry[128];
    memset(section, 0, sizeof section);
    memset(entry, 0, sizeof entry);
    // The section goes into the MACVLAN names only; a plain VLAN or base name does not depend on
    // it.
    sl_getUCISection(psConnIfName, 1, section, entry);
    SL_DBG("sUCISection:%s sConnObjName:%s\n", section, entry);

    char lowerLayer[128];
    memset(lowerLayer, 0, sizeof lowerLayer);
    bool found = false;
    {
        // The list is needed just to copy out lowerLayer, so the block ends the guard's lifetime
        // before the further lookups.
        SlObjListGuard list(sl_readWorkList(__func__, "Device.IP."));
        if (list.p == nullptr) return -1;
        char value[128];
        memset(value, 0, sizeof value);
        VARN_GET_VALUE(list.p, SL_OBJ_IP, 1, SL_IP_INTERFACE_COUNT, value);
        long count = strtol(value, nullptr, 10);
        SL_DBG("IP InterfaceNumberOfEntries: %d\n", (int)count);
        const long present = sl_objCount(list.p, SL_OBJ_IP_IFACE);
        // The stored count may differ from the objects really in the list, so the smaller one ends
        // the loop: a count of 5 with 3 objects present stops after 3. Instances are 1-based list
        // positions.
        for (long i = 1; i <= count && i <= 32766 && i <= present; i++) {
            memset(value, 0, sizeof value);
            if (VARN_GET_VALUE(list.p, SL_OBJ_IP_IFACE, (uint32_t)i, SL_IPIF_NAME, value) != 0) continue;
            if (strcmp(value, psConnIfName) != 0) continue;
            VARN_GET_VALUE(list.p, SL_OBJ_IP_IFACE, (uint32_t)i, SL_IPIF_LOWERLAYERS, lowerLayer);
            found = true;
            break;
        }
    }
    if (!found) {
        SL_ERR("%s not found in Device.IP. Object\n", psConnIfName);
        return -1;
    }

    char l1Mapping[128];
    char vlanType[128];
    char base[128];
    char mac[32];
    memset(l1Mapping, 0, sizeof l1Mapping);
    memset(vlanType, 0, sizeof vlanType);
    memset(base, 0, sizeof base);
    memset(mac, 0, sizeof mac);
    // These starting values stand for whatever the next call leaves unset: no VLAN, no MACVLAN and
    // an empty base.
    uint8_t linkEnabled = 0, vlan = 0, macvlan = 0, cloning = 0;
    int32_t vlanId = -1;
    sl_getConnInfoFromDBConfig(lowerLayer, 1, nullptr, l1Mapping, &linkEnabled, &vlan, &vlanId, vlanType, &macvlan,
                               base, &cloning, mac);

    // The 16th character is the dot, so this needs a path below the ATM link table, unlike the
    // looser test in sl_isATMWAN.
    if (strncmp(l1Mapping, "Device.ATM.Link.", 16) == 0) {
        SlObjListGuard list(sl_readWorkList(__func__, l1Mapping));
        if (list.p == nullptr) return -1;
        char linkType[128];
        memset(linkType, 0, sizeof linkType);
        VARN_GET_VALUE(list.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LINKTYPE, linkType);
        SL_DBG("sLinkType:%s\n", linkType);
        // Routed ATM carries neither a VLAN nor a MACVLAN device.
        if (strcmp(linkType, "IPoA") == 0 || strcmp(linkType, "PPPoA") == 0) {
            vlan = 0;
            macvlan = 0;
        }
    }

    char vlanName[128];
    char macvlanName[128];
    // The zeroing lets an empty macvlanName signal failure, since sl_getWANIfaceName returns no
    // status. It also gives the whole-array copies at the end defined contents.
    memset(vlanName, 0, sizeof vlanName);
    memset(macvlanName, 0, sizeof macvlanName);
    // With both flags set the two names are reported separately, and the VLAN name keeps the form
    // it has without a MACVLAN.
    if (vlan) {
        int rc = strcmp(vlanType, "8021q") == 0 ? SL_FMT(vlanName, sizeof vlanName, "%s.%d", base, vlanId)
                                                : SL_FMT(vlanName, sizeof vlanName, "%s-%d", base, vlanId);
        if (rc != 0) return -1;
        if (macvlan) sl_getWANIfaceName(1, vlanId, vlanType, 1, section, base, macvlanName);
    } else if (macvlan) {
        // With the VLAN flag passed as 0 the id and type are ignored, giving "eth0_wan1".
        sl_getWANIfaceName(0, vlanId, vlanType, 1, section, base, macvlanName);
    }
    if (macvlan && macvlanName[0] == '\0') return -1;  // the name did not fit

    *pbVLAN = vlan;
    *pbMACVLAN = macvlan;
    // Copies all 128 bytes whatever the name's length, so a smaller caller buffer would be
    // overrun; the base copy below takes just the string and its terminator.
    memcpy(psVLANName, vlanName, sizeof vlanName);
    memcpy(psMACVLANName, macvlanName, sizeof macvlanName);
    memcpy(psBaseIface, base, strlen(base) + 1);
    SL_DBG("MACVLAN:%s MACVLAN Name:%s VLAN:%s VLAN Name:%s BaseIface Name:%s\n", boolText(macvlan), macvlanName,
           boolText(vlan), vlanName, base);
    return 0;
}

}  // extern "C"
