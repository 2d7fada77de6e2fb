/*
 * Gives tests a throwaway system root, plain file access, a JSON text of a parsed package and a
 * capture of log output. TempRoot points QUORVEL_SYSROOT at its tree for as long as it lives.
 * LogCapture installs sink, which fills g_lines, and its queries read from there. The variable and
 * g_lines belong to the whole process and have no lock, so keep one of each object alive at a
 * time.
 */
#include "uci_test_util.h"

#include <dirent.h>
#include <ftw.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "sl_log.h"

namespace uci_test {

namespace {

// A nonzero result stops the nftw walk, so the first entry that cannot be removed ends the
// cleanup.
int removeEntry(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }

// Global because the log callback gets no context pointer.
std::vector<std::string> g_lines;

void sink(int, const char* fmt, va_list ap)
{
    // Longer messages are cut to 2047 characters.
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    g_lines.emplace_back(buf);
}

}  // namespace

TempRoot::TempRoot(const std::string& base)
{
    const char* tmp = getenv("TMPDIR");
    const std::string dir = !base.empty() ? base : tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string tmpl = dir + "/qvuci.XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = buf.data();
    mkdir((path + "/etc").c_str(), 0755);
    mkdir((path + "/etc/config").c_str(), 0755);
    setenv("QUORVEL_SYSROOT", path.c_str(), 1);
}

TempRoot::~TempRoot()
{
    unsetenv("QUORVEL_SYSROOT");
    // FTW_DEPTH visits the contents before their directory, which must be empty to be removed.
    // FTW_PHYS keeps the walk from following links out of the tree.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempRoot::write(const std::string& rel, const std::string& content) const { writeFile(path + "/" + rel, content); }
std::string TempRoot::read(const std::string& rel) const { return readFile(path + "/" + rel); }

bool TempRoot::exists(const std::string& rel) const
{
    struct stat sb {};
    return stat((path + "/" + rel).c_str(), &sb) == 0;
}

std::vector<std::string> TempRoot::list(const std::string& relDir) const
{
    std::vector<std::string> out;
    DIR* d = opendir((path + "/" + relDir).c_str());
    if (d == nullptr) return out;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order, so sorting makes comparisons stable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string memoryBase()
{
    struct stat sb {};
    if (stat("/dev/shm", &sb) == 0 && S_ISDIR(sb.st_mode) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    // Passed to TempRoot, the empty string selects TMPDIR or /tmp.
    return "";
}

// A missing file reads as empty; use exists to tell them apart.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string dump(const qvuci::Package& pkg)
{
    // The ordered type keeps the model's order, where plain json would sort the keys.
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& s : pkg.sections) {
        nlohmann::ordered_json opts = nlohmann::ordered_json::object();
        for (const auto& o : s.options) {
            if (o.isList)
                opts[o.name] = o.values;
            else
                opts[o.name] = o.values.empty() ? std::string("<none>") : o.values[0];
        }
        nlohmann::ordered_json sj;
        sj["type"] = s.type;
        sj["name"] = s.name;
        sj["options"] = opts;
        j.push_back(sj);
    }
    return j.dump();
}

LogCapture::LogCapture()
{
    g_lines.clear();
    sl_logSetSeams(nullptr, nullptr, sink);
    unlibquorvelLogLevel = 7;
    unlibquorvelLogType = 1;
}

LogCapture::~LogCapture()
{
    sl_logSetSeams(nullptr, nullptr, nullptr);
    unlibquorvelLogLevel = 1;
    unlibquorvelLogType = 1;
    g_lines.clear();
}

const std::vector<std::string>& LogCapture::lines() const { return g_lines; }

// The piece must lie within one line: with "ab" and "cd" captured, "bc" is not found, though all()
// returns "abcd".
bool LogCapture::contains(const std::string& piece) const
{
    return std::any_of(g_lines.begin(), g_lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; });
}

std::string LogCapture::all() const
{
    std::string s;
    for (const auto& l : g_lines) s += l;
    return s;
}

}  // namespace uci_test
