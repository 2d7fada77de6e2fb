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

int sl_VLANAdd(SlData*) { return sl_pendingRecord("sl_VLANAdd", dispatched()); }

int sl_BridgeMod(SlData*) { return sl_pendingRecord("sl_BridgeMod", dispatched()); }

int sl_BridgeDel(SlData*) { return sl_pendingRecord("sl_BridgeDel", dispatched()); }

int sl_modifyLANAddressing(ObjList**, uint32_t unMode)
{
    return sl_pendingRecord("sl_modifyLANAddressing", dispatched() + " " + std::to_string(unMode));
}

int sl_bridgeAdd(SlData*) { return sl_pendingRecord("sl_bridgeAdd", dispatched()); }

}  // extern "C"
