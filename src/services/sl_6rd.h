/* The 6rd tunnel: IPv6 over an IPv4 WAN connection, as the UCI "network" section "6rd" (static)
 * or the "iface6rd" option of the WAN connection's section (dynamic, learnt by its DHCP client). */
#ifndef SL_6RD_H
#define SL_6RD_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SL_6RD_MODE_STATIC 0u
#define SL_6RD_MODE_DYNAMIC 1u

typedef struct SixrdIfaceSettings {
    uint8_t bEnable;
    uint8_t bAllTrafficToBorderRelay;
    uint32_t unsixrdMode;
    uint32_t xStatus;
    char sAlias[128];
    char sBorderRelayIPv4Addresses[128];
    char sSPIPv6Prefix[128];
    char sIPv4MaskLength[128];
    char sAddressSource[128];
    char sTunnelInterface[128]; /* the WAN connection's name */
    char sTunneledInterface[128];
    char sSixrdPrefixLen[128];
    char sMTU[5];
    char sEndPointName[128];
} SixrdIfaceSettings;

/* One record per call, zero-filled; several interface settings merge into the first. */
typedef struct SixrdConf {
    uint8_t bEnable;
    uint32_t unInterfaceSettingNumberOfEntries;
    SixrdIfaceSettings xIfaceSettings[1];
} SixrdConf;

/* INIT: starts an enabled tunnel while IPv6 is on; 0, -1 when the start failed, or the reader's
 * failure. */
SL_EXPORT int sl_6rdInit(void);
/* MODIFY of the 6rd objects: stops, then starts the tunnel again and answers its status. */
SL_EXPORT int sl_6rdModify(SlData* pxSldata, ObjList* pxObjList);

/* Not exported. */
int sl_6rdGetDBConfig(SixrdConf* px6rdConf);
int sl_6rdStart(SixrdConf* px6rdConf);
int sl_6rdStop(SixrdConf* px6rdConf);
void sl_dump6rdConfig(const SixrdConf* px6rdConf);

#ifdef __cplusplus
}
#endif

#endif
