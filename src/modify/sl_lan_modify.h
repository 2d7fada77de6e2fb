/* The LAN side of MODIFY: bridges added, modified and deleted, VLANs on LAN ports, and the LAN
 * switched between DHCP and static addressing. Each answers in the request's own list. */
#ifndef SL_LAN_MODIFY_H
#define SL_LAN_MODIFY_H

#include <stdint.h>

#include "sl_data.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The bridge add of the dispatcher: the request's new Device.Bridging.Bridge object becomes the
 * section "lan<instance>" with its own subnet, announced and answered with the objects of a
 * bridge. 0, or -1 (refused address, a name that cannot be used, a failed list or format). */
int sl_bridgeAdd(SlData* pxSldata);

/* The instance number of a bridge object name ("Device.Bridging.Bridge.3." gives 3); -1, logged
 * under psFunc's name, when the name holds none. */
int sl_bridgeInstance(const char* psFunc, const char* psBridgeObj);

/* The next free bridge subnet 192.168.N.1/24, N from nNextCount up to 254, into psAddr and
 * psMask; nNextCount then moves past N. 0; -1 when none is free or a format fails; the host's
 * result when the IP interfaces cannot be read. */
int sl_selectNextBrIP(const char* psBridgeIfname, char* psAddr, char* psMask, uint32_t unAddrSize, uint32_t unMaskSize);

/* A VLAN on a LAN port: the VLAN interface written, the stack above it answered. 0; the error
 * object's code when the base is refused or the VLAN interface cannot be created; -1. */
int sl_VLANAdd(SlData* pxSldata);

/* A bridge's new member list: its section rewritten, announced, raised, its ports answered anew.
 * 0; -261 (error object) when br-lan would keep no LAN port; -1. */
int sl_BridgeMod(SlData* pxSldata);

/* 0 when one of the comma-separated members is a LAN group's interface, -1 otherwise. */
int sl_checkForLanPort(const char* psMembers);

/* A bridge deleted: its section, the down and delete notifications, and the deletion of the
 * objects on top of it. -259 (error object) for the primary LAN bridge; 0 when the Ethernet link
 * and the IP interface above it were found; -1 otherwise. */
int sl_BridgeDel(SlData* pxSldata);

/* Answers the object of type unUpperObjId (11, 85, 264, 238) whose LowerLayers is exactly
 * psObjName with an empty LowerLayers (MODIFY) in *ppxObjList. 0 found, -1 none. */
int sl_checkForUpperLayer(ObjList** ppxObjList, const char* psObjName, uint32_t unUpperObjId);

/* A DHCPv4 client on the LAN added (unMode 1: the LAN becomes a DHCP client, and the default
 * gateway when asked) or deleted (any other mode: back to the request's static address). 0; -1
 * on a failure or when the LAN was to become the default and no default WAN exists. */
int sl_modifyLANAddressing(ObjList** ppxObjList, uint32_t unMode);

#ifdef __cplusplus
}
#endif

#endif
