/* A notification as the library hands it to the host. */
#ifndef SL_NOTIFY_RECORD_H
#define SL_NOTIFY_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SlNotifyRecord {
    uint32_t unNotifyId;
    uint32_t unZero;
    ParamList* pxParams;
} SlNotifyRecord;

#if UINTPTR_MAX == 0xFFFFFFFFu
/* With four-byte pointers the record is exactly 4 + 4 + 4 = 12 bytes; a moved or added field stops
   the build instead of shifting what the host reads. */
SL_STATIC_ASSERT(offsetof(SlNotifyRecord, unZero) == 4, "SlNotifyRecord.unZero");
SL_STATIC_ASSERT(offsetof(SlNotifyRecord, pxParams) == 8, "SlNotifyRecord.pxParams");
SL_STATIC_ASSERT(sizeof(SlNotifyRecord) == 12, "SlNotifyRecord size");
#else
/* Wider pointers change the size, so only the order is checked. */
SL_STATIC_ASSERT(offsetof(SlNotifyRecord, pxParams) > offsetof(SlNotifyRecord, unZero), "SlNotifyRecord order");
#endif

#ifdef __cplusplus
}
#endif

#endif
