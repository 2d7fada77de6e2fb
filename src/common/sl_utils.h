/* Small text, address and port-range helpers shared by the whole library. Every copy and format
 * is bounded: a result that does not fit is an error and leaves the destination empty. */
#ifndef SL_UTILS_H
#define SL_UTILS_H

#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Room left for appending to the text in a buffer of unBufSize bytes: size - 1 - length, and 0
 * when that is below 2 or when the text does not end inside the buffer. */
SL_EXPORT uint32_t sl_bufLen(const char* psBuf, uint32_t unBufSize);

/* The part of psStr behind a known prefix (the prefix itself is not compared); psStr itself when
 * the buffer leaves less than 2 characters behind the prefix. Never points past psStr's end. */
SL_EXPORT const char* sl_getNextCharPtr(const char* psStr, uint32_t unStrSize, const char* psPrefix,
                                        uint32_t unPrefixMax);

/* 0 to 999 from the process's shared rand() sequence (never seeded here). */
SL_EXPORT int sl_getRandNum(void);

/* Replaces every cFrom by cTo in a text shorter than 256 characters; returns the length measured
 * up to 256 (a text of 256 or more is left as it is). */
SL_EXPORT uint32_t sl_replaceCharInStr(char* psStr, char cFrom, char cTo);

/* Removes every cRemove from a text of at most 255 characters; a longer text is left as it is. */
SL_EXPORT void sl_remCharFromStr(char* psStr, char cRemove);

/* Replaces the first psWord in a text held in a 128-character buffer. A word that is absent, or a
 * text of 128 characters or more, leaves the text unchanged; a result that does not fit empties it. */
SL_EXPORT void sl_replaceWordInStr(char* psStr, const char* psWord, const char* psReplace);

/* 0 when the network address has no bit outside the mask, -1 otherwise. A text that is not a
 * dotted IPv4 address counts as 0.0.0.0. */
SL_EXPORT int sl_validateNwAddrNetmaskSet(const char* psNwAddr, const char* psNetmask);

/* Writes the dotted netmask of a prefix length 1..32 into a 128-character buffer; 0 when written,
 * -1 when nothing was written (other lengths, or a failed format). */
SL_EXPORT int sl_prefixToCIDR(int nPrefix, char* psOut);

/* Splits "address[/length]" into the address (psOut, unOutSize bytes) and the length (0 without
 * "/"). 0, or -1 when the address does not fit. */
SL_EXPORT int sl_splitIPv6Addr(const char* psAddr, char* psOut, uint32_t unOutSize, uint32_t* punPrefixLen);

/* 1 when "address[/length]" is an IPv6 address with a length of at most 128 (address copied into
 * the 128-character psOut, length stored), 0 otherwise (outputs untouched). */
SL_EXPORT int sl_validateIPv6Addr(const char* psAddr, char* psOut, uint32_t* punPrefixLen);

/* 0 when the text is a dotted IPv4 address, -1 otherwise. */
SL_EXPORT int sl_validateIPv4Addr(const char* psIPv4Addr);

/* 1 when the text (below 64 characters) is "start" or "start-end" of decimal ports below 65536
 * with end not below start, 0 otherwise. A single number sets only *pnStart: *pnEnd keeps its
 * value and takes part in the order check. */
SL_EXPORT int sl_ValidatePortRange(const char* psRange, int32_t* pnStart, int32_t* pnEnd);

/* A decimal text read as atoi reads it (blanks, a sign, the digits up to the first other
 * character; 0 without digits), saturated at INT_MIN and INT_MAX instead of overflowing, so that
 * a text gives the same number on every build (not exported). */
int sl_textToInt(const char* psText);

/* Checks for names that reach a command line, a path or a configuration file (not exported).
 * 1 when the text may name a Linux interface: 1 to 15 characters of [A-Za-z0-9_.@-], not "." or
 * "..". 1 when the text may name a UCI section: [A-Za-z0-9_]+. NULL gives 0. */
int sl_isValidIfName(const char* psName);
int sl_isValidSectionName(const char* psName);
/* The same checks for a name about to be used: a name that fails is logged at ERROR, under the
 * name of the function that uses it, as "Invalid interface name [%s]" or "Invalid UCI section
 * name [%s]" (NULL shown as ""). */
int sl_checkIfName(const char* psFunc, const char* psName);
int sl_checkSectionName(const char* psFunc, const char* psName);
/* 1 when a value from outside may become a UCI value: no control character but tab (NULL gives
 * 0). UCI refuses the others, and a section rewritten without them loses what it held. */
int sl_isValidUciValue(const char* psValue);

#ifdef __cplusplus
}
#endif

#endif
