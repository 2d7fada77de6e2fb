// dnsmasq process lookup, path instance numbers and LAN address checks.
#include <arpa/inet.h>
#include <ctype.h>
#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "network_dns.h"
#include "sl_format.h"
#include "sl_log.h"
#include "sl_path.h"
#include "sl_utils.h"

namespace {

const size_t kPathMax = 128;      // a data-model path counts as empty unless it has a character here
const size_t kPathWalkMax = 4096; // no field holding a path comes near this
const size_t kAddrSize = 128;

// A /proc entry named by a process id, or -1.
long pidOf(const char* name)
{
    // The digit loop below would let an empty name through, as it has no character to object to.
    if (name[0] == '\0') return -1;
    for (const char* c = name; *c != '\0'; c++)
        if (!isdigit(static_cast<unsigned char>(*c))) return -1;
    char* end = nullptr;
    long n = strtol(name, &end, 10);
    // On overflow strtol returns LONG_MAX, so that value is not taken as a process id.
    if (end == nullptr || *end != '\0' || n == LONG_MAX) return -1;
    return n;
}

}  // namespace

extern "C" {

// Returns the id of the first process whose command line begins with the given word, or -1 if
// there is none or /proc cannot be opened. The whole word is compared: a process started as
// "/usr/sbin/dnsmasq" is not found under "dnsmasq".
int32_t dnsmasq_getRunningStatus(const char* psName)
{
    char sProc[PATH_MAX];
    DIR* dir = sl_sysPath(sProc, sizeof sProc, "/proc") == 0 ? opendir(sProc) : nullptr;
    if (dir == nullptr) {
        SL_ERR("can't open /proc \n");
        return -1;
    }
    // An empty name matches no process, because the tokenizer does not deliver empty words.
    if (psName == nullptr) psName = "";
    int32_t nPid = -1;
    for (struct dirent* d = readdir(dir); d != nullptr && nPid < 0; d = readdir(dir)) {
        long n = pidOf(d->d_name);
        if (n < 0) continue;
        char sCmdline[512];
        if (SL_FMT(sCmdline, sizeof sCmdline, "/proc/%ld/cmdline", n) != 0) break;
        if (strstr(sCmdline, "../") != nullptr) continue;
        char sPath[PATH_MAX];
        if (sl_sysPath(sPath, sizeof sPath, sCmdline) != 0) continue;
        FILE* f = fopen(sPath, "r");
        // A process can end between the directory read and this open, so a failure here just moves
        // on to the next entry.
        if (f == nullptr) continue;
        // The arguments are separated by zero bytes: the text read is the first one.
        char sLine[512];
        memset(sLine, 0, sizeof sLine);
        bool bRead = fgets(sLine, sizeof sLine, f) != nullptr;
        fclose(f);
        // Kernel threads have an empty command line and are passed over here.
        if (!bRead || sLine[0] == '\0') continue;
        rsize_t unLeft = strnlen(sLine, sizeof sLine);
        char* psSave = nullptr;
        const char* psWord = strtok_s(sLine, &unLeft, " ", &psSave);
        if (psWord != nullptr && strcmp(psWord, psName) == 0) nPid = static_cast<int32_t>(n);
    }
    closedir(dir);
    return nPid;
}

// Returns the number that stands after nIndex dots. For "Device.IP.Interface.3." and index 3 the
// walk passes offsets 7, 10 and 20 and converts the text from "3." on, giving 3. A null or empty
// path, a negative index and too few components give 0, so callers cannot tell these cases apart.
int32_t dnsmasq_getInstanceNumber(const char* psPath, int32_t nIndex)
{
    SL_DBG("DNS RELAY : dns_getInstanceNumber  \n");
    if (psPath == nullptr || strnlen(psPath, kPathMax) == 0) {
        SL_ERR("DNS RELAY : Invalid Object path, returning 0\n");
        return 0;
    }
    if (nIndex < 0) return 0;
    // Walks the dots, however many components and however long they are.
    const size_t unLen = strnlen(psPath, kPathWalkMax);
    size_t unPos = 0;
    for (int32_t i = 0; i < nIndex; i++) {
        const char* psDot = static_cast<const char*>(memchr(psPath + unPos, '.', unLen - unPos));
        if (psDot == nullptr) return 0;
        unPos = static_cast<size_t>(psDot - psPath) + 1;
    }
    return sl_textToInt(psPath + unPos);
}

int32_t lan_isValidIpAddress(const char* psAddr)
{
    if (psAddr == nullptr) psAddr = "";
    struct in_addr xAddr {};
    // The zero address parses but is refused, as it names no host. Success is 1 here, not 0, which
    // callers must test for.
    if (inet_pton(AF_INET, psAddr, &xAddr) == 1 && xAddr.s_addr != 0) return 1;
    SL_ERR("IP Address %s not a valid V4 address\n", psAddr);
    return -1;
}

// Splits "2001:db8::1/64" into "2001:db8::1" and 64; without a slash the length is 0. The result
// is 0 in any case and says nothing about validity, which lan_validateIPv6Addr decides.
int32_t lan_splitIPv6Addr(const char* psText, char* psAddr, int32_t nAddrSize, uint32_t* pnPrefixLen)
{
    if (psAddr == nullptr || nAddrSize <= 0 || pnPrefixLen == nullptr) return 0;
    psAddr[0] = '\0';
    *pnPrefixLen = 0;
    if (psText == nullptr) return 0;
    const size_t unSize = static_cast<size_t>(nAddrSize);
    const char* psSlash = strchr(psText, '/');
    if (psSlash != nullptr) {
        size_t unLen = static_cast<size_t>(psSlash - psText);
        // An address part that is too long is cut to leave room for the closing zero.
        if (unLen > unSize - 1) unLen = unSize - 1;
        memcpy(psAddr, psText, unLen);
        psAddr[unLen] = '\0';
        *pnPrefixLen = static_cast<uint32_t>(sl_textToInt(psSlash + 1));
        return 0;
    }
    SL_FMT(psAddr, unSize, "%s", psText);
    return 0;
}

int32_t lan_validateIPv6Addr(const char* psText, char* psAddr, uint32_t* pnPrefixLen)
{
    char sAddr[kAddrSize];
    uint32_t unPrefixLen = 0;
    lan_splitIPv6Addr(psText, sAddr, sizeof sAddr, &unPrefixLen);
    struct in6_addr xAddr {};
    // The length is unsigned, so a negative number after the slash would wrap to a huge value and
    // fail this one test.
    const bool bLenOk = unPrefixLen <= 128;
    const bool bValid = inet_pton(AF_INET6, sAddr, &xAddr) == 1 && bLenOk;
    SL_DBG("addr[%s]:%s\n", sAddr, bValid ? "Valid" : "Invalid");
    SL_DBG("nPrefixLen[%d]:%s\n", static_cast<int>(unPrefixLen), bLenOk ? "Valid" : "Invalid");
    if (!bValid) return -1;
    // The output buffer must hold 128 bytes, since its size is assumed and not passed in. A null
    // buffer makes even a good address fail. The prefix length is written last, on success alone.
    if (psAddr == nullptr || SL_FMT(psAddr, kAddrSize, "%s", sAddr) != 0) return -1;
    if (pnPrefixLen != nullptr) *pnPrefixLen = unPrefixLen;
    return 0;
}

}  // extern "C"
