/* Connection kind and addressing from a request, and the merge of a partial request over the
 * database image of its objects. */
#ifndef SL_PROTO_H
#define SL_PROTO_H

#include <stdint.h>

#include "sl_export.h"
#include "sl_subrequest.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 for a parameter whose value is a secret (the PPP password): never logged. Not exported. */
int sl_isSecretParam(const ParamList* p);

SL_EXPORT int sl_getPppProto(ObjList* pxList, uint32_t unFlag, char* psOut);
/* "DHCP", "Static", "Bridged" or "Auto" from the first decisive object; -1 when none. */
SL_EXPORT int sl_getIPv4Proto(ObjList* pxList, char* psOut);
/* 1 PPP connection, 0 IP connection, -1 neither. */
SL_EXPORT int sl_getConnType(ObjList* pxList);
SL_EXPORT void sl_getIpaddrOrigin(const char* psOrigin, const char* psFamily, char* psOut);
/* Asks the host for the whole database objects behind the request's objects. */
SL_EXPORT int sl_getDBConfig(ObjList* pxList, SlSubRequest* pxSubReq);
/* Lays the request's values over the fetched objects. */
SL_EXPORT int sl_updateConfig(ObjList* pxReqList, SlSubRequest* pxSubReq);

#ifdef __cplusplus
}
#endif

#endif
