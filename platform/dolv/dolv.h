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
    uint16_t nBrightness;
    uint32_t nInterval;
    char DevName[128];
} LedRecord;
DOLV_STATIC_ASSERT(offsetof(LedRecord, DevName) == 8, "LedRecord.DevName");
DOLV_STATIC_ASSERT(sizeof(LedRecord) == 136, "LedRecord size");

DOLV_API int DOLV_InterfaceSetState(uint32_t unLed, uint32_t unOn, LedRecord* pxRecord);
/* 0 and the dummy VLAN id of a base interface that needs one. */
DOLV_API int dolv_validateVLAN(const char* psIfname, int32_t* pnVlanId);

/* ---- Stand-in control, for our host, the simulator and tests. ---- */
DOLV_API void dolv_stub_reset(void);
/* {"vlans": {"eth1": {"result": 0, "vlan": 4000}}, "led": {"result": 0}}. 0 on success. */
DOLV_API int dolv_stub_configure(const char* psJson);
/* The n-th journal line ("led: ...", "vlan: ..."), NULL past the end. */
DOLV_API const char* dolv_stub_journal(size_t unIndex);

#ifdef __cplusplus
}
#endif

#endif
