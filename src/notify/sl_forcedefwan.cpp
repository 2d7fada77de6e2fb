// The forced default WAN (notification 139): the requested WAN mode is recorded, and the most
// recent connection of that mode takes the default-gateway flag, all in the reply. What follows
// from the flags is the host's business: nothing is written or sent here.
#include <string.h>

#include "sl_defwan_events.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_wancreate.h"

namespace {

constexpr size_t kText = 128;
constexpr const char* kVendorObj = "Device.X_KOMBEX_COM_NwHardware";

// Appends an object with one value to the reply; false when either cannot be added.
bool replyValue(ObjList* pxReply, const char* psObj, const char* psName, const char* psValue)
{
    ObjList* o = VARN_OBJECT_SET(pxReply, psObj, 0, VARN_OBJ_MODIFY);
    return o != nullptr && VARN_PARAM_SET(o, psName, psValue) != nullptr;
}

}  // namespace

extern "C" {

int32_t sl_handleForceDefWAN(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    const char* const fn = __func__;
    char sMode[kText] = {0};
    bool ok = true;
    sl_forEachParam(
        pxSldata->pxNotifyParams != nullptr ? &pxSldata->pxNotifyParams->xLink : nullptr, [&](ParamList* p) {
            if (strcmp(p->sParamName, "def_wan_mode") == 0 && SL_COPY_AS(fn, sMode, sizeof sMode, p->sParamValue) != 0)
                ok = false;
            return ok;
        });
    if (!ok) return -1;

    // The request's own list stays the host's; the answer is a list of its own.
    ObjList* reply = VARN_CREATE_OBJ();
    if (reply == nullptr) {
        SL_CRIT("VARN_OBJECT_SET failed for Device.X_KOMBEX_COM_NwHardware\n");
        return -1;
    }
    pxSldata->pxObjList = reply;
    if (!replyValue(reply, kVendorObj, "DefWANMode", sMode)) {
        SL_CRIT("VARN_OBJECT_SET failed for Device.X_KOMBEX_COM_NwHardware\n");
        return -1;
    }

    char sCurMode[kText] = {0}, sCurObj[kText] = {0};
    if (sl_getDefWANMode(sizeof sCurMode, sCurMode, sizeof sCurObj, sCurObj) != 0) {
        SL_ERR("CPE doesn't have any default WAN\n");
        return 0;
    }
    if (strcmp(sCurMode, sMode) == 0) {
        SL_INFO("Current default WAN is based on %s. Hence no change in default WAN\n", sMode);
        return 0;
    }
    char sNewObj[kText] = {0};
    // A connection of the mode without an interface object gives no name to flag.
    if (sl_getLastWANByMode(sMode, sNewObj) != 0 || sNewObj[0] == '\0') {
        SL_ERR("CPE doesn't have any WAN with WAN Mode %s\n", sMode);
        return 0;
    }
    if (!replyValue(reply, sNewObj, "X_KOMBEX_COM_DefaultGateway", "true")) {
        SL_CRIT("VARN_OBJECT_SET failed for %s\n", sNewObj);
        return -1;
    }
    if (!replyValue(reply, sCurObj, "X_KOMBEX_COM_DefaultGateway", "false")) {
        SL_CRIT("VARN_OBJECT_SET failed for %s\n", sCurObj);
        return -1;
    }
    return 0;
}

}  // extern "C"
