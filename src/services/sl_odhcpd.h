/* Router advertisement and the DHCPv6 server of the LAN, served by odhcpd: the IPv6 LAN settings
 * of the data model read into one record and written into UCI "network" and "dhcp". */
#ifndef SL_ODHCPD_H
#define SL_ODHCPD_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OdhcpdRaServerConf {
    uint8_t bEnable;
    uint8_t bAdvManagedFlag;    /* UCI ra_management */
    uint8_t bAdvOtherConfigFlag;
    char sRAMode[16];
    char sULAPrefix[128];       /* "%s/64" */
} OdhcpdRaServerConf;

typedef struct OdhcpdDhcpv6ServerConf {
    uint8_t bEnable;
    uint8_t bAddrPool;
    char bDhcpv6sMode[16];
    char sStartAddress[128];
    char sEndAddress[128];
} OdhcpdDhcpv6ServerConf;

/* Zero-filled by its owner, lives for one call. */
typedef struct OdhcpdConf {
    char sInterface[16];
    char sDNSv6Server[128];
    char sDNSv6Server1[128];
    char sIPv6DomainName[128];
    OdhcpdRaServerConf xRAServerConf;
    OdhcpdDhcpv6ServerConf xDhcpv6ServerConf;
} OdhcpdConf;

/* INIT step: configures odhcpd when the global IPv6 switch is on; always 0. */
SL_EXPORT int sl_initOdhcpd(void);
/* Reads the record from the database and writes it (not exported). */
void sl_configureOdhcpd(void);

/* The readers: 0, or -1 on failure. */
SL_EXPORT int sl_getIPv6DBConfig(OdhcpdConf* pxOdhcpdConf);
SL_EXPORT int sl_getOdhcpdConf(OdhcpdConf* pxOdhcpdConf);
int sl_getLANMode(OdhcpdConf* pxOdhcpdConf);
/* Sets the four flags of a LAN mode text: 0 after a match (or when the DHCPv6 server cannot be
 * read, flags untouched), -1 for any other text. */
SL_EXPORT int sl_setOdhcpdFlags(const char* psMode, OdhcpdConf* pxOdhcpdConf);
SL_EXPORT int sl_getOdhcpdDHCPv6ServerStatus(uint8_t* pbEnable);
SL_EXPORT int sl_getOdhcpdRaConfFromXml(OdhcpdConf* pxOdhcpdConf);
SL_EXPORT int sl_getOdhcpdRadvdInterfaceSettingsFromXml(OdhcpdConf* pxOdhcpdConf);
SL_EXPORT int sl_getIPv6DNSServer(OdhcpdConf* pxOdhcpdConf);
/* Appends the IPv6 WAN DNS servers to the list opened on pxData whose handle *ppvHandle holds. */
SL_EXPORT int sl_getWANIPv6DNSServer(UciConfigData* pxData, void** ppvHandle);

/* Writes the record into UCI "network" and "dhcp"; 0. */
SL_EXPORT int sl_setOdhcpdRaConf(OdhcpdConf* pxOdhcpdConf);
SL_EXPORT void sl_dumpIPv6Config(const OdhcpdConf* pxOdhcpdConf);

/* 1 when the text is one of the three LAN modes. */
int sl_isOdhcpdLANMode(const char* psMode);

#ifdef __cplusplus
}
#endif

#endif
