// A service library that registers correctly and then calls the host as the daemon would not
// serve it, one fault per notification id, so that tests can see how the host reports each; and
// one id (5) that calls every served slot well formed a known number of times.
#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include "mirel.h"
#include "sl_data.h"
#include "sl_notify_record.h"
#include "sl_tocall.h"
#include "varn_objlist.h"

namespace {

int service(const char*, const char*, char* out)
{
    out[0] = '\0';
    return -1;
}

void initHead(ObjList& head)
{
    memset(&head, 0, sizeof head);
    head.xLink.pxNext = head.xLink.pxPrev = &head.xLink;
    head.xParamAnchor.pxNext = head.xParamAnchor.pxPrev = &head.xParamAnchor;
}

UciConfigList* newConfig()
{
    return static_cast<UciConfigList*>(varn_calloc(1, sizeof(UciConfigList), __FILE__, __LINE__));
}

// Slot 0 once, 1 twice, 4 three times, 5 five times; 11 four, 12 three, 13 six, 14 two, 16 once, 17 twice.
void everySlot(SlToCall* t, SlData* sd, char* info)
{
    ObjList head;
    initHead(head);
    varn_addObjList(&head, "Device.IP.Interface.1.", 0, 0, VARN_OBJ_FETCH, 0);
    ObjList* fetch = &head;
    t->getDbObjects(&fetch, info);
    varn_delObj(&head, 4, 2);
    for (int i = 0; i < 2; i++) {
        SlNotifyRecord rec;
        memset(&rec, 0, sizeof rec);
        rec.unNotifyId = 13;
        t->sendNotify(&rec, 1);
    }
    for (int i = 0; i < 3; i++) t->getLogProfile(sd->unSlId);
    for (const char* path : {"Device.IP.", "Device.IP.Interface.", "Device.IP.Interface.1.", "Device.PPP.", "Device.ATM."}) {
        t->getValueFromDb(&head, info, path, SL_DB_MODE_OBJECT, (const char*)nullptr);
        varn_delObj(&head, 4, 2);
    }
    UciConfigList* cfg = newConfig();
    UciConfigData* add = varn_addUCIConfigData(cfg);
    t->uciAdd(add, "config", "network", 1);
    t->uciAdd(add, "type", "interface", 1);
    t->uciAdd(add, "name", "wan", 1);
    t->uciAdd(add, "proto", "dhcp", 0);
    void* dns = t->uciAddList(add, "dns", nullptr, 0);
    t->uciAddList(dns, nullptr, "192.0.2.1", 0);
    t->uciAddList(dns, nullptr, "192.0.2.2", 0);
    UciConfigData* set = varn_addUCIConfigData(cfg);
    t->uciSet(set, "config", "network", 1);
    t->uciSet(set, "section", "wan", 1);
    t->uciSet(set, "metric", "10", 0);
    t->uciSet(set, "mtu", "1500", 0);
    t->uciSet(set, "ipv6", "0", 0);
    t->uciSet(set, "peerdns", "0", 0);
    UciConfigData* del = varn_addUCIConfigData(cfg);
    t->uciDel(del, "config", "network", 1);
    t->uciDel(del, "section", "lan", 1);
    t->uciCommit("network", cfg);
    varn_delConf(cfg);
    for (const char* section : {"wan", "lan"}) {
        UciConfigList* got = newConfig();
        t->uciGet(got, "network", section, "interface");
        varn_delConf(got);
    }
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
    case 5: everySlot(t, sd, info); break;
    default: break;
    }
}

}  // extern "C"
