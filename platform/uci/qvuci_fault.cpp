// The file layer's test seam. One flag is read per step while it is unarmed.
#include "qvuci_fault.h"

#include <unistd.h>

#include <atomic>

namespace qvuci::fault {

namespace {

std::atomic<bool> g_armed{false};
Step g_step = Lock;
unsigned g_nth = 0;
Action g_action = Count;
int g_error = 0;
unsigned g_calls[kSteps] = {};

}  // namespace

void arm(Step step, unsigned nth, Action action, int error)
{
    for (unsigned& c : g_calls) c = 0;
    g_step = step;
    g_nth = nth;
    g_action = action;
    g_error = error;
    // Stored last with release order, so a thread whose acquire load in hit sees true also sees
    // the plan and the zeroed counters written above.
    g_armed.store(true, std::memory_order_release);
}

void disarm()
{
    g_armed.store(false, std::memory_order_release);
    for (unsigned& c : g_calls) c = 0;
}

unsigned calls(Step step) { return step >= 0 && step < kSteps ? g_calls[step] : 0; }

int hit(Step step)
{
    if (!g_armed.load(std::memory_order_acquire)) return 0;
    const unsigned n = ++g_calls[step];
    // One call is acted on, since the count goes on rising past it: with nth 3, calls 1, 2 and 4
    // return 0.
    if (step != g_step || n != g_nth || g_action == Count) return 0;
    if (g_action == Crash) _exit(kCrashStatus);
    return g_error;
}

}  // namespace qvuci::fault
