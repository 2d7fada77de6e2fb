/* Questions about bridges, bridge ports, LAN ports, VLANs and the vendor connection tables. */
#ifndef SL_BRIDGE_H
#define SL_BRIDGE_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bridge types. */
#define SL_BRIDGE_LAN 1u
#define SL_BRIDGE_LAN_GUEST 2u
#define SL_BRIDGE_WAN 3u

/* L1 object of the LAN group whose interface is psBaseIfName (psOut 128 bytes, untouched when
 * none). 0 whenever the working list could be made, else -1. */
SL_EXPORT int sl_getL1ObjNameFromBaseIfName(const char* psBaseIfName, char* psOut);

/* L1 object under a connection (bWAN non-zero: WAN tables, else LAN). 0 found or not (psOut
 * untouched when not); -1 when the list cannot be made or a name does not fit. */
SL_EXPORT int sl_getL1ObjNameFromConnIfName(const char* psConnName, uint8_t bWAN, char* psOut);

/* Members (psOut 128 bytes) or type (psOut unOutSize bytes) of the bridge named psBridgeIfname.
 * pxObjList may be NULL. 0 found or not (psOut untouched when not); -1 on failure. */
SL_EXPORT int sl_getBridgeMembers(ObjList* pxObjList, const char* psBridgeIfname, char* psOut);
SL_EXPORT int sl_getBridgeTypeByBrName(ObjList* pxObjList, const char* psBridgeIfname, uint32_t unOutSize,
                                       char* psOut);

/* 0 when psConnIfname is a WAN connection of the vendor objects in pxObjList, else -1. */
SL_EXPORT int sl_isWANConn(ObjList* pxObjList, const char* psConnIfname);

/* 1 (LAN bridge) or 3 (a member is a WAN connection) into *punType; 0, -1, or the host's
 * non-zero read result (type untouched then). */
SL_EXPORT int sl_getBridgeType(const char* psMembers, uint32_t* punType);

/* 0 yes, -1 no: a bridge port's Name, a LAN group's interface (pxObjList may be NULL), a VLAN
 * termination's Name. */
SL_EXPORT int sl_isBridged(const char* psIfname);
SL_EXPORT int sl_isLANPort(const char* psBaseIfname, ObjList* pxObjList);
SL_EXPORT int sl_isVLAN(const char* psIfname);

/* The bridge (psBridgeName 128) whose members (psMembers 128) hold psMember as one whole
 * comma-separated entry. 0 found; -1 not found or failure. */
SL_EXPORT int sl_getBridgeName(const char* psMember, char* psBridgeName, char* psMembers);

#ifdef __cplusplus
}
#endif

#endif
