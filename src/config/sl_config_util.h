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

/* The nInstance-th object (from 1, list order) whose id is unObjId; NULL when there is none. */
ObjList* sl_cfgNthObj(ObjList* pxList, uint16_t unObjId, uint32_t nInstance);
/* The first parameter of that id in an object; NULL when there is none. */
ParamList* sl_cfgParam(ObjList* pxObj, uint16_t unParamId);

/* 1 when the text may name a Linux interface in a path or command: 1 to 15 characters of
 * [A-Za-z0-9_.@-], not "." or "..". */
int sl_cfgValidIfname(const char* psName);

/* ("config" "network"), ("type" "interface"), ("name" section) of an interface section. */
void sl_cfgSectionKeys(UciConfigData* pxData, const char* psSection, uint8_t bEnable);
/* The default-route rule: metric "999" deletes "metric" and adds "defaultroute" "0"; any other
 * text deletes "defaultroute" and adds it as "metric". The deletion runs whatever bEnable is. */
void sl_cfgDefaultRoute(UciConfigData* pxSection, UciConfigData* pxDel, const char* psSection, const char* psMetric,
                        uint8_t bEnable);
/* "rps" and "xps" of the CPU steering setting while it is enabled. */
void sl_cfgCpuSteering(UciConfigData* pxData, uint8_t bEnable);

#ifdef __cplusplus
}
#endif

#endif
