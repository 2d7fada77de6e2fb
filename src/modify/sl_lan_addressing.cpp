// The LAN interface switched between DHCP client and static addressing as a DHCPv4 client on it is
// added or deleted; an added client can also make the LAN the default gateway in place of the
// current default WAN.
#include <string.h>

#include <initializer_list>
#include <utility>

#include "sl_defwan.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_modify.h"
#include "sl_reply.h"
#include "sl_tocall.h"
#include "sl_uci.h"

namespace {

// Rewrites the LAN's section of the UCI network config and then answers the request with the data
// model objects that change with it. The entry point picks clientAdded or clientDeleted; both go
// from the dispatched client object to its interface, from there to the connection name and then
// to the UCI section, and stop before writing if a link is missing. They depend on
// sl_dispatchedObject(), so the caller must have the client dispatched while they run. UCI is
// committed before the reply is built, so a failed reply does not mean an unchanged config.
constexpr const char* kFn = "sl_modifyLANAddressing";
constexpr size_t kText = 128;

// Booleans arrive in two spellings, and the match is case-sensitive: "True" is neither true nor
// false here.
bool isTrue(const char* v) { return strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }
bool isFalse(const char* v) { return strcmp(v, "false") == 0 || strcmp(v, "0") == 0; }

// A filtered read of one object's parameters (each asked for whatever its value) into outs; false
// when no list can be made.
bool readValues(const char* path, uint16_t objId, std::initializer_list<std::pair<uint16_t, char*>> outs,
                const char* p1, const char* p2 = nullptr)
{
    SlObjListGuard db(sl_newWorkList(kFn, false));
    if (db.p == nullptr) return false;
    char info[SL_DB_INFO_SIZE] = {0};
    // The null pointer closes the name and value pairs, so a read of one name needs its own call
    // instead of passing a null p2 in the middle.
    if (p2 != nullptr)
        pxSlToCall->getValueFromDb(db.p, info, path, SL_DB_MODE_FILTER, p1, SL_DB_ANY, p2, SL_DB_ANY,
                                   (const char*)nullptr);
    else
        pxSlToCall->getValueFromDb(db.p, info, path, SL_DB_MODE_FILTER, p1, SL_DB_ANY, (const char*)nullptr);
    for (const auto& o : outs) VARN_GET_VALUE(db.p, objId, 1, o.first, o.second);
    return true;
}

// The LAN IP interface's UCI section, from its connection name; false (logged) when it has none.
bool lanSection(const char* name, char (&section)[kText])
{
    char entry[kText] = {0};
    // A successful lookup with an empty section name counts as a failure too, because the name is
    // what the UCI writes are addressed to.
    if (sl_getUCISection(name, 0, section, entry) == 0 && section[0] != '\0') return true;
    SL_LOG_AS(SL_LOG_ERROR, kFn, "No UCI section for LAN interface %s; its addressing is not changed", name);
    section[0] = '\0';
    return false;
}

// "%sIPv4Address.1." of an interface object, with its "." where it lacks one.
int firstAddressObj(const char* iface, char (&out)[256])
{
    size_t len = strlen(iface);
    // "Device.IP.Interface.1" and "Device.IP.Interface.1." both give
    // "Device.IP.Interface.1.IPv4Address.1."; an empty name gets no dot.
    const char* dot = len > 0 && iface[len - 1] != '.' ? "." : "";
    return SL_FMT_AS(kFn, out, sizeof out, "%s%sIPv4Address.1.", iface, dot);
}

// The old default WAN gives up the default route and the LAN takes it. false when the old
// default's name cannot be read (nothing written then); sectionFound tells whether it was moved.
bool moveDefaultRoute(const char* oldObj, const char* lanSec, bool& moved)
{
    // Cleared first, so that each early return below reports that the route was not moved.
    moved = false;
    char oldName[kText] = {0};
    if (!readValues(oldObj, SL_OBJ_IP_IFACE, {{SL_IPIF_NAME, oldName}}, "Name")) return false;
    char oldSec[kText] = {0};
    char oldEntry[kText] = {0};
    if (sl_getUCISection(oldName, 1, oldSec, oldEntry) != 0 || oldSec[0] == '\0') {
        SL_LOG_AS(SL_LOG_ERROR, kFn, "No UCI section for default WAN %s; the default route stays", oldName);
        return true;
    }
    // Both sections are edited in one list and committed together, so a step that fails before the
    // commit leaves neither the WAN nor the LAN half changed.
    SlConfigListGuard cfg(VARN_CREATE_CONFIG());
    if (cfg.p == nullptr) return true;
    UciConfigData* setOld = sl_uciSetOn(cfg.p, oldSec);
    if (setOld == nullptr) return true;
    // The length counts the terminating zero: 2 for "0", and likewise 5 for "dhcp" and 7 for
    // "static" further down.
    UCI_VERIFY_SET(setOld, "defaultroute", "0", 0, 2, 1);
    if (!sl_uciDeleteIn(kFn, cfg.p, oldSec, "metric")) return true;
    UciConfigData* setLan = sl_uciSetOn(cfg.p, lanSec);
    if (setLan == nullptr) return true;
    UCI_VERIFY_SET(setLan, "metric", "0", 0, 2, 1);
    if (!sl_uciDeleteIn(kFn, cfg.p, lanSec, "defaultroute")) return true;
    sl_uciCommitFor(kFn, __LINE__, "network", cfg.p);
    // The list has been handed to the commit, so the guard must not release it again at scope end.
    cfg.p = nullptr;
    moved = true;
    return true;
}

int clientAdded(ObjList** ppxList)
{
    ObjList* list = *ppxList;
    // A request can hold several objects of this type; the instance number selects the dispatched
    // one for the read below.
    const uint32_t n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_DHCPV4_CLIENT);
    char mapping[kText] = {0};
    VARN_GET_VALUE(list, SL_OBJ_DHCPV4_CLIENT, n, SL_DHCPC_INTERFACE, mapping);
    char name[kText] = {0};
    char storedDefault[kText] = {0};
    if (!readValues(mapping, SL_OBJ_IP_IFACE, {{SL_IPIF_NAME, name}, {SL_IPIF_DEFAULTGW, storedDefault}}, "Name",
                    "X_KOMBEX_COM_DefaultGateway"))
        return -1;
    char section[kText] = {0};
    if (!lanSection(name, section)) return -1;

    int result = 0;
    bool moved = false;
    char oldObj[kText] = {0};
    bool failed = false;
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            if (p->unParamId != SL_IPIF_DEFAULTGW) return true;
            const char* v = p->sParamValue;
            // Only a change to true moves the route: stored "false" with requested "true" goes on,
            // while "true" over "true", or a requested "false", is skipped.
            if (strcmp(v, storedDefault) == 0 || isFalse(v)) return true;
            if (!isTrue(v)) {
                SL_LOG_AS(SL_LOG_ERROR, kFn, "Improper value of %s", p->sParamName);
                return true;
            }
            // Without a default WAN the walk continues and the LAN still becomes a DHCP client;
            // the non-zero result is kept for the final return.
            result = sl_getDefaultWANObjName(sizeof oldObj, oldObj);
            if (result != 0) {
                SL_LOG_AS(SL_LOG_DEBUG, kFn, "Default WAN IP Object Not found !!!!");
                oldObj[0] = '\0';
                return true;
            }
            bool m = false;
            // An unreadable name ends both walks and the whole call before the DHCP settings are
            // written. A route that merely was not moved sets -1 and lets the switch to DHCP go
            // on.
            if (!moveDefaultRoute(oldObj, section, m)) {
                failed = true;
                return false;
            }
            if (!m) result = -1;
            moved = moved || m;
            return true;
        });
        return !failed;
    });
    if (failed) return -1;

    SlConfigListGuard cfg(VARN_CREATE_CONFIG());
    if (cfg.p == nullptr) return -1;
    UciConfigData* d = sl_uciSetOn(cfg.p, section);
    if (d == nullptr) return -1;
    UCI_VERIFY_SET(d, "proto", "dhcp", 0, 5, 1);
    // The static address goes in the same commit that sets the protocol, so the section does not
    // keep it beside "dhcp".
    if (!sl_uciDeleteIn(kFn, cfg.p, section, "ipaddr")) return -1;
    sl_uciCommitFor(kFn, __LINE__, "network", cfg.p);
    cfg.p = nullptr;

    char addrObj[256];
    if (firstAddressObj(mapping, addrObj) != 0) return -1;
    SlReply r(list, 0, kFn);
    ObjList* a = r.add(addrObj, VARN_OBJ_MODIFY);
    SlReply::set(a, "AddressingType", "DHCP");
    SlReply::set(a, "X_KOMBEX_COM_Description", "br-lan, Proto: DHCP");
    SlReply::set(a, "IPAddress", SL_DB_ANY);
    SlReply::set(a, "SubnetMask", SL_DB_ANY);
    // The old WAN's flag is answered as false only if its UCI section was really changed, which
    // keeps the reply in step with the config.
    if (moved) {
        ObjList* old = r.add(oldObj, VARN_OBJ_MODIFY);
        SlReply::set(old, "X_KOMBEX_COM_DefaultGateway", "false");
    }
    if (!r.ok) return -1;
    sl_addsToModify(list);
    // Can be non-zero although DHCP was committed and answered: it carries the outcome of the
    // default gateway step.
    return result;
}

int clientDeleted(ObjList** ppxList)
{
    ObjList* list = *ppxList;
    const uint32_t n = sl_dispatchedInstance(list, sl_dispatchedObject(), SL_OBJ_DHCPV4_CLIENT);
    char client[kText] = {0};
    sl_getObjName(list, SL_OBJ_DHCPV4_CLIENT, n, client);
    char mapping[kText] = {0};
    // The interface is read from the database through the client's object name, unlike the add,
    // which takes it from the request.
    if (!readValues(client, SL_OBJ_DHCPV4_CLIENT, {{SL_DHCPC_INTERFACE, mapping}}, "Interface")) return -1;
    char name[kText] = {0};
    if (!readValues(mapping, SL_OBJ_IP_IFACE, {{SL_IPIF_NAME, name}}, "Name")) return -1;
    char section[kText] = {0};
    if (!lanSection(name, section)) return -1;

    char addr[kText] = {0};
    char mask[kText] = {0};
    // The static address and mask come from the first IPv4 address object of the request, not from
    // the database.
    VARN_GET_VALUE(list, SL_OBJ_IPV4ADDR, 1, SL_IPV4_ADDRESS, addr);
    VARN_GET_VALUE(list, SL_OBJ_IPV4ADDR, 1, SL_IPV4_MASK, mask);
    SlConfigListGuard cfg(VARN_CREATE_CONFIG());
    if (cfg.p == nullptr) return -1;
    UciConfigData* d = sl_uciSetOn(cfg.p, section);
    if (d == nullptr) return -1;
    UCI_VERIFY_SET(d, "proto", "static", 0, 7, 1);
    UCI_VERIFY_SET(d, "ipaddr", addr, 0, sizeof addr, 1);
    UCI_VERIFY_SET(d, "netmask", mask, 0, sizeof mask, 1);
    sl_uciCommitFor(kFn, __LINE__, "network", cfg.p);
    cfg.p = nullptr;

    SlReply r(list, 0, kFn);
    // Each IPv4 address object of the request is answered as static under its own name, whereas
    // the add builds the name of address 1 itself.
    sl_forEachObj(list, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IPV4ADDR) return true;
        ObjList* a = r.add(o->sObjName, VARN_OBJ_MODIFY);
        SlReply::set(a, "AddressingType", "Static");
        SlReply::set(a, "X_KOMBEX_COM_Description", "br-lan, Proto: Static");
        return r.ok;
    });
    return r.ok ? 0 : -1;
}

}  // namespace

extern "C" {

int sl_modifyLANAddressing(ObjList** ppxObjList, uint32_t unMode)
{
    if (ppxObjList == nullptr || *ppxObjList == nullptr) return -1;
    // Any mode other than 1 takes the delete path; the dispatcher in sl_modify.cpp passes 1 and 2
    // and does not use the returned value.
    return unMode == 1 ? clientAdded(ppxObjList) : clientDeleted(ppxObjList);
}

}  // extern "C"
