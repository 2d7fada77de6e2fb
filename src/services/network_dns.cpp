// DNS relay: the records read from the database, dnsmasq's UCI section, start-up and switch-off.
#include "network_dns.h"

#include <arpa/inet.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "sl_config_util.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_path.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

// Sets up dnsmasq's section of package dhcp when the DNS relay starts, and makes sure a relay file
// exists when it is switched off. Start-up reads the relay and LAN address objects, copies them
// into plain records and, if the relay is enabled, creates a missing section, clears its two lists
// and sets the options again. Those steps are separate commits in that order, since each builds on
// the one before. The forwarding entries form a linked list owned by the relay record and are
// released by a guard on every return from start-up.
const char* const kLanAddrObj = "Device.IP.Interface.1.IPv4Address.1.";
const char* const kDhcpFile = "/etc/config/dhcp";
const char* const kRelayConfFile = "/opt/zepra/etc/dnsrelay.conf";
// UCI's notation for the first section of type dnsmasq, whose index counts from 0.
const char* const kSection = "@dnsmasq[0]";

// Status texts that are none of the three leave the field as it was.
void readStatus(uint32_t& field, const char* text)
{
    if (strcmp(text, "Disabled") == 0)
        field = DNS_STATUS_DISABLED;
    else if (strcmp(text, "Enabled") == 0)
        field = DNS_STATUS_ENABLED;
    else if (strcmp(text, "Error") == 0)
        field = DNS_STATUS_ERROR;
}

uint8_t isOn(const char* text) { return strcmp(text, "1") == 0 ? 1 : 0; }

// One section operation of package dhcp; committed and released by commit() (its log line under
// the caller's name), released here when never committed.
struct DhcpEntry {
    // Members are initialised in declaration order, so list has to stay above data, which is made
    // from it.
    UciConfigList* list = VARN_CREATE_CONFIG();
    UciConfigData* data = list != nullptr ? varn_addUCIConfigData(list) : nullptr;

    DhcpEntry() = default;
    DhcpEntry(const DhcpEntry&) = delete;
    DhcpEntry& operator=(const DhcpEntry&) = delete;
    bool ok() const { return data != nullptr; }
    void commit(const char* psFunc, int nLine)
    {
        sl_uciCommitFor(psFunc, nLine, "dhcp", list);
        // The commit releases the list, so the pointer is dropped to keep the destructor from
        // releasing it again; data must not be used after this.
        list = nullptr;
    }
    ~DhcpEntry()
    {
        if (list != nullptr) varn_delConf(list);
    }
};

}  // namespace

extern "C" {

void dns_freeFwdEntries(DnsRelayConfig* pxRelay)
{
    if (pxRelay == nullptr) return;
    DnsRelayFwdingConfig* e = pxRelay->pxDnsRelayFwdingConfig;
    // Detached before the loop, so the record never points at released entries and a second call
    // finds nothing to do.
    pxRelay->pxDnsRelayFwdingConfig = nullptr;
    while (e != nullptr) {
        DnsRelayFwdingConfig* next = e->pxNext;
        varn_free(e, __FILE__, __LINE__);
        e = next;
    }
}

int32_t dns_getCfgFromDbObj(ObjList* pxList, DnsRelayConfig* pxRelay, DnsRelayLanConfig* pxLan)
{
    SL_DBG("DNS RELAY : GET Configuration For Objects related to DNS Relay\n");
    if (pxRelay == nullptr) return -1;
    DnsRelayFwdingConfig* pxLast = nullptr;  // the entry appended last within this call
    for (ObjList* o = sl_cfgFirstObj(pxList); o != nullptr; o = sl_cfgNextObj(pxList, o)) {
        if (pxLan != nullptr && strcmp(o->sObjName, kLanAddrObj) == 0) {
            for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
                if (strcmp(p->sParamName, "IPAddress") == 0 &&
                    SL_FMT(pxLan->sIpAddr, sizeof pxLan->sIpAddr, "%s", p->sParamValue) != 0)
                    return -1;
                if (strcmp(p->sParamName, "Name") == 0 &&
                    SL_FMT(pxLan->sIfName, sizeof pxLan->sIfName, "%s", p->sParamValue) != 0)
                    return -1;
            }
        }
        switch (o->unObjId) {
        case SL_OBJ_DNS_CLIENT:
        case SL_OBJ_DNS_RELAY:
            for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
                switch (p->unParamId) {
                case SL_DNSCLI_ENABLE:
                case SL_DNSREL_ENABLE: pxRelay->bEnable = isOn(p->sParamValue); break;
                case SL_DNSCLI_STATUS:
                case SL_DNSREL_STATUS: readStatus(pxRelay->nStatus, p->sParamValue); break;
                case SL_DNSCLI_COUNT:
                case SL_DNSREL_COUNT: pxRelay->nFwdEntries = sl_textToInt(p->sParamValue); break;
                default: break;
                }
            }
            break;
        case SL_OBJ_DNS_SERVER:
        case SL_OBJ_DNS_FWD: {
            // Entries left from an earlier call would be lost if the head were overwritten, so the
            // record must come in without any.
            if (pxLast == nullptr && pxRelay->pxDnsRelayFwdingConfig != nullptr) {
                SL_ERR("DNS RELAY : Unexpected NULL value in pxDnsRelayFwdingConfig\n");
                return -1;
            }
            // Zeroed memory gives empty texts for absent parameters and a null pxNext that ends
            // the list.
            auto* e = static_cast<DnsRelayFwdingConfig*>(
                varn_calloc(1, sizeof(DnsRelayFwdingConfig), __FILE__, __LINE__));
            if (e == nullptr) {
                SL_CRIT("DNS RELAY : VARN_MALLOC failed \n");
                return SL_ERR_NO_MEMORY;
            }
            (pxLast == nullptr ? pxRelay->pxDnsRelayFwdingConfig : pxLast->pxNext) = e;
            pxLast = e;
            // The entry is already linked at this point, so a failure here or below leaves it
            // where dns_freeFwdEntries finds it.
            if (SL_FMT(e->sFwdObjName, sizeof e->sFwdObjName, "%s", o->sObjName) != 0) return -1;
            for (ParamList* p = sl_cfgFirstParam(o); p != nullptr; p = sl_cfgNextParam(o, p)) {
                int rc = 0;
                switch (p->unParamId) {
                case SL_DNSSRV_ENABLE:
                case SL_DNSFWD_ENABLE: e->bEnable = isOn(p->sParamValue); break;
                case SL_DNSSRV_STATUS:
                case SL_DNSFWD_STATUS: readStatus(e->nStatus, p->sParamValue); break;
                case SL_DNSSRV_SERVER:
                case SL_DNSFWD_SERVER:
                    rc = SL_FMT(e->sDNSServer, sizeof e->sDNSServer, "%s", p->sParamValue);
                    break;
                case SL_DNSSRV_INTERFACE:
                case SL_DNSFWD_INTERFACE:
                    rc = SL_FMT(e->sInterface, sizeof e->sInterface, "%s", p->sParamValue);
                    break;
                case SL_DNSSRV_TYPE:
                case SL_DNSFWD_TYPE: rc = SL_FMT(e->sType, sizeof e->sType, "%s", p->sParamValue); break;
                default: break;
                }
                if (rc != 0) return -1;
            }
            break;
        }
        default: break;
        }
    }
    return 0;
}

int32_t dns_writeConfig(DnsRelayLanConfig* pxLan)
{
    char sPath[PATH_MAX];
    // Opening for reading first protects an existing file, because mode "w" would empty it. A
    // missing one is created empty, so that package dhcp has a file for the operations below.
    if (sl_sysPath(sPath, sizeof sPath, kDhcpFile) == 0) {
        FILE* f = fopen(sPath, "r");
        if (f == nullptr) {
            SL_DBG("Failed to open UCI DHCP creating new file\n");
            f = fopen(sPath, "w");
        }
        if (f != nullptr) fclose(f);
    }

    // Kept to the end as the return value: the delete and the set still run after a failed lookup,
    // but the caller sees the negative result.
    const int32_t nLookup = UCI_GET_VAL("dhcp", kSection, "dnsmasq");
    if (nLookup > 0) {
        SL_DBG("Config dnsmasq[0] is existing.\n");
    } else if (nLookup == 0) {
        SL_DBG("Config dnsmasq[0] is not existing, adding new.\n");
        DhcpEntry add;
        if (!add.ok()) return -1;
        UCI_VERIFY_ADD(add.data, "config", "dhcp", 1, 8, 1);
        UCI_VERIFY_ADD(add.data, "type", "dnsmasq", 1, 20, 1);
        add.commit(__func__, __LINE__);
    } else {
        // A section that could not be looked up may well be there: adding one could make a second.
        SL_ERR("Config dnsmasq[0] could not be looked up, no section added.\n");
    }

    // The two lists are written afresh, so they never collect old values.
    {
        // A return before the commit drops this entry through its destructor, so nothing of a
        // half-built delete is applied.
        DhcpEntry del;
        if (!del.ok()) return -1;
        // An option pair the host did not take would leave the delete of the whole section.
        if (UCI_DEL_ENTRY(del.data, "dhcp", kSection, "listenaddress") != 0 ||
            UCI_DEL(del.data, "option", "interface") != 0)
            return -1;
        del.commit(__func__, __LINE__);
    }

    DhcpEntry set;
    if (!set.ok()) return -1;
    UCI_VERIFY_SET(set.data, "config", "dhcp", 1, 8, 1);
    UCI_VERIFY_SET(set.data, "section", kSection, 1, 20, 1);
    static const char* const kOptions[][2] = {
        {"user", "admin"},
        {"domainneeded", "1"},
        {"boguspriv", "1"},
        {"expandhosts", "1"},
        {"leasefile", "/tmp/dhcp.leases"},
        {"resolvfile", "/tmp/resolv.conf.auto"},
        {"dhcpscript", "/opt/zepra/etc/dhcp_notify_event.sh"},
        {"nonwildcard", "1"},
        {"authoritative", "1"},
    };
    for (const auto& o : kOptions) UCI_VERIFY_SET(set.data, o[0], o[1], 0, 128, 1);
    // Handle of the list being built: a call with a name opens the list, later calls with a null
    // name append to it, and a null handle means there is nothing to append to.
    void* pvList = nullptr;
    UCI_VERIFY_ADDLIST(set.data, "interface", nullptr, 0, 1, &pvList);
    if (pvList != nullptr) UCI_VERIFY_ADDLIST(set.data, nullptr, "*", 0, 1, &pvList);
    SL_DBG("Trying to add listen address\n");
    // Reset so that the handle of the interface list cannot pass for the new one if this list is
    // not opened.
    pvList = nullptr;
    UCI_VERIFY_ADDLIST(set.data, "listenaddress", nullptr, 0, 1, &pvList);
    if (pvList != nullptr) {
        UCI_VERIFY_ADDLIST(set.data, nullptr, "127.0.0.1", 0, 1, &pvList);
        // dnsmasq refuses to start on a listen address that is none; without a LAN address it
        // listens on the loopback alone.
        const char* psLan = pxLan != nullptr ? pxLan->sIpAddr : "";
        if (psLan[0] != '\0' && lan_isValidIpAddress(psLan) == 1)
            UCI_VERIFY_ADDLIST(set.data, nullptr, psLan, 0, 1, &pvList);
    }
    set.commit(__func__, __LINE__);
    return nLookup;
}

int32_t sl_initDNS(void)
{
    SL_DBG("DNS RELAY : dns_init  \n");
    char sInfo[SL_DB_INFO_SIZE];
    memset(sInfo, 0, sizeof sInfo);
    DnsRelayLanConfig xLan;
    memset(&xLan, 0, sizeof xLan);
    DnsRelayConfig xRelay;
    memset(&xRelay, 0, sizeof xRelay);
    // Declared after xRelay, so it is destroyed first and frees the entries while the record still
    // exists; xRelay is zeroed beforehand because the guard walks whatever the head points at.
    DnsFwdEntriesGuard entries(&xRelay);

    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        SL_CRIT(" DNS RELAY : malloc failed to allocate Object List\n");
        return SL_ERR_NO_MEMORY;
    }
    // Groups with pairs are filtered reads.
    if (pxSlToCall->getValueFromDb(list.p, sInfo, "Device.DNS.Relay.", SL_DB_MODE_FILTER, "Enable", SL_DB_ANY,
                                   "Status", SL_DB_ANY, kLanAddrObj, SL_DB_MODE_FILTER, "IPAddress", SL_DB_ANY,
                                   (const char*)nullptr) != 0) {
        SL_ERR(" DNS RELAY : Unable to read from DB for Object\n");
        return -1;
    }
    int32_t nResult = dns_getCfgFromDbObj(list.p, &xRelay, &xLan);
    if (nResult == -1) {
        SL_ERR("DNS RELAY : dns_getCfgFromDbObj Failed for %s\n", "Device.DNS.Relay.");
        return -1;
    }
    // The records hold their own copies of the texts, so the list can go now; release() takes it
    // from the guard, which would otherwise delete it again.
    varn_delObj(list.release(), 4, 3);
    if (xRelay.bEnable == 0) return nResult;

    nResult = dns_writeConfig(&xLan);
    if (nResult == -1) {
        SL_ERR("DNS RELAY : Writing dns relay configuration file failed\n");
        return -1;
    }
    // Zero means the section was added and a positive value that it was there already, so a caller
    // must test for a negative result, not for non-zero.
    return nResult;
}

int32_t sl_uninitDNS(void)
{
    SL_DBG("DNS RELAY : Writing to DNS Configuration File - %s\n", kRelayConfFile);
    char sPath[PATH_MAX];
    if (sl_sysPath(sPath, sizeof sPath, kRelayConfFile) != 0) return -1;
    struct stat st;
    // errno is read only when stat failed. A file that exists, or a path that may not be searched,
    // ends the call with 0 and nothing changed.
    if (stat(sPath, &st) == 0 || errno == EACCES) return 0;
    FILE* f = fopen(sPath, "w");
    if (f == nullptr) {
        SL_ERR("DNS RELAY : Error opening %s file \n", kRelayConfFile);
        return -1;
    }
    fclose(f);
    return 0;
}

}  // extern "C"
