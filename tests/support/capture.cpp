/*
 * Captures standard output through googletest's internal capture, flushing stdout at both ends so
 * buffered text falls on the right side.
 */
#include "capture.h"

#include <gtest/gtest.h>

namespace qvtest {

void StdoutCapture::start()
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    active = true;
}

std::string StdoutCapture::stop()
{
    if (!active) return "";
    fflush(stdout);
    active = false;
    return testing::internal::GetCapturedStdout();
}

}  // namespace qvtest
