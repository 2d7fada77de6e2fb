#include "log_check.h"

#include <elf.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <set>

#include "elf_symbols.h"

namespace qvtest {

namespace {

// Named steps whose lines carry the step's name although no function has it.
const char* const kSteps[] = {"sl_network_init", "sl_network_uninit", "sl_network_modify"};

// The source folders whose functions' messages are held to the line-end rules below. Messages of
// functions elsewhere have their names checked only.
const char* const kRuledFolders[] = {"frame", "ucihelper", "common", "config", "init"};

// Functions whose messages are written without a line end: each runs on into the next message.
const char* const kRunOnFunctions[] = {
    "sl_initConn", "sl_initIpConfig", "sl_initPPPConfig", "sl_bringIPConn", "sl_bringPPPConn",
    "sl_getConfigStatic", "sl_getConfigStaticDns", "sl_getConfigIPv6Static", "sl_getConfigDhcpV6",
    "sl_getConfigDhcp", "sl_getConfigPPPoE", "sl_getConfigPPPoA", "sl_getConfigATM", "sl_setConfigStatic",
    "sl_setConfigDhcp", "sl_setConfigAuto", "sl_setConfigDhcpV6", "sl_setConfigPPPoE", "sl_setConfigPPPoA",
    "sl_setConfigBridgedAdd", "sl_setConfigBridgedInit", "sl_setStaticRoute", "sl_setStaticIPv6Route",
    "sl_delStaticRoute", "sl_configureStaticRouting", "sl_configureStaticIPv6Routing", "sl_checkDuplicateRoute",
    "sl_getGatewayIp", "sl_getGatewayIPv6IP", "sl_getConfigGwIp", "sl_getConfigGwIpv6IP", "sl_getConfigMTU",
    "sl_getCurMTU", "sl_verifyCreateATMIface", "sl_initATMInterfaces", "sl_createATMInterfaces",
    "sl_removeATMInterfaces", "sl_setConfigATMPVC", "sl_delConfigATMPVC", "sl_validateATMQoSParams",
    "sl_createWANIface", "sl_addRemVLANInterface", "sl_handleVLANAddRemEvent", "sl_addWAN", "sl_createDefConn",
    "sl_getDefWANMode", "sl_getLastWANByMode", "sl_delWAN", "sl_addLAN", "sl_initStaticRoutes",
    "sl_initStaticIPv6Routes",
};

// Messages that end their line whoever writes them: a failed format or copy, the steps of a
// deletion or commit, the name checks and the configuration list written on a caller's behalf.
const char* const kLineEndTexts[] = {
    "Error[*] : *",      "UCI DEL: *", "UCI DEL Failed: *", "UCI COMMIT: *", "Invalid interface name [*",
    "Invalid UCI section name [*",
};
// The same for the functions of the ruled folders only: elsewhere the text is the handler's own.
const char* const kRuledLineEndTexts[] = {"VARN_CREATE_CONFIG Failed."};

struct FuncText {
    const char* func;
    const char* text;  // '*' stands for any run of characters; the line end is not part of it
};

// Messages of run-on functions that end their line all the same: the library's own.
const FuncText kOwnLineEnds[] = {
    {"sl_initIpConfig", "No IP interface for connection *"},
    {"sl_initPPPConfig", "No IP interface for connection *"},
    {"sl_bringIPConn", "Member list of bridge *"},
    {"sl_bringPPPConn", "Member list of bridge *"},
    {"sl_bringIPConn", "IPv4 address * not written: *"},
    {"sl_getConfigStaticDns", "DNS IP:* ignored, *"},
    {"sl_configureStaticRouting", "Interface Name:|*| IP Interface Name:|*|"},
    {"sl_configureStaticIPv6Routing", "Interface Name:|*| IP Interface Name:|*|"},
    {"sl_setStaticRoute", "uci_section:|*| ifname:|*| target:|*| netmask:|*| gateway:|*|"},
    {"sl_setConfigPPPoE", "uci_section:|*| username:|*|"},
    {"sl_setConfigPPPoA", "uci_section:|*| username:|*|"},
    {"sl_verifyCreateATMIface", "Improper value of ATM QoS *"},
    {"sl_getCurMTU", "Invalid interface name |*"},
};

// Messages written without a line end by functions whose other messages end theirs.
const FuncText kRunOnTexts[] = {
    {"sl_handleNetworkInit", "Spwaning Error :[*"},
    {"sl_handleNetworkInit", "Command Failed :[Cmd:*"},
    {"sl_handleNetworkInit", "VARN_CREATE_OBJ() Failed"},
    {"sl_isMACVLANBased", "Error Opening /proc/modules"},
    {"sl_isMACVLANBased", "VARN_OBJECT_SET failed for *"},
    {"sl_sendIfaceDeleteNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendAddRemMACClonePCERule", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendDefWANChangeNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendDefWANChangeNotification", "VARN_CREATE_OBJ() Failed"},
    {"sl_sendVLANAddRemNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendBridgeModNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendConnModNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendConnDownNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendConnDownNotification", "VARN_CREATE_OBJ() Failed"},
    {"sl_sendConnDownNotification", "ConnName:*"},
    {"sl_sendConnUpNotification", "VARN_CREATE_PARAM() Failed"},
    {"sl_sendConnUpNotification", "VARN_CREATE_OBJ() Failed"},
    {"sl_sendConnUpNotification", "sMappingObjName:*"},
};

bool globMatch(const char* p, const char* s)
{
    if (*p == '\0') return *s == '\0';
    if (*p == '*') return globMatch(p + 1, s) || (*s != '\0' && globMatch(p, s + 1));
    return *s == *p && globMatch(p + 1, s + 1);
}

bool listed(const FuncText* rules, size_t n, const std::string& func, const std::string& text)
{
    for (size_t i = 0; i < n; i++)
        if (func == rules[i].func && globMatch(rules[i].text, text.c_str())) return true;
    return false;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The functions the library defines with C linkage for the linker, from its static archive, each
// with whether its source file lies in one of the ruled folders.
struct LibraryNames {
    std::map<std::string, bool> names;
    std::string error;

    LibraryNames()
    {
        std::vector<ElfSymbol> syms;
        if (!readElfSymbols(QV_STATIC_LIBRARY_PATH, SymbolTable::kFull, syms, error)) return;
        std::map<std::string, bool> ruledMember;
        for (const ElfSymbol& s : syms) {
            // Functions only, and of those only the C ones: a mangled name is a C++ function, a
            // helper, lambda or member, never a prefix.
            if (!s.defined || s.type != STT_FUNC || s.name.compare(0, 2, "_Z") == 0) continue;
            auto m = ruledMember.find(s.member);
            if (m == ruledMember.end()) {
                // "sl_atm.cpp.o" comes from src/<folder>/sl_atm.cpp
                std::string source = s.member.size() > 2 ? s.member.substr(0, s.member.size() - 2) : s.member;
                bool ruled = false;
                for (const char* folder : kRuledFolders)
                    ruled = ruled || fileExists(std::string(QV_SOURCE_DIR) + "/src/" + folder + "/" + source);
                m = ruledMember.emplace(s.member, ruled).first;
            }
            names[s.name] = m->second;
        }
        if (names.empty()) error = "no function in " + std::string(QV_STATIC_LIBRARY_PATH);
    }
};

const LibraryNames& libraryNames()
{
    static const LibraryNames names;
    return names;
}

const std::regex& prefixPattern()
{
    static const std::regex re("\x1b\\[[0-9;]*m<[^>\n]*> \\[(CRITICAL|ERROR|INFO|DEBUG)\\] ");
    return re;
}

ConsoleMessage parseMessage(const std::string& raw, const std::string& level, size_t bodyAt)
{
    ConsoleMessage m;
    m.raw = raw;
    m.level = level;
    std::string body = raw.substr(bodyAt);
    const std::string reset = "\x1b[0m";
    if (body.size() >= reset.size() && body.compare(body.size() - reset.size(), reset.size(), reset) == 0)
        body.resize(body.size() - reset.size());
    static const std::regex prefix("^libquorvel\\{([^,{}]*), -?[0-9]+\\}:");
    std::smatch sm;
    if (std::regex_search(body, sm, prefix)) {
        m.func = sm[1];
        m.text = body.substr(sm[0].length());
    } else {
        m.text = body;
    }
    return m;
}

std::string shown(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

bool isLibraryName(const std::string& name)
{
    for (const char* step : kSteps)
        if (name == step) return true;
    return libraryNames().names.count(name) != 0;
}

void splitConsole(const std::string& out, std::vector<ConsoleMessage>& messages, std::string* other)
{
    const std::regex& re = prefixPattern();
    auto begin = std::sregex_iterator(out.begin(), out.end(), re);
    std::vector<std::pair<size_t, std::smatch>> starts;
    for (auto it = begin; it != std::sregex_iterator(); ++it) starts.emplace_back(it->position(), *it);
    size_t done = 0;
    for (size_t i = 0; i < starts.size(); i++) {
        size_t at = starts[i].first;
        if (other != nullptr) *other += out.substr(done, at - done);
        size_t end = i + 1 < starts.size() ? starts[i + 1].first : out.size();
        // A message ends with its colour reset; anything printed after it is not the library's.
        const std::smatch& sm = starts[i].second;
        const size_t bodyAt = static_cast<size_t>(sm.length());
        size_t reset = end > at + bodyAt ? out.rfind("\x1b[0m", end - 1) : std::string::npos;
        if (reset == std::string::npos || reset < at + bodyAt)
            reset = end;
        else
            reset += 4;
        messages.push_back(parseMessage(out.substr(at, reset - at), sm[1], bodyAt));
        if (other != nullptr) *other += out.substr(reset, end - reset);
        done = end;
    }
    if (other != nullptr && done < out.size()) *other += out.substr(done);
}

std::vector<std::string> checkMessages(const std::vector<ConsoleMessage>& messages)
{
    std::vector<std::string> problems;
    const LibraryNames& names = libraryNames();
    if (!names.error.empty()) {
        problems.push_back("the library's names cannot be read: " + names.error);
        return problems;
    }
    for (const ConsoleMessage& m : messages) {
        const std::string quoted = m.level + " \"" + shown(m.text) + "\"";
        if (m.func.empty()) {
            problems.push_back(quoted + ": no libquorvel{function, line}: prefix");
            continue;
        }
        if (!isLibraryName(m.func)) {
            problems.push_back(quoted + ": its prefix names " + m.func + ", which is no function of the library");
            continue;
        }
        const bool ends = !m.text.empty() && m.text.back() == '\n';
        const std::string text = ends ? m.text.substr(0, m.text.size() - 1) : m.text;
        bool expect;
        bool generic = false;
        for (const char* t : kLineEndTexts) generic = generic || globMatch(t, text.c_str());
        bool runOn = false;
        for (const char* f : kRunOnFunctions) runOn = runOn || m.func == f;
        auto fn = names.names.find(m.func);
        const bool ruled = fn == names.names.end() ? true : fn->second;  // the named steps are ruled
        if (ruled)
            for (const char* t : kRuledLineEndTexts) generic = generic || globMatch(t, text.c_str());
        if (generic)
            expect = true;
        else if (runOn)
            expect = listed(kOwnLineEnds, sizeof kOwnLineEnds / sizeof kOwnLineEnds[0], m.func, text);
        else if (ruled)
            expect = !listed(kRunOnTexts, sizeof kRunOnTexts / sizeof kRunOnTexts[0], m.func, text);
        else
            continue;
        if (expect && !ends)
            problems.push_back(m.func + ": " + quoted +
                               " lacks its line end: the next message runs on in its console line");
        // A message of the library's own that ends its line among messages that run on, or the
        // other way round, is named in the tables above.
        if (!expect && ends)
            problems.push_back(m.func + ": " + quoted + " ends its line, which its text does not" +
                               (runOn ? " (the library's own line ends are listed in log_check.cpp)" : ""));
    }
    return problems;
}

void ConsoleTap::start()
{
    if (tap_ != nullptr) return;
    fflush(stdout);
    cookie_io_functions_t io{};
    io.write = &ConsoleTap::write;
    tap_ = fopencookie(this, "w", io);
    if (tap_ == nullptr) return;
    // One library message reaches the tap in one write: the printer flushes after each.
    setvbuf(tap_, nullptr, _IOFBF, 1 << 16);
    saved_ = stdout;
    stdout = tap_;
}

void ConsoleTap::stop()
{
    if (tap_ == nullptr) return;
    fflush(tap_);
    stdout = saved_;
    fclose(tap_);
    tap_ = nullptr;
}

ssize_t ConsoleTap::write(void* cookie, const char* data, size_t size)
{
    auto* self = static_cast<ConsoleTap*>(cookie);
    std::string chunk(data, size);
    std::string other;
    splitConsole(chunk, self->messages_, &other);
    const bool pass = self->passThrough_ != nullptr && *self->passThrough_;
    auto out = [](const std::string& s) {
        for (size_t done = 0; done < s.size();) {
            ssize_t n = ::write(1, s.data() + done, s.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    };
    out(pass ? chunk : other);
    return static_cast<ssize_t>(size);
}

}  // namespace qvtest
