// What the library prints on the console, message by message, and the rules every message keeps:
// its prefix names a function the library defines under that name (or one of its named steps),
// and it ends its console line exactly where its text has a line end.
#ifndef QV_LOG_CHECK_H
#define QV_LOG_CHECK_H

#include <cstdio>
#include <string>
#include <vector>

namespace qvtest {

struct ConsoleMessage {
    std::string raw;    // as printed: colour, time, level word, prefix, text, colour reset
    std::string level;  // "CRITICAL", "ERROR", "INFO", "DEBUG"
    std::string func;   // the name in "libquorvel{name, line}:"; empty when the prefix is missing
    std::string text;   // after the prefix, with its line end when it has one
};

// Splits console output into the library's messages and the rest (anything else printed).
void splitConsole(const std::string& out, std::vector<ConsoleMessage>& messages, std::string* other = nullptr);

// One line per broken rule, naming the message; empty when all messages keep the rules.
std::vector<std::string> checkMessages(const std::vector<ConsoleMessage>& messages);

// Whether name is a function the library defines under that name (C linkage, from its static
// archive) or one of its named steps; lambdas, members and file-local helpers are none.
bool isLibraryName(const std::string& name);

// Takes over standard output between start() and stop(): every library message is kept. Other
// output goes on to file descriptor 1 as before; the library's messages too while passThrough()
// says so (a test that asks for log output, or captures descriptor 1, sees them as it would).
class ConsoleTap {
public:
    explicit ConsoleTap(const bool* passThrough = nullptr) : passThrough_(passThrough) {}
    ~ConsoleTap() { stop(); }
    ConsoleTap(const ConsoleTap&) = delete;
    ConsoleTap& operator=(const ConsoleTap&) = delete;
    void start();
    void stop();
    const std::vector<ConsoleMessage>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    static ssize_t write(void* cookie, const char* data, size_t size);
    const bool* passThrough_;
    FILE* saved_ = nullptr;
    FILE* tap_ = nullptr;
    std::vector<ConsoleMessage> messages_;
};

}  // namespace qvtest

#endif
