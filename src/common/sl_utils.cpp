// Text, address and port-range helpers.
//
// Lengths are measured before every copy: safeclib's sprintf_s reports success for a result that
// is exactly one character too long for its buffer (it cuts the last character), so "does it
// fit" is decided here, never left to the format call.
#include "sl_utils.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "sl_format.h"
#include "sl_log.h"

namespace {

// sl_replaceCharInStr and sl_remCharFromStr get no buffer size from their caller, so a text
// without a terminator in its first 256 bytes is left alone; 255 characters is the longest one
// they change.
constexpr uint32_t kCharStrMax = 256;  // texts sl_replaceCharInStr / sl_remCharFromStr work on
constexpr size_t kWordStrSize = 128;   // buffer of sl_replaceWordInStr
// sl_prefixToCIDR and sl_validateIPv6Addr also pass this as the size of the caller's output
// buffer, so a caller must supply 128 bytes.
constexpr size_t kAddrSize = 128;      // address buffers of the IPv6 and netmask helpers
constexpr size_t kPortRangeMax = 64;   // a port range text ends inside 64 bytes
// Exclusive bound: 65535 passes and 65536 is refused.
constexpr int64_t kPortLimit = 65536;

// A null text counts as empty. The result equals max when no terminator lies within max bytes,
// which is why callers test for "not below max" before they copy or edit.
size_t boundedLen(const char* s, size_t max) { return s == nullptr ? 0 : strnlen(s, max); }

}  // namespace

namespace {

// ASCII letters, digits and '_' only, whatever the locale says.
bool isSectionChar(char c)
{
    // "-" is left out here: sl_isValidIfName adds it for interfaces, while a section name built
    // from an interface name has to lose it first.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

extern "C" {

uint32_t sl_bufLen(const char* psBuf, uint32_t unBufSize)
{
    uint32_t unStrLen = static_cast<uint32_t>(boundedLen(psBuf, unBufSize));
    // A text that does not end inside its buffer leaves no room at all.
    uint32_t unRoom = unStrLen < unBufSize ? unBufSize - unStrLen - 1 : 0;
    SL_DBG("unBufLen:%u unStrLen:%u unBufLen-unStrLen-1:%u\n", unBufSize, unStrLen, unRoom);
    // A room of 1 is reported as 0. A buffer of 10 holding 8 characters leaves 10 - 8 - 1 = 1 and
    // gives 0; with 7 characters it gives 2.
    return unRoom < 2 ? 0 : unRoom;
}

const char* sl_getNextCharPtr(const char* psStr, uint32_t unStrSize, const char* psPrefix, uint32_t unPrefixMax)
{
    if (psStr == nullptr) return psStr;
    size_t unPrefixLen = boundedLen(psPrefix, unPrefixMax);
    // Written as an addition because the unsigned subtraction would wrap for a small buffer. With
    // a prefix of 5, a size of 8 moves the pointer and a size of 7 returns psStr unchanged.
    if (unStrSize < unPrefixLen + 3) return psStr;  // size - 1 - prefix below 2
    // A text shorter than the prefix has nothing behind it: its terminator.
    size_t unStrLen = boundedLen(psStr, unStrSize);
    return psStr + (unStrLen < unPrefixLen ? unStrLen : unPrefixLen);
}

int sl_getRandNum(void) { return rand() % 1000; }

uint32_t sl_replaceCharInStr(char* psStr, char cFrom, char cTo)
{
    if (psStr == nullptr) return 0;
    size_t unLen = boundedLen(psStr, kCharStrMax);
    // A result of 256 is thus the caller's only sign that nothing was replaced for reasons of
    // length.
    if (unLen >= kCharStrMax) return static_cast<uint32_t>(unLen);
    for (size_t i = 0; i < unLen; i++)
        if (psStr[i] == cFrom) psStr[i] = cTo;
    return static_cast<uint32_t>(unLen);
}

void sl_remCharFromStr(char* psStr, char cRemove)
{
    if (psStr == nullptr) return;
    size_t unLen = boundedLen(psStr, kCharStrMax);
    if (unLen >= kCharStrMax) {
        SL_CRIT("Error[%d] : %s\n", -ESNOSPC, psStr);
        return;
    }
    // The text is compacted in place: unOut never runs ahead of i, so no character is overwritten
    // before it is read. "br-lan-1" becomes "brlan1".
    size_t unOut = 0;
    for (size_t i = 0; i < unLen; i++)
        if (psStr[i] != cRemove) psStr[unOut++] = psStr[i];
    // The shortened text needs its own terminator, or the old tail would still show behind it.
    psStr[unOut] = '\0';
}

void sl_replaceWordInStr(char* psStr, const char* psWord, const char* psReplace)
{
    if (psStr == nullptr || psWord == nullptr || psReplace == nullptr) return;
    size_t unLen = boundedLen(psStr, kWordStrSize);
    if (unLen >= kWordStrSize) {
        // The log shows no more than the buffer holds: the text need not end inside it.
        SL_CRIT("Error[%d] : %.*s\n", -ESNOSPC, static_cast<int>(kWordStrSize), psStr);
        return;
    }
    // The pieces are taken from a copy because psStr is also the destination of the final format,
    // which must not read what it is overwriting.
    char sCopy[kWordStrSize];
    memcpy(sCopy, psStr, unLen + 1);

    // An empty psWord matches at position 0, so psReplace then ends up in front of the text.
    const char* psFound = strstr(sCopy, psWord);
    if (psFound == nullptr) {
        SL_INFO("Word[%s] is not found in the String[%s]\n", psWord, sCopy);
        return;
    }
    size_t unBefore = static_cast<size_t>(psFound - sCopy);
    char sBefore[kWordStrSize];
    memcpy(sBefore, sCopy, unBefore);
    sBefore[unBefore] = '\0';
    const char* psAfter = psFound + strlen(psWord);

    // psReplace is measured only up to 128, which is enough to fail the test below. The total
    // leaves out the terminator, so 127 is the longest result that fits.
    size_t unTotal = unBefore + boundedLen(psReplace, kWordStrSize) + strlen(psAfter);
    if (unTotal >= kWordStrSize) {
        psStr[0] = '\0';
        SL_CRIT("Error[%d] : %s%s%s\n", -ESNOSPC, sBefore, psReplace, psAfter);
        return;
    }
    SL_FMT(psStr, kWordStrSize, "%s%s%s", sBefore, psReplace, psAfter);
}

int sl_validateNwAddrNetmaskSet(const char* psNwAddr, const char* psNetmask)
{
    if (psNwAddr == nullptr) psNwAddr = "";
    if (psNetmask == nullptr) psNetmask = "";
    SL_DBG("Network Address:|%s| Destination Subnetmask:|%s|\n", psNwAddr, psNetmask);
    struct in_addr xAddr {}, xMask {};
    if (inet_pton(AF_INET, psNwAddr, &xAddr) != 1) xAddr.s_addr = 0;
    if (inet_pton(AF_INET, psNetmask, &xMask) != 1) xMask.s_addr = 0;
    if ((xAddr.s_addr & xMask.s_addr) == xAddr.s_addr) return 0;
    SL_ERR("Improper combination of Network address and Subnetmask [%s:%s] ...\n", psNwAddr, psNetmask);
    return -1;
}

int sl_prefixToCIDR(int nPrefix, char* psOut)
{
    SL_DBG("nPrefix: %d\n", nPrefix);
    // Only IPv4 prefix lengths make a mask; anything else would shift by 32 or more.
    if (psOut == nullptr || nPrefix < 1 || nPrefix > 32) return -1;
    // For a prefix of 20 the shift is 12, which leaves 0xFFFFF000, or 255.255.240.0.
    uint32_t unMask = 0xFFFFFFFFu << (32 - nPrefix);
    return SL_FMT(psOut, kAddrSize, "%lu.%lu.%lu.%lu", static_cast<unsigned long>((unMask >> 24) & 0xFFu),
                  static_cast<unsigned long>((unMask >> 16) & 0xFFu), static_cast<unsigned long>((unMask >> 8) & 0xFFu),
                  static_cast<unsigned long>(unMask & 0xFFu));
}

int sl_splitIPv6Addr(const char* psAddr, char* psOut, uint32_t unOutSize, uint32_t* punPrefixLen)
{
    if (psAddr == nullptr || psOut == nullptr || unOutSize == 0 || punPrefixLen == nullptr) return -1;
    const char* psSlash = strchr(psAddr, '/');
    // Without "/" the measuring stops at unOutSize, so an overlong text yields exactly unOutSize
    // and fails the fit test. "fe80::1" has 7 characters: alone it needs 8 bytes, with "/64"
    // behind it 9.
    size_t unAddrLen = psSlash != nullptr ? static_cast<size_t>(psSlash - psAddr) : boundedLen(psAddr, unOutSize);
    // With a length the output must be larger than the address and its terminator.
    bool bFits = psSlash != nullptr ? unOutSize > unAddrLen + 1 : unAddrLen < unOutSize;
    if (!bFits) {
        psOut[0] = '\0';
        SL_CRIT("Error[%d] : %s\n", -ESNOSPC, psAddr);
        return -1;
    }
    memcpy(psOut, psAddr, unAddrLen);
    psOut[unAddrLen] = '\0';
    *punPrefixLen = psSlash != nullptr ? static_cast<uint32_t>(sl_textToInt(psSlash + 1)) : 0;
    return 0;
}

int sl_validateIPv6Addr(const char* psAddr, char* psOut, uint32_t* punPrefixLen)
{
    char sAddr[kAddrSize];
    memset(sAddr, 0, sizeof sAddr);
    uint32_t unPrefixLen = 0;
    // A null or overlong input becomes an empty address, which inet_pton refuses, so both cases
    // end in the ordinary "invalid" result.
    if (sl_splitIPv6Addr(psAddr, sAddr, sizeof sAddr, &unPrefixLen) != 0) sAddr[0] = '\0';

    struct in6_addr xAddr {};
    bool bAddrOk = inet_pton(AF_INET6, sAddr, &xAddr) == 1;
    // The split casts a signed number to unsigned, so "/-1" arrives as 4294967295 and fails this
    // one comparison as well.
    bool bLenOk = unPrefixLen <= 128;
    SL_DBG("addr[%s]:%s\n", sAddr, bAddrOk ? "Valid" : "Invalid");
    SL_DBG("prefixlen[%d]:%s\n", static_cast<int>(unPrefixLen), bLenOk ? "Valid" : "Invalid");
    if (!bAddrOk || !bLenOk) return 0;

    // Either output may be null. The address is copied before the length is stored, so a failed
    // copy leaves *punPrefixLen as it was.
    if (psOut != nullptr && SL_COPY(psOut, kAddrSize, sAddr) != 0) return 0;
    if (punPrefixLen != nullptr) *punPrefixLen = unPrefixLen;
    return 1;
}

// Success is 0 here but 1 in sl_validateIPv6Addr, so the two results must not be tested the same
// way.
int sl_validateIPv4Addr(const char* psIPv4Addr)
{
    if (psIPv4Addr == nullptr) psIPv4Addr = "";
    SL_DBG("psIPv4Addr:%s\n", psIPv4Addr);
    struct in_addr xAddr {};
    if (inet_pton(AF_INET, psIPv4Addr, &xAddr) == 1) {
        SL_DBG("\"%s\" is Valid IPv4 Address\n", psIPv4Addr);
        return 0;
    }
    SL_ERR("\"%s\" is Invalid IPv4 Address\n", psIPv4Addr);
    return -1;
}

int sl_ValidatePortRange(const char* psRange, int32_t* pnStart, int32_t* pnEnd)
{
    if (psRange == nullptr || pnStart == nullptr || pnEnd == nullptr) return 0;
    // A text that does not end inside the bound is refused, not read in part.
    size_t unLen = boundedLen(psRange, kPortRangeMax);
    if (unLen >= kPortRangeMax) return 0;

    int nTokens = 0;
    for (size_t i = 0; i < unLen;) {
        // "-" only separates numbers, and a run of them counts as one: "80--90" is read like
        // "80-90".
        if (psRange[i] == '-') {
            i++;
            continue;
        }
        // The third number ends the scan after both outputs were written, so a result of 0 does
        // not mean that *pnStart and *pnEnd are unchanged.
        if (++nTokens > 2) return 0;
        int64_t nValue = 0;
        for (; i < unLen && psRange[i] != '-'; i++) {
            if (!isdigit(static_cast<unsigned char>(psRange[i]))) return 0;
            nValue = nValue * 10 + (psRange[i] - '0');
            // Capping after each digit keeps the next multiplication by ten far inside 64 bits,
            // however many digits follow, and the capped value still fails the port limit.
            if (nValue > INT32_MAX) nValue = INT32_MAX;
        }
        (nTokens == 1 ? *pnStart : *pnEnd) = static_cast<int32_t>(nValue);
        if (nValue >= kPortLimit) return 0;
    }
    if (nTokens == 0) return 0;
    // For a single number the caller's own *pnEnd is compared: "80" fails if *pnEnd came in as 0
    // and passes if it came in as 80.
    if (*pnEnd < *pnStart) return 0;
    SL_DBG("startPort:%d\n", *pnStart);
    SL_DBG("endPort:%d\n", *pnEnd);
    return 1;
}

int sl_textToInt(const char* psText)
{
    if (psText == nullptr) return 0;
    const char* p = psText;
    while (isspace((unsigned char)*p)) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        // The cap is one above INT_MAX because the magnitude of INT_MIN is 2147483648. Negated, it
        // gives INT_MIN exactly; a positive value is brought down to INT_MAX below.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return (int)v;
}

int sl_isValidIfName(const char* psName)
{
    if (psName == nullptr) return 0;
    // Looking at 16 bytes is enough to tell a name of 15 characters from a longer one without
    // reading further.
    size_t len = strnlen(psName, 16);
    if (len == 0 || len > 15) return 0;
    // Both consist of permitted characters but would stand for directories once the name becomes
    // part of a path.
    if (strcmp(psName, ".") == 0 || strcmp(psName, "..") == 0) return 0;
    for (size_t i = 0; i < len; i++) {
        char c = psName[i];
        if (!isSectionChar(c) && c != '.' && c != '@' && c != '-') return 0;
    }
    return 1;
}

int sl_isValidSectionName(const char* psName)
{
    // The empty name needs its own test, since the loop below would accept it. No length limit is
    // applied here.
    if (psName == nullptr || psName[0] == '\0') return 0;
    for (const char* p = psName; *p != '\0'; p++)
        if (!isSectionChar(*p)) return 0;
    return 1;
}

int sl_checkIfName(const char* psFunc, const char* psName)
{
    if (sl_isValidIfName(psName)) return 1;
    SL_LOG_AS(SL_LOG_ERROR, psFunc, "Invalid interface name [%s]\n", psName != nullptr ? psName : "");
    return 0;
}

int sl_checkSectionName(const char* psFunc, const char* psName)
{
    if (sl_isValidSectionName(psName)) return 1;
    SL_LOG_AS(SL_LOG_ERROR, psFunc, "Invalid UCI section name [%s]\n", psName != nullptr ? psName : "");
    return 0;
}

int sl_isValidUciValue(const char* psValue)
{
    if (psValue == nullptr) return 0;
    // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, pass; as signed char they could be
    // negative and fall below 0x20.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(psValue); *c != '\0'; c++)
        if ((*c < 0x20 && *c != '\t') || *c == 0x7f) return 0;
    return 1;
}

}  // extern "C"
