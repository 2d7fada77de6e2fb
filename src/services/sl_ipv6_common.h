/* Small steps shared by the IPv6 LAN side and the 6rd and DS-Lite tunnels (not exported). Each
 * logs under the name of the function that asks, never its own. */
#ifndef SL_IPV6_COMMON_H
#define SL_IPV6_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include "sl_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "true" sets *pbOut to 1, "false" to 0; any other text leaves it. */
void sl_flagFromText(const char* psValue, uint8_t* pbOut);

/* 1 when the text is 1 to unMaxDigits decimal digits and nothing else. */
int sl_isDecimalText(const char* psValue, uint32_t unMaxDigits);

/* 1 when the text is empty or a decimal number from 0 to unMax (at most 3 digits). */
int sl_isLengthText(const char* psValue, uint32_t unMax);

/* 1 for a DNS domain name: dot-separated labels of 1 to 63 letters, digits and inner hyphens,
 * 253 characters at most, an optional final dot. */
int sl_isValidDomainName(const char* psName);

/* Copies a text into a record's field; 1, or 0 (logged at CRITICAL, field emptied) when it does
 * not fit. */
int sl_copyField(const char* psFunc, char* psField, size_t unSize, const char* psValue);

/* A working list with the subtree at psPath read whole into it. NULL when the list cannot be made
 * (psCreateErr logged at ERROR) or the read fails (psReadErr logged, when given). */
ObjList* sl_readSubtreeFor(const char* psFunc, const char* psPath, const char* psCreateErr, const char* psReadErr);

/* A configuration list holding one section operation; NULL when either cannot be made. */
UciConfigList* sl_newEntryList(UciConfigData** ppxData);

/* The UCI section (128 characters) of the WAN connection named psConnName. 0 when one is found and
 * may be written as a section name; -1 otherwise. */
int sl_wanSectionFor(const char* psFunc, const char* psConnName, char* psSection);

/* Deletes a section (psOption NULL) or one option of it in a configuration list of its own and
 * commits the package at once; the commit's result, -1 when no list can be made. The DEBUG lines
 * carry the caller's name and line. */
int sl_uciDeleteFor(const char* psFunc, int nLine, const char* psConfig, const char* psSection, const char* psOption);
#define SL_UCI_DELETE_AS(fn, config, section, option) sl_uciDeleteFor((fn), __LINE__, (config), (section), (option))
#define SL_UCI_DELETE(config, section, option) SL_UCI_DELETE_AS(__func__, config, section, option)

/* A refusal of one parameter (psParam set) or of the whole object (psParam NULL): the error
 * reply replaces the request's list; the result of sl_WANPrepareErrorObj (-212 when the texts
 * cannot be held). */
int sl_refuseRequest(const char* psFunc, SlData* pxSldata, const char* psObjName, int32_t nCode, const char* psParam,
                     const char* psMsg);

#ifdef __cplusplus
}

#include "sl_lists.h"

/* What one parameter of a MODIFY came to: go on, or stop with a result. */
struct SlParamOutcome {
    int result;
    bool stop;
};

/* The outcome of a parameter applied to a record: refused with psMsg (nCode and the error reply on
 * the parameter), a copy that did not fit (-1), or taken. */
SlParamOutcome sl_paramOutcome(const char* psFunc, SlData* pxSldata, ObjList* pxObj, ParamList* pxParam, int32_t nCode,
                               const char* psMsg, bool bCopied);

/* Walks the parameters of every object of a request in list order: f(object, parameter) for each,
 * and after each object's last parameter done(object); the first outcome that stops ends the walk
 * (the request's list may have been replaced by then). */
template <typename F, typename D>
SlParamOutcome sl_walkRequest(ObjList* pxList, F&& f, D&& done)
{
    SlParamOutcome out{0, false};
    sl_forEachObj(pxList, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            out = f(o, p);
            return !out.stop;
        });
        if (!out.stop) out = done(o);
        return !out.stop;
    });
    return out;
}

template <typename F>
SlParamOutcome sl_walkRequest(ObjList* pxList, F&& f)
{
    return sl_walkRequest(pxList, f, [](ObjList*) { return SlParamOutcome{0, false}; });
}
#endif

#endif
