// Logging: levels, types, console lines and the failed-format rule.
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "capture.h"
#include "sl_format.h"
#include "sl_log.h"

namespace {

// One call the library made to sink(): the priority argument and the formatted text. g_syslog
// keeps them in call order and SetUp empties it, so a test can index entries by the order of its
// own log calls.
struct SyslogLine {
    int priority;
    std::string text;
};
std::vector<SyslogLine> g_syslog;

// The va_list is valid only during this call, so the text is formatted here and stored as a
// string; anything beyond 1023 characters is cut.
void sink(int priority, const char* fmt, va_list ap)
{
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    g_syslog.push_back({priority, buf});
}

int fixedClock(struct timeval* tv)
{
    tv->tv_sec = 1797687833;  // 19-12-2026 13:43:53 UTC
    tv->tv_usec = 0;
    return 0;
}

struct tm* utc(const time_t* t, struct tm* out) { return gmtime_r(t, out); }
struct tm* failingLocalTime(const time_t*, struct tm*) { return nullptr; }

class Logging : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_syslog.clear();
        sl_logSetSeams(fixedClock, utc, sink);
    }
    // Seams, level and type outlive a test, so they are reset here; otherwise sink and the fixed
    // clock would stay installed for whatever runs next.
    void TearDown() override
    {
        sl_logSetSeams(nullptr, nullptr, nullptr);
        unlibquorvelLogLevel = 1;
        unlibquorvelLogType = 1;
    }
    // Logs one line per level, in the order CRITICAL, ERROR, INFO, DEBUG, and returns what reached
    // stdout. Syslog entries land in g_syslog meanwhile, so one call serves both counts. The lines
    // carry the name emitAll, not that of the test.
    std::string emitAll()
    {
        qvtest::StdoutCapture cap;
        cap.start();
        SL_CRIT("c %d\n", 1);
        SL_ERR("e\n");
        SL_INFO("i\n");
        SL_DBG("d\n");
        return cap.stop();
    }
};

TEST_F(Logging, LevelAndTypeDecideWhatIsWrittenWhere)
{
    struct {
        // A message passes when its number is at most level: CRITICAL is 2, ERROR 3, INFO 6 and
        // DEBUG 7, so level 6 lets three of the four through. In type, bit 1 means syslog and bit
        // 2 the console, so 3 is both.
        uint16_t level, type;
        size_t consoleLines, syslogLines;
    } const cases[] = {
        {1, 3, 0, 0},  // the start level writes nothing, not even CRITICAL
        {6, 2, 3, 0},  // INFO and above, console only
        {7, 3, 4, 4},  // everything, both ways
        {7, 0, 0, 0},  // no type, nothing
        {2, 1, 0, 1},  // CRITICAL only, syslog
        {7, 4, 0, 0},  // other bits are ignored
    };
    for (const auto& c : cases) {
        g_syslog.clear();
        unlibquorvelLogLevel = c.level;
        unlibquorvelLogType = c.type;
        std::string out = emitAll();
        size_t lines = 0;
        // p++ steps past the match just counted; without it find would return the same position
        // forever.
        for (size_t p = 0; (p = out.find("libquorvel{", p)) != std::string::npos; p++) lines++;
        EXPECT_EQ(lines, c.consoleLines) << c.level << "/" << c.type << out;
        EXPECT_EQ(g_syslog.size(), c.syslogLines) << c.level << "/" << c.type;
    }
}

TEST_F(Logging, ConsoleLinesAreByteExact)
{
    unlibquorvelLogLevel = 7;
    unlibquorvelLogType = 2;
    qvtest::StdoutCapture cap;
    cap.start();
    // The lines from here to SL_INFO must keep their distance: critLine is taken one line below
    // this call, and ERROR and INFO are expected two and three lines below it. A line put in
    // between changes the numbers.
    SL_CRIT("crit %d\n", 5);
    int critLine = __LINE__ - 1;
    SL_ERR("err\n");
    SL_INFO("info\n");
    SL_LOG_AS(SL_LOG_DEBUG, "sl_network_init", "step\n");
    int stepLine = __LINE__ - 1;
    std::string out = cap.stop();
    std::string fn = "TestBody";
    std::string expected =
        "\x1b[31m<19-12-2026 13:43:53> [CRITICAL] libquorvel{" + fn + ", " + std::to_string(critLine) + "}:crit 5\n\x1b[0m" +
        "\x1b[38;5;214m<19-12-2026 13:43:53> [ERROR] libquorvel{" + fn + ", " + std::to_string(critLine + 2) + "}:err\n\x1b[0m" +
        "\x1b[0m<19-12-2026 13:43:53> [INFO] libquorvel{" + fn + ", " + std::to_string(critLine + 3) + "}:info\n\x1b[0m" +
        "\x1b[0m<19-12-2026 13:43:53> [DEBUG] libquorvel{sl_network_init, " + std::to_string(stepLine) + "}:step\n\x1b[0m";
    EXPECT_EQ(out, expected);
}

TEST_F(Logging, FailedLocalTimeLeavesEmptyBrackets)
{
    sl_logSetSeams(fixedClock, failingLocalTime, sink);
    qvtest::StdoutCapture cap;
    cap.start();
    sl_logConsolePrint("\x1b[0m", "INFO", "x=%d\n", 3);
    EXPECT_EQ(cap.stop(), "\x1b[0m<> [INFO] x=3\n\x1b[0m");
}

TEST_F(Logging, SyslogGetsTheLevelAsPriority)
{
    unlibquorvelLogLevel = 7;
    unlibquorvelLogType = 1;
    emitAll();
    ASSERT_EQ(g_syslog.size(), 4u);
    const int prios[] = {2, 3, 6, 7};
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(g_syslog[i].priority, prios[i]);
    EXPECT_EQ(g_syslog[0].text.rfind("libquorvel{emitAll, ", 0), 0u) << g_syslog[0].text;
    EXPECT_NE(g_syslog[0].text.find("}:c 1\n"), std::string::npos);
}

TEST_F(Logging, AFormatThatDoesNotFitFailsEmptiesAndLogsItself)
{
    unlibquorvelLogLevel = 7;
    unlibquorvelLogType = 1;
    char buf[6] = "xxxxx";
    // The text needs 9 characters and a terminator, 10 bytes against 6. The failure shows in three
    // places: the result -1, an emptied buffer and one CRITICAL entry with the text that did not
    // fit.
    EXPECT_EQ(SL_FMT(buf, sizeof buf, "wan%d\n", 12345), -1);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(g_syslog.size(), 1u);
    EXPECT_EQ(g_syslog[0].priority, 2);
    EXPECT_NE(g_syslog[0].text.find("}:Error[-406] : wan12345\n"), std::string::npos) << g_syslog[0].text;

    EXPECT_EQ(SL_FMT(buf, sizeof buf, "wan%d", 1), 0);
    EXPECT_STREQ(buf, "wan1");

    g_syslog.clear();
    // Needs 16 bytes against 6, so it fails too, but its log entry must not carry the value.
    EXPECT_EQ(SL_COPY_SECRET(buf, sizeof buf, "secret-password"), -1);
    ASSERT_EQ(g_syslog.size(), 1u);
    EXPECT_EQ(g_syslog[0].text.find("secret"), std::string::npos) << "a secret never reaches the log";
}

}  // namespace

namespace {

TEST(Format, AResultExactlyOneTooLongFailsInsteadOfBeingCut)
{
    struct {
        size_t size;
        const char* arg;
        int rc;
        const char* out;
    } const cases[] = {
        {5, "abcd", 0, "abcd"},  // fits with its terminator
        {4, "abcd", -1, ""},     // one too long: never cut to "abc"
        {3, "abcd", -1, ""},
    };
    for (const auto& c : cases) {
        // The array is larger than c.size, and the z filling shows whether a failed call really
        // emptied it.
        char buf[8] = "zzzzzzz";
        EXPECT_EQ(SL_FMT(buf, c.size, "%s", c.arg), c.rc) << c.size;
        EXPECT_STREQ(buf, c.out) << c.size;
        char sec[8] = "zzzzzzz";
        EXPECT_EQ(SL_COPY_SECRET(sec, c.size, c.arg), c.rc) << c.size;
        EXPECT_STREQ(sec, c.out) << c.size;
    }
}

}  // namespace
