/* The MODIFY dispatcher and the small jobs it does itself. */
#ifndef SL_MODIFY_H
#define SL_MODIFY_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "sl_subrequest.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Decides which handler acts on a MODIFY request; its result is the request's result. */
int sl_wanModify(SlData* pxSldata);

/* Compares one request object with its database image; every changed parameter gets the object
 * flagged 0x10 (NEED_ACTIVATE). 1 when something changed, else 0. */
int sl_checkDiff(ObjList* pxObj);

/* Fills a sub-request (header 1, 4, 4, 1, the rest zero) and hangs a new empty list on it; the
 * list, NULL when it cannot be made. */
ObjList* sl_initSubRequest(SlSubRequest* pxSubReq);

/* Applies every repeater-mode switch (IP interface parameter 32) of the list to its LAN
 * connection's section. 0 when at least one was applied, -1 otherwise. */
int sl_configureRepeaterMode(ObjList* pxObjList);

/* The request object the running handler was dispatched for (a handler with a fixed signature
 * finds its own object here, so that several objects of one kind in one request are each handled
 * once); NULL outside a dispatch. Valid until the handler changes the request's list. */
ObjList* sl_dispatchedObject(void);

#ifdef __cplusplus
}
#endif

#endif
