/* The stored vendor group of a registering LAN or WAN group: found or added in the handler's copy of
 * the vendor hardware objects, answered to the host and mirrored in the group's UCI sections. */
#ifndef SL_VENDORGRP_H
#define SL_VENDORGRP_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the stored group's object name. */
#define SL_VENDOR_OBJNAME 128

/* Compares the group with the stored groups of pxDbList and brings the copy up to date (changed
 * values written, a new group appended). Clears *pbNewConnGroup when the group is stored, sets
 * *pbNewData on any change, sets the two enable flags from the record, and writes the stored group's
 * object name into psObjName. 0; -1 when a new group count cannot be formatted; the read's result
 * when a stored LAN group lacks its BondMembers or Bond value. */
int sl_getModifiedVendorObject(ConnGrpInfo* pxConnGrpInfo, ObjList* pxDbList, uint8_t* pbNewConnGroup,
                               uint8_t* pbL1Enabled, uint8_t* pbL1LinkEnabled, uint8_t* pbNewData,
                               char* psObjName);

/* The update of one group: the comparison, the vendor group object in the request's reply (ADD of a
 * new group, MODIFY of a stored one) and the rewrite of its interface sections. */
void sl_updateVendorConfig(SlData* pxSldata, ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo,
                           uint8_t* pbNewConnGroup, uint8_t* pbL1Enabled, uint8_t* pbL1LinkEnabled,
                           uint8_t* pbNewData, char* psObjName);

#ifdef __cplusplus
}
#endif

#endif
