// Object walks and the pieces every UCI interface writer shares.
#include "sl_config_util.h"

#include <string.h>

#include "sl_cpu_conf.h"
#include "sl_lists.h"
#include "sl_nwcfg.h"
#include "sl_uci.h"

extern "C" {

namespace {

VarnLink* nextOf(VarnLink* anchor, VarnLink* at)
{
    if (anchor == nullptr || at == nullptr || at->pxNext == nullptr || at->pxNext == anchor) return nullptr;
    return at->pxNext;
}

}  // namespace

ObjList* sl_cfgFirstObj(ObjList* pxList)
{
    if (pxList == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxList->xLink, &pxList->xLink);
    return l != nullptr ? VARN_OBJ_OF(l) : nullptr;
}

ObjList* sl_cfgNextObj(ObjList* pxList, ObjList* pxObj)
{
    if (pxList == nullptr || pxObj == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxList->xLink, &pxObj->xLink);
    return l != nullptr ? VARN_OBJ_OF(l) : nullptr;
}

ParamList* sl_cfgFirstParam(ObjList* pxObj)
{
    if (pxObj == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxObj->xParamAnchor, &pxObj->xParamAnchor);
    return l != nullptr ? VARN_PARAM_OF(l) : nullptr;
}

ParamList* sl_cfgNextParam(ObjList* pxObj, ParamList* pxParam)
{
    if (pxObj == nullptr || pxParam == nullptr) return nullptr;
    VarnLink* l = nextOf(&pxObj->xParamAnchor, &pxParam->xLink);
    return l != nullptr ? VARN_PARAM_OF(l) : nullptr;
}

ObjList* sl_cfgNthObj(ObjList* pxList, uint16_t unObjId, uint32_t nInstance)
{
    uint32_t count = 0;
    if (nInstance == 0) return nullptr;
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o))
        if (o->unObjId == unObjId && ++count == nInstance) return o;
    return nullptr;
}

ParamList* sl_cfgParam(ObjList* pxObj, uint16_t unParamId)
{
    for (ParamList* p = sl_cfgFirstParam(pxObj); p != nullptr; p = sl_cfgNextParam(pxObj, p))
        if (p->unParamId == unParamId) return p;
    return nullptr;
}

int sl_cfgValidIfname(const char* psName)
{
    if (psName == nullptr) return 0;
    size_t len = strnlen(psName, 16);
    if (len == 0 || len > 15) return 0;
    if (strcmp(psName, ".") == 0 || strcmp(psName, "..") == 0) return 0;
    for (size_t i = 0; i < len; i++) {
        char c = psName[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '.' || c == '@' || c == '-';
        if (!ok) return 0;
    }
    return 1;
}

void sl_cfgSectionKeys(UciConfigData* pxData, const char* psSection, uint8_t bEnable)
{
    UCI_VERIFY_ADD(pxData, "config", "network", 1, 8, bEnable);
    UCI_VERIFY_ADD(pxData, "type", "interface", 1, 20, bEnable);
    UCI_VERIFY_ADD(pxData, "name", psSection, 1, 128, bEnable);
}

void sl_cfgDefaultRoute(UciConfigData* pxSection, UciConfigData* pxDel, const char* psSection, const char* psMetric,
                        uint8_t bEnable)
{
    const char* metric = psMetric != nullptr ? psMetric : "";
    bool noDefRoute = strcmp(metric, SL_NWCFG_NO_DEFROUTE) == 0;
    UCI_DEL(pxDel, "config", "network");
    UCI_DEL(pxDel, "section", psSection);
    UCI_DEL(pxDel, "option", noDefRoute ? "metric" : "defaultroute");
    if (noDefRoute)
        UCI_VERIFY_ADD(pxSection, "defaultroute", "0", 0, 2, bEnable);
    else
        UCI_VERIFY_ADD(pxSection, "metric", metric, 0, SL_NWCFG_METRIC_LEN, bEnable);
}

void sl_cfgCpuSteering(UciConfigData* pxData, uint8_t bEnable)
{
    if (!xCpuConf.enable) return;
    UCI_VERIFY_ADD(pxData, "rps", xCpuConf.rps, 0, 2, bEnable);
    UCI_VERIFY_ADD(pxData, "xps", xCpuConf.xps, 0, 2, bEnable);
}

}  // extern "C"
