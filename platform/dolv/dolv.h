/* Functional API of the gateway: the Internet LED and VLAN validation. */
#ifndef DOLV_H
#define DOLV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DOLV_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define DOLV_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define DOLV_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

/* The LED the library drives. */
#define DOLV_LED_INTERNET 16

typedef struct LedRecord {
    uint16_t unMode;
    int16_t nBrightness;
    int32_t nInterval;
    char DevName[128];
} LedRecord;
DOLV_STATIC_ASSERT(offsetof(LedRecord, DevName) == 8, "LedRecord.DevName");
DOLV_STATIC_ASSERT(sizeof(LedRecord) == 136, "LedRecord size");

DOLV_API int DOLV_InterfaceSetState(uint32_t unLed, uint32_t unOn, LedRecord* pxRecord);
/* 0 and the dummy VLAN id of a base interface that needs one. */
DOLV_API int dolv_validateVLAN(const char* psIfname, int32_t* pnVlanId);

/* ---- Stand-in control, for our host, the simulator and tests. ----
 *
 * dolv_stub_configure takes the scenario's "platform" object as JSON text. It reads the keys
 * below and ignores every other top-level key (they belong to other stand-ins); inside these keys
 * an unknown name or a wrong type refuses the whole text (-1, nothing changed). Calls add to what
 * earlier calls configured; dolv_stub_reset forgets it all.
 *
 *   "vlans": {"eth1": {"vlan": 4000, "result": 0, "refused": [5, 6]}, ...}
 *       dolv_validateVLAN(ifname, &id). Asked with id -1 (which dummy VLAN does the base need?):
 *       an entry with "vlan" answers 0 and sets the id, anything else answers -1 and leaves it.
 *       Asked with a real id (may this VLAN be used?): -1 when the id is in "refused", else 0;
 *       the id is never changed. "result", when given, replaces the answer (not the id) of every
 *       question about that interface.
 *   "led": {"result": 0}   result of DOLV_InterfaceSetState (default 0)
 *
 * Journal lines:
 *   "led: <id> <state> dev=<name> mode=<m> brightness=<b> interval=<i>"   (with a record)
 *   "led: <id> <state> (no record)"
 *   "vlan: <ifname> <id asked> -> <result> <id after>"
 */
DOLV_API void dolv_stub_reset(void);
/* Adds the settings of a JSON text (see above). 0 on success, -1 when refused. */
DOLV_API int dolv_stub_configure(const char* psJson);
/* The n-th journal line, NULL past the end; valid until dolv_stub_reset. */
DOLV_API const char* dolv_stub_journal(size_t unIndex);
/* Number of journal lines. */
DOLV_API size_t dolv_stub_journalSize(void);
/* Last state set for an interface id (-1 when never set); its record is copied into pxRecord
 * when given (zeroed when the call passed none). */
DOLV_API int dolv_stub_ledState(uint32_t unLed, LedRecord* pxRecord);

#ifdef __cplusplus
}
#endif

#endif
