// GET of the interface statistics objects: the counters of the interface each one's parent names,
// written in place into the request's list. UNINIT has nothing to undo.
#include "sl_get.h"

#include <string.h>

#include "mirel.h"
#include "sl_format.h"
#include "sl_handlers.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

constexpr size_t kText = 128;
const char kUpdate[] = "sl_updateStats";

// Statistics object id, and the id of the Name parameter of its parent.
const struct {
    uint16_t statsId;
    uint16_t nameId;
} kStats[] = {
    {66, 18},    // Device.IP.Interface.{i}.Stats.
    {125, 89},   // Device.PPP.Interface.{i}.Stats.
    {157, 147},  // Device.ATM.Link.{i}.Stats.
    {192, 188},  // Device.PTM.Link.{i}.Stats.
    {248, 242},  // Device.Ethernet.Link.{i}.Stats.
    {274, 268},  // Device.Ethernet.VLANTermination.{i}.Stats.
    {379, 357},  // Device.Bridging.Bridge.{i}.Port.{i}.Stats.
};


}  // namespace

// Writes the counters of one interface into the statistics object of the request's list.
extern "C" void sl_updateStats(const char* psIfname, const char* psStatsObjName, ObjList* pxList)
{
    MirelIfStats xStats;
    memset(&xStats, 0, sizeof xStats);
    if (mirel_ifconfigStats(psIfname, &xStats) != 0) {
        SL_ERR("Unable to get stats for |%s|", psIfname);
        return;
    }
    ObjList* obj = nullptr;
    sl_forEachObj(pxList, [&](ObjList* o) {
        if (strcmp(o->sObjName, psStatsObjName) != 0) return true;
        obj = o;
        return false;
    });
    if (obj == nullptr) {
        SL_ERR("Object %s Not found in Pravex Data !!!", psStatsObjName);
        return;
    }
    // The counters are the object's parameters S+1 to S+12 of its own id S; S+7 to S+11 are not
    // counted here and keep what the request gave.
    const uint32_t unBase = obj->unObjId;
    sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
        const uint64_t* wide = nullptr;
        const uint32_t* narrow = nullptr;
        switch (static_cast<uint32_t>(p->unParamId) - unBase) {
        case 1: wide = &xStats.ullTxBytes; break;
        case 2: wide = &xStats.ullRxBytes; break;
        case 3: wide = &xStats.ullTxPackets; break;
        case 4: wide = &xStats.ullRxPackets; break;
        case 5: narrow = &xStats.unTxErrors; break;
        case 6: narrow = &xStats.unRxErrors; break;
        case 12: narrow = &xStats.unRxMulticast; break;
        default: return true;
        }
        memset(p->sParamValue, 0, sizeof p->sParamValue);
        int rc = wide != nullptr ? SL_FMT_AS(kUpdate, p->sParamValue, sizeof p->sParamValue, "%llu",
                                             static_cast<unsigned long long>(*wide))
                                 : SL_FMT_AS(kUpdate, p->sParamValue, sizeof p->sParamValue, "%lu",
                                             static_cast<unsigned long>(*narrow));
        return rc == 0;
    });
}

extern "C" {

int sl_fillStats(const char* psStatsObjName, uint16_t unNameParamId, ObjList** ppxList)
{
    if (psStatsObjName == nullptr || ppxList == nullptr) return -1;
    const char* psStats = strstr(psStatsObjName, "Stats");
    if (psStats == nullptr) {
        SL_DBG("Error getting Parent Object");
        return -1;
    }
    // The parent's path: the name before "Stats", without its final ".".
    size_t unLen = static_cast<size_t>(psStats - psStatsObjName);
    if (unLen > 0 && psStatsObjName[unLen - 1] == '.') unLen--;
    char sParent[256];
    if (SL_FMT(sParent, sizeof sParent, "%.*s", static_cast<int>(unLen), psStatsObjName) != 0) return -1;

    SlObjListGuard parent(sl_newWorkList(__func__));
    if (parent.p == nullptr) return -1;
    sl_dbReadFiltered(parent.p, sParent, "Name", SL_DB_ANY);
    int rc = 0;
    sl_forEachObj(parent.p, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != unNameParamId) return true;
            char sIfname[kText];
            if (SL_FMT_AS("sl_fillStats", sIfname, sizeof sIfname, "%s", p->sParamValue) != 0) {
                rc = -1;
                return false;
            }
            sl_updateStats(sIfname, psStatsObjName, *ppxList);
            return true;
        });
        return rc == 0;
    });
    return rc;
}

int sl_handleNetworkGet(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    int rc = 0;
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        for (const auto& s : kStats) {
            if (o->unObjId != s.statsId) continue;
            char sName[sizeof o->sObjName];
            if (SL_FMT_AS("sl_handleNetworkGet", sName, sizeof sName, "%s", o->sObjName) != 0) {
                rc = -1;
                return false;
            }
            sl_fillStats(sName, s.nameId, &pxSldata->pxObjList);
        }
        return true;
    });
    return rc;
}

int sl_handleNetworkUninit(SlData*) { return 0; }

}  // extern "C"
