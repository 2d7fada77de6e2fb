// Default-route options of an existing connection section.
#include "sl_defroute.h"

#include <string.h>

#include "sl_lists.h"
#include "sl_log.h"
#include "sl_nwcfg.h"
#include "sl_uci.h"

extern "C" {

int sl_setSectionMetricFor(const char* psFunc, int nLine, const char* psSection, const char* psMetric)
{
    const char* section = psSection != nullptr ? psSection : "";
    const char* metric = psMetric != nullptr ? psMetric : "";
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return SL_DEFROUTE_NOT_WRITTEN;
    UciConfigData* set = varn_addUCIConfigData(list.p);
    UciConfigData* del = varn_addUCIConfigData(list.p);
    if (set == nullptr || del == nullptr) return SL_DEFROUTE_NOT_WRITTEN;
    const bool noDefRoute = strcmp(metric, SL_NWCFG_NO_DEFROUTE) == 0;
    UCI_VERIFY_SET(set, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(set, "section", section, 1, 128, 1);
    // A delete the host did not take whole is never committed: it would take the section with it.
    if (sl_uciDelEntryFor(psFunc, nLine, del, "network", section, noDefRoute ? "metric" : "defaultroute") != 0)
        return SL_DEFROUTE_NOT_WRITTEN;
    if (noDefRoute)
        UCI_VERIFY_SET(set, "defaultroute", "0", 0, 2, 1);
    else
        UCI_VERIFY_SET(set, "metric", metric, 0, 10, 1);
    UciConfigList* l = list.p;
    list.p = nullptr;  // released by the commit
    return sl_uciCommitFor(psFunc, nLine, "network", l);
}

}  // extern "C"
