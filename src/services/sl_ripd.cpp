// RIP: ripd.conf from the RIP settings and the default WAN's interface.
#include "sl_ripd.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "mirel.h"
#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_path.h"
#include "sl_utils.h"

namespace {

// Writes ripd.conf afresh from the RIP settings and signals quagga to reload it. There are two
// ways in: ripd_modify merges a request over the stored settings, and ripd_modifyIf takes the
// stored settings with a WAN interface name given by its caller. Both end in writeRipd, which lays
// out the file. ripd_modifyIf also records the new interface name in the request's object list
// once the file is written.
const char* const kRipdConf = "/etc/quagga/ripd.conf";
const char* const kRipPath = "Device.Routing.RIP.";
// Without a final dot, since it is compared with the object names found in the list that was read;
// kWanSettingObj, with the dot, is the path used to set the object.
const char* const kWanSetting = "Device.Routing.RIP.InterfaceSetting.2";
const char* const kWanSettingObj = "Device.Routing.RIP.InterfaceSetting.2.";
const char* const kLanIfName = "br-lan";
// Passed as the default for an empty or unknown mode text in ripd_modifyIf, so that modeLines
// writes neither a send nor a receive line.
const uint32_t kNoMode = 0xFFFFFFFFu;

// Unknown text yields the caller's default. ripd_modify passes the mode it holds so far, so a
// stored "Both" survives a request with an unknown word.
uint32_t modeOf(const char* text, uint32_t unDefault)
{
    if (strcmp(text, "Send") == 0) return RIPD_MODE_SEND;
    if (strcmp(text, "Receive") == 0) return RIPD_MODE_RECEIVE;
    if (strcmp(text, "Both") == 0) return RIPD_MODE_BOTH;
    return unDefault;
}

uint8_t ripOn(const char* text) { return strcmp(text, "true") == 0 ? 1 : 0; }

void modeLines(FILE* f, uint32_t eMode)
{
    // RIPD_MODE_BOTH satisfies both tests and gives two lines; the other two modes give one each.
    if (eMode == RIPD_MODE_BOTH || eMode == RIPD_MODE_RECEIVE) fputs("ip rip receive version 2\n", f);
    if (eMode == RIPD_MODE_BOTH || eMode == RIPD_MODE_SEND) fputs("ip rip send version 2\n", f);
}

// An interface takes part only under a name that passes the interface-name rule, so that no
// value can add a line; an empty name is simply no interface.
bool usable(const char* psFunc, const char* psName)
{
    return psName[0] != '\0' && sl_checkIfName(psFunc, psName) != 0;
}

// The whole file; false when it could not be written. With RIP off it holds only the interface
// blocks, since ripd refuses "version" and "network" outside "router rip".
bool writeRipd(const char* psFunc, FILE* f, const char* psLan, const char* psWan, bool bOn, uint32_t eMode)
{
    const bool bLan = usable(psFunc, psLan);
    const bool bWan = usable(psFunc, psWan);
    // With RIP on, mode Send, LAN "br-lan" and WAN "eth1", the file has a block for br-lan with
    // its send line, then "router rip", "version 2" and both network lines, and last a block for
    // eth1. A name that is not usable loses both its block and its network line.
    if (bLan) {
        fprintf(f, "interface %s\n", psLan);
        modeLines(f, eMode);
    }
    fputs("!\n", f);
    if (bOn) {
        fputs("router rip\n", f);
        fputs("version 2\n", f);
        if (bLan) fprintf(f, "network %s\n", psLan);
        if (bWan) fprintf(f, "network %s\n", psWan);
    }
    fputs("!\n", f);
    if (bWan) {
        fprintf(f, "interface %s\n", psWan);
        modeLines(f, eMode);
    }
    // The error flag has to be read before fclose, which ends the stream. fclose can fail too when
    // it flushes the last data, so both results count, and the file is closed in either case.
    const bool bWritten = ferror(f) == 0;
    return fclose(f) == 0 && bWritten;
}

FILE* openConf()
{
    char sPath[PATH_MAX];
    // Opening with "w" empties the old file at once, so the callers gather and check their values
    // before they get here.
    return sl_sysPath(sPath, sizeof sPath, kRipdConf) == 0 ? fopen(sPath, "w") : nullptr;
}

bool touchesRip(ObjList* pxList)
{
    // An interface-setting object alone is enough to have the file written again.
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o))
        if (o->unObjId == SL_OBJ_RIP || o->unObjId == SL_OBJ_RIP_IFSET) return true;
    return false;
}

}  // namespace

extern "C" {

int32_t ripd_modify(SlData* pxSldata)
{
    SL_DBG("In ripd_modify function\n");
    RipdIfNames xNames;
    memset(&xNames, 0, sizeof xNames);
    RipdConf xConf;
    memset(&xConf, 0, sizeof xConf);
    // The mode used when neither the database nor the request holds a known one.
    xConf.eMode = RIPD_MODE_SEND;
    if (SL_FMT(xNames.sLanIfName, sizeof xNames.sLanIfName, "%s", kLanIfName) != 0) return -1;
    if (pxSldata == nullptr) return -1;
    // Most requests do not touch RIP: they read nothing and write nothing.
    if (!touchesRip(pxSldata->pxObjList)) return 0;

    // The guard deletes the list on every return below, early ones included.
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    if (sl_dbReadObject(list.p, kRipPath) != 0) {
        SL_ERR("GETVALUE_FROM_DB failed: ObjName [Device.Routing.RIP.]\n");
        return -1;
    }
    // The stored settings first, the request's values over them: a request that changes only the
    // mode keeps RIP on.
    for (ObjList* o = sl_cfgFirstObj(list.p); o != nullptr; o = sl_cfgNextObj(list.p, o)) {
        for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
            if (o->unObjId == SL_OBJ_RIP) {
                if (p->unParamId == SL_RIP_ENABLE) xConf.bEnable = ripOn(p->sParamValue);
                if (p->unParamId == SL_RIP_MODE) xConf.eMode = modeOf(p->sParamValue, xConf.eMode);
                if (p->unParamId == SL_RIP_NUMBER) xConf.nNumber = sl_textToInt(p->sParamValue);
            }
            // Of the interface settings, only number 2 supplies the WAN name. A name too long for
            // the field gives -1 while the old file is still intact.
            if (o->unObjId == SL_OBJ_RIP_IFSET && p->unParamId == SL_RIPIF_INTERFACE &&
                strcmp(o->sObjName, kWanSetting) == 0 &&
                SL_FMT(xNames.sWanIfName, sizeof xNames.sWanIfName, "%s", p->sParamValue) != 0)
                return -1;
        }
    }
    // Parameters missing from the request leave the stored value alone. With "true" and "Both"
    // stored and a request holding only mode "Send", RIP stays on and each interface gets just the
    // send line.
    for (ObjList* o = sl_cfgFirstObj(pxSldata->pxObjList); o != nullptr; o = sl_cfgNextObj(pxSldata->pxObjList, o)) {
        if (o->unObjId != SL_OBJ_RIP) continue;
        for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
            if (p->unParamId == SL_RIP_MODE) xConf.eMode = modeOf(p->sParamValue, xConf.eMode);
            if (p->unParamId == SL_RIP_NUMBER) xConf.nNumber = sl_textToInt(p->sParamValue);
            if (p->unParamId == SL_RIP_ENABLE) xConf.bEnable = ripOn(p->sParamValue);
        }
    }
    return ripd_writeConf(&xNames, &xConf);
}

int32_t ripd_writeConf(RipdIfNames* pxNames, RipdConf* pxConf)
{
    SL_DBG("RIPD modify from web: Writing to RIPD Configuration File - %s\n", kRipdConf);
    if (pxNames == nullptr || pxConf == nullptr) return -1;
    FILE* f = openConf();
    if (f == nullptr) {
        SL_ERR("RIPD Modify : Error opening %s file \n", kRipdConf);
        return -1;
    }
    // The names come in a caller's structure and are printed with %s, so a last byte of zero is
    // forced in case a field was filled to its end.
    pxNames->sLanIfName[sizeof pxNames->sLanIfName - 1] = '\0';
    pxNames->sWanIfName[sizeof pxNames->sWanIfName - 1] = '\0';
    if (!writeRipd(__func__, f, pxNames->sLanIfName, pxNames->sWanIfName, pxConf->bEnable != 0, pxConf->eMode)) {
        SL_ERR("RIPD Modify : Error writing %s file \n", kRipdConf);
        return -1;
    }
    // Signal 1 is SIGHUP. It is sent only after the file is closed, so that the reload sees it
    // complete.
    mirel_killAll("quagga", 1);
    return 0;
}

int32_t ripd_modifyIf(SlData* pxSldata, const char* psWanIfName)
{
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    if (psWanIfName == nullptr) psWanIfName = "";
    // Stays -1 unless the file was written and the new name was then recorded.
    int32_t nResult = -1;
    RipdIfNames xNames;
    memset(&xNames, 0, sizeof xNames);
    if (sl_dbReadObject(list.p, kRipPath) != 0) {
        SL_ERR("GETVALUE_FROM_DB failed: ObjName [Device.Routing.RIP.]\n");
    } else {
        // Both buffers start empty, and empty text means RIP off and kNoMode.
        char sEnable[128] = {0};
        char sMode[128] = {0};
        VARN_GET_VALUE(list.p, SL_OBJ_RIP, 0, SL_RIP_ENABLE, sEnable);
        VARN_GET_VALUE(list.p, SL_OBJ_RIP, 0, SL_RIP_MODE, sMode);
        // The list is no longer needed once the two values are copied. release() takes it from the
        // guard, which would otherwise delete it a second time.
        varn_delObj(list.release(), 4, 3);
        SL_DBG("RIPD change in WAN notification: Writing to RIPD Configuration File 1- %s\n", kRipdConf);
        FILE* f = nullptr;
        if (SL_FMT(xNames.sLanIfName, sizeof xNames.sLanIfName, "%s", kLanIfName) == 0 &&
            SL_FMT(xNames.sWanIfName, sizeof xNames.sWanIfName, "%s", psWanIfName) == 0) {
            f = openConf();
            if (f == nullptr) SL_ERR("RIPD init : Error opening %s file \n", kRipdConf);
        }
        if (f != nullptr) {
            if (writeRipd(__func__, f, xNames.sLanIfName, xNames.sWanIfName, ripOn(sEnable) != 0,
                          modeOf(sMode, kNoMode)))
                nResult = ripd_updateParamValueinDB(pxSldata, psWanIfName);
            else
                SL_ERR("RIPD init : Error writing %s file \n", kRipdConf);
        }
    }
    // Stands outside the branches, so quagga gets its SIGHUP even when the read or the write
    // failed; ripd_writeConf signals only on success.
    mirel_killAll("quagga", 1);
    SL_DBG("RIPD change in WAN notification: Quagga SIGHUP Complete..!! \n");
    return nResult;
}

int32_t ripd_updateParamValueinDB(SlData* pxSldata, const char* psWanIfName)
{
    if (psWanIfName == nullptr) psWanIfName = "";
    SL_DBG("Add object to DB : ObjName [%s] Name : [%s] Value : [%s]\n", kWanSettingObj, "Interface", psWanIfName);
    if (pxSldata == nullptr) return -1;
    // A list made here stays with the request, which carries the change onward; this function
    // itself writes nothing to the database.
    if (pxSldata->pxObjList == nullptr) pxSldata->pxObjList = VARN_CREATE_OBJ();
    ObjList* o = pxSldata->pxObjList != nullptr
                     ? VARN_OBJECT_SET(pxSldata->pxObjList, kWanSettingObj, pxSldata->unSlId, VARN_OBJ_MODIFY)
                     : nullptr;
    if (o == nullptr) {
        SL_ERR("Updating Objlist failed: ObjName [Device.Routing.RIP.InterfaceSetting.2.] \n");
        return -1;
    }
    ParamList* p = VARN_PARAM_SET(o, "Interface", psWanIfName);
    // VARN_PARAM_SET is given only the name and the value, so the numeric id, by which ripd_modify
    // finds this parameter, is filled in here.
    if (p != nullptr) p->unParamId = SL_RIPIF_INTERFACE;
    return 0;
}

}  // extern "C"
