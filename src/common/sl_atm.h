/* ATM links: the RFC 2684 interface ("nas%u") of an EoA or IPoA link, its "atm-bridge" and
 * "interface" sections, and the checks of the link's settings. */
#ifndef SL_ATM_H
#define SL_ATM_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Largest cell rate or burst size accepted. */
#define SL_ATM_MAX_BANDWIDTH 30000u
/* Send buffer size of every RFC 2684 interface. */
#define SL_ATM_SENDBUF_SIZE 65536u

/* Checks the nInstance-th ATM link of pxObjList and creates (bRemove 0) or removes its interface;
 * psIfname (128 bytes) receives "nas%d". nNasId -1 takes the number from the link's name.
 * 0 for PPPoA and ignored link types, -1 when a check fails, else the create/remove result. */
SL_EXPORT int sl_verifyCreateATMIface(ObjList* pxObjList, uint32_t nInstance, char* psIfname, int32_t nNasId,
                                      uint8_t bRemove);

/* Creates (0) or removes (non-zero) the interfaces of every ATM link in the database. */
SL_EXPORT int sl_initATMInterfaces(uint32_t bRemove);

/* Writes the "atm-bridge" and "interface" sections of one NAS number (nothing when the interface
 * exists already). 0, or -1 when a name cannot be formatted. */
SL_EXPORT int sl_createATMInterfaces(uint32_t unBr2684Mode, uint32_t unNasId, uint32_t unEncaps, uint32_t unVPI,
                                     uint32_t unVCI, const char* psQoS, uint32_t unSendBufSize, uint8_t bMACVLAN);
/* Deletes both sections and gives the interface's address back to the pool. */
SL_EXPORT int sl_removeATMInterfaces(uint32_t unNasId);

/* Writes or deletes the "atm-bridge" section alone. 0, or -1 (nothing written). */
SL_EXPORT int sl_setConfigATMPVC(uint32_t unBr2684Mode, uint32_t unNasId, uint32_t unEncaps, const char* psQoS,
                                 uint32_t unVPI, uint32_t unVCI, uint32_t unSendBufSize);
SL_EXPORT int sl_delConfigATMPVC(uint32_t unNasId);

/* Range check of the nInstance-th link QoS object's cell rates; -1 with the parameter name and
 * message at the first one out of range. */
SL_EXPORT int sl_validateATMQoSParams(ObjList* pxObjList, uint32_t nInstance, char* psErrParam,
                                      uint32_t nErrParamLen, char* psErrMsg, uint32_t nErrMsgLen);

#ifdef __cplusplus
}
#endif

#endif
