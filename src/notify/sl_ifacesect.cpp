// The interface sections of a registered group in UCI "network", and for a bonded group its bond
// interface and its entry in the packet-acceleration package "zuq".
#include "sl_ifacesect.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "mirel.h"
#include "sl_conninfo.h"
#include "sl_cpu_conf.h"
#include "sl_format.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "sl_utils.h"

namespace {

constexpr size_t kName = 128;
constexpr size_t kMacSize = 32;

bool isLAN(const ConnGrpInfo* g) { return strcmp(g->sType, "LAN") == 0; }
bool isBond(const ConnGrpInfo* g) { return strcmp(g->sBond, "true") == 0; }

// The members of a bond, in order; the record itself is left whole.
std::vector<std::string> membersOf(const char* psMembers)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* p = psMembers;; p++) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return out;
}

bool isMember(const std::vector<std::string>& members, const std::string& word)
{
    for (const std::string& m : members)
        if (m == word) return true;
    return false;
}

// The names of a bond: its interface section (mode and 0 on the LAN side, 1 on the WAN side) and
// its device. 0, -1 when one cannot be formatted (logged under psFunc's name).
struct BondNames {
    char iface[kName];
    char device[kName];
};

int bondNames(const char* psFunc, const ConnGrpInfo* g, BondNames& n)
{
    int rc = isLAN(g) ? SL_FMT_AS(psFunc, n.iface, sizeof n.iface, "%s0", g->sMode)
                      : SL_FMT_AS(psFunc, n.iface, sizeof n.iface, "%s1", g->sMode);
    if (rc != 0) return -1;
    return SL_FMT_AS(psFunc, n.device, sizeof n.device, "bonding-%s", n.iface);
}

// "iface_<name>" of an interface; 0, -1 when it cannot be formatted.
int plainSection(const char* psFunc, const char* psIfname, char (&out)[kName])
{
    return SL_FMT_AS(psFunc, out, sizeof out, "iface_%s", psIfname);
}

bool ifaceAndSectionFit(const char* psFunc, const char* psIfname)
{
    char section[kName];
    if (!sl_checkIfName(psFunc, psIfname)) return false;
    return plainSection(psFunc, psIfname, section) == 0 && sl_checkSectionName(psFunc, section);
}

// A new configuration list with one section operation; false (logged) when either cannot be made.
bool newEntry(const char* psFunc, SlConfigListGuard& list, UciConfigData*& d)
{
    list.p = VARN_CREATE_CONFIG();
    if (list.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "VARN_CREATE_CONFIG Failed.");
        return false;
    }
    d = varn_addUCIConfigData(list.p);
    if (d == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "VARN_CONFIG_SET Failed.");
        return false;
    }
    return true;
}

void commit(const char* psFunc, int nLine, const char* psPackage, SlConfigListGuard& list)
{
    sl_uciCommitFor(psFunc, nLine, psPackage, list.p);
    list.p = nullptr;
}

// Deletes one section of a package and commits.
void deleteSection(const char* psFunc, const char* psPackage, const char* psSection)
{
    SlConfigListGuard list(nullptr);
    UciConfigData* d = nullptr;
    if (!newEntry(psFunc, list, d)) return;
    if (sl_uciDelEntryFor(psFunc, __LINE__, d, psPackage, psSection, nullptr) != 0) return;
    commit(psFunc, __LINE__, psPackage, list);
}

void writePlain(const char* fn, ObjList* pxDbList, ConnGrpInfo* g)
{
    char section[kName];
    if (plainSection(fn, g->sIfname, section) != 0) return;
    const bool lan = isLAN(g);
    uint8_t bMACVLAN = 0;
    if (!lan) sl_CheckMACVLANSupport(g->sL1ObjectName, g->sL1ObjectName, pxDbList, &bMACVLAN);

    SlConfigListGuard list(nullptr);
    UciConfigData* d = nullptr;
    if (!newEntry(fn, list, d)) return;
    UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", section, 1, sizeof section, 1);
    UCI_VERIFY_ADD(d, "ifname", g->sIfname, 0, kName, 1);

    uint32_t kind = 0;
    if (lan) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Requesting local macaddress for %s ...", g->sIfname);
    } else if (bMACVLAN) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "MACVLAN is supported for %s; Requesting local macaddress for %s ...",
                  g->sL1ObjectName, g->sIfname);
    } else {
        kind = 1;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "MACVLAN is not supported for %s; Requesting global macaddress for %s ...",
                  g->sL1ObjectName, g->sIfname);
    }
    char mac[kMacSize] = {0};
    if (mirel_getNextMacaddr(g->sIfname, kind, mac) == 0 && mac[0] != '\0') {
        mac[sizeof mac - 1] = '\0';
        UCI_VERIFY_ADD(d, "macaddr", mac, 0, (uint32_t)strlen(mac) + 1, 1);
    } else {
        // Without an address from the pool the device keeps a random one; never an empty option.
        SL_LOG_AS(SL_LOG_ERROR, fn, "Fetching Next MacAddress Failed !!!! will use random Macaddress for %s",
                  g->sIfname);
    }
    if (xCpuConf.enable) {
        UCI_VERIFY_ADD(d, "rps", xCpuConf.rps, 0, 2, 1);
        UCI_VERIFY_ADD(d, "xps", xCpuConf.xps, 0, 2, 1);
    }
    commit(fn, __LINE__, "network", list);
}

// Takes the bond's members out of the "ifname" list of one section of "network" read anew; a list
// left empty loses its option. The change goes into its own entry of upd. False when the host did
// not take the option's delete whole: upd must then not be committed.
bool dropMembers(const char* fn, UciConfigList* upd, const char* psSection, const std::vector<std::string>& members)
{
    SlConfigListGuard read(VARN_CREATE_CONFIG());
    if (read.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_CONFIG Failed.");
        return true;
    }
    if (pxSlToCall->uciGet(read.p, "network", psSection, nullptr) < 0) {
        fprintf(stderr, "[%s():%d] GET Failed.\n", fn, __LINE__);
        fflush(stderr);
    }
    char* current = nullptr;
    if (varn_getUCIValue(read.p, "interface", psSection, "ifname", &current, "Option") != 0 || current == nullptr)
        return true;
    SL_LOG_AS(SL_LOG_DEBUG, fn, "bond mem in uci :%s", current);
    std::string kept;
    for (const std::string& word : membersOf(current))
        if (!isMember(members, word)) kept += word + " ";

    UciConfigData* d = varn_addUCIConfigData(upd);
    if (d == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CONFIG_SET Failed.");
        return true;
    }
    if (kept.empty()) return sl_uciDelEntryFor(fn, __LINE__, d, "network", psSection, "ifname") == 0;
    UCI_VERIFY_SET(d, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(d, "section", psSection, 1, kName, 1);
    UCI_VERIFY_SET(d, "ifname", kept.c_str(), 0, kName, 1);
    return true;
}

void writeBond(const char* fn, ConnGrpInfo* g)
{
    BondNames n;
    if (bondNames(fn, g, n) != 0) return;
    const std::vector<std::string> members = membersOf(g->sBondMembers);
    {
        SlConfigListGuard list(nullptr);
        UciConfigData* d = nullptr;
        if (!newEntry(fn, list, d)) return;
        UCI_VERIFY_ADD(d, "config", "network", 1, 8, 1);
        UCI_VERIFY_ADD(d, "type", "interface", 1, 20, 1);
        UCI_VERIFY_ADD(d, "name", n.iface, 1, kName, 1);
        UCI_VERIFY_ADD(d, "ifname", "bond", 0, kName, 1);
        UCI_VERIFY_ADD(d, "proto", "bonding", 0, kName, 1);
        UCI_VERIFY_ADD(d, "slaves", g->sBondMembers, 0, kName, 1);
        UCI_VERIFY_ADD(d, "bonding_policy", "balance-xor", 0, kName, 1);
        UCI_VERIFY_ADD(d, "ipaddr", "0.0.0.0", 0, kName, 1);
        UCI_VERIFY_ADD(d, "netmask", "255.255.255.0", 0, kName, 1);
        UCI_VERIFY_ADD(d, "ifname", g->sBondMembers, 1, kName, 1);
        UCI_VERIFY_ADD(d, "type", g->sMode, 1, kName, 1);
        commit(fn, __LINE__, "network", list);
    }
    for (const std::string& m : members) {
        char section[kName];
        if (plainSection(fn, m.c_str(), section) != 0) return;
        deleteSection(fn, "network", section);
    }
    {
        SlConfigListGuard upd(VARN_CREATE_CONFIG());
        if (upd.p == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "VARN_CREATE_CONFIG Failed.");
            return;
        }
        bool whole = dropMembers(fn, upd.p, "lan", members);
        if (whole && !isLAN(g)) whole = dropMembers(fn, upd.p, "wan", members);
        if (whole) commit(fn, __LINE__, "network", upd);
    }
    SlConfigListGuard list(nullptr);
    UciConfigData* d = nullptr;
    if (!newEntry(fn, list, d)) return;
    UCI_VERIFY_ADD(d, "config", "zuq", 1, 8, 1);
    UCI_VERIFY_ADD(d, "type", "zuq", 1, 20, 1);
    UCI_VERIFY_ADD(d, "name", "bond", 1, kName, 1);
    UCI_VERIFY_ADD(d, "type", "bond", 0, kName, 1);
    UCI_VERIFY_ADD(d, "ifname", n.device, 0, kName, 1);
    UCI_VERIFY_ADD(d, "bondslave", members.empty() ? "" : members.front().c_str(), 0, kName, 1);
    UCI_VERIFY_ADD(d, "mode", isLAN(g) ? "lan" : "wan", 0, kName, 1);
    UCI_VERIFY_ADD(d, "status", "1", 0, kName, 1);
    commit(fn, __LINE__, "zuq", list);
}

// Whether the "bond" entry of "zuq" is this bond's: it holds one bond at a time, named "bond".
bool zuqEntryIsFor(const char* psDevice)
{
    SlConfigListGuard read(VARN_CREATE_CONFIG());
    if (read.p == nullptr) return false;
    if (pxSlToCall->uciGet(read.p, "zuq", "bond", nullptr) <= 0) return false;
    char* ifname = nullptr;
    return varn_getUCIValue(read.p, "zuq", "bond", "ifname", &ifname, "Option") == 0 && ifname != nullptr &&
           strcmp(ifname, psDevice) == 0;
}

void removeBond(const char* fn, ConnGrpInfo* g)
{
    BondNames n;
    if (bondNames(fn, g, n) != 0) return;
    {
        SlConfigListGuard list(nullptr);
        UciConfigData* d = nullptr;
        if (!newEntry(fn, list, d)) return;
        if (sl_uciDelEntryFor(fn, __LINE__, d, "network", "interface", nullptr) != 0 ||
            sl_uciDelEntryFor(fn, __LINE__, d, "network", n.iface, nullptr) != 0)
            return;
        commit(fn, __LINE__, "network", list);
    }
    // The entry was written as "bond"; removing it by the interface name would leave it behind.
    if (zuqEntryIsFor(n.device)) deleteSection(fn, "zuq", "bond");
}

}  // namespace

bool sl_groupNamesFit(const char* psFunc, const ConnGrpInfo* g)
{
    if (g == nullptr) return false;
    if (!sl_checkIfName(psFunc, g->sIfname)) return false;
    if (isBond(g)) {
        BondNames n;
        if (bondNames(psFunc, g, n) != 0) return false;
        if (!sl_checkSectionName(psFunc, n.iface) || !sl_checkIfName(psFunc, n.device)) return false;
        for (const std::string& m : membersOf(g->sBondMembers))
            if (!ifaceAndSectionFit(psFunc, m.c_str())) return false;
        return true;
    }
    return strcmp(g->sMode, "ATM") == 0 || ifaceAndSectionFit(psFunc, g->sIfname);
}

extern "C" {

void sl_addRemInterfaceUCISection(ObjList* pxDbList, ConnGrpInfo* pxConnGrpInfo, uint32_t unOper)
{
    if (pxConnGrpInfo == nullptr) return;
    // Every name is checked before anything is written or taken from the MAC pool.
    if (!sl_groupNamesFit(__func__, pxConnGrpInfo)) return;
    if (isBond(pxConnGrpInfo)) {
        if (unOper == 1)
            writeBond(__func__, pxConnGrpInfo);
        else
            removeBond(__func__, pxConnGrpInfo);
        return;
    }
    if (strcmp(pxConnGrpInfo->sMode, "ATM") == 0) return;
    if (unOper != 1) {
        char section[kName];
        if (plainSection(__func__, pxConnGrpInfo->sIfname, section) == 0) deleteSection(__func__, "network", section);
        return;
    }
    writePlain(__func__, pxDbList, pxConnGrpInfo);
}

}  // extern "C"
