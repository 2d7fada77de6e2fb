// The MAC exchange of a default-WAN move (notification 156): the new and the old default WAN's base
// interfaces trade their addresses in the system pool, and their "iface_<name>" sections follow.
#include <string.h>

#include "mirel.h"
#include "sl_defwan_events.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr size_t kText = 128;
constexpr size_t kMacSize = 32;

// The interface's section name; false (logged) when the name may not reach the pool or UCI.
bool sectionOf(const char* psFunc, const char* psIfname, char (&out)[kText])
{
    if (!sl_checkIfName(psFunc, psIfname)) return false;
    return SL_FMT_AS(psFunc, out, sizeof out, "iface_%s", psIfname) == 0 && sl_checkSectionName(psFunc, out);
}

void writeSection(UciConfigData* d, const char* psSection, const char* psIfname, const char* psMac)
{
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", psSection, 1, kText, 1);
    UCI_VERIFY_ADD(d, "ifname", psIfname, 0, kText, 1);
    UCI_VERIFY_ADD(d, "macaddr", psMac, 0, kMacSize, 1);
}

}  // namespace

extern "C" {

int32_t sl_updateMACAddress(ParamList* pxNotifyParams)
{
    const char* const fn = __func__;
    char sIfA[kText] = {0}, sIfB[kText] = {0};
    bool ok = true;
    sl_forEachParam(pxNotifyParams != nullptr ? &pxNotifyParams->xLink : nullptr, [&](ParamList* p) {
        if (strcmp(p->sParamName, "new_def_wan") == 0) ok = SL_COPY_AS(fn, sIfA, sizeof sIfA, p->sParamValue) == 0;
        if (ok && strcmp(p->sParamName, "old_def_wan") == 0)
            ok = SL_COPY_AS(fn, sIfB, sizeof sIfB, p->sParamValue) == 0;
        return ok;
    });
    if (!ok) return -1;
    SL_DBG("MAC change connection 1 Name : %s\n", sIfA);
    SL_DBG("MAC change connection 2 Name : %s\n", sIfB);

    // Both names are checked, and both section operations made, before the pool is asked.
    char sSecA[kText], sSecB[kText];
    if (!sectionOf(fn, sIfA, sSecA) || !sectionOf(fn, sIfB, sSecB)) return -1;
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    UciConfigData* dA = varn_addUCIConfigData(list.p);
    UciConfigData* dB = varn_addUCIConfigData(list.p);
    if (dA == nullptr || dB == nullptr) return -1;

    char sMacA[kMacSize] = {0}, sMacB[kMacSize] = {0};
    int32_t rc = mirel_getNextMacaddr(sIfA, 1, sMacA);
    if (rc == 0) rc = mirel_getNextMacaddr(sIfB, 1, sMacB);
    if (rc != 0) {
        SL_ERR("Fetching Next MacAddress Failed !!!! \n");
        return rc;
    }
    sMacA[kMacSize - 1] = sMacB[kMacSize - 1] = '\0';
    rc = mirel_swapNextMacaddr(sIfA, sIfB);
    // The sections follow the pool: an exchange the pool refused is not written either.
    if (rc != 0) {
        SL_ERR("Exchanging the MAC addresses of %s and %s failed [%d]\n", sIfA, sIfB, rc);
        return rc;
    }

    writeSection(dA, sSecA, sIfA, sMacB);
    writeSection(dB, sSecB, sIfB, sMacA);
    UciConfigList* l = list.p;
    list.p = nullptr;  // released by the commit
    sl_uciCommitFor(fn, __LINE__, "network", l);
    return rc;
}

}  // extern "C"
