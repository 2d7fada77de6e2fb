// Catches the library's log lines for one test: level 7, syslog only, syslog replaced.
#ifndef QV_TESTS_UTILS_LOG_CAPTURE_H
#define QV_TESTS_UTILS_LOG_CAPTURE_H

#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sl_log.h"

// Keeps syslog lines in memory for a test. While a LogCapture lives, captureSyslog formats each
// message handed to it into one list shared by the whole process, which has, count and dump read.
// Both constructor and destructor empty that list, and the destructor sets level and type to 1
// instead of the values found, so use one capture at a time.
struct LogLine {
    int level;
    std::string text;
};

inline std::vector<LogLine>& capturedLog()
{
    static std::vector<LogLine> lines;
    return lines;
}

inline void captureSyslog(int priority, const char* fmt, va_list ap)
{
    char buf[2048];
    // Text longer than 2047 bytes is cut here, so has cannot match a longer message.
    vsnprintf(buf, sizeof buf, fmt, ap);
    capturedLog().push_back({priority, buf});
}

struct LogCapture {
    LogCapture()
    {
        capturedLog().clear();
        unlibquorvelLogLevel = SL_LOG_DEBUG;
        unlibquorvelLogType = SL_LOG_TYPE_SYSLOG;
        sl_logSetSeams(nullptr, nullptr, captureSyslog);
    }
    ~LogCapture()
    {
        unlibquorvelLogLevel = 1;
        unlibquorvelLogType = 1;
        sl_logSetSeams(nullptr, nullptr, nullptr);
        capturedLog().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The message text after the "libquorvel{function, line}:" prefix.
    static std::string bodyOf(const std::string& line)
    {
        size_t p = line.find("}:");
        // Skips the two characters of the mark: "libquorvel{f, 12}:text\n" gives "text\n", line
        // end included. A line without the mark is returned whole.
        return p == std::string::npos ? line : line.substr(p + 2);
    }
    // Whether a line of that level has exactly this message text.
    bool has(int level, const std::string& body) const
    {
        const auto& l = capturedLog();
        return std::any_of(l.begin(), l.end(),
                           [&](const LogLine& x) { return x.level == level && bodyOf(x.text) == body; });
    }
    size_t count(int level) const
    {
        const auto& l = capturedLog();
        return static_cast<size_t>(std::count_if(l.begin(), l.end(), [&](const LogLine& x) { return x.level == level; }));
    }
    std::string dump() const
    {
        std::string s;
        for (const auto& x : capturedLog()) s += std::to_string(x.level) + " " + x.text + (x.text.empty() || x.text.back() != '\n' ? "\n" : "");
        return s;
    }
};

#endif
