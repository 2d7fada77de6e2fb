/* The default-WAN switch: how the default route moves from one WAN connection to another. The
 * change request, the multi-WAN requests and the multi-WAN membership share it. */
#ifndef SL_DEFWAN_SWITCH_H
#define SL_DEFWAN_SWITCH_H

#include <stdint.h>

#include "sl_data.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One side of a switch: the connection's UCI section, its name (the interface Name), its
 * Device.IP.Interface object and its metric text ("999": no metric, "defaultroute" "0"). */
typedef struct SlDefWANSide {
    const char* psUCI;
    const char* psName;
    const char* psObjName;
    const char* psMetric;
} SlDefWANSide;

/* The route options of both sections in one list, one commit of "network" (its result is not
 * looked at): per side a delete and a set. 0, -1 when the list cannot be made. Lines carry
 * psFunc's name. */
int sl_defWANSwitchUCI(const char* psFunc, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew);

/* The rest of the switch: the default-WAN change notification with the LED, RIP told the new
 * default's name, and the reply's default-gateway flags ("false" for the old object, then "true"
 * for the new one; the reply list is made when the request has none). 0, or -1 when a reply
 * object cannot be added (logged under psFunc's name; no further object then). */
int sl_defWANSwitchAnnounce(const char* psFunc, SlData* pxSldata, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew);

/* 1 when every name of the side is there and its section may be written (logged under psFunc's
 * name when not), so no switch step runs with an empty or unfit name. */
int sl_defWANSideComplete(const char* psFunc, const SlDefWANSide* pxSide);

/* The whole switch, once both sides are complete: 0 once the sections are committed (a failed
 * reply object is logged and does not change that); -1 with nothing done when a side is not
 * complete or the configuration list cannot be made. */
int sl_defWANSwitch(const char* psFunc, SlData* pxSldata, const SlDefWANSide* pxOld, const SlDefWANSide* pxNew);

#ifdef __cplusplus
}
#endif

#endif
