// DNS relay: management changes of the DNS objects, and their error objects.
#include <string.h>

#include "network_dns.h"
#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"

namespace {

const char* const kFn = "dns_modify";
#define DNS_LOG(level, fmt, ...) SL_LOG_AS(level, kFn, fmt, ##__VA_ARGS__)
#define DNS_FMT(buf, fmt, ...) SL_FMT_AS(kFn, buf, sizeof(buf), fmt, ##__VA_ARGS__)

const int32_t kErrNoObject = -208;
const size_t kTallySlots = 6;             // changes counted per interface and request
const size_t kIfacePathLen = 20;          // strlen("Device.IP.Interface.")
// Counted from 0: in "Device.IP.Interface.4." the components are Device 0, IP 1, Interface 2, and
// the instance number 3, which gives 4.
const int32_t kIfaceInstanceComponent = 3;

// The changes of one request, per interface instance; lives only for the call.
struct DnsServerTally {
    uint32_t unInstance;
    // A slot is free while both of its addresses are empty. An added or enabled server fills the
    // new side, a deleted one the old side.
    struct {
        char sOld[45];
        char sNew[45];
    } axSlots[kTallySlots];
    DnsServerTally* pxNext;
};

struct TallyGuard {
    DnsServerTally* p = nullptr;
    TallyGuard() = default;
    // Copying is ruled out because two guards holding the same chain would free it twice.
    TallyGuard(const TallyGuard&) = delete;
    TallyGuard& operator=(const TallyGuard&) = delete;
    ~TallyGuard() { clear(); }
    void clear()
    {
        // The next pointer is read before its node is freed. The loop leaves p null, so the
        // destructor finds nothing to do after an explicit clear.
        while (p != nullptr) {
            DnsServerTally* next = p->pxNext;
            varn_free(p, __FILE__, __LINE__);
            p = next;
        }
    }
};

// An empty address leaves the slot free.
void putAddress(char (&slot)[45], const char* psAddr) { memcpy(slot, psAddr, strnlen(psAddr, sizeof slot - 1)); }

// The state of one request as it passes from object to object. Relay and lan refer to variables of
// dns_modify, and errObj points into the request's own list without owning it. At the end
// copyFailed outranks err, and err outranks a plain result.
struct Modify {
    Modify(SlData* pxSd, DnsRelayConfig& xRelay, DnsRelayLanConfig& xLan) : sd(pxSd), relay(xRelay), lan(xLan) {}
    SlData* sd;
    DnsRelayConfig& relay;
    DnsRelayLanConfig& lan;
    TallyGuard tally;
    SlErrInfo err{};
    ObjList* errObj = nullptr;
    bool copyFailed = false;
    int32_t result = 0;
};

// The Enable of Device.DNS.Client. or Device.DNS.Relay.; false ends the walk.
bool relaySwitch(Modify& m, ObjList* o)
{
    for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
        // Both switches are handled alike, so one function serves the client object and the relay
        // object. Other parameters are passed over.
        if (p->unParamId != SL_DNSCLI_ENABLE && p->unParamId != SL_DNSREL_ENABLE) continue;
        int32_t rc;
        if (strcmp(p->sParamValue, "1") == 0) {
            // Writes the section with the LAN address that dns_modify read from the database
            // before the walk.
            rc = dns_writeConfig(&m.lan);
            // Whether the section had to be added is no news for the request.
            m.result = rc == -1 ? -1 : 0;
        } else if (strcmp(p->sParamValue, "0") == 0) {
            DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : disable of DNS object \n");
            rc = sl_uninitDNS();
            // Unlike the write above, the result is kept as it is. A value other than -1 is
            // reported to the caller but does not end the walk.
            m.result = rc;
        } else {
            continue;
        }
        if (rc == -1) {
            DNS_LOG(SL_LOG_ERROR, "DNS RELAY : Writing to dns relay configuration file failed\n");
            return false;
        }
    }
    return true;
}

// Finds the node of an interface instance or appends a new one, so changes to the same interface
// share one set of slots. The new node belongs to the guard in Modify; null means that memory ran
// out, and the caller sets the result.
DnsServerTally* tallyOf(Modify& m, uint32_t unKey)
{
    DnsServerTally* last = nullptr;
    for (DnsServerTally* t = m.tally.p; t != nullptr; t = t->pxNext) {
        if (t->unInstance == unKey) return t;
        last = t;
    }
    if (last != nullptr) DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : A new FWD Instance within this MODIFY request\n");
    // The zeroed memory matters: the search for a free slot and the end of each copied address
    // both rely on it.
    auto* t = static_cast<DnsServerTally*>(varn_calloc(1, sizeof(DnsServerTally), __FILE__, __LINE__));
    if (t == nullptr) {
        if (last == nullptr)
            DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY : malloc failed to allocate Notify structure\n");
        else
            DNS_LOG(SL_LOG_CRITICAL, "DNS RELAY : malloc failed\n");
        return nullptr;
    }
    t->unInstance = unKey;
    (last == nullptr ? m.tally.p : last->pxNext) = t;
    return t;
}

void refuse(Modify& m, ObjList* o, const char* psParam)
{
    // The name is copied with its closing zero and without a bound, so it has to fit sErrParam.
    // The callers pass the short literals "DNSServer" and "Interface", and write the message
    // before they come here.
    memcpy(m.err.sErrParam, psParam, strlen(psParam) + 1);
    m.err.nErrCode = SL_ERR_INVALID_VALUE;
    m.errObj = o;
    m.result = SL_ERR_INVALID_VALUE;
}

// One instance of the server or forwarding table; false ends the walk.
bool instance(Modify& m, ObjList* o)
{
    DnsRelayFwdingConfig s;
    memset(&s, 0, sizeof s);
    uint32_t unKey = 0;
    // Points into the entries held by m.relay, which outlive the walk.
    DnsRelayFwdingConfig* pxMatch = nullptr;
    bool bEnabling = false;
    if (DNS_FMT(s.sFwdObjName, "%s", o->sObjName) != 0) {
        m.copyFailed = true;
        return false;
    }
    // Remembered now because the object's operation is overwritten with MODIFY further down, after
    // which an add could no longer be told from a change.
    const bool bAdd = (o->unObjOper & VARN_OBJ_ADD) != 0;
    if (!bAdd) {
        int32_t n = 0;
        // Bounded by the end of the chain as well as by the entry count, whichever comes first.
        for (DnsRelayFwdingConfig* e = m.relay.pxDnsRelayFwdingConfig; e != nullptr && n < m.relay.nFwdEntries;
             e = e->pxNext, n++) {
            // The stored name lacks the final dot that the request's name carries:
            // "Device.DNS.Relay.Forwarding.2" must become "Device.DNS.Relay.Forwarding.2." to
            // match.
            char sName[128];
            if (DNS_FMT(sName, "%s.", e->sFwdObjName) != 0) {
                m.copyFailed = true;
                return false;
            }
            if (strncmp(sName, o->sObjName, sizeof sName) == 0) {
                pxMatch = e;
                break;
            }
        }
        // An instance the database does not know is skipped, and the walk continues with the next
        // object of the request.
        if (pxMatch == nullptr) {
            DNS_LOG(SL_LOG_ERROR, "DNS RELAY : No corresponding FWD entry in DB for DEL/MODIFY Operation\n");
            return true;
        }
        // The stored interface serves as the key, since a delete or a change need not name one. An
        // Interface parameter in the request replaces it below.
        unKey = static_cast<uint32_t>(dnsmasq_getInstanceNumber(pxMatch->sInterface, kIfaceInstanceComponent));
    } else {
        DNS_LOG(SL_LOG_DEBUG, "DNS RELAY : A New Fwding Entry for which (DEF)WAN_UP has never been received\n");
        if (sl_cfgFirstParam(o) == nullptr) {
            o->unObjOper = VARN_OBJ_MODIFY;
            return false;
        }
    }

    for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
        switch (p->unParamId) {
        case SL_DNSSRV_ENABLE:
        case SL_DNSFWD_ENABLE:
            if (strcmp(p->sParamValue, "1") != 0) {
                s.bEnable = 0;
                o->unObjOper = VARN_OBJ_MODIFY;
                return false;
            }
            s.bEnable = 1;
            bEnabling = true;
            break;
        case SL_DNSSRV_SERVER:
        case SL_DNSFWD_SERVER: {
            char sAddr[128];
            uint32_t unLen = 0;
            if (lan_isValidIpAddress(p->sParamValue) != 1 && lan_validateIPv6Addr(p->sParamValue, sAddr, &unLen) != 0) {
                // The message is formatted first. If that fails, no error code is set yet, and the
                // request ends as a failed copy without an error object.
                if (DNS_FMT(m.err.sErrMsg, "Invalid IP Address - %s", p->sParamValue) != 0) {
                    m.copyFailed = true;
                    return false;
                }
                refuse(m, o, "DNSServer");
                return false;
            }
            if (DNS_FMT(s.sDNSServer, "%s", p->sParamValue) != 0) {
                m.copyFailed = true;
                return false;
            }
            break;
        }
        case SL_DNSSRV_INTERFACE:
        case SL_DNSFWD_INTERFACE:
            if (DNS_FMT(s.sInterface, "%s", p->sParamValue) != 0) {
                m.copyFailed = true;
                return false;
            }
            unKey = static_cast<uint32_t>(dnsmasq_getInstanceNumber(p->sParamValue, kIfaceInstanceComponent));
            break;
        // A parameter that cannot be edited is logged and passed over; the rest of the object is
        // still handled.
        default:
            DNS_LOG(SL_LOG_ERROR, " DNS RELAY : Received MODIFY request for a non-editable parameter ID %s\n",
                    p->sParamName);
            break;
        }
    }

    DnsServerTally* t = tallyOf(m, unKey);
    if (t == nullptr) {
        m.result = SL_ERR_NO_MEMORY;
        return false;
    }
    // Takes the first slot with both sides empty. An object that writes neither side therefore
    // uses none up, while a seventh recorded change for one interface finds no room and ends the
    // walk.
    size_t slot = 0;
    while (slot < kTallySlots && (t->axSlots[slot].sOld[0] != '\0' || t->axSlots[slot].sNew[0] != '\0')) slot++;
    if (slot == kTallySlots) {
        DNS_LOG(SL_LOG_ERROR, "DNS RELAY : Too Many Static DNS Servers for Interface %s\n", s.sInterface);
        return false;
    }
    auto& xSlot = t->axSlots[slot];
    DNS_LOG(SL_LOG_DEBUG, " DNS RELAY : Oper Value %d\n", static_cast<int>(o->unObjOper));
    if (bAdd) {
        const size_t unLen = strnlen(s.sInterface, sizeof s.sInterface);
        // The path must go on past the table's name: "Device.IP.Interface." has 20 characters and
        // is refused, "Device.IP.Interface.1" has 21 and passes. A missing Interface parameter has
        // length 0 and is refused as well.
        if (unLen <= kIfacePathLen) {
            DNS_LOG(SL_LOG_ERROR, " DNS RELAY : Invalid Length(%d) of Interface Parameter\n", static_cast<int>(unLen));
            if (DNS_FMT(m.err.sErrMsg, "Invalid Length(%d) of Interface Parameter", static_cast<int>(unLen)) != 0) {
                m.copyFailed = true;
                return false;
            }
            refuse(m, o, "Interface");
            return false;
        }
        putAddress(xSlot.sNew, s.sDNSServer);
        o->unObjOper = VARN_OBJ_MODIFY;
    } else if (o->unObjOper & VARN_OBJ_DELETE) {
        // The address comes from the stored entry, as a delete request need not carry it.
        putAddress(xSlot.sOld, pxMatch->sDNSServer);
    } else if ((o->unObjOper & VARN_OBJ_MODIFY) && bEnabling) {
        putAddress(xSlot.sNew, pxMatch->sDNSServer);
    }
    return true;
}

}  // namespace

extern "C" {

int32_t dns_modify(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    DnsRelayConfig xRelay;
    memset(&xRelay, 0, sizeof xRelay);
    DnsRelayLanConfig xLan;
    memset(&xLan, 0, sizeof xLan);
    char sInfo[SL_DB_INFO_SIZE];
    memset(sInfo, 0, sizeof sInfo);
    // Declared outside the block below, because the result and the error details are still needed
    // after the configuration entries have been released.
    Modify m(pxSldata, xRelay, xLan);
    {
        DnsFwdEntriesGuard entries(&xRelay);
        SlObjListGuard list(VARN_CREATE_OBJ());
        if (list.p == nullptr) {
            SL_CRIT(" DNS RELAY : malloc failed to allocate Object List\n");
            pxSldata->nResult = SL_ERR_NO_MEMORY;
            return SL_ERR_NO_MEMORY;
        }
        // Besides the DNS objects this asks for the IPAddress of the first interface's first IPv4
        // entry, which relaySwitch needs when it writes the section.
        if (pxSlToCall->getValueFromDb(list.p, sInfo, "Device.DNS.Relay.", SL_DB_MODE_OBJECT, "Device.DNS.Client.",
                                       SL_DB_MODE_OBJECT, "Device.IP.Interface.1.IPv4Address.1.", SL_DB_MODE_FILTER,
                                       "IPAddress", SL_DB_ANY, (const char*)nullptr) != 0) {
            SL_ERR(" DNS RELAY : Unable to read from DB\n");
            pxSldata->nResult = DNS_ERR_REPLY;
            return DNS_ERR_REPLY;
        }
        // The value stays as the result of the request unless an object replaces it during the
        // walk.
        m.result = dns_getCfgFromDbObj(list.p, &xRelay, &xLan);
        if (m.result == -1) {
            SL_ERR("DNS RELAY : dns_getCfgFromDbObj Failed for %s\n", "Device.DNS.Relay.");
            pxSldata->nResult = DNS_ERR_REPLY;
            return DNS_ERR_REPLY;
        }
        varn_delObj(list.release(), 4, 3);

        for (ObjList* o = sl_cfgFirstObj(pxSldata->pxObjList); o != nullptr;
             o = sl_cfgNextObj(pxSldata->pxObjList, o)) {
            // A break inside the switch leaves just the switch, so this flag carries the wish to
            // stop out to the loop.
            bool bGoOn = true;
            switch (o->unObjId) {
            case SL_OBJ_DNS_CLIENT:
            case SL_OBJ_DNS_RELAY: bGoOn = relaySwitch(m, o); break;
            case SL_OBJ_DNS_SERVER:
            case SL_OBJ_DNS_FWD: bGoOn = instance(m, o); break;
            default: SL_ERR("DNS RELAY : Unsupported Object Type %d", o->unObjId); break;
            }
            if (!bGoOn) break;
        }
    }
    // The tally and the entries are released here, before the error object replaces the list.
    m.tally.clear();

    int32_t nResult = m.result;
    // A failed copy is reported as a bare -1, even if an error had been noted. A refused value
    // gets an error object, and its code stands unless building that object fails.
    if (m.copyFailed) {
        nResult = -1;
    } else if (m.err.nErrCode != 0) {
        int32_t rc = lan_prepareErrorObj(pxSldata, m.errObj, &m.err);
        if (rc != 0) {
            SL_INFO("Got a Critical Error %d while preparing data for Error %d\n", nResult, m.err.nErrCode);
            nResult = rc;
        }
    }
    pxSldata->nResult = nResult;
    return nResult;
}

// Replaces the request's objects with a single one that names the failed object and carries the
// error message on its parameters. When it returns 0 the former list contents are gone, so the
// caller must not use pxObj again.
int32_t lan_prepareErrorObj(SlData* pxSldata, ObjList* pxObj, SlErrInfo* pxErr)
{
    SL_DBG("DHCP : lan_prepareErrorObj Start for %s\n", pxObj != nullptr ? pxObj->sObjName : "");
    if (pxObj == nullptr) return kErrNoObject;
    if (pxSldata == nullptr || pxErr == nullptr) return SL_ERR_NO_MEMORY;
    // The error object is built in a list of its own because its names are read from pxObj, which
    // the request's list still holds. A failure on the way leaves that list as it was.
    SlObjListGuard errList(VARN_CREATE_OBJ());
    if (errList.p == nullptr) {
        SL_CRIT(" DHCP : VARN_CREATE_OBJ failed for ErrObj\n");
        return SL_ERR_NO_MEMORY;
    }
    ObjList* pxErrObj = VARN_OBJECT_SET(errList.p, pxObj->sObjName, pxSldata->unSlId, VARN_OBJ_MODIFY);
    if (pxErrObj == nullptr) {
        SL_CRIT(" DHCP : VARN_OBJECT_SET failed for ErrObj\n");
        return SL_ERR_NO_MEMORY;
    }
    // The host's id fields are 16 bits wide: the code travels as its low 16 bits.
    const uint16_t unCode = static_cast<uint16_t>(pxErr->nErrCode);
    // With a named parameter the reply blames just that one. Without a name, each parameter of the
    // object is returned with the same message.
    if (strnlen(pxErr->sErrParam, sizeof pxErr->sErrParam) > 0) {
        SL_DBG("Specific Parameter == %.*s\n", static_cast<int>(sizeof pxErr->sErrParam), pxErr->sErrParam);
        ParamList* p = VARN_PARAM_SET(pxErrObj, pxErr->sErrParam, pxErr->sErrMsg);
        if (p == nullptr) return SL_ERR_NO_MEMORY;
        // The parameter's id field carries the error code here instead of an id. A code of -1, for
        // example, would travel as 65535.
        p->unParamId = unCode;
    } else {
        for (ParamList* q = sl_cfgFirstParam(pxObj); q != nullptr; q = sl_cfgNextParam(pxObj, q)) {
            SL_DBG("Parameter == %s\n", q->sParamName);
            ParamList* p = VARN_PARAM_SET(pxErrObj, q->sParamName, pxErr->sErrMsg);
            if (p == nullptr) return SL_ERR_NO_MEMORY;
            p->unParamId = unCode;
        }
    }
    // pxObj belongs to the request's list: it is not looked at past this point.
    if (pxSldata->pxObjList == nullptr) {
        pxSldata->pxObjList = errList.release();
    } else {
        // The list's head is used again on the next line, so it has to survive this call; hence
        // the 2, where the calls that drop a whole list pass 3.
        varn_delObj(pxSldata->pxObjList, 4, 2);
        sl_moveObjects(pxSldata->pxObjList, errList.p);
    }
    SL_DBG("DHCP : lan_prepareErrorObj return with %d\n", 0);
    return 0;
}

}  // extern "C"
