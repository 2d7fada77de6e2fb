/* One connection's configuration as the UCI writers take it: a common part and one protocol
 * variant. Every field is a NUL-terminated text of at most its width (the NUL included); an
 * empty field means "not set" and produces no UCI option. The record holds no pointers and is
 * zero-filled by whoever builds it. */
#ifndef SL_NWCFG_H
#define SL_NWCFG_H

#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Up to four DNS servers of 32 characters each. */
#define SL_NWCFG_DNS_SLOTS 4
#define SL_NWCFG_DNS_LEN 33
#define SL_NWCFG_METRIC_LEN 5

/* The metric text that means "no default route through this connection". */
#define SL_NWCFG_NO_DEFROUTE "999"

typedef struct NwCfgCmn {
    char ifname[128];
    char type[20];
    char multicast_querier[2];
    char multicast_to_unicast[2];
    char forward_delay[128];
    char priority[128];
    char mtu[5];
    char enable_vlan[2];
    uint8_t ipv6enabled; /* 0 or 1: whether the "%sv6" IPv6 section is written */
    char reqaddress[128];
    char reqprefix[128];
} NwCfgCmn;

typedef struct NwCfgStatic {
    char ipaddr[16];
    char netmask[16];
    char gateway[16];
    char ip6addr[128];
    char ip6gw[128];
    char lanip6addr[128];
    char dns[SL_NWCFG_DNS_SLOTS][SL_NWCFG_DNS_LEN];
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgStatic;

typedef struct NwCfgDhcp {
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgDhcp;

typedef struct NwCfgAuto {
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgAuto;

typedef struct NwCfgPPPoE {
    char username[128];
    char password[128]; /* secret: never logged */
    char ac[128];
    char service[128];
    char keepalive[128];
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgPPPoE;

typedef struct NwCfgPPPoA {
    char vpi[4];
    char vci[6];
    char encaps[4];
    char username[128];
    char password[128]; /* secret: never logged */
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgPPPoA;

typedef struct NwCfgBridged {
    char metric[SL_NWCFG_METRIC_LEN];
} NwCfgBridged;

/* The writer a builder calls decides which variant is meaningful. */
typedef struct NwCfg {
    NwCfgCmn cmn;
    union {
        NwCfgStatic staticip;
        NwCfgDhcp dhcp;
        NwCfgAuto autoip;
        NwCfgPPPoE pppoe;
        NwCfgPPPoA pppoa;
        NwCfgBridged bridged;
    };
} NwCfg;

#ifdef __cplusplus
}
#endif

#endif
