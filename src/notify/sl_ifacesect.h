/* The UCI configuration a registered interface group needs below its connections: the plain
 * "iface_<ifname>" section, or for a bonded group the bond interface, the removal of its members
 * from the "lan"/"wan" lists and the packet-acceleration entry in "zuq". */
#ifndef SL_IFACESECT_H
#define SL_IFACESECT_H

#include <stdint.h>

#include "sl_conngrp.h"
#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* unOper 1 writes the group's sections, any other value removes them. pxDbList is the caller's copy
 * of the vendor hardware objects (the MACVLAN lookup of a WAN group). */
void sl_addRemInterfaceUCISection(ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo, uint32_t unOper);

#ifdef __cplusplus
}

/* Whether every name the group's sections, devices and MAC-pool key are made of may be used: the
 * interface name, "iface_<name>" of it and of each bond member, and the bond's interface and device
 * names. A name that fails is logged at ERROR under psFunc's name. Not exported. */
bool sl_groupNamesFit(const char* psFunc, const ConnGrpInfo* pxConnGrpInfo);
#endif

#endif
