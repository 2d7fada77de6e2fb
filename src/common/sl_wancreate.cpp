// Interim: the default connection records its call until the WAN add is built.
#include "sl_wancreate.h"

#include <string>

#include "sl_pending.h"

extern "C" int sl_createDefConn(SlData*, ConnGrpInfo* pxConnGrpInfo, ObjList*, uint8_t bNewConnGroup,
                                uint8_t bL1Enabled, uint8_t bL1LinkEnabled)
{
    sl_pendingRecord("sl_createDefConn",
                     std::string(pxConnGrpInfo != nullptr ? pxConnGrpInfo->sMode : "") + " " +
                         std::to_string(bNewConnGroup) + std::to_string(bL1Enabled) + std::to_string(bL1LinkEnabled));
    return 0;
}
