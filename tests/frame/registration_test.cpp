// What the daemon reads from the library when it loads it, and the names it exports.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "elf_symbols.h"
#include "sl_registration.h"
#include "so_fixture.h"

namespace {

using qvtest::HostFixture;
using Names = std::set<std::string>;

// The object names the library must announce, in this order. They are compared by index and by
// exact text, so a moved entry fails, and so does a changed trailing dot: "Device.DNS.Client." has
// one, "Device.DHCPv4.Client" has none.
const char* const kSupported[] = {
    "Device", "Device.IP", "Device.IP.Interface", "Device.IP.Interface.IPv4Address", "Device.IP.Interface.IPv6Address",
    "Device.IP.Interface.IPv6Prefix", "Device.IP.Interface.Stats", "Device.PPP", "Device.PPP.Interface",
    "Device.PPP.Interface.PPPoA", "Device.PPP.Interface.PPPoE", "Device.PPP.Interface.IPCP",
    "Device.PPP.Interface.IPv6CP", "Device.PPP.Interface.Stats", "Device.ATM", "Device.ATM.Link",
    "Device.ATM.Link.Stats", "Device.ATM.Link.QoS", "Device.PTM", "Device.PTM.Link", "Device.PTM.Link.Stats",
    "Device.DHCPv4", "Device.DHCPv4.Client", "Device.DHCPv4.Client.SentOption", "Device.DHCPv4.Client.ReqOption",
    "Device.Ethernet.Link", "Device.Ethernet.Link.Stats", "Device.Ethernet.VLANTermination",
    "Device.Ethernet.VLANTermination.Stats", "Device.Routing", "Device.Routing.Router",
    "Device.Routing.Router.IPv4Forwarding", "Device.Routing.Router.IPv6Forwarding", "Device.Routing.RIP",
    "Device.Routing.RIP.InterfaceSetting", "Device.Bridging", "Device.Bridging.Bridge", "Device.Bridging.Bridge.Port",
    "Device.Bridging.Bridge.Port.PriorityCodePoint", "Device.Bridging.Bridge.Port.Stats",
    "Device.Bridging.Bridge.VLAN", "Device.Bridging.Bridge.VLANPort", "Device.X_KOMBEX_COM_NwHardware",
    "Device.X_KOMBEX_COM_NwHardware.WANGroup", "Device.X_KOMBEX_COM_NwHardware.LANGroup",
    "Device.X_KOMBEX_COM_NwHardware.WANConnection", "Device.X_KOMBEX_COM_NwHardware.LANConnection",
    "Device.DNS.Client.", "Device.DNS.Client.Server.", "Device.DNS.Relay.", "Device.DNS.Relay.Forwarding.",
    "Device.X_KOMBEX_COM_Auto", "Device.X_KOMBEX_COM_Auto.Client", "Device.IPv6.", "Device.RouterAdvertisement.",
    "Device.RouterAdvertisement.InterfaceSetting.", "Device.DHCPv6.", "Device.DHCPv6.Client.",
    "Device.DHCPv6.Server.", "Device.DHCPv6.Server.Pool.", "Device.IPv6rd.", "Device.IPv6rd.InterfaceSetting.",
    "Device.DSLite.", "Device.DSLite.InterfaceSetting.",
};

// Besides the contents, pointers in the record are compared with the addresses of the library's
// symbols. This shows that reading the record and looking a name up reach the same arrays, not two
// copies.
TEST_F(HostFixture, RegistrationRecordsAreExactlyWhatTheDaemonReads)
{
    // The host reads _sl_id by position, as the daemon does, never through the library's header.
    const pravex::Registration& id = host.registration;
    EXPECT_STREQ(id.name, "sl_network");
    EXPECT_EQ(id.version, 1u);
    EXPECT_EQ(static_cast<const void*>(id.exports), sym<void>("pxNwSlExports"));
    EXPECT_EQ(static_cast<const void*>(id.supported), sym<void>("supported"));
    EXPECT_EQ(id.depends, sym<void>("depends"));
    EXPECT_EQ(id.dependsCount, 0u);
    EXPECT_EQ(static_cast<const void*>(id.notify), sym<void>("notify"));
    EXPECT_EQ(id.last, 0u);
    for (uintptr_t w : id.reserved) EXPECT_EQ(w, 0u);

    // ASSERT, because the loop below runs to id.supportedCount and indexes kSupported with it; a
    // larger count would read past the end.
    ASSERT_EQ(id.supportedCount, sizeof kSupported / sizeof kSupported[0]);
    for (size_t i = 0; i < id.supportedCount; i++) EXPECT_STREQ(id.supported[i], kSupported[i]) << i;

    const uint32_t kNotify[] = {13, 14, 70, 72, 92, 97, 98, 87, 117, 127, 130, 139, 154, 156};
    // The loop relies on 14 entries on both sides, so another count must stop the test here. The
    // order is part of the check, and it is not sorted: 87 follows 98.
    ASSERT_EQ(id.notifyCount, 14u);
    for (size_t i = 0; i < 14; i++) EXPECT_EQ(id.notify[i], kNotify[i]) << i;

    EXPECT_EQ(*sym<uint32_t>("nNextCount"), 2u);

    const char* kServices[] = {"sl_getL1IfNameFromConnName", "sl_getL1IfNameFromConnIfName",
                               "sl_getConnNameFromL1IfName", "sl_getConnIfFromConnName"};
    // Slot and function must agree: a table with two entries swapped would still hold four valid
    // pointers, and this comparison by index is what notices it.
    for (int i = 0; i < 4; i++) EXPECT_EQ(id.exports[i], sym<void>(kServices[i])) << kServices[i];
}

TEST_F(HostFixture, OnlyTheLibrarysOwnNamesAreExported)
{
    // Internal helpers stay hidden, and so do the request and event handlers the entry reaches; the
    // host sees the records, globals and sl_ functions.
    for (const char* hidden : {"sl_logEmit", "sl_sysPath", "VARN_CREATE_OBJ", "sl_logSetSeams", "sl_wanModify",
                               "sl_IPv6Modify", "sl_handleIfaceRegistration", "sl_handleIfaceIpaddrAdd",
                               "sl_handleIPv6PrefixUpdate", "sl_WANModeChange"})
        EXPECT_EQ(dlsym(host.handle, hidden), nullptr) << hidden;
    for (const char* shown : {"pxSlToCall", "xCpuConf", "unlibquorvelLogLevel", "unlibquorvelLogType",
                              "sl_logConsolePrint", "sl_getConnectionInfo", "sl_network_handler"})
        EXPECT_NE(dlsym(host.handle, shown), nullptr) << shown;
}

// The names of the export list's global part.
Names readExportList()
{
    // A file that cannot be opened gives an empty text and so an empty list, without an error
    // here; the size check in the first test that uses the list catches that.
    std::ifstream in(QV_EXPORT_MAP);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    Names list;
    bool global = false;
    // The loop has no step of its own: each branch moves at forward, past a comment, past one
    // separator or to the end of a word. From "{ global: sl_a; sl_b; local: *; }" it takes sl_a
    // and sl_b.
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 2, "/*") == 0) {
            size_t end = text.find("*/", at);
            at = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        size_t end = text.find_first_of(" \t\n;/{}", at);
        if (end == at) {
            at++;
            continue;
        }
        std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end;
        // The colon is no separator, so the label arrives as the one word "global:" and needs a
        // separator after it; "global:sl_a" would be read as a single word and open nothing.
        if (word == "global:") global = true;
        else if (word == "local:") global = false;
        else if (global) list.insert(word);
    }
    return list;
}

// Returns a set, so a name defined in several objects counts once. The visibility filter is for
// the static library, whose full table can also hold hidden functions; for the dynamic table the
// caller turns it off and takes whatever is defined there.
Names definedNames(const std::string& path, qvtest::SymbolTable table, bool defaultVisibilityOnly)
{
    std::vector<qvtest::ElfSymbol> syms;
    std::string err;
    EXPECT_TRUE(qvtest::readElfSymbols(path, table, syms, err)) << err;
    Names out;
    for (const auto& s : syms) {
        // Undefined symbols are those the binary expects from elsewhere, and local ones cannot be
        // linked from outside; neither is an export.
        if (!s.defined || (s.bind != STB_GLOBAL && s.bind != STB_WEAK)) continue;
        if (defaultVisibilityOnly && s.visibility != STV_DEFAULT) continue;
        out.insert(s.name);
    }
    return out;
}

// Covers the exported data whose names have no family prefix. A new variable of that kind must be
// added here as well as to the export list, or the check on the list rejects it.
bool isRecordOrGlobal(const std::string& n)
{
    static const Names kRecords = {"_sl_id",     "supported",           "notify",
                                   "pxNwSlExports", "depends",          "pxSlToCall",
                                   "xCpuConf",   "unlibquorvelLogLevel", "unlibquorvelLogType",
                                   "nNextCount"};
    return kRecords.count(n) != 0;
}

TEST(Exports, ExactlyTheListedNamesLeaveTheLibrary)
{
    const Names list = readExportList();
    ASSERT_GT(list.size(), 100u) << "export list not read from " << QV_EXPORT_MAP;
    for (const char* n : {"_sl_id", "supported", "notify", "pxNwSlExports", "depends", "pxSlToCall", "xCpuConf",
                          "unlibquorvelLogLevel", "unlibquorvelLogType", "nNextCount", "sl_network_handler"})
        EXPECT_EQ(list.count(n), 1u) << n;
    // Records and globals, and functions of the exported families only: no internal helper.
    for (const std::string& n : list) {
        // rfind(prefix, 0) tries position 0 alone, so it means "starts with": lan_x belongs to a
        // family, my_lan_x does not.
        bool family = false;
        for (const char* prefix : {"sl_", "dns_", "dnsmasq_", "lan_", "ripd_", "libucihelper_"})
            family = family || n.rfind(prefix, 0) == 0;
        EXPECT_TRUE(family || isRecordOrGlobal(n)) << n << " is no name the library exports";
    }

    // The whole dynamic symbol table: what is defined there is listed, what is listed is there.
    const Names exported = definedNames(QV_LIBRARY_PATH, qvtest::SymbolTable::kDynamic, false);
    for (const std::string& n : exported) EXPECT_EQ(list.count(n), 1u) << n << " is exported, not listed";
    // Both directions are needed: the loop above finds an export that nobody listed, this one a
    // listed name that is missing from the library.
    for (const std::string& n : list) EXPECT_EQ(exported.count(n), 1u) << n << " is listed, not exported";
}

TEST(Exports, TheExportMarksOfTheSourcesAreTheList)
{
    // What the objects give default visibility (SL_EXPORT) is what the list exports: a name marked
    // but not listed would be hidden without a word, one listed but not marked is not exported.
    const Names list = readExportList();
    Names marked;
    // The static library is read because linking with the export list has not touched it, so the
    // marks from the sources still show. In the shared library a marked but unlisted name would
    // already be missing from the dynamic table.
    for (const std::string& n : definedNames(QV_STATIC_LIBRARY_PATH, qvtest::SymbolTable::kFull, true))
        // C++ template instantiations are never exported; "__" names are the compiler's (sanitizers).
        if (n.rfind("_Z", 0) != 0 && n.rfind("__", 0) != 0) marked.insert(n);
    for (const std::string& n : marked)
        EXPECT_EQ(list.count(n), 1u) << n << " is declared SL_EXPORT but not in the export list";
    for (const std::string& n : list) EXPECT_EQ(marked.count(n), 1u) << n << " is listed, not SL_EXPORT";
}

}  // namespace
