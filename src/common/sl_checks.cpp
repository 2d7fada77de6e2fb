// Checks asked before an address is written: IPv4 conflicts and the IPv6 switches; and the
// removal of one LAN IPv6 address.
#include "sl_checks.h"

#include <arpa/inet.h>
#include <string.h>

#include <string>
#include <vector>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"
#include "sl_uci.h"

namespace {

// A dotted IPv4 text in network byte order; 0.0.0.0 when it does not parse.
uint32_t ipv4Of(const char* text, bool* ok)
{
    struct in_addr a {};
    bool parsed = inet_pton(AF_INET, text, &a) == 1;
    if (ok != nullptr) *ok = parsed;
    return parsed ? a.s_addr : 0u;
}

std::string dotted(uint32_t v)
{
    // INET_ADDRSTRLEN has room for the longest dotted text, 15 characters, and its terminator.
    // Returning a string by value gives each log call its own text, with no shared buffer.
    char buf[INET_ADDRSTRLEN];
    struct in_addr a {};
    a.s_addr = v;
    return inet_ntop(AF_INET, &a, buf, sizeof buf) != nullptr ? buf : "";
}

// Finds the first parameter by its text name instead of its id. The pointer refers into the
// object's list and must not be used after that list is gone.
ParamList* paramByName(ObjList* obj, const char* name)
{
    ParamList* found = nullptr;
    sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
        if (strcmp(p->sParamName, name) != 0) return true;
        found = p;
        return false;
    });
    return found;
}

// Reads a whole subtree into a fresh list; the host's result.
int fetchInto(ObjList* list, const char* path)
{
    return sl_dbReadObject(list, path);
}

}  // namespace

extern "C" {

// Address and mask of one interface of the conflict check, a step with a name of its own; -1
// when it has no IPv4 address object.
int sl_getIPAddrSubnet(ObjList* pxList, ObjList* pxIface, const char* psIfname, char* psAddr, char* psMask)
{
    ObjList* v4 = sl_ipv4ObjectOf(pxList, pxIface);
    if (v4 == nullptr) {
        SL_DBG("Conn %s doesn't have any IPv4Address Object.\n", psIfname);
        return -1;
    }
    ParamList* a = sl_findParamById(v4, SL_IPV4_ADDRESS);
    ParamList* m = sl_findParamById(v4, SL_IPV4_MASK);
    // Both outputs must have 128 bytes, as the pointers carry no size. A missing address or mask
    // becomes an empty string and still returns 0; the conflict check then drops the empty address
    // when it fails to parse.
    if (SL_COPY(psAddr, 128, a != nullptr ? a->sParamValue : "") != 0) return -1;
    if (SL_COPY(psMask, 128, m != nullptr ? m->sParamValue : "") != 0) return -1;
    SL_DBG("Ref Conn:|%s| Ref IPAddr:|%s| Ref Subnet:|%s|\n", psIfname, psAddr, psMask);
    return 0;
}

int sl_checkIPConflict(ObjList* pxIPList, const char* psIPAddr, const char* psTargetIfname)
{
    const char* input = psIPAddr != nullptr ? psIPAddr : "";
    const char* target = psTargetIfname != nullptr ? psTargetIfname : "";
    SL_DBG("Input IP Address:|%s| Target Interface Name:|%s|\n", input, target);
    const uint32_t targetIp = ipv4Of(input, nullptr);

    SlObjListGuard own(nullptr);
    ObjList* list = pxIPList;
    if (list == nullptr) {
        own.p = sl_newWorkList(__func__);
        if (own.p == nullptr) return -1;
        int rc = fetchInto(own.p, "Device.IP.Interface.");
        // The host's own result is passed on, so callers have to test for non-zero and not just
        // for -1.
        if (rc != 0) {
            SL_ERR("Unable to get value from DB.\n");
            return rc;
        }
        list = own.p;
    }

    const char* fn = __func__;  // the walk below logs under this function's name
    int result = 0;
    sl_forEachObj(list, [&](ObjList* iface) {
        // The list mixes interfaces with their address objects, and only interfaces start a check.
        // The address is then looked up in the same list, so a list supplied by the caller must
        // contain both kinds.
        if (iface->unObjId != SL_OBJ_IP_IFACE) return true;
        ParamList* n = sl_findParamById(iface, SL_IPIF_NAME);
        const char* name = n != nullptr ? n->sParamValue : "";
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Ref Conn:|%s|  Target Conn:|%s|\n", name, target);
        if (strcmp(name, target) == 0) return true;  // an interface never conflicts with itself

        char refAddr[128];
        char refMask[128];
        if (sl_getIPAddrSubnet(list, iface, name, refAddr, refMask) != 0) return true;
        bool ok = false;
        const uint32_t refIp = ipv4Of(refAddr, &ok);
        if (!ok || refIp == 0) return true;
        const uint32_t mask = ipv4Of(refMask, nullptr);
        SL_LOG_AS(SL_LOG_DEBUG, fn, "TargetIP:%s\n", dotted(targetIp).c_str());
        SL_LOG_AS(SL_LOG_DEBUG, fn, "RefIP:%s\n", dotted(refIp).c_str());
        SL_LOG_AS(SL_LOG_DEBUG, fn, "RefSubnet:%s\n", dotted(mask).c_str());
        if (((targetIp ^ refIp) & mask) != 0) return true;
        SL_LOG_AS(SL_LOG_ERROR, fn, "IP Adress:%s confilicts with %s(%s)\n", input, refAddr, refMask);
        result = -1;
        return false;
    });
    return result;
}

int sl_isIPv6Enabled(void)
{
    SL_DBG("Entered sl_isIPv6Enabled\n");
    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        SL_ERR("Error creating OBJ for IPv6 config\n");
        // A list that cannot be created counts as enabled, while a failed read below leaves the
        // answer at 0.
        return 1;
    }
    int answer = 0;
    if (fetchInto(list.p, "Device.IPv6.") == 0) {
        sl_forEachObj(list.p, [&](ObjList* obj) {
            sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
                // Both callbacks return true, so the whole subtree is walked and the last
                // parameter named "Enable" decides. Any value but the exact text "true" sets 0.
                if (strcmp(p->sParamName, "Enable") == 0) answer = strcmp(p->sParamValue, "true") == 0 ? 1 : 0;
                return true;
            });
            return true;
        });
    }
    SL_DBG("Exit sl_isIPv6Enabled\n");
    return answer;
}

int sl_isIPv66Enabled(void)
{
    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        SL_ERR("Error creating OBJ for IPv6 config\n");
        return 1;
    }
    int answer = 0;
    if (fetchInto(list.p, "Device.IPv6.") == 0) {
        sl_forEachObj(list.p, [&](ObjList* obj) {
            sl_forEachParam(&obj->xParamAnchor, [&](ParamList* p) {
                // Goes by parameter id, so other parameters named "Enable" do not count. A value
                // that is neither "true" nor "false" leaves the answer found so far.
                if (p->unParamId != SL_IPV6_GLOBAL_ENABLE) return true;
                if (strcmp(p->sParamValue, "true") == 0) answer = 1;
                else if (strcmp(p->sParamValue, "false") == 0) answer = 0;
                return true;
            });
            return true;
        });
    }
    return answer;
}

namespace {
// Set and read without a lock, so a scope and the queries it serves belong on one thread.
SlIPv6ConnScope* gIPv6Conn = nullptr;  // the innermost scope that holds the interfaces
}

int sl_isIPv6Conn(const char* psIfName)
{
    // Inside an active scope the answer comes from the map without a database read. It is a
    // snapshot: a change of IPv6Enable made during the scope is not seen. At debug level the map
    // is bypassed so that the walk below still writes its log lines. A name not in the map gives
    // 0, as the walk does.
    if (gIPv6Conn != nullptr && psIfName != nullptr && unlibquorvelLogLevel < SL_LOG_DEBUG) {
        auto it = gIPv6Conn->xAnswer.find(psIfName);
        return it != gIPv6Conn->xAnswer.end() ? it->second : 0;
    }
    SlObjListGuard list(VARN_CREATE_OBJ());
    if (list.p == nullptr) {
        SL_ERR("Error creating OBJ for IP config\n");
        return -1;
    }
    // A null name or a failed read answers 0; -1 is kept for a list that could not be created.
    if (psIfName == nullptr || fetchInto(list.p, "Device.IP.Interface.") != 0) return 0;
    const char* fn = __func__;
    int answer = 0;
    sl_forEachObj(list.p, [&](ObjList* obj) {
        SL_LOG_AS(SL_LOG_DEBUG, fn, "ObjName:%s\n", obj->sObjName);
        ParamList* name = paramByName(obj, "Name");
        if (name == nullptr || strcmp(name->sParamValue, psIfName) != 0) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "Object Instance found:|%s|\n", obj->sObjName);
        ParamList* v6 = paramByName(obj, "IPv6Enable");
        // An interface of the right name without IPv6Enable does not decide; a later one of the
        // same name may. SlIPv6ConnScope follows the same rule and must change together with this
        // walk.
        if (v6 == nullptr) return true;
        SL_LOG_AS(SL_LOG_DEBUG, fn, "ObjName:%s, IPv6Enable:%s\n", obj->sObjName, v6->sParamValue);
        answer = (strcmp(v6->sParamValue, "true") == 0 || strcmp(v6->sParamValue, "1") == 0) ? 1 : 0;
        return false;
    });
    return answer;
}

int sl_delLANIPv6Address(const char* psSection, const char* psIPv6Address)
{
    const char* address = psIPv6Address != nullptr ? psIPv6Address : "";
    SL_DBG("LAN IPv6 Address to delete:|%s|\n", address);
    if (psSection == nullptr) return -1;
    SlConfigListGuard read(VARN_CREATE_CONFIG());
    if (read.p == nullptr) {
        SL_ERR("VARN_CREATE_CONFIG Failed.\n");
        return -1;
    }
    // This result is also what the function returns when there is nothing to delete. Only -1 is
    // treated as a failure here.
    int result = pxSlToCall->uciGet(read.p, "network", psSection, nullptr);
    if (result == -1) {
        SL_ERR("GET Failed.\n");
        return -1;
    }
    if (unlibquorvelLogLevel >= SL_LOG_DEBUG) varn_printUCIConfigData(read.p);
    char* value = nullptr;
    if (varn_getUCIValue(read.p, "interface", psSection, "ip6addr", &value, "List") != 0) {
        SL_ERR("No IPv6 Address found on LAN Interface\n");
        return result;
    }
    SL_DBG("LAN IPv6 Addresses:|%s|\n", value != nullptr ? value : "NULL");
    // A quick test that avoids a write when the text does not occur at all. It also hits parts of
    // longer entries, such as "::1" inside "::12"; the exact compare below then keeps every entry.
    if (value == nullptr || strstr(value, address) == nullptr) return result;

    std::vector<std::string> kept;
    std::string all(value);
    // With "A,B" the rounds take A, then B up to the end, and start becomes 4, past the size of 3,
    // which ends the loop. Entries are compared as text, so another spelling of the same address
    // stays, while repeated equal entries all go.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        std::string one = all.substr(start, end - start);
        start = end + 1;
        if (one.empty()) continue;
        SL_DBG("LAN IPv6 Address:|%s| psIPv6Address:|%s|\n", one.c_str(), address);
        if (one != address) kept.push_back(std::move(one));
    }

    // The old list goes and the kept addresses come back in one commit, so no failure in between
    // can leave the section without its other addresses.
    UciConfigList* write = VARN_CREATE_CONFIG();
    if (write == nullptr) {
        SL_ERR("VARN_CREATE_CONFIG Failed.\n");
        return -1;
    }
    UciConfigData* del = varn_addUCIConfigData(write);
    // With no address left, the delete entry alone is committed and no empty list is written back.
    UciConfigData* set = kept.empty() ? nullptr : varn_addUCIConfigData(write);
    // No guard owns the write list, so each early return from here to the commit has to free it
    // with varn_delConf.
    if (del == nullptr || (!kept.empty() && set == nullptr)) {
        SL_ERR("VARN_CREATE_CONFIG Failed.\n");
        varn_delConf(write);
        return -1;
    }
    // Without its option pair the delete would take the whole section.
    if (UCI_DEL_ENTRY(del, "network", psSection, "ip6addr") != 0) {
        varn_delConf(write);
        return -1;
    }
    if (set != nullptr) {
        UCI_VERIFY_SET(set, "config", "network", 1, 8, 1);
        UCI_VERIFY_SET(set, "section", psSection, 1, 128, 1);
        void* handle = nullptr;
        // The first call names the option and carries no value; the later ones carry a value and
        // no name. The shared handle, null at the start, ties them to one list option.
        UCI_VERIFY_ADDLIST(set, "ip6addr", nullptr, 2, 1, &handle);
        for (const std::string& one : kept) UCI_VERIFY_ADDLIST(set, nullptr, one.c_str(), 2, 1, &handle);
    }
    UCI_COMMIT("network", write);
    return result;
}

}  // extern "C"

// The outer scope is remembered before anything can fail. On an early return gIPv6Conn is not
// touched, so an enclosing active scope goes on answering.
SlIPv6ConnScope::SlIPv6ConnScope() : bActive(false), pxOuter(gIPv6Conn)
{
    // At debug level sl_isIPv6Conn does not use the map, so filling it would be a wasted read.
    if (unlibquorvelLogLevel >= SL_LOG_DEBUG) return;
    SlObjListGuard list(VARN_CREATE_OBJ());
    // Without the interfaces every connection reads them itself, as it would without a scope.
    if (list.p == nullptr || fetchInto(list.p, "Device.IP.Interface.") != 0) return;
    // The first interface of a name that carries IPv6Enable decides, as the walk decides.
    sl_forEachObj(list.p, [&](ObjList* obj) {
        ParamList* name = paramByName(obj, "Name");
        if (name == nullptr) return true;
        ParamList* v6 = paramByName(obj, "IPv6Enable");
        if (v6 == nullptr) return true;
        // emplace keeps an existing entry, which makes the first one win. If a name appears with
        // "1" and later with "false", the answer stays 1.
        xAnswer.emplace(name->sParamValue,
                        (strcmp(v6->sParamValue, "true") == 0 || strcmp(v6->sParamValue, "1") == 0) ? 1 : 0);
        return true;
    });
    bActive = true;
    // Published last, when the map is complete, so queries never meet a half-filled scope.
    gIPv6Conn = this;
}

SlIPv6ConnScope::~SlIPv6ConnScope()
{
    // A scope that never became active is not the current one and changes nothing. Scopes must end
    // in the reverse order of their creation, as local variables do; otherwise an inner scope
    // would restore a pointer to an outer one already destroyed.
    if (gIPv6Conn == this) gIPv6Conn = pxOuter;
}
