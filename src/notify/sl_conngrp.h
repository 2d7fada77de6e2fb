/* One registering LAN or WAN interface group, as the registration handling builds it. */
#ifndef SL_CONNGRP_H
#define SL_CONNGRP_H

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SL_CONNGRP_TEXT 256

typedef struct ConnGrpInfo {
    char sType[SL_CONNGRP_TEXT];       /* "LAN" or "WAN" */
    char sEnable[SL_CONNGRP_TEXT];
    char sLinkEnable[SL_CONNGRP_TEXT];
    char sMode[SL_CONNGRP_TEXT];       /* e.g. "ETH", "PTM", "ATM" */
    char sIfname[SL_CONNGRP_TEXT];     /* "atm" stands for the ATM group */
    char sBondMembers[SL_CONNGRP_TEXT];
    char sL1ObjectName[SL_CONNGRP_TEXT];
    char sMACVLAN[SL_CONNGRP_TEXT];
    char sBond[SL_CONNGRP_TEXT];
    char sProtos[SL_CONNGRP_TEXT];
    struct ConnGrpInfo* pxNext;
} ConnGrpInfo;

#ifdef __cplusplus
}
#endif

#endif
