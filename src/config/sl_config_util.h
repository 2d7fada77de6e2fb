/* Helpers shared by the connection readers and writers of this folder; not exported. */
#ifndef SL_CONFIG_UTIL_H
#define SL_CONFIG_UTIL_H

#include <stdint.h>

#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Walks without callbacks, so that log lines keep the name of the function that writes them:
 * for (ObjList* o = sl_cfgFirstObj(list); o; o = sl_cfgNextObj(list, o)). NULL lists and objects
 * give empty walks. */
ObjList* sl_cfgFirstObj(ObjList* pxList);
ObjList* sl_cfgNextObj(ObjList* pxList, ObjList* pxObj);
ParamList* sl_cfgFirstParam(ObjList* pxObj);
ParamList* sl_cfgNextParam(ObjList* pxObj, ParamList* pxParam);

/* The value of the first parameter of that id in an object; "" when there is none. */
const char* sl_cfgValue(ObjList* pxObj, uint16_t unParamId);

/* ("config" "network"), ("type" "interface"), ("name" section) of an interface section. */
void sl_cfgSectionKeys(UciConfigData* pxData, const char* psSection, uint8_t bEnable);
/* The default-route rule: metric "999" deletes "metric" and adds "defaultroute" "0"; any other
 * text deletes "defaultroute" and adds it as "metric". The deletion runs whatever bEnable is; its
 * lines carry the writer's name psFunc. -1 when the host did not take the delete whole: the
 * writer must then not commit, or the delete would take the whole section. */
int sl_cfgDefaultRoute(const char* psFunc, UciConfigData* pxSection, UciConfigData* pxDel, const char* psSection,
                       const char* psMetric, uint8_t bEnable);
/* "rps" and "xps" of the CPU steering setting while it is enabled. */
void sl_cfgCpuSteering(UciConfigData* pxData, uint8_t bEnable);

#ifdef __cplusplus
}

#include "sl_lists.h"
#include "sl_uci.h"

/* The list of one connection writer: its section entry, an optional extra entry and the delete
 * entry, in that order. commit() hands the list to the "network" commit (its line carries the
 * writer's name psFunc), which frees it; a list never committed is freed here. */
struct SlUciFrame {
    UciConfigList* list = nullptr;
    UciConfigData* sec = nullptr;
    UciConfigData* del = nullptr;
    UciConfigData* extra = nullptr;

    SlUciFrame() = default;
    SlUciFrame(const SlUciFrame&) = delete;
    SlUciFrame& operator=(const SlUciFrame&) = delete;
    bool open(bool withExtra)
    {
        list = VARN_CREATE_CONFIG();
        if (list == nullptr) return false;
        sec = varn_addUCIConfigData(list);
        if (withExtra) extra = varn_addUCIConfigData(list);
        del = varn_addUCIConfigData(list);
        return sec != nullptr && del != nullptr && (!withExtra || extra != nullptr);
    }
    void commit(const char* psFunc)
    {
        sl_uciCommitFor(psFunc, __LINE__, "network", list);
        list = nullptr;
    }
    ~SlUciFrame()
    {
        if (list != nullptr) varn_delConf(list);
    }
};
#endif

#endif
