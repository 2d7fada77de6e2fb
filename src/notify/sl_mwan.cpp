// Multi-WAN: the request of the multi-WAN service to move the default WAN within a group
// (notification 130), and the members joining and leaving groups (notification 127), whose
// metric goes to UCI and whose tag "<description> [MWAN<group>:member<member>]" goes to the
// description of the member's first IPv4 address.
#include <ctype.h>
#include <string.h>

#include <string>

#include "sl_defwan.h"
#include "sl_defwan_events.h"
#include "sl_defwan_switch.h"
#include "sl_defroute.h"
#include "sl_format.h"
#include "sl_ids.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_lookup.h"
#include "sl_nwcfg.h"
#include "sl_tocall.h"
#include "sl_utils.h"

namespace {

// Buffers that are copied whole into each other, such as sHighestPriorityWAN into sDefWANUCI,
// depend on sharing this size.
constexpr size_t kText = 128;
constexpr const char* kDescription = "X_KOMBEX_COM_Description";

VarnLink* anchorOf(ParamList* p)
{
    // A missing list becomes a null anchor, so no member address is formed from a null pointer.
    return p != nullptr ? &p->xLink : nullptr;
}

// Releases the member records on every path.
struct Members {
    // Owns the chain. Whoever takes the records over must set this to null, or the destructor
    // frees them as well.
    MWANGrpInfo* head = nullptr;
    ~Members()
    {
        // The successor is read before the free, because the record holding the link is gone
        // afterwards.
        while (head != nullptr) {
            MWANGrpInfo* next = head->pxNext;
            varn_free(head, __FILE__, __LINE__);
            head = next;
        }
    }
};

// A filtered read with two pairs: the objects whose psParam is psValue, carrying psWanted too.
int readWith(ObjList* pxList, const char* psPath, const char* psParam, const char* psValue, const char* psWanted)
{
    char info[SL_DB_INFO_SIZE];
    memset(info, 0, sizeof info);
    // The first pair selects the objects; the second, with SL_DB_ANY, only asks for one more
    // parameter of them. The null pointer ends the pairs.
    return pxSlToCall->getValueFromDb(pxList, info, psPath, SL_DB_MODE_FILTER, psParam, psValue, psWanted, SL_DB_ANY,
                                      (const char*)nullptr);
}

bool isDigits(const char* s)
{
    // An empty text is no number, so an id that the notification did not carry is refused too.
    if (s == nullptr || s[0] == '\0') return false;
    // The cast matters: isdigit is undefined for negative values, which a plain char above 127 can
    // have.
    for (; *s != '\0'; s++)
        if (!isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

// The text before the first "[" without the one blank right before it; the whole text without "[".
std::string untagged(const std::string& d)
{
    size_t cut = d.find('[');
    if (cut == std::string::npos) return d;
    // "Fiber [MWAN1:member2]" has its bracket at 6 and a blank at 5, so the cut moves to 5 and
    // leaves "Fiber". A text starting with "[" gives "".
    if (cut > 0 && d[cut - 1] == ' ') cut--;
    return d.substr(0, cut);
}

// The connection name of the WAN entry (of the first count) that owns a UCI section; "" when none.
std::string connectionOf(ObjList* pxVendor, long nCount, const char* psSection)
{
    // The callback returns true to go on and false to stop, so the first entry with the section
    // decides. If that entry has no name the result is "", the same as for no match.
    std::string name;
    sl_forEachInstance(pxVendor, SL_OBJ_WANCONN, nCount, [&](ObjList* o, uint32_t) {
        const char* s = sl_findParamValue(o, SL_WANCONN_UCISECTION);
        if (s == nullptr || strcmp(s, psSection) != 0) return true;
        const char* n = sl_findParamValue(o, SL_WANCONN_NAME);
        name = n != nullptr ? n : "";
        return false;
    });
    return name;
}

// The object name ("." ended) of the first IP interface whose Name is psName; "" when none.
std::string interfaceOf(ObjList* pxIP, const std::string& name)
{
    std::string out;
    // Without this test an interface whose Name is empty would match a connection that was not
    // found.
    if (name.empty()) return out;
    uint32_t i = 0;
    sl_forEachObj(pxIP, [&](ObjList* o) {
        if (o->unObjId != SL_OBJ_IP_IFACE) return true;
        // Counts each IP interface, also those without a Name, because sl_getObjName is asked for
        // the object by its position among them, starting at 1.
        i++;
        const char* n = sl_findParamValue(o, SL_IPIF_NAME);
        if (n == nullptr || name != n) return true;
        char obj[kText];
        if (sl_getObjName(pxIP, SL_OBJ_IP_IFACE, i, obj) == 0) out = obj;
        return false;
    });
    return out;
}

long countOf(ObjList* pxList, uint16_t unObjId, uint16_t unParamId)
{
    // Starts empty, so a value that is not found is converted from an empty text. The callers take
    // a count below 1 as unusable.
    char v[kText] = {0};
    VARN_GET_VALUE(pxList, unObjId, 0, unParamId, v);
    return sl_textToInt(v);
}

// The current default WAN of a membership notification.
struct DefWAN {
    // Empty texts mean that no default WAN was found; the code using them tests the first
    // character.
    char sDefWANObjName[kText] = {0};
    char sDefWANIfaceName[kText] = {0};
    char sDefWANUCI[kText] = {0};
};

}  // namespace

extern "C" {

// Moves the default WAN to the requested section if the present one belongs to the named group.
// Answers 0 without a change when there is no default WAN, when it is outside the group or when it
// is already the requested one; -1 on bad input or a failed step; otherwise the result of
// sl_defWANSwitch.
int32_t sl_handleMWANDefWANChangeReq(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    const char* const fn = __func__;
    char sMwanName[kText] = {0}, sNewDefWANUCI[kText] = {0}, sStatus[kText] = {0};
    bool ok = true;
    sl_forEachParam(anchorOf(pxSldata->pxNotifyParams), [&](ParamList* p) {
        // Picks the buffer for a known parameter name; any other name gives null and is passed
        // over.
        char* out = strcmp(p->sParamName, "mwan_name") == 0             ? sMwanName
                    : strcmp(p->sParamName, "new_defwan_connname") == 0 ? sNewDefWANUCI
                    : strcmp(p->sParamName, "new_defwan_status") == 0   ? sStatus
                                                                        : nullptr;
        // A value that cannot be copied ends the walk and fails the request, so no shortened name
        // is acted on.
        if (out != nullptr && SL_COPY_AS(fn, out, kText, p->sParamValue) != 0) ok = false;
        return ok;
    });
    if (!ok) return -1;
    SL_DBG("MWAN Name:%s New Default WAN Section:%s Status:%s\n", sMwanName, sNewDefWANUCI, sStatus);

    // The current default WAN, with its Name (a filtered read carries only what it names).
    char sOldDefWANName[kText] = {0}, sOldDefWANObjName[kText] = {0};
    {
        SlObjListGuard list(sl_newWorkList(fn, false));
        if (list.p == nullptr) return -1;
        readWith(list.p, "Device.IP.Interface.", "X_KOMBEX_COM_DefaultGateway", "true", "Name");
        VARN_GET_VALUE(list.p, SL_OBJ_IP_IFACE, 1, SL_IPIF_NAME, sOldDefWANName);
        // A failed lookup is turned into an empty name, so the one test below covers both a
        // missing default WAN and an unreadable one.
        if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, 1, sOldDefWANObjName) != 0) sOldDefWANObjName[0] = '\0';
    }
    if (sOldDefWANObjName[0] == '\0') {
        SL_ERR("CPE doesn't have any default WAN\n");
        return 0;
    }

    char sDescription[kText] = {0};
    {
        // Larger than kText because an object name of up to 127 characters gets 14 more from
        // "IPv4Address.1.", which makes 141 and the terminator.
        char path[256];
        if (SL_FMT(path, sizeof path, "%sIPv4Address.1.", sOldDefWANObjName) != 0) return -1;
        SlObjListGuard list(sl_newWorkList(fn, false));
        if (list.p == nullptr) return -1;
        sl_dbReadObject(list.p, path);
        VARN_GET_VALUE(list.p, SL_OBJ_IPV4ADDR, 0, SL_IPV4_DESCRIPTION, sDescription);
    }
    // The group's whole tag: "MWAN1" is not a part of "[MWAN12:".
    const std::string tag = "[" + std::string(sMwanName) + ":";
    // An empty group name is ruled out first, since its tag "[:" would identify no group.
    if (sMwanName[0] == '\0' || strstr(sDescription, tag.c_str()) == nullptr) {
        SL_DBG("No need of changing default WAN as it is not part of MultiWAN\n");
        return 0;
    }

    // The present default WAN has its place in the group only in its description tag. The metric
    // taken from there is what it gets once it is no longer the default, so without a valid one
    // nothing is moved.
    const int32_t nMetric = sl_getWANMetric(sDescription);
    if (nMetric < 0) {
        SL_ERR("Invalid MultiWAN tag in description [%s]; default WAN not changed\n", sDescription);
        return -1;
    }
    char sOldMetric[kText];
    if (SL_FMT(sOldMetric, sizeof sOldMetric, "%d", nMetric) != 0) return -1;

    char sOldDefWANUCI[kText] = {0}, entry[kText] = {0};
    sl_getUCISection(sOldDefWANName, 1, sOldDefWANUCI, entry);
    // Two empty names would also compare equal; the second test keeps an unknown section from
    // counting as already default.
    if (strcmp(sOldDefWANUCI, sNewDefWANUCI) == 0 && sOldDefWANUCI[0] != '\0') {
        SL_DBG("Requested wan is already default wan; Ignoring default wan change request ...\n");
        return 0;
    }

    char sNewDefWANName[kText] = {0}, sNewDefWANObjName[kText] = {0};
    // The name comes from the notification, so it is checked before it serves as a database filter
    // and reaches the switch.
    if (!sl_checkSectionName(fn, sNewDefWANUCI)) return -1;
    {
        SlObjListGuard list(sl_newWorkList(fn, false));
        if (list.p == nullptr) return -1;
        readWith(list.p, "Device.X_KOMBEX_COM_NwHardware.WANConnection.", "UciSection", sNewDefWANUCI,
                 "ConnectionName");
        VARN_GET_VALUE(list.p, SL_OBJ_WANCONN, 1, SL_WANCONN_NAME, sNewDefWANName);
    }
    // The lookup goes from section to connection name to interface object. Without a connection
    // name the second step is left out and the object name stays empty.
    if (sNewDefWANName[0] != '\0') {
        SlObjListGuard list(sl_newWorkList(fn, false));
        if (list.p == nullptr) return -1;
        sl_dbReadFiltered(list.p, "Device.IP.Interface.", "Name", sNewDefWANName);
        if (sl_getObjName(list.p, SL_OBJ_IP_IFACE, 1, sNewDefWANObjName) != 0) sNewDefWANObjName[0] = '\0';
    }

    // The old default falls back to its member metric, while the new one takes metric 0.
    const SlDefWANSide xOld{sOldDefWANUCI, sOldDefWANName, sOldDefWANObjName, sOldMetric};
    const SlDefWANSide xNew{sNewDefWANUCI, sNewDefWANName, sNewDefWANObjName, "0"};
    return sl_defWANSwitch(fn, pxSldata, &xOld, &xNew);
}

// Builds one record per "conn_name" in a first pass and fills the records in a second. psPolicy
// must hold 128 characters. On success the caller owns the chain and frees it with varn_free; on
// failure *ppxHead is left as it was, though psPolicy may already be written.
int32_t sl_getMWANGrpInfo(ParamList* pxParams, MWANGrpInfo** ppxHead, char* psPolicy)
{
    if (ppxHead == nullptr || psPolicy == nullptr) return -1;
    const char* const fn = __func__;
    Members m;
    MWANGrpInfo* tail = nullptr;
    bool ok = true;
    sl_forEachParam(anchorOf(pxParams), [&](ParamList* p) {
        if (strcmp(p->sParamName, "conn_name") != 0) return true;
        // Zeroed memory gives a null pxNext, which ends the chain, and empty texts for values the
        // notification leaves out.
        auto* r = static_cast<MWANGrpInfo*>(varn_calloc(1, sizeof(MWANGrpInfo), __FILE__, __LINE__));
        if (r == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, fn, "malloc failed\n");
            ok = false;
            return false;
        }
        (tail != nullptr ? tail->pxNext : m.head) = r;
        tail = r;
        // The record is already in the chain here, so a failed copy still has it released by
        // Members.
        ok = SL_COPY_AS(fn, r->sConnectionName, sizeof r->sConnectionName, p->sParamValue) == 0;
        return ok;
    });
    // Success therefore means at least one record; sl_handleMWANInfo reads the head without
    // testing it.
    if (ok && m.head == nullptr) {
        SL_ERR("conn_name not found in MWAN Notification\n");
        ok = false;
    }

    // The member whose values are being read. Order carries the meaning: with conn_name=a,
    // member_id=1, conn_name=b, member_id=2, the 1 goes to a and the 2 to b.
    MWANGrpInfo* cur = nullptr;
    if (ok) {
        sl_forEachParam(anchorOf(pxParams), [&](ParamList* p) {
            const char* name = p->sParamName;
            const char* v = p->sParamValue;
            if (strcmp(name, "policy") == 0) {
                ok = SL_COPY_AS(fn, psPolicy, kText, v) == 0;
            } else if (strcmp(name, "conn_name") == 0) {
                // Both passes meet the names in the same order, so the nth "conn_name" steps to
                // the nth record and cannot run past the end.
                cur = cur != nullptr ? cur->pxNext : m.head;
            } else if (cur == nullptr) {
                // Values before the first member belong to none.
            } else if (strcmp(name, "member_id") == 0) {
                ok = SL_COPY_AS(fn, cur->sMemberId, sizeof cur->sMemberId, v) == 0;
            } else if (strcmp(name, "mwan_id") == 0) {
                ok = SL_COPY_AS(fn, cur->sMwanId, sizeof cur->sMwanId, v) == 0;
            } else if (strcmp(name, "oper") == 0) {
                // Only "1" and "0" are accepted; any other operation rejects the whole
                // notification, not just this member.
                if (strcmp(v, "1") == 0) {
                    cur->unOper = SL_MWAN_OPER_ADD;
                } else if (strcmp(v, "0") == 0) {
                    cur->unOper = SL_MWAN_OPER_DEL;
                } else {
                    SL_LOG_AS(SL_LOG_ERROR, fn, "Invalid MWAN Operation [%s]\n", v);
                    ok = false;
                }
            }
            return ok;
        });
    }
    SL_DBG("Multiwan is configured in %s policy\n", psPolicy);
    if (!ok) return -1;
    *ppxHead = m.head;
    // Ownership has passed to the caller; a head left set would be freed on return.
    m.head = nullptr;
    return 0;
}

// Applies one join or leave: the metric goes to the member's UCI section, the new description into
// the reply list. pxVendorList and pxIPList are only searched here, so the caller can use the same
// two for each member.
int32_t sl_handleSingleMWANInfo(SlData* pxSldata, const MWANGrpInfo* pxInfo, ObjList* pxVendorList, ObjList* pxIPList,
                                const char* psDefWANUCI)
{
    if (pxSldata == nullptr || pxInfo == nullptr) return -1;
    const MWANGrpInfo& r = *pxInfo;
    SL_DBG("MWAN Id:%s Member Id:%s Connection Name:%s Operation:%d\n", r.sMwanId, r.sMemberId, r.sConnectionName,
           (int)r.unOper);
    const long nWanCount = countOf(pxVendorList, SL_OBJ_NWHW, SL_NWHW_WANCONN_COUNT);
    if (nWanCount < 1) {
        SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]\n", (int)nWanCount);
        return 0;
    }

    // Everything the member needs is found and formed before its section is touched, so a member
    // is changed whole or not at all.
    const char* section = r.sConnectionName;
    if (!sl_checkSectionName(__func__, section)) return -1;
    const std::string conn = connectionOf(pxVendorList, nWanCount, section);
    const std::string obj = interfaceOf(pxIPList, conn);
    if (conn.empty() || obj.empty()) {
        SL_ERR("No WAN connection with an interface for section %s; member not changed\n", section);
        return -1;
    }
    // The object name already ends with a dot: "Device.IP.Interface.3." gives
    // "Device.IP.Interface.3.IPv4Address.1.".
    char ipv4[kText];
    if (SL_FMT(ipv4, sizeof ipv4, "%sIPv4Address.1.", obj.c_str()) != 0) return -1;
    const bool add = r.unOper == SL_MWAN_OPER_ADD;
    char metric[10] = {0};
    if (add) {
        // Only a join needs the ids, for the metric and the tag, so a leave passes without them.
        if (!isDigits(r.sMwanId) || !isDigits(r.sMemberId)) {
            SL_ERR("Invalid MWAN Id [%s] or Member Id [%s] for %s; member not changed\n", r.sMwanId, r.sMemberId,
                   section);
            return -1;
        }
        // The metric is the two ids written one after the other: group 1, member 2 gives "12".
        // Together they have to fit into nine digits.
        if (SL_FMT(metric, sizeof metric, "%s%s", r.sMwanId, r.sMemberId) != 0) return -1;
    }

    char desc[kText] = {0};
    {
        SlObjListGuard list(sl_newWorkList(__func__, false));
        if (list.p == nullptr) return -1;
        sl_dbReadFiltered(list.p, ipv4, kDescription, SL_DB_ANY);
        VARN_GET_VALUE(list.p, SL_OBJ_IPV4ADDR, 1, SL_IPV4_DESCRIPTION, desc);
    }
    char newDesc[kText] = {0};
    if (add) {
        // An earlier tag is replaced, not added to: "Fiber [MWAN1:member2]" joining group 3 as
        // member 1 becomes "Fiber [MWAN3:member1]". A text without "MWAN" is kept whole, including
        // brackets of its own.
        const std::string base = strstr(desc, "MWAN") != nullptr ? untagged(desc) : std::string(desc);
        if (SL_FMT(newDesc, sizeof newDesc, "%s [MWAN%s:member%s]", base.c_str(), r.sMwanId, r.sMemberId) != 0)
            return -1;
        SL_DBG("Modified Description for MWAN Add:|%s|\n", newDesc);
    } else if (desc[0] == '\0' || strspn(desc, "[") == strlen(desc)) {
        // There is no tag to take off an empty text or one made only of "[". The leave still goes
        // on: the metric is removed and the description is written empty.
        SL_ERR("Invalid Description field for Multiwan member:%s [%s]\n", section, desc);
    } else {
        const std::string base = untagged(desc);
        // Fits without a check, as the base is never longer than desc, which has the same size;
        // the extra byte is the terminator.
        memcpy(newDesc, base.c_str(), base.size() + 1);
        SL_DBG("Modified Description for MWAN Del:|%s|\n", newDesc);
    }

    // The value for a leaving member that is not the default WAN; the two branches below replace
    // it for the other cases.
    const char* text = SL_NWCFG_NO_DEFROUTE;
    if (psDefWANUCI != nullptr && psDefWANUCI[0] != '\0' && strcmp(section, psDefWANUCI) == 0) {
        text = "0";  // the default WAN keeps the default route, whatever the operation
    } else if (add) {
        text = metric;
        SL_DBG("Setting metric %s to connection %s\n", metric, section);
    } else {
        SL_DBG("Removing metric from connection %s\n", section);
    }
    // The first lasting change. The checks that can reject the member all come before it.
    sl_setSectionMetricFor(__func__, __LINE__, section, text);

    ObjList* o = VARN_OBJECT_SET(pxSldata->pxObjList, ipv4, 0, VARN_OBJ_MODIFY);
    if (o == nullptr || VARN_PARAM_SET(o, kDescription, newDesc) == nullptr)
        SL_CRIT("VARN_OBJECT_SET failed for %s\n", ipv4);
    return 0;
}

// Handles a membership notification: parses the members, finds the present default WAN, moves it
// first if the failover policy asks for that, then applies the members one by one. The move has to
// come first because each member's metric depends on which section is the default.
int32_t sl_handleMWANInfo(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;
    const char* const fn = __func__;
    // The request's own list stays the host's; the answer is a list of its own.
    ObjList* reply = sl_newWorkList(fn, false);
    if (reply == nullptr) return -1;
    // Attached before anything can fail, so even an early error leaves the new list as the answer.
    pxSldata->pxObjList = reply;

    char sPolicy[kText] = {0};
    Members m;
    if (sl_getMWANGrpInfo(pxSldata->pxNotifyParams, &m.head, sPolicy) != 0) {
        SL_ERR("Unable to fetch MultiWan Information\n");
        return -1;
    }

    // Both trees are read once and serve all the lookups below, for the default WAN as well as for
    // each member.
    SlObjListGuard hw(sl_readWorkList(fn, "Device.X_KOMBEX_COM_NwHardware.", false));
    if (hw.p == nullptr) return -1;
    SlObjListGuard ip(sl_readWorkList(fn, "Device.IP.", false));
    if (ip.p == nullptr) return -1;

    const long nIfCount = countOf(ip.p, SL_OBJ_IP, SL_IP_INTERFACE_COUNT);
    if (nIfCount < 1) {
        SL_ERR("Invalid value of IP Interface NumberOfEntries [%d]\n", (int)nIfCount);
        return 0;
    }
    DefWAN d;
    sl_forEachInstance(ip.p, SL_OBJ_IP_IFACE, nIfCount, [&](ObjList* o, uint32_t i) {
        const char* flag = sl_findParamValue(o, SL_IPIF_DEFAULTGW);
        // The flag may be stored as "true" or as "1". The first interface carrying it is taken as
        // the default WAN.
        if (flag == nullptr || (strcmp(flag, "true") != 0 && strcmp(flag, "1") != 0)) return true;
        if (sl_getObjName(ip.p, SL_OBJ_IP_IFACE, i, d.sDefWANObjName) != 0) d.sDefWANObjName[0] = '\0';
        const char* name = sl_findParamValue(o, SL_IPIF_NAME);
        SL_FMT_AS(fn, d.sDefWANIfaceName, sizeof d.sDefWANIfaceName, "%s", name != nullptr ? name : "");
        return false;
    });
    const long nWanCount = countOf(hw.p, SL_OBJ_NWHW, SL_NWHW_WANCONN_COUNT);
    if (nWanCount < 1) {
        SL_ERR("Invalid value of WAN Connection NumberOfEntries [%d]\n", (int)nWanCount);
        return 0;
    }
    // Without a default WAN sDefWANUCI stays empty, and then no member is treated as the default.
    if (d.sDefWANIfaceName[0] != '\0') {
        sl_forEachInstance(hw.p, SL_OBJ_WANCONN, nWanCount, [&](ObjList* o, uint32_t) {
            const char* n = sl_findParamValue(o, SL_WANCONN_NAME);
            if (n == nullptr || strcmp(n, d.sDefWANIfaceName) != 0) return true;
            const char* s = sl_findParamValue(o, SL_WANCONN_UCISECTION);
            SL_FMT_AS(fn, d.sDefWANUCI, sizeof d.sDefWANUCI, "%s", s != nullptr ? s : "");
            return false;
        });
    }
    SL_DBG("sDefWANIfaceName:%s sDefWANObjName:%s sDefWANUCI:%s\n", d.sDefWANIfaceName, d.sDefWANObjName, d.sDefWANUCI);

    // The first record's operation decides for the whole notification whether a move of the
    // default WAN is considered.
    if (m.head->unOper == SL_MWAN_OPER_ADD) {
        bool bMWANHasDefWAN = false;
        char sHighestPriorityWAN[kText] = {0};
        for (const MWANGrpInfo* r = m.head; r != nullptr; r = r->pxNext) {
            if (d.sDefWANUCI[0] != '\0' && strcmp(r->sConnectionName, d.sDefWANUCI) == 0) bMWANHasDefWAN = true;
            // Member id 1 marks the highest priority; if several members carry it, the last one
            // counts.
            if (strcmp(r->sMemberId, "1") == 0 &&
                SL_COPY(sHighestPriorityWAN, sizeof sHighestPriorityWAN, r->sConnectionName) != 0)
                return -1;
        }
        SL_DBG("bMWANHasDefWAN:%d sHighestPriorityWAN:%s\n", bMWANHasDefWAN ? 1 : 0, sHighestPriorityWAN);
        // Example: the default is member 2 of group 1 and another WAN is member 1. Under
        // "FailOver" the other one becomes the default and gets "0" in the loop below, while the
        // old default gets "12". Other policies leave the default where it is.
        if (strcmp(sPolicy, "FailOver") == 0 && bMWANHasDefWAN && strcmp(sHighestPriorityWAN, d.sDefWANUCI) != 0) {
            const std::string newName =
                sHighestPriorityWAN[0] != '\0' ? connectionOf(hw.p, nWanCount, sHighestPriorityWAN) : std::string();
            const std::string newObj = interfaceOf(ip.p, newName);
            // The old side has no metric here, since the member loop writes it.
            const SlDefWANSide xOld{d.sDefWANUCI, d.sDefWANIfaceName, d.sDefWANObjName, ""};
            const SlDefWANSide xNew{sHighestPriorityWAN, newName.c_str(), newObj.c_str(), "0"};
            // Without a member of priority 1 that the database knows, the default WAN stays.
            if (sl_defWANSideComplete(fn, &xNew)) {
                // If the announcement fails, the function ends before any member's section is
                // changed.
                if (sl_defWANSwitchAnnounce(fn, pxSldata, &xOld, &xNew) != 0) return 0;
                // The sections follow below: the new default as the default member.
                memcpy(d.sDefWANUCI, sHighestPriorityWAN, sizeof d.sDefWANUCI);
            }
        }
    }

    int32_t result = 0;
    // Runs in notification order and goes on after a member that failed, so one bad entry does not
    // hold back the others.
    for (const MWANGrpInfo* r = m.head; r != nullptr; r = r->pxNext)
        result = sl_handleSingleMWANInfo(pxSldata, r, hw.p, ip.p, d.sDefWANUCI);
    return result;
}

}  // extern "C"
