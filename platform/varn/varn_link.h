/* Intrusive link shared by every list node of the object-list library. */
#ifndef VARN_LINK_H
#define VARN_LINK_H

#include <stddef.h>

#ifdef __cplusplus
#define VARN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VARN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VarnLink {
    struct VarnLink* pxNext;
    struct VarnLink* pxPrev;
} VarnLink;

/* The node that holds a link, from the link's position inside the node. */
#define VARN_CONTAINER(ptr, type, member) ((type*)((char*)(ptr) - offsetof(type, member)))

#ifdef __cplusplus
}
#endif

#endif
