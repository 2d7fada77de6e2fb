/* The DNS relay: dnsmasq's UCI section in package dhcp, kept in step with the relay objects of the
 * data model, the management changes of the DNS tables and the connection events; and the small
 * dnsmasq and LAN address utilities it uses. */
#ifndef NETWORK_DNS_H
#define NETWORK_DNS_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_errreply.h"
#include "sl_export.h"
#include "sl_notify_record.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status texts of the relay objects, as numbers. */
#define DNS_STATUS_DISABLED 0u
#define DNS_STATUS_ENABLED 1u
#define DNS_STATUS_ERROR 2u

/* The reply cannot be read or appended to. */
#define DNS_ERR_REPLY (-246)

/* One instance of Device.DNS.Relay.Forwarding. or Device.DNS.Client.Server., allocated with
 * varn_calloc and owned by whoever read it. */
typedef struct DnsRelayFwdingConfig {
    uint8_t bEnable;
    uint32_t nStatus;
    char sInterface[256];   /* mapping object of the connection that supplied the server */
    char sDNSServer[45];
    char sType[32];
    char sFwdObjName[128];  /* the instance's name as the host gave it */
    struct DnsRelayFwdingConfig* pxNext;
} DnsRelayFwdingConfig;

/* The relay: whichever of Device.DNS.Client. and Device.DNS.Relay. came later decides the first
 * three fields. */
typedef struct DnsRelayConfig {
    uint8_t bEnable;
    uint32_t nStatus;
    int32_t nFwdEntries;
    DnsRelayFwdingConfig* pxDnsRelayFwdingConfig;
} DnsRelayConfig;

/* The LAN side dnsmasq listens on. */
typedef struct DnsRelayLanConfig {
    char sIfName[256];
    char sIpAddr[16];
} DnsRelayLanConfig;

/* Converts a list read from the database into the records (pxRelay zeroed, pxLan may be NULL).
 * 0; -1 when a value does not fit or pxRelay already held entries; -212 when an entry cannot be
 * allocated (the entries appended before stay linked). Not exported. */
int32_t dns_getCfgFromDbObj(ObjList* pxList, DnsRelayConfig* pxRelay, DnsRelayLanConfig* pxLan);
/* Releases every entry of the record. Not exported. */
void dns_freeFwdEntries(DnsRelayConfig* pxRelay);

/* Writes dnsmasq's section "@dnsmasq[0]" of package dhcp: the lookup's result (-1 it failed, 0
 * the section was added, positive it was there). Not exported. */
int32_t dns_writeConfig(DnsRelayLanConfig* pxLan);

/* Relay start-up at INIT: writes the section when the relay is on. */
SL_EXPORT int32_t sl_initDNS(void);
/* Relay or DNS client switched off: makes sure /opt/zepra/etc/dnsrelay.conf exists. */
SL_EXPORT int32_t sl_uninitDNS(void);

/* A connection event, before its notification is sent (pxSldata may be NULL): the DNS tables
 * follow through the request's reply, the section follows the default LAN's address. */
SL_EXPORT int32_t dns_notify(SlData* pxSldata, SlNotifyRecord* pxNotify);

/* A MODIFY of the DNS objects; the result is also stored in the request. */
SL_EXPORT int32_t dns_modify(SlData* pxSldata);
/* Replaces the request's object list by one error object named as pxObj. 0; -208 without an
 * object; -212 when the error list cannot be made (the request's list is left as it was). */
SL_EXPORT int32_t lan_prepareErrorObj(SlData* pxSldata, ObjList* pxObj, SlErrInfo* pxErr);

/* The process id of the first process under /proc whose first command-line word is psName, or -1. */
SL_EXPORT int32_t dnsmasq_getRunningStatus(const char* psName);
/* The number in component nIndex (from 0) of a dotted path, as atoi reads it; 0 when there is none. */
SL_EXPORT int32_t dnsmasq_getInstanceNumber(const char* psPath, int32_t nIndex);
/* 1 for a valid IPv4 address other than 0.0.0.0, else -1. */
SL_EXPORT int32_t lan_isValidIpAddress(const char* psAddr);
/* "address[/length]" into the address (cut to nAddrSize - 1 when a length follows) and the
 * length (0 without "/"); always 0. */
SL_EXPORT int32_t lan_splitIPv6Addr(const char* psText, char* psAddr, int32_t nAddrSize, uint32_t* pnPrefixLen);
/* 0 when "address[/length]" is an IPv6 address with a length of at most 128 (the address copied
 * into the 128-character psAddr, the length stored), else -1. */
SL_EXPORT int32_t lan_validateIPv6Addr(const char* psText, char* psAddr, uint32_t* pnPrefixLen);

#ifdef __cplusplus
}

/* Releases the record's entries on every path. */
struct DnsFwdEntriesGuard {
    DnsRelayConfig* p;
    explicit DnsFwdEntriesGuard(DnsRelayConfig* relay) : p(relay) {}
    DnsFwdEntriesGuard(const DnsFwdEntriesGuard&) = delete;
    DnsFwdEntriesGuard& operator=(const DnsFwdEntriesGuard&) = delete;
    ~DnsFwdEntriesGuard() { dns_freeFwdEntries(p); }
};
#endif

#endif
