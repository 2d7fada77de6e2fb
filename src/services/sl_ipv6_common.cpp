// Small steps shared by the IPv6 LAN side and the tunnels.
#include "sl_ipv6_common.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

// Helpers that check text values, read database subtrees, build UCI change lists and turn a bad
// parameter into an error reply. The text checks return 1 or 0 and change nothing, while the
// functions that do work return 0 on success or pass on the result of the step they end with. A
// list made here goes to the caller on success and is deleted here on failure, so a caller never
// has to clean up after a NULL.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

extern "C" {

void sl_flagFromText(const char* psValue, uint8_t* pbOut)
{
    if (psValue == nullptr || pbOut == nullptr) return;
    if (strcmp(psValue, "true") == 0) *pbOut = 1;
    else if (strcmp(psValue, "false") == 0) *pbOut = 0;
}

int sl_isDecimalText(const char* psValue, uint32_t unMaxDigits)
{
    if (psValue == nullptr || psValue[0] == '\0') return 0;
    uint32_t n = 0;
    for (const char* c = psValue; *c != '\0'; c++, n++) {
        // The count is tested before the digit is accepted: with unMaxDigits 3, "128" passes and
        // "1280" is refused at its fourth character.
        if (*c < '0' || *c > '9' || n >= unMaxDigits) return 0;
    }
    return 1;
}

int sl_isLengthText(const char* psValue, uint32_t unMax)
{
    if (psValue == nullptr || psValue[0] == '\0') return 1;
    // The three-digit cap keeps strtoul far from overflow. With unMax 64, "64" passes, "65" fails
    // on its value and "0064" on its length.
    return sl_isDecimalText(psValue, 3) && strtoul(psValue, nullptr, 10) <= unMax;
}

int sl_isValidDomainName(const char* psName)
{
    if (psName == nullptr) return 0;
    size_t len = strnlen(psName, 256);
    // A length of 254 is accepted only when the last character is the dot, which leaves 253 for
    // the name itself.
    if (len == 0 || len > 254 || (len == 254 && psName[253] != '.')) return 0;
    size_t label = 0;
    for (size_t i = 0; i < len; i++) {
        char c = psName[i];
        if (c == '.') {
            if (label == 0 || psName[i - 1] == '-') return 0;
            label = 0;
            continue;
        }
        if (!isAlnum(c) && !(c == '-' && label > 0)) return 0;
        if (++label > 63) return 0;
    }
    // label is 0 here when the name ended in a dot; the loop has then already checked the
    // character before that dot.
    return label == 0 || psName[len - 1] != '-';
}

int sl_copyField(const char* psFunc, char* psField, size_t unSize, const char* psValue)
{
    return SL_FMT_AS(psFunc, psField, unSize, "%s", psValue != nullptr ? psValue : "") == 0 ? 1 : 0;
}

ObjList* sl_readSubtreeFor(const char* psFunc, const char* psPath, const char* psCreateErr, const char* psReadErr)
{
    ObjList* list = VARN_CREATE_OBJ();
    if (list == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "%s", psCreateErr);
        return nullptr;
    }
    if (sl_dbReadObject(list, psPath) != 0) {
        if (psReadErr != nullptr) SL_LOG_AS(SL_LOG_ERROR, psFunc, "%s", psReadErr);
        // A failed read may leave a partly filled list, so it is deleted rather than returned.
        varn_delObj(list, 4, 3);
        return nullptr;
    }
    return list;
}

UciConfigList* sl_newEntryList(UciConfigData** ppxData)
{
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) return nullptr;
    *ppxData = varn_addUCIConfigData(list);
    if (*ppxData == nullptr) {
        varn_delConf(list);
        return nullptr;
    }
    return list;
}

int sl_wanSectionFor(const char* psFunc, const char* psConnName, char* psSection)
{
    char section[128] = "";
    char entry[128] = "";
    if (sl_getUCISection(psConnName != nullptr ? psConnName : "", 1, section, entry) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "No UCI section for WAN connection [%s]", psConnName != nullptr ? psConnName : "");
        return -1;
    }
    if (!sl_checkSectionName(psFunc, section)) return -1;
    // The caller's buffer is written only after the section name has passed the check, so it keeps
    // its old content on every -1.
    memcpy(psSection, section, strlen(section) + 1);
    return 0;
}

int sl_uciDeleteFor(const char* psFunc, int nLine, const char* psConfig, const char* psSection, const char* psOption)
{
    UciConfigData* d = nullptr;
    UciConfigList* list = sl_newEntryList(&d);
    if (list == nullptr) return -1;
    if (sl_uciDelEntryFor(psFunc, nLine, d, psConfig, psSection, psOption) != 0) {
        varn_delConf(list);
        return -1;
    }
    // The list is handed over to the commit and is not deleted here afterwards, unlike on the
    // failure path above.
    return sl_uciCommitFor(psFunc, nLine, psConfig, list);
}

int sl_refuseRequest(const char* psFunc, SlData* pxSldata, const char* psObjName, int32_t nCode, const char* psParam,
                     const char* psMsg)
{
    SlErrInfo err;
    memset(&err, 0, sizeof err);
    err.nErrCode = nCode;
    if (psParam != nullptr) {
        if (SL_FMT_AS(psFunc, err.sErrParam, sizeof err.sErrParam, "%s", psParam) != 0) return SL_ERR_NO_MEMORY;
        if (SL_FMT_AS(psFunc, err.sErrMsg, sizeof err.sErrMsg, "%s", psMsg != nullptr ? psMsg : "") != 0)
            return SL_ERR_NO_MEMORY;
    }
    return sl_WANPrepareErrorObj(pxSldata, psObjName, &err);
}

}  // extern "C"

SlParamOutcome sl_paramOutcome(const char* psFunc, SlData* pxSldata, ObjList* pxObj, ParamList* pxParam, int32_t nCode,
                               const char* psMsg, bool bCopied)
{
    // Without a message the copy alone decides: a copy that fitted gives 0 and the walk goes on,
    // one that did not gives -1 and stops it.
    if (psMsg == nullptr) return {bCopied ? 0 : -1, !bCopied};
    // The names are kept before the error reply replaces the list that holds them.
    std::string obj = pxObj->sObjName, param = pxParam->sParamName;
    return {sl_refuseRequest(psFunc, pxSldata, obj.c_str(), nCode, param.c_str(), psMsg), true};
}
