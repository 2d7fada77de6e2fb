/* Constructors, lookups and one-line wrappers over the object-list library, and the database
 * reads that fill working lists. */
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

/* Fills a list from the database (a zeroed information buffer each time): the whole subtree at
 * psPath (mode 4), or only the objects whose psParam is psValue (mode 256; SL_DB_ANY takes any
 * value). The host's result. Not exported. */
int sl_dbReadObject(ObjList* pxList, const char* psPath);
int sl_dbReadFiltered(ObjList* pxList, const char* psPath, const char* psParam, const char* psValue);

#ifdef __cplusplus
}

/* A new working list; NULL when it cannot be made, logged at ERROR "VARN_CREATE_OBJ() Failed"
 * under psFunc's name, ending its line unless bLineEnd is false (the provisioning steps write
 * that message without a line end). sl_readWorkList also reads the subtree at psPath whole into
 * it (the read's result is not looked at). Not exported. */
ObjList* sl_newWorkList(const char* psFunc, bool bLineEnd = true);
ObjList* sl_readWorkList(const char* psFunc, const char* psPath, bool bLineEnd = true);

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

/* Calls f(obj, instance) for instances 1..count (list order) of an id, until f returns false. */
template <typename F>
inline void sl_forEachInstance(ObjList* list, uint16_t objId, long count, F&& f)
{
    long i = 0;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != objId) return true;
        if (++i > count) return false;
        return f(o, static_cast<uint32_t>(i));
    });
}

/* The first parameter of an id in an object; NULL when there is none or no object. */
inline ParamList* sl_findParamById(ObjList* obj, uint16_t id)
{
    if (obj == nullptr) return nullptr;
    ParamList* found = nullptr;
    sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
        if (p->unParamId != id) return true;
        found = p;
        return false;
    });
    return found;
}

/* That parameter's value; NULL when there is no such parameter. */
inline const char* sl_findParamValue(ObjList* obj, uint16_t id)
{
    ParamList* p = sl_findParamById(obj, id);
    return p != nullptr ? p->sParamValue : nullptr;
}

/* The n-th (from 1, list order) object of an id; NULL when there is none or n is 0. */
inline ObjList* sl_findObjByInstance(ObjList* list, uint32_t objId, uint32_t n)
{
    if (n == 0) return nullptr;
    ObjList* found = nullptr;
    uint32_t count = 0;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != objId || ++count != n) return true;
        found = o;
        return false;
    });
    return found;
}
#endif

#endif
