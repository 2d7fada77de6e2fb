/* Configuration lists: UCI section operations queued for one commit. */
#ifndef VARN_UCICONFIG_H
#define VARN_UCICONFIG_H

#include <stdint.h>
#include "varn_link.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UciConfigList {
    uint32_t unCount;    /* entries in the list */
    uint32_t unReserved; /* kept zero */
    void* pvHost;        /* host bookkeeping (the section a uciGet read) */
    VarnLink xAnchor;    /* entries (UciConfigData) */
} UciConfigList;

#if UINTPTR_MAX == 0xFFFFFFFFu
VARN_STATIC_ASSERT(offsetof(UciConfigList, xAnchor) == 12, "UciConfigList.xAnchor");
VARN_STATIC_ASSERT(sizeof(UciConfigList) == 20, "UciConfigList size");
#else
VARN_STATIC_ASSERT(offsetof(UciConfigList, xAnchor) > offsetof(UciConfigList, pvHost), "UciConfigList order");
#endif

/* What one recorded item of an entry does; set by the host's UCI slots. */
typedef enum UciItemKind {
    UCI_ITEM_ADD = 1,
    UCI_ITEM_SET = 2,
    UCI_ITEM_DEL = 3,
    UCI_ITEM_LIST_OPEN = 4,
    UCI_ITEM_LIST_VALUE = 5
} UciItemKind;

struct UciConfigData;

typedef struct UciConfigItem {
    uint32_t unKind;              /* UciItemKind */
    uint32_t unFlag;              /* the key flag the caller passed */
    char* psKey;                  /* key, or the list name */
    char* psValue;                /* value, NULL where none was given */
    struct UciConfigData* pxOwner;
    VarnLink xLink;
} UciConfigItem;

/* One section operation; only the host's UCI slots look inside. */
typedef struct UciConfigData {
    uint32_t unItems;
    VarnLink xItems; /* UciConfigItem */
    VarnLink xLink;  /* link in the UciConfigList */
} UciConfigData;

#ifdef __cplusplus
}
#endif

#endif
