// Small steps shared by the WAN modify and the WAN, VLAN and ATM link deletes.
#include "sl_wan_common.h"

#include <string.h>

#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_modify.h"
#include "sl_tocall.h"
#include "sl_uci.h"

// Finds the request object a handler was dispatched for and does the small name, database-read and
// section-delete steps for the link handlers. The helpers keep no state between calls and can be
// called in any order. The last three take the caller's name for their log lines, and failure
// comes back as a null pointer, -1 or false.
ObjList* sl_dispatchedOf(SlData* pxSldata, uint32_t unObjId)
{
    ObjList* d = sl_dispatchedObject();
    if (pxSldata == nullptr || d == nullptr || d->unObjId != unObjId) return nullptr;
    bool member = false;
    // The dispatched object counts only when this very pointer is in the request's list; an equal
    // id alone could belong to another request.
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        member = o == d;
        return !member;
    });
    return member ? d : nullptr;
}

int sl_copyWithDot(const char* psFunc, char* psOut, size_t unSize, const char* psName)
{
    const char* name = psName != nullptr ? psName : "";
    // A name that fills unSize takes the second format, which cannot fit and fails.
    // "Device.IP.Interface.2" gains its dot; an empty name stays empty.
    const size_t len = strnlen(name, unSize);
    if (len == 0 || (len < unSize && name[len - 1] == '.')) return SL_FMT_AS(psFunc, psOut, unSize, "%s", name);
    return SL_FMT_AS(psFunc, psOut, unSize, "%s.", name);
}

bool sl_readDbValue(const char* psFunc, const char* psPath, const char* psParam, uint16_t unObjId, uint16_t unParamId,
                    char* psOut, bool bNeedObject)
{
    memset(psOut, 0, 128);
    SlObjListGuard db(sl_newWorkList(psFunc, false));
    if (db.p == nullptr) return false;
    const int rc = sl_dbReadFiltered(db.p, psPath != nullptr ? psPath : "", psParam, SL_DB_ANY);
    if (bNeedObject && (rc != 0 || sl_findObjByInstance(db.p, unObjId, 1) == nullptr)) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Unable to get value from DB.");
        return false;
    }
    VARN_GET_VALUE(db.p, unObjId, 1, unParamId, psOut);
    return true;
}

int sl_deleteNetworkSections(const char* psFunc, int nLine, std::initializer_list<const char*> xSections)
{
    UciConfigList* list = VARN_CREATE_CONFIG();
    if (list == nullptr) {
        SL_LOG_AT(SL_LOG_ERROR, psFunc, nLine, "VARN_CREATE_CONFIG Failed.");
        return -1;
    }
    for (const char* section : xSections) {
        if (section == nullptr || section[0] == '\0') continue;
        // The sections share one commit, so an entry that fails drops the list before any section
        // is deleted.
        UciConfigData* d = varn_addUCIConfigData(list);
        if (d == nullptr) {
            varn_delConf(list);
            return -1;
        }
        if (sl_uciDelEntryFor(psFunc, nLine, d, "network", section, nullptr) != 0) {
            varn_delConf(list);
            return -1;
        }
    }
    return sl_uciCommitFor(psFunc, nLine, "network", list);
}
