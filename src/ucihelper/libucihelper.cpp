// Direct UCI access for other programs: one context per call, changes saved as pending until a
// commit writes them to the package file.
#include "libucihelper.h"

#include <stdlib.h>
#include <strings.h>

#include <cstddef>
#include <string>
#include <string_view>

#include <uci.h>

#include "sl_format.h"
#include "sl_log.h"
#include "sl_path.h"

namespace {

constexpr rsize_t kPathMeasure = 256;
constexpr size_t kSanitizeMax = 256;

// libuci declares the lookup flags inside uci_ptr; the field's own type reaches them wherever
// they are declared.
constexpr unsigned kLookupComplete = decltype(uci_ptr::flags)::UCI_LOOKUP_COMPLETE;

// A libuci context on the folders below the file-system seam's root; null when it cannot be made.
uci_context* openContext()
{
    uci_context* ctx = uci_alloc_context();
    if (ctx == nullptr) return nullptr;
    char confdir[512];
    char savedir[512];
    if (sl_sysPath(confdir, sizeof confdir, "/etc/config") != 0 || sl_sysPath(savedir, sizeof savedir, "/tmp/.uci") != 0 ||
        uci_set_confdir(ctx, confdir) != UCI_OK || uci_set_savedir(ctx, savedir) != UCI_OK) {
        uci_free_context(ctx);
        return nullptr;
    }
    return ctx;
}

// A context freed on every path.
struct Context {
    uci_context* p = nullptr;
    Context() : p(openContext()) {}
    explicit Context(std::nullptr_t) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context()
    {
        if (p != nullptr) uci_free_context(p);
    }
};

bool emptyPath(const char* path) { return path == nullptr || strnlen_s(path, kPathMeasure) == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool keepChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (c >= '@' && c <= ']') || c == ' ' ||
           c == '-' || c == '.' || c == '/' || c == ':' || c == '=';
}

// A text that sets or names a password: the characters dropped from it are not shown either.
bool namesPassword(std::string_view text)
{
    std::string_view path = text.substr(0, text.find('='));
    size_t dot = path.rfind('.');
    std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
    return last.size() == 8 && strncasecmp(last.data(), "password", 8) == 0;
}

// The start shared by get, set and delete: the arguments, a context and the path looked up in it
// (the pointer refers into path). 0, or the error code, logged under the caller's name.
int lookUp(const char* psFunc, bool bArgsOk, const char* psPath, Context& ctx, std::string& path, uci_ptr& ptr)
{
    if (!bArgsOk || emptyPath(psPath)) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Improper argument\n");
        return LIBUCIHELPER_EINVAL;
    }
    ctx.p = openContext();
    if (ctx.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "ENOMEM\n");
        return LIBUCIHELPER_ENOMEM;
    }
    path = psPath;
    if (uci_lookup_ptr(ctx.p, &ptr, path.data(), true) != UCI_OK) {
        SL_LOG_AS(SL_LOG_ERROR, psFunc, "Lookup failed\n");
        return LIBUCIHELPER_EINVAL;
    }
    return 0;
}

}  // namespace

extern "C" {

void libucihelper_sanitizeInput(char* psText)
{
    if (psText == nullptr) return;
    size_t len = strnlen_s(psText, kSanitizeMax);
    if (len == 0 || len >= kSanitizeMax) return;
    char copy[kSanitizeMax];
    if (SL_COPY(copy, sizeof copy, psText) != 0) return;
    const bool secret = namesPassword(std::string_view(copy, len));
    size_t out = 0;
    for (size_t i = 0; i < len; i++) {
        const char c = copy[i];
        if (keepChar(c)) {
            psText[out++] = c;
        } else {
            SL_ERR("Ignoring invalid character (%.*s) in uci config\n", secret ? 0 : 1, &copy[i]);
        }
    }
    psText[out] = '\0';
}

int libucihelper_UCIGet(const char* psPath, int nSize, char* psOut)
{
    Context ctx(nullptr);
    std::string path;
    struct uci_ptr ptr;
    // A size of 0 is a value that does not fit, not a bad argument.
    if (int rc = lookUp(__func__, psOut != nullptr && nSize >= 0, psPath, ctx, path, ptr)) return rc;
    if ((ptr.flags & kLookupComplete) == 0) return -1;
    const char* value = nullptr;
    if (ptr.target == UCI_TYPE_SECTION)
        value = ptr.s->type;
    else if (ptr.target == UCI_TYPE_OPTION && ptr.o->type == UCI_TYPE_STRING)
        value = ptr.o->v.string;
    if (value == nullptr) return -1;  // a list, or the whole package
    const size_t size = static_cast<size_t>(nSize);
    if (std::string_view(value).size() >= size) return -1;  // no room for the terminator
    // The bounded copy refuses sizes above its own maximum; the value is known to fit.
    const rsize_t copySize = size < RSIZE_MAX_STR ? size : RSIZE_MAX_STR;
    if (SL_COPY(psOut, copySize, value) != 0) return -1;
    return 0;
}

int libucihelper_UCISet(const char* psPath)
{
    Context ctx(nullptr);
    std::string path;
    struct uci_ptr ptr;
    if (int rc = lookUp(__func__, true, psPath, ctx, path, ptr)) return rc;
    if (uci_set(ctx.p, &ptr) != UCI_OK) return -1;
    if (uci_save(ctx.p, ptr.p) != UCI_OK) return -1;
    return 0;
}

int libucihelper_UCIDelete(const char* psPath)
{
    Context ctx(nullptr);
    std::string path;
    struct uci_ptr ptr;
    if (int rc = lookUp(__func__, true, psPath, ctx, path, ptr)) return rc;
    if (ptr.value != nullptr && !isDigit(ptr.value[0])) return LIBUCIHELPER_EINVAL;
    if (uci_delete(ctx.p, &ptr) != UCI_OK) return -1;
    if (uci_save(ctx.p, ptr.p) != UCI_OK) {
        SL_ERR("uci_save() failed\n");
        return -1;
    }
    return 0;
}

int libucihelper_UCICommit(const char* psPackage)
{
    Context ctx;
    if (ctx.p == nullptr) {
        SL_ERR("ENOMEM\n");
        SL_ERR("UCI Commit failed\n");
        return LIBUCIHELPER_ENOMEM;
    }
    const bool every = psPackage == nullptr || psPackage[0] == '\0' || strncasecmp(psPackage, "all", 3) == 0;
    int rc = -1;
    if (!every) {
        std::string name(psPackage);
        struct uci_ptr ptr;
        if (uci_lookup_ptr(ctx.p, &ptr, name.data(), true) != UCI_OK) {
            rc = LIBUCIHELPER_EINVAL;
        } else {
            rc = uci_commit(ctx.p, &ptr.p, false) == UCI_OK ? 0 : -1;
            uci_unload(ctx.p, ptr.p);
        }
    } else {
        char** names = nullptr;
        if (uci_list_configs(ctx.p, &names) != UCI_OK) {
            SL_ERR("UCI not in order.\n");
        } else {
            bool committed = false, failed = false;
            for (char** n = names; *n != nullptr; n++) {
                std::string name(*n);
                struct uci_ptr ptr;
                if (uci_lookup_ptr(ctx.p, &ptr, name.data(), true) != UCI_OK) continue;
                if (uci_commit(ctx.p, &ptr.p, false) == UCI_OK)
                    committed = true;
                else
                    failed = true;
                uci_unload(ctx.p, ptr.p);
            }
            // A package whose changes could not be written is never hidden behind the others.
            if (committed && !failed) rc = 0;
        }
        free(names);
    }
    if (rc != 0) SL_ERR("UCI Commit failed\n");
    return rc;
}

}  // extern "C"
