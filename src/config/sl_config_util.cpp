// Object walks and the pieces every UCI interface writer shares.
#include "sl_config_util.h"

#include <string.h>

#include "sl_cpu_conf.h"
#include "sl_lists.h"
#include "sl_nwcfg.h"
#include "sl_uci.h"

extern "C" {

namespace {

// Steps through circular lists in which the anchor's own link marks both start and end. Starting
// at the anchor gives the first node; coming back to it gives NULL, which also covers an empty
// list. The walks built on this bound a node's text fields before handing it out. The remaining
// functions add options that several UCI writers share to entries which the caller creates and
// commits.
VarnLink* nextOf(VarnLink* anchor, VarnLink* at)
{
    if (anchor == nullptr || at == nullptr || at->pxNext == nullptr || at->pxNext == anchor) return nullptr;
    return at->pxNext;
}

// Every node handed out ends its fields within them (see sl_boundObj).
ObjList* boundObj(VarnLink* l)
{
    if (l == nullptr) return nullptr;
    sl_boundObjName(VARN_OBJ_OF(l));
    return VARN_OBJ_OF(l);
}

ParamList* boundParam(VarnLink* l)
{
    if (l == nullptr) return nullptr;
    sl_boundParamNode(VARN_PARAM_OF(l));
    return VARN_PARAM_OF(l);
}

}  // namespace

ObjList* sl_cfgFirstObj(ObjList* pxList)
{
    if (pxList == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxList->xLink, &pxList->xLink);
    return boundObj(l);
}

ObjList* sl_cfgNextObj(ObjList* pxList, ObjList* pxObj)
{
    if (pxList == nullptr || pxObj == nullptr) return nullptr;
    // The next link is read from pxObj itself, so an object must stay in the list until the walk
    // has moved past it.
    VarnLink* l = nextOf(&pxList->xLink, &pxObj->xLink);
    return boundObj(l);
}

ParamList* sl_cfgFirstParam(ObjList* pxObj)
{
    if (pxObj == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxObj->xParamAnchor, &pxObj->xParamAnchor);
    return boundParam(l);
}

ParamList* sl_cfgNextParam(ObjList* pxObj, ParamList* pxParam)
{
    if (pxObj == nullptr || pxParam == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxObj->xParamAnchor, &pxParam->xLink);
    return boundParam(l);
}

const char* sl_cfgValue(ObjList* pxObj, uint16_t unParamId)
{
    const char* v = sl_findParamValue(pxObj, unParamId);
    // Never NULL, so callers can hand the result straight to strcmp; a missing parameter and an
    // empty one look the same here.
    return v != nullptr ? v : "";
}

void sl_cfgSectionKeys(UciConfigData* pxData, const char* psSection, uint8_t bEnable)
{
    UCI_VERIFY_ADD(pxData, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_ADD(pxData, "type", "interface", 1, 20, bEnable);
    UCI_VERIFY_ADD(pxData, "name", psSection, 1, 128, bEnable);
}

int sl_cfgDefaultRoute(const char* psFunc, UciConfigData* pxSection, UciConfigData* pxDel, const char* psSection,
                       const char* psMetric, uint8_t bEnable)
{
    // A NULL metric becomes "", which is not "999" and so takes the ordinary branch that deletes
    // "defaultroute".
    const char* metric = psMetric != nullptr ? psMetric : "";
    bool noDefRoute = strcmp(metric, SL_NWCFG_NO_DEFROUTE) == 0;
    // The delete comes first, so a failure returns before a default-route option is added to
    // pxSection.
    if (sl_uciDelEntryFor(psFunc, __LINE__, pxDel, "network", psSection, noDefRoute ? "metric" : "defaultroute") != 0)
        return -1;
    if (noDefRoute)
        UCI_VERIFY_ADD(pxSection, "defaultroute", "0", 0, 2, bEnable);
    else
        UCI_VERIFY_ADD(pxSection, "metric", metric, 0, SL_NWCFG_METRIC_LEN, bEnable);
    return 0;
}

void sl_cfgCpuSteering(UciConfigData* pxData, uint8_t bEnable)
{
    if (!xCpuConf.enable) return;
    UCI_VERIFY_ADD(pxData, "rps", xCpuConf.rps, 0, 2, bEnable);
    UCI_VERIFY_ADD(pxData, "xps", xCpuConf.xps, 0, 2, bEnable);
}

}  // extern "C"
