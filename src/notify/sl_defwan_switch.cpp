// The default-WAN switch, and the default-WAN change request (notification 154) that asks for it
// by connection name or by the words "DSL" and "Ethernet".
#include "sl_defwan_switch.h"

#include <string.h>

#include "sl_defwan.h"
#include "sl_defwan_events.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_notify_send.h"
#include "sl_nwcfg.h"
#include "sl_ripd.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr size_t kText = 128;
constexpr int kWanCountMax = 128;

// A side's delete and set, appended to the list in that order: "999" deletes "metric" and sets
// "defaultroute" "0", any other metric deletes "defaultroute" and sets "metric". False when the
// host did not take the delete whole.
bool addRouteOps(const char* psFunc, UciConfigList* pxList, const SlDefWANSide& s)
{
    UciConfigData* del = varn_addUCIConfigData(pxList);
    UciConfigData* set = varn_addUCIConfigData(pxList);
    if (del == nullptr || set == nullptr) return false;
    const bool plain = strcmp(s.psMetric, SL_NWCFG_NO_DEFROUTE) == 0;
    if (sl_uciDelEntryFor(psFunc, __LINE__, del, "network", s.psUCI, plain ? "metric" : "defaultroute") != 0)
        return false;
    UCI_VERIFY_SET(set, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(set, "section", s.psUCI, 1, kText, 1);
    if (plain)
        UCI_VERIFY_SET(set, "defaultroute", "0", 0, 2, 1);
    else
        UCI_VERIFY_SET(set, "metric", s.psMetric, 0, 10, 1);
    return true;
}

bool isEmpty(const char* s)
{
    return s == nullptr || s[0] == '\0';
}

// The value of a notification parameter by name into out (kText); a later node of the same name
// wins. False when a value cannot be copied (logged).
struct ParamReader {
    const char* fn;
    bool ok = true;
    void take(ParamList* p, const char* name, char (&out)[kText])
    {
        if (ok && strcmp(p->sParamName, name) == 0 && SL_COPY_AS(fn, out, sizeof out, p->sParamValue) != 0) ok = false;
    }
};

// The first object of a filtered read of Device.IP.Interface. whose psParam is psValue, into out
// (kText, "" when there is none). False when the list cannot be made.
bool firstIPObject(const char* psFunc, const char* psParam, const char* psValue, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    SlObjListGuard list(sl_newWorkList(psFunc, false));
    if (list.p == nullptr) return false;
    sl_dbReadFiltered(list.p, "Device.IP.Interface.", psParam, psValue);
    if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, 1, out) != 0) out[0] = '\0';
    return true;
}

// Replaces a word ("DSL", "Ethernet") by the entry's name: the new name first, else the old one.
bool resolveWord(const char* psFunc, const char* psEntry, const char* psWord, char (&sNew)[kText], char (&sOld)[kText])
{
    char* target = strcmp(sNew, psWord) == 0 ? sNew : strcmp(sOld, psWord) == 0 ? sOld : nullptr;
    if (target == nullptr) return true;
    if (SL_COPY_AS(psFunc, target, kText, psEntry) != 0) return false;
    SL_LOG_AS(SL_LOG_DEBUG, psFunc, "%s Default WAN %s is %s\n", target == sNew ? "New" : "Old", psWord, target);
    return true;
}

}  // namespace

extern "C" {

int sl_defWANSideComplete(const char* psFunc, const SlDefWANSide* pxSide)
{
    if (pxSide == nullptr) return 0;
    if (isEmpty(pxSide->psName) || isEmpty(pxSide->psUCI) || isEmpty(pxSide->psObjName)) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Connection [%s] section [%s] object [%s] not found; default WAN not changed\n",
                  pxSide->psName != nullptr ? pxSide->psName : "", pxSide->psUCI != nullptr ? pxSide->psUCI : "",
                  pxSide->psObjName != nullptr ? pxSide->psObjName : "");
        return 0;
    }
    return sl_checkSectionName(psFunc, pxSide->psUCI);
}

int sl_defWANSwitchUCI(const char* psFunc, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew)
{
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    if (!addRouteOps(psFunc, list.p, *pxOld) || !addRouteOps(psFunc, list.p, *pxNew)) return -1;
    UciConfigList* l = list.p;
    list.p = nullptr;  // released by the commit
    sl_uciCommitFor(psFunc, __LINE__, "network", l);
    return 0;
}

int sl_defWANSwitchAnnounce(const char* psFunc, SlData* pxSldata, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew)
{
    sl_sendDefWANChangeNotification(pxOld->psUCI, pxOld->psName, pxOld->psObjName, pxNew->psUCI, pxNew->psName,
                                    pxNew->psObjName);
    ripd_modifyIf(pxSldata, pxNew->psName);

    if (pxSldata->pxObjList == nullptr) {
        pxSldata->pxObjList = sl_newWorkList(psFunc, false);
        if (pxSldata->pxObjList == nullptr) return -1;
    }
    const struct {
        const char* obj;
        const char* flag;
    } flags[] = {{pxOld->psObjName, "false"}, {pxNew->psObjName, "true"}};
    for (const auto& f : flags) {
        ObjList* o = VARN_OBJECT_SET(pxSldata->pxObjList, f.obj, 0, VARN_OBJ_MODIFY);
        if (o == nullptr || VARN_PARAM_SET(o, "X_KOMBEX_COM_DefaultGateway", f.flag) == nullptr) {
            SL_LOG_AS(SL_LOG_CRITICAL, psFunc, "VARN_OBJECT_SET failed for %s\n", f.obj);
            return -1;
        }
    }
    return 0;
}

int sl_defWANSwitch(const char* psFunc, SlData* pxSldata, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew)
{
    if (!sl_defWANSideComplete(psFunc, pxOld) || !sl_defWANSideComplete(psFunc, pxNew)) return -1;
    if (sl_defWANSwitchUCI(psFunc, pxOld, pxNew) != 0) return -1;
    sl_defWANSwitchAnnounce(psFunc, pxSldata, pxOld, pxNew);
    return 0;
}

int32_t sl_handleDefWANChange(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    const char* const fn = __func__;
    char sNewDefWANName[kText] = {0};
    char sOldDefWANName[kText] = {0};
    ParamReader r{fn};
    sl_forEachParam(pxSldata->pxNotifyParams != nullptr ? &pxSldata->pxNotifyParams->xLink : nullptr,
                    [&](ParamList* p) {
                        r.take(p, "new_def_wan", sNewDefWANName);
                        r.take(p, "old_def_wan", sOldDefWANName);
                        return r.ok;
                    });
    if (!r.ok) return -1;

    {
        SlObjListGuard hw(sl_readWorkList(fn, "Device.X_KOMBEX_COM_NwHardware.", false));
        if (hw.p == nullptr) return -1;
        char count[kText] = {0};
        VARN_GET_VALUE(hw.p, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, count);
        const int n = sl_textToInt(count);
        if (n < 1 || n > kWanCountMax) {
            SL_DBG("Invalid value of WAN Connection NumberOfEntries [%d]\n", n);
            return 0;
        }
        // The first entry over ptm0 (eth1) stands for "DSL" ("Ethernet") as the new name, a later one
        // as the old name.
        bool ok = true;
        sl_forEachInstance(hw.p, SL_OBJ_WANCONN, n, [&](ObjList* o, uint32_t) {
            const char* name = sl_findParamValue(o, SL_WANCONN_NAME);
            if (name == nullptr) return true;
            if (strstr(name, "ptm0") != nullptr) ok = resolveWord(fn, name, "DSL", sNewDefWANName, sOldDefWANName);
            if (ok && strstr(name, "eth1") != nullptr)
                ok = resolveWord(fn, name, "Ethernet", sNewDefWANName, sOldDefWANName);
            return ok;
        });
        if (!ok) return -1;
    }

    // The request moves the default WAN off a plain connection, whatever the old one was.
    char sOldMetric[kText] = {0};
    const int32_t nOldMetric = sl_getWANMetric("");
    if (SL_FMT(sOldMetric, sizeof sOldMetric, "%d", nOldMetric) != 0) return -1;

    char sOldDefWANUCI[kText] = {0}, sNewDefWANUCI[kText] = {0};
    char entry[kText] = {0};
    sl_getUCISection(sOldDefWANName, 1, sOldDefWANUCI, entry);
    sl_getUCISection(sNewDefWANName, 1, sNewDefWANUCI, entry);

    // The database's default WAN is the one that gives up the flag, whatever "old_def_wan" names.
    char sOldDefWANObjName[kText], sNewDefWANObjName[kText];
    if (!firstIPObject(fn, "X_KOMBEX_COM_DefaultGateway", "true", sOldDefWANObjName)) return -1;
    if (!firstIPObject(fn, "Name", sNewDefWANName, sNewDefWANObjName)) return -1;

    const SlDefWANSide xOld{sOldDefWANUCI, sOldDefWANName, sOldDefWANObjName, sOldMetric};
    const SlDefWANSide xNew{sNewDefWANUCI, sNewDefWANName, sNewDefWANObjName, "0"};
    return sl_defWANSwitch(fn, pxSldata, &xOld, &xNew);
}

}  // extern "C"
