// The WAN add. Everything that can refuse the connection is asked first, from the request and the
// database alone; only then are the interfaces created, the old default WAN demoted, the protocol
// section written, the connection announced and the reply completed.
#include "sl_wanadd.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "dolv.h"
#include "mirel.h"
#include "sl_atm.h"
#include "sl_config_ip.h"
#include "sl_config_ppp.h"
#include "sl_config_read.h"
#include "sl_conninfo.h"
#include "sl_defroute.h"
#include "sl_defwan.h"
#include "sl_errreply.h"
#include "sl_reply.h"
#include "sl_format.h"
#include "sl_gateway.h"
#include "sl_ids.h"
#include "sl_lan_iface.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_services.h"
#include "sl_ripd.h"
#include "sl_naming.h"
#include "sl_notify_record.h"
#include "sl_notify_send.h"
#include "sl_nwcfg.h"
#include "sl_proto.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"
#include "sl_vendor.h"
#include "sl_wan_iface.h"
#include "sl_wan_common.h"

namespace {

// Log lines of the steps belong to the WAN add.
constexpr const char* kFn = "sl_WANAdd";
// firstName and readOne take a reference to an array of exactly this size, and several steps copy
// one such buffer over another whole with memcpy, so the text fields that meet there have to keep
// one common size.
constexpr size_t kText = 128;
constexpr uint32_t kWalkCheckEnable = 1;
constexpr uint32_t kFlag400 = 0x400;
constexpr uint32_t kIdStaticRoute = 91;  // NOTIFY_STATIC_ROUTE

// Error codes of the address-type rules.
constexpr int kErrBridgedExists = -253;
// PPPoE is refused only where the recorded connection on the same device is Bridged. Beside a
// recorded PPPoE, Static or DHCP connection it is let through.
constexpr int kErrPPPoEOnBridged = -254;
// Static or DHCP was asked for on a device that already carries a Static, DHCP or Bridged
// connection.
constexpr int kErrIPExists = -255;
// An IPoA or PPPoA link already serves as the lower layer of another object, so a second
// connection on it is refused.
constexpr int kErrMultipleOnATM = -248;

// "1" has to match exactly, while "true" matches in any case: "TRUE" counts as set, "01" and "yes"
// do not.
bool isTrueText(const char* v) { return strcmp(v, "1") == 0 || strcasecmp(v, "true") == 0; }

// Everything one call works with.
struct WanAdd {
    // The request list and the hardware inventory are only borrowed here. The inventory belongs
    // either to the caller or to a guard in sl_WANAdd, and both outlive the steps that use it.
    SlData* sd = nullptr;
    ObjList* vendor = nullptr;
    uint32_t flags = 0;
    char mapping[kText] = {0};
    // Chosen by sl_nextUCISection, but not final until checkATM has run, which puts "ipoa_" before
    // it for an IPoA link. Names derived from the section must be built after that.
    char section[kText] = {0};
    // First set by readKind from the request, then replaced by "PPPoA" in checkATM when the ATM
    // link says so. Every later choice of protocol goes by this text through is().
    char addrType[kText] = {0};
    char lowerLayer[kText] = {0};

    // What lies below the connection.
    char l1[kText] = {0};
    uint8_t linkEn = 0;
    uint8_t vlan = 0;
    int32_t vlanId = -1;
    char vlanType[kText] = {0};
    uint8_t macvlan = 0;
    char base[kText] = {0};  // becomes the VLAN device once the interfaces exist
    uint8_t clone = 0;
    char mac[32] = {0};
    char l1Iface[kText] = {0};  // the base interface as the walk found it
    char connMode[kText] = {0};
    char linkType[kText] = {0};
    bool atmInRequest = false;
    // Filled only when the connection sits on an ATM link that the request does not carry itself.
    // It has to live as long as the call, because writeProtocol reads the ATM settings of a PPPoA
    // connection from it after the checks are over.
    SlObjListGuard atmLink{nullptr};

    // Default WAN.
    bool ipv6 = false;
    bool defRequested = false;
    bool oldFound = false;
    char oldObj[kText] = {0};
    char oldName[kText] = {0};
    // Left empty when there is no old default or when it has no UCI section; sl_WANAdd tells the
    // two apart by oldFound.
    char oldSection[kText] = {0};
    char oldEntry[kText] = {0};
    char oldMetric[10] = {0};

    // A bridged connection's bridge.
    char bridgeObj[kText] = {0};
    char bridgeName[kText] = {0};
    char bridgeMembers[kText] = {0};

    // Filled in two stages: checkValues stores the static addresses, gateway and DNS servers, and
    // writeProtocol adds the metric and interface name before writing. Clearing it in between
    // would lose the values already checked.
    NwCfg cfg{};
    // Stays empty for a PPPoA link, for which sl_createWANIface is not called.
    char iface[kText] = {0};     // the created WAN interface
    // Made from the section for PPP and taken from ifNew for the rest. Section "wan3" gives
    // "pppoe-wan3" for PPPoE and "pppoa-wan3" for PPPoA.
    char newIfname[256] = {0};   // the name the connection runs under
    // The section and interface name that newNames derives for the types other than PPPoE and
    // PPPoA; both stay empty for those two.
    char secNew[kText] = {0};
    char ifNew[kText] = {0};

    bool is(const char* type) const { return strcmp(addrType, type) == 0; }
    bool pppoaLink() const { return strcmp(linkType, "PPPoA") == 0; }
};

// The name of the first object of an id in the list, "" when there is none.
void firstName(ObjList* list, uint32_t id, char (&out)[kText])
{
    memset(out, 0, sizeof out);
    if (sl_getObjName(list, id, 1, out) != 0) out[0] = '\0';
}

// Builds the error object that goes back with the request. The checks return the result as their
// own, and sl_WANAdd stops at the first non-zero one. The results of formatting the two texts are
// not looked at, so the code is reported even if a text could not be copied properly.
int refuse(WanAdd& w, const char* objName, int code, const char* param = "", const char* msg = "")
{
    SlErrInfo err;
    memset(&err, 0, sizeof err);
    err.nErrCode = code;
    SL_FMT_AS(kFn, err.sErrParam, sizeof err.sErrParam, "%s", param);
    SL_FMT_AS(kFn, err.sErrMsg, sizeof err.sErrMsg, "%s", msg);
    return sl_WANPrepareErrorObj(w.sd, objName, &err);
}

// The error is attached to the IP interface named in the request; with none there the object name
// is empty.
int refuseOnIPIface(WanAdd& w, int code)
{
    char name[kText];
    firstName(w.sd->pxObjList, SL_OBJ_IP_IFACE, name);
    return refuse(w, name, code);
}

int refuseOnWANGroup(WanAdd& w, int code)
{
    char name[kText];
    firstName(w.sd->pxObjList, SL_OBJ_WANGROUP, name);
    return refuse(w, name, code);
}

// Looks for the first instance only, which is enough to tell whether the request carries such an
// object at all.
bool holdsObj(ObjList* list, uint32_t id) { return sl_findObjByInstance(list, id, 1) != nullptr; }

// A filtered database read of one parameter of the object at path, into out (128); false when
// no list can be made.
bool readOne(const char* path, const char* param, uint16_t objId, uint16_t paramId, char (&out)[kText])
{
    return sl_readDbValue(kFn, path, param, objId, paramId, out);
}

// ---- checks: nothing is written, taken or sent before they all passed ----

int readKind(WanAdd& w)
{
    // The path below the IP interface decides which reader names the type:
    // "Device.PPP.Interface.1." goes to sl_getPppProto, while "Device.Ethernet.Link.2." goes to
    // sl_getIPv4Proto. The comparison leaves out the terminating zero of the prefix, so any
    // instance number may follow.
    ObjList* list = w.sd->pxObjList;
    VARN_GET_VALUE(list, SL_OBJ_IP_IFACE, 0, SL_IPIF_LOWERLAYERS, w.lowerLayer);
    static const char kPPP[] = "Device.PPP.Interface.";
    if (strncmp(w.lowerLayer, kPPP, sizeof kPPP - 1) == 0) {
        if (sl_getPppProto(list, 0, w.addrType) != 0) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Unknown PPP Addressing Type !!!!");
            return -1;
        }
    } else if (sl_getIPv4Proto(list, w.addrType) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Unknown IPv4 Addressing Type !!!!");
        return -1;
    }
    return 0;
}

int checkLowerLayers(WanAdd& w)
{
    ObjList* list = w.sd->pxObjList;
    w.atmInRequest = holdsObj(list, SL_OBJ_ATM_LINK);
    // The walk creates the interface of an ATM link the request adds: its QoS values are checked
    // before that, so that a refusal leaves the configuration as it was.
    if (w.atmInRequest) {
        char param[256] = {0};
        char msg[256] = {0};
        if (sl_validateATMQoSParams(list, 1, param, sizeof param, msg, sizeof msg) != 0)
            return refuse(w, "Device.ATM.Link.QoS", SL_ERR_INVALID_VALUE, param, msg);
    }
    // The walk down from lowerLayer fills in what the later steps rest on: the lowest object, the
    // link state, the VLAN and macvlan settings, the base interface and the MAC address. Its
    // non-zero result is handed to the caller unchanged.
    int rc = sl_getConnInfoFromPravexConfig(list, w.flags, w.lowerLayer, w.vendor, kWalkCheckEnable, w.l1, &w.linkEn,
                                            &w.vlan, &w.vlanId, w.vlanType, &w.macvlan, w.base, &w.clone, w.mac);
    if (rc != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "sl_getConnInfoFromPravexConfig() returned failure, skipping addition of New WAN %s",
                  w.section);
        return rc;
    }
    // Kept apart from base because sl_createWANIface may change that one. With VLAN 100 on eth0,
    // names must still be built from "eth0"; built from a base that has become "eth0.100" they
    // would carry the tag twice.
    if (SL_FMT_AS(kFn, w.l1Iface, sizeof w.l1Iface, "%s", w.base) != 0) return -1;
    // The mode is only information for the reply, so failing to find it leaves it blank and does
    // not refuse the connection.
    if (sl_getGrModeFromBaseIfname(w.vendor, w.l1Iface, "WAN", w.connMode) != 0) w.connMode[0] = '\0';

    // 802.1Q reserves the ids 0 and 4095, so 1 and 4094 are the outermost values that pass. The
    // range is checked only when the walk reported a VLAN.
    if (w.vlan && (w.vlanId < 1 || w.vlanId > 4094)) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid VLAN Id !!! <<< Rejecting WAN Creation request >>> ");
        return -1;
    }
    char msg[256] = {0};
    if (sl_validateVLANType(w.vlanId, w.l1Iface, w.vlanType, sizeof msg, msg) != 0)
        return refuse(w, "Device.Ethernet.VLANTermination", SL_ERR_INVALID_VALUE, "TPID", msg);
    return 0;
}

int checkATM(WanAdd& w)
{
    ObjList* list = w.sd->pxObjList;
    // For a lower layer that is not ATM the link type stays empty, so both the IPoA and the PPPoA
    // tests below fail and the request passes through unchanged.
    if (sl_isATMWAN(w.l1) == 1) {
        if (w.atmInRequest) {
            VARN_GET_VALUE(list, SL_OBJ_ATM_LINK, 1, SL_ATM_LINKTYPE, w.linkType);
        } else {
            // The link exists already, so its type comes from the database, read at the path the
            // walk found. The list is kept in the shared state for writeProtocol.
            w.atmLink.p = VARN_CREATE_OBJ();
            if (w.atmLink.p == nullptr) {
                SL_LOG_AS(SL_LOG_ERROR, kFn, "VARN_CREATE_OBJ() Failed");
                return -1;
            }
            sl_dbReadObject(w.atmLink.p, w.l1);
            VARN_GET_VALUE(w.atmLink.p, SL_OBJ_ATM_LINK, 1, SL_ATM_LINKTYPE, w.linkType);
        }
    }
    const bool ipoa = strcmp(w.linkType, "IPoA") == 0;
    if (ipoa || w.pppoaLink()) {
        if (w.vlan) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "VLAN is not allowed for IPOA Linktype/PPPoA Connection !!! Rejecting Connection");
            return refuseOnIPIface(w, SL_ERR_VLAN_NOT_ALLOWED);
        }
        // Despite the name, zero means that the link is free and -1 that something already uses
        // it.
        if (sl_isFirstConn(w.l1) != 0) return refuseOnIPIface(w, kErrMultipleOnATM);
        if (ipoa) {
            char s[kText];
            // Section "wan3" becomes "ipoa_wan3". The text goes through a second buffer because
            // the section is both source and target of the formatting.
            if (SL_FMT_AS(kFn, s, sizeof s, "ipoa_%s", w.section) != 0) return -1;
            memcpy(w.section, s, sizeof s);
        }
        // With the flag cleared, checkDevice looks at the base interface itself and
        // sl_createWANIface is asked for no macvlan on top of an IPoA link.
        w.macvlan = 0;
    }
    // Interface creation goes by the link type, but writing the protocol and naming the connection
    // go by the address type. The two must agree, so the link type overrides whatever readKind
    // found.
    if (w.pppoaLink() && SL_FMT_AS(kFn, w.addrType, sizeof w.addrType, "%s", "PPPoA") != 0) return -1;
    return 0;
}

int checkDevice(WanAdd& w)
{
    // The conflict check needs the name the connection would run on. Base eth0 gives "eth0"
    // without a VLAN, "eth0.100" for an 8021q VLAN 100 and "eth0-100" for another VLAN type.
    // sl_validateRequest compares it exactly with the recorded interface names, so the separators
    // matter. A macvlan connection skips this check.
    if (!w.macvlan) {
        char device[kText];
        int rc = !w.vlan ? SL_FMT_AS(kFn, device, sizeof device, "%s", w.l1Iface)
                 : strcmp(w.vlanType, "8021q") == 0
                     ? SL_FMT_AS(kFn, device, sizeof device, "%s.%d", w.l1Iface, w.vlanId)
                     : SL_FMT_AS(kFn, device, sizeof device, "%s-%d", w.l1Iface, w.vlanId);
        if (rc != 0) return -1;
        rc = sl_validateRequest(w.addrType, w.vendor, device);
        if (rc != 0) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "WAN Connection creation request is rejected");
            return refuseOnWANGroup(w, rc);
        }
    }
    if (!w.pppoaLink() && w.vlan) {
        // dolv_validateVLAN takes the id by address and can hand one back, as addDummyVLAN relies
        // on. A copy keeps the requested id unchanged for the steps that follow.
        int32_t id = w.vlanId;
        if (dolv_validateVLAN(w.l1Iface, &id) == -1) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "VLAN %d cannot be used in this system", w.vlanId);
            return -1;
        }
    }
    return 0;
}

// The values a writer would refuse are read before anything is written.
int checkValues(WanAdd& w)
{
    // Must run after checkATM, since only then is the address type final. For Static the values
    // stay in the shared configuration and writeProtocol does not read them again; only a result
    // of -1 from the IPv4 and DNS readers refuses the request.
    ObjList* list = w.sd->pxObjList;
    if (w.is("Static")) {
        if (sl_getConfigStatic(list, SL_OBJ_IPV4ADDR, 1, &w.cfg) == -1) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid IPv4 IP Address/SubnetMask");
            return -1;
        }
        if (sl_getConfigGwIp(list, SL_OBJ_IPV4FWD, 1, &w.cfg) == -1) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid IPv4 Gateway IP Address");
            return -1;
        }
        if (sl_getConfigStaticDns(list, SL_OBJ_DNS_SERVER, &w.cfg) == -1) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "Invalid DNS Address");
            return -1;
        }
        sl_getConfigIPv6Static(list, SL_OBJ_IPV6ADDR, 1, &w.cfg);
        sl_getConfigGwIpv6IP(list, SL_OBJ_IPV6FWD, 1, &w.cfg);
    }
    if (w.is("Bridged")) {
        // The bridge is found from its port: "Device.Bridging.Bridge.2.Port.1." cut at "Port"
        // leaves "Device.Bridging.Bridge.2.". Its name is read here because joinBridge needs it
        // and a failure there would come after the interfaces were created.
        char port[kText];
        firstName(list, SL_OBJ_BRIDGE_PORT, port);
        memcpy(w.bridgeObj, port, sizeof port);
        if (char* at = strstr(w.bridgeObj, "Port"))
            *at = '\0';
        else
            SL_LOG_AS(SL_LOG_DEBUG, kFn, "Bridge Port Object Name without Port: %s", w.bridgeObj);
        if (!readOne(w.bridgeObj, "X_KOMBEX_COM_Name", SL_OBJ_BRIDGE, SL_BRIDGE_NAME, w.bridgeName)) return -1;
    }
    return 0;
}

// Whether the request asks for the default route, and who holds it now.
int readDefaultWAN(WanAdd& w)
{
    // Returning true from these callbacks means "go on", so every IP interface of the request is
    // looked at and a single true value is enough to set a flag.
    sl_forEachObj(w.sd->pxObjList, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId == SL_IPIF_IPV6ENABLE && isTrueText(p->sParamValue)) w.ipv6 = true;
            if (p->unParamId == SL_IPIF_DEFAULTGW && isTrueText(p->sParamValue)) w.defRequested = true;
            return true;
        });
        return true;
    });
    if (!w.defRequested) return 0;
    // A default that could not be read is not "none": the new one would be a second default.
    const int32_t found = sl_findDefaultWANObjName(sizeof w.oldObj, w.oldObj);
    if (found < 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Default WAN could not be read; connection not added");
        return -1;
    }
    // A positive result means that there is no default WAN at present. oldFound stays false, so
    // nothing is demoted and the new connection becomes the first default.
    if (found != 0) {
        w.oldObj[0] = '\0';
        return 0;
    }
    w.oldFound = true;
    if (!sl_readDbValue(kFn, w.oldObj, "Name", SL_OBJ_IP_IFACE, SL_IPIF_NAME, w.oldName, true)) return -1;
    // A negative result refuses the add. A positive one means that the old default has no section:
    // the name is emptied, and sl_WANAdd then logs this and leaves its route options alone.
    const int section = sl_findUCISection(w.oldName, 1, w.oldSection, w.oldEntry);
    if (section < 0) return -1;
    if (section != 0) w.oldSection[0] = '\0';
    char path[256];
    // The metric the old default falls back to is derived from the description of its first IPv4
    // address, the text completeReply composes when a WAN is added. It is worked out now, so that
    // demoting the old default later needs no database read that could fail.
    if (SL_FMT_AS(kFn, path, sizeof path, "%sIPv4Address.1.", w.oldObj) != 0) return -1;
    char desc[kText];
    {
        SlObjListGuard db(VARN_CREATE_OBJ());
        if (db.p == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, kFn, "VARN_CREATE_OBJ() Failed");
            return -1;
        }
        memset(desc, 0, sizeof desc);
        sl_dbReadFiltered(db.p, path, "X_KOMBEX_COM_Description", SL_DB_ANY);
        VARN_GET_VALUE(db.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_DESCRIPTION, desc);
    }
    return SL_FMT_AS(kFn, w.oldMetric, sizeof w.oldMetric, "%d", sl_getWANMetric(desc));
}

// ---- provisioning ----

// The VLAN a bridged WAN without one of its own may need on its base.
int addDummyVLAN(WanAdd& w)
{
    // Passing -1 asks dolv_validateVLAN whether the base needs a VLAN and which. If the call fails
    // or the id is still -1, there is nothing to add, and that counts as success.
    int32_t id = -1;
    if (dolv_validateVLAN(w.l1Iface, &id) != 0 || id == -1) return 0;
    sl_addRemVLANInterface(w.l1Iface, id, "8021q", 1, w.macvlan, 1, w.linkEn);
    // The device section of the connection, named as the interface writer names it.
    char devSection[kText];
    char ifname[kText];
    // Base "ptm-0" and section "wan3" give "ptm0wan3". The dash has to go because UCI section
    // names allow only letters, digits and underscores.
    if (SL_FMT_AS(kFn, devSection, sizeof devSection, "%s%s", w.l1Iface, w.section) != 0) return -1;
    sl_remCharFromStr(devSection, '-');
    if (SL_FMT_AS(kFn, ifname, sizeof ifname, "%s.%d", w.l1Iface, id) != 0) return -1;
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list.p);
    if (d == nullptr) return -1;
    UCI_VERIFY_SET(d, "config", "network", 1, 8, w.linkEn);
    UCI_VERIFY_SET(d, "section", devSection, 1, kText, w.linkEn);
    UCI_VERIFY_SET(d, "ifname", ifname, 0, kText, w.linkEn);
    // The list is taken out of the guard before the commit call receives it, so that the guard
    // does not free it as well on return. Until this point the guard frees it on each early exit.
    UciConfigList* l = list.p;
    list.p = nullptr;
    sl_uciCommitFor(kFn, __LINE__, "network", l);
    return 0;
}

// The bridge of a bridged WAN takes the connection's interface among its members.
int joinBridge(WanAdd& w)
{
    // Needs ifNew, so newNames must have run. The present members are read, the new interface is
    // added, and the result is written both to the bridge's own section and with the connection. A
    // member list that does not fit stops the step, because writing a shortened one would drop
    // interfaces from the bridge.
    char members[kText] = {0};
    if (sl_getLANIfaceName(w.l1, w.vendor, w.bridgeName, members) == -2) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Member list of bridge %s does not fit; connection not written", w.bridgeName);
        return -1;
    }
    if (sl_updateLANIfaceName(members, w.ifNew, 1, sizeof w.bridgeMembers, w.bridgeMembers) != 0) return -1;
    // A bridge device carries its UCI section name after "br-", so "br-wan2" belongs to section
    // "wan2".
    const char* brSection = sl_getNextCharPtr(w.bridgeName, sizeof w.bridgeName, "br-", 4);
    SlConfigListGuard list(VARN_CREATE_CONFIG());
    if (list.p == nullptr) return -1;
    UciConfigData* d = varn_addUCIConfigData(list.p);
    if (d == nullptr) return -1;
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", brSection, 1, kText, 1);
    // The LAN bridge keeps its address. Any other bridge that takes in a WAN has its address
    // cleared, and completeReply makes the same change to the database image; the two places have
    // to stay in step.
    if (strcmp(w.bridgeName, "br-lan") != 0) {
        UCI_VERIFY_SET(d, "ipaddr", "0.0.0.0", 1, 8, w.linkEn);
        UCI_VERIFY_SET(d, "netmask", "0.0.0.0", 1, 8, w.linkEn);
    }
    // The option lets a bridge exist without members, so it is "1" only when the new list is
    // empty.
    UCI_VERIFY_SET(d, "bridge_empty", w.bridgeMembers[0] == '\0' ? "1" : "0", 1, 2, w.linkEn);
    UciConfigList* l = list.p;
    list.p = nullptr;
    sl_uciCommitFor(kFn, __LINE__, "network", l);
    return sl_setConfigBridgedAdd(w.section, &w.cfg, brSection, w.bridgeMembers, w.linkEn) == 0 ? 0 : -1;
}

int setMetric(char (&field)[SL_NWCFG_METRIC_LEN], const char* metric)
{
    return SL_FMT_AS(kFn, field, sizeof field, "%s", metric);
}

// Used by the types that run directly on the created interface. PPPoE keeps w.iface as its lower
// device and gets its running name in sl_WANAdd.
int newNames(WanAdd& w)
{
    if (sl_getNewNames(w.section, w.iface, 1, w.secNew, w.ifNew) != 0) return -1;
    if (SL_FMT_AS(kFn, w.cfg.cmn.ifname, sizeof w.cfg.cmn.ifname, "%s", w.ifNew) != 0) return -1;
    w.cfg.cmn.ipv6enabled = w.ipv6 ? 1 : 0;
    return 0;
}

// The two values are added to the request's own PPP interface so that the configuration readers
// find them there. It must therefore run before sl_getConfigPPPoE or sl_getConfigPPPoA, and
// because completeReply works on the same list, the values stay in the reply too.
void addLCPEcho(ObjList* list)
{
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_PPP_IFACE) return true;
        varn_addParamList(o, "LCPEcho", SL_PPPIF_LCPECHO, "30", 0);
        varn_addParamList(o, "LCPEchoRetry", SL_PPPIF_LCPECHORETRY, "5", 0);
        return true;
    });
}

// Each branch sets the metric, collects what the checks have not stored yet and writes one
// protocol section. The metric is "0" for a requested default WAN and the no-default-route value
// otherwise. A type that no branch matches is handled as Bridged at the end.
int writeProtocol(WanAdd& w, const char* metric)
{
    ObjList* list = w.sd->pxObjList;
    NwCfg& c = w.cfg;
    char value[kText];
    if (w.is("PPPoE")) {
        if (setMetric(c.pppoe.metric, metric) != 0) return -1;
        addLCPEcho(list);
        sl_getConfigPPPoE(list, SL_OBJ_PPP_IFACE, 1, &c);
        memset(value, 0, sizeof value);
        VARN_GET_VALUE(list, SL_OBJ_PPPOE, 0, SL_PPPOE_SERVICENAME, value);
        if (SL_FMT_AS(kFn, c.pppoe.service, sizeof c.pppoe.service, "%s", value) != 0) return -1;
        // Cleared between the two reads so that the service name cannot remain in the buffer and
        // be taken for the access concentrator's name.
        memset(value, 0, sizeof value);
        VARN_GET_VALUE(list, SL_OBJ_PPPOE, 0, SL_PPPOE_ACNAME, value);
        if (SL_FMT_AS(kFn, c.pppoe.ac, sizeof c.pppoe.ac, "%s", value) != 0) return -1;
        // PPPoE is given the created Ethernet interface it runs over, not the "pppoe-" name the
        // connection gets afterwards.
        if (SL_FMT_AS(kFn, c.cmn.ifname, sizeof c.cmn.ifname, "%s", w.iface) != 0) return -1;
        c.cmn.ipv6enabled = w.ipv6 ? 1 : 0;
        sl_getConfigMTU(list, SL_OBJ_PPP_IFACE, 1, w.base, &c);
        return sl_setConfigPPPoE(w.section, &c, w.linkEn) == 0 ? 0 : -1;
    }
    if (w.is("PPPoA")) {
        if (setMetric(c.pppoa.metric, metric) != 0) return -1;
        addLCPEcho(list);
        sl_getConfigPPPoA(list, SL_OBJ_PPP_IFACE, 1, &c);
        // The link settings come from the request when it adds the ATM link, otherwise from the
        // list checkATM read. That list is filled only in the second case, so the same flag has to
        // decide in both places.
        sl_getConfigATM(w.atmInRequest ? list : w.atmLink.p, SL_OBJ_ATM_LINK, 1, &c);
        sl_getConfigMTU(list, SL_OBJ_PPP_IFACE, 1, w.base, &c);
        return sl_setConfigPPPoA(w.section, &c, w.linkEn) == 0 ? 0 : -1;
    }
    if (w.is("Static")) {
        // The addresses are already in the configuration from checkValues; only the metric and the
        // names are still to be filled in.
        if (setMetric(c.staticip.metric, metric) != 0 || newNames(w) != 0) return -1;
        sl_setConfigStatic(w.secNew, &c, w.linkEn);
        return 0;
    }
    if (w.is("DHCP")) {
        if (setMetric(c.dhcp.metric, metric) != 0) return -1;
        sl_getConfigDhcp(list, SL_OBJ_IPV4ADDR, 1, &c);
        if (newNames(w) != 0) return -1;
        return sl_setConfigDhcp(w.secNew, &c, w.linkEn) == 0 ? 0 : -1;
    }
    if (w.is("Auto")) {
        if (setMetric(c.autoip.metric, metric) != 0 || newNames(w) != 0) return -1;
        return sl_setConfigAuto(w.secNew, &c, w.linkEn) == 0 ? 0 : -1;
    }
    // Bridged: never the default route.
    if (setMetric(c.bridged.metric, SL_NWCFG_NO_DEFROUTE) != 0 || newNames(w) != 0) return -1;
    // joinBridge puts ifNew into the member list, so it can only follow newNames.
    return joinBridge(w);
}

// The old default WAN's default route goes when the request asks for it.
int removeOldDefaultRoute(const WanAdd& w)
{
    // The name becomes part of a command line, so it has to pass the interface name check first.
    if (!sl_checkIfName(kFn, w.oldName)) return -1;
    char cmd[256];
    if (SL_FMT_AS(kFn, cmd, sizeof cmd, "route del default dev %s", w.oldName) != 0) return -1;
    int status = 0;
    if (mirel_spawn(cmd, 1, &status) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Spwaning Error :[%s]", cmd);
        return -1;
    }
    // Starting the command and its outcome are judged separately. Of the exit statuses only those
    // above 127 count as a failure; a lower non-zero status from route itself is let through.
    if (status > 127) {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "Command Failed :[Cmd:%s Exit Status:%d]", cmd, status);
        return -1;
    }
    return 0;
}

void staticRouteNotification(WanAdd& w)
{
    ObjList* list = w.sd->pxObjList;
    char prefix[kText] = {0};
    char nextHop[kText] = {0};
    char addr[kText] = {0};
    uint32_t len = 0;
    VARN_GET_VALUE(list, SL_OBJ_IPV6ADDR, 1, SL_IPV6_PREFIX, prefix);
    // Any result but 1 means that the prefix is no usable IPv6 address, and it is blanked in the
    // list and so in the reply. When the length comes out as 0, the bare address replaces the
    // original text.
    if (sl_validateIPv6Addr(prefix, addr, &len) != 1)
        VARN_SET_VALUE(list, SL_OBJ_IPV6ADDR, 1, SL_IPV6_PREFIX, "");
    else if (len == 0)
        VARN_SET_VALUE(list, SL_OBJ_IPV6ADDR, 1, SL_IPV6_PREFIX, addr);
    VARN_GET_VALUE(list, SL_OBJ_IPV6FWD, 1, SL_FWD6_NEXTHOP, nextHop);
    if (sl_validateIPv6Addr(nextHop, addr, &len) != 1) VARN_SET_VALUE(list, SL_OBJ_IPV6FWD, 1, SL_FWD6_NEXTHOP, "");
    sl_sendStaticRouteNotification(w.newIfname, prefix, nextHop);
}

// ---- the reply ----

const char* addressingType(const char* addrType)
{
    // Static and DHCP are standard TR-181 values for this parameter and pass unchanged; the four
    // types above the last return need the vendor prefix.
    if (strcmp(addrType, "PPPoE") == 0) return "X_KOMBEX_COM_PPPoE";
    if (strcmp(addrType, "PPPoA") == 0) return "X_KOMBEX_COM_PPPoA";
    if (strcmp(addrType, "Bridged") == 0) return "X_KOMBEX_COM_Bridged";
    if (strcmp(addrType, "Auto") == 0) return "X_KOMBEX_COM_Auto";
    return addrType;
}

int completeReply(WanAdd& w)
{
    ObjList* list = w.sd->pxObjList;
    const bool isStatic = w.is("Static");
    // Objects appended below are the reply's own; only the request's objects change operation.
    if (!(w.flags & SL_WANADD_OWN_SL))
        sl_forEachObj(list, [&](ObjList* o) {
            if (o->unObjOper & VARN_OBJ_ADD) o->unObjOper = VARN_OBJ_MODIFY;
            return true;
        });

    // The helper keeps a failure in r.ok, so the long run of settings below is not checked one by
    // one. The flag is looked at once, before the WANConnection object is added.
    SlReply r(list, w.sd->unSlId, kFn);
    char text[256];
    r.setAll(SL_OBJ_ATM_LINK, "Name", w.l1Iface);
    if (w.vlan) {
        int rc = strcmp(w.vlanType, "8021q") == 0 ? SL_FMT_AS(kFn, text, sizeof text, "%s.%d", w.l1Iface, w.vlanId)
                                                  : SL_FMT_AS(kFn, text, sizeof text, "%s-%d", w.l1Iface, w.vlanId);
        if (rc != 0) return -1;
        r.setAll(SL_OBJ_VLAN_TERM, "Name", text);
    }
    // A PPPoA link has no interface of its own, and w.iface is empty for it, so the running name
    // stands in.
    r.setAll(SL_OBJ_ETH_LINK, "Name", w.pppoaLink() ? w.newIfname : w.iface);
    r.setAll(SL_OBJ_ETH_LINK, "MACAddress", w.mac);
    if (w.clone) r.setAll(SL_OBJ_ETH_LINK, "X_ZEPRA_COM_MACCloning", "true");
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId == SL_OBJ_IP_IFACE) {
            r.set(o, "Name", w.newIfname);
            r.set(o, "Status", "Down", kFlag400);
            r.set(o, "X_KOMBEX_COM_UpStream", "true");
        } else if (o->unObjId == SL_OBJ_PPP_IFACE) {
            r.set(o, "Name", w.newIfname);
        }
        return true;
    });

    ObjList* addr = nullptr;
    // A static request brings its own address object; if it has several, the last one is taken,
    // since the loop does not stop at a match. Every other type gets a new object with blank
    // address fields, as no address is known yet.
    if (isStatic) {
        sl_forEachObj(list, [&](ObjList* o) {
            if (o->unObjId == SL_OBJ_IPV4ADDR) addr = o;
            return true;
        });
    } else {
        if (SL_FMT_AS(kFn, text, sizeof text, "%sIPv4Address", w.mapping) != 0) return -1;
        addr = r.add(text, VARN_OBJ_ADD);
        r.set(addr, "IPAddress", "", kFlag400);
        r.set(addr, "SubnetMask", "", kFlag400);
    }
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId == SL_IPIF_ENABLE) p->unParamFlags |= kFlag400;
            return true;
        });
        return true;
    });
    char wanMode[kText] = {0};
    sl_getConnectionType(w.l1, w.vendor, wanMode);
    const char* kind = (w.flags & SL_WANADD_AUTOWAN) ? "AutoWAN" : "WAN";
    // Example for mode "DSL": "DSL WAN, Proto: PPPoE, VLAN: 100". This is more than display text:
    // when another connection takes over the default, readDefaultWAN passes the stored description
    // to sl_getWANMetric. A change of wording must be checked against that function.
    int rc = w.vlan ? SL_FMT_AS(kFn, text, sizeof text, "%s %s, Proto: %s, VLAN: %d", wanMode, kind, w.addrType,
                                w.vlanId)
                    : SL_FMT_AS(kFn, text, sizeof text, "%s %s, Proto: %s", wanMode, kind, w.addrType);
    if (rc != 0) return -1;
    r.set(addr, "AddressingType", addressingType(w.addrType));
    r.set(addr, "X_KOMBEX_COM_Description", text);

    // A static connection is left out because its IPv6 address, if any, comes with the request.
    if (w.ipv6 && !isStatic) {
        if (SL_FMT_AS(kFn, text, sizeof text, "%sIPv6Address", w.mapping) != 0) return -1;
        ObjList* v6 = r.add(text, VARN_OBJ_ADD);
        r.set(v6, "IPAddress", "", kFlag400);
        r.set(v6, "Status", "Disabled", kFlag400);
    }
    if (!isStatic) {
        ObjList* fwd = r.add("Device.Routing.Router.1.IPv4Forwarding.", VARN_OBJ_ADD);
        r.set(fwd, "StaticRoute", "false");
        r.set(fwd, "Interface", w.mapping);
        r.set(fwd, "GatewayIPAddress", "", kFlag400);
    } else {
        r.setAll(SL_OBJ_IPV4FWD, "StaticRoute", "false");
    }
    // Clears the old holder's flag in the same reply that carries the new one's, so that the
    // database does not end up with two default WANs.
    if (w.oldFound) {
        ObjList* old = r.add(w.oldObj, VARN_OBJ_MODIFY);
        r.set(old, "X_KOMBEX_COM_DefaultGateway", "false");
    }
    if (!w.defRequested) r.setAll(SL_OBJ_IP_IFACE, "X_KOMBEX_COM_DefaultGateway", "false");

    if (w.is("Bridged")) {
        r.setAll(SL_OBJ_BRIDGE_PORT, "Name", w.newIfname);
        char members[kText];
        // UCI lists the members with spaces and the data model with commas: "eth0.1 eth0.2"
        // becomes "eth0.1,eth0.2". The change is made on a copy, so the UCI form stays as it was.
        memcpy(members, w.bridgeMembers, sizeof members);
        sl_replaceCharInStr(members, ' ', ',');
        ObjList* br = r.add(w.bridgeObj, VARN_OBJ_MODIFY);
        r.set(br, "X_KOMBEX_COM_BridgeMembers", members);
        r.set(br, "X_KOMBEX_COM_BridgeType", "WANBridge");
        char ipObj[kText] = {0};
        // A bridge for which no IP interface is found has no address object to clear, so this step
        // is skipped for it.
        if (strcmp(w.bridgeName, "br-lan") != 0 && sl_getMappingIPObjName(w.bridgeName, ipObj) == 0) {
            if (SL_FMT_AS(kFn, text, sizeof text, "%sIPv4Address.1.", ipObj) != 0) return -1;
            ObjList* brAddr = r.add(text, VARN_OBJ_MODIFY);
            r.set(brAddr, "IPAddress", "0.0.0.0");
            r.set(brAddr, "SubnetMask", "0.0.0.0");
        }
    }

    if (!r.ok) return -1;
    ObjList* conn = VARN_OBJECT_SET(list, "Device.X_KOMBEX_COM_NwHardware.WANConnection.", w.sd->unSlId, VARN_OBJ_ADD);
    if (conn == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, kFn, "VARN_OBJECT_SET failed for %s", "Device.X_KOMBEX_COM_NwHardware.WANConnection");
        return -1;
    }
    r.set(conn, "ConnectionName", w.newIfname);
    r.set(conn, "UciSection", w.section);
    r.set(conn, "BaseInterfaceName", w.l1Iface);
    // This name and the address type below are what sl_validateRequest compares when a later
    // connection is asked for, so both must hold the values that were really used.
    r.set(conn, "ConnInterfaceName", w.iface);
    r.set(conn, "ConnMode", w.connMode);
    r.set(conn, "AddressType", w.addrType);
    return 0;
}

}  // namespace

extern "C" {

// Returns 0 when the connection was added, -1 for a plain failure, and otherwise the code of the
// check or interface step that refused it. The caller keeps ownership of both lists. A null
// request is refused, a null mapping name is treated as empty, and the WAN index serves only to
// choose the section name.
int sl_WANAdd(SlData* pxSldata, ObjList* pxVendorList, uint32_t unFlags, int32_t nWANIndex,
              const char* psMappingObjName)
{
    if (pxSldata == nullptr || pxSldata->pxObjList == nullptr) return -1;
    WanAdd w;
    w.sd = pxSldata;
    w.vendor = pxVendorList;
    // Without the caller's, one read of the hardware inventory serves every step of the add: the
    // database does not change while a request is handled. Should it fail, each step reads its own.
    SlObjListGuard ownVendor(nullptr);
    if (w.vendor == nullptr) {
        ownVendor.p = sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware.", false);
        w.vendor = ownVendor.p;
    }
    w.flags = unFlags;
    if (SL_COPY(w.mapping, sizeof w.mapping, psMappingObjName != nullptr ? psMappingObjName : "") != 0) return -1;
    SL_DBG("sMappingObjName:%s unFlags:0x%x nWANIndex:%d", w.mapping, unFlags, nWANIndex);
    ObjList* list = pxSldata->pxObjList;

    // Checks. The section name reaches UCI and the reply: without a usable one (no index for a
    // connection the library creates, no instance in the request's interface) nothing is added.
    if (sl_nextUCISection(list, unFlags, nWANIndex, w.section) != 0 || !sl_checkSectionName(kFn, w.section)) return -1;
    // The order matters, because each check uses what the ones before it found: the lower layer
    // from readKind starts the walk, the walk gives checkATM the link, and checkATM may still
    // change the section, macvlan flag and address type that the later checks read. The first
    // non-zero result ends the add.
    int rc = readKind(w);
    if (rc == 0) rc = checkLowerLayers(w);
    if (rc == 0) rc = checkATM(w);
    if (rc == 0) rc = checkDevice(w);
    if (rc == 0) rc = checkValues(w);
    if (rc == 0) rc = readDefaultWAN(w);
    if (rc != 0) return rc;
    SL_DBG("UCI Section:%s AddrType:%s L1:%s Base:%s VLAN:%d[%d] MACVLAN:%d LinkEnabled:%d", w.section, w.addrType,
           w.l1, w.l1Iface, w.vlan, w.vlanId, w.macvlan, w.linkEn);

    // Interfaces. A PPPoA link has none of its own.
    if (!w.pppoaLink()) {
        // Fills in w.iface and may turn w.base into the VLAN device. The protocol step depends on
        // both, so nothing that uses them can move above this call.
        rc = sl_createWANIface(w.vlan, w.vlanId, w.vlanType, w.macvlan, w.section, w.base, w.vendor, w.linkEn, w.iface,
                               w.clone, w.mac);
        if (rc != 0) return refuseOnWANGroup(w, rc);
    }
    if (w.is("Bridged") && !w.vlan && addDummyVLAN(w) != 0) return -1;

    // Default WAN.
    bool firstDefWAN = false;
    const char* metric = SL_NWCFG_NO_DEFROUTE;
    if (w.defRequested) {
        sl_forEachObj(list, [&](ObjList* o) {
            if (o->unObjId != SL_OBJ_IP_IFACE) return true;
            // Accepted spellings such as "1" or "TRUE" are rewritten to "true", so that the value
            // stored with the reply has a single form.
            sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
                if (p->unParamId == SL_IPIF_DEFAULTGW && isTrueText(p->sParamValue))
                    memcpy(p->sParamValue, "true", sizeof "true");
                return true;
            });
            return true;
        });
        // Linux prefers the route with the lowest metric, so 0 puts the new connection first. The
        // old default is moved to its own metric before the new section is written, which keeps
        // the two from competing.
        metric = "0";
        if (!w.oldFound) {
            firstDefWAN = true;
        } else if (w.oldSection[0] == '\0') {
            SL_ERR("No UCI section for the old default WAN %s; its route options stay", w.oldName);
        } else if (sl_setSectionMetricFor(kFn, __LINE__, w.oldSection, w.oldMetric) == SL_DEFROUTE_NOT_WRITTEN) {
            // The old default would keep its route beside the new one's.
            return -1;
        }
    }
    SL_DBG("bDefWANChange:%d bFirstDefWAN:%d Metric:%s", w.defRequested, firstDefWAN, metric);

    if (writeProtocol(w, metric) != 0) return -1;

    // The name the connection runs under.
    if (w.is("PPPoE"))
        rc = SL_FMT(w.newIfname, sizeof w.newIfname, "pppoe-%s", w.section);
    else if (w.is("PPPoA"))
        rc = SL_FMT(w.newIfname, sizeof w.newIfname, "pppoa-%s", w.section);
    else
        rc = SL_FMT(w.newIfname, sizeof w.newIfname, "%s", w.ifNew);
    if (rc != 0) return -1;

    // Announcement.
    int result = 0;
    // Sent only after the protocol section has been written, so that a receiver can find the
    // configuration it is told about. Its result does not affect the add.
    sl_sendConnModNotification(pxSldata, w.vendor, w.section, nullptr, w.newIfname, w.l1, w.mapping, w.addrType,
                               w.defRequested ? 1 : 0, w.ipv6 ? 1 : 0, 0, SL_NOTIFY_OP_ADD, w.linkEn);
    if (w.defRequested) {
        // For a first default WAN the three old names are empty strings.
        sl_sendDefWANChangeNotification(w.oldSection, w.oldName, w.oldObj, w.section, w.newIfname, w.mapping);
        ripd_modifyIf(pxSldata, w.newIfname);
        // A failure here is remembered rather than returned at once: the connection is already
        // written and announced, so the reply still has to be completed to describe it.
        if (w.oldFound && removeOldDefaultRoute(w) != 0) result = -1;
    }
    if (w.is("Static")) staticRouteNotification(w);

    if (completeReply(w) != 0) return -1;
    return result;
}

// Null texts are sent as empty ones, so all four parameters are always set. The guard frees the
// parameter list only after sendNotify has returned, and that call's result is passed on.
int sl_sendStaticRouteNotification(const char* psConnIfname, const char* psPrefix, const char* psNextHop)
{
    SlParamListGuard list(VARN_CREATE_PARAM());
    if (list.p == nullptr) {
        SL_ERR("VARN_CREATE_PARAM() Failed");
        return -1;
    }
    VARN_PARAM_ONLY_SET(list.p, "conn_ifname", psConnIfname != nullptr ? psConnIfname : "");
    VARN_PARAM_ONLY_SET(list.p, "prefix", psPrefix != nullptr ? psPrefix : "");
    VARN_PARAM_ONLY_SET(list.p, "nexthop", psNextHop != nullptr ? psNextHop : "");
    VARN_PARAM_ONLY_SET(list.p, "origin", "Static");
    SlNotifyRecord rec{};
    rec.unNotifyId = kIdStaticRoute;
    rec.pxParams = list.p;
    return pxSlToCall->sendNotify(&rec, 1);
}

// Compares the new type with each recorded connection on the same device. If eth0.100 carries
// DHCP, a new Static gives -255 and a new Bridged -253, while a new PPPoE gives 0. A null type or
// device is treated as empty, and without a caller's inventory the function reads its own,
// returning -1 if that fails.
int sl_validateRequest(const char* psAddrType, ObjList* pxVendorList, const char* psConnIfname)
{
    const char* type = psAddrType != nullptr ? psAddrType : "";
    const char* device = psConnIfname != nullptr ? psConnIfname : "";
    // PPPoA has no network device that another connection could share, so there is nothing to
    // compare.
    if (strcmp(type, "PPPoA") == 0) return 0;
    SlObjListGuard own(nullptr);
    ObjList* list = pxVendorList;
    if (list == nullptr) {
        own.p = sl_readWorkList(__func__, "Device.X_KOMBEX_COM_NwHardware.", false);
        if (own.p == nullptr) return -1;
        list = own.p;
    }
    char value[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_NWHW, 0, SL_NWHW_WANCONN_COUNT, value);
    // A missing or non-numeric count becomes 0, which means that no connections are recorded and
    // the request is allowed.
    const long count = strtol(value, nullptr, 10);
    SL_DBG("WAN Connection NumberOfEntries: %d", (int)count);
    if (count < 1) return 0;

    int result = 0;
    const char* fn = __func__;
    sl_forEachInstance(list, SL_OBJ_WANCONN, count, [&](ObjList* o, uint32_t) {
        const char* ifname = sl_findParamValue(o, SL_WANCONN_CONNIFNAME);
        if (ifname == nullptr || strcmp(ifname, device) != 0) return true;
        const char* existing = sl_findParamValue(o, SL_WANCONN_ADDRTYPE);
        existing = existing != nullptr ? existing : "";
        const bool exBridged = strcmp(existing, "Bridged") == 0;
        const bool exIP = strcmp(existing, "Static") == 0 || strcmp(existing, "DHCP") == 0;
        if (strcmp(type, "Bridged") == 0)
            result = kErrBridgedExists;
        else if (strcmp(type, "PPPoE") == 0 && exBridged)
            result = kErrPPPoEOnBridged;
        else if ((strcmp(type, "Static") == 0 || strcmp(type, "DHCP") == 0) && (exIP || exBridged))
            result = kErrIPExists;
        // A match without a conflict does not end the search, since several connections can share
        // one device: after a PPPoE entry that is compatible, a DHCP entry may still refuse the
        // request.
        if (result == 0) return true;
        SL_LOG_AS(SL_LOG_ERROR, fn, "%s WAN Connection exists on %s, Creation of new %s WAN Connection is not permitted",
                  existing, device, type);
        return false;
    });
    return result;
}

// Returns 0 when no object found in the database uses the given link as its lower layer, and -1
// when one does. The request's own objects are not looked at.
int sl_isFirstConn(const char* psL1ObjName)
{
    const char* l1 = psL1ObjName != nullptr ? psL1ObjName : "";
    struct Layer {
        const char* path;
        uint16_t paramId;
    };
    // The link can be in use from two sides, by a port of the first bridge or by an Ethernet link,
    // and each names its lower layer with a different parameter id.
    static const Layer kLayers[] = {{"Device.Bridging.Bridge.1.Port.", SL_BRPORT_LOWERLAYERS},
                                    {"Device.Ethernet.Link.", SL_ETHLINK_LOWERLAYERS}};
    const char* fn = __func__;
    for (const Layer& layer : kLayers) {
        SlObjListGuard db(VARN_CREATE_OBJ());
        if (db.p == nullptr) {
            // Nothing to compare with: the connection is not refused for it.
            SL_ERR("VARN_CREATE_OBJ() Failed");
            return 0;
        }
        sl_dbReadFiltered(db.p, layer.path, "LowerLayers", SL_DB_ANY);
        bool used = false;
        sl_forEachObj(db.p, [&](ObjList* o) {
            sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
                if (p->unParamId != layer.paramId || sl_pathEquals(p->sParamValue, l1) != 1) return true;
                SL_LOG_AS(SL_LOG_ERROR, fn, "Connection exists on %s [%s]", l1, p->sParamValue);
                used = true;
                // False stops the parameter loop, and the flag then stops the object loop as well,
                // so one use is logged and the rest is not searched.
                return false;
            });
            return !used;
        });
        if (used) {
            SL_ERR("Multiple WAN Connections on \"%s\" Object is not possible !!! Rejecting Connection", l1);
            return -1;
        }
    }
    return 0;
}

}  // extern "C"
