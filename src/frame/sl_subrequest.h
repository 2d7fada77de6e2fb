/* A request record the library builds for its own database reads. */
#ifndef SL_SUBREQUEST_H
#define SL_SUBREQUEST_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SlSubRequest {
    uint32_t aunHeader[4]; /* 1, 4, 4, 1; not read by the library */
    uint8_t aucReserved[68];
    ObjList* pxObjList;
} SlSubRequest;

#if UINTPTR_MAX == 0xFFFFFFFFu
SL_STATIC_ASSERT(offsetof(SlSubRequest, aucReserved) == 16, "SlSubRequest.reserved");
SL_STATIC_ASSERT(offsetof(SlSubRequest, pxObjList) == 84, "SlSubRequest.pxObjList");
SL_STATIC_ASSERT(sizeof(SlSubRequest) == 88, "SlSubRequest size");
#else
SL_STATIC_ASSERT(offsetof(SlSubRequest, pxObjList) >= offsetof(SlSubRequest, aucReserved) + 68, "SlSubRequest order");
#endif

#ifdef __cplusplus
}
#endif

#endif
