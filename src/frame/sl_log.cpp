// Logging to syslog and the console.
#include "sl_log.h"

#include <stdio.h>
#include <string.h>
#include <syslog.h>
#include <time.h>

#include <safe_str_lib.h>

extern "C" {

// Messages are written when their level number is at most this value. At 1 none of the four SL_LOG
// levels passes; 3 lets CRITICAL and ERROR through.
uint16_t unlibquorvelLogLevel = 1;
// A bit mask: 1 is syslog, 2 the console, 3 both.
uint16_t unlibquorvelLogType = 1;

}

namespace {

int defaultClock(struct timeval* tv) { return gettimeofday(tv, nullptr); }
void defaultSyslog(int priority, const char* fmt, va_list ap) { vsyslog(priority, fmt, ap); }

SlClockFn g_clock = defaultClock;
SlLocalTimeFn g_localTime = localtime_r;
SlSyslogFn g_syslog = defaultSyslog;

const char* colourOf(unsigned level)
{
    switch (level) {
    case SL_LOG_CRITICAL: return "\x1b[31m";
    case SL_LOG_ERROR: return "\x1b[38;5;214m";
    default: return "\x1b[0m";
    }
}

const char* wordOf(unsigned level)
{
    switch (level) {
    case SL_LOG_CRITICAL: return "CRITICAL";
    case SL_LOG_ERROR: return "ERROR";
    case SL_LOG_INFO: return "INFO";
    default: return "DEBUG";
    }
}

void consolePrintV(const char* colour, const char* word, const char* fmt, va_list ap)
{
    char timeText[50];
    memset(timeText, 0, sizeof timeText);
    struct timeval tv {};
    struct tm local {};
    // If the clock or the conversion fails, the time stays empty and the message is still printed,
    // with "<>" in its prefix.
    if (g_clock(&tv) == 0) {
        time_t secs = tv.tv_sec;
        if (g_localTime(&secs, &local) != nullptr) {
            // When the text does not fit, strftime returns 0 and leaves the buffer's contents
            // undefined, so it is emptied again.
            if (strftime(timeText, sizeof timeText, "%d-%m-%Y %T", &local) == 0) timeText[0] = '\0';
        }
    }
    char prefix[256];
    memset(prefix, 0, sizeof prefix);
    // The prefix is cosmetic: a colour or word too long for it is cut, not refused.
    snprintf(prefix, sizeof prefix, "%s<%s> [%s] ", colour, timeText, word);
    fputs(prefix, stdout);
    vprintf(fmt, ap);
    fputs("\x1b[0m", stdout);
    fflush(stdout);
}

}  // namespace

extern "C" {

void sl_logSetSeams(SlClockFn pfnClock, SlLocalTimeFn pfnLocalTime, SlSyslogFn pfnSyslog)
{
    // A null argument puts the default back, so three nulls undo every replacement.
    g_clock = pfnClock ? pfnClock : defaultClock;
    g_localTime = pfnLocalTime ? pfnLocalTime : localtime_r;
    g_syslog = pfnSyslog ? pfnSyslog : defaultSyslog;
}

// Prints whatever the log level and type are; neither is tested on this path.
void sl_logConsolePrint(const char* psColour, const char* psWord, const char* psFormat, ...)
{
    va_list ap;
    va_start(ap, psFormat);
    consolePrintV(psColour, psWord, psFormat, ap);
    va_end(ap);
}

void sl_logEmit(unsigned unLevel, const char* psFormat, ...)
{
    if (unlibquorvelLogLevel < unLevel) return;
    if (unlibquorvelLogType & SL_LOG_TYPE_SYSLOG) {
        // Each output starts its own va_list, because printing uses the list up and it cannot be
        // read twice.
        va_list ap;
        va_start(ap, psFormat);
        // The SL_LOG level numbers equal syslog's severities (2 critical, 3 error, 6 info, 7
        // debug), so the level passes unchanged as the priority.
        g_syslog(static_cast<int>(unLevel), psFormat, ap);
        va_end(ap);
    }
    if (unlibquorvelLogType & SL_LOG_TYPE_CONSOLE) {
        va_list ap;
        va_start(ap, psFormat);
        consolePrintV(colourOf(unLevel), wordOf(unLevel), psFormat, ap);
        va_end(ap);
    }
}

}  // extern "C"
