// Placeholder until this operation's handler is built.
#include "sl_handlers.h"

extern "C" int sl_handleNetworkInit(SlData*) { return 0; }
