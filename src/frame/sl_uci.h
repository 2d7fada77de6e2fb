/* Validating UCI operations: every option a writer adds or sets goes through these, which log the
 * pair, skip empty values and refuse over-long ones before the host sees them. */
#ifndef SL_UCI_H
#define SL_UCI_H

#include <stdint.h>

#include "varn_objlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest value a pair may carry is one below this. */
#define SL_UCI_VALUE_MAX 128u

/* Adds (uciAdd) or sets (uciSet) one pair of a section operation. The value's length is counted
 * up to unMaxLen, the size of the buffer that holds it. */
void UCI_VERIFY_ADD(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag,
                    uint32_t unMaxLen, uint8_t bEnable);
void UCI_VERIFY_SET(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag,
                    uint32_t unMaxLen, uint8_t bEnable);

/* With a list name: opens the list in the entry and stores its handle at ppvHandle. Without one:
 * appends the value to the list whose handle ppvHandle holds, when it holds one. */
void UCI_VERIFY_ADDLIST(UciConfigData* pxData, const char* psName, const char* psValue, uint32_t unFlag,
                        uint8_t bEnable, void** ppvHandle);

/* Whether a section exists: the host's answer (> 0 it does, 0 it does not) or -1. A null type
 * matches any type. */
int UCI_GET_VAL(const char* psConfig, const char* psSection, const char* psType);

/* 1 when the list option of a section holds psValue as one whole element, 0 when it does not (also
 * when the section or the option is absent), -1 when the section cannot be read. */
int sl_uciListHolds(const char* psConfig, const char* psSection, const char* psType, const char* psOption,
                    const char* psValue);

/* One pair of a deletion: ("config", package), ("section", name), ("option", name). Its DEBUG
 * line carries the calling writer's name and line. 0 when the host took the pair, -1 when it did
 * not. An entry holding a pair the host did not take must not be committed: without its
 * ("option", name) it would delete the whole section. */
int sl_uciDelFor(const char* psFunc, int nLine, UciConfigData* pxData, const char* psKey, const char* psValue);
#define UCI_DEL(data, key, value) sl_uciDelFor(__func__, __LINE__, (data), (key), (value))

/* A whole deletion entry: ("config", package), ("section", name) and, when psOption is given,
 * ("option", psOption); without an option the whole section goes. 0 when the host took every
 * pair; -1 at the first it did not take (the entry must then not be committed). */
int sl_uciDelEntryFor(const char* psFunc, int nLine, UciConfigData* pxData, const char* psConfig,
                      const char* psSection, const char* psOption);
#define UCI_DEL_ENTRY(data, config, section, option) \
    sl_uciDelEntryFor(__func__, __LINE__, (data), (config), (section), (option))

/* Commits the package with the list, then releases the list; the host's result. */
int sl_uciCommitFor(const char* psFunc, int nLine, const char* psConfig, UciConfigList* pxList);
#define UCI_COMMIT(config, list) sl_uciCommitFor(__func__, __LINE__, (config), (list))

#ifdef __cplusplus
}
#endif

#endif
