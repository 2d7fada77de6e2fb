// Scenario runner shared by the simulator and the scenario tests.
#include "scenario.h"


#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "dolv.h"
#include "mirel.h"

namespace pravex {

namespace {

using nlohmann::json;

// Runs a JSON scenario against the loaded library and reports what happened as a JSON transcript.
// runScenario prepares a root folder and a host, loads the fixture, turns each step into an SlData
// request and passes it to the host's entry. A step's share of the host's growing records is found
// by comparing them before and after the call. Replies are applied to the database between steps,
// so a later step works on what earlier ones changed. transcriptText renders the same JSON as
// text. The current host and QUORVEL_SYSROOT are process-wide, so two runs must not overlap.
bool mkdirs(const std::string& dir)
{
    std::string cur;
    for (size_t i = 0; i < dir.size(); i++) {
        cur += dir[i];
        // Each prefix ending in a slash is created in turn, then the whole path: "/a/b" makes
        // "/a/" and "/a/b". The test on i skips the leading slash, and a folder that already
        // exists is no failure.
        if ((dir[i] == '/' && i > 0) || i + 1 == dir.size())
            if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Returns "" on success, otherwise the reason. An existing file is replaced.
std::string writeFile(const std::string& root, const std::string& rel, const std::string& content)
{
    // Only paths relative to the root are taken. Two dots anywhere refuse the path, so a plain
    // name like "a..b" is refused too.
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) return "bad file path " + rel;
    std::string full = root + "/" + rel;
    // The slash joined in above guarantees that rfind finds one, even when rel has no folder part.
    size_t slash = full.rfind('/');
    if (!mkdirs(full.substr(0, slash))) return "cannot create folder for " + rel;
    FILE* f = fopen(full.c_str(), "w");
    if (f == nullptr) return "cannot write " + rel;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    return "";
}

// Adds the regular files below rel to out, keyed by their path relative to root. An empty folder
// leaves no entry, and a folder that cannot be opened is passed over.
void walk(const std::string& root, const std::string& rel, json& out)
{
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    // The names are collected and the folder closed before going deeper, so the recursion holds
    // one directory stream at a time, whatever the depth.
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string r = rel.empty() ? n : rel + "/" + n;
        struct stat st {};
        // lstat does not follow symbolic links, so a link is neither folder nor regular file here
        // and is left out. This also keeps a link to a parent folder from causing endless
        // recursion.
        if (lstat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            walk(root, r, out);
        } else if (S_ISREG(st.st_mode)) {
            FILE* f = fopen((root + "/" + r).c_str(), "r");
            std::string text;
            if (f != nullptr) {
                char buf[4096];
                size_t k;
                while ((k = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, k);
                fclose(f);
            }
            // A file that could not be opened is still listed, with empty text.
            out[r] = text;
        }
    }
}

// The whole name has to match, in any letter case: "Password" does, "PasswordHint" does not.
bool isSecretName(const std::string& name)
{
    std::string l = name;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return l == "password";
}

// Secrets never reach the transcript: a UCI password option is shown empty.
std::string maskFile(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // "option password ..." or "list password ...", in any spelling.
        size_t p = line.find_first_not_of(" \t");
        if (p != std::string::npos) {
            std::istringstream words(line.substr(p));
            std::string kind, name;
            words >> kind >> name;
            // The indentation, the keyword and the name as spelled are kept and the rest of the
            // line is dropped: "  option Password 'abc'" becomes "  option Password ''".
            if ((kind == "option" || kind == "list") && isSecretName(name)) line = line.substr(0, p) + kind + " " + name + " ''";
        }
        out += line + "\n";
    }
    // The loop ends every line with a newline, also a last one that had none. Taking that one off
    // again keeps "a\nb" from turning into "a\nb\n".
    if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
    return out;
}

// Joins the names of the known bits with "|", so add and modify together give "ADD|MODIFY". Bits
// without a name here show only when no known bit is set, as the plain number; 0 gives "0".
std::string opName(uint32_t oper)
{
    std::string s;
    auto add = [&](const char* n) { s += (s.empty() ? "" : "|") + std::string(n); };
    if (oper & VARN_OBJ_ADD) add("ADD");
    if (oper & VARN_OBJ_DELETE) add("DELETE");
    if (oper & VARN_OBJ_MODIFY) add("MODIFY");
    if (oper & VARN_OBJ_FETCH) add("FETCH");
    if (oper & VARN_OBJ_ACTIVATE) add("ACTIVATE");
    if (s.empty()) s = std::to_string(oper);
    return s;
}

json listJson(ObjList* list)
{
    json arr = json::array();
    // A head whose link was never set up has a null pxNext and counts as an empty list.
    if (list == nullptr || list->xLink.pxNext == nullptr) return arr;
    // The list is circular through the link inside the head, so the walk ends on coming back to
    // that link. The head itself is not an object of the list; the parameters hang on xParamAnchor
    // in the same way.
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        json params = json::array();
        for (VarnLink* pl = o->xParamAnchor.pxNext; pl != &o->xParamAnchor; pl = pl->pxNext) {
            ParamList* p = VARN_PARAM_OF(pl);
            params.push_back({{"name", p->sParamName},
                              {"id", p->unParamId},
                              {"flags", p->unParamFlags},
                              {"value", isSecretName(p->sParamName) ? "" : p->sParamValue}});
        }
        arr.push_back({{"name", o->sObjName},
                       {"oper", opName(o->unObjOper)},
                       {"objId", o->unObjId},
                       {"sid", o->unSid},
                       {"flags", o->unObjFlags},
                       {"params", params}});
    }
    return arr;
}

// A numeric "ops" wins over the named "op" and can carry any combination of bits. An unknown name
// returns 0 and fills err; success leaves err untouched, so the caller must pass it in empty.
uint32_t opsOf(const json& step, std::string& err)
{
    if (step.contains("ops")) return step["ops"].get<uint32_t>();
    std::string op = step.value("op", "");
    if (op == "INIT") return SL_OP_INIT;
    if (op == "UNINIT") return SL_OP_UNINIT;
    if (op == "GET") return SL_OP_GET;
    if (op == "MODIFY") return SL_OP_MODIFY;
    // Activation is sent together with the modify bit, not alone.
    if (op == "ACTIVATE") return SL_OP_MODIFY | SL_OP_ACTIVATE;
    if (op == "NOTIFY") return SL_OP_NOTIFY;
    err = "unknown op '" + op + "'";
    return 0;
}

// A number is taken as the bits themselves. A missing or unknown name falls back to modify without
// an error.
uint32_t operOf(const json& o)
{
    // Numbers have to be handled first, because value() with a text default throws when the stored
    // value is a number.
    if (o.contains("oper") && o["oper"].is_number()) return o["oper"].get<uint32_t>();
    std::string s = o.value("oper", "MODIFY");
    if (s == "ADD") return VARN_OBJ_ADD;
    if (s == "DELETE") return VARN_OBJ_DELETE;
    if (s == "FETCH") return VARN_OBJ_FETCH;
    return VARN_OBJ_MODIFY;
}

// Accepts [["a","1"],["b","2"]], which keeps order and duplicates, or {"a":"1","b":"2"}, which
// comes out sorted by key with each key once. Values must be JSON strings; another type throws.
// Anything that is neither array nor object gives no pairs.
std::vector<std::pair<std::string, std::string>> pairsOf(const json& p)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (p.is_array()) {
        for (const auto& e : p) out.emplace_back(e.at(0).get<std::string>(), e.at(1).get<std::string>());
    } else if (p.is_object()) {
        for (auto it = p.begin(); it != p.end(); ++it) out.emplace_back(it.key(), it.value().get<std::string>());
    }
    return out;
}

// Reads journal lines from index seen until the journal returns null. The caller's seen moves
// along, so after three lines starting from 0 it is 3 and the next call returns only newer lines.
template <typename F>
json journalSince(F journal, size_t& seen)
{
    json out = json::array();
    for (const char* line; (line = journal(seen)) != nullptr; seen++) out.push_back(line);
    return out;
}

}  // namespace

// Returns "" when the folder cannot be made. An empty TMPDIR counts as unset.
std::string makeTempRoot()
{
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/pravex-sim-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return "";
    return buf.data();
}

// Parameters with an empty value and secret ones are left out, but their object is still listed,
// if need be with empty params.
json databaseJson(const Host& host)
{
    json out = json::array();
    for (const DbObject& o : host.db) {
        json params = json::object();
        for (const DbParam& p : o.params) {
            if (p.value.empty() || isSecretName(p.name)) continue;
            // A parameter without a name is keyed by its id, such as "#7" for id 7.
            params[p.name.empty() ? "#" + std::to_string(p.id) : p.name] = p.value;
        }
        out.push_back({{"path", o.path}, {"params", params}});
    }
    return out;
}

json readTree(const std::string& root)
{
    // Starting from an object makes an empty root give {} rather than null.
    json out = json::object();
    walk(root, "", out);
    return out;
}

// Returns "" on success, or the first error, leaving what was loaded before it in place. The host
// needs its schema and root set already.
std::string loadFixture(Host& host, const json& scenario)
{
    if (scenario.contains("files"))
        for (auto it = scenario["files"].begin(); it != scenario["files"].end(); ++it) {
            std::string err = writeFile(host.root, it.key(), it.value().get<std::string>());
            if (!err.empty()) return err;
        }
    if (scenario.contains("database"))
        for (const auto& o : scenario["database"]) {
            std::string err;
            DbObject* obj = addObject(host, o.at("path").get<std::string>(), err);
            if (obj == nullptr) return err;
            std::string path = obj->path;
            for (const auto& pr : pairsOf(o.value("params", json::object()))) {
                // The object is looked up again by its stored path for each parameter, so no
                // pointer to it is kept across setParam.
                obj = findObject(host, path);
                if (!setParam(host, *obj, pr.first, pr.second, err)) return err;
            }
        }
    return "";
}

// A failed setup returns an object holding only "error". A step that cannot be built ends the run,
// but the earlier steps and the files are still reported beside the error. Exceptions from
// malformed JSON pass through to the caller.
json runScenario(const json& scenario, const ScenarioOptions& options)
{
    json t = json::object();
    Host host;
    std::string err;
    if (!loadSchema(host.schema, err)) return {{"error", err}};
    host.root = options.root.empty() ? makeTempRoot() : options.root;
    // Like any gateway, the root has its configuration folder.
    if (host.root.empty() || !mkdirs(host.root + "/etc/config")) return {{"error", "cannot create root folder"}};
    // Set before the library is loaded, so that the library finds the root whenever it first reads
    // the variable.
    setenv("QUORVEL_SYSROOT", host.root.c_str(), 1);
    t["root"] = host.root;

    // Both stubs are reset before they are configured, so nothing carries over from an earlier run
    // in the same process. The journal positions further down start at 0 and rely on this.
    mirel_stub_reset();
    dolv_stub_reset();
    const json platform = scenario.value("platform", json::object());
    if (mirel_stub_configure(platform.dump().c_str()) != 0) return {{"error", "platform: mirel settings refused"}};
    if (dolv_stub_configure(platform.dump().c_str()) != 0) return {{"error", "platform: dolv settings refused"}};
    host.logProfile = platform.value("logProfile", 0u);
    host.notifyResult = platform.value("notifyResult", 0);

    // However the run ends (also by a malformed scenario throwing), the host lets go of the
    // library and stops being the current one.
    struct Session {
        // The host is declared before the session, so it is destroyed after it and this reference
        // stays valid in the destructor.
        Host& h;
        ~Session()
        {
            // Unloading comes first, while the host is still current, so that a slot called during
            // it would still find its host.
            unloadLibrary(h);
            setCurrent(nullptr);
        }
    } session{host};
    // The slots work on the current host, so it has to be set before the library is loaded.
    setCurrent(&host);
    err = loadFixture(host, scenario);
    if (!err.empty()) return {{"error", err}};
    err = loadLibrary(host, options.library);
    if (!err.empty()) return {{"error", err}};

    size_t mirelSeen = 0, dolvSeen = 0;
    json steps = json::array();
    int n = 0;
    for (const auto& step : scenario.value("steps", json::array())) {
        n++;
        json st = json::object();
        uint32_t ops = opsOf(step, err);
        if (!err.empty()) {
            t["error"] = "step " + std::to_string(n) + ": " + err;
            break;
        }
        std::vector<RequestObject> objs;
        for (const auto& o : step.value("objects", json::array()))
            objs.push_back({o.at("name").get<std::string>(), operOf(o), pairsOf(o.value("params", json::array()))});
        const std::vector<std::pair<std::string, std::string>> notifyParams =
            pairsOf(step.value("params", json::array()));
        // Taken before the request is built, so that the lists made for this step are part of the
        // balance.
        long liveBefore = varn_liveBlocks();
        SlData sd{};
        sd.unSlId = step.value("slId", 1);
        sd.unOps = ops;
        sd.unCaller = step.value("caller", SL_CALLER_PRAVEX);
        sd.unNotifyId = step.value("id", 0u);
        sd.pxObjList = buildObjList(host, objs, err);
        if (sd.pxObjList == nullptr) {
            t["error"] = "step " + std::to_string(n) + ": " + err;
            break;
        }
        // The library may put a reply list of its own in pxObjList. The request pointer is kept so
        // that both lists can be released afterwards.
        ObjList* request = sd.pxObjList;
        sd.pxNotifyParams = buildParamList(notifyParams);
        // The host's records only grow during a step, so their sizes now mark where this step's
        // entries begin.
        size_t notesBefore = host.notifications.size(), commitsBefore = host.uciCommits.size();
        size_t traceBefore = host.uciTrace.size(), readsBefore = host.dbReads.size();
        const std::map<int, unsigned long> callsBefore = host.slotCalls;

        host.entry(&host.table, &sd);

        st["step"] = n;
        st["op"] = step.value("op", "");
        st["ops"] = ops;
        st["result"] = sd.nResult;
        // How often the step called each slot: its reads (5, 0), notifications (1), log profiles (4),
        // UCI operations (11 to 14, 17) and commits (16).
        json calls = json::object();
        for (const auto& c : host.slotCalls) {
            auto before = callsBefore.find(c.first);
            // A slot not called before this step starts from 0; 5 calls now against 3 before give
            // 2. This n hides the step number within the loop.
            const unsigned long n = c.second - (before == callsBefore.end() ? 0 : before->second);
            if (n != 0) calls[std::to_string(c.first)] = n;
        }
        st["hostCalls"] = calls;
        // Each database read of the step: its groups, "path mode" and the pairs it filters by.
        st["dbReads"] = json(std::vector<std::string>(host.dbReads.begin() + static_cast<long>(readsBefore),
                                                      host.dbReads.end()));
        st["reply"] = listJson(sd.pxObjList);
        json notes = json::array();
        for (size_t i = notesBefore; i < host.notifications.size(); i++) {
            json params = json::array();
            for (const auto& p : host.notifications[i].params)
                params.push_back({p.first, isSecretName(p.first) ? "" : p.second});
            notes.push_back({{"id", host.notifications[i].id}, {"params", params}});
        }
        st["notifications"] = notes;
        st["commands"] = journalSince(mirel_stub_journal, mirelSeen);
        st["functional"] = journalSince(dolv_stub_journal, dolvSeen);
        json commits = json::array();
        for (size_t i = commitsBefore; i < host.uciCommits.size(); i++)
            commits.push_back({{"package", host.uciCommits[i].package},
                               {"result", host.uciCommits[i].result},
                               {"entries", host.uciCommits[i].lines}});
        st["uciCommits"] = commits;
        st["uciTrace"] = json(std::vector<std::string>(host.uciTrace.begin() + static_cast<long>(traceBefore),
                                                       host.uciTrace.end()));
        // A negative result leaves the database as it was. Otherwise the list is applied, which is
        // the request itself when the library did not replace it. This must come before the lists
        // are released below.
        st["database"] = sd.nResult >= 0 ? json(applyReply(host, sd.pxObjList)) : json::array();

        // Without the comparison, a request that the library left in place would be released
        // twice.
        if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
        varn_delObj(request, 4, 3);
        varn_delParam(sd.pxNotifyParams, 4);
        // Measured after all three releases, so 0 means that the step gave back as many blocks as
        // it took.
        st["leakedBlocks"] = varn_liveBlocks() - liveBefore;
        if (!host.unexpectedSlots.empty()) st["unexpectedSlots"] = host.unexpectedSlots;
        // Cleared so that the next step reports only its own entries. Those recorded while the
        // library was loading appear with the first step.
        host.unexpectedSlots.clear();
        steps.push_back(st);
    }
    t["steps"] = steps;
    json files = readTree(host.root);
    // The UCI module's lock files say nothing about the run.
    for (auto it = files.begin(); it != files.end();) {
        // rfind with position 0 is a prefix test. erase returns the following entry, so the
        // iterator advances only in the other branch.
        if (it.key().rfind("tmp/.uci/.", 0) == 0)
            it = files.erase(it);
        else
            ++it;
    }
    // Masking happens in place before files is copied, so "files" and "state" both carry the
    // masked text.
    for (auto it = files.begin(); it != files.end(); ++it) it.value() = maskFile(it.value().get<std::string>());
    t["files"] = files;
    if (options.withState) t["state"] = {{"files", files}, {"database", databaseJson(host)}};
    return t;
}

// Expects the layout runScenario builds. Within a step only "hostCalls" and "unexpectedSlots" may
// be missing; the other keys are read from a const object with [], which has no defined result for
// an absent key. A transcript holding only "error" gives a single line.
std::string transcriptText(const json& t)
{
    std::ostringstream out;
    if (t.contains("error")) out << "scenario error: " << t["error"].get<std::string>() << "\n";
    for (const auto& st : t.value("steps", json::array())) {
        char ops[16];
        snprintf(ops, sizeof ops, "0x%x", st["ops"].get<uint32_t>());
        out << "== step " << st["step"].get<int>() << ": " << st["op"].get<std::string>() << " (ops " << ops
            << ") result " << st["result"].get<int>() << "\n";
        if (st.contains("hostCalls")) {
            // In slot order; the JSON object keeps its keys as text.
            std::map<int, unsigned long> calls;
            for (auto it = st["hostCalls"].begin(); it != st["hostCalls"].end(); ++it)
                calls[std::stoi(it.key())] = it.value().get<unsigned long>();
            out << "  host calls:";
            const char* sep = " ";
            for (const auto& c : calls) {
                out << sep << "slot " << c.first << ": " << c.second;
                sep = ", ";
            }
            out << (calls.empty() ? " none\n" : "\n");
        }
        // An empty list prints nothing, not even its title.
        auto section = [&](const char* title, const json& arr) {
            if (arr.empty()) return;
            out << "  " << title << ":\n";
            for (const auto& e : arr) out << "    " << e.get<std::string>() << "\n";
        };
        if (!st["reply"].empty()) {
            out << "  reply:\n";
            for (const auto& o : st["reply"]) {
                out << "    " << o["name"].get<std::string>() << " " << o["oper"].get<std::string>()
                    << " objId=" << o["objId"].get<int>() << " flags=" << o["flags"].get<uint32_t>() << "\n";
                for (const auto& p : o["params"])
                    out << "      " << p["name"].get<std::string>() << " [" << p["id"].get<int>() << "] = \""
                        << p["value"].get<std::string>() << "\"" << (p["flags"].get<uint32_t>() ? " flags=" + std::to_string(p["flags"].get<uint32_t>()) : "") << "\n";
            }
        }
        if (!st["notifications"].empty()) {
            out << "  notifications:\n";
            for (const auto& nt : st["notifications"]) {
                out << "    " << nt["id"].get<uint32_t>();
                for (const auto& p : nt["params"])
                    out << " " << p.at(0).get<std::string>() << "=\"" << p.at(1).get<std::string>() << "\"";
                out << "\n";
            }
        }
        section("commands", st["commands"]);
        section("functional API", st["functional"]);
        if (!st["uciCommits"].empty()) {
            out << "  uci commits:\n";
            for (const auto& c : st["uciCommits"]) {
                out << "    " << c["package"].get<std::string>() << " (result " << c["result"].get<int>() << ")\n";
                for (const auto& e : c["entries"]) out << "      " << e.get<std::string>() << "\n";
            }
        }
        section("database", st["database"]);
        // The balance is signed, so a step that released more blocks than it took is printed too,
        // with a negative number.
        if (st["leakedBlocks"].get<long>() != 0) out << "  LEAKED BLOCKS: " << st["leakedBlocks"].get<long>() << "\n";
        if (st.contains("unexpectedSlots")) section("UNEXPECTED HOST SLOTS", st["unexpectedSlots"]);
    }
    if (t.contains("files")) {
        out << "== files under the root\n";
        for (auto it = t["files"].begin(); it != t["files"].end(); ++it) {
            out << "--- " << it.key() << "\n" << it.value().get<std::string>();
            const std::string& v = it.value().get_ref<const std::string&>();
            // Text without a final newline gets one here, so the next "---" header starts on its
            // own line.
            if (!v.empty() && v.back() != '\n') out << "\n";
        }
    }
    return out.str();
}

}  // namespace pravex
