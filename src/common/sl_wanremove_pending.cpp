// Interim: the AutoWAN connection removal records its call until the WAN delete is built.
#include <string>

#include "sl_pending.h"
#include "sl_wanremove.h"

extern "C" int sl_delWAN(AutoWANConnCfg* pxConnCfg, SlData*, uint8_t* pbDeleted)
{
    if (pbDeleted != nullptr) *pbDeleted = 0;
    return sl_pendingRecord("sl_delWAN", pxConnCfg != nullptr ? pxConnCfg->sConnMode : "");
}
