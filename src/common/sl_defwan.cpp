// Default WAN model: the default gateway flag, the takeover order and the multi-WAN metric.
#include "sl_defwan.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_tocall.h"

extern "C" {

int32_t sl_getDefaultWANObjName(uint32_t unSize, char* psOut)
{
    // A buffer of size 0 could not even hold the terminator.
    if (psOut == nullptr || unSize == 0) return -1;
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // SL_DB_ANY asks for the interfaces whatever their flag says, so the value itself is tested
    // below.
    sl_dbReadFiltered(list.p, "Device.IP.Interface.", "X_KOMBEX_COM_DefaultGateway", SL_DB_ANY);
    ObjList* found = nullptr;
    // Returning false ends a walk, so both walks stop at the first marked interface and later ones
    // are not considered.
    sl_forEachObj(list.p, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            // Only the exact text "true" marks an interface; "1" does not.
            if (p->unParamId == SL_IPIF_DEFAULTGW && strcmp(p->sParamValue, "true") == 0) found = o;
            return found == nullptr;
        });
        return found == nullptr;
    });
    if (found == nullptr) return -1;

    char name[256];
    if (SL_COPY(name, sizeof name, found->sObjName) != 0) return -1;
    size_t len = strlen(name);
    if (len > 0 && name[len - 1] != '.') {
        name[len++] = '.';
        name[len] = '\0';
    }
    // The caller's text is written only with the whole name.
    if (len >= unSize) {
        SL_CRIT("Error[%d] : %s\n", -1, name);
        return -1;
    }
    // Reached only when name, dot and terminator fit. "Device.IP.Interface.3" grows to 22
    // characters with its dot and needs unSize of at least 23.
    memset(psOut, 0, unSize);
    memcpy(psOut, name, len + 1);
    SL_DBG("Default GW Object:%s\n", psOut);
    return 0;
}

int32_t sl_findDefaultWANObjName(uint32_t unSize, char* psOut)
{
    // The cheap filtered read comes first; the whole table is read only when it gives no name.
    if (sl_getDefaultWANObjName(unSize, psOut) == 0) return 0;
    // Repeats the argument test of the first call, whose -1 does not tell bad arguments from a
    // missing default; without it they could end as 1.
    if (psOut == nullptr || unSize == 0) return -1;
    // The filtered read answers the same for "none marked" and for a read that failed: only the
    // whole table, read with every interface it counts, can say there is none.
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    if (sl_dbReadObject(list.p, "Device.IP.") != 0 || sl_findObjByInstance(list.p, SL_OBJ_IP, 1) == nullptr) {
        SL_ERR("Unable to get value from DB.\n");
        return -1;
    }
    const char* count = sl_findParamValue(sl_findObjByInstance(list.p, SL_OBJ_IP, 1), SL_IP_INTERFACE_COUNT);
    // A missing count becomes -1, which the final test turns into "not read" and not into "none".
    const long n = count != nullptr ? atol(count) : -1;
    bool marked = false;
    sl_forEachObj(list.p, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        const char* v = sl_findParamValue(o, SL_IPIF_DEFAULTGW);
        // A marked interface found here means the first call failed for another reason, such as a
        // buffer too small for the name, so answering "none" would be wrong.
        marked = v != nullptr && strcmp(v, "true") == 0;
        return !marked;
    });
    // Fewer interfaces than counted means a partial read. With a count of 3, two objects give -1,
    // while three unmarked ones give 1.
    if (n < 0 || sl_objCount(list.p, SL_OBJ_IP_IFACE) < static_cast<uint32_t>(n) || marked) {
        SL_ERR("Default WAN could not be read.\n");
        return -1;
    }
    return 1;
}

int32_t sl_getLastWANConnection(const char* psCurIPObj, char* psOut)
{
    if (psCurIPObj == nullptr || psOut == nullptr) return -1;
    char last[128];
    memset(last, 0, sizeof last);
    SlObjListGuard list(sl_newWorkList(__func__));
    if (list.p == nullptr) return -1;
    // A non-zero result of the read goes back to the caller as it is.
    int rc = sl_dbReadFiltered(list.p, "Device.IP.Interface.", "X_KOMBEX_COM_UpStream", "true");
    if (rc != 0) {
        SL_ERR("PRAVEX_GETVALUE_FROM_DB Failed or No WAN Connection present in system.\n");
        return rc;
    }
    uint32_t n = 0;
    // The number of objects found doubles as the instance number of the last interface, so the
    // filtered read has to deliver one object for each match.
    sl_forEachObj(list.p, [&](ObjList*) {
        n++;
        return true;
    });
    SL_DBG("Number of WAN interfaces:%d\n", (int)n);
    if (n == 0) {
        SL_DBG("No WAN Connections left on Device\n");
        return -1;
    }
    if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, n, last) != 0) return -1;
    SL_DBG("Last IP Conn:|%s| Cur IP Conn:|%s|\n", last, psCurIPObj);
    // The comparison is exact, final dot included, so the caller must spell the path as the
    // database does. With three upstream interfaces and the third one current, the second is
    // returned; a single one that is itself current leaves none.
    if (strcmp(last, psCurIPObj) == 0) {
        SL_DBG("Cur IP Connection and Last IP Connection are same .. Checking for Second Last IP Connection.\n");
        if (n == 1) {
            SL_DBG("No Second LAST WAN Connection left on Device.\n");
            return -1;
        }
        if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, n - 1, last) != 0) return -1;
    }
    // psOut has to offer 128 bytes, as no size is passed in.
    return SL_COPY(psOut, 128, last);
}

int32_t sl_getWANMetric(const char* psDescription)
{
    if (psDescription == nullptr) return -1;
    SL_DBG("WAN Description:%s\n", psDescription);
    // The marker may stand anywhere in the description; the tag itself is then taken from the
    // first bracket.
    if (strstr(psDescription, "MWAN") == nullptr) {
        SL_DBG("WAN is not part of MultiWAN group\n");
        return 999;
    }
    SL_DBG("WAN is part of a MultiWAN Group\n");
    char desc[127];
    // A description too long for the buffer is refused, since a cut tag could yield a wrong
    // number.
    if (SL_COPY(desc, sizeof desc, psDescription) != 0) return -1;

    // "... [MWAN<group>:member<member>]": skip to the first "[", then the two tokens.
    std::string_view text(desc);
    // In "Net [MWAN1:member2]" the group token is "MWAN1" and the member token "member2". A
    // missing bracket or colon gives -1.
    size_t open = text.find('[');
    if (open == std::string_view::npos) return -1;
    text.remove_prefix(open + 1);
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return -1;
    std::string_view group = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    size_t close = text.find(']');
    if (close == std::string_view::npos) return -1;
    std::string_view member = text.substr(0, close);
    // The digits follow the fixed "MWAN" and "member"; a shorter token has none, and nothing past
    // a token is read.
    group.remove_prefix(std::min<size_t>(group.size(), 4));
    // Removing more characters than a view holds is undefined, hence the limit to its size.
    member.remove_prefix(std::min<size_t>(member.size(), 6));

    std::string g(group), m(member);
    char metric[128];
    // The digits are joined as text and not added: group 1 and member 2 make "12", so the metric
    // is 12. Tokens without digits leave an empty text, which atoi turns into 0.
    if (SL_FMT(metric, sizeof metric, "%s%s", g.c_str(), m.c_str()) != 0) return -1;
    SL_DBG("WAN Metric:%s\n", metric);
    return atoi(metric);
}

}  // extern "C"
