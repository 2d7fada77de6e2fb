// Interim event handling: the address removal records its call and succeeds until it is built.
#include "sl_notify_placeholders.h"

#include <string>
#include <vector>

#include "sl_lists.h"
#include "sl_log.h"

namespace {

std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

extern "C" {

int sl_handleIfaceIpaddrRem(SlData* pxSldata)
{
    std::string params;
    if (pxSldata != nullptr && pxSldata->pxNotifyParams != nullptr) {
        sl_forEachParam(&pxSldata->pxNotifyParams->xLink, [&](ParamList* p) {
            if (!params.empty()) params += ',';
            params += p->sParamName;
            params += '=';
            params += p->sParamValue;
            return true;
        });
    }
    SL_DBG("Address removal requested [%s]\n", params.c_str());
    journal().push_back("sl_handleIfaceIpaddrRem " + params);
    return 0;
}

const char* sl_notifyPlaceholderJournal(size_t unIndex)
{
    return unIndex < journal().size() ? journal()[unIndex].c_str() : nullptr;
}

size_t sl_notifyPlaceholderJournalSize(void) { return journal().size(); }

void sl_notifyPlaceholderReset(void) { journal().clear(); }

}  // extern "C"
