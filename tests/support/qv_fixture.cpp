/*
 * Runs the library against a simulated host and turns its replies, notifications, commits and log
 * lines into plain values that tests can compare. SetUp puts static hooks into the host's function
 * table and starts the console tap; TearDown detaches the fixture, stops the tap and checks the
 * collected messages. Most requests go through send, which builds the lists, calls the entry point
 * or a given handler, copies the reply, applies it if asked and frees everything. The hooks find
 * the running test through current_ and record into timeline_ and effects before they forward the
 * call, with saved journal positions marking what has been taken over already.
 */
#include "qv_fixture.h"


#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dolv.h"
#include "mirel.h"
#include "scenario.h"
#include "sl_initconn.h"

namespace qvtest {

namespace {

// The log profile every test runs under, unless it sets its own.
constexpr uint16_t kCheckedLevel = 7;
constexpr uint16_t kCheckedType = 2;

std::string paramsText(ObjList* o)
{
    std::string out;
    // The list is a ring closed by its anchor, so coming back to the anchor ends the walk and an
    // empty list gives an empty string. Each parameter adds a leading space: id 3, Enable, true
    // becomes " 3:Enable=true".
    for (VarnLink* l = o->xParamAnchor.pxNext; l != &o->xParamAnchor; l = l->pxNext) {
        ParamList* p = VARN_PARAM_OF(l);
        out += " " + std::to_string(p->unParamId) + ":" + p->sParamName + "=" + p->sParamValue;
    }
    return out;
}

}  // namespace

// ---- replies ----

Reply toReply(ObjList* list)
{
    Reply r;
    // A null list gives an empty reply, so send can pass on whatever a handler left in pxObjList.
    if (list == nullptr) return r;
    for (VarnLink* l = list->xLink.pxNext; l != nullptr && l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        ReplyObj ro{o->sObjName, o->unObjOper, o->unObjId, o->unObjFlags, {}, {}, {}};
        for (VarnLink* p = o->xParamAnchor.pxNext; p != nullptr && p != &o->xParamAnchor; p = p->pxNext) {
            // The three vectors grow together: the same index in params, paramIds and paramFlags
            // belongs to the same parameter.
            ro.params.emplace_back(VARN_PARAM_OF(p)->sParamName, VARN_PARAM_OF(p)->sParamValue);
            ro.paramIds.push_back(VARN_PARAM_OF(p)->unParamId);
            ro.paramFlags.push_back(VARN_PARAM_OF(p)->unParamFlags);
        }
        r.push_back(ro);
    }
    return r;
}

// Returns the first object of that name. The pointer refers into r, so it must not outlive the
// reply or be used after r changes; do not call this on a temporary and keep the result.
const ReplyObj* find(const Reply& r, const std::string& name)
{
    for (const auto& o : r)
        if (o.name == name) return &o;
    return nullptr;
}

// Joins the parameters of every object with this name in reply order. Duplicates stay, so value()
// returns the first match even if only a later object of that name has the parameter.
Params all(const Reply& r, const std::string& name)
{
    Params out;
    for (const auto& o : r)
        if (o.name == name) out.insert(out.end(), o.params.begin(), o.params.end());
    return out;
}

std::string value(const Reply& r, const std::string& name, const std::string& p)
{
    for (const auto& pr : all(r, name))
        if (pr.first == p) return pr.second;
    // A marker instead of an empty string, so that a test can tell a missing parameter from one
    // whose value is empty.
    return "<absent>";
}

std::string param(const ReplyObj* o, const std::string& name)
{
    if (o == nullptr) return "<no object>";
    for (const auto& p : o->params)
        if (p.first == name) return p.second;
    return "<absent>";
}

std::string dump(ObjList* list)
{
    std::string out;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        out += std::string(o->sObjName) + " (" + std::to_string(o->unObjId) + ", op " + std::to_string(o->unObjOper) +
               ", sid " + std::to_string(o->unSid) + "):" + paramsText(o) + "\n";
    }
    return out;
}

std::string valueIn(ObjList* list, uint32_t nth, const char* p)
{
    uint32_t n = 0;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        if (++n != nth) continue;
        for (VarnLink* k = o->xParamAnchor.pxNext; k != &o->xParamAnchor; k = k->pxNext) {
            ParamList* pp = VARN_PARAM_OF(k);
            if (strcmp(pp->sParamName, p) == 0) return pp->sParamValue;
        }
    }
    return "<none>";
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// ---- fixture ----

void Fixture::SetUp()
{
    HostFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be tested here before the host is used.
    if (HasFatalFailure()) return;
    // A booted gateway has its network file (INIT creates it); tests of INIT remove it.
    writeFile("etc/config/network", "");
    call(SL_OP_UNINIT);  // sets the operations table
    // Drops what the call above left behind, so that a test finds only its own effects in these
    // records.
    host.uciTrace.clear();
    host.notifications.clear();
    host.uciCommits.clear();
    // The hooks are plain functions with no argument for the fixture, so current_ has to be set
    // before they are installed. The original pointers are saved first because both hooks forward
    // to them.
    current_ = this;
    origNotify_ = host.table.sendNotify;
    origCommit_ = host.table.uciCommit;
    host.table.sendNotify = &Fixture::notifyHook;
    host.table.uciCommit = &Fixture::commitHook;
    // Start positions for the timeline and the effects: entries already in the journals and the
    // read list come from the set-up and are skipped.
    ledSeen_ = dolv_stub_journalSize();
    mirelSeen_ = mirel_stub_journalSize();
    readsSeen_ = host.dbReads.size();
    console_.start();
    writeLog(kCheckedLevel, kCheckedType);
}

void Fixture::TearDown()
{
    // Lists made by list() and dbList() belong to the fixture and are released here, so a test
    // must not delete them itself.
    for (ObjList* l : lists_) varn_delObj(l, 4, 3);
    lists_.clear();
    // From here a notification goes straight to slotSendNotify and a commit through the hook
    // returns -1, without touching this fixture.
    current_ = nullptr;
    // Stopping flushes the tap, so messages still in its buffer reach the list before it is
    // checked.
    console_.stop();
    if (checkLog) {
        std::vector<std::string> problems = checkMessages(console_.messages());
        const size_t shownMax = 10;
        // Ten problems are reported in full and the rest as a number: 14 problems give ten
        // failures and one that says "4 more".
        for (size_t i = 0; i < problems.size() && i < shownMax; i++) ADD_FAILURE() << "console: " << problems[i];
        if (problems.size() > shownMax) ADD_FAILURE() << "console: " << problems.size() - shownMax << " more";
    }
    HostFixture::TearDown();
}

void Fixture::set(const std::string& path, const std::string& name, const std::string& v)
{
    std::string err;
    pravex::DbObject* o = pravex::findObject(host, path);
    // A failed assertion leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(pravex::setParam(host, *o, name, v, err)) << err;
}

void Fixture::hardware(const Params& p) { db("Device.X_KOMBEX_COM_NwHardware.", p); }

void Fixture::hardware(int wanGroups, int lanGroups, const char* macvlanEnable, int wanConns)
{
    db("Device.X_KOMBEX_COM_NwHardware.", {{"WANGroupNumberOfEntries", std::to_string(wanGroups)},
                                           {"LANGroupNumberOfEntries", std::to_string(lanGroups)},
                                           {"WANConnectionNumberOfEntries", std::to_string(wanConns)},
                                           {"MACVLANEnable", macvlanEnable}});
}

void Fixture::wanGroup(int i, const char* mode, const char* ifname, const char* l1, const char* macvlan,
                       const char* enable, const char* linkEnable)
{
    db("Device.X_KOMBEX_COM_NwHardware.WANGroup." + std::to_string(i) + ".",
       {{"Enable", enable}, {"LinkEnable", linkEnable}, {"Mode", mode}, {"InterfaceName", ifname},
        {"L1ObjectName", l1}, {"MACVLAN", macvlan}});
}

void Fixture::lanGroup(int i, const char* ifname, const char* l1, const char* enable, const char* linkEnable)
{
    db("Device.X_KOMBEX_COM_NwHardware.LANGroup." + std::to_string(i) + ".",
       {{"Enable", enable}, {"LinkEnable", linkEnable}, {"Mode", "ETH"}, {"InterfaceName", ifname},
        {"L1ObjectName", l1}});
}

void Fixture::wanConn(int i, const char* connName, const char* section, const char* base)
{
    Params p = {{"ConnectionName", connName}, {"UciSection", section}};
    // Without a base both interface names are left out. With one, the connection name also serves
    // as the interface name.
    if (base != nullptr) {
        p.emplace_back("BaseInterfaceName", base);
        p.emplace_back("ConnInterfaceName", connName);
    }
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection." + std::to_string(i) + ".", p);
}

void Fixture::lanConn(int i, const char* name, const char* section)
{
    db("Device.X_KOMBEX_COM_NwHardware.LANConnection." + std::to_string(i) + ".",
       {{"ConnectionName", name}, {"UciSection", section}, {"BaseInterfaceName", name}});
}

void Fixture::ipIface(int i, const char* name, const char* lower)
{
    db("Device.IP.Interface." + std::to_string(i) + ".", {{"Name", name}, {"LowerLayers", lower}});
}

void Fixture::ipIface(int i, const char* name, const char* lower, const char* enable, const Params& addr,
                      const Params& more)
{
    std::string path = "Device.IP.Interface." + std::to_string(i) + ".";
    // The count of 1 matches the single IPv4Address.1. object written below. The parameters in
    // more come after the fixed ones.
    Params p = {{"Enable", enable}, {"Name", name}, {"LowerLayers", lower}, {"IPv4AddressNumberOfEntries", "1"}};
    p.insert(p.end(), more.begin(), more.end());
    db(path, p);
    db(path + "IPv4Address.1.", addr);
}

void Fixture::ppp(int i, const char* lower, const char* enable)
{
    db("Device.PPP.Interface." + std::to_string(i) + ".", {{"LowerLayers", lower}, {"Enable", enable}});
}

void Fixture::vlan(int i, const char* lower, const char* id, const char* tpid, const char* enable)
{
    db("Device.Ethernet.VLANTermination." + std::to_string(i) + ".",
       {{"LowerLayers", lower}, {"VLANID", id}, {"TPID", tpid}, {"Enable", enable}});
}

void Fixture::ethLink(int i, const char* lower, const Params& more)
{
    Params p = {{"LowerLayers", lower}, {"Enable", "true"}};
    p.insert(p.end(), more.begin(), more.end());
    db("Device.Ethernet.Link." + std::to_string(i) + ".", p);
}

void Fixture::link(int i, const char* name, const char* lower, const Params& more)
{
    Params p = {{"Enable", "true"}, {"Name", name}, {"LowerLayers", lower}};
    p.insert(p.end(), more.begin(), more.end());
    db("Device.Ethernet.Link." + std::to_string(i) + ".", p);
}

void Fixture::atmLink(int i, const char* name, const char* linkType, const char* lower, const char* enable)
{
    db("Device.ATM.Link." + std::to_string(i) + ".",
       {{"Name", name}, {"LinkType", linkType}, {"LowerLayers", lower}, {"Enable", enable}});
}

ObjList* Fixture::list(const std::vector<pravex::RequestObject>& objs)
{
    std::string err;
    ObjList* l = pravex::buildObjList(host, objs, err);
    // A failed build is recorded without stopping the test, and the caller then gets null.
    EXPECT_NE(l, nullptr) << err;
    if (l != nullptr) lists_.push_back(l);
    return l;
}

ObjList* Fixture::dbList(const char* path)
{
    ObjList* l = list({});
    char info[SL_DB_INFO_SIZE] = {};
    host.table.getValueFromDb(l, info, path, SL_DB_MODE_OBJECT, (const char*)nullptr);
    return l;
}

std::vector<std::string> Fixture::names(ObjList* l)
{
    std::vector<std::string> out;
    for (VarnLink* x = l->xLink.pxNext; x != &l->xLink; x = x->pxNext) out.push_back(VARN_OBJ_OF(x)->sObjName);
    return out;
}

void Fixture::bringUp(const std::string& scenario)
{
    using nlohmann::json;
    json sc = json::parse(std::ifstream(std::string(QV_SOURCE_DIR) + "/" + scenario));
    const std::string platform = sc.value("platform", json::object()).dump();
    // The stubs and the database are set up before the first step, since the steps run against
    // them.
    ASSERT_EQ(mirel_stub_configure(platform.c_str()), 0);
    ASSERT_EQ(dolv_stub_configure(platform.c_str()), 0);
    host.logProfile = sc["platform"].value("logProfile", 0u);
    ASSERT_EQ(pravex::loadFixture(host, sc), "");
    auto pairs = [](const json& p) {
        Params out;
        for (const auto& e : p) out.emplace_back(e.at(0).get<std::string>(), e.at(1).get<std::string>());
        return out;
    };
    for (const auto& st : sc["steps"]) {
        const std::string op = st.value("op", "");
        // Runs only the steps before the first GET or UNINIT, leaving the host in the state that
        // step would meet.
        if (op == "GET" || op == "UNINIT") break;
        Outcome o;
        if (op == "NOTIFY") {
            o = notify(st["id"].get<uint32_t>(), pairs(st.value("params", json::array())));
        } else {
            std::vector<pravex::RequestObject> objs;
            for (const auto& ob : st.value("objects", json::array())) {
                const std::string oper = ob.value("oper", "MODIFY");
                // An oper other than ADD or DELETE counts as a modification, and so does a missing
                // one. In the same way, a step that is neither NOTIFY nor INIT is sent as
                // SL_OP_MODIFY below.
                objs.push_back({ob["name"].get<std::string>(),
                                oper == "ADD" ? VARN_OBJ_ADD : oper == "DELETE" ? VARN_OBJ_DELETE : VARN_OBJ_MODIFY,
                                pairs(ob.value("params", json::array()))});
            }
            o = request(op == "INIT" ? SL_OP_INIT : SL_OP_MODIFY, objs, st.value("caller", SL_CALLER_PRAVEX));
        }
        // Stops at the first step with a negative result, because later steps would build on a
        // state that was not reached.
        ASSERT_GE(o.result, 0) << scenario << ": " << op;
    }
}

// Writes the files, the mirel journal, the notifications and the database as one text in a fixed
// order, so that two states can be compared as strings.
std::string Fixture::state() const
{
    std::string out = "== files\n";
    const nlohmann::json files = pravex::readTree(host.root);
    // rfind with position 0 tests for a prefix: everything under tmp/.uci/ is left out. The JSON
    // object keeps its keys sorted, which makes the order of the files stable.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key().rfind("tmp/.uci/", 0) != 0) out += "--- " + it.key() + "\n" + it.value().get<std::string>() + "\n";
    out += "== journal\n";
    for (size_t i = 0; i < mirel_stub_journalSize(); i++) out += std::string(mirel_stub_journal(i)) + "\n";
    out += "== notifications\n";
    for (const auto& n : host.notifications) {
        out += std::to_string(n.id);
        for (const auto& p : n.params) out += " " + p.first + "=" + p.second;
        out += "\n";
    }
    out += "== database\n";
    for (const pravex::DbObject& o : host.db) {
        out += o.path;
        // Empty values are left out, so a parameter set to nothing and one that does not exist
        // look the same here.
        for (const auto& p : o.params)
            if (!p.value.empty()) out += " " + p.name + "=" + p.value;
        out += "\n";
    }
    return out;
}

Outcome Fixture::request(uint32_t ops, const std::vector<pravex::RequestObject>& objs, uint32_t caller, bool apply)
{
    return send(ops, caller, 0, objs, {}, apply, nullptr);
}

Outcome Fixture::notify(uint32_t id, const Params& params, bool apply)
{
    return send(SL_OP_NOTIFY, SL_CALLER_PRAVEX, id, {}, params, apply, nullptr);
}

Outcome Fixture::direct(const std::function<int(SlData*)>& handler, const std::vector<pravex::RequestObject>& objs,
                        uint32_t ops, uint32_t caller, bool apply)
{
    return send(ops, caller, 0, objs, {}, apply, handler);
}

Outcome Fixture::directNotify(const std::function<int(SlData*)>& handler, uint32_t id, const Params& params,
                              bool apply)
{
    return send(SL_OP_NOTIFY, SL_CALLER_PRAVEX, id, {}, params, apply, handler);
}

Outcome Fixture::send(uint32_t ops, uint32_t caller, uint32_t notifyId, const std::vector<pravex::RequestObject>& objs,
                      const Params& notifyParams, bool apply, const std::function<int(SlData*)>& handler)
{
    Outcome out;
    std::string err;
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = ops;
    sd.unCaller = caller;
    sd.unNotifyId = notifyId;
    sd.pxObjList = pravex::buildObjList(host, objs, err);
    EXPECT_NE(sd.pxObjList, nullptr) << err;
    sd.pxNotifyParams = pravex::buildParamList(notifyParams);
    // The call may put another list into sd.pxObjList. The first pointer is kept to detect that
    // and to free the request in either case.
    ObjList* request = sd.pxObjList;
    if (handler) {
        // A handler reports through its return value, the entry point through nResult; both end up
        // in out.result.
        out.result = handler(&sd);
    } else {
        host.entry(&host.table, &sd);
        out.result = sd.nResult;
    }
    out.replaced = sd.pxObjList != request;
    // If the list was not replaced, the reply shows the request's own objects as the call left
    // them. It is copied now because the lists are freed below.
    out.reply = toReply(sd.pxObjList);
    // A negative result leaves the host's database as it is even when apply is set.
    if (apply && out.result >= 0) out.applied = pravex::applyReply(host, sd.pxObjList);
    // A replaced list is freed in addition to the request; the comparison keeps one list from
    // being deleted twice.
    if (sd.pxObjList != nullptr && sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(request, 4, 3);
    varn_delParam(sd.pxNotifyParams, 4);
    return out;
}

// Differs from send in its reply, which stays empty unless the library replaced the list, and in
// that nothing is applied to the database. requestObjs receives the number of objects in the
// request after the call. Both output pointers may be null.
Reply Fixture::entry(uint32_t ops, int* result, const std::vector<pravex::RequestObject>& objs, uint32_t* requestObjs)
{
    std::string err;
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = ops;
    sd.unCaller = SL_CALLER_PRAVEX;
    sd.pxObjList = pravex::buildObjList(host, objs, err);
    EXPECT_NE(sd.pxObjList, nullptr) << err;
    ObjList* request = sd.pxObjList;
    host.entry(&host.table, &sd);
    if (result != nullptr) *result = sd.nResult;
    if (requestObjs != nullptr) *requestObjs = varn_objCount(request);
    Reply r = sd.pxObjList != request ? toReply(sd.pxObjList) : Reply{};
    if (sd.pxObjList != nullptr && sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(request, 4, 3);
    return r;
}

Reply Fixture::registerGroup(const char* type, const char* ifname, uint8_t bNew, uint8_t bL1, uint8_t bLink,
                             int* result)
{
    ConnGrpInfo g;
    // Zeroes the whole record, so that fields other than the type and interface name start at
    // zero. snprintf cuts names that do not fit and still terminates them.
    memset(&g, 0, sizeof g);
    snprintf(g.sType, sizeof g.sType, "%s", type);
    snprintf(g.sIfname, sizeof g.sIfname, "%s", ifname);
    std::string err;
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = SL_OP_NOTIFY;
    sd.unCaller = SL_CALLER_PRAVEX;
    sd.unNotifyId = 13;
    sd.pxObjList = pravex::buildObjList(host, {}, err);
    EXPECT_NE(sd.pxObjList, nullptr) << err;
    *result = FN(sl_initConn)(&sd, &g, nullptr, bNew, bL1, bLink);
    Reply r = toReply(sd.pxObjList);
    varn_delObj(sd.pxObjList, 4, 3);
    return r;
}

std::string Fixture::logOf(const std::function<void()>& f, uint16_t level)
{
    // The level is set before the capture starts and the checked profile is written back after it
    // has stopped, so the text holds what was printed while f ran.
    setLog(level, 2);
    StdoutCapture cap;
    cap.start();
    f();
    std::string text = cap.stop();
    writeLog(kCheckedLevel, kCheckedType);
    logAsked = false;
    return text;
}

std::vector<std::string> Fixture::loggedBy(const std::string& func) const
{
    std::vector<std::string> out;
    for (const ConsoleMessage& m : console_.messages())
        if (m.func == func) out.push_back(m.text);
    return out;
}

std::vector<std::pair<std::string, std::string>> Fixture::logLines() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const ConsoleMessage& m : console_.messages()) out.emplace_back(m.func, m.text);
    return out;
}

std::string Fixture::trace() const
{
    std::string out;
    for (const std::string& line : host.uciTrace) out += line + "\n";
    return out;
}

void Fixture::expectGoldenIn(const std::string& dir, const std::string& name, const std::string& text)
{
    if (dir.empty()) {
        ADD_FAILURE() << "this suite has no golden folder";
        return;
    }
    const std::string path = dir + "/" + name;
    const char* update = getenv("QV_UPDATE_GOLDEN");
    // With QV_UPDATE_GOLDEN set to exactly "1" the file is rewritten and nothing is compared, so
    // such a run says nothing about whether the text was right.
    if (update != nullptr && strcmp(update, "1") == 0) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(text, ss.str()) << "golden file " << name;
}

Params Fixture::paramsOf(size_t n) const
{
    // An index past the end gives an empty list, the same as a notification without parameters;
    // check notifyIds() where the difference matters.
    if (n >= host.notifications.size()) return {};
    return host.notifications[n].params;
}

std::vector<uint32_t> Fixture::notifyIds() const
{
    std::vector<uint32_t> ids;
    for (const auto& n : host.notifications) ids.push_back(n.id);
    return ids;
}

void Fixture::refuseUciDel(const char* key)
{
    refusedDelKey_ = key != nullptr ? key : "";
    // Saved on the first call only. A second call would find delHook in the table, and saving that
    // as the original would make the hook call itself without end.
    if (origDel_ == nullptr) origDel_ = host.table.uciDel;
    host.table.uciDel = &Fixture::delHook;
}

int Fixture::delHook(UciConfigData* data, const char* key, const char* value, uint32_t flag)
{
    Fixture* f = current_;
    if (f == nullptr || f->origDel_ == nullptr) return -1;
    if (key != nullptr && f->refusedDelKey_ == key) {
        // The refused deletion goes into the trace and does not reach the original function. Other
        // keys are passed on unchanged.
        f->host.uciTrace.push_back(std::string("uciDel(") + key + ", " + (value != nullptr ? value : "NULL") +
                                   ") refused");
        return -1;
    }
    return f->origDel_(data, key, value, flag);
}

std::vector<std::string> Fixture::timeline()
{
    // Picks up reads and LED changes since the last notification. The swap then empties the
    // record, so each call returns only the events since the previous one.
    flushTimeline();
    std::vector<std::string> out;
    out.swap(timeline_);
    return out;
}

void Fixture::recordEffects()
{
    effectsOn_ = true;
    effects.clear();
    // Moves past earlier journal entries, so that removals made before recording began do not
    // appear in effects.
    mirelSeen_ = mirel_stub_journalSize();
}

void Fixture::flushTimeline(const uint32_t* punSending)
{
    // Relay reads found while a notification is being sent carry its id, such as "dns 5"; those
    // found by timeline() are plain "dns". Within one flush the reads come before the LED entries
    // whatever their real order, so only the order relative to notifications is exact.
    for (; readsSeen_ < host.dbReads.size(); readsSeen_++)
        if (isRelayEventRead(host.dbReads[readsSeen_]))
            timeline_.push_back(punSending != nullptr ? "dns " + std::to_string(*punSending) : "dns");
    for (; ledSeen_ < dolv_stub_journalSize(); ledSeen_++) {
        std::string line = dolv_stub_journal(ledSeen_);
        if (line.rfind("led: 16 0", 0) == 0) timeline_.push_back("led off");
        // Cuts the device name out: in "led: 16 1 dev=eth0 x" dev is 10 and the next space 18, so
        // 4 characters from 14 give "eth0". Without a following space the length is huge and
        // substr stops at the end of the line.
        size_t dev = line.find("dev=");
        if (line.rfind("led: 16 1", 0) == 0)
            timeline_.push_back("led on " + line.substr(dev + 4, line.find(' ', dev) - dev - 4));
    }
}

void Fixture::syncEffects()
{
    if (!effectsOn_) return;
    while (mirelSeen_ < mirel_stub_journalSize()) {
        const char* l = mirel_stub_journal(mirelSeen_++);
        // The 11 characters compared are the length of "mac: remove"; other journal lines are
        // passed over but still count as seen.
        if (strncmp(l, "mac: remove", 11) == 0) effects.push_back(l);
    }
}

int Fixture::notifyHook(SlNotifyRecord* rec, uint32_t n)
{
    Fixture* f = current_;
    if (f == nullptr) return pravex::slotSendNotify(rec, n);
    // Flushes before the notification is added, so that the reads and LED changes that came before
    // it also stand before it in the timeline.
    f->flushTimeline(&rec->unNotifyId);
    f->timeline_.push_back("notify " + std::to_string(rec->unNotifyId));
    f->syncEffects();
    if (f->effectsOn_) {
        std::string e = "notify " + std::to_string(rec->unNotifyId);
        if (rec->pxParams != nullptr)
            for (VarnLink* l = rec->pxParams->xLink.pxNext; l != &rec->pxParams->xLink; l = l->pxNext)
                e += std::string(" ") + VARN_PARAM_OF(l)->sParamName + "=" + VARN_PARAM_OF(l)->sParamValue;
        f->effects.push_back(e);
    }
    return f->origNotify_(rec, n);
}

int Fixture::commitHook(const char* pkg, UciConfigList* list)
{
    Fixture* f = current_;
    if (f == nullptr) return -1;
    // Takes over pending removals first, so that they stand before this commit in effects.
    f->syncEffects();
    size_t before = f->host.uciCommits.size();
    int rc = f->origCommit_(pkg, list);
    if (f->effectsOn_) {
        std::string e = std::string("commit ") + pkg + ":";
        // Lines are added only if the original call recorded a new commit; otherwise the entry
        // ends after the colon and does not repeat the lines of an older one.
        if (f->host.uciCommits.size() > before)
            for (const auto& l : f->host.uciCommits.back().lines) e += " [" + l + "]";
        f->effects.push_back(e);
    }
    return rc;
}

}  // namespace qvtest
