/* Small steps shared by the WAN modify and the WAN, VLAN and ATM link deletes (not exported). */
#ifndef SL_WAN_COMMON_H
#define SL_WAN_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>

#include "sl_data.h"
#include "varn_objlist.h"

/* The request object of that id the running handler was dispatched for, when it is one of the
 * request's own objects; NULL otherwise (a handler called outside a dispatch, as the AutoWAN
 * removal calls them). */
ObjList* sl_dispatchedOf(SlData* pxSldata, uint32_t unObjId);

/* Copies psName into psOut (unSize bytes) with a "." appended to a name without one; -1
 * (logged under psFunc) when it does not fit. */
int sl_copyWithDot(const char* psFunc, char* psOut, size_t unSize, const char* psName);

/* One value of the object at psPath from a filtered database read of psParam into psOut (128
 * bytes, cleared first; empty when absent). false when no list can be made (ERROR "VARN_CREATE_OBJ()
 * Failed" under psFunc), and with bNeedObject also when the object was not read (ERROR "Unable to
 * get value from DB."): for an object that must be there, an empty value would pass for its own. */
bool sl_readDbValue(const char* psFunc, const char* psPath, const char* psParam, uint16_t unObjId, uint16_t unParamId,
                    char* psOut, bool bNeedObject = false);

/* Deletes whole sections of "network" in one change list and commits it; empty names are
 * skipped. The commit's result; -1 when no list can be made. UCI lines carry psFunc's name. */
int sl_deleteNetworkSections(const char* psFunc, int nLine, std::initializer_list<const char*> xSections);

#endif
