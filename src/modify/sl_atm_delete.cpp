// The ATM link removal: refused while a bridge port or an Ethernet link of another connection
// still sits on the link; otherwise the link's RFC 2684 interface goes with it (a PPPoA link has
// none).
#include <stdlib.h>
#include <string.h>

#include "sl_atm.h"
#include "sl_delete.h"
#include "sl_errreply.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_wan_common.h"

namespace {

// Every step logs under the removal's own name.
constexpr const char* kFn = "sl_atmDel";
constexpr size_t kText = 128;
constexpr int kErrLinkInUse = -247;
constexpr unsigned long kNasIdMax = 0xFFFF;

struct AtmDel {
    SlData* sd = nullptr;
    char atmObj[kText] = {0};
    char ethObj[kText] = {0};
};

// Whether an object of the table has the ATM link as its lower layer (the Ethernet link the same
// request deletes excepted). false with failed set when no list can be made.
bool usedBy(const AtmDel& a, const char* table, uint16_t lowerId, bool skipOwnLink, bool& failed)
{
    SlObjListGuard list(sl_newWorkList(kFn, false));
    if (list.p == nullptr) {
        failed = true;
        return false;
    }
    sl_dbReadFiltered(list.p, table, "LowerLayers", SL_DB_ANY);
    bool used = false;
    sl_forEachObj(list.p, [&](ObjList* o) {
        const char* lower = sl_findParamValue(o, lowerId);
        if (lower == nullptr || sl_pathEquals(lower, a.atmObj) != 1) return true;
        if (skipOwnLink && sl_pathEquals(o->sObjName, a.ethObj) == 1) return true;
        char name[kText];
        if (sl_copyWithDot(kFn, name, sizeof name, o->sObjName) != 0) name[0] = '\0';
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Connection exists on %s [%s] !!!", a.atmObj, name);
        used = true;
        return false;
    });
    return used;
}

// The NAS number of a "nas<N>" interface name; false when the name carries none.
bool nasId(const char* name, uint32_t& id)
{
    const char* digits = name + 3;
    while (*digits == 'n' || *digits == 'a' || *digits == 's') digits++;
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    const unsigned long n = strtoul(digits, &end, 10);
    if (*end != '\0' || n > kNasIdMax) return false;
    id = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

extern "C" int sl_atmDel(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    AtmDel a;
    a.sd = pxSldata;
    ObjList* own = sl_dispatchedOf(pxSldata, SL_OBJ_ATM_LINK);
    char name[kText] = {0};
    if (own != nullptr) {
        if (sl_copyWithDot(kFn, a.atmObj, sizeof a.atmObj, own->sObjName) != 0) return -1;
    } else if (sl_getObjName(pxSldata->pxObjList, SL_OBJ_ATM_LINK, 1, a.atmObj) != 0) {
        a.atmObj[0] = '\0';
    }
    if (sl_getObjName(pxSldata->pxObjList, SL_OBJ_ETH_LINK, 1, a.ethObj) != 0) a.ethObj[0] = '\0';

    // Every bridge's ports count: a bridged connection on the link lives in any of them.
    bool failed = false;
    const bool used = usedBy(a, "Device.Bridging.Bridge.", SL_BRPORT_LOWERLAYERS, false, failed) ||
                      (!failed && usedBy(a, "Device.Ethernet.Link.", SL_ETHLINK_LOWERLAYERS, true, failed));
    if (used || failed) {
        SlErrInfo err;
        memset(&err, 0, sizeof err);
        err.nErrCode = kErrLinkInUse;
        return sl_WANPrepareErrorObj(pxSldata, a.atmObj, &err);
    }

    SlObjListGuard link(sl_newWorkList(kFn, false));
    if (link.p == nullptr) return -1;
    sl_dbReadObject(link.p, a.atmObj);
    char value[kText] = {0};
    VARN_GET_VALUE(link.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LINKTYPE, value);
    if (strcmp(value, "PPPoA") == 0) return 0;
    VARN_GET_VALUE(link.p, SL_OBJ_ATM_LINK, 1, SL_ATM_NAME, name);
    if (strncmp(name, "nas", 3) != 0) return 0;
    uint32_t id = 0;
    if (!nasId(name, id)) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Error getting nas index");
        return 0;
    }
    return sl_removeATMInterfaces(id);
}
