/* Notifications the library sends about connections, bridges, VLANs and interfaces. */
#ifndef SL_NOTIFY_SEND_H
#define SL_NOTIFY_SEND_H

#include <stdint.h>

#include "sl_data.h"
#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Operations of the bridge and connection senders. */
#define SL_NOTIFY_OP_ADD 1
#define SL_NOTIFY_OP_DEL 2
#define SL_NOTIFY_OP_MOD 4

/* NOTIFY_IFACE_DELETE; the send's result, -1 when the list cannot be made. */
SL_EXPORT int sl_sendIfaceDeleteNotification(const char* psConnIfname);

/* NOTIFY_MACCLONE_PCE_RULE with "enable" "1" or "0"; the send's result, or -1. */
SL_EXPORT int sl_sendAddRemMACClonePCERule(uint8_t bEnable);

/* NOTIFY_DEFAULT_WAN_CHANGE, with the Internet LED set from the new default WAN's status; 0 once
 * sent, -1 when a list cannot be made. */
SL_EXPORT int sl_sendDefWANChangeNotification(const char* psOldConnName, const char* psOldConnIfname,
                                              const char* psOldMappingObj, const char* psNewConnName,
                                              const char* psNewConnIfname, const char* psNewMappingObj);

/* NOTIFY_VLAN_CONFIG; 0 once sent, -1. */
SL_EXPORT int sl_sendVLANAddRemNotification(int32_t nVLANId, uint8_t bAdded, const char* psBaseIface,
                                            const char* psIfaceType, const char* psIfaceMode);

/* NOTIFY_BRIDGE_ADD/DEL/MODIFY by nOper (1, 2, 4); for 4 psNetwork holds the old members and
 * psMembers the new ones. The send's result, or -1. */
SL_EXPORT int sl_sendBridgeModNotification(const char* psBridgeConnName, const char* psNetwork,
                                           const char* psMembers, int bDefaultLanBridge, uint32_t nOper);

/* WAN add, delete and modify notifications (and their IPv6 twins). pxSldata may be NULL except
 * for a delete; pxObjList serves the connection-type lookup or is NULL. The last send's result,
 * 0 when nothing was sent, -1. */
SL_EXPORT int sl_sendConnModNotification(SlData* pxSldata, ObjList* pxObjList, const char* psConnName,
                                         const char* psOldConnIfname, const char* psConnIfname,
                                         const char* psL1Object, const char* psMappingObj, const char* psAddrType,
                                         uint8_t bDefaultWAN, uint8_t bIPv6Enable, uint8_t bSkipFirstSend,
                                         int32_t nOper, uint8_t bLinkEnabled);

/* Connection-down notifications. 0 once sent, -1. */
SL_EXPORT int sl_sendConnDownNotification(SlData* pxSldata, const char* psConnName, const char* psConnIfname,
                                          const char* psMappingObj, const char* psFamily, const char* psAddrType,
                                          const char* psIpAddr, const char* psSubnetMask, const char* psL1Object,
                                          uint8_t bWAN, uint8_t bDefaultConn, int32_t nVLANId);

/* Connection-up notifications; the request's notification parameters carry "conn_ifname" and
 * the address values. 0 once sent, -1. */
SL_EXPORT int sl_sendConnUpNotification(SlData* pxSldata, const char* psMappingObj, const char* psFamily,
                                        const char* psAddrType, const char* psSubnetMask, const char* psL1Object,
                                        uint8_t bWAN, uint8_t bDefaultConn, int32_t nVLANId);

#ifdef __cplusplus
}
#endif

#endif
