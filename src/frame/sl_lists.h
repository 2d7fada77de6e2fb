/* Constructors and one-line wrappers over the object-list library. */
#ifndef SL_LISTS_H
#define SL_LISTS_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

ObjList* VARN_CREATE_OBJ(void);
ParamList* VARN_CREATE_PARAM(void);
UciConfigList* VARN_CREATE_CONFIG(void);

int VARN_GET_VALUE(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, char* psOut);
int VARN_SET_VALUE(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, const char* psValue);
int VARN_PARAM_ONLY_SET(ParamList* pxHead, const char* psName, const char* psValue);
ParamList* VARN_PARAM_SET(ObjList* pxObj, const char* psName, const char* psValue);
ObjList* VARN_OBJECT_SET(ObjList* pxList, const char* psName, uint16_t unSid, uint32_t unOper);

#ifdef __cplusplus
}

/* Releases a working list on every path. */
struct SlObjListGuard {
    ObjList* p;
    explicit SlObjListGuard(ObjList* list) : p(list) {}
    SlObjListGuard(const SlObjListGuard&) = delete;
    SlObjListGuard& operator=(const SlObjListGuard&) = delete;
    ~SlObjListGuard()
    {
        if (p != nullptr) varn_delObj(p, 4, 3);
    }
    ObjList* release()
    {
        ObjList* r = p;
        p = nullptr;
        return r;
    }
};

struct SlParamListGuard {
    ParamList* p;
    explicit SlParamListGuard(ParamList* list) : p(list) {}
    SlParamListGuard(const SlParamListGuard&) = delete;
    SlParamListGuard& operator=(const SlParamListGuard&) = delete;
    ~SlParamListGuard()
    {
        if (p != nullptr) varn_delParam(p, 4);
    }
};

struct SlConfigListGuard {
    UciConfigList* p;
    explicit SlConfigListGuard(UciConfigList* list) : p(list) {}
    SlConfigListGuard(const SlConfigListGuard&) = delete;
    SlConfigListGuard& operator=(const SlConfigListGuard&) = delete;
    ~SlConfigListGuard()
    {
        if (p != nullptr) varn_delConf(p);
    }
};

/* Iteration over an object list and an object's parameters. */
template <typename F>
inline void sl_forEachObj(ObjList* list, F&& f)
{
    if (list == nullptr || list->xLink.pxNext == nullptr) return;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink;) {
        VarnLink* next = l->pxNext;
        if (!f(VARN_OBJ_OF(l))) return;
        l = next;
    }
}

template <typename F>
inline void sl_forEachParam(VarnLink* anchor, F&& f)
{
    if (anchor == nullptr || anchor->pxNext == nullptr) return;
    for (VarnLink* l = anchor->pxNext; l != anchor;) {
        VarnLink* next = l->pxNext;
        if (!f(VARN_PARAM_OF(l))) return;
        l = next;
    }
}
#endif

#endif
