/* Bring-up of one IP or PPP interface of the data model into UCI "network". */
#ifndef SL_BRINGUP_H
#define SL_BRINGUP_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the IP interface that is the nInstance-th Device.IP.Interface object of pxObjList.
 * psDefGatewayObj: the default WAN's object name, "" when there is none, NULL when unknown.
 * pxVendorList may be NULL. 0 written; -1 or the lower-layer walk's result otherwise. */
SL_EXPORT int32_t sl_bringIPConn(ObjList* pxObjList, uint32_t nInstance, const char* psIfname,
                                 const char* psUCISection, const char* psDefGatewayObj, uint8_t bWAN,
                                 ObjList* pxVendorList);

/* The same for the nInstance-th Device.PPP.Interface object (PPPoE, or PPPoA on such an ATM link). */
SL_EXPORT int32_t sl_bringPPPConn(ObjList* pxObjList, uint32_t nInstance, const char* psIfname,
                                  const char* psUCISection, const char* psDefGatewayObj, uint8_t bWAN,
                                  ObjList* pxVendorList);

#ifdef __cplusplus
}
#endif

#endif
