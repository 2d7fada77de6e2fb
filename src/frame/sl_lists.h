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

/* Moves every object of pxFrom to the end of pxTo by relinking: it cannot fail halfway. Not
 * exported. */
void sl_moveObjects(ObjList* pxTo, ObjList* pxFrom);

/* A host hands names and values in fixed fields. A field without its terminator would make every
 * read of it run past its end, so each field is ended within itself (its last byte becomes the
 * terminator) before the library reads it: the walkers below do it for every node they hand out,
 * VARN_GET_VALUE for the values it reads, and these for lists handed on whole. Not exported. */
void sl_boundObj(ObjList* pxObj);
void sl_boundList(ObjList* pxList);
void sl_boundParams(ParamList* pxHead);

#ifdef __cplusplus
}

#include <string.h>

inline void sl_boundParamNode(ParamList* p)
{
    p->sParamName[sizeof p->sParamName - 1] = '\0';
    p->sParamValue[sizeof p->sParamValue - 1] = '\0';
}

inline void sl_boundObjName(ObjList* o) { o->sObjName[sizeof o->sObjName - 1] = '\0'; }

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
        sl_boundObjName(VARN_OBJ_OF(l));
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
        sl_boundParamNode(VARN_PARAM_OF(l));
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

/* How many objects of an id the list holds: a count read from the database never drives a walk
 * beyond the objects actually read. */
inline uint32_t sl_objCount(ObjList* list, uint32_t objId)
{
    uint32_t n = 0;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId == objId) n++;
        return true;
    });
    return n;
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

/* The next object of an id after pxAfter (the first one when pxAfter is NULL), in list order; NULL
 * at the end. A walk over a table with it reaches each object once, where reading instance 1, 2, ...
 * by number walks the list again for each. */
inline ObjList* sl_nextObjOf(ObjList* list, uint16_t objId, ObjList* pxAfter)
{
    if (list == nullptr || list->xLink.pxNext == nullptr) return nullptr;
    VarnLink* l = pxAfter != nullptr ? pxAfter->xLink.pxNext : list->xLink.pxNext;
    for (; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        sl_boundObjName(o);
        if (o->unObjId == objId) return o;
    }
    return nullptr;
}

/* What VARN_GET_VALUE reads from this object: the value of its first parameter of the id, in a
 * zeroed out of outSize bytes; out stays "" when there is no such parameter or no object. */
inline void sl_objValue(ObjList* obj, uint16_t id, char* out, size_t outSize)
{
    if (out == nullptr || outSize == 0) return;
    memset(out, 0, outSize);
    const char* v = sl_findParamValue(obj, id);
    if (v != nullptr) memcpy(out, v, strnlen(v, outSize - 1));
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
