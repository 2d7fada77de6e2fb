// A service library that registers correctly and then calls the host as the daemon would not
// serve it, one fault per notification id, so that tests can see how the host reports each.
#include <stdint.h>
#include <string.h>

#include "mirel.h"
#include "sl_data.h"
#include "sl_notify_record.h"
#include "sl_tocall.h"

namespace {

int service(const char*, const char*, char* out)
{
    out[0] = '\0';
    return -1;
}

}  // namespace

extern "C" {

extern const char* const supported[64] = {
#define X8 "Device", "Device", "Device", "Device", "Device", "Device", "Device", "Device"
    X8, X8, X8, X8, X8, X8, X8, X8
#undef X8
};
extern const uint32_t notify[14] = {13, 14, 70, 72, 92, 97, 98,
                                                                    87, 117, 127, 130, 139, 154, 156};
extern int (*const pxNwSlExports[4])(const char*, const char*, char*) = {
    service, service, service, service};
extern const void* const depends[1] = {nullptr};
// Fourteen pointer-wide words, in the daemon's order; built also with the record cut short
// (QV_RECORD_SHORT) or with the exports and depends words exchanged (QV_RECORD_SWAPPED).
#if defined(QV_RECORD_SHORT)
extern const uintptr_t _sl_id[13] = {
#else
extern const uintptr_t _sl_id[14] = {
#endif
    reinterpret_cast<uintptr_t>("sl_network"), 1,
#if defined(QV_RECORD_SWAPPED)
    reinterpret_cast<uintptr_t>(depends),
#else
    reinterpret_cast<uintptr_t>(pxNwSlExports),
#endif
    reinterpret_cast<uintptr_t>(supported), 64,
#if defined(QV_RECORD_SWAPPED)
    reinterpret_cast<uintptr_t>(pxNwSlExports),
#else
    reinterpret_cast<uintptr_t>(depends),
#endif
    0, 0, 0, 0, 0, reinterpret_cast<uintptr_t>(notify), 14,
#if !defined(QV_RECORD_SHORT)
    0
#endif
};

void sl_network_handler(SlToCall* t, SlData* sd)
{
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    int status = 0;
    sd->nResult = 0;
    if (!(sd->unOps & 0x10u)) return;
    switch (sd->unNotifyId) {
    case 1:  // a command run without waiting for it
        mirel_spawn("/sbin/ifup wan1", 0, &status);
        break;
    case 2: {  // a whole-subtree read with pairs after it
        ObjList head;
        memset(&head, 0, sizeof head);
        head.xLink.pxNext = head.xLink.pxPrev = &head.xLink;
        head.xParamAnchor.pxNext = head.xParamAnchor.pxPrev = &head.xParamAnchor;
        t->getValueFromDb(&head, info, "Device.IP.Interface.", SL_DB_MODE_OBJECT, "Name", SL_DB_ANY,
                          (const char*)nullptr);
        break;
    }
    case 3: {  // a notification with a count other than 1
        SlNotifyRecord rec;
        memset(&rec, 0, sizeof rec);
        rec.unNotifyId = 13;
        t->sendNotify(&rec, 2);
        break;
    }
    case 4:  // the log profile of another service library
        t->getLogProfile(static_cast<uint16_t>(sd->unSlId + 1));
        break;
    default: break;
    }
}

}  // extern "C"
