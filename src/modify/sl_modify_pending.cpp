// Interim handlers: each records its call (with the request object the dispatcher handed it, when
// there is one) and answers 0, until the real handler is built. The two small operations at the
// end also do their work, since the activation's reply and notifications rest on it.
#include "sl_modify_pending.h"

#include <string.h>

#include <string>

#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_notify_record.h"
#include "sl_pending.h"
#include "sl_services.h"
#include "sl_tocall.h"
#include "sl_vendor.h"

namespace {

// The object a handler was dispatched for, or "-" when it looks at the whole request.
std::string dispatched()
{
    ObjList* o = sl_dispatchedObject();
    return o != nullptr ? std::string(o->sObjName) : std::string("-");
}

}  // namespace

extern "C" {


int sl_wanMod(SlData*) { return sl_pendingRecord("sl_wanMod", dispatched()); }

int sl_WANDel(SlData*, uint32_t bAutoWANDel)
{
    return sl_pendingRecord("sl_WANDel", dispatched() + " " + std::to_string(bAutoWANDel));
}

int sl_VLANDel(SlData*) { return sl_pendingRecord("sl_VLANDel", dispatched()); }

int sl_atmDel(SlData*) { return sl_pendingRecord("sl_atmDel", dispatched()); }

int sl_sendLANModNotification(const char* psConnName, const char* psOldConnIfname, const char* psNewConnIfname,
                              const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                              const char* psOldIpAddr, const char* psOldSubnetMask, const char* psNewIpAddr,
                              const char* psNewSubnetMask)
{
    auto text = [](const char* s) { return s != nullptr ? s : ""; };
    sl_pendingRecord("sl_sendLANModNotification", text(psConnName));
    char connType[128] = {0};
    sl_getConnectionType(text(psL1Object), nullptr, connType);
    SlParamListGuard list(VARN_CREATE_PARAM());
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_PARAM() Failed");
        return -1;
    }
    const char* addrType = text(psAddrType);
    if (strcmp(addrType, "X_KOMBEX_COM_PPPoE") == 0) addrType = "PPPoE";
    if (strcmp(addrType, "X_KOMBEX_COM_PPPoA") == 0) addrType = "PPPoA";
    const char* const pairs[][2] = {{"connname", text(psConnName)},          {"old_conn_ifname", text(psOldConnIfname)},
                                    {"new_conn_ifname", text(psNewConnIfname)}, {"conntype", connType},
                                    {"mappingobj", text(psMappingObj)},        {"addrtype", addrType},
                                    {"old_ipaddr", text(psOldIpAddr)},         {"old_subnetmask", text(psOldSubnetMask)},
                                    {"new_ipaddr", text(psNewIpAddr)},         {"new_subnetmask", text(psNewSubnetMask)}};
    for (const auto& p : pairs) VARN_PARAM_ONLY_SET(list.p, p[0], p[1]);
    SlNotifyRecord rec{};
    rec.unNotifyId = 90;
    rec.pxParams = list.p;
    dns_notify(nullptr, &rec);
    SL_DBG("---------------------- [NW SL]: Sent NOTIFY_DEFAULT_LAN_MODIFY [Id:%d]----------------------", 90);
    const int rc = pxSlToCall->sendNotify(&rec, 1);
    SL_DBG("NOTIFY_DEFAULT_LAN_MODIFY Return Status:%d", rc);
    return rc;
}

}  // extern "C"
