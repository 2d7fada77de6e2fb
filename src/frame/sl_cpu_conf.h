/* CPU steering setting written into interface and device sections. */
#ifndef SL_CPU_CONF_H
#define SL_CPU_CONF_H

#include <stddef.h>
#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Holds one steering setting as an enable byte and two short texts, each with room for one
   character and its terminator; the asserts pin this five-byte layout. */
typedef struct SlCpuConf {
    uint8_t enable;
    char rps[2];
    char xps[2];
} SlCpuConf;

SL_STATIC_ASSERT(offsetof(SlCpuConf, rps) == 1, "SlCpuConf.rps");
SL_STATIC_ASSERT(offsetof(SlCpuConf, xps) == 3, "SlCpuConf.xps");
SL_STATIC_ASSERT(sizeof(SlCpuConf) == 5, "SlCpuConf size");

extern SL_EXPORT SlCpuConf xCpuConf;

#ifdef __cplusplus
}
#endif

#endif
