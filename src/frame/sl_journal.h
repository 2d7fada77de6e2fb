/* The call journal the interim handlers keep until they are built: one line per call, read back
 * by index. Not exported. */
#ifndef SL_JOURNAL_H
#define SL_JOURNAL_H

#ifdef __cplusplus

#include <stddef.h>

#include <string>
#include <vector>

#include "sl_lists.h"

struct SlJournal {
    std::vector<std::string> lines;

    /* NULL past the end. */
    const char* at(size_t unIndex) const { return unIndex < lines.size() ? lines[unIndex].c_str() : nullptr; }
    size_t size() const { return lines.size(); }
    void reset() { lines.clear(); }
};

/* "name=value,..." of a parameter-only list; "" for NULL. */
inline std::string sl_journalParams(ParamList* pxHead)
{
    std::string out;
    if (pxHead == nullptr) return out;
    sl_forEachParam(&pxHead->xLink, [&](ParamList* p) {
        if (!out.empty()) out += ',';
        out += p->sParamName;
        out += '=';
        out += p->sParamValue;
        return true;
    });
    return out;
}

#endif

#endif
