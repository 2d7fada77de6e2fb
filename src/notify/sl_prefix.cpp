// IPv6 prefixes delegated to or learnt by a connection: one IPv6Prefix object per prefix of its
// IP interface, added the first time and updated afterwards.
#include <string.h>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_ipaddr.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"
#include "sl_utils.h"

namespace {

constexpr size_t kText = 128;
// Device.IP.Interface.{i}.IPv6Prefix.{i}. and its Prefix.
constexpr uint16_t kObjIPv6Prefix = 52;
constexpr uint16_t kPrefixParam = 57;
// The length a prefix given without one gets.
constexpr int kDefaultLength = 64;

}  // namespace

extern "C" int sl_handleIPv6PrefixUpdate(SlData* pxSldata)
{
    static const char kFn[] = "sl_handleIPv6PrefixUpdate";
    if (pxSldata == nullptr) return -1;
    char ifname[kText] = "", prefix[kText] = "", origin[kText] = "", preferred[kText] = "", valid[kText] = "";
    const struct {
        const char* name;
        char* out;
    } fields[] = {{"conn_ifname", ifname},
                  {"prefix", prefix},
                  {"origin", origin},
                  {"PreferredLifetime", preferred},
                  {"ValidLifetime", valid}};
    int rc = 0;
    if (pxSldata->pxNotifyParams != nullptr)
        sl_forEachParam(&pxSldata->pxNotifyParams->xLink, [&](ParamList* p) {
            for (const auto& f : fields)
                if (strcmp(p->sParamName, f.name) == 0 && SL_FMT_AS(kFn, f.out, kText, "%s", p->sParamValue) != 0)
                    rc = -1;
            return rc == 0;
        });
    if (rc != 0) return -1;
    SL_DBG("sConnIfname:%s sPrefix:%s sOrigin:%s sPreferredLifetime:%s sValidLifetime:%s", ifname, prefix, origin,
           preferred, valid);

    // The reply is a list of its own, whatever the request held.
    ObjList* reply = sl_newWorkList(__func__);
    if (reply == nullptr) return -1;
    pxSldata->pxObjList = reply;

    char ifaceObj[kText] = "";
    {
        SlObjListGuard ifaces(sl_newWorkList(__func__));
        if (ifaces.p == nullptr) return -1;
        sl_dbReadFiltered(ifaces.p, "Device.IP.Interface.", "Name", SL_DB_ANY);
        // A prefix belongs to a named connection: an unnamed one matches no interface.
        if (ifname[0] != '\0')
            sl_forEachObj(ifaces.p, [&](ObjList* o) {
                if (o->unObjId != SL_OBJ_IP_IFACE) return true;
                const char* name = sl_findParamValue(o, SL_IPIF_NAME);
                if (name == nullptr) return true;
                SL_LOG_AS(SL_LOG_DEBUG, kFn, "sConnIfname:|%s| pxParam->sParamValue:|%s|", ifname, name);
                if (strcmp(name, ifname) != 0) return true;
                size_t len = strlen(o->sObjName);
                if (len > 0)
                    SL_FMT_AS(kFn, ifaceObj, sizeof ifaceObj, "%s%s", o->sObjName,
                              o->sObjName[len - 1] == '.' ? "" : ".");
                return false;
            });
    }
    if (ifaceObj[0] == '\0') {
        SL_ERR("conn_ifname:%s is not found in DB !!!!!", ifname);
        return -1;
    }
    SL_DBG("sIPInterfaceObjName:%s", ifaceObj);

    // The prefix is stored and searched in one form: a bare prefix is the /64 one, so that a
    // repeated bare prefix finds the object it made.
    char address[kText] = "";
    uint32_t length = 0;
    if (sl_validateIPv6Addr(prefix, address, &length) != 1) {
        SL_ERR("Invalid IPv6 prefix [%s]", prefix);
        return -1;
    }
    char stored[kText];
    if (length == 0) {
        if (SL_FMT(stored, sizeof stored, "%s/%d", address, kDefaultLength) != 0) return -1;
    } else {
        memcpy(stored, prefix, sizeof stored);
    }

    char table[kText];
    if (SL_FMT(table, sizeof table, "%sIPv6Prefix.", ifaceObj) != 0) return -1;
    SlObjListGuard known(sl_newWorkList(__func__));
    if (known.p == nullptr) return -1;
    sl_dbReadFiltered(known.p, table, "Prefix", SL_DB_ANY);
    const char* objName = table;
    uint32_t oper = VARN_OBJ_ADD;
    sl_forEachObj(known.p, [&](ObjList* o) {
        if (o->unObjId != kObjIPv6Prefix) return true;
        const char* value = sl_findParamValue(o, kPrefixParam);
        if (value == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, kFn, "sPrefix:|%s| pxParam->sParamValue:|%s|", stored, value);
        if (strcmp(value, stored) != 0) return true;
        objName = o->sObjName;
        oper = VARN_OBJ_MODIFY;
        return false;
    });
    SL_DBG("sIPv6PrefixObjName:%s nOper:%d", objName, (int)oper);
    ObjList* obj = VARN_OBJECT_SET(reply, objName, pxSldata->unSlId, oper);
    if (obj == nullptr) {
        SL_CRIT("VARN_OBJECT_SET failed for %s", objName);
        return -1;
    }
    const char* const values[][2] = {
        {"Prefix", stored}, {"Origin", origin}, {"PreferredLifetime", preferred}, {"ValidLifetime", valid}};
    for (const auto& v : values) {
        if (VARN_PARAM_SET(obj, v[0], v[1]) == nullptr) {
            SL_CRIT("VARN_PARAM_SET failed for %s", v[0]);
            return -1;
        }
    }
    return 0;
}
