/* The notifications that move the default WAN (change request 154, forced mode 139, multi-WAN
 * request 130 and membership 127), the AutoWAN result (87) and the MAC exchange of a default-WAN
 * move (156). */
#ifndef SL_DEFWAN_EVENTS_H
#define SL_DEFWAN_EVENTS_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_wancreate.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SL_MWAN_TEXT 256

/* One member of a multi-WAN notification, in notification order (varn_calloc'd, varn_free'd). */
typedef struct MWANGrpInfo {
    char sMwanId[SL_MWAN_TEXT];         /* group id: the metric's leading digits */
    char sMemberId[SL_MWAN_TEXT];       /* "1" is the highest priority */
    char sConnectionName[SL_MWAN_TEXT]; /* the member's UCI section */
    uint32_t unOper;                    /* 0 not given, 1 add, 2 remove */
    struct MWANGrpInfo* pxNext;
} MWANGrpInfo;

#define SL_MWAN_OPER_NONE 0u
#define SL_MWAN_OPER_ADD 1u
#define SL_MWAN_OPER_DEL 2u

int32_t sl_handleDefWANChange(SlData* pxSldata);        /* 154 */
int32_t sl_handleForceDefWAN(SlData* pxSldata);         /* 139 */
int32_t sl_handleMWANDefWANChangeReq(SlData* pxSldata); /* 130 */
int32_t sl_handleMWANInfo(SlData* pxSldata);            /* 127 */
int32_t sl_handleAutoWANDiagnostics(SlData* pxSldata);  /* 87 */
int32_t sl_updateMACAddress(ParamList* pxNotifyParams); /* 156 */

/* The member records of a multi-WAN notification into *ppxHead and its policy into psPolicy (128).
 * 0; -1 (logged, nothing kept) without any "conn_name", for an "oper" other than "1" or "0", or
 * when a record cannot be made. */
int32_t sl_getMWANGrpInfo(ParamList* pxParams, MWANGrpInfo** ppxHead, char* psPolicy);

/* One member: its route options in UCI and its tagged or untagged description in the reply.
 * pxVendorList and pxIPList hold Device.X_KOMBEX_COM_NwHardware. and Device.IP.; psDefWANUCI is
 * the default WAN's section. 0, or -1 when the member was refused or failed (nothing of it is
 * written then). */
int32_t sl_handleSingleMWANInfo(SlData* pxSldata, const MWANGrpInfo* pxInfo, ObjList* pxVendorList, ObjList* pxIPList,
                                const char* psDefWANUCI);

/* The connection an AutoWAN notification reports, into the zeroed record and the two flags. 0, or
 * -1 (logged) without a mode or when a value cannot be copied. The password is never logged. */
int32_t sl_getAutoWANConnInfo(ParamList* pxParams, AutoWANConnCfg* pxConnCfg, uint8_t* pbVLAN,
                              uint8_t* pbDefaultGateway);

#ifdef __cplusplus
}
#endif

#endif
