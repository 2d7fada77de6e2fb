// Repeater mode: an IP interface's LAN connection carries the default route, or stops carrying it.
#include <string.h>

#include "sl_defroute.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_tocall.h"

extern "C" {

// Walks the list's IP interfaces and, within each, the parameters that carry the switch. The
// result starts at -1 and becomes 0 once a switch has reached its section, so a list without any
// switch reports -1.
int sl_configureRepeaterMode(ObjList* pxObjList)
{
    if (pxObjList == nullptr) return -1;
    int result = -1;
    // Returning false from the inner callback ends only the parameter walk. This flag carries the
    // stop out to the object walk.
    bool stop = false;
    sl_forEachObj(pxObjList, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_IPIF_LAN_METRIC0) return true;
            char name[128] = {0};
            {
                SlObjListGuard db(VARN_CREATE_OBJ());
                if (db.p == nullptr) {
                    SL_LOG_AS(SL_LOG_ERROR, "sl_configureRepeaterMode", "VARN_CREATE_OBJ() Failed");
                    result = -1;
                    stop = true;
                    return false;
                }
                // The request object need not carry its Name, so it is read from the database
                // through the object's path.
                sl_dbReadFiltered(db.p, o->sObjName, "Name", SL_DB_ANY);
                VARN_GET_VALUE(db.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_NAME, name);
            }
            SL_LOG_AS(SL_LOG_DEBUG, "sl_configureRepeaterMode", "sRepeaterName:%s", name);
            // Each switch names its own section: one not found is never written to, nor is the
            // section of the switch before it.
            char section[128] = {0};
            char entry[128] = {0};
            // A connection without a section is passed over and the walk goes on, leaving result
            // as it was.
            if (sl_getUCISection(name, 0, section, entry) != 0) return true;
            SL_LOG_AS(SL_LOG_DEBUG, "sl_configureRepeaterMode", "sRepeaterUCI:%s sRepeaterConnObj:%s", section, entry);
            char metric[10];
            // "true" and "1" write metric "0"; any other text, an empty one included, writes
            // "999".
            const bool on = strcmp(p->sParamValue, "true") == 0 || strcmp(p->sParamValue, "1") == 0;
            if (on && SL_FMT_AS("sl_configureRepeaterMode", metric, sizeof metric, "%d", 0) != 0) {
                stop = true;
                return false;
            }
            sl_setSectionMetricFor("sl_configureRepeaterMode", __LINE__, section, on ? metric : "999");
            result = 0;
            return true;
        });
        return !stop;
    });
    return result;
}

}  // extern "C"
