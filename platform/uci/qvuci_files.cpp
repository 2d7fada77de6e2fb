// Package files, the pending folder, locking and the atomic commit.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qvuci.h"
#include "qvuci_fault.h"

namespace qvuci {

namespace {

bool sysFail(Error& err, const std::string& what, int e)
{
    err = {0, what + ": " + std::strerror(e)};
    return false;
}

// Reads a regular file whole; false with errnoOut set when it cannot.
bool readFile(const std::string& path, std::string& out, int& errnoOut)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errnoOut = errno;
        return false;
    }
    struct stat sb {};
    if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        errnoOut = S_ISDIR(sb.st_mode) ? EISDIR : EINVAL;
        close(fd);
        return false;
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            errnoOut = errno;
            close(fd);
            return false;
        }
        if (r == 0) break;
        data.append(buf, static_cast<size_t>(r));
    }
    close(fd);
    out = std::move(data);
    return true;
}

// One step of the file layer: false with errno set when it fails (or the test seam fails it).
template <typename Call>
bool step(fault::Step s, Call call)
{
    if (int e = fault::hit(s)) {
        errno = e;
        return false;
    }
    return call();
}

bool writeAll(int fd, std::string_view data)
{
    if (int e = fault::hit(fault::Write)) {  // a full disk: half of it made it
        const ssize_t half = write(fd, data.data(), data.size() / 2);
        (void)half;
        errno = e;
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t w = write(fd, data.data() + done, data.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool makeDirs(const std::string& path, mode_t mode, Error& err)
{
    if (path.empty()) return true;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty()) continue;
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return sysFail(err, "cannot create " + part, errno);
    }
    return true;
}

// Flushes a folder, so that a rename in it is on disk.
bool syncFolder(const std::string& dir)
{
    return step(fault::DirSync, [&] {
        int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) return false;
        bool ok = fsync(dfd) == 0;
        int e = errno;
        close(dfd);
        errno = e;
        return ok;
    });
}

bool removeFile(const std::string& path)
{
    return step(fault::Remove, [&] { return unlink(path.c_str()) == 0 || errno == ENOENT; });
}

struct AtomicWrite {
    mode_t newMode = 0644;   // of a file made afresh; a file replaced keeps its own
    bool syncFolder = true;  // the rename is on disk before the call returns
    bool replaced = false;   // set once the file holds the new content
};

// Writes content to dir/name through a temporary file in dir, flushed and renamed over the old
// file. A failure before the rename leaves the old file and no temporary one.
bool writeAtomic(const std::string& dir, const std::string& name, std::string_view content, AtomicWrite& how,
                 Error& err)
{
    const std::string finalPath = dir + "/" + name;
    std::string tmp = dir + "/." + name + ".XXXXXX";
    int fd = -1;
    if (!step(fault::Create, [&] { return (fd = mkostemp(tmp.data(), O_CLOEXEC)) >= 0; }))
        return sysFail(err, "cannot create a temporary file in " + dir, errno);

    // mkostemp made it 0600.
    mode_t mode = how.newMode;
    struct stat sb {};
    if (stat(finalPath.c_str(), &sb) == 0) mode = sb.st_mode & 07777;

    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, content) && step(fault::Sync, [&] { return fsync(fd) == 0; });
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && !step(fault::Rename, [&] { return rename(tmp.c_str(), finalPath.c_str()) == 0; })) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        return sysFail(err, "cannot write " + finalPath, e);
    }
    how.replaced = true;
    if (how.syncFolder && !syncFolder(dir)) return sysFail(err, "wrote " + finalPath + " but cannot sync " + dir, errno);
    return true;
}

// A commit that replaces a package file while changes of it are pending first records what the
// new file holds. Should it stop after the rename and before the pending changes are dropped, the
// record tells the two cases apart: a file that matches it holds those changes already (they must
// never apply twice), a file that does not never got them (they still wait).
std::string recordName(std::string_view name) { return "." + std::string(name) + ".commit"; }
std::string recordPath(const Store& st, std::string_view name) { return st.pendingDir + "/" + recordName(name); }

// The content's size and 64-bit FNV-1a digest.
std::string recordOf(std::string_view text)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[48];
    snprintf(buf, sizeof buf, "%016llx %zu\n", static_cast<unsigned long long>(h), text.size());
    return buf;
}

// The record an earlier commit left, empty when there is none.
bool readRecord(const Store& st, std::string_view name, std::string& rec, Error& err)
{
    int e = 0;
    if (readFile(recordPath(st, name), rec, e)) return true;
    rec.clear();
    return e == ENOENT || sysFail(err, "cannot read the commit record of " + std::string(name), e);
}

// Under the lock: finishes what a commit that stopped half way left, dropping pending changes that
// are in the file already and the record.
bool settle(const Store& st, std::string_view name, Error& err)
{
    std::string rec;
    if (!readRecord(st, name, rec, err)) return false;
    if (rec.empty()) return true;
    std::string text;
    int e = 0;
    const bool haveFile = readFile(st.packagePath(name), text, e);
    if (!haveFile && e != ENOENT) return sysFail(err, "cannot read " + std::string(name), e);
    if (haveFile && rec == recordOf(text) && !removeFile(st.pendingPath(name)))
        return sysFail(err, "cannot drop the committed changes of " + std::string(name), errno);
    if (!removeFile(recordPath(st, name))) return sysFail(err, "cannot drop the commit record of " + std::string(name), errno);
    return true;
}

// An exclusive lock on one package, held while its file or its pending changes are rewritten.
struct PackageLock {
    int fd = -1;
    PackageLock() = default;
    PackageLock(const PackageLock&) = delete;
    PackageLock& operator=(const PackageLock&) = delete;
    ~PackageLock()
    {
        if (fd >= 0) close(fd);  // closing releases the lock
    }
    // Whoever takes it first finishes a commit that stopped half way.
    bool take(const Store& st, std::string_view name, Error& err)
    {
        if (!makeDirs(st.pendingDir, 0700, err)) return false;
        std::string path = st.pendingDir + "/." + std::string(name) + ".lock";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return sysFail(err, "cannot open the lock of " + std::string(name), errno);
        const bool locked = step(fault::Lock, [&] {
            while (flock(fd, LOCK_EX) != 0)
                if (errno != EINTR) return false;
            return true;
        });
        if (!locked) return sysFail(err, "cannot lock " + std::string(name), errno);
        return settle(st, name, err);
    }
};

bool badName(Error& err)
{
    err = {0, "invalid package name"};
    return false;
}

}  // namespace

Store Store::forRoot(std::string_view root)
{
    std::string r(root);
    while (!r.empty() && r.back() == '/') r.pop_back();
    return Store{r + "/etc/config", r + "/tmp/.uci"};
}

std::string Store::packagePath(std::string_view name) const { return configDir + "/" + std::string(name); }
std::string Store::pendingPath(std::string_view name) const { return pendingDir + "/" + std::string(name); }

LoadStatus load(const Store& st, std::string_view name, Package& out, Error& err, bool withPending)
{
    if (!validPackageName(name)) {
        badName(err);
        return LoadStatus::Failed;
    }
    std::string text;
    int e = 0;
    if (!readFile(st.packagePath(name), text, e)) {
        if (e == ENOENT) {
            err = {0, "no package " + std::string(name)};
            return LoadStatus::Missing;
        }
        sysFail(err, "cannot read " + std::string(name), e);
        return LoadStatus::Failed;
    }
    Package pkg;
    if (!parse(text, name, pkg, err)) return LoadStatus::Failed;
    std::string rec;
    if (withPending && !readRecord(st, name, rec, err)) return LoadStatus::Failed;
    if (withPending && rec != recordOf(text)) {  // else the file holds them already
        std::vector<Change> changes;
        if (!readPending(st, name, changes, err)) return LoadStatus::Failed;
        for (const Change& c : changes) {
            Error ignored;
            applyChange(pkg, c, ignored);  // a change the file no longer fits is dropped, as at commit
        }
    }
    out = std::move(pkg);
    return LoadStatus::Ok;
}

bool listPackages(const Store& st, std::vector<std::string>& out, Error& err)
{
    DIR* d = opendir(st.configDir.c_str());
    if (d == nullptr) return sysFail(err, "cannot read " + st.configDir, errno);
    std::vector<std::string> names;
    while (struct dirent* ent = readdir(d)) {
        std::string name = ent->d_name;
        if (name.empty() || name[0] == '.' || !validPackageName(name)) continue;
        struct stat sb {};
        if (stat(st.packagePath(name).c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) continue;
        names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    out = std::move(names);
    return true;
}

bool readPending(const Store& st, std::string_view name, std::vector<Change>& out, Error& err)
{
    if (!validPackageName(name)) return badName(err);
    std::string text;
    int e = 0;
    if (!readFile(st.pendingPath(name), text, e)) {
        if (e == ENOENT) {
            out.clear();
            return true;
        }
        return sysFail(err, "cannot read the pending changes of " + std::string(name), e);
    }
    if (!parseChanges(text, out, err)) {
        err.message = "pending changes of " + std::string(name) + ": " + err.message;
        return false;
    }
    return true;
}

bool hasPending(const Store& st, std::string_view name)
{
    struct stat sb {};
    return validPackageName(name) && stat(st.pendingPath(name).c_str(), &sb) == 0;
}

bool savePending(const Store& st, std::string_view name, const std::vector<Change>& changes, Error& err)
{
    if (!validPackageName(name)) return badName(err);
    if (changes.empty()) return true;
    PackageLock lock;
    if (!lock.take(st, name, err)) return false;
    // Rewritten whole, never appended to: a save that fails leaves the file as it was.
    std::string text;
    int e = 0;
    if (!readFile(st.pendingPath(name), text, e) && e != ENOENT)
        return sysFail(err, "cannot read the pending changes of " + std::string(name), e);
    text += changeText(changes);
    // The folder is not flushed: pending changes live in memory on a gateway, and a save must
    // never be said to have failed once its rename is done (a second try would apply it twice).
    AtomicWrite how;
    how.newMode = 0600;
    how.syncFolder = false;
    if (!writeAtomic(st.pendingDir, std::string(name), text, how, err)) {
        err.message = "cannot save the changes of " + std::string(name) + ": " + err.message;
        return false;
    }
    return true;
}

bool commit(const Store& st, std::string_view name, const std::function<bool(Package&, Error&)>& edit,
            Error& err, bool* replaced)
{
    if (replaced != nullptr) *replaced = false;
    if (!validPackageName(name)) return badName(err);
    PackageLock lock;
    if (!lock.take(st, name, err)) return false;

    Package pkg;
    if (load(st, name, pkg, err, true) != LoadStatus::Ok) return false;
    if (edit && !edit(pkg, err)) return false;
    std::string text;
    if (!serialize(pkg, text, err)) return false;

    const std::string pkgName(name);
    const bool pending = hasPending(st, name);
    if (pending) {
        AtomicWrite record;
        record.newMode = 0600;
        if (!writeAtomic(st.pendingDir, recordName(name), recordOf(text), record, err)) {
            unlink(recordPath(st, name).c_str());  // left behind it would only be settled later
            return false;
        }
    }
    AtomicWrite how;
    const bool written = writeAtomic(st.configDir, pkgName, text, how, err);
    if (replaced != nullptr) *replaced = how.replaced;
    if (!written) {
        // Before the rename the record goes; after it, it stays, so that the pending changes it
        // covers never apply again.
        if (pending && !how.replaced) unlink(recordPath(st, name).c_str());
        return false;
    }
    if (!pending) return true;
    if (!removeFile(st.pendingPath(name)))
        return sysFail(err, "wrote " + pkgName + " but cannot drop its pending changes", errno);
    if (!removeFile(recordPath(st, name)))
        return sysFail(err, "wrote " + pkgName + " but cannot drop its commit record", errno);
    return true;
}

}  // namespace qvuci
