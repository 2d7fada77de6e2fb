/* Static IPv4 and IPv6 routes: UCI "network" sections of type "route" ("route<n>") and
 * "route6" ("route6_<n>", a form no IPv4 route name can take). */
#ifndef SL_ROUTES_H
#define SL_ROUTES_H

#include <stdint.h>

#include "sl_export.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes and commits one IPv4 route section; 0, -1 when nothing could be queued. */
SL_EXPORT int sl_setStaticRoute(const char* psSection, const char* psIface, const char* psTarget,
                                const char* psNetmask, const char* psGateway, uint8_t bEnable);
/* Writes and commits one IPv6 route section. */
SL_EXPORT void sl_setStaticIPv6Route(const char* psSection, const char* psIface, const char* psTarget,
                                     const char* psNextHop, uint8_t bEnable);
/* Deletes a section and commits; the result of releasing the list. */
SL_EXPORT int sl_delStaticRoute(const char* psSection);

/* Adds or updates (bOper 1) or deletes (bOper 0) the route of one IPv4 forwarding entry held in
 * pxList. 0, -1, -217 (reason written into psObjName), -260 (0.0.0.0 through a WAN). */
SL_EXPORT int sl_configureStaticRouting(ObjList* pxList, char* psObjName, uint32_t unObjNameSize, uint32_t bOper);
/* The same for an IPv6 forwarding entry; 0, -1, -260. */
SL_EXPORT int sl_configureStaticIPv6Routing(ObjList* pxList, char* psObjName, uint32_t unObjNameSize,
                                            uint32_t bOper);

#ifdef __cplusplus
}

#include <string>
#include <unordered_map>
#include <vector>

#include "sl_lists.h"

/* One table of the database a route writer reads, read once and indexed by one parameter's
 * value (the objects of that value in list order). */
struct SlRouteTable {
    SlObjListGuard list{nullptr};
    bool tried = false;
    std::unordered_map<std::string, std::vector<ObjList*>> byValue;
};

/* The tables that writing a route reads: a request that writes many routes reads each once, not
 * once per route (nothing it does changes them in between). */
struct SlRouteTables {
    SlRouteTable ipIfaces, lanConns, wanConns, fwd4;
    std::unordered_map<std::string, std::string> ifaceNameOf;  // Name of an IP interface by its object
};

/* sl_configureStaticRouting and sl_configureStaticIPv6Routing reading the database through
 * pxTables (nullptr: read per call). */
int sl_configureStaticRoutingIn(SlRouteTables* pxTables, ObjList* pxList, char* psObjName, uint32_t unObjNameSize,
                                uint32_t bOper);
int sl_configureStaticIPv6RoutingIn(SlRouteTables* pxTables, ObjList* pxList, char* psObjName,
                                    uint32_t unObjNameSize, uint32_t bOper);
#endif

#endif
