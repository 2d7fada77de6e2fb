// GET: every statistics object of the request is filled in place from the counters of the
// interface its parent names; UNINIT changes nothing.
#include <string>
#include <vector>

#include "mirel.h"
#include "qv_fixture.h"

namespace {

using qvtest::has;
using qvtest::Params;

// The order is shared with expected() and counters(): entry i here is entry i there. A name moved
// here has to move in expected() too.
const char* const kCounters[12] = {"BytesSent",          "BytesReceived",          "PacketsSent",
                                   "PacketsReceived",    "ErrorsSent",             "ErrorsReceived",
                                   "UnicastPacketsSent", "UnicastPacketsReceived", "DiscardPacketsSent",
                                   "DiscardPacketsReceived", "MulticastPacketsSent", "MulticastPacketsReceived"};

struct Kind {
    const char* stats;
    const char* parent;
    const char* ifname;
};
// The position in this table is the k that expected() takes. "eth1" stands at index 4, and later
// tests rely on that through expected(4) and the literal 604, so a row put in before it shifts
// their numbers.
const Kind kKinds[] = {
    {"Device.IP.Interface.1.Stats.", "Device.IP.Interface.1.", "br-lan"},
    {"Device.PPP.Interface.1.Stats.", "Device.PPP.Interface.1.", "pppoe-wan1"},
    {"Device.ATM.Link.1.Stats.", "Device.ATM.Link.1.", "nas0"},
    {"Device.PTM.Link.1.Stats.", "Device.PTM.Link.1.", "ptm0"},
    {"Device.Ethernet.Link.1.Stats.", "Device.Ethernet.Link.1.", "eth1"},
    {"Device.Ethernet.VLANTermination.1.Stats.", "Device.Ethernet.VLANTermination.1.", "eth1.100"},
    {"Device.Bridging.Bridge.1.Port.2.Stats.", "Device.Bridging.Bridge.1.Port.2.", "eth0_1"},
};

constexpr unsigned long long k2p32 = 4294967296ull;

// A distinct counter at each field of the record, per interface k; the 64-bit ones above 2^32.
std::vector<std::string> expected(unsigned k)
{
    // For k = 4 the first entry is 3 * 4294967296 + 4 = 12884901892 and the last 4294967295 - 4 =
    // 4294967291. Sums above 2^32 show a counter cut to 32 bits. The five "keep" entries are the
    // unicast and discard counters and MulticastPacketsSent, for which SetUp() configures no
    // value, so the request's own value has to come back.
    return {std::to_string(3 * k2p32 + k), std::to_string(2 * k2p32 + k), std::to_string(k2p32 + 7 + k),
            std::to_string(400 + k),       std::to_string(500 + k),       std::to_string(600 + k),
            "keep",                        "keep",                        "keep",
            "keep",                        "keep",                        std::to_string(4294967295ull - k)};
}

// SetUp() puts the parent objects with their names into the database and the matching counters
// into the mirel stub. The tests then ask through get(), which links the two by the interface
// name.
class Stats : public qvtest::Fixture {
public:
    void SetUp() override
    {
        qvtest::Fixture::SetUp();
        // A fatal assertion in the base SetUp() returns from that function alone, so without this
        // check the setup would go on with a broken fixture.
        if (HasFatalFailure()) return;
        std::string json = "{\"stats\": {";
        for (unsigned k = 0; k < 7; k++) {
            const std::vector<std::string> v = expected(k);
            db(kKinds[k].parent, {{"Name", kKinds[k].ifname}});
            // The counters go in as bare JSON numbers. Index 11 follows 5 because the entries
            // between them are "keep", which is no number.
            json += std::string(k ? "," : "") + "\"" + kKinds[k].ifname + "\": {\"txBytes\": " + v[0] +
                    ", \"rxBytes\": " + v[1] + ", \"txPackets\": " + v[2] + ", \"rxPackets\": " + v[3] +
                    ", \"txErrors\": " + v[4] + ", \"rxErrors\": " + v[5] + ", \"rxMulticast\": " + v[11] + "}";
        }
        // The text opened two objects, the outer one and "stats"; the two braces added here close
        // them.
        ASSERT_EQ(mirel_stub_configure((json + "}}").c_str()), 0);
    }
    // A statistics object as the daemon asks for it: every counter, each with the value "keep".
    static pravex::RequestObject asked(const char* name)
    {
        pravex::RequestObject o{name, 4, {}};
        for (const char* c : kCounters) o.params.emplace_back(c, "keep");
        return o;
    }
    // Reads the reply in the order of kCounters, whatever order the reply has, so the result can
    // be compared with expected() directly.
    static std::vector<std::string> counters(const qvtest::Reply& r, const std::string& name)
    {
        std::vector<std::string> out;
        for (const char* c : kCounters) out.push_back(qvtest::value(r, name, c));
        return out;
    }
    qvtest::Outcome get(const std::vector<pravex::RequestObject>& objs)
    {
        // Each GET is also checked for list blocks: the live count has to be back at its value
        // from the start of the test.
        qvtest::Outcome o = request(SL_OP_GET, objs, SL_CALLER_TR069);
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind";
        return o;
    }
};

// All seven kinds in one request, between objects that are not statistics; each counter lands in
// its own parameter, in full.
TEST_F(Stats, EveryKindIsFilled)
{
    // The database names this interface "br-lan", but the request carries "keep". Getting "keep"
    // back shows that an object between the statistics is not filled from the database.
    std::vector<pravex::RequestObject> objs = {{"Device.IP.Interface.1.", 4, {{"Name", "keep"}}}};
    for (const Kind& k : kKinds) objs.push_back(asked(k.stats));
    objs.push_back({"Device.PPP.Interface.1.", 4, {{"Name", "keep"}}});
    qvtest::Outcome o = get(objs);
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(o.replaced);
    for (unsigned k = 0; k < 7; k++) EXPECT_EQ(counters(o.reply, kKinds[k].stats), expected(k)) << kKinds[k].stats;
    EXPECT_EQ(qvtest::value(o.reply, "Device.IP.Interface.1.", "Name"), "keep");
    EXPECT_EQ(qvtest::value(o.reply, "Device.PPP.Interface.1.", "Name"), "keep");
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.uciCommits.empty());
}

// Only the counters asked for are written.
TEST_F(Stats, OnlyTheAskedCounters)
{
    // The two counters stand in another order than in kCounters, and one starts empty. The reply
    // keeps the request's order: 600 + 4 = 604, then 3 * 2^32 + 4 = 12884901892.
    qvtest::Outcome o = get({{"Device.Ethernet.Link.1.Stats.", 4, {{"ErrorsReceived", "keep"}, {"BytesSent", ""}}}});
    EXPECT_EQ(o.result, 0);
    ASSERT_EQ(o.reply.size(), 1u);
    EXPECT_EQ(o.reply[0].params, (Params{{"ErrorsReceived", "604"}, {"BytesSent", "12884901892"}}));
}

// An interface without counters, or a parent without a name or without an object, leaves the
// object as the request gave it; the GET still succeeds.
TEST_F(Stats, UnreadableCountersLeaveTheObject)
{
    struct Case {
        const char* name;
        const char* parentName;  // nullptr: no parent object
        const char* log;
    } cases[] = {
        {"unknown interface", "eth9", "Unable to get stats for |eth9|"},
        {"empty name", "", "Unable to get stats for ||"},
        {"no parent", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Link.3 gets no database object in this test, so the "no parent" case holds although
        // earlier rounds have already stored Link.2.
        const char* stats = c.parentName != nullptr ? "Device.Ethernet.Link.2.Stats." : "Device.Ethernet.Link.3.Stats.";
        if (c.parentName != nullptr) db("Device.Ethernet.Link.2.", {{"Name", c.parentName}});
        qvtest::Outcome o;
        // The second object has readable counters. It has to be filled even though the first one
        // could not be, so one failure must not end the walk over the request.
        std::string log = logOf([&] { o = get({asked(stats), asked("Device.Ethernet.Link.1.Stats.")}); }, 3);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(counters(o.reply, stats), std::vector<std::string>(12, "keep"));
        EXPECT_EQ(counters(o.reply, "Device.Ethernet.Link.1.Stats."), expected(4));
        // An empty text in the table means that the log is not checked, not that it has to be
        // empty.
        if (c.log[0] != '\0') {
            EXPECT_TRUE(has(log, c.log)) << log;
        }
    }
}

// UNINIT answers 0 and does nothing.
TEST_F(Stats, UninitChangesNothing)
{
    const std::string before = network();
    // Flattens the host database into one text with paths, names and values in their order, so one
    // comparison catches an added, removed or changed entry.
    auto dbText = [&] {
        std::string t;
        for (const auto& o : host.db) {
            t += o.path + "\n";
            for (const auto& p : o.params) t += " " + p.name + "=" + p.value + "\n";
        }
        return t;
    };
    const std::string dbBefore = dbText();
    // Calls request() directly because get() is tied to SL_OP_GET; the check for leftover list
    // blocks is therefore repeated at the end.
    qvtest::Outcome o = request(SL_OP_UNINIT, {asked("Device.Ethernet.Link.1.Stats.")}, SL_CALLER_PRAVEX, false);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(counters(o.reply, "Device.Ethernet.Link.1.Stats."), std::vector<std::string>(12, "keep"));
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_TRUE(host.uciCommits.empty());
    EXPECT_EQ(network(), before);
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
    EXPECT_EQ(dbText(), dbBefore);
    EXPECT_EQ(varn_liveBlocks(), liveAtStart);
}

}  // namespace
