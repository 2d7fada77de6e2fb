/* Checks asked before an address is written: IPv4 conflicts and the IPv6 switches. */
#ifndef SL_CHECKS_H
#define SL_CHECKS_H

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when psIPAddr lies in no other IP interface's subnet; -1 on a conflict or failure; a failed
 * database read returns the host's result. pxIPList may be NULL (read here). */
SL_EXPORT int sl_checkIPConflict(ObjList* pxIPList, const char* psIPAddr, const char* psTargetIfname);
/* Its step reading one interface's IPv4 address and mask (128 characters each) from the list;
 * -1 when the interface has no address object. Not exported. */
int sl_getIPAddrSubnet(ObjList* pxList, ObjList* pxIface, const char* psIfname, char* psAddr, char* psMask);

/* Device.IPv6. "Enable": 1 or 0 (1 when no list can be made). */
SL_EXPORT int sl_isIPv6Enabled(void);

/* The gateway's global IPv6 switch: 1 or 0 (1 when no list can be made). */
SL_EXPORT int sl_isIPv66Enabled(void);

/* IPv6Enable of the IP interface named psIfName: 1 or 0; -1 when no list can be made. */
SL_EXPORT int sl_isIPv6Conn(const char* psIfName);

/* Removes one address from the "ip6addr" list of a network section; -1 on failure, else the
 * result of the section read. */
SL_EXPORT int sl_delLANIPv6Address(const char* psSection, const char* psIPv6Address);

#ifdef __cplusplus
}

#include <string>
#include <unordered_map>

/* While one lives (a bring-up of connections), sl_isIPv6Conn answers from the IP interfaces read
 * once here instead of reading and walking them for each connection. Only while DEBUG is off: the
 * walk logs each interface it passes. */
struct SlIPv6ConnScope {
    SlIPv6ConnScope();
    ~SlIPv6ConnScope();
    SlIPv6ConnScope(const SlIPv6ConnScope&) = delete;
    SlIPv6ConnScope& operator=(const SlIPv6ConnScope&) = delete;
    bool bActive;
    std::unordered_map<std::string, int> xAnswer; /* interface name -> sl_isIPv6Conn's answer */
    SlIPv6ConnScope* pxOuter;
};
#endif

#endif
