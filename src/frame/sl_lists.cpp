// Constructors and wrappers of the object, parameter and configuration lists.
#include "sl_lists.h"

#include <string.h>

#include "sl_log.h"
#include "sl_tocall.h"

namespace {

// An empty ring is an anchor pointing at itself both ways. The walkers stop on returning to the
// anchor, and sl_moveObjects follows the links without a null test, so a new head must be linked
// before use.
void selfLink(VarnLink* l) { l->pxNext = l->pxPrev = l; }

}  // namespace

extern "C" {

ObjList* VARN_CREATE_OBJ(void)
{
    auto* list = static_cast<ObjList*>(varn_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    if (list == nullptr) {
        SL_CRIT(" malloc failed\n");
        return nullptr;
    }
    selfLink(&list->xLink);
    // The head is an ObjList like its members, so its own parameter ring has to be closed as well.
    selfLink(&list->xParamAnchor);
    return list;
}

ParamList* VARN_CREATE_PARAM(void)
{
    auto* list = static_cast<ParamList*>(varn_calloc(1, sizeof(ParamList), __FILE__, __LINE__));
    if (list == nullptr) {
        SL_CRIT(" malloc failed\n");
        return nullptr;
    }
    selfLink(&list->xLink);
    return list;
}

UciConfigList* VARN_CREATE_CONFIG(void)
{
    auto* list = static_cast<UciConfigList*>(varn_calloc(1, sizeof(UciConfigList), __FILE__, __LINE__));
    if (list == nullptr) {
        SL_CRIT(" malloc failed\n");
        return nullptr;
    }
    selfLink(&list->xAnchor);
    return list;
}

int VARN_GET_VALUE(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, char* psOut)
{
    // The object read (instance 0 is the first, as varn_getValue counts) is ended within its fields
    // first, so that the value copied ends inside its field. Only that one: bounding every object
    // of the id made each read walk the whole list, and a loop of reads over a table quadratic.
    sl_boundObj(sl_findObjByInstance(pxList, unObjId, unInstance == 0 ? 1 : unInstance));
    return varn_getValue(pxList, unObjId, unInstance, unParamId, psOut);
}

void sl_boundObj(ObjList* pxObj)
{
    if (pxObj == nullptr) return;
    sl_boundObjName(pxObj);
    // The callback does nothing because the walker ends each name and value before calling it;
    // returning true carries the walk to the last parameter.
    sl_forEachParam(&pxObj->xParamAnchor, [](ParamList*) { return true; });
}

void sl_boundList(ObjList* pxList)
{
    sl_forEachObj(pxList, [](ObjList* o) {
        sl_boundObj(o);
        return true;
    });
}

void sl_boundParams(ParamList* pxHead)
{
    if (pxHead != nullptr) sl_forEachParam(&pxHead->xLink, [](ParamList*) { return true; });
}

int VARN_SET_VALUE(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, const char* psValue)
{
    return varn_setValue(pxList, unObjId, unInstance, unParamId, psValue);
}

int VARN_PARAM_ONLY_SET(ParamList* pxHead, const char* psName, const char* psValue)
{
    return varn_paramListOnly(pxHead, psName, 0, psValue, 0);
}

ParamList* VARN_PARAM_SET(ObjList* pxObj, const char* psName, const char* psValue)
{
    return varn_addParamList(pxObj, psName, 0, psValue, 0);
}

ObjList* VARN_OBJECT_SET(ObjList* pxList, const char* psName, uint16_t unSid, uint32_t unOper)
{
    return varn_addObjList(pxList, psName, unSid, 0, unOper, 0);
}

int sl_dbReadObject(ObjList* pxList, const char* psPath)
{
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    // The null pointer closes the variable arguments. The cast matters, since a bare 0 would
    // travel as an int, which may be narrower than a pointer.
    return pxSlToCall->getValueFromDb(pxList, info, psPath, SL_DB_MODE_OBJECT, (const char*)nullptr);
}

int sl_dbReadFiltered(ObjList* pxList, const char* psPath, const char* psParam, const char* psValue)
{
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    return pxSlToCall->getValueFromDb(pxList, info, psPath, SL_DB_MODE_FILTER, psParam, psValue,
                                      (const char*)nullptr);
}

// Takes the first node of pxFrom and appends it to pxTo until pxFrom is empty, so order is kept:
// A,B and C,D give A,B,C,D. The heads must be two different lists, because moving a non-empty list
// onto itself would never empty it.
void sl_moveObjects(ObjList* pxTo, ObjList* pxFrom)
{
    VarnLink* pxHead = &pxFrom->xLink;
    while (pxHead->pxNext != pxHead) {
        VarnLink* pxNode = pxHead->pxNext;
        pxHead->pxNext = pxNode->pxNext;
        pxNode->pxNext->pxPrev = pxHead;
        // The anchor's pxPrev is the last node, or the anchor itself when pxTo is empty, so the
        // same four assignments serve both cases.
        VarnLink* pxTail = pxTo->xLink.pxPrev;
        pxNode->pxPrev = pxTail;
        pxNode->pxNext = &pxTo->xLink;
        pxTail->pxNext = pxNode;
        pxTo->xLink.pxPrev = pxNode;
    }
}

}  // extern "C"

// The message carries the caller's name but a line number of this function, as SL_LOG_AS takes the
// line where it is written.
ObjList* sl_newWorkList(const char* psFunc, bool bLineEnd)
{
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) {
        // The macro joins the format to its prefix as string literals, so the two endings need two
        // calls rather than a format chosen at run time.
        if (bLineEnd)
            SL_LOG_AS(SL_LOG_ERROR, psFunc, "VARN_CREATE_OBJ() Failed\n");
        else
            SL_LOG_AS(SL_LOG_ERROR, psFunc, "VARN_CREATE_OBJ() Failed");
    }
    return list;
}

// NULL means only that the list could not be made; a failed read is not visible in the result. The
// caller owns the list.
ObjList* sl_readWorkList(const char* psFunc, const char* psPath, bool bLineEnd)
{
    ObjList* list = sl_newWorkList(psFunc, bLineEnd);
    if (list != nullptr) sl_dbReadObject(list, psPath);
    return list;
}
