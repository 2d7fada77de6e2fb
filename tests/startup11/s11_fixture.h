// Start-up and registration bring-up through the built library: a host with a loaded library,
// helpers for vendor inventory and connection stacks, the reply of one call, and one ordered log
// of what the library asked of the system (notifications, address removals, MAC releases, commits).
#ifndef QV_S11_FIXTURE_H
#define QV_S11_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "mirel.h"
#include "sl_conngrp.h"
#include "sl_initconn.h"
#include "sl_notify_placeholders.h"
#include "sl_services.h"
#include "so_fixture.h"

namespace s11 {

// A copy of one reply object, so a test can read it after the library's list is released.
struct ReplyObj {
    std::string name;
    uint32_t oper = 0;
    qvtest::Params params;
};
using Reply = std::vector<ReplyObj>;

// Copies each object with its parameters. Both lists are rings whose anchor holds no entry, so a
// walk starts after the anchor and ends on returning to it; a null link also ends it, and a null
// list gives an empty reply.
inline Reply toReply(ObjList* list)
{
    Reply r;
    if (list == nullptr) return r;
    for (VarnLink* l = list->xLink.pxNext; l != nullptr && l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        ReplyObj ro{o->sObjName, o->unObjOper, {}};
        for (VarnLink* p = o->xParamAnchor.pxNext; p != nullptr && p != &o->xParamAnchor; p = p->pxNext)
            ro.params.emplace_back(VARN_PARAM_OF(p)->sParamName, VARN_PARAM_OF(p)->sParamValue);
        r.push_back(ro);
    }
    return r;
}

// Gives the first match or null. The pointer refers into r, so r must outlive it and not be
// changed meanwhile.
inline const ReplyObj* find(const Reply& r, const std::string& name)
{
    for (const auto& o : r)
        if (o.name == name) return &o;
    return nullptr;
}

// The parameters of every reply object of that name, in reply order.
inline qvtest::Params all(const Reply& r, const std::string& name)
{
    qvtest::Params out;
    for (const auto& o : r)
        if (o.name == name) out.insert(out.end(), o.params.begin(), o.params.end());
    return out;
}

// Searches the objects of that name together and takes the first match. "<absent>" covers both a
// missing object and a missing parameter, and stays distinct from a parameter that is present but
// empty.
inline std::string value(const Reply& r, const std::string& name, const std::string& param)
{
    for (const auto& p : all(r, name))
        if (p.first == param) return p.second;
    return "<absent>";
}

// Looks in this one object only, which matters when several share a name; null gives "<no
// object>", so the result of find() can be passed straight in.
inline std::string param(const ReplyObj* o, const std::string& name)
{
    if (o == nullptr) return "<no object>";
    for (const auto& p : o->params)
        if (p.first == name) return p.second;
    return "<absent>";
}

// Drives the library through the host's entry, or through functions looked up in it, and can log
// its side effects. The hooks are plain function pointers without a context argument, so they
// reach the running test through current, which SetUp sets and TearDown clears.
class Fixture : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // A booted gateway has its network file (INIT creates it); tests of INIT remove it.
        writeFile("etc/config/network", "");
        call(SL_OP_UNINIT);  // sets the operations table
        sym<decltype(sl_notifyPlaceholderReset)>("sl_notifyPlaceholderReset")();
        sym<decltype(sl_servicesPlaceholderReset)>("sl_servicesPlaceholderReset")();
        initConn = sym<decltype(sl_initConn)>("sl_initConn");
        initIp = sym<decltype(sl_initIpConfig)>("sl_initIpConfig");
        current = this;
    }
    void TearDown() override
    {
        current = nullptr;
        HostFixture::TearDown();
    }

    // ---- database ----
    void hardware(const qvtest::Params& p) { db("Device.X_KOMBEX_COM_NwHardware.", p); }
    void wanGroup(int i, const char* mode, const char* ifname, const char* l1, const char* macvlan)
    {
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup." + std::to_string(i) + ".",
           {{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", mode}, {"InterfaceName", ifname},
            {"L1ObjectName", l1}, {"MACVLAN", macvlan}});
    }
    void lanGroup(int i, const char* ifname, const char* l1)
    {
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup." + std::to_string(i) + ".",
           {{"Enable", "true"}, {"LinkEnable", "true"}, {"Mode", "ETH"}, {"InterfaceName", ifname},
            {"L1ObjectName", l1}});
    }
    void wanConn(int i, const char* name, const char* section, const char* base)
    {
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection." + std::to_string(i) + ".",
           {{"ConnectionName", name}, {"UciSection", section}, {"BaseInterfaceName", base},
            {"ConnInterfaceName", name}});
    }
    // The name serves as the base interface too; wanConn() takes the base separately.
    void lanConn(int i, const char* name, const char* section)
    {
        db("Device.X_KOMBEX_COM_NwHardware.LANConnection." + std::to_string(i) + ".",
           {{"ConnectionName", name}, {"UciSection", section}, {"BaseInterfaceName", name}});
    }
    void link(int i, const char* name, const char* lower, const qvtest::Params& more = {})
    {
        qvtest::Params p = {{"Enable", "true"}, {"Name", name}, {"LowerLayers", lower}};
        p.insert(p.end(), more.begin(), more.end());
        db("Device.Ethernet.Link." + std::to_string(i) + ".", p);
    }
    // An IP interface with one IPv4 address.
    void ipIface(int i, const char* name, const char* lower, const char* enable, const qvtest::Params& addr,
                 const qvtest::Params& more = {})
    {
        std::string path = "Device.IP.Interface." + std::to_string(i) + ".";
        qvtest::Params p = {{"Enable", enable}, {"Name", name}, {"LowerLayers", lower},
                            {"IPv4AddressNumberOfEntries", "1"}};
        p.insert(p.end(), more.begin(), more.end());
        db(path, p);
        db(path + "IPv4Address.1.", addr);
    }

    // ---- calls ----
    // One entry call whose reply is kept; the lists are released as the host does.
    Reply entry(uint32_t ops, int* result, const std::vector<pravex::RequestObject>& objs = {},
                uint32_t* requestObjs = nullptr)
    {
        std::string err;
        SlData sd{};
        sd.unSlId = 1;
        sd.unOps = ops;
        sd.unCaller = SL_CALLER_PRAVEX;
        sd.pxObjList = pravex::buildObjList(host, objs, err);
        EXPECT_NE(sd.pxObjList, nullptr) << err;
        // The library may put a list of its own in pxObjList, so the request is remembered here.
        // The two are released separately below, but only once when they are the same list.
        ObjList* request = sd.pxObjList;
        host.entry(&host.table, &sd);
        if (result != nullptr) *result = sd.nResult;
        // Counted after the call, so it shows objects the library added to or removed from the
        // request itself.
        if (requestObjs != nullptr) *requestObjs = varn_objCount(request);
        // Only a replaced list counts as a reply; a request left in place gives an empty one.
        Reply r = sd.pxObjList != request ? toReply(sd.pxObjList) : Reply{};
        if (sd.pxObjList != nullptr && sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
        varn_delObj(request, 4, 3);
        return r;
    }

    // The registration bring-up as the event side calls it, on a request of its own.
    Reply registerGroup(const char* type, const char* ifname, uint8_t bNew, uint8_t bL1, uint8_t bLink, int* result)
    {
        // The record starts zeroed, so fields other than the type and interface name are 0. Both
        // names must fit their fields with the terminator, as strcpy does not check.
        ConnGrpInfo g;
        memset(&g, 0, sizeof g);
        strcpy(g.sType, type);
        strcpy(g.sIfname, ifname);
        SlData sd{};
        sd.unOps = SL_OP_NOTIFY;
        sd.unNotifyId = 13;
        std::string err;
        sd.pxObjList = pravex::buildObjList(host, {}, err);
        *result = initConn(&sd, &g, nullptr, bNew, bL1, bLink);
        // Unlike entry(), this reads the list whether or not it was replaced, as the request was
        // built from no objects.
        Reply r = toReply(sd.pxObjList);
        varn_delObj(sd.pxObjList, 4, 3);
        return r;
    }

    std::string network() const { return readFile("etc/config/network"); }

    // ---- ordered log of system effects ----
    void recordEvents()
    {
        // Call this once per test, after SetUp: a second call would save the hooks as the
        // originals, and each hook would then call itself without end.
        origNotify = host.table.sendNotify;
        origCommit = host.table.uciCommit;
        host.table.sendNotify = &Fixture::notifyHook;
        host.table.uciCommit = &Fixture::commitHook;
        // MAC entries made before this point are left out, while removals are read from their
        // journal's start.
        mirelSeen = mirel_stub_journalSize();
        removalsSeen = 0;
    }
    // Moves new journal entries into events. Both hooks call it first, so effects that came before
    // a notification or commit are logged before it. Within one call removals go ahead of MAC
    // entries, whichever came first. A test must call it once more at the end to get entries made
    // after the last hook.
    void syncSide()
    {
        auto journal = sym<decltype(sl_notifyPlaceholderJournal)>("sl_notifyPlaceholderJournal");
        while (const char* l = journal(removalsSeen)) {
            // Drops the function name that starts the entry: "sl_handleIfaceIpaddrRem eth0"
            // becomes "removal eth0".
            events.push_back(std::string("removal ") + (l + strlen("sl_handleIfaceIpaddrRem ")));
            removalsSeen++;
        }
        while (mirelSeen < mirel_stub_journalSize()) {
            const char* l = mirel_stub_journal(mirelSeen++);
            if (strncmp(l, "mac: remove", 11) == 0) events.push_back(l);
        }
    }
    static int notifyHook(SlNotifyRecord* rec, uint32_t n)
    {
        current->syncSide();
        std::string e = "notify " + std::to_string(rec->unNotifyId);
        for (VarnLink* l = rec->pxParams->xLink.pxNext; l != &rec->pxParams->xLink; l = l->pxNext)
            e += std::string(" ") + VARN_PARAM_OF(l)->sParamName + "=" + VARN_PARAM_OF(l)->sParamValue;
        // Logged before the call is passed on, so effects of the original function follow the
        // notification in events.
        current->events.push_back(e);
        return current->origNotify(rec, n);
    }
    static int commitHook(const char* pkg, UciConfigList* list)
    {
        current->syncSide();
        // The original runs first, because the logged lines are read from the newest entry of
        // uciCommits.
        int rc = current->origCommit(pkg, list);
        std::string e = std::string("commit ") + pkg + ":";
        for (const auto& l : current->host.uciCommits.back().lines) e += " [" + l + "]";
        current->events.push_back(e);
        return rc;
    }

    decltype(&sl_initConn) initConn = nullptr;
    decltype(&sl_initIpConfig) initIp = nullptr;
    std::vector<std::string> events;
    int (*origNotify)(SlNotifyRecord*, uint32_t) = nullptr;
    int (*origCommit)(const char*, UciConfigList*) = nullptr;
    // How many entries of each journal are already handled, which is also the index of the next
    // one to read.
    size_t mirelSeen = 0;
    size_t removalsSeen = 0;
    static inline Fixture* current = nullptr;
};

}  // namespace s11

#endif
