/* Every absolute path the library opens goes through here, so that a root folder taken from
 * QUORVEL_SYSROOT (unset on the gateway) can stand in for "/". */
#ifndef SL_PATH_H
#define SL_PATH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the path to open for psAbsPath into psOut; 0 on success, -1 when it does not fit. */
int sl_sysPath(char* psOut, size_t unSize, const char* psAbsPath);

#ifdef __cplusplus
}
#endif

#endif
