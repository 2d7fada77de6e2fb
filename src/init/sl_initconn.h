/* Bringing up the stored connections of a registering interface group. */
#ifndef SL_INITCONN_H
#define SL_INITCONN_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Selects the vendor entries that belong to the registering group and passes each to one of the
   two calls below, which can also be used for a single connection. With pxNwHwList NULL the vendor
   objects are read from the database. */
SL_EXPORT int32_t sl_initConn(SlData* pxSldata, ConnGrpInfo* pxConnGrpInfo, ObjList* pxNwHwList,
                              uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled);

/* Returns 0 for an unknown name too, so clear *pbFound before the call; pbFound may be NULL. */
SL_EXPORT int32_t sl_initIpConfig(SlData* pxSldata, const char* psIfname, const char* psUCISection,
                                  const char* psDefGatewayObj, uint8_t bWAN, ObjList* pxNwHwList,
                                  uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled,
                                  uint8_t* pbFound);

/* Enable is answered on the mapped IP interface, not the PPP object. */
SL_EXPORT int32_t sl_initPPPConfig(SlData* pxSldata, const char* psIfname, const char* psUCISection,
                                   const char* psDefGatewayObj, uint8_t bWAN, ObjList* pxNwHwList,
                                   uint8_t bNewConnGroup, uint8_t bL1Enabled, uint8_t bL1LinkEnabled,
                                   uint8_t* pbFound);

#ifdef __cplusplus
}
#endif

#endif
