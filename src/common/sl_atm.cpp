// ATM links: the RFC 2684 interface of an EoA or IPoA link, written as an "atm-bridge" section
// and an "interface" section of UCI "network".
#include "sl_atm.h"

#include <net/if.h>
#include <stdlib.h>
#include <string.h>

#include "mirel.h"
#include "sl_conninfo.h"
#include "sl_cpu_conf.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

// Turns the ATM link objects of a work list into UCI "network" sections, or deletes those
// sections. sl_initATMInterfaces walks the links and passes each to sl_verifyCreateATMIface, which
// checks the parameters, derives a NAS number and builds the QoS text before it calls
// sl_createATMInterfaces or sl_removeATMInterfaces. Creating handles the PVC section first and the
// interface section second, each through its own list and commit. The NAS number ties the parts
// together: 2 gives interface nas2 and sections atm2 and iface_nas2, so removal needs nothing but
// the number.
constexpr size_t kValueSize = 128;
constexpr size_t kQoSSize = 256;
constexpr size_t kIfnameSize = 64;
constexpr uint32_t kDefaultPCR = 1250;
constexpr uint32_t kDefaultCDV = 100;
// Bounds both the link index and the link count. The NAS number is the index minus one, so the
// highest derived one is 32765.
constexpr uint32_t kMaxNasInstance = 32766;

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

// Appends one piece to the QoS text within the room left; -1 (logged under fn with the piece's
// format) when it does not fit.
#define SL_ATM_APPEND(fn, buf, fmt, ...)                                                              \
    __extension__({                                                                                 \
        uint32_t unRoom_ = sl_bufLen((buf), kQoSSize);                                              \
        char* pEnd_ = (buf) + strnlen((buf), kQoSSize - 1);                                         \
        int rcApp_ = -1;                                                                            \
        if (unRoom_ == 0)                                                                           \
            SL_LOG_AS(SL_LOG_CRITICAL, (fn), "Error[%d] : " fmt "\n", -1, ##__VA_ARGS__);            \
        else                                                                                        \
            rcApp_ = SL_FMT_AS((fn), pEnd_, unRoom_ + 1, fmt, ##__VA_ARGS__);                       \
        rcApp_;                                                                                     \
    })

// A rate text as a number. Empty text and text without leading digits read as 0 ("not set");
// digits followed by anything else are refused, so what is checked is what gets written.
// A leading '-' makes it huge, as an unsigned reading of a negative number does.
enum class RateParse { kEmpty, kNumber, kMalformed };

// unValue is nonzero only with kNumber. "100" gives 100, "abc" or a lone sign gives kEmpty, "12x"
// and "100 " give kMalformed, and "-5" gives 0xFFFFFFFF.
RateParse parseRate(const char* psText, uint32_t& unValue)
{
    unValue = 0;
    const char* p = psText;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '\0') return RateParse::kEmpty;
    bool bNegative = false;
    if (*p == '+' || *p == '-') {
        bNegative = *p == '-';
        p++;
    }
    if (*p < '0' || *p > '9') return RateParse::kEmpty;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Clamping at each digit keeps v * 10 within 64 bits, and a long text such as 99999999999
        // stays at the top instead of wrapping round to a small number that could pass the limit.
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    if (*p != '\0') return RateParse::kMalformed;
    unValue = bNegative && v != 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    return RateParse::kNumber;
}

bool isClass(const char* psClass, const char* psName) { return strcmp(psClass, psName) == 0; }

// The classes that get default rates when none is given.
bool takesDefaultPCR(const char* c)
{
    // Plain UBR is not listed, so unset rates stay out of its QoS text.
    return isClass(c, "UBR+") || isClass(c, "CBR") || isClass(c, "RT-VBR") || isClass(c, "NRT-VBR");
}
bool takesDefaultSCRMBS(const char* c) { return isClass(c, "UBR+") || isClass(c, "RT-VBR") || isClass(c, "NRT-VBR"); }

// The three rates in QoS text order.
struct RateItem {
    uint16_t unParamId;
    const char* psParamName;
    // psKey goes into the QoS text, psShort just into the log.
    const char* psKey;
    const char* psShort;
    uint32_t unDefault;
    bool (*pfnTakesDefault)(const char*);
};

// The order here fixes both the order of the rates in the QoS text and which bad rate
// sl_validateATMQoSParams reports first.
const RateItem kRates[] = {
    {SL_ATMQOS_PCR, "PeakCellRate", "max_pcr", "PCR", kDefaultPCR, takesDefaultPCR},
    {SL_ATMQOS_SCR, "SustainableCellRate", "scr", "SCR", 0, takesDefaultSCRMBS},
    {SL_ATMQOS_MBS, "MaximumBurstSize", "mbs", "MBS", 0, takesDefaultSCRMBS},
};

// Logs under fn, the link check it is part of.
int appendRates(const char* fn, ObjList* pxObjList, uint32_t nInstance, const char* psClass, char* psQoS)
{
    // Appends to the text already in psQoS. With no rates given, CBR adds "max_pcr=1250," and UBR+
    // adds "max_pcr=1250,scr=0,mbs=0,", while UBR adds nothing.
    for (const RateItem& r : kRates) {
        char sText[kValueSize] = {0};
        VARN_GET_VALUE(pxObjList, SL_OBJ_ATM_QOS, nInstance, r.unParamId, sText);
        uint32_t unValue = 0;
        RateParse kind = parseRate(sText, unValue);
        if (kind == RateParse::kMalformed) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Improper value of ATM QoS %s [%s]\n", r.psParamName, sText);
            return -1;
        }
        if (unValue > SL_ATM_MAX_BANDWIDTH) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "Value of ATM QoS %s (%d) is out of Limit [1-%d]", r.psParamName,
                      (int)unValue, (int)SL_ATM_MAX_BANDWIDTH);
            return -1;
        }
        // A rate given as 0 counts as not set, so it too gets the default of its class.
        if (unValue > 0) {
            if (SL_ATM_APPEND(fn, psQoS, "%s=%u,", r.psKey, unValue) != 0) return -1;
        } else if (r.pfnTakesDefault(psClass)) {
            SL_LOG_AS(SL_LOG_DEBUG, fn, "Setting %s to default value:%d", r.psShort, (int)r.unDefault);
            if (SL_ATM_APPEND(fn, psQoS, "%s=%d,", r.psKey, (int)r.unDefault) != 0) return -1;
        }
    }
    return 0;
}

// Reads one text parameter of the nth link into a cleared buffer.
void linkValue(ObjList* pxObjList, uint32_t nInstance, uint16_t unParamId, char* psOut)
{
    // psOut must have kValueSize bytes. Clearing it first matters because sl_verifyCreateATMIface
    // reuses one buffer, where an earlier value could otherwise be taken for this one.
    memset(psOut, 0, kValueSize);
    VARN_GET_VALUE(pxObjList, SL_OBJ_ATM_LINK, nInstance, unParamId, psOut);
}

// Deletes one section of "network" and commits, logged under fn.
int deleteSection(const char* fn, const char* psSection)
{
    // Early returns leave the list with the guard; after the commit list.p is cleared, so the
    // guard no longer holds it.
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list.p);
    if (d == nullptr) return -1;
    if (sl_uciDelEntryFor(fn, __LINE__, d, "network", psSection, nullptr) != 0) return -1;
    sl_uciCommitFor(fn, __LINE__, "network", list.p);
    list.p = nullptr;
    return 0;
}

}  // namespace

extern "C" {

// Checks the parameters before it creates or removes anything, so a refused value returns -1 with
// the sections unchanged; bRemove goes through the same checks. An nNasId of -1 derives the number
// from the object name. PPPoA and unknown link types return 0 with nothing done and psIfname
// unwritten.
int sl_verifyCreateATMIface(ObjList* pxObjList, uint32_t nInstance, char* psIfname, int32_t nNasId, uint8_t bRemove)
{
    char sValue[kValueSize];
    uint32_t unMode = 0;
    linkValue(pxObjList, nInstance, SL_ATM_LINKTYPE, sValue);
    if (strcmp(sValue, "EoA") == 0) {
        unMode = 1;
        SL_DBG("LINKTYPE_EOA");
    } else if (strcmp(sValue, "IPoA") == 0) {
        unMode = 0;
        SL_DBG("LINKTYPE_IPOA");
    } else if (strcmp(sValue, "PPPoA") == 0) {
        SL_DBG("Link Type PPPoA: No need to create nasx interface");
        return 0;
    } else {
        SL_CRIT("ATM Link Type = %s ... Ignoring ...", sValue);
        return 0;
    }

    // "8/35" splits into VPI 8 and VCI 35. strtok_r skips empty fields, so "/35" yields 35 as the
    // VPI and then fails for want of a VCI.
    linkValue(pxObjList, nInstance, SL_ATM_DESTADDR, sValue);
    char* save = nullptr;
    char* tok = strtok_r(sValue, "/", &save);
    if (tok == nullptr) {
        SL_ERR("Error getting VPI value");
        return -1;
    }
    // The cast turns a negative number into a huge one, so the single upper test refuses -1 as
    // well.
    uint32_t unVPI = (uint32_t)sl_textToInt(tok);
    if (unVPI > 255) {
        SL_DBG("Improper Value of VPI:%d [Valid:%d-%d]", (int)unVPI, 0, 255);
        return -1;
    }
    tok = strtok_r(nullptr, "/", &save);
    if (tok == nullptr) {
        SL_ERR("Error getting VCI value");
        return -1;
    }
    uint32_t unVCI = (uint32_t)sl_textToInt(tok);
    if (unVCI < 1 || unVCI > 65535) {
        SL_DBG("Improper Value of VCI:%d [Valid:%d-%d]", (int)unVCI, 1, 65535);
        return -1;
    }

    uint32_t unNasId = 0;
    char sObjName[kValueSize] = {0};
    if (nNasId == -1) {
        sl_getObjName(pxObjList, SL_OBJ_ATM_LINK, nInstance, sObjName);
        SL_DBG("ATM Object Name:%s", sObjName);
        // Stays 0 when no index can be read, so the range check below refuses those cases too.
        int nLinkIndex = 0;
        static const char kLinkPrefix[] = "Device.ATM.Link.";
        if (strncmp(sObjName, kLinkPrefix, sizeof kLinkPrefix - 1) == 0) {
            // sRest starts zeroed, so the copied tail is terminated. "Device.ATM.Link.3." leaves
            // "3.", which gives index 3 and NAS number 2.
            char sRest[kValueSize] = {0};
            memcpy(sRest, sObjName + sizeof kLinkPrefix - 1, strlen(sObjName) - (sizeof kLinkPrefix - 1));
            char* save2 = nullptr;
            char* psTok = strtok_r(sRest, ".", &save2);
            if (psTok != nullptr) {
                SL_DBG("psTok:%s", psTok);
                nLinkIndex = sl_textToInt(psTok);
            } else {
                SL_ERR("Error in getting ATM Link index");
            }
        } else {
            SL_ERR("Error in getting ATM Link index");
        }
        // An instance beyond the NAS numbers is refused, never folded onto another link's number.
        if (nLinkIndex < 1 || (uint32_t)nLinkIndex > kMaxNasInstance) {
            SL_ERR("Improper NAS ID [%d]", nLinkIndex);
            return -1;
        }
        unNasId = (uint32_t)nLinkIndex - 1u;
        SL_DBG("Nas Id:%u", unNasId);
    } else {
        unNasId = (uint16_t)nNasId;
    }

    linkValue(pxObjList, nInstance, SL_ATM_ENCAPS, sValue);
    // Unlike the class and the AAL, the encapsulation has no default: an empty value is refused.
    uint32_t unEncaps = 0;
    if (strcmp(sValue, "LLC") == 0) {
        unEncaps = 0;
    } else if (strcmp(sValue, "VCMUX") == 0) {
        unEncaps = 1;
    } else {
        SL_ERR("Improper value of encapsulation [%s]", sValue);
        return -1;
    }

    char sClass[kValueSize] = {0};
    VARN_GET_VALUE(pxObjList, SL_OBJ_ATM_QOS, nInstance, SL_ATMQOS_CLASS, sClass);
    // A class of 126 characters plus its comma takes 127 of the 255 characters sQoS can hold,
    // leaving 128 for the AAL and the rates.
    if (strnlen(sClass, sizeof sClass) > 126) {
        SL_CRIT("Error[%d] : %s\n", -1, sClass);
        return -1;
    }
    if (sClass[0] == '\0') memcpy(sClass, "UBR", sizeof "UBR");
    char sQoS[kQoSSize] = {0};
    // The text grows piece by piece in a fixed order. CBR with a peak rate of 500 and no AAL ends
    // as "CBR,aal5:max_pcr=500,cdv=100,".
    if (SL_FMT(sQoS, sizeof sQoS, "%s,", sClass) != 0) return -1;
    SL_DBG("ATM QoS Class:|%s|", sClass);

    linkValue(pxObjList, nInstance, SL_ATM_AAL, sValue);
    if (sValue[0] == '\0' || strcmp(sValue, "AAL5") == 0) {
        if (SL_ATM_APPEND(__func__, sQoS, "aal5:") != 0) return -1;
    } else if (strcmp(sValue, "AAL1") == 0 || strcmp(sValue, "AAL2") == 0 || strcmp(sValue, "AAL3") == 0 ||
               strcmp(sValue, "AAL4") == 0) {
        if (SL_ATM_APPEND(__func__, sQoS, "aal0:") != 0) return -1;
    } else {
        SL_ERR("Improper Value of ATM Link AAL:%s", sValue);
        return -1;
    }

    if (appendRates(__func__, pxObjList, nInstance, sClass, sQoS) != 0) return -1;
    // The comparison is exact, so UBR alone goes without cdv; UBR+ does get it.
    if (!isClass(sClass, "UBR")) {
        SL_DBG("Setting CDV to default value:%d", (int)kDefaultCDV);
        if (SL_ATM_APPEND(__func__, sQoS, "cdv=%d,", (int)kDefaultCDV) != 0) return -1;
    }
    SL_DBG("ATM QoS:|%s|", sQoS);

    uint8_t bMACVLAN = 0;
    if (unMode == 1) {
        char sLowerLayers[kValueSize];
        linkValue(pxObjList, nInstance, SL_ATM_LOWERLAYERS, sLowerLayers);
        // The name was read above only if the NAS number had to be derived from it.
        if (sObjName[0] == '\0') sl_getObjName(pxObjList, SL_OBJ_ATM_LINK, nInstance, sObjName);
        sl_CheckMACVLANSupport(sLowerLayers, sObjName, nullptr, &bMACVLAN);
    }

    if (bRemove) return sl_removeATMInterfaces(unNasId);

    int rc = sl_createATMInterfaces(unMode, unNasId, unEncaps, unVPI, unVCI, sQoS, SL_ATM_SENDBUF_SIZE, bMACVLAN);
    // psIfname needs kValueSize bytes. It is filled whether or not creation succeeded, and rc
    // still reports the outcome.
    if (psIfname != nullptr && SL_FMT(psIfname, kValueSize, "nas%d", (int)unNasId) != 0) return -1;
    return rc;
}

// Returns -1 if the list cannot be read or the count is out of range. Results of single links are
// not passed on, and one refused link does not stop the rest.
int sl_initATMInterfaces(uint32_t bRemove)
{
    SlObjListGuard list(sl_readWorkList(__func__, "Device.ATM.", false));
    if (list.p == nullptr) return -1;
    char sValue[kValueSize] = {0};
    VARN_GET_VALUE(list.p, SL_OBJ_ATM, 0, SL_ATM_LINK_COUNT, sValue);
    int nCount = sl_textToInt(sValue);
    if (nCount < 1 || (uint32_t)nCount > kMaxNasInstance) {
        SL_ERR("Improper value of ATM LinkNumberOfEntries [%d]", nCount);
        return -1;
    }
    const int links = (int)sl_objCount(list.p, SL_OBJ_ATM_LINK);
    // Both limits apply: with a count of 3 and two link objects, only instances 1 and 2 are
    // visited.
    for (int n = 1; n <= nCount && n <= links; n++) {
        SL_DBG("ATM Instance:%d", n);
        char sIfname[kValueSize] = {0};
        sl_verifyCreateATMIface(list.p, (uint32_t)n, sIfname, -1, bRemove ? 1 : 0);
    }
    return 0;
}

// Returns 0 without writing when nasN already exists, so calling it again for a live interface
// changes neither section.
int sl_createATMInterfaces(uint32_t unBr2684Mode, uint32_t unNasId, uint32_t unEncaps, uint32_t unVPI,
                           uint32_t unVCI, const char* psQoS, uint32_t unSendBufSize, uint8_t bMACVLAN)
{
    SL_DBG("unBr2684Mode:%u unNasId:%u unEncaps:%u unVPI:%u unVCI:%u unSendBufSize:%u", unBr2684Mode, unNasId,
           unEncaps, unVPI, unVCI, unSendBufSize);
    char sIfname[kIfnameSize];
    if (SL_FMT(sIfname, sizeof sIfname, "nas%u", unNasId) != 0) return -1;
    if (if_nametoindex(sIfname) != 0) {
        SL_DBG("Interface %s is already exists, skipping br2684ctl command execution", sIfname);
        return 0;
    }
    // Handles the atmN section with a commit of its own, ahead of the interface section prepared
    // below.
    sl_setConfigATMPVC(unBr2684Mode, unNasId, unEncaps, psQoS, unVPI, unVCI, unSendBufSize);

    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    char sSection[kValueSize];
    if (SL_FMT(sSection, sizeof sSection, "iface_%s", sIfname) != 0) return -1;
    UciConfigData* d = varn_addUCIConfigData(list.p);
    if (d == nullptr) return -1;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", sSection, 1, sizeof sSection, 1);
    UCI_VERIFY_ADD(d, "ifname", sIfname, 0, sizeof sIfname, 1);

    // Mode 0 asks for a global MAC address, and so does mode 1 without MACVLAN; mode 1 with
    // MACVLAN asks for a local one.
    const bool bGlobal = unBr2684Mode == 0 || (unBr2684Mode == 1 && !bMACVLAN);
    if (bGlobal)
        SL_DBG("Requesting global macaddress for nas%d", (int)unNasId);
    else
        SL_DBG("Requesting local macaddress for nas%d", (int)unNasId);
    char sMac[32] = {0};
    // A failed fetch is not fatal: the function goes on to the commit, just without macaddr.
    if (mirel_getNextMacaddr(sIfname, bGlobal ? 1 : 0, sMac) == 0) {
        sMac[sizeof sMac - 1] = '\0';
        UCI_VERIFY_ADD(d, "macaddr", sMac, 0, sizeof sMac, 1);
    } else {
        SL_ERR("Fetching Next MacAddress Failed !!!! will use random Macaddress for %s", sIfname);
    }
    if (xCpuConf.enable) {
        UCI_VERIFY_ADD(d, "rps", xCpuConf.rps, 0, sizeof xCpuConf.rps, 1);
        UCI_VERIFY_ADD(d, "xps", xCpuConf.xps, 0, sizeof xCpuConf.xps, 1);
    }
    UCI_COMMIT("network", list.p);
    list.p = nullptr;
    return 0;
}

// Works through what sl_createATMInterfaces set up: atmN, then iface_nasN, then the MAC address.
// The address is released under the same nasN name it was fetched with, so the two formats must
// stay alike.
int sl_removeATMInterfaces(uint32_t unNasId)
{
    sl_delConfigATMPVC(unNasId);
    char sIfname[kIfnameSize];
    char sSection[kValueSize];
    if (SL_FMT(sIfname, sizeof sIfname, "nas%u", unNasId) != 0) return -1;
    if (SL_FMT(sSection, sizeof sSection, "iface_%s", sIfname) != 0) return -1;
    deleteSection(__func__, sSection);
    SL_DBG("Releasing macaddress for %s", sIfname);
    mirel_removeNextMacaddr(sIfname);
    return 0;
}

// Formats the texts before it creates the list, so a failed conversion returns -1 with nothing
// queued.
int sl_setConfigATMPVC(uint32_t unBr2684Mode, uint32_t unNasId, uint32_t unEncaps, const char* psQoS,
                       uint32_t unVPI, uint32_t unVCI, uint32_t unSendBufSize)
{
    char sSection[kValueSize];
    char sPayload[4], sUnit[4], sVPI[4];
    char sVCI[8], sEncaps[8], sSendSize[8];
    if (SL_FMT(sSection, sizeof sSection, "atm%u", unNasId) != 0) return -1;
    if (SL_FMT(sPayload, sizeof sPayload, "%u", unBr2684Mode) != 0) return -1;
    if (SL_FMT(sUnit, sizeof sUnit, "%u", unNasId) != 0) return -1;
    if (SL_FMT(sVPI, sizeof sVPI, "%u", unVPI) != 0) return -1;
    if (SL_FMT(sVCI, sizeof sVCI, "%u", unVCI) != 0) return -1;
    // 0 stands for LLC; any other number is written as "vc".
    if (SL_FMT(sEncaps, sizeof sEncaps, "%s", unEncaps == 0 ? "llc" : "vc") != 0) return -1;
    if (SL_FMT(sSendSize, sizeof sSendSize, "%u", unSendBufSize) != 0) return -1;

    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list.p);
    if (d == nullptr) return -1;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "atm-bridge", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", sSection, 1, sizeof sSection, 1);
    UCI_VERIFY_ADD(d, "payload", sPayload, 0, sizeof sPayload, 1);
    UCI_VERIFY_ADD(d, "unit", sUnit, 0, sizeof sUnit, 1);
    UCI_VERIFY_ADD(d, "vpi", sVPI, 0, sizeof sVPI, 1);
    UCI_VERIFY_ADD(d, "vci", sVCI, 0, sizeof sVCI, 1);
    UCI_VERIFY_ADD(d, "encaps", sEncaps, 0, sizeof sEncaps, 1);
    UCI_VERIFY_ADD(d, "qos", orEmpty(psQoS), 0, kQoSSize, 1);
    UCI_VERIFY_ADD(d, "sendsize", sSendSize, 0, sizeof sSendSize, 1);
    UCI_COMMIT("network", list.p);
    list.p = nullptr;
    return 0;
}

// Must build the same atmN name as sl_setConfigATMPVC, or it would address a different section.
int sl_delConfigATMPVC(uint32_t unNasId)
{
    char sSection[kValueSize];
    if (SL_FMT(sSection, sizeof sSection, "atm%u", unNasId) != 0) return -1;
    deleteSection(__func__, sSection);
    return 0;
}

// Refuses the same rates as appendRates, but fills in texts for the caller. It stops at the first
// bad rate, and either output pointer may be null.
int sl_validateATMQoSParams(ObjList* pxObjList, uint32_t nInstance, char* psErrParam, uint32_t nErrParamLen,
                            char* psErrMsg, uint32_t nErrMsgLen)
{
    SL_DBG("Max ATM Bandwidth:%d", (int)SL_ATM_MAX_BANDWIDTH);
    const int nMax = (int)SL_ATM_MAX_BANDWIDTH;
    for (const RateItem& r : kRates) {
        char sText[kValueSize] = {0};
        VARN_GET_VALUE(pxObjList, SL_OBJ_ATM_QOS, nInstance, r.unParamId, sText);
        uint32_t unValue = 0;
        // An unset rate reads as 0 and passes.
        if (parseRate(sText, unValue) != RateParse::kMalformed && unValue <= SL_ATM_MAX_BANDWIDTH) continue;
        if (psErrParam != nullptr) SL_FMT(psErrParam, nErrParamLen, "%s", r.psParamName);
        if (psErrMsg != nullptr) {
            if (r.unParamId == SL_ATMQOS_PCR)
                SL_FMT(psErrMsg, nErrMsgLen, "Value of Peak Cell Rate is out of range [0-%d, Def:1250]", nMax);
            else if (r.unParamId == SL_ATMQOS_SCR)
                SL_FMT(psErrMsg, nErrMsgLen, "Value of Sustainable Cell Rate is out of range [0-%d, Def:1100]", nMax);
            else
                SL_FMT(psErrMsg, nErrMsgLen, "Value of Maximum Burst Size is out of range [0-%d, Def:1000]", nMax);
        }
        return -1;
    }
    return 0;
}

}  // extern "C"
