// Interrupted commits and saves: a fault at each step of the file layer, on each path that
// commits, leaves the package file with its old bytes or its new ones and nothing between; the
// failure is reported; what was pending stays pending until a later commit applies it, once.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <uci.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "libucihelper.h"
#include "pravex_host.h"
#include "qvuci.h"
#include "qvuci_fault.h"
#include "sl_config_ip.h"
#include "sl_tocall.h"
#include "uci_test_util.h"

namespace {

namespace fault = qvuci::fault;

const std::string kOld =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\tlist dns '8.8.8.8'\n"
    "\tlist dns '1.1.1.1'\n"
    "\tlist dns '9.9.9.9'\n"
    "\n"
    "config interface 'wan'\n"
    "\toption proto 'dhcp'\n";

// One copy of the file layer: the module's, which the host uses, or the one inside libuci, which
// the direct API reaches.
struct Seam {
    void (*arm)(int step, unsigned nth, int action, int error) = nullptr;
    unsigned (*calls)(int step) = nullptr;
    void disarm() const { arm(-1, 0, 0, 0); }
};

void moduleArm(int step, unsigned nth, int action, int error)
{
    if (step < 0)
        fault::disarm();
    else
        fault::arm(static_cast<fault::Step>(step), nth, static_cast<fault::Action>(action), error);
}

unsigned moduleCalls(int step) { return fault::calls(static_cast<fault::Step>(step)); }

Seam moduleSeam() { return {moduleArm, moduleCalls}; }

// Without members when the libuci in use has no seam (a real one).
Seam libuciSeam()
{
    Seam s;
    s.arm = reinterpret_cast<decltype(s.arm)>(dlsym(RTLD_DEFAULT, "qvuci_fault_arm"));
    s.calls = reinterpret_cast<decltype(s.calls)>(dlsym(RTLD_DEFAULT, "qvuci_fault_calls"));
    if (s.arm == nullptr || s.calls == nullptr) return {};
    return s;
}

// A root holding the old file, the host serving the library's UCI slots on it, and the log.
struct World {
    uci_test::TempRoot root{uci_test::memoryBase()};
    pravex::Host host;
    uci_test::LogCapture log;
    uci_context* ctx = nullptr;
    uci_package* pkg = nullptr;
    std::vector<std::string> paths;  // the lookups' texts, which their pointers refer into
    qvuci::Error err;
    long live = varn_liveBlocks();

    World()
    {
        root.write("etc/config/network", kOld);
        host.root = root.path;
        pravex::initTable(host);
        pravex::setCurrent(&host);
        pxSlToCall = &host.table;
    }
    ~World()
    {
        if (ctx != nullptr) uci_free_context(ctx);
        pxSlToCall = nullptr;
        pravex::setCurrent(nullptr);
        EXPECT_EQ(varn_liveBlocks(), live);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::string file() const { return root.read("etc/config/network"); }
    std::string pending() const { return root.read("tmp/.uci/network"); }
    // What every reader sees: the file with the pending changes.
    std::string view() const
    {
        qvuci::Package p;
        qvuci::Error e;
        if (qvuci::load(root.store(), "network", p, e) != qvuci::LoadStatus::Ok) return "unreadable: " + e.text();
        return uci_test::dump(p);
    }
    // Runs f in a child process that the seam ends; the child's exit status.
    template <typename F>
    int inChild(const Seam& seam, fault::Step step, unsigned nth, F f)
    {
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            seam.arm(step, nth, fault::Crash, 0);
            f();
            _exit(0);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

qvuci::Change change(qvuci::Change::Kind kind, const char* section, const char* option, const char* value,
                     size_t index = 0)
{
    qvuci::Change c;
    c.kind = kind;
    c.section = section;
    c.option = option;
    c.value = value;
    c.index = index;
    return c;
}

// What a commit or a save said.
struct Outcome {
    bool ok = false;
    bool reported = false;  // a failure, said as the path says it
};

// ---- the paths that commit ----

struct CommitPath {
    const char* name;
    Seam (*seam)();
    bool inMemory;  // its changes wait in the caller's memory, which a crash takes along
    void (*prepare)(World&);
    Outcome (*commit)(World&);
};

// The changes replayed at a commit include some that must never apply twice: a list element
// deleted by its index, a value appended to a list.
void savedChanges(World& w)
{
    using C = qvuci::Change;
    ASSERT_TRUE(qvuci::savePending(w.root.store(), "network",
                                   {change(C::SetOption, "lan", "proto", "dhcp"),
                                    change(C::DelListElement, "lan", "dns", "", 0),
                                    change(C::AddList, "wan", "dns", "1.0.0.1")},
                                   w.err))
        << w.err.text();
}

Outcome moduleCommit(World& w)
{
    w.err = {};
    const bool ok = qvuci::commit(w.root.store(), "network", nullptr, w.err);
    return {ok, !ok && !w.err.message.empty()};
}

void directChanges(World& w)
{
    ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0);
    ASSERT_EQ(libucihelper_UCIDelete("network.lan.dns=0"), 0);
    ASSERT_FALSE(w.pending().empty());
}

Outcome directCommit(World& w)
{
    const int rc = libucihelper_UCICommit("network");
    return {rc == 0, rc == -1 && w.log.contains("UCI Commit failed\n")};
}

// A writer of the library: its entries and the changes the direct API left pending go into one
// commit; the host's record says how it ended.
Outcome writerCommit(World& w)
{
    NwCfg cfg{};
    snprintf(cfg.staticip.ipaddr, sizeof cfg.staticip.ipaddr, "192.0.2.10");
    snprintf(cfg.staticip.netmask, sizeof cfg.staticip.netmask, "255.255.255.0");
    snprintf(cfg.staticip.metric, sizeof cfg.staticip.metric, "5");
    const size_t before = w.host.uciCommits.size();
    sl_setConfigStatic("wan", &cfg, 1);
    if (w.host.uciCommits.size() != before + 1) return {};
    const pravex::UciCommitRecord& rec = w.host.uciCommits.back();
    return {rec.result == 0,
            rec.result == -1 && !rec.lines.empty() && rec.lines.back().rfind("commit failed: ", 0) == 0};
}

// libuci's interface: a change saved, and changes the context holds without saving them.
void contextChanges(World& w)
{
    w.ctx = uci_alloc_context();
    ASSERT_NE(w.ctx, nullptr);
    ASSERT_EQ(uci_set_confdir(w.ctx, (w.root.path + "/etc/config").c_str()), UCI_OK);
    ASSERT_EQ(uci_set_savedir(w.ctx, (w.root.path + "/tmp/.uci").c_str()), UCI_OK);
    w.paths = {"network.wan.mtu=1400", "network.lan.dns=0", "network.lan.proto=dhcp"};
    uci_ptr ptr{};
    ASSERT_EQ(uci_lookup_ptr(w.ctx, &ptr, w.paths[0].data(), true), UCI_OK);
    ASSERT_EQ(uci_set(w.ctx, &ptr), UCI_OK);
    ASSERT_EQ(uci_save(w.ctx, ptr.p), UCI_OK);
    ASSERT_EQ(uci_lookup_ptr(w.ctx, &ptr, w.paths[1].data(), true), UCI_OK);
    ASSERT_EQ(uci_delete(w.ctx, &ptr), UCI_OK);
    ASSERT_EQ(uci_lookup_ptr(w.ctx, &ptr, w.paths[2].data(), true), UCI_OK);
    ASSERT_EQ(uci_set(w.ctx, &ptr), UCI_OK);
    w.pkg = ptr.p;
}

Outcome contextCommit(World& w)
{
    const int rc = uci_commit(w.ctx, &w.pkg, false);
    return {rc == UCI_OK, rc == UCI_ERR_IO};
}

const CommitPath kModule{"module", moduleSeam, false, savedChanges, moduleCommit};
const CommitPath kDirect{"direct", libuciSeam, false, directChanges, directCommit};
const CommitPath kWriter{"writer", moduleSeam, false, directChanges, writerCommit};
const CommitPath kContext{"context", libuciSeam, true, contextChanges, contextCommit};

struct StepCase {
    fault::Step step;
    int error;
    const char* name;
    bool taken = true;  // false: the path must never take it
};

// One path, one step, one way of interrupting it.
template <typename Path>
struct Case {
    const Path* path;
    StepCase step;
    fault::Action action;
};

// Every step of every path failing, and crashing where the changes are not held in memory only.
template <typename Path, size_t N>
std::vector<Case<Path>> cases(std::initializer_list<const Path*> paths, const StepCase (&steps)[N])
{
    std::vector<Case<Path>> out;
    for (const Path* p : paths)
        for (const StepCase& s : steps)
            for (fault::Action a : {fault::Fail, fault::Crash})
                if (a == fault::Fail || !p->inMemory) out.push_back({p, s, a});
    return out;
}

// How often a clean run of run takes the step; its outcome goes to out.
unsigned countSteps(World& w, const Seam& seam, fault::Step step, Outcome (*run)(World&), Outcome& out)
{
    seam.arm(step, 0, fault::Count, 0);
    out = run(w);
    const unsigned n = seam.calls(step);
    seam.disarm();
    return n;
}

// Runs run with its nth call of the step interrupted as the case says: failing, with the failure
// said as the path says it, or crashing in a child process.
template <typename Path>
void interrupt(World& w, const Seam& seam, const Case<Path>& c, unsigned n, Outcome (*run)(World&))
{
    if (c.action == fault::Crash) {
        EXPECT_EQ(w.inChild(seam, c.step.step, n, [&] { run(w); }), fault::kCrashStatus);
        return;
    }
    seam.arm(c.step.step, n, fault::Fail, c.step.error);
    const Outcome out = run(w);
    seam.disarm();
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.reported);
}

template <typename Path>
std::string caseName(const ::testing::TestParamInfo<Case<Path>>& info)
{
    return std::string(info.param.path->name) + "_" + info.param.step.name + "_" +
           (info.param.action == fault::Fail ? "fails" : "crashes");
}

const StepCase kCommitSteps[] = {
    {fault::Lock, ENOLCK, "lock"},     {fault::Create, ENOSPC, "create"}, {fault::Write, ENOSPC, "write"},
    {fault::Sync, EIO, "sync"},        {fault::Rename, EIO, "rename"},    {fault::DirSync, EIO, "dirsync"},
    {fault::Remove, EIO, "remove"},
};

class InterruptedCommit : public ::testing::TestWithParam<Case<CommitPath>> {};

TEST_P(InterruptedCommit, LeavesTheOldFileOrTheNewOneAndAppliesThePendingChangesOnce)
{
    const Case<CommitPath>& c = GetParam();
    const Seam seam = c.path->seam();
    if (seam.arm == nullptr) GTEST_SKIP() << "this libuci has no fault seam";

    // A clean run: what the commit writes, what readers see before and after, and how often the
    // commit takes the step.
    std::string after, oldView, newView;
    unsigned count = 0;
    {
        World w;
        c.path->prepare(w);
        oldView = w.view();
        Outcome out;
        count = countSteps(w, seam, c.step.step, c.path->commit, out);
        ASSERT_TRUE(out.ok);
        after = w.file();
        newView = w.view();
        ASSERT_NE(after, kOld);
    }
    ASSERT_GE(count, 1u) << "the commit never takes this step";

    for (unsigned n = 1; n <= count; n++) {
        // After a crash past the rename, a power loss may still take the rename back: the file
        // has its old bytes again and the kept records must bring the changes back.
        for (bool renameLost : {false, true}) {
            if (renameLost && (c.action != fault::Crash || c.step.step != fault::DirSync)) break;
            SCOPED_TRACE("call " + std::to_string(n) + (renameLost ? ", rename lost" : ""));
            World w;
            c.path->prepare(w);
            interrupt(w, seam, c, n, c.path->commit);
            const std::string file = w.file();
            ASSERT_TRUE(file == kOld || file == after) << "a file neither old nor new:\n" << file;
            if (c.action == fault::Fail) {
                EXPECT_EQ(w.root.list("etc/config"), std::vector<std::string>{"network"}) << "a temporary file is left";
                if (file == kOld) {
                    EXPECT_EQ(w.root.list("tmp/.uci"), (std::vector<std::string>{".network.lock", "network"}));
                }
            }
            EXPECT_EQ(w.view(), file == kOld ? oldView : newView) << "what readers see";
            if (renameLost) {
                if (file != after) break;
                w.root.write("etc/config/network", kOld);
                EXPECT_EQ(w.view(), oldView);
            }

            const Outcome again = c.path->commit(w);
            EXPECT_TRUE(again.ok);
            EXPECT_EQ(w.file(), after) << "a later commit applies the kept changes, once";
            EXPECT_FALSE(qvuci::hasPending(w.root.store(), "network"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedCommit,
                         ::testing::ValuesIn(cases({&kModule, &kDirect, &kWriter, &kContext}, kCommitSteps)),
                         caseName<CommitPath>);

// A commit that stopped after its rename leaves its pending changes and its record; whoever takes
// the package's lock next finishes it first. Until that is done, nothing new is saved, so that the
// record never hides a change made after it.
TEST(InterruptedCommitLeftovers, AreFinishedBeforeAnythingNewIsSaved)
{
    World w;
    savedChanges(w);
    const std::string view = w.view();
    ASSERT_EQ(w.inChild(moduleSeam(), fault::Remove, 1, [&] { moduleCommit(w); }), fault::kCrashStatus);
    const std::string after = w.file();
    ASSERT_NE(after, kOld);
    ASSERT_TRUE(qvuci::hasPending(w.root.store(), "network"));

    using C = qvuci::Change;
    const std::vector<C> more = {change(C::SetOption, "wan", "mtu", "1400")};
    for (unsigned n : {1u, 2u}) {  // the pending changes, then the record, cannot be dropped
        SCOPED_TRACE("removal " + std::to_string(n));
        fault::arm(fault::Remove, n, fault::Fail, EIO);
        EXPECT_FALSE(qvuci::savePending(w.root.store(), "network", more, w.err));
        fault::disarm();
        EXPECT_EQ(w.file(), after);
        EXPECT_EQ(w.view(), view);
    }
    ASSERT_TRUE(qvuci::savePending(w.root.store(), "network", more, w.err)) << w.err.text();
    EXPECT_EQ(w.root.list("tmp/.uci"), (std::vector<std::string>{".network.lock", "network"}));
    ASSERT_TRUE(moduleCommit(w).ok) << w.err.text();
    EXPECT_EQ(w.file(), after + "\toption mtu '1400'\n");
}

// ---- the paths that save pending changes ----

struct SavePath {
    const char* name;
    Seam (*seam)();
    bool inMemory;
    void (*first)(World&);     // a change saved before
    Outcome (*save)(World&);   // the change saved under the fault
};

void moduleFirst(World& w)
{
    ASSERT_TRUE(qvuci::savePending(w.root.store(), "network",
                                   {change(qvuci::Change::SetOption, "lan", "proto", "dhcp")}, w.err));
}

Outcome moduleSave(World& w)
{
    using C = qvuci::Change;
    w.err = {};
    const bool ok = qvuci::savePending(
        w.root.store(), "network",
        {change(C::DelListElement, "lan", "dns", "", 0), change(C::AddList, "wan", "dns", "1.0.0.1")}, w.err);
    return {ok, !ok && !w.err.message.empty()};
}

void directFirst(World&) { ASSERT_EQ(libucihelper_UCISet("network.lan.proto=dhcp"), 0); }

Outcome directSave(World& w)
{
    const int rc = libucihelper_UCIDelete("network.lan.dns=0");
    return {rc == 0, rc == -1 && w.log.contains("uci_save() failed\n")};
}

const SavePath kModuleSave{"module", moduleSeam, false, moduleFirst, moduleSave};
const SavePath kDirectSave{"direct", libuciSeam, false, directFirst, directSave};

// Nothing may fail after the rename of a save: it would say "not saved" of a change that is, and
// the caller's second try would apply it twice.
const StepCase kSaveSteps[] = {
    {fault::Lock, ENOLCK, "lock"},           {fault::Create, ENOSPC, "create"}, {fault::Write, ENOSPC, "write"},
    {fault::Sync, EIO, "sync"},              {fault::Rename, EIO, "rename"},
    {fault::DirSync, EIO, "dirsync", false}, {fault::Remove, EIO, "remove", false},
};

class InterruptedSave : public ::testing::TestWithParam<Case<SavePath>> {};

TEST_P(InterruptedSave, KeepsThePendingChangesWholeAndLosesNoneOfThem)
{
    const Case<SavePath>& c = GetParam();
    const Seam seam = c.path->seam();
    if (seam.arm == nullptr) GTEST_SKIP() << "this libuci has no fault seam";

    std::string pendingBefore, pendingAfter, viewBefore, committed;
    unsigned count = 0;
    {
        World w;
        c.path->first(w);
        pendingBefore = w.pending();
        viewBefore = w.view();
        Outcome out;
        count = countSteps(w, seam, c.step.step, c.path->save, out);
        ASSERT_TRUE(out.ok);
        pendingAfter = w.pending();
        ASSERT_NE(pendingAfter, pendingBefore);
        ASSERT_TRUE(qvuci::commit(w.root.store(), "network", nullptr, w.err)) << w.err.text();
        committed = w.file();
    }
    if (!c.step.taken) {
        EXPECT_EQ(count, 0u) << "a save takes this step after its rename";
        return;
    }
    ASSERT_GE(count, 1u) << "the save never takes this step";

    for (unsigned n = 1; n <= count; n++) {
        SCOPED_TRACE("call " + std::to_string(n));
        World w;
        c.path->first(w);
        interrupt(w, seam, c, n, c.path->save);
        if (c.action == fault::Fail) {
            EXPECT_EQ(w.pending(), pendingBefore);
            EXPECT_EQ(w.view(), viewBefore);
            EXPECT_EQ(w.root.list("tmp/.uci"), (std::vector<std::string>{".network.lock", "network"}))
                << "a temporary file is left";
        } else {
            ASSERT_TRUE(w.pending() == pendingBefore || w.pending() == pendingAfter) << w.pending();
        }
        if (w.pending() == pendingBefore) {
            ASSERT_TRUE(c.path->save(w).ok);  // not saved: the caller saves it again
        }
        ASSERT_TRUE(qvuci::commit(w.root.store(), "network", nullptr, w.err)) << w.err.text();
        EXPECT_EQ(w.file(), committed);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, InterruptedSave, ::testing::ValuesIn(cases({&kModuleSave, &kDirectSave}, kSaveSteps)),
                         caseName<SavePath>);

}  // namespace
