// A test seam of the UCI file layer: one step of it fails, or the process stops right before it,
// as a full disk, an I/O error or a crash would have it. Unarmed it does nothing.
#ifndef QVUCI_FAULT_H
#define QVUCI_FAULT_H

namespace qvuci::fault {

enum Step : int {
    Lock,     // taking a package's lock
    Create,   // creating a temporary file
    Write,    // writing it (a failing write has written half of what it was given)
    Sync,     // flushing it
    Rename,   // renaming it over the file it replaces
    DirSync,  // flushing the folder after that rename
    Remove,   // removing a file that a commit has used up
    kSteps
};

enum Action : int {
    Count,  // only count the steps
    Fail,   // the step fails with the given error
    Crash,  // the process ends (_exit(kCrashStatus)) before the step runs
};

constexpr int kCrashStatus = 86;

// From now on counts the calls of every step; the nth call (from 1) of step does action.
void arm(Step step, unsigned nth, Action action, int error);
void disarm();
// Calls of step since the last arm; 0 when disarmed.
unsigned calls(Step step);

// The layer's own check before each step: 0 to go on, else the error the step fails with.
int hit(Step step);

}  // namespace qvuci::fault

// The same seam for the copy of the layer inside the stand-in libuci, which exports nothing else
// of it (found with dlsym, absent from any other libuci). A step below 0 disarms.
extern "C" void qvuci_fault_arm(int step, unsigned nth, int action, int error);
extern "C" unsigned qvuci_fault_calls(int step);

#endif
