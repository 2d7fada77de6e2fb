// Validating UCI operations over the host's UCI slots.
#include "sl_uci.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

// The PPP password travels through here like any option, but is never shown.
bool isSecretKey(const char* key) { return key != nullptr && strcasecmp(key, "password") == 0; }

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }
// Formatting a null pointer with %s is undefined, so the log shows the word NULL instead.
const char* orNull(const char* s) { return s != nullptr ? s : "NULL"; }

// uciAdd and uciSet have this same signature, which lets verifyPair choose one of them and call it
// in a single place.
typedef int (*PairSlot)(UciConfigData*, const char*, const char*, uint32_t);

// Shared body of UCI_VERIFY_ADD and UCI_VERIFY_SET. The pair is logged first, even when bEnable is
// 0; then come the tests, and only a pair that passes them reaches the host. Nothing is returned,
// so a caller cannot tell a dropped pair from a stored one.
void verifyPair(const char* name, const char* verb, bool isSet, UciConfigData* pxData, const char* psKey,
                const char* psValue, uint32_t unKeyFlag, uint32_t unMaxLen, uint8_t bEnable)
{
    const char* key = orEmpty(psKey);
    const char* value = orEmpty(psValue);
    // Only the displayed text is blanked; the slot below still receives the real value.
    const char* shown = isSecretKey(key) ? "" : value;
    SL_LOG_AS(SL_LOG_DEBUG, name, "UCI %s: psParam:[%s] psVal:[%s]\n", verb, key, shown);
    if (!bEnable) return;
    // A value that starts with a space counts as empty and is dropped without a message other than
    // the debug line.
    if (value[0] == '\0' || value[0] == ' ') return;
    if (strnlen_s(value, unMaxLen) >= SL_UCI_VALUE_MAX) {
        // Written whatever the log settings say, so a refused value is never silent.
        printf("Improper value of \"[%s][%s][%d]\"\n", key, shown, static_cast<int>(unMaxLen));
        fflush(stdout);
        return;
    }
    SlToCall* t = pxSlToCall;
    if (t == nullptr) return;
    PairSlot slot = isSet ? t->uciSet : t->uciAdd;
    // Only the lowest bit of the flag goes on to the host: 3 arrives as 1, and 2 as 0. The slot's
    // result is ignored.
    if (slot != nullptr) slot(pxData, key, value, unKeyFlag & 1u);
}

}  // namespace

extern "C" {

void UCI_VERIFY_ADD(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag,
                    uint32_t unMaxLen, uint8_t bEnable)
{
    // __func__ is taken here so that the log names the public function and not the shared helper.
    verifyPair(__func__, "ADD", false, pxData, psKey, psValue, unKeyFlag, unMaxLen, bEnable);
}

void UCI_VERIFY_SET(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag,
                    uint32_t unMaxLen, uint8_t bEnable)
{
    verifyPair(__func__, "SET", true, pxData, psKey, psValue, unKeyFlag, unMaxLen, bEnable);
}

// Builds a list option over several calls sharing *ppvHandle. The first call names the option and
// stores the handle, and its psValue is only logged; each later call passes a null psName and adds
// one psValue. Two values therefore take three calls.
void UCI_VERIFY_ADDLIST(UciConfigData* pxData, const char* psName, const char* psValue, uint32_t unFlag,
                        uint8_t bEnable, void** ppvHandle)
{
    if (!bEnable) return;
    SL_DBG("UCI ADDLIST: psParam:[%s] psVal:[%s]\n", orNull(psName), orNull(psValue));
    SlToCall* t = pxSlToCall;
    if (psName != nullptr) {
        void* handle = (t != nullptr && t->uciAddList != nullptr) ? t->uciAddList(pxData, psName, nullptr, unFlag)
                                                                  : nullptr;
        // A failed opening stores NULL, so the calls that follow for this list stop at the handle
        // test below and add nothing.
        if (ppvHandle != nullptr) *ppvHandle = handle;
        return;
    }
    if (ppvHandle == nullptr || *ppvHandle == nullptr) return;
    if (t != nullptr && t->uciAddList != nullptr) t->uciAddList(*ppvHandle, nullptr, psValue, unFlag);
}

// Reports only the host's result code. The list that receives the data is released by the guard on
// return, so this tells whether something can be read, not what it holds.
int UCI_GET_VAL(const char* psConfig, const char* psSection, const char* psType)
{
    SL_DBG("CMD: uci get psConfig:[%s] psSection:[%s] psType:[%s]\n", orNull(psConfig), orNull(psSection),
           orNull(psType));
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_CONFIG Failed.\n");
        return -1;
    }
    SlToCall* t = pxSlToCall;
    // A missing table or slot gives -1, the same as a read that fails.
    int rc = (t != nullptr && t->uciGet != nullptr) ? t->uciGet(list.p, psConfig, psSection, psType) : -1;
    if (rc == -1) {
        SL_ERR("UCI GET Failed.\n");
        return -1;
    }
    return rc;
}

// Answers 1 when the value is an element of the list option, 0 when it is not or when the option
// or value is null, and -1 when the list cannot be made or read. Callers must not treat the result
// as a plain truth value, since -1 is also non-zero.
int sl_uciListHolds(const char* psConfig, const char* psSection, const char* psType, const char* psOption,
                    const char* psValue)
{
    if (psOption == nullptr || psValue == nullptr) return 0;
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    SlToCall* t = pxSlToCall;
    int rc = (t != nullptr && t->uciGet != nullptr) ? t->uciGet(list.p, psConfig, psSection, psType) : -1;
    if (rc == -1) return -1;
    char* value = nullptr;
    if (rc == 0 || varn_getUCIValue(list.p, psType, psSection, psOption, &value, "List") != 0 || value == nullptr)
        return 0;
    // The elements come back joined by ",".
    const size_t want = strlen(psValue);
    // Compares whole elements, length first, so that a prefix does not count. Looking for "lan1"
    // in "lan10,lan1", the first element has length 5 and not 4 and is passed over, and the second
    // matches.
    for (const char* at = value;;) {
        const char* comma = strchr(at, ',');
        size_t len = comma != nullptr ? (size_t)(comma - at) : strlen(at);
        if (len == want && strncmp(at, psValue, want) == 0) return 1;
        if (comma == nullptr) return 0;
        at = comma + 1;
    }
}

// Any result of the slot other than 0 becomes -1. The log lines carry the caller's name and line,
// and null texts are replaced only there: the slot gets the pointers as they came.
int sl_uciDelFor(const char* psFunc, int nLine, UciConfigData* pxData, const char* psKey, const char* psValue)
{
    SL_LOG_AT(SL_LOG_DEBUG, psFunc, nLine, "UCI DEL: psParam:%s psValue:%s\n", orEmpty(psKey), orEmpty(psValue));
    SlToCall* t = pxSlToCall;
    int rc = (t != nullptr && t->uciDel != nullptr) ? t->uciDel(pxData, psKey, psValue, 1) : -1;
    if (rc == 0) return 0;
    SL_LOG_AT(SL_LOG_ERROR, psFunc, nLine, "UCI DEL Failed: psParam:%s psValue:%s\n", orEmpty(psKey),
              orEmpty(psValue));
    return -1;
}

// Passes the config, section and option names in that order into the same pxData and stops at the
// first failure, without undoing the calls already made. A null psOption leaves the third call
// out.
int sl_uciDelEntryFor(const char* psFunc, int nLine, UciConfigData* pxData, const char* psConfig,
                      const char* psSection, const char* psOption)
{
    if (sl_uciDelFor(psFunc, nLine, pxData, "config", psConfig) != 0) return -1;
    if (sl_uciDelFor(psFunc, nLine, pxData, "section", psSection) != 0) return -1;
    if (psOption != nullptr && sl_uciDelFor(psFunc, nLine, pxData, "option", psOption) != 0) return -1;
    return 0;
}

int sl_uciCommitFor(const char* psFunc, int nLine, const char* psConfig, UciConfigList* pxList)
{
    SL_LOG_AT(SL_LOG_DEBUG, psFunc, nLine, "UCI COMMIT: psConfig:%s \n", orEmpty(psConfig));
    SlToCall* t = pxSlToCall;
    int rc = (t != nullptr && t->uciCommit != nullptr) ? t->uciCommit(psConfig, pxList) : -1;
    // The list is released whether or not the commit succeeded, so the caller hands over ownership
    // and must not use it again or leave it in an SlConfigListGuard, which would release it twice.
    varn_delConf(pxList);
    return rc;
}

}  // extern "C"
