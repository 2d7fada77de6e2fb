// A VLAN on a LAN port: the VLAN interface is written first, then the request is answered with the
// stack above it (the termination completed, an Ethernet link, an IP interface with an empty
// address and the LAN connection entry).
#include <string.h>

#include "sl_bridge.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_reply.h"
#include "sl_utils.h"
#include "sl_wan_iface.h"

namespace {

constexpr size_t kText = 128;

// The error object of a VLAN that is not made, on the request's termination.
int refuse(SlData* sd, uint32_t n, int code, const char* param, const char* msg)
{
    char name[kText] = {0};
    sl_getObjName(sd->pxObjList, SL_OBJ_VLAN_TERM, n, name);
    return sl_refuseObject("sl_VLANAdd", sd, name, code, param, msg);
}

}  // namespace

extern "C" {

// Creates the VLAN interface for the dispatched termination, then extends the request's own list
// with the objects above it. A base that is not a LAN port, or a failed interface write, is
// answered with an error object on that termination.
int sl_VLANAdd(SlData* pxSldata)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    ObjList* list = pxSldata->pxObjList;
    // The position is taken before anything is appended. The same n later finds the termination's
    // name, so with several terminations in one request each call reads its own values.
    const uint32_t n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_VLAN_TERM);

    char base[kText] = {0};
    char vlanIdText[kText] = {0};
    char tpid[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_VLAN_TERM, n, SL_VLAN_LOWERLAYERS, base);
    VARN_GET_VALUE(list, SL_OBJ_VLAN_TERM, n, SL_VLAN_VLANID, vlanIdText);
    VARN_GET_VALUE(list, SL_OBJ_VLAN_TERM, n, SL_VLAN_TPID, tpid);
    const int vlanId = sl_textToInt(vlanIdText);
    // Only the exact text "34984" selects 802.1ad; any other value, an empty one included, gives
    // 802.1Q.
    const bool qinq = strcmp(tpid, "34984") == 0;
    const char* vlanType = qinq ? "8021ad" : "8021q";

    // The base names a device, sections and a LAN connection: only a LAN port of the inventory.
    if (!sl_checkIfName(__func__, base) || sl_isLANPort(base, nullptr) != 0) {
        SL_ERR("%s is not a LAN interface, VLAN not created", base);
        return refuse(pxSldata, n, SL_ERR_INVALID_VALUE, "LowerLayers", "Not a LAN interface");
    }

    char section[kText];
    char device[kText];
    // For base "eth0" and VLAN 100 the section is "eth0100", while the device is "eth0.100" for
    // 802.1Q and "eth0-100" for 802.1ad.
    if (SL_FMT(section, sizeof section, "%s%d", base, vlanId) != 0) return -1;
    // The VLAN interface writer drops every '-' from its section names.
    sl_remCharFromStr(section, '-');
    int rc = qinq ? SL_FMT(device, sizeof device, "%s-%d", base, vlanId)
                  : SL_FMT(device, sizeof device, "%s.%d", base, vlanId);
    if (rc != 0) return -1;

    rc = sl_addRemVLANInterface(base, vlanId, vlanType, 0, 0, 1, 1);
    // The writer's own code becomes the error code, and the empty parameter name puts it on the
    // whole object.
    if (rc != 0) return refuse(pxSldata, n, rc, "", "");

    // This has to run before the first append. Run later, it would turn the new link, IP
    // interface, address and LAN connection from ADD into MODIFY as well.
    sl_addsToModify(list);
    // One random number serves both aliases, so the link and the IP interface of one VLAN can be
    // matched: 77 gives "cpe-SL-EthernetLink-77" and "cpe-SL-IPInterface-77".
    const int rnd = sl_getRandNum();
    char linkAlias[kText], ipAlias[kText], text[256];
    if (SL_FMT(linkAlias, sizeof linkAlias, "cpe-SL-EthernetLink-%d", rnd) != 0) return -1;
    if (SL_FMT(ipAlias, sizeof ipAlias, "cpe-SL-IPInterface-%d", rnd) != 0) return -1;

    SlReply r(list, pxSldata->unSlId, __func__);
    bool failed = false;
    sl_forEachObj(list, [&](ObjList* o) {
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_VLAN_LOWERLAYERS) return true;
            char l1[kText] = {0};
            // The parameter still holds the base interface name here. It must be resolved to its
            // layer 1 object before the copy below overwrites it.
            sl_getL1ObjNameFromBaseIfName(p->sParamValue, l1);
            ObjList* link = r.add("Device.Ethernet.Link.", VARN_OBJ_ADD);
            SlReply::set(link, "Enable", "true");
            SlReply::set(link, "Alias", linkAlias);
            SlReply::set(link, "LowerLayers", l1);
            SlReply::set(link, "Name", device);
            if (SL_FMT_AS("sl_VLANAdd", text, sizeof text, "Device.Ethernet.Link.%s", linkAlias) != 0) {
                failed = true;
                return false;
            }
            // The termination now points to the new link by the alias just set on it, and no
            // longer to the port.
            memcpy(p->sParamValue, text, strlen(text) + 1);
            return r.ok;
        });
        // The inner return ends only the parameter walk, so the same failures are tested again
        // here to end the object walk.
        return r.ok && !failed;
    });
    if (!r.ok || failed) return -1;

    char termObj[kText] = {0};
    sl_getObjName(list, SL_OBJ_VLAN_TERM, n, termObj);
    ObjList* ip = r.add("Device.IP.Interface.", VARN_OBJ_ADD);
    SlReply::set(ip, "Name", device);
    SlReply::set(ip, "Alias", ipAlias);
    SlReply::set(ip, "Enable", "true");
    SlReply::set(ip, "LowerLayers", termObj);
    SlReply::set(ip, "X_KOMBEX_COM_UpStream", "false");

    // The path carries the alias given to the IP interface above, which ties the address to that
    // new interface.
    if (SL_FMT(text, sizeof text, "Device.IP.Interface.%s.IPv4Address", ipAlias) != 0) return -1;
    ObjList* addr = r.add(text, VARN_OBJ_ADD);
    SlReply::set(addr, "Enable", "true");
    SlReply::set(addr, "IPAddress", "0.0.0.0");
    SlReply::set(addr, "SubnetMask", "0.0.0.0");
    SlReply::set(addr, "X_KOMBEX_COM_Description", "LAN-VLAN, Proto: Static");
    // One test covers both appends: after a failed one, add returns null without trying again and
    // set ignores a null object.
    if (!r.ok) return -1;

    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_VLAN_TERM) return true;
        SlReply::set(o, "Name", device);
        SlReply::set(o, "Enable", "true");
        SlReply::set(o, "X_KOMBEX_COM_UpStream", "false");
        // The TPID is written even when the request had none, so an empty one comes back as
        // "33024".
        SlReply::set(o, "TPID", qinq ? "34984" : "33024");
        return true;
    });

    // section is the name built before the write, with each '-' removed, so that the LAN
    // connection entry names the section the interface writer used.
    sl_addLanConnection(r, device, section, base);
    return r.ok ? 0 : -1;
}

}  // extern "C"
