/* The host operations table, passed with every entry call. */
#ifndef SL_TOCALL_H
#define SL_TOCALL_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"
#include "sl_notify_record.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the information buffer every database read passes. */
#define SL_DB_INFO_SIZE 260
/* Read modes of getValueFromDb. */
#define SL_DB_MODE_OBJECT 4u
#define SL_DB_MODE_FILTER 256u
/* The filter value that asks for a parameter whatever its value. */
#define SL_DB_ANY "__st__"

/* Type of the slots that are given no signature here. They only hold their places, so that the
   slots after them keep their positions. */
typedef void (*SlUnusedSlot)(void);

/* Host and library agree on this table by position alone, so an entry must not be added, dropped
   or moved; the numbers at the right are the slot indexes. */
typedef struct SlToCall {
    int (*getDbObjects)(ObjList** ppxList, char* psInfo);                                      /* 0 */
    int (*sendNotify)(SlNotifyRecord* pxRecord, uint32_t unCount);                            /* 1 */
    SlUnusedSlot pfnSlot2;                                                                     /* 2 */
    SlUnusedSlot pfnSlot3;                                                                     /* 3 */
    uint32_t (*getLogProfile)(uint16_t unSlId);                                                /* 4 */
    /* What follows unMode depends on the mode: sl_dbReadObject passes only a null pointer, while
       sl_dbReadFiltered passes a parameter name, its value and then the null pointer. */
    int (*getValueFromDb)(ObjList* pxList, char* psInfo, const char* psPath, uint32_t unMode, ...); /* 5 */
    SlUnusedSlot pfnSlot6;
    SlUnusedSlot pfnSlot7;
    SlUnusedSlot pfnSlot8;
    SlUnusedSlot pfnSlot9;
    SlUnusedSlot pfnSlot10;
    int (*uciAdd)(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag);   /* 11 */
    /* Serves two steps: given the data and a name it returns a handle, and given that handle with
       a null name it adds a value. UCI_VERIFY_ADDLIST makes both calls. */
    void* (*uciAddList)(void* pvDataOrHandle, const char* psName, const char* psValue, uint32_t unFlag); /* 12 */
    int (*uciSet)(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag);   /* 13 */
    int (*uciDel)(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unFlag);      /* 14 */
    SlUnusedSlot pfnSlot15;
    int (*uciCommit)(const char* psPackage, UciConfigList* pxList);                                   /* 16 */
    /* The callers take -1 as failure; sl_uciListHolds also takes 0 as nothing to search. */
    int (*uciGet)(UciConfigList* pxList, const char* psPackage, const char* psSection, const char* psType); /* 17 */
} SlToCall;

/* Byte offset of slot n. Slot 11 lies at 44 with four-byte pointers and at 88 with eight-byte
   ones, so the checks below hold for both widths. */
#define SL_SLOT_OFFSET(n) ((n) * sizeof(void (*)(void)))
SL_STATIC_ASSERT(offsetof(SlToCall, getDbObjects) == SL_SLOT_OFFSET(0), "slot 0");
SL_STATIC_ASSERT(offsetof(SlToCall, sendNotify) == SL_SLOT_OFFSET(1), "slot 1");
SL_STATIC_ASSERT(offsetof(SlToCall, getLogProfile) == SL_SLOT_OFFSET(4), "slot 4");
SL_STATIC_ASSERT(offsetof(SlToCall, getValueFromDb) == SL_SLOT_OFFSET(5), "slot 5");
SL_STATIC_ASSERT(offsetof(SlToCall, uciAdd) == SL_SLOT_OFFSET(11), "slot 11");
SL_STATIC_ASSERT(offsetof(SlToCall, uciAddList) == SL_SLOT_OFFSET(12), "slot 12");
SL_STATIC_ASSERT(offsetof(SlToCall, uciSet) == SL_SLOT_OFFSET(13), "slot 13");
SL_STATIC_ASSERT(offsetof(SlToCall, uciDel) == SL_SLOT_OFFSET(14), "slot 14");
SL_STATIC_ASSERT(offsetof(SlToCall, uciCommit) == SL_SLOT_OFFSET(16), "slot 16");
SL_STATIC_ASSERT(offsetof(SlToCall, uciGet) == SL_SLOT_OFFSET(17), "slot 17");

/* The table of the current entry call. */
extern SL_EXPORT SlToCall* pxSlToCall;

#ifdef __cplusplus
}
#endif

#endif
