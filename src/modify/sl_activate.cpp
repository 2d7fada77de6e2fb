// The ACTIVATE request of the TR-069 agent: the objects it changed earlier (and the host stored)
// are applied now. Modified objects rebuild the connections they concern, deleted ones leave the
// objects above them without a lower layer.
#include "sl_activate.h"
#include "sl_lan_modify.h"

#include <string.h>

#include "sl_defwan.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"

namespace {

constexpr uint32_t kText = 128;
constexpr const char* kDelReq = "sl_ProcessActivateDelReq";
constexpr const char* kModReq = "sl_ProcessActivateModReq";

// Several request objects of one name become one node holding all their parameters.
void addModified(ObjList* mod, ObjList* o)
{
    ObjList* node = nullptr;
    sl_forEachObj(mod, [&](ObjList* m) {
        if (strcmp(m->sObjName, o->sObjName) != 0) return true;
        node = m;
        return false;
    });
    if (node == nullptr) {
        if (varn_copyObjList(mod, 4, o) != 0) SL_LOG_AS(SL_LOG_ERROR, kDelReq, "Copy of %s failed", o->sObjName);
        return;
    }
    sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
        if (VARN_PARAM_SET(node, p->sParamName, p->sParamValue) == nullptr)
            SL_LOG_AS(SL_LOG_ERROR, kDelReq, "Copy of %s%s failed", o->sObjName, p->sParamName);
        return true;
    });
}

struct UpperKind {
    uint32_t objId;
    const char* label;  // as the "not found" line names it
};

// The kinds of object that may rest on a deleted one, in the order they are tried.
size_t upperKinds(uint32_t deletedId, const UpperKind*& kinds)
{
    static const UpperKind vlanIpPpp[] = {
        {SL_OBJ_VLAN_TERM, "VLANTermination"}, {SL_OBJ_IP_IFACE, "IP"}, {SL_OBJ_PPP_IFACE, "PPP"}};
    static const UpperKind ipPpp[] = {{SL_OBJ_IP_IFACE, "IP"}, {SL_OBJ_PPP_IFACE, "PPP"}};
    static const UpperKind ip[] = {{SL_OBJ_IP_IFACE, "IP"}};
    static const UpperKind vlan[] = {{SL_OBJ_VLAN_TERM, "VLANTermination"}};
    switch (deletedId) {
    case SL_OBJ_ETH_LINK: kinds = vlanIpPpp; return 3;
    case SL_OBJ_VLAN_TERM: kinds = ipPpp; return 2;
    case SL_OBJ_PPP_IFACE: kinds = ip; return 1;
    case SL_OBJ_BRIDGE_PORT: kinds = vlan; return 1;
    default: kinds = nullptr; return 0;
    }
}

// The first kind of object found above a deleted one is answered with an empty lower layer.
void unhook(SlData* sd, ObjList* deleted)
{
    const UpperKind* kinds = nullptr;
    const size_t n = upperKinds(deleted->unObjId, kinds);
    for (size_t i = 0; i < n; i++) {
        if (sl_checkForUpperLayer(&sd->pxObjList, deleted->sObjName, kinds[i].objId) == 0) return;
        SL_LOG_AS(SL_LOG_DEBUG, kDelReq, "No %s Object having %s as LowerLayer", kinds[i].label, deleted->sObjName);
    }
}

// A physical link's Name: the base interface of the WAN connections made on it. false when no
// list can be made.
bool linkName(ObjList* node, uint16_t nameParam, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    SlObjListGuard l(sl_newWorkList(kModReq, false));
    if (l.p == nullptr) return false;
    sl_dbReadFiltered(l.p, node->sObjName, "Name", SL_DB_ANY);
    VARN_GET_VALUE(l.p, static_cast<uint16_t>(node->unObjId), 0, nameParam, out);
    return true;
}

}  // namespace

extern "C" {

int sl_ProcessActivateDelReq(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    SlObjListGuard mod(VARN_CREATE_OBJ());
    SlObjListGuard del(VARN_CREATE_OBJ());
    if (mod.p == nullptr || del.p == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed");
        return -1;
    }
    sl_forEachObj(pxSldata->pxObjList, [&](ObjList* o) {
        if (o->unObjOper & VARN_OBJ_MODIFY)
            addModified(mod.p, o);
        else if ((o->unObjOper & VARN_OBJ_DELETE) && varn_copyObjList(del.p, 4, o) != 0)
            SL_LOG_AS(SL_LOG_ERROR, kDelReq, "Copy of %s failed", o->sObjName);
        return true;
    });

    // The single steps log their own failures; the activation goes on whatever they return.
    sl_ProcessActivateModReq(mod.p, pxSldata);
    sl_forEachObj(del.p, [&](ObjList* o) {
        unhook(pxSldata, o);
        return true;
    });
    return 0;
}

int sl_ProcessActivateModReq(ObjList* pxModList, SlData* pxSldata)
{
    SlObjListGuard hw(sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware.", false));
    if (hw.p == nullptr) return -1;
    char defWan[kText] = {0};
    int result = sl_getDefaultWANObjName(sizeof defWan, defWan);
    if (result == -1) SL_DBG("Default WAN IP Object Not found !!!!");

    sl_forEachObj(pxModList, [&](ObjList* o) {
        switch (o->unObjId) {
        case SL_OBJ_IP_IFACE:
        case SL_OBJ_PPP_IFACE: {
            char name[sizeof o->sObjName];
            memcpy(name, o->sObjName, sizeof name);
            result = sl_activateStateConnMod(pxSldata, hw.p, defWan, name, sizeof name,
                                             o->unObjId == SL_OBJ_PPP_IFACE ? SL_CONN_PPP : SL_CONN_IP);
            return true;
        }
        case SL_OBJ_ATM_LINK:
        case SL_OBJ_PTM_LINK: {
            char link[kText];
            if (!linkName(o, o->unObjId == SL_OBJ_ATM_LINK ? SL_ATM_NAME : SL_PTM_NAME, link)) {
                result = -1;
                return false;
            }
            if (link[0] == '\0') {
                SL_LOG_AS(SL_LOG_DEBUG, kModReq, "No physical interface present for %s", o->sObjName);
                return true;
            }
            SL_LOG_AS(SL_LOG_DEBUG, kModReq, "Trying to identify and modify WAN Connections on %s", link);
            result = sl_activateStateConnIdnetifyMod(pxSldata, link, defWan, hw.p);
            return true;
        }
        case SL_OBJ_ETH_LINK:
        case SL_OBJ_VLAN_TERM:
        case SL_OBJ_IPV4FWD:
        case SL_OBJ_BRIDGE_PORT:
        case SL_OBJ_IPV6FWD: {
            char wan[kText] = {0};
            uint32_t isPPP = 0;
            result = sl_getWANObjectName(o, wan, &isPPP);
            if (result != 0) {
                SL_LOG_AS(SL_LOG_ERROR, kModReq, "Mapping WAN Object Name not found for %s", o->sObjName);
                return true;
            }
            result = sl_activateStateConnMod(pxSldata, hw.p, defWan, wan, sizeof wan,
                                             isPPP ? SL_CONN_PPP : SL_CONN_IP);
            return true;
        }
        default: return true;
        }
    });
    return result;
}

int sl_getWANObjectName(ObjList* pxObj, char* psWANObjName, uint32_t* pbIsPPP)
{
    if (pxObj == nullptr || psWANObjName == nullptr || pbIsPPP == nullptr) return -1;
    int (*map)(const char*, char*) = nullptr;
    switch (pxObj->unObjId) {
    case SL_OBJ_VLAN_TERM: map = sl_getMapObjFromEthVLANTermination; break;
    case SL_OBJ_ETH_LINK: map = sl_getMapObjFromEthLink; break;
    case SL_OBJ_IPV4FWD: map = sl_getMapObjFromIPv4Forwarding; break;
    case SL_OBJ_BRIDGE_PORT: map = sl_getMapObjFromBridgePort; break;
    default: break;
    }
    // The output alone tells what was found.
    if (map != nullptr) {
        psWANObjName[0] = '\0';
        map(pxObj->sObjName, psWANObjName);
    }
    if (strncmp(psWANObjName, "Device.IP.Interface", 19) == 0) {
        *pbIsPPP = 0;
        return 0;
    }
    if (strncmp(psWANObjName, "Device.PPP.Interface", 20) == 0) {
        *pbIsPPP = 1;
        return 0;
    }
    SL_ERR("Unknown type of connection [IP/PPP]");
    return -1;
}

}  // extern "C"
