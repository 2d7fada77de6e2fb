// Interim event handlers: each records its call with the notification's parameters and succeeds,
// until it is built.
#include "sl_notify_pending.h"

#include "sl_journal.h"
#include "sl_pending.h"

namespace {

int32_t record(const char* psName, ParamList* pxParams)
{
    sl_pendingRecord(psName, sl_journalParams(pxParams));
    return 0;
}

ParamList* paramsOf(SlData* pxSldata) { return pxSldata != nullptr ? pxSldata->pxNotifyParams : nullptr; }

}  // namespace

extern "C" {

int32_t sl_handleIfaceIpaddrAdd(SlData* pxSldata) { return record(__func__, paramsOf(pxSldata)); }

int32_t sl_handleIPv6PrefixUpdate(SlData* pxSldata) { return record(__func__, paramsOf(pxSldata)); }

}  // extern "C"
