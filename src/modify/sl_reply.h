/* What the LAN handlers share: appending their answer to a request's list (objects and their
 * values; the first object that cannot be appended is logged under the handler's name and stops
 * every later append, so the handler reports one failure and the list keeps what came before it),
 * error replies, and the section operations they commit to "network". */
#ifndef SL_REPLY_H
#define SL_REPLY_H

#include <stdint.h>
#include <string.h>

#include "sl_errreply.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_uci.h"

#ifdef __cplusplus
struct SlReply {
    ObjList* list;
    uint16_t sid;
    const char* fn;  // the handler the failure is logged under
    bool ok = true;

    SlReply(ObjList* l, uint16_t s, const char* f) : list(l), sid(s), fn(f) {}

    // logName: the name the failure names, when it is not the object's own.
    ObjList* add(const char* name, uint32_t oper, const char* logName = nullptr)
    {
        if (!ok) return nullptr;
        ObjList* o = VARN_OBJECT_SET(list, name, sid, oper);
        if (o == nullptr) {
            SL_LOG_AS(SL_LOG_CRITICAL, fn, "VARN_OBJECT_SET failed for %s", logName != nullptr ? logName : name);
            ok = false;
        }
        return o;
    }
    static void set(ObjList* o, const char* name, const char* value, uint32_t flags = 0)
    {
        if (o == nullptr) return;
        ParamList* p = VARN_PARAM_SET(o, name, value);
        if (p != nullptr) p->unParamFlags |= flags;
    }
    // The same value on every object of an id in the list.
    void setAll(uint32_t id, const char* name, const char* value, uint32_t flags = 0)
    {
        sl_forEachObj(list, [&](ObjList* o) {
            if (o->unObjId == id) set(o, name, value, flags);
            return true;
        });
    }
};

/* The vendor LAN connection entry of a new LAN interface. */
inline void sl_addLanConnection(SlReply& r, const char* connName, const char* section, const char* base)
{
    ObjList* conn = r.add("Device.X_KOMBEX_COM_NwHardware.LANConnection.", VARN_OBJ_ADD,
                          "Device.X_KOMBEX_COM_NwHardware.LANConnection");
    SlReply::set(conn, "ConnectionName", connName);
    SlReply::set(conn, "UciSection", section);
    SlReply::set(conn, "BaseInterfaceName", base);
}

/* The error reply of a refused object: the code on the whole object, or on param with msg. */
inline int sl_refuseObject(const char* fn, SlData* sd, const char* obj, int code, const char* param = "",
                           const char* msg = "")
{
    SlErrInfo err;
    memset(&err, 0, sizeof err);
    err.nErrCode = code;
    SL_COPY_AS(fn, err.sErrParam, sizeof err.sErrParam, param);
    SL_COPY_AS(fn, err.sErrMsg, sizeof err.sErrMsg, msg);
    return sl_WANPrepareErrorObj(sd, obj, &err);
}

/* A section operation of "network" that sets options of an existing section; NULL when it
 * cannot be made. */
inline UciConfigData* sl_uciSetOn(UciConfigList* list, const char* section)
{
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) return nullptr;
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", section, 1, 128, 1);
    return d;
}

/* A section operation of "network" that deletes one option of a section, or the whole section
 * when option is NULL; its lines carry fn's name. false when it cannot be made or the host did not
 * take it whole (the list must then not be committed). */
inline bool sl_uciDeleteIn(const char* fn, UciConfigList* list, const char* section, const char* option)
{
    UciConfigData* d = varn_addUCIConfigData(list);
    if (d == nullptr) return false;
    return sl_uciDelEntryFor(fn, __LINE__, d, "network", section, option) == 0;
}

/* The position (from 1, list order) among the list's objects of objId of the object the
 * dispatcher handed the running handler; 1 when it handed none of that id. */
inline uint32_t sl_dispatchedInstance(ObjList* list, ObjList* dispatched, uint32_t objId)
{
    uint32_t n = 0, found = 0;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != objId) return true;
        n++;
        if (o != dispatched) return true;
        found = n;
        return false;
    });
    return found != 0 ? found : 1;
}

/* Every ADD object of the list becomes a MODIFY: the host then only applies its values. */
inline void sl_addsToModify(ObjList* list)
{
    sl_forEachObj(list, [](ObjList* o) {
        if (o->unObjOper & VARN_OBJ_ADD) o->unObjOper = VARN_OBJ_MODIFY;
        return true;
    });
}
#endif

#endif
