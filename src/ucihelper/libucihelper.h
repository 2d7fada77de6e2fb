/* Direct access to single UCI values for other programs, without the host. Paths are in the dotted
 * form "package.section.option", optionally followed by "=" and a value; the section may be
 * "@type[n]". Each call works in a context of its own. */
#ifndef LIBUCIHELPER_H
#define LIBUCIHELPER_H

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results besides 0 and -1. */
#define LIBUCIHELPER_EINVAL (-22)
#define LIBUCIHELPER_ENOMEM (-12)

/* Drops, in place, every character that does not belong in a UCI path or value. */
SL_EXPORT void libucihelper_sanitizeInput(char* psText);

/* The section's type, or a string option's value, into psOut (nSize bytes). */
SL_EXPORT int libucihelper_UCIGet(const char* psPath, int nSize, char* psOut);

/* Sets "package.section.option=value" (or "package.section=type"); the change stays pending
 * until a commit. */
SL_EXPORT int libucihelper_UCISet(const char* psPath);

/* Deletes a section or an option, or with "=index" one element of a list; pending until a
 * commit. */
SL_EXPORT int libucihelper_UCIDelete(const char* psPath);

/* Commits one package, or every package when the name is null, empty or begins with "all" in
 * any case. */
SL_EXPORT int libucihelper_UCICommit(const char* psPackage);

#ifdef __cplusplus
}
#endif

#endif
