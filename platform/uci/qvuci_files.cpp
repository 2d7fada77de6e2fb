// Package files, the pending folder, locking and the atomic commit.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qvuci.h"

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

bool writeAll(int fd, std::string_view data)
{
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
    bool take(const Store& st, std::string_view name, Error& err)
    {
        if (!makeDirs(st.pendingDir, 0700, err)) return false;
        std::string path = st.pendingDir + "/." + std::string(name) + ".lock";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return sysFail(err, "cannot open the lock of " + std::string(name), errno);
        while (flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) return sysFail(err, "cannot lock " + std::string(name), errno);
        }
        return true;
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
    if (withPending) {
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
    std::string path = st.pendingPath(name);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return sysFail(err, "cannot open the pending changes of " + std::string(name), errno);
    bool ok = writeAll(fd, changeText(changes));
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) return sysFail(err, "cannot save the changes of " + std::string(name), e);
    return true;
}

bool writeAtomic(const std::string& dir, const std::string& name, std::string_view content, Error& err)
{
    std::string finalPath = dir + "/" + name;
    std::string tmpl = dir + "/." + name + ".XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return sysFail(err, "cannot create a temporary file in " + dir, errno);

    // The new file keeps the old one's permissions; mkostemp made it 0600.
    mode_t mode = 0644;
    struct stat sb {};
    if (stat(finalPath.c_str(), &sb) == 0) mode = sb.st_mode & 07777;

    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, content) && fsync(fd) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(tmp.data(), finalPath.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(tmp.data());
        return sysFail(err, "cannot write " + finalPath, e);
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // The rename is durable only once the folder is on disk too.
        if (fsync(dfd) != 0) {
            e = errno;
            close(dfd);
            return sysFail(err, "cannot sync " + dir, e);
        }
        close(dfd);
    }
    return true;
}

bool commit(const Store& st, std::string_view name, const std::function<bool(Package&, Error&)>& edit,
            Error& err)
{
    if (!validPackageName(name)) return badName(err);
    PackageLock lock;
    if (!lock.take(st, name, err)) return false;

    Package pkg;
    if (load(st, name, pkg, err, true) != LoadStatus::Ok) return false;
    if (edit && !edit(pkg, err)) return false;
    std::string text;
    if (!serialize(pkg, text, err)) return false;
    if (!writeAtomic(st.configDir, std::string(name), text, err)) return false;
    if (unlink(st.pendingPath(name).c_str()) != 0 && errno != ENOENT)
        return sysFail(err, "cannot drop the pending changes of " + std::string(name), errno);
    return true;
}

}  // namespace qvuci
