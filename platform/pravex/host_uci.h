// The host's UCI slots (11 to 17) over the UCI file module, on the files under the host's root.
#ifndef PRAVEX_HOST_UCI_H
#define PRAVEX_HOST_UCI_H

#include <cstdint>

#include "varn_objlist.h"

namespace pravex {

int uciSlotAdd(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag);
void* uciSlotAddList(void* pvDataOrHandle, const char* psName, const char* psValue, uint32_t unFlag);
int uciSlotSet(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag);
int uciSlotDel(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unFlag);
int uciSlotCommit(const char* psPackage, UciConfigList* pxList);
int uciSlotGet(UciConfigList* pxList, const char* psPackage, const char* psSection, const char* psType);

}  // namespace pravex

#endif
