/* The host's object-list library: object, parameter and configuration lists. */
#ifndef VARN_OBJLIST_H
#define VARN_OBJLIST_H

#include <stddef.h>
#include <stdint.h>

#include "varn_link.h"
#include "varn_objnode.h"
#include "varn_paramnode.h"
#include "varn_uciconfig.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VARN_API __attribute__((visibility("default")))

/* Allocation with bookkeeping of the caller's site and a live-block count. */
VARN_API void* varn_calloc(uint32_t unCount, uint32_t unSize, const char* psFile, uint32_t unLine);
VARN_API void varn_free(void* pvBlock, const char* psFile, uint32_t unLine);

VARN_API ObjList* varn_addObjList(ObjList* pxList, const char* psName, uint16_t unSid, uint16_t unObjId,
                                  uint32_t unOper, uint32_t unFlags);
VARN_API ParamList* varn_addParamList(ObjList* pxObj, const char* psName, uint16_t unParamId, const char* psValue,
                                      uint32_t unFlags);
VARN_API int varn_paramListOnly(ParamList* pxHead, const char* psName, uint16_t unParamId, const char* psValue,
                                uint32_t unFlags);

/* Instance 0 or 1 is the first object of the id in list order, n the n-th. */
VARN_API int varn_getValue(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, char* psOut);
VARN_API int varn_setValue(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId,
                           const char* psValue);

/* Mode 2 frees the objects and keeps the head; mode 3 frees the head too. */
VARN_API int varn_delObj(ObjList* pxList, uint32_t unKind, uint32_t unMode);
VARN_API int varn_delParam(ParamList* pxHead, uint32_t unKind);

VARN_API int varn_copyObjList(ObjList* pxDest, uint32_t unKind, ObjList* pxObj);
VARN_API int varn_copyCompleteObjList(ObjList* pxDest, uint32_t unKind, ObjList* pxSrc);
VARN_API int varn_copyParamList(ParamList* pxDest, ParamList* pxSrc);

VARN_API UciConfigData* varn_addUCIConfigData(UciConfigList* pxList);
VARN_API int varn_delConf(UciConfigList* pxList);
VARN_API int varn_getUCIValue(UciConfigList* pxList, const char* psType, const char* psSection, const char* psOption,
                              char** ppsValue, const char* psKind);
VARN_API void varn_printUCIConfigData(UciConfigList* pxList);

/* Walking helpers. */
#define VARN_FIRST_OBJ(head) ((head)->xLink.pxNext)
#define VARN_OBJ_OF(link) VARN_CONTAINER(link, ObjList, xLink)
#define VARN_PARAM_OF(link) VARN_CONTAINER(link, ParamList, xLink)

/* ---- Stand-in extras: used by our host and tests, never by the library. ---- */

/* Blocks of varn_calloc not yet released. */
VARN_API long varn_liveBlocks(void);
/* Allocation failure for tests: after n more successful varn_calloc calls every further one
 * fails (returns NULL); a negative n switches failures off again (the default). */
VARN_API void varn_failAfter(long nAllocations);
/* A passing allocation failure for tests: after n more successful varn_calloc calls the next one
 * fails and every later one succeeds again; a negative n switches it off (the default). Answers
 * the allocations that were still to pass before the failure (-1: it has happened, or none was
 * set). */
VARN_API long varn_failOnce(long nAllocations);
/* Count of objects in a list, and of parameters in an object or parameter-only list. */
VARN_API uint32_t varn_objCount(const ObjList* pxList);
VARN_API uint32_t varn_paramCount(const VarnLink* pxAnchor);
/* Records one item in an entry; returns it (a list handle for UCI_ITEM_LIST_OPEN). */
VARN_API UciConfigItem* varn_uciRecord(UciConfigData* pxData, uint32_t unKind, const char* psKey,
                                       const char* psValue, uint32_t unFlag);
/* A uciGet answer: one section with its options, held by the list until varn_delConf. */
VARN_API int varn_uciSetResult(UciConfigList* pxList, const char* psType, const char* psSection,
                               const char* const* ppsOptionNames, const char* const* ppsOptionValues,
                               const uint8_t* pbIsList, uint32_t unOptions);

#ifdef __cplusplus
}
#endif

#endif
