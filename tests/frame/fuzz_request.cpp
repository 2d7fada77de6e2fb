// The request side under libFuzzer: every input becomes one request the daemon could send (MODIFY
// or ACTIVATE objects with ids and parameters from the host's schema, a NOTIFY id with parameters,
// a GET), run through sl_network_handler by the stand-in host over a gateway brought up from
// examples/gateway.json. After each run: no list block left behind, no call the host would refuse,
// every UCI file still read whole, every command the system was asked to run of a form the library
// runs with a name that passes the name checks, and no password on standard output. Before each run
// the root, the database, the system stand-ins and the library's state go back to the brought-up
// gateway, so that runs are independent.
//
// Input (text, one line each): "MODIFY", "ACTIVATE", "GET" or "NOTIFY <id>", optionally followed by
// " caller=<n>"; then "obj <ADD|DELETE|MODIFY|FETCH> <path>" starting an object and "<name>=<value>"
// parameters (of the last object, or of the notification before any object). Values take the
// escapes \n, \t, \\ and \xHH. Objects and parameters the schema does not know are left out.
//
// "request_fuzz --seeds DIR" writes the seeds: one input per request step of the project's own
// scenarios (examples/*.json and the scenario files of the test folders).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dolv.h"
#include "mirel.h"
#include "pravex_host.h"
#include "qvuci.h"
#include "scenario.h"
#include "sl_cpu_conf.h"
#include "sl_utils.h"

namespace {

using nlohmann::json;
using Pairs = std::vector<std::pair<std::string, std::string>>;
namespace fs = std::filesystem;

// Every password of a request carries this mark, and no other value may: the mark on standard
// output is a password shown.
constexpr char kMark[] = "Pw7Qz";
constexpr size_t kMaxObjects = 8;
constexpr size_t kMaxParams = 24;
constexpr size_t kMaxValue = 127;  // a parameter value holds 128 bytes

struct Request {
    uint32_t ops = 0;
    uint32_t caller = SL_CALLER_PRAVEX;
    uint32_t notifyId = 0;
    std::vector<pravex::RequestObject> objects;
    Pairs notifyParams;
};

struct SavedObject {
    std::string path;
    Pairs params;
};

struct State {
    pravex::Host host;
    std::string platform;                // the scenario's platform settings (JSON)
    std::vector<SavedObject> database;   // the brought-up database
    json files;                          // the brought-up root
    std::vector<std::string> macs;       // MAC pool requests of the bring-up: "name global"
    SlCpuConf cpu{};
    uint32_t nextCount = 0;
    SlCpuConf* cpuAt = nullptr;
    uint32_t* nextCountAt = nullptr;
    int out = -1;                        // standard output goes here
};

State* g = nullptr;

[[noreturn]] void fail(const std::string& what)
{
    fprintf(stderr, "request_fuzz: %s\n", what.c_str());
    abort();
}

bool isPassword(const std::string& name)
{
    std::string l = name;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return l == "password";
}

std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') {
            out += '\n';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            char b[5];
            snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A value as the request carries it: passwords marked, the mark nowhere else, at most 127 bytes.
std::string valueFor(const std::string& name, std::string v)
{
    for (size_t p; (p = v.find(kMark)) != std::string::npos;) v.erase(p, 1);
    if (isPassword(name)) v = kMark + v;
    if (v.size() > kMaxValue) v.resize(kMaxValue);
    return v;
}

uint32_t operOf(const std::string& s)
{
    if (s == "ADD") return VARN_OBJ_ADD;
    if (s == "DELETE") return VARN_OBJ_DELETE;
    if (s == "FETCH") return VARN_OBJ_FETCH;
    if (s == "MODIFY") return VARN_OBJ_MODIFY;
    // Numbers as the daemon sends them (a TR-069 change flagged for activation).
    if (!s.empty() && s.size() < 4 && std::all_of(s.begin(), s.end(), ::isdigit)) return static_cast<uint32_t>(atoi(s.c_str())) & 0x1fu;
    return 0;
}

const pravex::SchemaObject* schemaOf(const std::string& path)
{
    const pravex::SchemaObject* so = g->host.schema.objectFor(path);
    return so;
}

bool known(const pravex::SchemaObject* so, const std::string& name)
{
    for (const auto& p : so->params)
        if (p.name == name) return true;
    return false;
}

// False when the first line names no request.
bool decode(const std::string& text, Request& r)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream head(line);
    std::string op;
    head >> op;
    if (op == "MODIFY") {
        r.ops = SL_OP_MODIFY;
    } else if (op == "ACTIVATE") {
        r.ops = SL_OP_MODIFY | SL_OP_ACTIVATE;
    } else if (op == "GET") {
        r.ops = SL_OP_GET;
    } else if (op == "NOTIFY") {
        r.ops = SL_OP_NOTIFY;
        long id = 0;
        if (!(head >> id) || id <= 0 || id > 100000) return false;
        r.notifyId = static_cast<uint32_t>(id);
    } else {
        return false;
    }
    std::string word;
    while (head >> word)
        if (word.rfind("caller=", 0) == 0) r.caller = static_cast<uint32_t>(atoi(word.c_str() + 7)) & 7u;
    const pravex::SchemaObject* so = nullptr;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (line.rfind("obj ", 0) == 0) {
            skipping = true;
            if (r.objects.size() >= kMaxObjects) continue;
            std::istringstream o(line.substr(4));
            std::string oper, path;
            o >> oper >> path;
            so = path.empty() || path.size() > 200 ? nullptr : schemaOf(path);
            if (so == nullptr || operOf(oper) == 0) continue;
            r.objects.push_back({path, operOf(oper), {}});
            skipping = false;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || skipping) continue;
        std::string name = line.substr(0, eq), value = unescape(line.substr(eq + 1));
        if (name.empty() || name.size() > 64) continue;
        if (r.objects.empty()) {
            if (r.notifyParams.size() < kMaxParams) r.notifyParams.emplace_back(name, valueFor(name, value));
        } else if (known(so, name) && r.objects.back().params.size() < kMaxParams) {
            r.objects.back().params.emplace_back(name, valueFor(name, value));
        }
    }
    return true;
}

std::string textOf(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::string encode(const json& step)
{
    std::string op = step.value("op", "");
    std::string out = op;
    if (op == "NOTIFY") out += " " + std::to_string(step.value("id", 0u));
    if (step.contains("caller")) out += " caller=" + textOf(step["caller"]);
    out += "\n";
    auto pairs = [&](const json& p) {
        if (p.is_array())
            for (const auto& e : p) out += textOf(e.at(0)) + "=" + escape(textOf(e.at(1))) + "\n";
        else if (p.is_object())
            for (auto it = p.begin(); it != p.end(); ++it)
                out += it.key() + "=" + escape(textOf(it.value())) + "\n";
    };
    pairs(step.value("params", json::array()));
    for (const auto& o : step.value("objects", json::array())) {
        std::string oper = o.contains("oper") ? textOf(o["oper"]) : "MODIFY";
        out += "obj " + oper + " " + o.at("name").get<std::string>() + "\n";
        pairs(o.value("params", json::array()));
    }
    return out;
}

void writeSeeds(const std::string& dir)
{
    std::vector<std::string> files;
    auto scan = [&](const std::string& folder) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".json") files.push_back(e.path().string());
    };
    scan(QV_SOURCE_DIR "/examples");
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(QV_SOURCE_DIR "/tests", ec))
        if (d.is_directory()) scan(d.path().string());
    std::sort(files.begin(), files.end());
    fs::create_directories(dir);
    int n = 0;
    for (const auto& f : files) {
        json sc;
        try {
            sc = json::parse(std::ifstream(f));
        } catch (const std::exception&) {
            continue;
        }
        if (!sc.is_object() || !sc.contains("steps")) continue;
        int step = 0;
        for (const auto& st : sc["steps"]) {
            step++;
            std::string op = st.value("op", "");
            if (op != "MODIFY" && op != "ACTIVATE" && op != "GET" && op != "NOTIFY") continue;
            std::string text;
            try {
                text = encode(st);
            } catch (const std::exception&) {
                continue;
            }
            std::ofstream(dir + "/" + fs::path(f).stem().string() + "-" + std::to_string(step)) << text;
            n++;
        }
    }
    fprintf(stderr, "request_fuzz: %d seeds from %zu scenario files in %s\n", n, files.size(), dir.c_str());
}

// ---- one run ----

struct Ran {
    int result = 0;
};

Ran run(const Request& r)
{
    pravex::Host& host = g->host;
    std::string err;
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = r.ops;
    sd.unCaller = r.caller;
    sd.unNotifyId = r.notifyId;
    sd.pxObjList = pravex::buildObjList(host, r.objects, err);
    if (sd.pxObjList == nullptr) fail("request refused by the host: " + err);
    ObjList* request = sd.pxObjList;
    sd.pxNotifyParams = pravex::buildParamList(r.notifyParams);
    host.entry(&host.table, &sd);
    if (sd.nResult >= 0) pravex::applyReply(host, sd.pxObjList);
    if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(request, 4, 3);
    varn_delParam(sd.pxNotifyParams, 4);
    return {sd.nResult};
}

void writeTree(const json& files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        fs::path p = fs::path(g->host.root) / it.key();
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << it.value().get<std::string>();
    }
}

// The database as it was.
void restoreDatabase()
{
    pravex::Host& host = g->host;
    host.db.clear();
    std::string err;
    for (const auto& o : g->database) {
        pravex::DbObject* obj = pravex::addObject(host, o.path, err);
        if (obj == nullptr) fail("cannot restore " + o.path + ": " + err);
        for (const auto& p : o.params) {
            pravex::DbParam* dp = obj->param(p.first);
            if (dp != nullptr) dp->value = p.second;
        }
    }
}

std::vector<SavedObject> saveDatabase()
{
    std::vector<SavedObject> out;
    for (const pravex::DbObject& o : g->host.db) {
        SavedObject s{o.path, {}};
        for (const auto& p : o.params) s.params.emplace_back(p.name, p.value);
        out.push_back(std::move(s));
    }
    return out;
}

void resetPlatform()
{
    mirel_stub_reset();
    dolv_stub_reset();
    if (mirel_stub_configure(g->platform.c_str()) != 0 || dolv_stub_configure(g->platform.c_str()) != 0)
        fail("platform settings refused");
}

// Everything a run may change, back to the brought-up gateway.
void reset()
{
    pravex::Host& host = g->host;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(host.root, ec)) fs::remove_all(e.path(), ec);
    writeTree(g->files);
    restoreDatabase();
    resetPlatform();
    // The MAC pool hands out the same addresses again when asked in the same order.
    char mac[32];
    for (const auto& m : g->macs) {
        size_t sp = m.find(' ');
        (void)mirel_getNextMacaddr(m.substr(0, sp).c_str(), m.substr(sp + 1) == "global" ? 1 : 0, mac);
    }
    *g->cpuAt = g->cpu;
    *g->nextCountAt = g->nextCount;
    host.notifications.clear();
    host.uciCommits.clear();
    host.uciTrace.clear();
    host.dbReads.clear();
    host.slotCalls.clear();
    host.unexpectedSlots.clear();
}

// What the library printed since the last call.
std::string takeOutput()
{
    fflush(stdout);
    std::string text;
    off_t end = lseek(g->out, 0, SEEK_END);
    if (end > 0) {
        text.resize(static_cast<size_t>(end));
        if (pread(g->out, &text[0], text.size(), 0) != static_cast<ssize_t>(text.size())) fail("cannot read the output");
    }
    if (ftruncate(g->out, 0) != 0 || lseek(g->out, 0, SEEK_SET) != 0) fail("cannot empty the output");
    return text;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The commands the library runs, each with the name it takes checked as the library checks it.
bool knownCommand(const std::string& line)
{
    if (line == "spawn: /opt/zepra/etc/iface_events.sh &" || line == "spawn: /etc/init.d/odhcpd stop" ||
        line == "killall: quagga 1" || line == "procd: start name=netifd command=netifd")
        return true;
    struct Form {
        const char* prefix;
        int (*check)(const char*);
    };
    static const Form forms[] = {{"spawn: ifup ", sl_isValidIfName},
                                 {"spawn: /sbin/ifup ", sl_isValidSectionName},
                                 {"spawn: route del default dev ", sl_isValidIfName}};
    for (const Form& f : forms)
        if (startsWith(line, f.prefix)) return f.check(line.c_str() + strlen(f.prefix)) == 1;
    // The MAC pool is no command line.
    return startsWith(line, "mac: ");
}

void check(const Request& r, long liveBefore)
{
    pravex::Host& host = g->host;
    if (varn_liveBlocks() != liveBefore)
        fail("list blocks left behind: " + std::to_string(varn_liveBlocks() - liveBefore));
    if (!host.unexpectedSlots.empty()) fail("a call the host would not serve: " + host.unexpectedSlots.front());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(host.root) / "etc/config", ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        qvuci::Package pkg;
        qvuci::Error err;
        if (!qvuci::parse(ss.str(), e.path().filename().string(), pkg, err))
            fail("etc/config/" + e.path().filename().string() + " no longer reads: " + err.text());
    }
    for (size_t i = 0; const char* line = mirel_stub_journal(i); i++)
        if (!knownCommand(line)) fail(std::string("command of no known form: ") + line);
    std::string out = takeOutput();
    size_t at = out.find(kMark);
    if (at != std::string::npos) {
        size_t from = out.rfind('\n', at);
        fail("a password on standard output: " + out.substr(from == std::string::npos ? 0 : from + 1, 200));
    }
    (void)r;
}

// Runs the gateway's own steps up to its first GET: INIT, the interfaces registering, the web
// interface adding a PPPoE connection.
void bringUp(const json& sc)
{
    for (const auto& st : sc["steps"]) {
        std::string op = st.value("op", "");
        if (op == "GET" || op == "UNINIT") break;
        Request r;
        if (op == "INIT") {
            r.ops = SL_OP_INIT;
        } else if (!decode(encode(st), r)) {
            fail("cannot read the gateway step " + op);
        }
        long live = varn_liveBlocks();
        Ran ran = run(r);
        if (ran.result < 0) fail("the gateway step " + op + " failed: " + std::to_string(ran.result));
        check(r, live);
    }
}

void setUp()
{
    g = new State;
    pravex::Host& host = g->host;
    std::string err;
    if (!pravex::loadSchema(host.schema, err)) fail(err);
    host.root = pravex::makeTempRoot();
    if (host.root.empty()) fail("no temporary root");
    fs::create_directories(host.root + "/etc/config");
    setenv("QUORVEL_SYSROOT", host.root.c_str(), 1);
    json sc = json::parse(std::ifstream(QV_SOURCE_DIR "/examples/gateway.json"));
    g->platform = sc.value("platform", json::object()).dump();
    host.logProfile = sc["platform"].value("logProfile", 0u);
    resetPlatform();
    pravex::setCurrent(&host);
    // The database's own passwords are marked too.
    for (auto& o : sc["database"])
        if (o.contains("params"))
            for (auto it = o["params"].begin(); it != o["params"].end(); ++it)
                if (isPassword(it.key())) it.value() = valueFor(it.key(), it.value().get<std::string>());
    err = pravex::loadFixture(host, sc);
    if (!err.empty()) fail(err);
    err = pravex::loadLibrary(host, QV_LIBRARY_PATH);
    if (!err.empty()) fail(err);
    // The library logs everything on the console, into a file of ours.
    char name[] = "/tmp/request-fuzz-out-XXXXXX";
    g->out = mkstemp(name);
    if (g->out < 0) fail("no output file");
    unlink(name);
    fflush(stdout);
    if (dup2(g->out, STDOUT_FILENO) < 0) fail("cannot take standard output");
    *static_cast<uint16_t*>(dlsym(host.handle, "unlibquorvelLogLevel")) = 7;
    *static_cast<uint16_t*>(dlsym(host.handle, "unlibquorvelLogType")) = 2;
    g->cpuAt = static_cast<SlCpuConf*>(dlsym(host.handle, "xCpuConf"));
    g->nextCountAt = static_cast<uint32_t*>(dlsym(host.handle, "nNextCount"));
    if (g->cpuAt == nullptr || g->nextCountAt == nullptr) fail("the library's state is not reachable");

    bringUp(sc);
    g->database = saveDatabase();
    g->files = pravex::readTree(host.root);
    for (auto it = g->files.begin(); it != g->files.end();)
        it = startsWith(it.key(), "tmp/.uci/") ? g->files.erase(it) : std::next(it);
    for (size_t i = 0; const char* line = mirel_stub_journal(i); i++) {
        std::string l = line;
        if (!startsWith(l, "mac: get ")) continue;
        std::istringstream w(l.substr(9));
        std::string ifname, kind;
        w >> ifname >> kind;
        g->macs.push_back(ifname + " " + kind);
    }
    g->cpu = *g->cpuAt;
    g->nextCount = *g->nextCountAt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc >= 3 && strcmp((*argv)[1], "--seeds") == 0) {
        writeSeeds((*argv)[2]);
        exit(0);
    }
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Request r;
    if (!decode(std::string(reinterpret_cast<const char*>(data), size), r)) return 0;
    reset();
    long live = varn_liveBlocks();
    run(r);
    check(r, live);
    return 0;
}
