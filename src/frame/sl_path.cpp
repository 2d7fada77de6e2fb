// File-system seam.
#include "sl_path.h"

#include <stdlib.h>

#include "sl_format.h"

extern "C" int sl_sysPath(char* psOut, size_t unSize, const char* psAbsPath)
{
    if (psOut == nullptr || unSize == 0 || psAbsPath == nullptr) return -1;
    const char* root = getenv("QUORVEL_SYSROOT");
    if (root == nullptr) root = "";
    // A trailing "/" of the root would double the separator.
    size_t len = strnlen_s(root, 4096);
    while (len > 0 && root[len - 1] == '/') len--;
    return SL_FMT(psOut, unSize, "%.*s%s", static_cast<int>(len), root, psAbsPath);
}
