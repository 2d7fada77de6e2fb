/* Bounded formatting and copying: a result that does not fit fails and leaves the destination
 * empty, and the failure is logged with the format that failed. */
#ifndef SL_FORMAT_H
#define SL_FORMAT_H

#include <safe_lib.h>
#include <safe_mem_lib.h>
#include <safe_str_lib.h>

#include "sl_log.h"

/* Formats into buf; 0 on success, -1 (logged at CRITICAL as "Error[%d] : " and the format, on a line
 * of its own, buf emptied) when it fails. */
#define SL_FMT_AS(name, buf, size, fmt, ...)                                                   \
    __extension__({                                                                           \
        int rcFmt_ = sprintf_s((buf), (rsize_t)(size), fmt, ##__VA_ARGS__);                   \
        /* safeclib cuts a result one too long instead of failing: refuse that too. */        \
        if (rcFmt_ >= 0 && (rsize_t)rcFmt_ >= (rsize_t)(size)) rcFmt_ = -ESNOSPC;             \
        if (rcFmt_ < 0) {                                                                     \
            (buf)[0] = '\0';                                                                  \
            SL_LOG_AS(SL_LOG_CRITICAL, name, "Error[%d] : " fmt "\n", rcFmt_, ##__VA_ARGS__); \
        }                                                                                     \
        rcFmt_ < 0 ? -1 : 0;                                                                  \
    })
#define SL_FMT(buf, size, fmt, ...) SL_FMT_AS(__func__, buf, size, fmt, ##__VA_ARGS__)

/* Copies a text; 0 on success, -1 (logged as "Error[%d] : %s\n", buf emptied) when it does not fit.
 * The _AS forms log under the given name (inside a lambda __func__ is "operator()"). */
#define SL_COPY_AS(name, buf, size, src) SL_FMT_AS(name, buf, size, "%s", (src))
#define SL_COPY(buf, size, src) SL_COPY_AS(__func__, buf, size, src)

/* Same as SL_COPY for a secret: a failure is logged with an empty value, never the secret. */
#define SL_COPY_SECRET_AS(name, buf, size, src)                                                \
    __extension__({                                                                           \
        int rcCopy_ = sprintf_s((buf), (rsize_t)(size), "%s", (src));                         \
        if (rcCopy_ >= 0 && (rsize_t)rcCopy_ >= (rsize_t)(size)) rcCopy_ = -ESNOSPC;          \
        if (rcCopy_ < 0) {                                                                    \
            (buf)[0] = '\0';                                                                  \
            SL_LOG_AS(SL_LOG_CRITICAL, name, "Error[%d] : %s\n", rcCopy_, "");                \
        }                                                                                     \
        rcCopy_ < 0 ? -1 : 0;                                                                 \
    })
#define SL_COPY_SECRET(buf, size, src) SL_COPY_SECRET_AS(__func__, buf, size, src)
#endif
