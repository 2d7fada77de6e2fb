/* The DS-Lite tunnel: IPv4 over the IPv6 side of a WAN connection to an AFTR, as the UCI
 * "network" section "dslite". It follows INIT, MODIFY and the addresses of its WAN connection. */
#ifndef SL_DSLITE_H
#define SL_DSLITE_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SL_DSLITE_STATIC 0u
#define SL_DSLITE_DYNAMIC 1u
#define SL_DSLITE_STATELESS 2u

typedef struct DsliteIfaceSettings {
    uint8_t Enable;
    uint32_t eStatus;
    char sAlias[64];
    uint32_t EndpointAssignmentPrecedence;
    char EndpointAddressTypePrecedence[16];
    char EndpointAddressInUse[16];
    char EndpointName[256];
    char EndpointAddress[128]; /* the AFTR */
    char Origin[16];
    char TunnelInterface[64];  /* the WAN connection's name */
    char TunneledInterface[64];
    char mtu[5];
    char tunnelIp[128];
    char tunnelMask[128];
    char portRange[64];
    int32_t startPort;
    int32_t endPort;
} DsliteIfaceSettings;

/* One record per call, zero-filled; several interface settings merge into the first. */
typedef struct DsliteConf {
    uint8_t bEnable;
    uint32_t unInterfaceSettingNumberOfEntries;
    DsliteIfaceSettings xIfaceSettings[1];
} DsliteConf;

/* INIT: reads the tunnel and removes its section; 0 or the reader's failure. */
SL_EXPORT int sl_dsliteInit(void);
/* MODIFY of the DS-Lite objects: 0, the reader's failure, a refusal's code with the error reply
 * in the request, or -1 for a text that does not fit. */
SL_EXPORT int sl_dsliteModify(SlData* pxSldata, ObjList* pxObjList);
/* An address gained (nUp 1) or lost (0) by the connection psIfName: a static tunnel over it is
 * made again or removed. 0, the reader's failure, or -1. */
SL_EXPORT int sl_handleDSLiteAftr(const char* psIfName, int32_t nUp);

/* Not exported. */
int sl_dsliteGetDBConfig(DsliteConf* pxDsliteConf);
int sl_dsliteStart(DsliteConf* pxDsliteConf);
int sl_dsliteStop(void);
void sl_dumpDSLiteConfig(const DsliteConf* pxDsliteConf);

#ifdef __cplusplus
}
#endif

#endif
