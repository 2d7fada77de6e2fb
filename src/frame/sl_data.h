/* The request record the host passes with every call. */
#ifndef SL_DATA_H
#define SL_DATA_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Defines the record that carries one request in and its status out: the operation bits in unOps
   pick the work, the list and notify fields travel with it, and nResult brings the outcome back. */
#define SL_OP_GET 0x1u
#define SL_OP_MODIFY 0x2u
#define SL_OP_INIT 0x4u
#define SL_OP_UNINIT 0x8u
#define SL_OP_NOTIFY 0x10u
#define SL_OP_ACTIVATE 0x2000u

/* Each caller has a bit of its own, so several can be tested with one mask. */
#define SL_CALLER_TR069 1u
#define SL_CALLER_WEB 2u
#define SL_CALLER_PRAVEX 4u

typedef struct SlData {
    uint16_t unSlId;
    uint32_t unOps;
    uint32_t unCaller;
    ObjList* pxObjList;
    uint32_t unReserved1;
    uint32_t unNotifyId;
    uint32_t unReserved2;
    ParamList* pxNotifyParams;
    /* Written by sl_network_handler before it returns; -10 when unOps holds none of the bits it
       dispatches on. */
    int32_t nResult;
} SlData;

#if UINTPTR_MAX == 0xFFFFFFFFu
/* With 32-bit pointers the offsets are fixed exactly; the 2-byte id is followed by two bytes of
   padding, so unOps starts at 4. */
SL_STATIC_ASSERT(offsetof(SlData, unSlId) == 0, "SlData.unSlId");
SL_STATIC_ASSERT(offsetof(SlData, unOps) == 4, "SlData.unOps");
SL_STATIC_ASSERT(offsetof(SlData, unCaller) == 8, "SlData.unCaller");
SL_STATIC_ASSERT(offsetof(SlData, pxObjList) == 12, "SlData.pxObjList");
SL_STATIC_ASSERT(offsetof(SlData, unReserved1) == 16, "SlData word 16");
SL_STATIC_ASSERT(offsetof(SlData, unNotifyId) == 20, "SlData.unNotifyId");
SL_STATIC_ASSERT(offsetof(SlData, unReserved2) == 24, "SlData word 24");
SL_STATIC_ASSERT(offsetof(SlData, pxNotifyParams) == 28, "SlData.pxNotifyParams");
SL_STATIC_ASSERT(offsetof(SlData, nResult) == 32, "SlData.nResult");
#else
/* Wider pointers move the fields (with 8-byte pointers pxObjList lands on 16, not 12), so just the
   order is checked. */
SL_STATIC_ASSERT(offsetof(SlData, unOps) > offsetof(SlData, unSlId), "SlData order");
SL_STATIC_ASSERT(offsetof(SlData, unCaller) > offsetof(SlData, unOps), "SlData order");
SL_STATIC_ASSERT(offsetof(SlData, pxObjList) > offsetof(SlData, unCaller), "SlData order");
SL_STATIC_ASSERT(offsetof(SlData, unNotifyId) > offsetof(SlData, unReserved1), "SlData order");
SL_STATIC_ASSERT(offsetof(SlData, pxNotifyParams) > offsetof(SlData, unReserved2), "SlData order");
SL_STATIC_ASSERT(offsetof(SlData, nResult) > offsetof(SlData, pxNotifyParams), "SlData order");
#endif

#ifdef __cplusplus
}
#endif

#endif
