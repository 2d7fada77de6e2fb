// Placeholder until this operation's handler is built.
#include "sl_handlers.h"

extern "C" int sl_handleNetworkModify(SlData*) { return 0; }
