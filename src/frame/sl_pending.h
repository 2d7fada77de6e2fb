/* Handlers that are not built yet: each records its call with its arguments and succeeds, so
 * that the code calling it can be checked and the simulator can show the call. */
#ifndef SL_PENDING_H
#define SL_PENDING_H

#include <stddef.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "name args" per call, oldest first; NULL past the end. */
SL_EXPORT const char* sl_pendingJournal(size_t unIndex);
SL_EXPORT size_t sl_pendingJournalSize(void);
/* Forgets the journal and every scripted result. */
SL_EXPORT void sl_pendingReset(void);
/* Makes the interim handler of that name answer nResult from now on (tests: a failing service). */
SL_EXPORT void sl_pendingScript(const char* psName, int nResult);

#ifdef __cplusplus
}

#include <string>

/* Records one call of an interim handler; the result it answers (0 unless scripted). */
int sl_pendingRecord(const char* psName, const std::string& args);

#endif

#endif
