// The host refuses what the daemon would not serve: notifications, log profiles, the system API's
// calls and the registration record, each with an argument out of place.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mirel.h"
#include "pravex_host.h"
#include "so_fixture.h"

namespace {

using qvtest::HostFixture;

// Takes the host's record of unexpected calls, so that the fixture's own check stays for the rest.
std::vector<std::string> takeUnexpected(pravex::Host& h)
{
    // Swapping with a fresh vector returns the entries and empties the host's list in one step, so
    // each call yields only what was recorded since the one before.
    std::vector<std::string> out;
    out.swap(h.unexpectedSlots);
    return out;
}

TEST_F(HostFixture, NotificationsAreDeliveredOnlyWithACountOfOne)
{
    ParamList* params = pravex::buildParamList({{"connname", "wan1"}});
    // The record holds only a pointer to the parameter list, and the same record serves every case
    // that has one, so the list must stay allocated until the loop is done.
    SlNotifyRecord rec{13, 0, params};
    struct {
        SlNotifyRecord* record;
        uint32_t count;
        const char* refusal;  // nullptr: delivered
    } const cases[] = {
        {&rec, 1, nullptr},
        {&rec, 0, "slot 1: count 0, not 1"},
        {&rec, 2, "slot 1: count 2, not 1"},
        {nullptr, 1, "slot 1: no record"},
    };
    // The value 3 differs from both 0 and the refusal's -1, so a return of 3 can only be the
    // configured result of a delivered notification.
    host.notifyResult = 3;
    for (const auto& c : cases) {
        // The host appends to this list, so it is emptied each round; otherwise the delivery of
        // the first case would still be there when the refused ones check that nothing arrived.
        host.notifications.clear();
        int rc = host.table.sendNotify(c.record, c.count);
        std::vector<std::string> unexpected = takeUnexpected(host);
        if (c.refusal == nullptr) {
            EXPECT_EQ(rc, 3);
            ASSERT_EQ(host.notifications.size(), 1u);
            EXPECT_EQ(host.notifications[0].params, qvtest::Params({{"connname", "wan1"}}));
            EXPECT_TRUE(unexpected.empty());
        } else {
            EXPECT_EQ(rc, -1) << c.refusal;
            EXPECT_TRUE(host.notifications.empty()) << c.refusal;
            EXPECT_EQ(unexpected, std::vector<std::string>{c.refusal});
        }
    }
    varn_delParam(params, 4);
}

// A table that hands slot 4 another id than the library asked for.
int g_idShift = 0;
// The table needs a plain function pointer, which can capture nothing, so the shift travels
// through the global. The sum is cut to 16 bits: id 42 with shift 1 becomes 43, and with shift -42
// becomes 0.
uint32_t shiftedProfile(uint16_t id) { return pravex::slotGetLogProfile(static_cast<uint16_t>(id + g_idShift)); }

TEST_F(HostFixture, TheLogProfileIsServedForTheRequestsIdOnly)
{
    host.logProfile = 735;
    // Only this copy gets the altered slot 4. The host's own table keeps the real one, which the
    // last check of this test calls directly.
    SlToCall relay = host.table;
    relay.getLogProfile = shiftedProfile;
    // The pointer leads to the log level variable inside the loaded library, so the test can seed
    // it before an entry call and read what the entry stored.
    auto* level = sym<uint16_t>("unlibquorvelLogLevel");
    for (int shift : {0, 1, -42}) {
        g_idShift = shift;
        *level = 1;
        SlData sd{};
        sd.unSlId = 42;
        // An UNINIT request is enough to make the entry ask for its log profile, so no
        // notification or other work is needed here.
        sd.unOps = SL_OP_UNINIT;
        host.entry(&relay, &sd);
        std::vector<std::string> unexpected = takeUnexpected(host);
        if (shift == 0) {
            // The level was seeded with 1, so 7 shows that the entry stored a level taken from the
            // served profile; a refused profile must leave the 1 in place.
            EXPECT_EQ(*level, 7);
            EXPECT_TRUE(unexpected.empty());
        } else {
            EXPECT_EQ(*level, 1) << "no profile for another id";
            EXPECT_EQ(unexpected, std::vector<std::string>{"slot 4: service-library id " + std::to_string(42 + shift) +
                                                           ", the request's is 42"});
        }
    }
    // Only the entry asks, and only while the daemon has a request for it.
    EXPECT_EQ(host.table.getLogProfile(42), 0u);
    // The id is the right one, yet the answer is 0 and the call is recorded, because no entry call
    // is running at this point.
    EXPECT_EQ(takeUnexpected(host), std::vector<std::string>{"slot 4 outside an entry call"});
}

TEST_F(HostFixture, RefusedSystemCallsAreUnexpectedCalls)
{
    int status = 0;
    EXPECT_NE(mirel_spawn("/sbin/ifup wan1", 0, &status), 0);
    // Taking the entries here empties the list, so the check after the second command proves that
    // a run with wait 1 adds nothing.
    std::vector<std::string> unexpected = takeUnexpected(host);
    ASSERT_EQ(unexpected.size(), 1u);
    EXPECT_EQ(unexpected[0], "mirel: mirel_spawn(\"/sbin/ifup wan1\", 0, status)");
    EXPECT_EQ(mirel_spawn("/sbin/ifup wan1", 1, &status), 0);
    EXPECT_TRUE(host.unexpectedSlots.empty());
}

// ---------------------------------------------------------------- the registration record

int service(const char*, const char*, char*) { return 0; }

// A registration record that passes every check, for the cases to spoil. Some of its words point
// at the arrays of the same object, so it must be changed in place: a copy's words would still
// lead to the arrays of the original.
struct Record {
    const char* supported[64];
    uint32_t notify[14] = {13, 14, 70, 72, 92, 97, 98, 87, 117, 127, 130, 139, 154, 156};
    const void* exports[4] = {reinterpret_cast<const void*>(&service), reinterpret_cast<const void*>(&service),
                              reinterpret_cast<const void*>(&service), reinterpret_cast<const void*>(&service)};
    const void* depends[1] = {nullptr};
    uintptr_t words[pravex::kRegistrationWords];

    Record()
    {
        for (const char*& s : supported) s = "Device.IP.Interface";
        // The position gives each word its meaning: 0 name, 1 version, 2 exports, 3 supported
        // objects, 4 their count, 5 depends, 6 to 10 zero, 11 notification ids, 12 their count, 13
        // zero.
        const uintptr_t w[] = {reinterpret_cast<uintptr_t>("sl_network"), 1, reinterpret_cast<uintptr_t>(exports),
                               reinterpret_cast<uintptr_t>(supported), 64, reinterpret_cast<uintptr_t>(depends), 0,
                               0, 0, 0, 0, reinterpret_cast<uintptr_t>(notify), 14, 0};
        // Ties the list above to the host's word count, so that the copy below can neither overrun
        // the member nor leave a tail of it unset.
        static_assert(sizeof w == sizeof words, "fourteen words");
        memcpy(words, w, sizeof words);
    }
    std::string check() const { return pravex::checkRegistration(pravex::decodeRegistration(words)); }
};

TEST(Registration, TheRecordIsReadByPositionAndEveryWordChecked)
{
    // The unchanged record must pass first; otherwise each spoiled one below could be refused for
    // a reason that has nothing to do with its change.
    ASSERT_EQ(Record().check(), "");
    struct {
        const char* what;
        std::function<void(Record&)> change;
    } const cases[] = {
        {"exports and supported swapped", [](Record& r) { std::swap(r.words[2], r.words[3]); }},
        {"supported and its count swapped", [](Record& r) { std::swap(r.words[3], r.words[4]); }},
        {"count and depends swapped", [](Record& r) { std::swap(r.words[4], r.words[5]); }},
        {"notify and its count swapped", [](Record& r) { std::swap(r.words[11], r.words[12]); }},
        {"notify count and last word swapped", [](Record& r) { std::swap(r.words[12], r.words[13]); }},
        {"name and version swapped", [](Record& r) { std::swap(r.words[0], r.words[1]); }},
        {"another name", [](Record& r) { r.words[0] = reinterpret_cast<uintptr_t>("sl_other"); }},
        {"version 2", [](Record& r) { r.words[1] = 2; }},
        {"63 supported", [](Record& r) { r.words[4] = 63; }},
        {"a supported entry that is no object", [](Record& r) { r.supported[40] = "IP.Interface"; }},
        {"a dependency", [](Record& r) { r.words[6] = 1; }},
        {"a reserved word set", [](Record& r) { r.words[9] = 1; }},
        {"13 notifications", [](Record& r) { r.words[12] = 13; }},
        {"notification id 0", [](Record& r) { r.notify[3] = 0; }},
        {"an empty export", [](Record& r) { r.exports[2] = nullptr; }},
        {"last word set", [](Record& r) { r.words[13] = 1; }},
    };
    for (const auto& c : cases) {
        // A new record for each case keeps the changes from adding up. Edits of the arrays, such
        // as entry 40 of the supported objects, reach the check through the pointers in the words.
        Record r;
        c.change(r);
        EXPECT_NE(r.check(), "") << c.what;
    }
}

// The swapped build puts the depends array where the exports belong. Its single entry is null, so
// the host reports an empty export slot rather than a wrong order.
TEST(Registration, ALibraryIsLoadedOnlyWithTheWholeRecordInOrder)
{
    struct {
        const char* library;
        const char* error;
    } const cases[] = {
        {QV_FAULTY_LIBRARY, ""},
        {QV_SHORT_RECORD_LIBRARY, "_sl_id: not fourteen words"},
        {QV_SWAPPED_RECORD_LIBRARY, "_sl_id: empty export slot"},
    };
    for (const auto& c : cases) {
        pravex::Host h;
        EXPECT_EQ(pravex::loadLibrary(h, c.library), c.error) << c.library;
        EXPECT_EQ(h.entry != nullptr, *c.error == '\0') << "an entry only for a library taken";
        pravex::unloadLibrary(h);
    }
}

}  // namespace
