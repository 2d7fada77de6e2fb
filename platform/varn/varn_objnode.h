/* Object node of the host's object-list library; also an object-list head. */
#ifndef VARN_OBJNODE_H
#define VARN_OBJNODE_H

#include <stdint.h>
#include "varn_link.h"
#include "varn_paramnode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the host-owned block between unObjOper and the parameter anchor. */
#define VARN_OBJ_HOST_FIELDS 396

typedef struct ObjList {
    char sObjName[256];
    uint16_t unSid;
    uint16_t unObjId;
    uint32_t unObjOper;
    /* Host fields: the flag word first, the rest reserved for the host. */
    uint32_t unObjFlags;
    uint8_t aucHostReserved[VARN_OBJ_HOST_FIELDS - sizeof(uint32_t)];
    VarnLink xParamAnchor;
    VarnLink xLink;
} ObjList;

#define VARN_OBJ_ADD 0x1u
#define VARN_OBJ_DELETE 0x2u
#define VARN_OBJ_MODIFY 0x4u
#define VARN_OBJ_FETCH 0x8u
#define VARN_OBJ_ACTIVATE 0x10u

#if UINTPTR_MAX == 0xFFFFFFFFu
VARN_STATIC_ASSERT(offsetof(ObjList, unSid) == 256, "ObjList.unSid");
VARN_STATIC_ASSERT(offsetof(ObjList, unObjId) == 258, "ObjList.unObjId");
VARN_STATIC_ASSERT(offsetof(ObjList, unObjOper) == 260, "ObjList.unObjOper");
VARN_STATIC_ASSERT(offsetof(ObjList, unObjFlags) == 264, "ObjList.unObjFlags");
VARN_STATIC_ASSERT(offsetof(ObjList, xParamAnchor) == 660, "ObjList.xParamAnchor");
VARN_STATIC_ASSERT(offsetof(ObjList, xLink) == 668, "ObjList.xLink");
VARN_STATIC_ASSERT(sizeof(ObjList) == 676, "ObjList size");
#else
VARN_STATIC_ASSERT(offsetof(ObjList, unSid) == sizeof(((ObjList*)0)->sObjName), "ObjList order");
VARN_STATIC_ASSERT(offsetof(ObjList, unObjId) > offsetof(ObjList, unSid), "ObjList order");
VARN_STATIC_ASSERT(offsetof(ObjList, unObjOper) > offsetof(ObjList, unObjId), "ObjList order");
VARN_STATIC_ASSERT(offsetof(ObjList, xParamAnchor) > offsetof(ObjList, unObjFlags), "ObjList order");
VARN_STATIC_ASSERT(offsetof(ObjList, xLink) > offsetof(ObjList, xParamAnchor), "ObjList order");
#endif

#ifdef __cplusplus
}
#endif

#endif
