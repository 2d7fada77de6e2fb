// Interim handlers: each records its call (with the request object the dispatcher handed it, when
// there is one) and answers 0, until the real handler is built.
#include "sl_modify_pending.h"

#include <string>

#include "sl_modify.h"
#include "sl_pending.h"

namespace {

// The object a handler was dispatched for, or "-" when it looks at the whole request.
std::string dispatched()
{
    ObjList* o = sl_dispatchedObject();
    return o != nullptr ? std::string(o->sObjName) : std::string("-");
}

}  // namespace

extern "C" {

int sl_ProcessActivateDelReq(SlData*) { return sl_pendingRecord("sl_ProcessActivateDelReq", ""); }

int sl_wanMod(SlData*) { return sl_pendingRecord("sl_wanMod", dispatched()); }

int sl_WANDel(SlData*, uint32_t bAutoWANDel)
{
    return sl_pendingRecord("sl_WANDel", dispatched() + " " + std::to_string(bAutoWANDel));
}

int sl_VLANDel(SlData*) { return sl_pendingRecord("sl_VLANDel", dispatched()); }

int sl_atmDel(SlData*) { return sl_pendingRecord("sl_atmDel", dispatched()); }

}  // extern "C"
