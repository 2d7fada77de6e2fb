/* Logging: level test first, then syslog and/or the console as the log type says. */
#ifndef SL_LOG_H
#define SL_LOG_H

#include <stdarg.h>
#include <stdint.h>
#include <sys/time.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SL_LOG_CRITICAL 2u
#define SL_LOG_ERROR 3u
#define SL_LOG_INFO 6u
#define SL_LOG_DEBUG 7u

#define SL_LOG_TYPE_SYSLOG 0x1u
#define SL_LOG_TYPE_CONSOLE 0x2u

extern SL_EXPORT uint16_t unlibquorvelLogLevel;
extern SL_EXPORT uint16_t unlibquorvelLogType;

SL_EXPORT void sl_logConsolePrint(const char* psColour, const char* psWord, const char* psFormat, ...)
    __attribute__((format(printf, 3, 4)));

/* Writes one message whose level already passed the test. */
void sl_logEmit(unsigned unLevel, const char* psFormat, ...) __attribute__((format(printf, 2, 3)));

/* Seams for tests: the clock and local-time conversion of the console printer, and syslog. */
typedef int (*SlClockFn)(struct timeval* pxTv);
typedef struct tm* (*SlLocalTimeFn)(const time_t* pxT, struct tm* pxOut);
typedef void (*SlSyslogFn)(int nPriority, const char* psFormat, va_list xArgs);
void sl_logSetSeams(SlClockFn pfnClock, SlLocalTimeFn pfnLocalTime, SlSyslogFn pfnSyslog);

#ifdef __cplusplus
}
#endif

/* A message written in a named step carries the step's name instead of the function's. */
#define SL_LOG_AS(level, name, fmt, ...)                                                         \
    do {                                                                                         \
        if (unlibquorvelLogLevel >= (level))                                                     \
            sl_logEmit((level), "libquorvel{%s, %d}:" fmt, (name), __LINE__, ##__VA_ARGS__);     \
    } while (0)

/* A message written by a shared step on behalf of its caller carries the caller's name and line. */
#define SL_LOG_AT(level, name, line, fmt, ...)                                                   \
    do {                                                                                         \
        if (unlibquorvelLogLevel >= (level))                                                     \
            sl_logEmit((level), "libquorvel{%s, %d}:" fmt, (name), (int)(line), ##__VA_ARGS__);  \
    } while (0)

#define SL_LOG(level, fmt, ...) SL_LOG_AS(level, __func__, fmt, ##__VA_ARGS__)
#define SL_CRIT(fmt, ...) SL_LOG(SL_LOG_CRITICAL, fmt, ##__VA_ARGS__)
#define SL_ERR(fmt, ...) SL_LOG(SL_LOG_ERROR, fmt, ##__VA_ARGS__)
#define SL_INFO(fmt, ...) SL_LOG(SL_LOG_INFO, fmt, ##__VA_ARGS__)
#define SL_DBG(fmt, ...) SL_LOG(SL_LOG_DEBUG, fmt, ##__VA_ARGS__)

#endif
