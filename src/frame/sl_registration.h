/* Registration records the host reads when it loads the library. */
#ifndef SL_REGISTRATION_H
#define SL_REGISTRATION_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* These counts size the arrays declared below, so a changed list needs its count changed with it. */
#define SL_SUPPORTED_COUNT 64
#define SL_NOTIFY_COUNT 14
#define SL_EXPORT_COUNT 4

/* Fourteen pointer-wide words. */
typedef struct SlIdRecord {
    const char* psName;
    uintptr_t unVersion;                 /* 1 */
    const void* pvExports;               /* &pxNwSlExports */
    const char* const* ppsSupported;     /* &supported */
    uintptr_t unSupportedCount;          /* 64 */
    const void* pvDepends;               /* &depends */
    uintptr_t unDependsCount;            /* 0 */
    uintptr_t aunReserved[4];            /* 0 */
    const uint32_t* punNotify;           /* &notify */
    uintptr_t unNotifyCount;             /* 14 */
    uintptr_t unLast;                    /* 0 */
} SlIdRecord;

/* Each field is as wide as a pointer, so there is no padding: 14 words are 56 bytes with four-byte
   pointers and 112 with eight-byte ones. */
SL_STATIC_ASSERT(sizeof(SlIdRecord) == 14 * sizeof(uintptr_t), "_sl_id is fourteen words");
#if UINTPTR_MAX == 0xFFFFFFFFu
SL_STATIC_ASSERT(sizeof(SlIdRecord) == 56, "_sl_id size");
SL_STATIC_ASSERT(offsetof(SlIdRecord, punNotify) == 44, "_sl_id.notify");
#endif
/* Seven words come before the reserved ones and four are reserved, so punNotify is word 11, at
   byte 44 with four-byte pointers. */
SL_STATIC_ASSERT(offsetof(SlIdRecord, punNotify) == 11 * sizeof(uintptr_t), "_sl_id order");

/* The name services declared in sl_handlers.h share this signature. */
typedef int (*SlNameService)(const char* psValue, const char* psGroupType, char* psOut);

extern SL_EXPORT const SlIdRecord _sl_id;
extern SL_EXPORT const char* const supported[SL_SUPPORTED_COUNT];
extern SL_EXPORT const uint32_t notify[SL_NOTIFY_COUNT];
extern SL_EXPORT const SlNameService pxNwSlExports[SL_EXPORT_COUNT];
/* Holds one element although the record counts 0, since standard C and C++ have no zero-length
   arrays. */
extern SL_EXPORT const void* const depends[1];
extern SL_EXPORT uint32_t nNextCount;

#ifdef __cplusplus
}
#endif

#endif
