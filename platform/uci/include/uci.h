/* The UCI configuration interface as the gateway's libuci offers it, over our UCI file module.
 *
 * A context reads packages from its configuration folder (default "/etc/config"). A change made
 * with uci_set or uci_delete lives in the context until uci_save appends it to the package's
 * pending changes in the save folder (default "/tmp/.uci"), where later contexts see it;
 * uci_commit writes the package file. Nothing here looks at the environment: a program that
 * keeps its files elsewhere says so with uci_set_confdir and uci_set_savedir. */
#ifndef QV_LIBUCI_H
#define QV_LIBUCI_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An intrusive circular list; an empty list points at itself. */
struct uci_list {
    struct uci_list *next;
    struct uci_list *prev;
};

enum uci_type {
    UCI_TYPE_UNSPEC = 0,
    UCI_TYPE_DELTA = 1,
    UCI_TYPE_PACKAGE = 2,
    UCI_TYPE_SECTION = 3,
    UCI_TYPE_OPTION = 4,
    UCI_TYPE_PATH = 5,
    UCI_TYPE_BACKEND = 6,
    UCI_TYPE_ITEM = 7, /* an element of a list option */
    UCI_TYPE_HOOK = 8
};

enum uci_option_type { UCI_TYPE_STRING = 0, UCI_TYPE_LIST = 1 };

enum {
    UCI_OK = 0,
    UCI_ERR_MEM,      /* out of memory */
    UCI_ERR_INVAL,    /* a malformed path, or a name or value the file cannot hold */
    UCI_ERR_NOTFOUND, /* the package, or the section a change needs, does not exist */
    UCI_ERR_IO,       /* a file could not be read or written */
    UCI_ERR_PARSE,    /* a package file is malformed */
    UCI_ERR_DUPLICATE,
    UCI_ERR_UNKNOWN,
    UCI_ERR_LAST
};

struct uci_context;
struct uci_package;

/* The common head of packages, sections, options and list elements (whose name is the value). */
struct uci_element {
    struct uci_list list;
    enum uci_type type;
    char *name;
};

struct uci_section {
    struct uci_element e;
    struct uci_list options;
    struct uci_package *package;
    bool anonymous; /* its name is made up when the package is read, never written */
    char *type;
};

struct uci_option {
    struct uci_element e;
    struct uci_section *section;
    enum uci_option_type type;
    union {
        struct uci_list list;
        char *string;
    } v;
};

struct uci_package {
    struct uci_element e;
    struct uci_list sections;
    /* The rest belongs to the library. */
    struct uci_context *ctx;
    void *priv;
};

/* A path "package[.section[.option]][=value]" taken apart and looked up. */
struct uci_ptr {
    enum uci_type target; /* the kind of last */
    enum {
        UCI_LOOKUP_DONE = (1 << 0),     /* the lookup ran */
        UCI_LOOKUP_COMPLETE = (1 << 1), /* every element the path names exists */
        UCI_LOOKUP_EXTENDED = (1 << 2)  /* the section was named as "@type[n]" */
    } flags;
    struct uci_package *p;
    struct uci_section *s;
    struct uci_option *o;
    struct uci_element *last; /* the deepest element found */
    /* Parts of the path, pointing into the caller's text; NULL when not given. */
    const char *package;
    const char *section;
    const char *option;
    const char *value;
};

#define uci_container_of(ptr, type, member) ((type *)(((char *)(ptr)) - offsetof(type, member)))
#define uci_to_package(ptr) uci_container_of(ptr, struct uci_package, e)
#define uci_to_section(ptr) uci_container_of(ptr, struct uci_section, e)
#define uci_to_option(ptr) uci_container_of(ptr, struct uci_option, e)
/* Walks a list of elements: sections of a package, options of a section, elements of a list. */
#define uci_foreach_element(l, e)                                                   \
    for ((e) = uci_container_of((l)->next, struct uci_element, list); &(e)->list != (l); \
         (e) = uci_container_of((e)->list.next, struct uci_element, list))

struct uci_context *uci_alloc_context(void);
/* Also unloads every package the context loaded. */
void uci_free_context(struct uci_context *ctx);

int uci_set_confdir(struct uci_context *ctx, const char *dir);
int uci_set_savedir(struct uci_context *ctx, const char *dir);

/* Splits str (changed in place; it must outlive ptr), loads the package with its pending changes
 * when the context does not hold it yet and looks the section and option up. With extended,
 * "@type[n]" names the n-th section of a type (from 0) and "@type[-1]" the last. UCI_ERR_NOTFOUND
 * when the package does not exist, UCI_ERR_INVAL for a malformed path; a missing section or
 * option is UCI_OK without UCI_LOOKUP_COMPLETE. */
int uci_lookup_ptr(struct uci_context *ctx, struct uci_ptr *ptr, char *str, bool extended);

/* With an option: sets it to value (a list becomes a plain option); without: makes the section,
 * of type value, or changes its type. The change is kept until uci_save. */
int uci_set(struct uci_context *ctx, struct uci_ptr *ptr);

/* Deletes the section or the option; with a value n on a list option, only its n-th element
 * (from 0). Deleting what does not exist, or an n past the end, changes and records nothing. */
int uci_delete(struct uci_context *ctx, struct uci_ptr *ptr);

/* Appends the package's changes to its pending changes in the save folder. */
int uci_save(struct uci_context *ctx, struct uci_package *p);

/* Writes the package file: the file as it is now with the pending and unsaved changes replayed
 * (overwrite false), or the context's view of the package (overwrite true); then drops the pending
 * changes. A commit that fails leaves the file as it was, keeps the pending changes and returns
 * an error. */
int uci_commit(struct uci_context *ctx, struct uci_package **p, bool overwrite);

/* Forgets a package and its unsaved changes. */
int uci_unload(struct uci_context *ctx, struct uci_package *p);

/* The package names in the configuration folder, sorted, in one block ended by a NULL pointer that
 * the caller releases with free(). */
int uci_list_configs(struct uci_context *ctx, char ***list);

#ifdef __cplusplus
}
#endif

#endif
