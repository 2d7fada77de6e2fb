// Captures what the library prints on standard output and sends to syslog.
#ifndef QV_CAPTURE_H
#define QV_CAPTURE_H

#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// Standard output between start() and stop().
struct StdoutCapture {
    void start();
    std::string stop();
    bool active = false;
};

}  // namespace qvtest

#endif
