// Records the UCI slot calls until the UCI module is wired in.
#include "host_uci.h"

#include "pravex_host.h"

namespace pravex {

// Every slot changes no file: it appends its short name to the current host's uciTrace, or records
// nothing when no host is current, then returns 0. The list slot hands back the pointer it was
// given.
static void trace(const char* what) { if (Host* h = current()) h->uciTrace.push_back(what); }
int uciSlotAdd(UciConfigData*, const char*, const char*, uint32_t) { trace("add"); return 0; }
void* uciSlotAddList(void* p, const char*, const char*, uint32_t) { trace("addlist"); return p; }
int uciSlotSet(UciConfigData*, const char*, const char*, uint32_t) { trace("set"); return 0; }
int uciSlotDel(UciConfigData*, const char*, const char*, uint32_t) { trace("del"); return 0; }
int uciSlotCommit(const char*, UciConfigList*) { trace("commit"); return 0; }
int uciSlotGet(UciConfigList*, const char*, const char*, const char*) { trace("get"); return 0; }

}  // namespace pravex
