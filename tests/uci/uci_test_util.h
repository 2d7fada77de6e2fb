// Helpers of the UCI tests: a private root folder, file access, a model dump and log capture.
#ifndef QV_UCI_TEST_UTIL_H
#define QV_UCI_TEST_UTIL_H

#include <string>
#include <vector>

#include "qvuci.h"

namespace uci_test {

// A temporary root with etc/config, named by QUORVEL_SYSROOT while it lives; below base when one
// is given, else below TMPDIR or /tmp.
struct TempRoot {
    explicit TempRoot(const std::string& base = "");
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    std::string path;
    std::string config(const std::string& pkg) const { return path + "/etc/config/" + pkg; }
    void write(const std::string& rel, const std::string& content) const;
    std::string read(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    std::vector<std::string> list(const std::string& relDir) const;  // names, sorted
    qvuci::Store store() const { return qvuci::Store::forRoot(path); }
};

// A folder in memory for roots of tests that sync many files (/dev/shm), or "" when there is none.
std::string memoryBase();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// The model as compact JSON: [{"type":..,"name":..,"options":{"o":"v","l":["a","b"]}}].
std::string dump(const qvuci::Package& pkg);

// Catches the library's syslog lines at level 7 for its lifetime.
struct LogCapture {
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const;
    bool contains(const std::string& piece) const;
    std::string all() const;
};

}  // namespace uci_test

#endif
