/* A small C interface to the UCI file module for programs that read or change single values.
 *
 * A context reads packages from <root>/etc/config, root taken from QUORVEL_SYSROOT when the
 * context is made (unset or empty: "/"). A change made with uci_set or uci_delete lives in
 * the context until uci_save appends it to the package's pending changes under
 * <root>/tmp/.uci, where later contexts see it; uci_commit writes the package file. */
#ifndef QVUCI_C_H
#define QVUCI_C_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVUCI_API __attribute__((visibility("default")))

typedef struct uci_context uci_context;
typedef struct uci_package uci_package;

/* Result of every call that returns an int. */
enum {
    UCI_OK = 0,
    UCI_ERR_MEM = 1,      /* out of memory */
    UCI_ERR_INVAL = 2,    /* a malformed path, or a name or value the file cannot hold */
    UCI_ERR_NOTFOUND = 3, /* the package, or the section a change needs, does not exist */
    UCI_ERR_IO = 4,       /* a file could not be read or written */
    UCI_ERR_PARSE = 5     /* a package file is malformed */
};

/* The deepest element that a path names. */
enum uci_target { UCI_TARGET_NONE = 0, UCI_TARGET_PACKAGE, UCI_TARGET_SECTION, UCI_TARGET_OPTION };

enum uci_option_kind { UCI_OPTION_NONE = 0, UCI_OPTION_STRING, UCI_OPTION_LIST };

/* Every element the path names exists. */
#define UCI_PTR_COMPLETE 0x1u

/* A path "package[.section[.option]][=value]" taken apart and looked up. The section is a
 * name or, with the extended syntax, "@type[n]" (n from 0, negative counting from the end). */
struct uci_ptr {
    /* Parts of the path, pointing into the caller's buffer; NULL when not given. */
    const char* package;
    const char* section;
    const char* option;
    const char* value;
    enum uci_target target;
    unsigned flags;
    /* The package, loaded into the context; NULL until a lookup succeeded. */
    uci_package* p;
    /* What exists; these point into the package and stay valid until it changes or is unloaded. */
    const char* section_type; /* NULL when the section does not exist */
    enum uci_option_kind option_kind;
    const char* option_string; /* a string option's value */
    size_t list_length;        /* a list option's element count */
};

QVUCI_API uci_context* uci_alloc_context(void);
QVUCI_API void uci_free_context(uci_context* ctx);

/* Splits path (changed in place) into ptr, loads the package with its pending changes and
 * looks the section and option up. Fails when the path is malformed or the package does not
 * exist; a missing section or option is a success without UCI_PTR_COMPLETE. */
QVUCI_API int uci_lookup_ptr(uci_context* ctx, struct uci_ptr* ptr, char* path, int extended);

/* "pkg.section=type" makes a named section or changes its type; "pkg.section.option=value"
 * sets an option of an existing section (a list becomes a plain option). */
QVUCI_API int uci_set(uci_context* ctx, struct uci_ptr* ptr);

/* Deletes the section or option; with a value, the list element whose index the value's
 * leading digits give (an index on a section or a plain option is refused). Deleting what does
 * not exist succeeds. */
QVUCI_API int uci_delete(uci_context* ctx, struct uci_ptr* ptr);

/* Appends the package's changes to its pending changes. */
QVUCI_API int uci_save(uci_context* ctx, uci_package* p);

/* Writes the package file: the file as it is now, with the pending changes and the context's
 * changes replayed (overwrite 0), or the context's view of the package as it stands
 * (overwrite non-zero). The pending changes are dropped; the package is read again. */
QVUCI_API int uci_commit(uci_context* ctx, uci_package** p, int overwrite);

/* Forgets a package and its unsaved changes. */
QVUCI_API int uci_unload(uci_context* ctx, uci_package* p);

/* The package names in the config folder, sorted, in one block ended by a NULL pointer that
 * the caller releases with free(). */
QVUCI_API int uci_list_configs(uci_context* ctx, char*** list);

/* The text of the context's last failure ("" when none). */
QVUCI_API const char* uci_last_error(const uci_context* ctx);

#ifdef __cplusplus
}
#endif

#endif
