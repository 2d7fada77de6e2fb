/* Visibility of the names other programs reach in libquorvel.so. */
#ifndef SL_EXPORT_H
#define SL_EXPORT_H

#define SL_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define SL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define SL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#endif
