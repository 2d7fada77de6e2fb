// DNS relay: connection events. The DNS tables follow the WAN connections through the request's
// reply; dnsmasq's section follows the default LAN's address.
#include <string.h>

#include <initializer_list>

#include "network_dns.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

// Every line of the event handling carries the exported function's name.
const char* const kFn = "dns_notify";
#define DNS_LOG(level, fmt, ...) SL_LOG_AS(level, kFn, fmt, ##__VA_ARGS__)
// The target must be a true array, because sizeof of a pointer would give the pointer's size as
// the limit. Callers take a nonzero result as a failed copy and give up with -1.
#define DNS_COPY(buf, src) SL_FMT_AS(kFn, buf, sizeof(buf), "%s", (src))

const uint32_t kIdDefaultLanUp = 0;
const uint32_t kIdWanDel = 56;
const uint32_t kIdWanUp = 73;
const uint32_t kIdWanDown = 74;
const uint32_t kIdDefaultLanModify = 90;

const char* const kFwdTable = "Device.DNS.Relay.Forwarding.";
const char* const kServerTable = "Device.DNS.Client.Server";
const uint32_t kNewInstanceFlag = 0x400;
const size_t kMinServerLen = 7;  // shorter values are no server address

// The parameters of a notification record, in order.
ParamList* firstParam(ParamList* pxHead)
{
    // The list is a ring closed through the head's own link, so a link back to the head means
    // empty. A null head or a null link counts as empty too, which lets the handlers loop over a
    // notification without parameters.
    if (pxHead == nullptr || pxHead->xLink.pxNext == nullptr || pxHead->xLink.pxNext == &pxHead->xLink)
        return nullptr;
    return VARN_PARAM_OF(pxHead->xLink.pxNext);
}

ParamList* nextParam(ParamList* pxHead, ParamList* p)
{
    // Reaching the head's link again is the end of the ring. Without this test the head itself
    // would be taken for a parameter.
    return p->xLink.pxNext == &pxHead->xLink ? nullptr : VARN_PARAM_OF(p->xLink.pxNext);
}

// What the handlers share for one notification. Relay and lan refer to variables of dns_notify and
// sd may be null, so an Event must not outlive the call. The scratch entry collects the interface,
// type and server named by the parameters.
struct Event {
    SlData* sd;
    ParamList* params;
    uint32_t id;
    DnsRelayConfig& relay;
    DnsRelayLanConfig& lan;
    DnsRelayFwdingConfig scratch;
};

// Both the switch and the reported status must say enabled. The WAN handlers leave the tables
// alone otherwise, while lanEvent looks at the switch alone.
bool relayActive(const DnsRelayConfig& r) { return r.bEnable == 1 && r.nStatus == DNS_STATUS_ENABLED; }

// The default LAN came up (0) or changed its address (90): the section listens on it.
int32_t lanEvent(Event& ev, int32_t nResult)
{
    if (ev.id == kIdDefaultLanUp) {
        // The address comes from the notification alone, since handle does not ask the database
        // for the LAN data. It is stored in ev.lan before the switch is tested.
        for (ParamList* p = firstParam(ev.params); p != nullptr; p = nextParam(ev.params, p))
            if (strcmp(p->sParamName, "ipaddr") == 0 && DNS_COPY(ev.lan.sIpAddr, p->sParamValue) != 0) return -1;
        // With the relay switched off there is no section to write, and the result of the
        // configuration read is passed on unchanged.
        if (ev.relay.bEnable == 0) return nResult;
        int32_t rc = dns_writeConfig(&ev.lan);
        if (rc == -1) {
            DNS_LOG(SL_LOG_ERROR, "DNS RELAY : Writing dns relay configuration file failed in LAN_UP\n");
            return -1;
        }
        return rc;
    }

    if (ev.relay.bEnable == 0) return nResult;
    char sOld[16] = {0};
    char sNew[16] = {0};
    for (ParamList* p = firstParam(ev.params); p != nullptr; p = nextParam(ev.params, p)) {
        if (strcmp(p->sParamName, "old_ipaddr") == 0 && DNS_COPY(sOld, p->sParamValue) != 0) return -1;
        if (strcmp(p->sParamName, "new_ipaddr") == 0 && DNS_COPY(sNew, p->sParamValue) != 0) return -1;
    }
    DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : Received IP - Old : %s, New : %s\n", sOld, sNew);
    // An unchanged address needs no rewrite. The same exit is taken when neither parameter was
    // sent, because both buffers are then still empty and compare equal.
    if (strncmp(sOld, sNew, sizeof sOld) == 0) return nResult;
    if (DNS_COPY(ev.lan.sIpAddr, sNew) != 0) return -1;
    int32_t rc = dns_writeConfig(&ev.lan);
    if (rc == -1) {
        DNS_LOG(SL_LOG_ERROR, "DNS RELAY : Writing dns relay configuration file failed in LAN_MODIFY\n");
        return -1;
    }
    return rc;
}

// A WAN connection came up: its servers not known yet become new table instances, its disabled
// instances are enabled again.
int32_t wanUp(Event& ev, int32_t nResult)
{
    // The new instances travel back in the caller's reply list, so without one there is nowhere to
    // put them. This is no failure of the event, and the earlier result is returned.
    if (ev.sd == nullptr) {
        DNS_LOG(SL_LOG_ERROR, "Received Empty object list from pravex\n");
        return nResult;
    }
    if (!relayActive(ev.relay)) {
        DNS_LOG(SL_LOG_ERROR, "DNS RELAY : DNSRelay is Not Active. Enable %d, Status %d\n", ev.relay.bEnable,
                static_cast<int>(ev.relay.nStatus));
        return nResult;
    }
    DnsRelayFwdingConfig& s = ev.scratch;
    // A first pass collects the interface and type, and a second one handles the servers. With a
    // single pass, a server listed ahead of "mappingobj" would be paired with an empty interface.
    for (ParamList* p = firstParam(ev.params); p != nullptr; p = nextParam(ev.params, p)) {
        if (strcmp(p->sParamName, "mappingobj") == 0 && DNS_COPY(s.sInterface, p->sParamValue) != 0) return -1;
        // PPPoE connections are entered in the tables as type "IPCP"; other address types are
        // copied as they came.
        if (strcmp(p->sParamName, "addrtype") == 0 &&
            DNS_COPY(s.sType, strcmp(p->sParamValue, "PPPoE") == 0 ? "IPCP" : p->sParamValue) != 0)
            return -1;
    }
    const bool bStatic = strcmp(s.sType, "Static") == 0;
    ObjList* pxReply = ev.sd->pxObjList;
    for (ParamList* p = firstParam(ev.params); p != nullptr; p = nextParam(ev.params, p)) {
        // Any parameter whose name begins with "dns" is taken as a server, whatever follows the
        // prefix.
        if (strncmp(p->sParamName, "dns", 3) != 0) continue;
        const bool bLongEnough = strnlen(p->sParamValue, sizeof p->sParamValue) >= kMinServerLen;
        // Emptied on each round, so that a value that is too short does not leave the previous
        // parameter's server in the scratch entry.
        s.sDNSServer[0] = '\0';
        if (bLongEnough && DNS_COPY(s.sDNSServer, p->sParamValue) != 0) return -1;

        bool bKnown = false;
        if (ev.relay.nFwdEntries >= 1 && ev.relay.pxDnsRelayFwdingConfig != nullptr) {
            for (DnsRelayFwdingConfig* e = ev.relay.pxDnsRelayFwdingConfig; e != nullptr; e = e->pxNext) {
                if (strncmp(e->sInterface, s.sInterface, sizeof e->sInterface) != 0) continue;
                // A server is known only for the same interface: the same address under another
                // connection still gets its own instance. The walk goes on after a match, because
                // later entries of the interface may be disabled and need enabling.
                if (bLongEnough && strncmp(e->sDNSServer, s.sDNSServer, sizeof e->sDNSServer) == 0) bKnown = true;
                if (e->nStatus != DNS_STATUS_DISABLED) continue;
                char sName[128];
                // The entries hold their object name without the final dot, while the reply wants
                // it, as in "Device.DNS.Relay.Forwarding.1.".
                if (SL_FMT_AS(kFn, sName, sizeof sName, "%s.", e->sFwdObjName) != 0) return -1;
                ObjList* o = VARN_OBJECT_SET(pxReply, sName, ev.sd->unSlId, VARN_OBJ_MODIFY);
                if (o == nullptr) {
                    DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY : Could not set object  %s\n", sName);
                    return DNS_ERR_REPLY;
                }
                VARN_PARAM_SET(o, "Status", "Enabled");
            }
            if (bKnown) continue;
        } else {
            DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : Number of FwdEntries is 0. Directly Add Entry in DB \n");
        }
        if (!bLongEnough) continue;
        // One new server gives one object in each table, so two new servers of a non-static
        // connection add four objects, and two of a static connection add two. The test inside
        // compares pointers, which works because psTable is a copy of one of these two constants.
        for (const char* psTable : {kFwdTable, kServerTable}) {
            // A static connection's servers are the client's own: only the relay learns them.
            if (bStatic && psTable == kServerTable) continue;
            ObjList* o = varn_addObjList(pxReply, psTable, ev.sd->unSlId, 0, VARN_OBJ_ADD,
                                         bStatic ? 0u : kNewInstanceFlag);
            if (o == nullptr) {
                DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY : Could not set object  %s\n", psTable);
                return DNS_ERR_REPLY;
            }
            VARN_PARAM_SET(o, "Enable", "1");
            VARN_PARAM_SET(o, "Status", "Enabled");
            VARN_PARAM_SET(o, "Interface", s.sInterface);
            VARN_PARAM_SET(o, "Type", s.sType);
            VARN_PARAM_SET(o, "DNSServer", s.sDNSServer);
        }
    }
    return nResult;
}

// A WAN connection was deleted (56) or went down (74): its instances go, or are disabled.
int32_t wanGone(Event& ev, int32_t nResult)
{
    if (ev.sd == nullptr) {
        DNS_LOG(SL_LOG_ERROR, "Received Empty object list from pravex\n");
        return nResult;
    }
    DnsRelayFwdingConfig& s = ev.scratch;
    // The parameters are read to the end before an instance is touched, so a "family" that follows
    // "mappingobj" can still call the whole event off. That exit applies to the down event; a
    // deletion is carried out whatever the family.
    for (ParamList* p = firstParam(ev.params); p != nullptr; p = nextParam(ev.params, p)) {
        if (strcmp(p->sParamName, "mappingobj") == 0) {
            if (DNS_COPY(s.sInterface, p->sParamValue) != 0) return -1;
            DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : The Interface to be deleted is %s\n", s.sInterface);
        }
        if (ev.id == kIdWanDown && strcmp(p->sParamName, "family") == 0 && strcmp(p->sParamValue, "IPv6") == 0) {
            DNS_LOG(SL_LOG_INFO, "V6 wan dns support not available");
            return nResult;
        }
    }
    if (!relayActive(ev.relay)) return nResult;
    // The walk does not stop at the first match, because one connection can own several servers.
    // If no "mappingobj" came, the scratch interface is empty and matches just those entries whose
    // interface is empty too.
    for (DnsRelayFwdingConfig* e = ev.relay.pxDnsRelayFwdingConfig; e != nullptr; e = e->pxNext) {
        if (strncmp(e->sInterface, s.sInterface, sizeof e->sInterface) != 0) {
            DNS_LOG(SL_LOG_DEBUG,
                    "REceived interface %s does not match with DB INterface %s. Search next one\n", s.sInterface,
                    e->sInterface);
            continue;
        }
        char sName[128];
        if (SL_FMT_AS(kFn, sName, sizeof sName, "%s.", e->sFwdObjName) != 0) return -1;
        // Event 56 answers with a delete object that needs no parameters. Event 74 keeps the
        // instance and sets its Status to "Disabled", the state wanUp looks for when the
        // connection returns.
        ObjList* o = VARN_OBJECT_SET(ev.sd->pxObjList, sName, ev.sd->unSlId,
                                     ev.id == kIdWanDel ? VARN_OBJ_DELETE : VARN_OBJ_MODIFY);
        if (o == nullptr) {
            // The reply is the caller's: it keeps what it holds.
            DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY :  malloc failed during object:%s set \n", e->sFwdObjName);
            return DNS_ERR_REPLY;
        }
        if (ev.id == kIdWanDown) VARN_PARAM_SET(o, "Status", "Disabled");
    }
    return nResult;
}

// Reads the stored DNS configuration afresh for each notification, makes sure the reply can take
// objects, and passes the event on by its id. The result of the read is handed to the handlers,
// which return it when they have nothing of their own to report.
int32_t handle(SlData* pxSldata, SlNotifyRecord* pxNotify, DnsRelayConfig& relay, DnsRelayLanConfig& lan)
{
    char sInfo[SL_DB_INFO_SIZE];
    memset(sInfo, 0, sizeof sInfo);
    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        DNS_LOG(SL_LOG_CRITICAL, " DNS RELAY :  malloc failed  to allocate Object List\n");
        return SL_ERR_NO_MEMORY;
    }
    // The argument list has no count, so the null pointer at the end is what closes it. The cast
    // gives it the type of the strings before it.
    if (pxSlToCall->getValueFromDb(list.p, sInfo, "Device.DNS.Relay.", SL_DB_MODE_OBJECT, "Device.DNS.Client.",
                                   SL_DB_MODE_OBJECT, (const char*)nullptr) != 0) {
        DNS_LOG(SL_LOG_ERROR, " DNS RELAY : PRAVEX_GETVALUE_FROM_DB failed in Notify\n");
        return -1;
    }
    // The null third argument leaves out the LAN data. Just -1 counts as failure here; other
    // values go on as the result of the event.
    int32_t nResult = dns_getCfgFromDbObj(list.p, &relay, nullptr);
    if (nResult == -1) {
        DNS_LOG(SL_LOG_ERROR, "DNS RELAY : dns_getCfgFromDbObj Failed for %s\n", "Device.DNS.Relay.");
        return -1;
    }
    // From here on the configuration lives in relay, and the raw list is dropped before the reply
    // is built. It is taken out of the guard first, so that it is not freed a second time on
    // return.
    varn_delObj(list.release(), 4, 3);

    // A missing request is merely logged, because the LAN events work without a reply. The WAN
    // handlers test for it themselves.
    if (pxSldata == nullptr) {
        DNS_LOG(SL_LOG_INFO, "received NULL pxSldata in notify %d\n", static_cast<int>(pxNotify->unNotifyId));
    } else if (pxSldata->pxObjList == nullptr) {
        pxSldata->pxObjList = VARN_CREATE_OBJ();
        if (pxSldata->pxObjList == nullptr) {
            DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY : VARN_CREATE_OBJ failed \n");
            return SL_ERR_NO_MEMORY;
        }
    }

    // The closing braces zero the scratch entry, so a parameter missing from the notification
    // reads as an empty string in the handlers.
    Event ev{pxSldata, pxNotify->pxParams, pxNotify->unNotifyId, relay, lan, {}};
    switch (ev.id) {
    case kIdDefaultLanUp:
    case kIdDefaultLanModify: return lanEvent(ev, nResult);
    case kIdWanUp: return wanUp(ev, nResult);
    case kIdWanDel:
    case kIdWanDown: return wanGone(ev, nResult);
    default: return nResult;
    }
}

}  // namespace

extern "C" int32_t dns_notify(SlData* pxSldata, SlNotifyRecord* pxNotify)
{
    if (pxNotify == nullptr) {
        SL_ERR("DNS RELAY : dns_notify without a notification\n");
        return -1;
    }
    SL_DBG("DNS RELAY : dns_notify %d \n", static_cast<int>(pxNotify->unNotifyId));
    DnsRelayConfig xRelay;
    memset(&xRelay, 0, sizeof xRelay);
    DnsRelayLanConfig xLan;
    memset(&xLan, 0, sizeof xLan);
    // Declared after xRelay is zeroed and in the scope around handle, so the forwarding entries
    // stay valid for the handlers and are released on whichever way handle returns.
    DnsFwdEntriesGuard entries(&xRelay);
    int32_t nResult = handle(pxSldata, pxNotify, xRelay, xLan);
    SL_DBG("DNS RELAY : Return Value from DNS_Notify %d\n", nResult);
    return nResult;
}
