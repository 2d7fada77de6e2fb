/* RIP: ripd.conf for the LAN bridge and the default WAN's interface, rewritten whole when the RIP
 * settings or the default WAN change, then quagga is told to read it again. */
#ifndef SL_RIPD_H
#define SL_RIPD_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* RIP modes; any other value writes no mode line. */
#define RIPD_MODE_SEND 0u
#define RIPD_MODE_RECEIVE 1u
#define RIPD_MODE_BOTH 2u

typedef struct RipdConf {
    uint8_t bEnable;
    uint32_t eMode;
    int32_t nNumber; /* stored, not written */
} RipdConf;

typedef struct RipdIfNames {
    char sLanIfName[64];
    char sWanIfName[64];
} RipdIfNames;

/* After a MODIFY the dispatcher handled: rewrites the file when the request touches the RIP
 * objects. 0 when it does not; else ripd_writeConf's result; -1 on a failed copy or read. */
SL_EXPORT int32_t ripd_modify(SlData* pxSldata);
/* The default WAN moved to psWanIfName: rewrites the file from the stored settings and records the
 * name in the request's reply. */
SL_EXPORT int32_t ripd_modifyIf(SlData* pxSldata, const char* psWanIfName);
/* Writes the file and signals quagga: 0, or -1 when the file cannot be written (no signal). */
SL_EXPORT int32_t ripd_writeConf(RipdIfNames* pxNames, RipdConf* pxConf);
/* Appends Device.Routing.RIP.InterfaceSetting.2. with the WAN name to the reply: 0, or -1. */
SL_EXPORT int32_t ripd_updateParamValueinDB(SlData* pxSldata, const char* psWanIfName);

#ifdef __cplusplus
}
#endif

#endif
