/* The gateway's system API: commands, services, the MAC address pool, interface counters. */
#ifndef MIREL_H
#define MIREL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MIREL_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define MIREL_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define MIREL_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

/* procd spawn record: byte 0 set, the command and the service name at fixed offsets. */
typedef struct MirelProcdSpawn {
    uint8_t ucStart;
    uint8_t aucReserved[2083];
    char sCommand[2048];
    char sName[1024];
    uint8_t aucTail[2048];
} MirelProcdSpawn;
MIREL_STATIC_ASSERT(offsetof(MirelProcdSpawn, sCommand) == 2084, "MirelProcdSpawn.sCommand");
MIREL_STATIC_ASSERT(offsetof(MirelProcdSpawn, sName) == 4132, "MirelProcdSpawn.sName");
MIREL_STATIC_ASSERT(sizeof(MirelProcdSpawn) == 7204, "MirelProcdSpawn size");

/* Interface counters (136 bytes); only the fields named here are filled. The field at 72 is what
 * the statistics objects show as MulticastPacketsReceived. */
typedef struct MirelIfStats {
    uint8_t aucReserved0[24];
    uint64_t ullRxPackets;  /* 24 */
    uint64_t ullTxPackets;  /* 32 */
    uint64_t ullRxBytes;    /* 40 */
    uint64_t ullTxBytes;    /* 48 */
    uint32_t unRxErrors;    /* 56 */
    uint32_t unTxErrors;    /* 60 */
    uint8_t aucReserved64[8];
    uint32_t unRxMulticast; /* 72 */
    uint8_t aucReserved76[60];
} MirelIfStats;
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, ullRxPackets) == 24, "MirelIfStats 24");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, ullTxPackets) == 32, "MirelIfStats 32");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, ullRxBytes) == 40, "MirelIfStats 40");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, ullTxBytes) == 48, "MirelIfStats 48");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, unRxErrors) == 56, "MirelIfStats 56");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, unTxErrors) == 60, "MirelIfStats 60");
MIREL_STATIC_ASSERT(offsetof(MirelIfStats, unRxMulticast) == 72, "MirelIfStats 72");
MIREL_STATIC_ASSERT(sizeof(MirelIfStats) == 136, "MirelIfStats size");

/* 0 when the command could be run (its exit status stored), non-zero otherwise. Only waiting
 * runs are served: nWait 1 with a command and a place for its exit status. */
MIREL_API int mirel_spawn(const char* psCommand, int nWait, int* pnExitStatus);
/* Starts the service a record names: byte 0 set to 1, the command and the service name as
 * terminated, non-empty texts in their fields, every other byte 0. */
MIREL_API int mirel_procdSpawn(const char* psAction, MirelProcdSpawn* pxSpawn);
MIREL_API int mirel_killAll(const char* psProcess, int nSignal);

/* MAC pool: unGlobal 1 a global address, 0 a locally administered one; out holds 32 characters.
 * 0 with the address the pool holds for the name (taking a new one on the first request),
 * non-zero when it has none to give. */
MIREL_API int mirel_getNextMacaddr(const char* psIfname, uint32_t unGlobal, char* psOut);
/* Gives the name's address back to the pool; 0, or -1 when the name held none. */
MIREL_API int mirel_removeNextMacaddr(const char* psIfname);
/* Exchanges the addresses of two names; 0, or -1 (nothing changed) unless both hold one; the
 * scripted "swap" result (nothing changed) when it is not 0. */
MIREL_API int mirel_swapNextMacaddr(const char* psIfnameA, const char* psIfnameB);
/* 0 when the text is six colon-separated hex pairs of a unicast, non-zero address. */
MIREL_API int mirel_isValidMacAddress(const char* psMac);

/* 0 with the interface's counters, -1 for an unknown interface. */
MIREL_API int mirel_ifconfigStats(const char* psIfname, MirelIfStats* pxStats);

/* ---- Stand-in control, for our host, the simulator and tests. ----
 *
 * Nothing here runs a command, signals a process or touches an interface: every call is written
 * to a journal and answered from the script.
 *
 * mirel_stub_configure takes the scenario's "platform" object as JSON text. It reads the keys
 * below and ignores every other top-level key (they belong to other stand-ins); inside these keys
 * an unknown name or a wrong type refuses the whole text (-1, nothing changed). Calls add to what
 * earlier calls configured; mirel_stub_reset forgets it all.
 *
 *   "commands": [ {"match": "exact command text", "run": 0, "status": 0},
 *                 {"prefix": "start of a command", "run": 0, "status": 1}, ... ]
 *       mirel_spawn answers an exact match first, else the longest matching prefix, else run 0
 *       with exit status 0; among equal matches the one configured last. "run" is the result of
 *       mirel_spawn (non-zero: the command could not be run, no status stored), "status" the
 *       exit status stored. Both default to 0.
 *   "procd":   {"result": 0}   result of mirel_procdSpawn (default 0)
 *   "killall": {"result": 0}   result of mirel_killAll (default 0)
 *   "macPool": {"dry": false, "size": 255, "swap": 0}
 *       Each interface name gets one address and keeps it until removed; repeated requests give
 *       the same address whatever the pool flag. A new name takes the lowest free index of its
 *       range: global 00:00:5e:00:53:NN, local 02:00:5e:00:53:NN (locally administered bit set),
 *       NN from 01 to "size" (1..255, default 255). "dry": no new addresses are handed out;
 *       names that hold one keep it. "swap": the result of mirel_swapNextMacaddr when both names
 *       hold an address (default 0); any other value refuses the exchange, nothing changes.
 *   "stats": {"eth1": {"rxPackets": 1, "txPackets": 2, "rxBytes": 3, "txBytes": 4,
 *                      "rxErrors": 5, "txErrors": 6, "rxMulticast": 7}, ...}
 *       Counters mirel_ifconfigStats fills (missing ones 0); -1 for interfaces not listed.
 *
 * A call the real system API would not serve as asked (mirel_spawn without its wait flag 1, a
 * procd record with a field out of place) is refused (-1, nothing stored) after its journal
 * line, reported on standard error and told to the refusal hook.
 *
 * Journal lines:
 *   "spawn: <command>"   "procd: <action> name=<name> command=<command>"
 *   "killall: <process> <signal>"
 *   "mac: get <ifname> <global|local> <address|none>"   "mac: remove <ifname> <address|none>"
 *   "mac: swap <ifname A> <ifname B> <0|-1>"
 */

/* Told every refused call, with what was wrong; NULL for none. Kept by mirel_stub_reset: it is
 * the host's wiring, not part of a script. */
typedef void (*MirelRefusalHook)(const char* psWhat);
MIREL_API void mirel_stub_setRefusalHook(MirelRefusalHook pfnHook);

/* Forgets every script, the journal and the pool. */
MIREL_API void mirel_stub_reset(void);
/* Adds the settings of a JSON text (see above). 0 on success, -1 when refused. */
MIREL_API int mirel_stub_configure(const char* psJson);
/* The n-th journal line, NULL past the end; valid until mirel_stub_reset. */
MIREL_API const char* mirel_stub_journal(size_t unIndex);
/* Number of journal lines. */
MIREL_API size_t mirel_stub_journalSize(void);
/* The address the pool holds for an interface, or NULL; valid until the next pool call. */
MIREL_API const char* mirel_stub_poolAddress(const char* psIfname);

#ifdef __cplusplus
}
#endif

#endif
