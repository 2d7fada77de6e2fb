/* Parameter node of the host's object-list library; also a parameter-only list head. */
#ifndef VARN_PARAMNODE_H
#define VARN_PARAMNODE_H

#include <stdint.h>
#include "varn_link.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Holds one parameter inline, with its name, value, id and flags, and joins it to a circular list
   through xLink; the layout is checked at compile time. */
typedef struct ParamList {
    char sParamName[256];
    char sParamValue[128];
    uint16_t unParamId;
    uint32_t unParamFlags;
    VarnLink xLink;
} ParamList;

/* Flag the library sets on reply values it fills in itself. */
#define VARN_PARAM_FILLED 0x400u

#if UINTPTR_MAX == 0xFFFFFFFFu
/* With 4-byte pointers the layout is fixed to the byte: 256 + 128 puts the id at 384, two bytes of
   padding put the flags at 388, and the two link pointers end at 400. */
VARN_STATIC_ASSERT(offsetof(ParamList, sParamValue) == 256, "ParamList.sParamValue");
VARN_STATIC_ASSERT(offsetof(ParamList, unParamId) == 384, "ParamList.unParamId");
VARN_STATIC_ASSERT(offsetof(ParamList, unParamFlags) == 388, "ParamList.unParamFlags");
VARN_STATIC_ASSERT(offsetof(ParamList, xLink) == 392, "ParamList.xLink");
VARN_STATIC_ASSERT(sizeof(ParamList) == 400, "ParamList size");
#else
/* Wider pointers change the size of the link, so these checks are about field order rather than
   fixed byte numbers. */
VARN_STATIC_ASSERT(offsetof(ParamList, sParamValue) == sizeof(((ParamList*)0)->sParamName), "ParamList order");
VARN_STATIC_ASSERT(offsetof(ParamList, unParamId) > offsetof(ParamList, sParamValue), "ParamList order");
VARN_STATIC_ASSERT(offsetof(ParamList, unParamFlags) > offsetof(ParamList, unParamId), "ParamList order");
VARN_STATIC_ASSERT(offsetof(ParamList, xLink) > offsetof(ParamList, unParamFlags), "ParamList order");
#endif

#ifdef __cplusplus
}
#endif

#endif
