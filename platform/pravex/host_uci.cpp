// The host's UCI slots: the library describes section operations in a configuration list, and
// a commit applies them in order to the package file under the host's root.
//
// How an entry's pairs are read: a key-flagged ("config", package) starts a section operation
// (one entry may hold several). The key-flagged pairs right after it place the operation:
// ("type", t) and ("name", n) for an add, ("section", ref) for a set or a delete. Every later
// pair is an option, whatever its flag ("type" is also an ordinary option of bridge sections).
// A list opened in an add is written afresh with the values of the entry; a list opened in a
// set gets its values appended (callers delete the option first when they want it fresh).
#include "host_uci.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "pravex_host.h"
#include "qvuci.h"

namespace pravex {

namespace {

// Case is ignored, so "Password" is masked too. A null key counts as not secret.
bool isSecretKey(const char* key) { return key != nullptr && strcasecmp(key, "password") == 0; }

// Secrets never reach the trace or the commit record.
std::string shown(const char* key, const char* value)
{
    // Tested before the mask, so a trace still tells a password that was missing (NULL) from one
    // that was given (a quoted empty string).
    if (value == nullptr) return "NULL";
    return qvuci::quote(isSecretKey(key) ? "" : value);
}

// With no current host the line is dropped, so the slots can trace without checking for one.
void trace(const std::string& line)
{
    if (Host* h = current()) h->uciTrace.push_back(line);
}

std::string text(const char* s) { return s != nullptr ? s : "NULL"; }

std::string pairTrace(const char* slot, const char* key, const char* value, uint32_t flag)
{
    return std::string(slot) + "(" + text(key) + ", " + shown(key, value) + ", " + std::to_string(flag) + ")";
}

// Only these kinds can place an operation. List opens and list values carry a flag as well, but it
// is not looked at and they go to the body.
bool isValueItem(uint32_t kind) { return kind == UCI_ITEM_ADD || kind == UCI_ITEM_SET || kind == UCI_ITEM_DEL; }

// The has flags tell a pair that was absent from one whose value was null or empty, since both
// leave the string empty. The body points at the recorded items without copying them, so an
// Operation must not outlive the list entry it came from.
struct Operation {
    uint32_t kind = 0;  // UCI_ITEM_ADD, _SET or _DEL
    bool hasConfig = false, hasType = false, hasName = false, hasSection = false;
    std::string config, type, name, section;
    std::vector<const UciConfigItem*> body;
};

// Splits one entry into operations. Flagged adds of config=network, type=interface, name=lan,
// followed by an unflagged proto, give one add whose body holds only proto.
std::vector<Operation> operationsOf(const UciConfigData* d)
{
    std::vector<Operation> ops;
    bool placing = false;
    // The items form a ring with xItems as its anchor, so the walk ends on coming back to the
    // anchor, and an empty ring gives no operations.
    for (const VarnLink* l = d->xItems.pxNext; l != &d->xItems; l = l->pxNext) {
        const UciConfigItem* it = VARN_CONTAINER(l, UciConfigItem, xLink);
        const std::string key = it->psKey != nullptr ? it->psKey : "";
        const std::string value = it->psValue != nullptr ? it->psValue : "";
        const bool flagged = isValueItem(it->unKind) && (it->unFlag & 1u) != 0;
        // Checked whatever the placing state, so a flagged "config" after some options closes that
        // operation and starts the next. An option that is itself called "config" has to come
        // unflagged.
        if (flagged && key == "config") {
            Operation op;
            // The package pair alone fixes the operation's kind. Later items keep their own, so a
            // set operation can hold option deletes.
            op.kind = it->unKind;
            op.hasConfig = true;
            op.config = value;
            ops.push_back(std::move(op));
            placing = true;
            continue;
        }
        if (ops.empty()) {  // pairs before any package: refused when applied
            ops.emplace_back();
            ops.back().kind = it->unKind;
        }
        Operation& op = ops.back();
        if (placing && flagged) {
            // Type and name may come in either order. A second flagged "type" finds hasType set,
            // falls through and is kept as an ordinary option.
            if (op.kind == UCI_ITEM_ADD && key == "type" && !op.hasType) {
                op.hasType = true;
                op.type = value;
                continue;
            }
            if (op.kind == UCI_ITEM_ADD && key == "name" && !op.hasName) {
                op.hasName = true;
                op.name = value;
                continue;
            }
            if (op.kind != UCI_ITEM_ADD && key == "section" && !op.hasSection) {
                op.hasSection = true;
                op.section = value;
                continue;
            }
        }
        // The first item that places nothing ends the placement for good, so a flagged "type"
        // after it is an option of the section.
        placing = false;
        op.body.push_back(it);
    }
    return ops;
}

// One Applier serves a whole commit and edits pkg in place. Once set, failed stays set, but it
// does not stop later operations or items.
struct Applier {
    qvuci::Package& pkg;
    std::string package;
    bool failed = false;

    // One section operation; its text goes into line.
    void apply(const Operation& op, std::string& line)
    {
        const char* verb = op.kind == UCI_ITEM_ADD ? "add" : op.kind == UCI_ITEM_SET ? "set" : "delete";
        // The text grows before each check, so a refusal shows how far the operation got, as in
        // "set network.lan FAILED(no such section)".
        line = verb;
        if (!op.hasConfig) return refuse(line, "no package");
        line += " " + op.config;
        // Only one package is loaded for the commit, so an entry for another would otherwise
        // change sections of the wrong one.
        if (op.config != package) return refuse(line, "entry of another package");

        long idx = -1;
        qvuci::Error err;
        if (op.kind == UCI_ITEM_ADD) {
            if (!op.hasType) return refuse(line, "no section type");
            if (op.hasName) {
                line += "." + op.name + "=" + op.type;
                if (!qvuci::setSection(pkg, op.name, op.type, err)) return refuse(line, err.message);
                idx = pkg.sectionIndex(op.name);
            } else {
                idx = qvuci::appendSection(pkg, op.type, err);
                // No section exists to refer to after a failed append, so the text names only the
                // type.
                if (idx < 0) {
                    line += ".@" + op.type;
                    return refuse(line, err.message);
                }
                line += "." + qvuci::stableRef(pkg, static_cast<size_t>(idx)) + "=" + op.type;
            }
        } else {
            if (!op.hasSection) return refuse(line, "no section");
            line += "." + op.section;
            idx = pkg.sectionIndex(op.section);
            // Must come before the test for an absent section, which lets a delete pass: a
            // malformed reference has to fail for deletes too.
            if (idx == qvuci::Package::kBadRef) return refuse(line, "invalid section name");
            if (idx < 0) {
                if (op.kind == UCI_ITEM_SET) return refuse(line, "no such section");
                return;  // deleting what is absent is done already
            }
            // A delete with nothing after its section removes the whole section. With a body it
            // leaves the section standing and goes on to the items, so ("option", "proto") removes
            // just that option.
            if (op.kind == UCI_ITEM_DEL && op.body.empty()) {
                // Later sections move down by one. Each operation looks up its own index
                // afterwards, so a positional reference later in the commit counts without the
                // erased section.
                pkg.sections.erase(pkg.sections.begin() + idx);
                return;
            }
        }

        // Names the lists this add has opened, both to empty each only once and to find those that
        // got no values.
        std::vector<std::string> freshLists;
        // A reference into the vector, so it is taken after the section was added, and nothing in
        // the loop below may add or erase sections.
        qvuci::Section& sec = pkg.sections[static_cast<size_t>(idx)];
        for (const UciConfigItem* it : op.body) {
            const char* key = it->psKey != nullptr ? it->psKey : "";
            line += " " + item(op, sec, it, key, freshLists);
        }
        // Done only after all items, because a list is still empty between its opening and its
        // first value. This is how an add can drop a list the section had before.
        for (const auto& n : freshLists) {  // a list opened afresh and left without values goes
            const qvuci::Option* o = sec.option(n);
            if (o != nullptr && o->values.empty()) qvuci::deleteOption(sec, n);
        }
    }

    // Goes by the item's own kind; the operation's kind matters only when a list is opened.
    // Returns the text for the commit record, whether the item worked or not.
    std::string item(const Operation& op, qvuci::Section& sec, const UciConfigItem* it, const char* key,
                     std::vector<std::string>& freshLists)
    {
        qvuci::Error err;
        switch (it->unKind) {
        case UCI_ITEM_ADD:
        case UCI_ITEM_SET:
            if (it->psValue == nullptr) return itemFailed(key, "no value");
            if (!qvuci::setOption(sec, key, it->psValue, err)) return itemFailed(key, err.message);
            return std::string(key) + "=" + shown(key, it->psValue);
        case UCI_ITEM_DEL:
            // The option to delete is named by the value, under the fixed key "option". Deleting
            // one that is not there is not reported as a failure.
            if (strcmp(key, "option") != 0 || it->psValue == nullptr) return itemFailed(key, "not an option pair");
            qvuci::deleteOption(sec, it->psValue);
            return std::string("-") + it->psValue;
        case UCI_ITEM_LIST_OPEN:
            // Checked here because opening a list may store nothing, so no later call would catch
            // a bad name.
            if (!qvuci::validName(key)) return itemFailed(key, "invalid option name");
            if (op.kind == UCI_ITEM_ADD) {
                bool seen = false;
                for (const auto& n : freshLists) seen = seen || n == key;
                // Opening the same list twice in one add must not lose values: open, "a", open,
                // "b" ends with both.
                if (!seen) {
                    // Emptied in place, so the list keeps its position in the section.
                    if (qvuci::Option* o = sec.option(key)) {
                        // An option that held a single value becomes a list here. If there is none
                        // yet, nothing is created until the first value arrives.
                        o->isList = true;
                        o->values.clear();
                    }
                    freshLists.emplace_back(key);
                }
                return std::string(key) + "=[]";
            }
            // Opening changes nothing outside an add; the values that follow are appended to what
            // the option holds.
            return std::string(key) + "+=[]";
        case UCI_ITEM_LIST_VALUE:
            if (it->psValue == nullptr) return itemFailed(key, "no value");
            if (!qvuci::addListValue(sec, key, it->psValue, err)) return itemFailed(key, err.message);
            return std::string(key) + "+=" + shown(key, it->psValue);
        default: return itemFailed(key, "unknown item");
        }
    }

    std::string itemFailed(const char* key, const std::string& why)
    {
        failed = true;
        return std::string(key) + " FAILED(" + why + ")";
    }

    // Ends the operation, where itemFailed gives up one item only. Being void, it can be returned
    // directly from apply.
    void refuse(std::string& line, const std::string& why)
    {
        failed = true;
        line += " FAILED(" + why + ")";
    }
};

// The host's files live under its root; an empty root would be this machine's own /etc.
bool storeOf(Host* h, qvuci::Store& st)
{
    if (h == nullptr || h->root.empty()) return false;
    st = qvuci::Store::forRoot(h->root);
    return true;
}

}  // namespace

// Only records the pair; the package is not touched until uciSlotCommit. The trace comes before
// the null check, so refused calls show up as well.
int uciSlotAdd(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag)
{
    countSlotCall(11);
    trace(pairTrace("uciAdd", psKey, psValue, unKeyFlag));
    if (psKey == nullptr) return -1;
    return varn_uciRecord(pxData, UCI_ITEM_ADD, psKey, psValue, unKeyFlag) != nullptr ? 0 : -1;
}

int uciSlotSet(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unKeyFlag)
{
    countSlotCall(13);
    trace(pairTrace("uciSet", psKey, psValue, unKeyFlag));
    if (psKey == nullptr) return -1;
    return varn_uciRecord(pxData, UCI_ITEM_SET, psKey, psValue, unKeyFlag) != nullptr ? 0 : -1;
}

// A flagged package and section with nothing after them ask for the whole section to go; added
// "option" pairs narrow that to single options.
int uciSlotDel(UciConfigData* pxData, const char* psKey, const char* psValue, uint32_t unFlag)
{
    countSlotCall(14);
    trace(pairTrace("uciDel", psKey, psValue, unFlag));
    if (psKey == nullptr) return -1;
    return varn_uciRecord(pxData, UCI_ITEM_DEL, psKey, psValue, unFlag) != nullptr ? 0 : -1;
}

// Works in two steps. With a name, the first argument is the entry, and the new open item comes
// back as the handle. With a null name, the first argument is that handle and psValue is added to
// its list.
void* uciSlotAddList(void* pvDataOrHandle, const char* psName, const char* psValue, uint32_t unFlag)
{
    countSlotCall(12);
    // The name alone decides how the untyped pointer is cast, so an entry must come with a name
    // and a handle without one. A value passed while opening is ignored.
    if (psName != nullptr) {
        trace("uciAddList(open " + std::string(psName) + ", " + std::to_string(unFlag) + ")");
        if (pvDataOrHandle == nullptr) return nullptr;
        return varn_uciRecord(static_cast<UciConfigData*>(pvDataOrHandle), UCI_ITEM_LIST_OPEN, psName, nullptr,
                              unFlag);
    }
    auto* handle = static_cast<UciConfigItem*>(pvDataOrHandle);
    if (handle == nullptr || handle->unKind != UCI_ITEM_LIST_OPEN || handle->pxOwner == nullptr) {
        trace("uciAddList(no list, " + shown(nullptr, psValue) + ")");
        return nullptr;
    }
    trace("uciAddList(" + text(handle->psKey) + " += " + shown(handle->psKey, psValue) + ", " +
          std::to_string(unFlag) + ")");
    if (psValue == nullptr) return nullptr;
    // The value is recorded under the handle's key in the entry that owns it, and the same handle
    // is returned so that further values can follow.
    if (varn_uciRecord(handle->pxOwner, UCI_ITEM_LIST_VALUE, handle->psKey, psValue, unFlag) == nullptr) return nullptr;
    return handle;
}

// Returns 0 only if the package was committed and no operation or item failed. Whenever there is a
// host, the outcome is also kept in its uciCommits, including for refused commits.
int uciSlotCommit(const char* psPackage, UciConfigList* pxList)
{
    countSlotCall(16);
    Host* h = current();
    UciCommitRecord rec;
    rec.package = text(psPackage);
    qvuci::Store st;
    if (!storeOf(h, st) || psPackage == nullptr || !qvuci::validPackageName(psPackage)) {
        rec.result = -1;
        rec.lines.push_back("commit refused: " + std::string(h == nullptr || h->root.empty() ? "no host root"
                                                                                           : "invalid package name"));
        trace("uciCommit(" + rec.package + ") = -1");
        if (h != nullptr) h->uciCommits.push_back(std::move(rec));
        return -1;
    }

    bool anyFailed = false;
    // Run by qvuci::commit on the package. It returns true even after failures, so one bad
    // operation does not call off the others; the failure shows through anyFailed as a result of
    // -1.
    auto edit = [&](qvuci::Package& pkg, qvuci::Error&) {
        Applier a{pkg, psPackage};
        // A null list or an anchor that was never linked counts as no entries, and the commit
        // still runs.
        if (pxList != nullptr && pxList->xAnchor.pxNext != nullptr) {
            for (const VarnLink* l = pxList->xAnchor.pxNext; l != &pxList->xAnchor; l = l->pxNext) {
                const UciConfigData* d = VARN_CONTAINER(l, UciConfigData, xLink);
                std::string entryLine;
                for (const Operation& op : operationsOf(d)) {
                    std::string line;
                    a.apply(op, line);
                    // Operations of one entry share a record line, such as "delete network.wan |
                    // delete network.wan6".
                    entryLine += (entryLine.empty() ? "" : " | ") + line;
                }
                rec.lines.push_back(entryLine.empty() ? "(empty entry)" : entryLine);
            }
        }
        anyFailed = a.failed;
        return true;
    };
    qvuci::Error err;
    if (!qvuci::commit(st, psPackage, edit, err)) {
        rec.result = -1;
        rec.lines.push_back("commit failed: " + err.text());
    } else {
        rec.result = anyFailed ? -1 : 0;
    }
    trace("uciCommit(" + rec.package + ") = " + std::to_string(rec.result));
    // Read out before the record is moved into the host.
    int result = rec.result;
    h->uciCommits.push_back(std::move(rec));
    return result;
}

// Returns 1 when the section was found and handed over, 0 when the package loaded but has no such
// section of that type, and -1 for bad arguments, a failed load or a result that could not be
// stored.
int uciSlotGet(UciConfigList* pxList, const char* psPackage, const char* psSection, const char* psType)
{
    countSlotCall(17);
    Host* h = current();
    int result = -1;
    qvuci::Store st;
    qvuci::Package pkg;
    qvuci::Error err;
    if (pxList != nullptr && storeOf(h, st) && psPackage != nullptr &&
        qvuci::load(st, psPackage, pkg, err, true) == qvuci::LoadStatus::Ok) {
        const qvuci::Section* sec = psSection != nullptr ? pkg.section(psSection) : nullptr;
        result = 0;
        // A null or empty type accepts a section of any type.
        if (sec != nullptr && (psType == nullptr || *psType == '\0' || sec->type == psType)) {
            std::vector<std::string> values;
            std::vector<const char*> names, texts;
            std::vector<uint8_t> isList;
            values.reserve(sec->options.size());
            for (const auto& o : sec->options) {
                std::string v;
                for (size_t i = 0; i < o.values.size(); i++) v += (i ? "," : "") + o.values[i];
                values.push_back(std::move(v));
            }
            // Pointers are taken in a second pass, once values is complete, because a growing
            // vector would move its strings and leave earlier pointers dangling. The three arrays
            // run parallel, one slot per option.
            for (size_t i = 0; i < sec->options.size(); i++) {
                names.push_back(sec->options[i].name.c_str());
                texts.push_back(values[i].c_str());
                isList.push_back(sec->options[i].isList ? 1 : 0);
            }
            // The section keeps the reference it was asked by, so "@dnsmasq[0]" reads back.
            result = varn_uciSetResult(pxList, sec->type.c_str(), psSection, names.data(), texts.data(),
                                       isList.data(), static_cast<uint32_t>(names.size())) == 0
                         ? 1
                         : -1;
        }
    }
    trace("uciGet(" + text(psPackage) + ", " + text(psSection) + ", " + text(psType) + ") = " + std::to_string(result));
    return result;
}

}  // namespace pravex
