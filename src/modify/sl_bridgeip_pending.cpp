// Interim: the bridge subnet selection records its call and finds nothing until the bridge add is
// built, so the bridge keeps an empty address.
#include "sl_bridgeip_pending.h"

#include <string>

#include "sl_pending.h"

extern "C" int sl_selectNextBrIP(char* psBridgeIfname, char*, char*, uint32_t, uint32_t)
{
    sl_pendingRecord("sl_selectNextBrIP", psBridgeIfname != nullptr ? psBridgeIfname : "");
    return -1;
}
