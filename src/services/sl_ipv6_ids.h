/* Numeric ids of the IPv6 subtree of the host's schema: the IPv6 LAN settings, router
 * advertisement, the DHCPv6 server, 6rd and DS-Lite. */
#ifndef SL_IPV6_IDS_H
#define SL_IPV6_IDS_H

/* The subtree MODIFY hands to the IPv6 side, and the tunnels' ranges inside it. */
#define SL_IPV6_TREE_FIRST 482
#define SL_IPV6_TREE_LAST 633
#define SL_DSLITE_ID_FIRST 569
#define SL_DSLITE_ID_LAST 587
#define SL_6RD_ID_FIRST 588
#define SL_6RD_ID_LAST 604

/* Device.DHCPv6.Server. */
#define SL_OBJ_DHCPV6_SERVER 517
#define SL_DHCPV6S_ENABLE 518

/* Device.DSLite. and its InterfaceSetting.{i}. */
#define SL_OBJ_DSLITE 569
#define SL_DSLITE_ENABLE 570
#define SL_DSLITE_IFSET_COUNT 571
#define SL_OBJ_DSLITE_IFSET 572
#define SL_DSIF_ENABLE 573
#define SL_DSIF_STATUS 574
#define SL_DSIF_ALIAS 575
#define SL_DSIF_PRECEDENCE 576
#define SL_DSIF_ADDRTYPE_PRECEDENCE 577
#define SL_DSIF_ADDR_IN_USE 578
#define SL_DSIF_ENDPOINT_NAME 579
#define SL_DSIF_ENDPOINT_ADDR 580
#define SL_DSIF_ORIGIN 581
#define SL_DSIF_TUNNEL_IFACE 582
#define SL_DSIF_TUNNELED_IFACE 583
#define SL_DSIF_MTU 584
#define SL_DSIF_TUNNEL_IP 585
#define SL_DSIF_TUNNEL_MASK 586
#define SL_DSIF_PORT_RANGE 587

/* Device.IPv6rd. and its InterfaceSetting.{i}. */
#define SL_OBJ_6RD 588
#define SL_6RD_ENABLE 589
#define SL_6RD_IFSET_COUNT 590
#define SL_OBJ_6RD_IFSET 591
#define SL_6RDIF_ENABLE 592
#define SL_6RDIF_STATUS 593
#define SL_6RDIF_BORDER_RELAY 595
#define SL_6RDIF_SP_PREFIX 597
#define SL_6RDIF_IPV4_MASKLEN 598
#define SL_6RDIF_TUNNEL_IFACE 600
#define SL_6RDIF_MODE 602
#define SL_6RDIF_MTU 603
#define SL_6RDIF_PREFIXLEN 604

/* Device.RouterAdvertisement. and its InterfaceSetting.{i}. */
#define SL_RA_ENABLE 606
#define SL_RAIF_ULA_PREFIX 614

/* Device.IPv6. (634, the global switch, is SL_IPV6_GLOBAL_ENABLE) */
#define SL_IPV6_PRIMARY_DNS 635
#define SL_IPV6_SECONDARY_DNS 636
#define SL_IPV6_DOMAIN 637
#define SL_IPV6_LAN_MODE 638

#endif
