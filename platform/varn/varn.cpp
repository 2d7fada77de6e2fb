// Stand-in for the host's object-list library: circular doubly linked lists whose
// head is a node of the same kind, with a count of live blocks for leak checks.
#include "varn_objlist.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

// Builds, searches, copies and frees object, parameter and UCI configuration lists made of
// intrusive circular links, where a head's own link is the anchor and a ring holding just the
// anchor is empty. Nodes come zeroed from varn_calloc and are appended at the tail, so list order
// is insertion order. Deletion unlinks a node, frees what hangs from it, then frees the node. The
// allocation counters are atomic, but the lists have no lock, so threads sharing one list need
// their own locking.
std::atomic<long> g_live{0};
std::atomic<long> g_failAfter{-1};  // allocations left before failures start; -1: never
std::atomic<long> g_failOnce{-1};   // allocations left before the one that fails; -1: none

void linkInit(VarnLink* l) { l->pxNext = l->pxPrev = l; }

// Inserts before the anchor, which is the tail of the ring. In an empty ring anchor->pxPrev is the
// anchor itself, so both of its pointers end up at the new node.
void linkAppend(VarnLink* anchor, VarnLink* l)
{
    l->pxPrev = anchor->pxPrev;
    l->pxNext = anchor;
    // The old tail is still reached through anchor->pxPrev here, so this must come before that
    // pointer is overwritten.
    anchor->pxPrev->pxNext = l;
    anchor->pxPrev = l;
}

void linkRemove(VarnLink* l)
{
    l->pxPrev->pxNext = l->pxNext;
    l->pxNext->pxPrev = l->pxPrev;
    linkInit(l);
}

// A head made by hand (zeroed, never linked) behaves as an empty list.
void ensureInit(VarnLink* l)
{
    if (l->pxNext == nullptr || l->pxPrev == nullptr) linkInit(l);
}

// Cuts the text to size - 1 characters and terminates it; null gives an empty text. size must be
// at least 1, or size - 1 wraps around. With size 128, a text of 200 characters keeps its first
// 127.
void copyText(char* dst, size_t size, const char* src)
{
    if (src == nullptr) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// Returns null both for null input and for a failed allocation; varn_uciRecord looks at the source
// text to tell them apart.
char* dupText(const char* s)
{
    if (s == nullptr) return nullptr;
    size_t n = strlen(s);
    char* d = static_cast<char*>(varn_calloc(1, static_cast<uint32_t>(n + 1), __FILE__, __LINE__));
    if (d != nullptr) memcpy(d, s, n);
    return d;
}

// Counts only objects with the wanted id. For ids 5, 7, 5, instance 2 of id 5 is the third node
// and instance 3 gives null.
ObjList* nthObject(ObjList* list, uint16_t objId, uint32_t instance)
{
    if (list == nullptr) return nullptr;
    ensureInit(&list->xLink);
    uint32_t want = instance == 0 ? 1 : instance;
    uint32_t seen = 0;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        if (o->unObjId == objId && ++seen == want) return o;
    }
    return nullptr;
}

ParamList* paramById(ObjList* obj, uint16_t paramId)
{
    ensureInit(&obj->xParamAnchor);
    for (VarnLink* l = obj->xParamAnchor.pxNext; l != &obj->xParamAnchor; l = l->pxNext) {
        ParamList* p = VARN_PARAM_OF(l);
        if (p->unParamId == paramId) return p;
    }
    return nullptr;
}

void freeParams(VarnLink* anchor)
{
    ensureInit(anchor);
    while (anchor->pxNext != anchor) {
        VarnLink* l = anchor->pxNext;
        // The link lies inside the block about to be freed, so it has to leave the ring first.
        linkRemove(l);
        varn_free(VARN_PARAM_OF(l), __FILE__, __LINE__);
    }
}

void freeObject(ObjList* o)
{
    freeParams(&o->xParamAnchor);
    varn_free(o, __FILE__, __LINE__);
}

// Kept behind UciConfigList::pvHost, which is a void pointer in the C header, so its users cast it
// back to this type.
struct UciResult {
    std::string type, name;
    struct Opt {
        std::string name, value;
        bool isList;
    };
    Opt* opts;
    uint32_t count;
};

void freeUciResult(UciConfigList* list)
{
    auto* r = static_cast<UciResult*>(list->pvHost);
    if (r == nullptr) return;
    delete[] r->opts;
    delete r;
    list->pvHost = nullptr;
    // The result and its options came from new, not from varn_calloc, and together count as one
    // live block.
    g_live--;
}

void freeEntry(UciConfigData* d)
{
    ensureInit(&d->xItems);
    while (d->xItems.pxNext != &d->xItems) {
        VarnLink* l = d->xItems.pxNext;
        linkRemove(l);
        UciConfigItem* it = VARN_CONTAINER(l, UciConfigItem, xLink);
        varn_free(it->psKey, __FILE__, __LINE__);
        varn_free(it->psValue, __FILE__, __LINE__);
        varn_free(it, __FILE__, __LINE__);
    }
    varn_free(d, __FILE__, __LINE__);
}

}  // namespace

extern "C" {

// Returns zeroed memory, or null for a zero count or size before either failure counter is
// touched. g_failAfter is tried first, and a request it refuses does not use up g_failOnce.
void* varn_calloc(uint32_t unCount, uint32_t unSize, const char*, uint32_t)
{
    if (unCount == 0 || unSize == 0) return nullptr;
    long left = g_failAfter.load();
    // With g_failAfter at 2, two requests take it to 0, and from then on each request is refused
    // without changing it. A failed exchange reloads left, so the test repeats on the current
    // value.
    while (left >= 0) {
        if (left == 0) return nullptr;
        if (g_failAfter.compare_exchange_weak(left, left - 1)) break;
    }
    // Counts down to -1: the allocation that takes it from 0 fails, the later ones do not.
    for (long once = g_failOnce.load(); once >= 0;) {
        if (g_failOnce.compare_exchange_weak(once, once - 1)) {
            if (once == 0) return nullptr;
            break;
        }
    }
    void* p = calloc(unCount, unSize);
    if (p != nullptr) g_live++;
    return p;
}

// Takes blocks from varn_calloc; others would put the live count out. Null is accepted and not
// counted.
void varn_free(void* pvBlock, const char*, uint32_t)
{
    if (pvBlock == nullptr) return;
    free(pvBlock);
    g_live--;
}

long varn_liveBlocks(void) { return g_live.load(); }

void varn_failAfter(long nAllocations) { g_failAfter.store(nAllocations < 0 ? -1 : nAllocations); }

// Swaps in the new count in one atomic step, so the returned remainder cannot miss a concurrent
// allocation.
long varn_failOnce(long nAllocations) { return g_failOnce.exchange(nAllocations < 0 ? -1 : nAllocations); }

// Appends an object that the list then owns, with its name cut to 255 characters. On missing
// arguments or a failed allocation it returns null and adds nothing.
ObjList* varn_addObjList(ObjList* pxList, const char* psName, uint16_t unSid, uint16_t unObjId, uint32_t unOper,
                         uint32_t unFlags)
{
    if (pxList == nullptr || psName == nullptr) return nullptr;
    ensureInit(&pxList->xLink);
    auto* o = static_cast<ObjList*>(varn_calloc(1, sizeof(ObjList), __FILE__, __LINE__));
    if (o == nullptr) return nullptr;
    copyText(o->sObjName, sizeof o->sObjName, psName);
    o->unSid = unSid;
    o->unObjId = unObjId;
    o->unObjOper = unOper;
    o->unObjFlags = unFlags;
    linkInit(&o->xParamAnchor);
    linkAppend(&pxList->xLink, &o->xLink);
    return o;
}

// A null value is stored as empty text, and a long one is cut to 127 characters.
static ParamList* appendParam(VarnLink* anchor, const char* psName, uint16_t unParamId, const char* psValue,
                              uint32_t unFlags)
{
    ensureInit(anchor);
    auto* p = static_cast<ParamList*>(varn_calloc(1, sizeof(ParamList), __FILE__, __LINE__));
    if (p == nullptr) return nullptr;
    copyText(p->sParamName, sizeof p->sParamName, psName);
    copyText(p->sParamValue, sizeof p->sParamValue, psValue);
    p->unParamId = unParamId;
    p->unParamFlags = unFlags;
    linkAppend(anchor, &p->xLink);
    return p;
}

ParamList* varn_addParamList(ObjList* pxObj, const char* psName, uint16_t unParamId, const char* psValue,
                             uint32_t unFlags)
{
    if (pxObj == nullptr || psName == nullptr) return nullptr;
    return appendParam(&pxObj->xParamAnchor, psName, unParamId, psValue, unFlags);
}

int varn_paramListOnly(ParamList* pxHead, const char* psName, uint16_t unParamId, const char* psValue,
                       uint32_t unFlags)
{
    if (pxHead == nullptr || psName == nullptr) return -1;
    return appendParam(&pxHead->xLink, psName, unParamId, psValue, unFlags) == nullptr ? -1 : 0;
}

// Copies up to 128 bytes with the terminator, so psOut needs that much room. On -1 psOut is left
// untouched.
int varn_getValue(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, char* psOut)
{
    ObjList* o = nthObject(pxList, unObjId, unInstance);
    if (o == nullptr || psOut == nullptr) return -1;
    ParamList* p = paramById(o, unParamId);
    if (p == nullptr) return -1;
    memcpy(psOut, p->sParamValue, strnlen(p->sParamValue, sizeof p->sParamValue - 1) + 1);
    return 0;
}

// Overwrites the value in place and allocates nothing. A null psValue empties it, and a missing
// parameter gives -1 rather than being added.
int varn_setValue(ObjList* pxList, uint16_t unObjId, uint32_t unInstance, uint16_t unParamId, const char* psValue)
{
    ObjList* o = nthObject(pxList, unObjId, unInstance);
    if (o == nullptr) return -1;
    ParamList* p = paramById(o, unParamId);
    if (p == nullptr) return -1;
    copyText(p->sParamValue, sizeof p->sParamValue, psValue);
    return 0;
}

// The second argument is ignored. In any mode but 3 the head and its own parameters survive, and
// the list can be filled again.
int varn_delObj(ObjList* pxList, uint32_t, uint32_t unMode)
{
    if (pxList == nullptr) return -1;
    ensureInit(&pxList->xLink);
    while (pxList->xLink.pxNext != &pxList->xLink) {
        VarnLink* l = pxList->xLink.pxNext;
        linkRemove(l);
        freeObject(VARN_OBJ_OF(l));
    }
    if (unMode == 3) {
        freeParams(&pxList->xParamAnchor);
        varn_free(pxList, __FILE__, __LINE__);
    }
    return 0;
}

int varn_delParam(ParamList* pxHead, uint32_t)
{
    if (pxHead == nullptr) return -1;
    freeParams(&pxHead->xLink);
    varn_free(pxHead, __FILE__, __LINE__);
    return 0;
}

// Appends a deep copy of one object. If a parameter cannot be added, the partial copy stays in
// pxDest and is freed with it.
int varn_copyObjList(ObjList* pxDest, uint32_t, ObjList* pxObj)
{
    if (pxDest == nullptr || pxObj == nullptr) return -1;
    ObjList* c = varn_addObjList(pxDest, pxObj->sObjName, pxObj->unSid, pxObj->unObjId, pxObj->unObjOper,
                                 pxObj->unObjFlags);
    if (c == nullptr) return -1;
    // varn_addObjList sets only the flag word of the host fields, so the reserved rest is carried
    // over here.
    memcpy(c->aucHostReserved, pxObj->aucHostReserved, sizeof c->aucHostReserved);
    ensureInit(&pxObj->xParamAnchor);
    for (VarnLink* l = pxObj->xParamAnchor.pxNext; l != &pxObj->xParamAnchor; l = l->pxNext) {
        ParamList* p = VARN_PARAM_OF(l);
        if (varn_addParamList(c, p->sParamName, p->unParamId, p->sParamValue, p->unParamFlags) == nullptr) return -1;
    }
    return 0;
}

// Adds to the end of pxDest and keeps what is there. One list for both is refused, because the
// walk would keep meeting the nodes it appends and never get back to the head.
int varn_copyCompleteObjList(ObjList* pxDest, uint32_t unKind, ObjList* pxSrc)
{
    if (pxDest == nullptr || pxSrc == nullptr || pxDest == pxSrc) return -1;
    ensureInit(&pxSrc->xLink);
    for (VarnLink* l = pxSrc->xLink.pxNext; l != &pxSrc->xLink; l = l->pxNext)
        if (varn_copyObjList(pxDest, unKind, VARN_OBJ_OF(l)) != 0) return -1;
    return 0;
}

int varn_copyParamList(ParamList* pxDest, ParamList* pxSrc)
{
    if (pxDest == nullptr || pxSrc == nullptr || pxDest == pxSrc) return -1;
    ensureInit(&pxSrc->xLink);
    for (VarnLink* l = pxSrc->xLink.pxNext; l != &pxSrc->xLink; l = l->pxNext) {
        ParamList* p = VARN_PARAM_OF(l);
        if (varn_paramListOnly(pxDest, p->sParamName, p->unParamId, p->sParamValue, p->unParamFlags) != 0) return -1;
    }
    return 0;
}

UciConfigData* varn_addUCIConfigData(UciConfigList* pxList)
{
    if (pxList == nullptr) return nullptr;
    ensureInit(&pxList->xAnchor);
    auto* d = static_cast<UciConfigData*>(varn_calloc(1, sizeof(UciConfigData), __FILE__, __LINE__));
    if (d == nullptr) return nullptr;
    linkInit(&d->xItems);
    linkAppend(&pxList->xAnchor, &d->xLink);
    pxList->unCount++;
    return d;
}

int varn_delConf(UciConfigList* pxList)
{
    if (pxList == nullptr) return -1;
    ensureInit(&pxList->xAnchor);
    while (pxList->xAnchor.pxNext != &pxList->xAnchor) {
        VarnLink* l = pxList->xAnchor.pxNext;
        linkRemove(l);
        freeEntry(VARN_CONTAINER(l, UciConfigData, xLink));
    }
    freeUciResult(pxList);
    varn_free(pxList, __FILE__, __LINE__);
    return 0;
}

// Keeps its own copies of key and value. The item is linked and counted only after both copies
// succeed, so a failure leaves the entry's items as they were.
UciConfigItem* varn_uciRecord(UciConfigData* pxData, uint32_t unKind, const char* psKey, const char* psValue,
                              uint32_t unFlag)
{
    if (pxData == nullptr) return nullptr;
    ensureInit(&pxData->xItems);
    auto* it = static_cast<UciConfigItem*>(varn_calloc(1, sizeof(UciConfigItem), __FILE__, __LINE__));
    if (it == nullptr) return nullptr;
    it->unKind = unKind;
    it->unFlag = unFlag;
    it->psKey = dupText(psKey);
    it->psValue = dupText(psValue);
    it->pxOwner = pxData;
    // A null copy means failure only where the source was not null.
    if ((psKey != nullptr && it->psKey == nullptr) || (psValue != nullptr && it->psValue == nullptr)) {
        varn_free(it->psKey, __FILE__, __LINE__);
        varn_free(it->psValue, __FILE__, __LINE__);
        varn_free(it, __FILE__, __LINE__);
        return nullptr;
    }
    linkAppend(&pxData->xItems, &it->xLink);
    pxData->unItems++;
    return it;
}

// Replaces an earlier result and copies the texts. Both option arrays must hold unOptions non-null
// texts; a null pbIsList makes every option a plain one.
int varn_uciSetResult(UciConfigList* pxList, const char* psType, const char* psSection,
                      const char* const* ppsOptionNames, const char* const* ppsOptionValues, const uint8_t* pbIsList,
                      uint32_t unOptions)
{
    if (pxList == nullptr) return -1;
    freeUciResult(pxList);
    auto* r = new UciResult;
    r->type = psType ? psType : "";
    r->name = psSection ? psSection : "";
    r->count = unOptions;
    r->opts = new UciResult::Opt[unOptions ? unOptions : 1];
    for (uint32_t i = 0; i < unOptions; i++)
        r->opts[i] = {ppsOptionNames[i], ppsOptionValues[i], pbIsList != nullptr && pbIsList[i] != 0};
    pxList->pvHost = r;
    g_live++;
    return 0;
}

// The answer points into the stored string: the caller must not free it, and it lasts until the
// next varn_uciSetResult or varn_delConf. On -1 *ppsValue is not written.
int varn_getUCIValue(UciConfigList* pxList, const char* psType, const char* psSection, const char* psOption,
                     char** ppsValue, const char* psKind)
{
    if (pxList == nullptr || psOption == nullptr || ppsValue == nullptr) return -1;
    auto* r = static_cast<UciResult*>(pxList->pvHost);
    if (r == nullptr) return -1;
    if (psType != nullptr && *psType != '\0' && r->type != psType) return -1;
    if (psSection != nullptr && *psSection != '\0' && r->name != psSection) return -1;
    bool wantList = psKind != nullptr && strcmp(psKind, "List") == 0;
    for (uint32_t i = 0; i < r->count; i++) {
        // Name and kind must both match, so a list option is found only with psKind "List", and a
        // plain one only without it.
        if (r->opts[i].name == psOption && r->opts[i].isList == wantList) {
            *ppsValue = const_cast<char*>(r->opts[i].value.c_str());
            return 0;
        }
    }
    return -1;
}

void varn_printUCIConfigData(UciConfigList* pxList)
{
    if (pxList == nullptr) return;
    ensureInit(&pxList->xAnchor);
    int n = 0;
    for (VarnLink* l = pxList->xAnchor.pxNext; l != &pxList->xAnchor; l = l->pxNext, n++) {
        UciConfigData* d = VARN_CONTAINER(l, UciConfigData, xLink);
        printf("entry %d:\n", n);
        for (VarnLink* i = d->xItems.pxNext; i != &d->xItems; i = i->pxNext) {
            UciConfigItem* it = VARN_CONTAINER(i, UciConfigItem, xLink);
            // A password never reaches standard output.
            bool secret = it->psKey != nullptr && strcasecmp(it->psKey, "password") == 0;
            printf("  %u %s=%s\n", it->unKind, it->psKey ? it->psKey : "(null)",
                   secret ? "" : (it->psValue ? it->psValue : "(null)"));
        }
    }
    auto* r = static_cast<UciResult*>(pxList->pvHost);
    if (r != nullptr) {
        printf("section %s '%s'\n", r->type.c_str(), r->name.c_str());
        for (uint32_t i = 0; i < r->count; i++)
            printf("  %s %s '%s'\n", r->opts[i].isList ? "list" : "option", r->opts[i].name.c_str(),
                   strcasecmp(r->opts[i].name.c_str(), "password") == 0 ? "" : r->opts[i].value.c_str());
    }
    fflush(stdout);
}

// The list is const, so a zeroed head cannot be initialised here and is counted as empty instead.
uint32_t varn_objCount(const ObjList* pxList)
{
    if (pxList == nullptr || pxList->xLink.pxNext == nullptr) return 0;
    uint32_t n = 0;
    for (const VarnLink* l = pxList->xLink.pxNext; l != &pxList->xLink; l = l->pxNext) n++;
    return n;
}

// Takes the anchor itself, so pass xParamAnchor for an object and xLink for a parameter-only head.
uint32_t varn_paramCount(const VarnLink* pxAnchor)
{
    if (pxAnchor == nullptr || pxAnchor->pxNext == nullptr) return 0;
    uint32_t n = 0;
    for (const VarnLink* l = pxAnchor->pxNext; l != pxAnchor; l = l->pxNext) n++;
    return n;
}

}  // extern "C"
