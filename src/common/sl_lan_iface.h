/* Member interfaces of a LAN bridge: which ports go into its "ifname", their corrected names, and
 * the MAC check that re-raises the bridge. */
#ifndef SL_LAN_IFACE_H
#define SL_LAN_IFACE_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends the admitted member ports of the bridge named psBridgeName to psOut (128 bytes),
 * separated by single blanks. psL1Object is not used; pxVendorList may be NULL (read here).
 * 0 when "ifup" ran and ended below 128; -2 (psOut emptied) when the members do not fit in
 * psOut; -1 in every other case. */
SL_EXPORT int32_t sl_getLANIfaceName(const char* psL1Object, ObjList* pxVendorList, const char* psBridgeName,
                                     char* psOut);

/* Whether port nPort of the bridge object list may join the bridge; psPortName (128 bytes) holds
 * the port's name and may be corrected to its group's interface name. 0 admitted, -1 refused. */
SL_EXPORT int32_t sl_isValidBridgePort(ObjList* pxBridgeList, uint32_t nPort, ObjList* pxVendorList,
                                       char* psPortName);

/* Rewrites a port name (128 bytes) with the group's interface name, keeping a VLAN suffix. */
SL_EXPORT void sl_correctBrPortName(char* psPortName, const char* psGrIfName);

/* MAC address of a Linux interface as "XX:XX:XX:XX:XX:XX" into psMac (128 bytes); 0 or -1. */
SL_EXPORT int32_t sl_getIfaceMac(const char* psIfname, char* psMac);

/* nOp 1 adds psName to the blank-separated list psIfnames, nOp 2 removes it; the result goes to
 * psOut (unSize bytes). 0, also when the name is absent; -1 when the result cannot be written. */
SL_EXPORT int32_t sl_updateLANIfaceName(char* psIfnames, const char* psName, uint32_t nOp, uint32_t unSize,
                                        char* psOut);

#ifdef __cplusplus
}

#include <string>
#include <unordered_map>
#include <vector>

/* The LAN groups of one vendor list, read once: the port checks and the port name correction find
 * a port's groups here instead of walking every group for every port. */
struct SlLanGroup {
    ObjList* pxObj;
    char sL1[128];
    char sIfname[128];
    char sMode[128];
};
struct SlLanGroups {
    ObjList* pxVendorList;
    std::vector<SlLanGroup> xGroups;                             /* list order */
    std::unordered_map<std::string, std::vector<int>> xByL1;     /* path without its final "." */
    std::unordered_map<std::string, int> xFirstByMode;
};

/* While one lives (a bring-up of connections), the LAN groups of pxVendorList are looked up through
 * an index. Only while DEBUG is off: the walk logs each group it passes. */
struct SlLanGroupScope {
    explicit SlLanGroupScope(ObjList* pxVendorList);
    ~SlLanGroupScope();
    SlLanGroupScope(const SlLanGroupScope&) = delete;
    SlLanGroupScope& operator=(const SlLanGroupScope&) = delete;
    SlLanGroups xGroups;
    SlLanGroups* pxOuter;
};

/* The index in force for pxVendorList, or NULL (none, another list, or DEBUG on). */
const SlLanGroups* sl_lanGroupsFor(ObjList* pxVendorList);
#endif

#endif
