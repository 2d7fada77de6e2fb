// The validating UCI operations: what reaches the host, what is logged, what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sl_lists.h"
#include "sl_log.h"
#include "sl_tocall.h"
#include "sl_uci.h"
#include "uci_test_util.h"

// Checks the validating UCI operations by putting fakes in place of the host's functions. The
// fixture points pxSlToCall at its own table, and each fake adds one line of text to g_calls, so a
// test can compare what reached the host, and in which order, with plain strings. The log and the
// captured standard output are checked beside it. TearDown puts the old table back, switches
// forced allocation failures off and expects as many live blocks as at the start, so a list left
// unreleased fails the test that made it.
extern "C" void varn_failAfter(long nAllocations);

namespace {

std::vector<std::string> g_calls;
int g_getAnswer = 1;
// Made-up addresses that the fakes compare and never follow. They show whether the library hands
// on the pointer it was given, and work only where nothing reads through them.
UciConfigData* const kEntry = reinterpret_cast<UciConfigData*>(0x1000);
void* const kHandle = reinterpret_cast<void*>(0x2000);

// Keeps null apart from an empty string in the recorded text, and building a std::string from null
// would be undefined.
std::string t(const char* s) { return s ? s : "NULL"; }

int fakeAdd(UciConfigData* d, const char* k, const char* v, uint32_t f)
{
    g_calls.push_back("add " + std::string(d == kEntry ? "E " : "? ") + t(k) + "=" + t(v) + " " + std::to_string(f));
    return 0;
}
int fakeSet(UciConfigData* d, const char* k, const char* v, uint32_t f)
{
    g_calls.push_back("set " + std::string(d == kEntry ? "E " : "? ") + t(k) + "=" + t(v) + " " + std::to_string(f));
    return 0;
}
int fakeDel(UciConfigData*, const char* k, const char* v, uint32_t f)
{
    g_calls.push_back("del " + t(k) + "=" + t(v) + " " + std::to_string(f));
    return 0;
}
void* fakeAddList(void* p, const char* n, const char* v, uint32_t f)
{
    const char* who = p == kEntry ? "E" : p == kHandle ? "H" : "?";
    g_calls.push_back("addlist " + std::string(who) + " " + t(n) + " " + t(v) + " " + std::to_string(f));
    // Opening a list by name yields the handle, while appending a value yields null. The caller's
    // handle must survive that null, or a second append could not reach the list.
    return n != nullptr ? kHandle : nullptr;
}
int fakeCommit(const char* pkg, UciConfigList* l)
{
    g_calls.push_back("commit " + t(pkg) + (l ? " list" : " null"));
    return 0;
}
long g_blocksSeenByGet = -1;
int fakeGet(UciConfigList* l, const char* pkg, const char* sec, const char* type)
{
    // Counted here because UCI_GET_VAL has released its list by the time it returns.
    g_blocksSeenByGet = varn_liveBlocks();
    g_calls.push_back("get " + t(pkg) + " " + t(sec) + " " + t(type) + (l ? " list" : " null"));
    if (g_getAnswer > 0) {
        const char* names[] = {"proto"};
        const char* values[] = {"static"};
        varn_uciSetResult(l, "interface", sec, names, values, nullptr, 1);  // the host fills the list
    }
    return g_getAnswer;
}

class Verify : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_getAnswer = 1;
        table.uciAdd = fakeAdd;
        table.uciSet = fakeSet;
        table.uciDel = fakeDel;
        table.uciAddList = fakeAddList;
        table.uciCommit = fakeCommit;
        table.uciGet = fakeGet;
        saved = pxSlToCall;
        pxSlToCall = &table;
        // Taken before the test body runs, as the mark that TearDown compares with.
        live = varn_liveBlocks();
    }
    void TearDown() override
    {
        // The table is a member of the fixture, so the pointer would dangle in the next test if it
        // stayed.
        pxSlToCall = saved;
        // Also covers a test that a failed ASSERT ended before it could switch this off itself.
        varn_failAfter(-1);
        EXPECT_EQ(varn_liveBlocks(), live);
    }
    SlToCall table{};
    SlToCall* saved = nullptr;
    long live = 0;
};

struct PairCase {
    const char* what;
    bool isSet;
    const char* key;
    std::string value;
    uint32_t limit;
    uint8_t enable;
    bool written;
    // Just the start of the line. The full text is rebuilt from key, value and limit in the test.
    const char* stdoutLine;  // nullptr: nothing printed
};

const std::string k127(127, 'a');
const std::string k128(128, 'a');
const std::string k200(200, 'b');

// The long values fit one rule: characters are counted up to the limit, and the count must stay
// below 128. So 128 characters with limit 128 are refused, 200 with limit 16 count as 16 and pass,
// and 200 with limit 256 count as 200 and are refused. Only these refusals print a line. An empty
// value, a blank before a digit and a disabled call write nothing and print nothing.
const PairCase kPairCases[] = {
    {"blank then digit is not written", false, "metric", " 1", 5, 1, false, nullptr},
    {"digit then blank is written", false, "metric", "1 ", 5, 1, true, nullptr},
    {"empty value is not written", true, "proto", "", 20, 1, false, nullptr},
    {"127-character name with limit 128", false, "name", k127, 128, 1, true, nullptr},
    {"128-character name with limit 128", false, "name", k128, 128, 1, false, "Improper value of \"[name][aaaa"},
    {"200 characters counted up to limit 16", true, "ipaddr", k200, 16, 1, true, nullptr},
    {"200 characters with limit 256", true, "ifname", k200, 256, 1, false, "Improper value of \"[ifname][bbbb"},
    {"disabled add writes nothing", false, "proto", "dhcp", 5, 0, false, nullptr},
    {"disabled set writes nothing", true, "proto", "dhcp", 5, 0, false, nullptr},
};

class VerifyPair : public Verify, public ::testing::WithParamInterface<PairCase> {};

TEST_P(VerifyPair, WritesOrRefuses)
{
    const PairCase& c = GetParam();
    uci_test::LogCapture log;
    testing::internal::CaptureStdout();
    if (c.isSet)
        UCI_VERIFY_SET(kEntry, c.key, c.value.c_str(), 0, c.limit, c.enable);
    else
        UCI_VERIFY_ADD(kEntry, c.key, c.value.c_str(), 0, c.limit, c.enable);
    const std::string out = testing::internal::GetCapturedStdout();

    // The DEBUG line is written whatever follows.
    const std::string debug = std::string("UCI ") + (c.isSet ? "SET" : "ADD") + ": psParam:[" + c.key + "] psVal:[" +
                              c.value + "]\n";
    // One line for every row, whether written, refused or disabled, so a refusal adds nothing to
    // the log.
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_NE(log.lines()[0].find(debug), std::string::npos) << c.what << ": " << log.lines()[0];
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(log.lines()[0].rfind("libquorvel{UCI_VERIFY_", 0), 0u) << log.lines()[0];

    if (c.written) {
        ASSERT_EQ(g_calls.size(), 1u) << c.what;
        // The host gets the whole value: in the row with limit 16 all 200 characters are expected,
        // not the 16 that were counted.
        EXPECT_EQ(g_calls[0], std::string(c.isSet ? "set" : "add") + " E " + c.key + "=" + c.value + " 0") << c.what;
    } else {
        EXPECT_TRUE(g_calls.empty()) << c.what;
    }
    if (c.stdoutLine != nullptr) {
        EXPECT_EQ(out.rfind(c.stdoutLine, 0), 0u) << c.what << ": " << out;
        EXPECT_EQ(out, "Improper value of \"[" + std::string(c.key) + "][" + c.value + "][" + std::to_string(c.limit) +
                           "]\"\n");
    } else {
        EXPECT_EQ(out, "") << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyPair, ::testing::ValuesIn(kPairCases));

// Flags 1 and 3 both arrive as 1. UCI_VERIFY_ADDLIST differs, as its 3 reaches the host unchanged.
TEST_F(Verify, PassesTheKeyFlagAsOneBit)
{
    UCI_VERIFY_ADD(kEntry, "config", "network", 1, 8, 1);
    UCI_VERIFY_SET(kEntry, "section", "lan", 3, 128, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"add E config=network 1", "set E section=lan 1"}));
}

TEST_F(Verify, RefusedLineIsPrintedWhateverTheLogSettings)
{
    unlibquorvelLogLevel = 1;
    // The refusal goes to standard output and not through the log, so a low log level must not
    // silence it.
    testing::internal::CaptureStdout();
    UCI_VERIFY_ADD(kEntry, "name", k128.c_str(), 1, 128, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Improper value of \"[name][" + k128 + "][128]\"\n");
}

TEST_F(Verify, PasswordValueIsNeverShown)
{
    uci_test::LogCapture log;
    // 158 characters with a limit of 256, so the value is refused and the printed line is put to
    // the test as well.
    const std::string secret = "hunter2-" + std::string(150, 'x');
    testing::internal::CaptureStdout();
    UCI_VERIFY_ADD(kEntry, "password", "hunter2", 0, 128, 1);
    UCI_VERIFY_SET(kEntry, "password", secret.c_str(), 0, 256, 1);
    // The capital letter must not let the value through to the log, and neither must the disabled
    // call, which still logs its line.
    UCI_VERIFY_SET(kEntry, "Password", "hunter2", 0, 128, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Improper value of \"[password][][256]\"\n");
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("UCI ADD: psParam:[password] psVal:[]\n"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("UCI SET: psParam:[password] psVal:[]\n"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("UCI SET: psParam:[Password] psVal:[]\n"), std::string::npos);
    EXPECT_EQ(log.all().find("hunter2"), std::string::npos);
    // The host still gets the value it must write.
    EXPECT_EQ(g_calls, std::vector<std::string>{"add E password=hunter2 0"});
}

TEST_F(Verify, AddListOpensThenAppendsThroughTheHandle)
{
    uci_test::LogCapture log;
    void* handle = nullptr;
    // A name without a value opens the list on the entry and stores the host's handle. The calls
    // after it pass no name and append through that handle, which the recorded text shows as H
    // instead of E.
    UCI_VERIFY_ADDLIST(kEntry, "dns", nullptr, 3, 1, &handle);
    EXPECT_EQ(handle, kHandle);
    UCI_VERIFY_ADDLIST(kEntry, nullptr, "8.8.8.8", 3, 1, &handle);
    UCI_VERIFY_ADDLIST(kEntry, nullptr, "", 3, 1, &handle);  // list values are not checked
    EXPECT_EQ(g_calls, (std::vector<std::string>{"addlist E dns NULL 3", "addlist H NULL 8.8.8.8 3",
                                                 "addlist H NULL  3"}));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("UCI ADDLIST: psParam:[dns] psVal:[NULL]\n"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("UCI ADDLIST: psParam:[NULL] psVal:[8.8.8.8]\n"), std::string::npos);
}

TEST_F(Verify, ListValuesBeforeAListIsOpenedWriteNothing)
{
    void* handle = nullptr;
    UCI_VERIFY_ADDLIST(kEntry, nullptr, "8.8.8.8", 2, 1, &handle);
    // Here there is not even a place for a handle, which must be as harmless as a handle that is
    // still null.
    UCI_VERIFY_ADDLIST(kEntry, nullptr, "8.8.8.8", 2, 1, nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Verify, DisabledAddStillLogsButDisabledAddListLogsNothing)
{
    uci_test::LogCapture log;
    // The handle is set beforehand, so the append below could go through, and the enable value of
    // 0 is all that stops it.
    void* handle = kHandle;
    UCI_VERIFY_ADD(kEntry, "proto", "static", 0, 7, 0);
    UCI_VERIFY_ADDLIST(kEntry, "dns", nullptr, 3, 0, &handle);
    UCI_VERIFY_ADDLIST(kEntry, nullptr, "1.1.1.1", 3, 0, &handle);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(handle, kHandle);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("UCI ADD: psParam:[proto] psVal:[static]"), std::string::npos);
}

TEST_F(Verify, GetValReturnsTheHostsAnswerAndReleasesItsListOnEveryPath)
{
    uci_test::LogCapture log;
    const long start = varn_liveBlocks();
    // Whatever the host answers comes back unchanged, including 0, a negative value and a number
    // above 1.
    for (int answer : {1, 0, -1, 5}) {
        g_getAnswer = answer;
        g_calls.clear();
        EXPECT_EQ(UCI_GET_VAL("network", "lan", "interface"), answer);
        EXPECT_EQ(g_calls, std::vector<std::string>{"get network lan interface list"});
        EXPECT_GT(g_blocksSeenByGet, start);  // the list existed while the host looked
        EXPECT_EQ(varn_liveBlocks(), start) << answer;
    }
    EXPECT_TRUE(log.contains("CMD: uci get psConfig:[network] psSection:[lan] psType:[interface]\n"));
    EXPECT_TRUE(log.contains("UCI GET Failed.\n"));

    g_calls.clear();
    // Makes the very next allocation fail, so the list cannot be created: the host is not asked
    // and the answer is -1.
    varn_failAfter(0);
    EXPECT_EQ(UCI_GET_VAL("network", "lan", nullptr), -1);
    varn_failAfter(-1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(log.contains("VARN_CREATE_CONFIG Failed.\n"));
    EXPECT_EQ(varn_liveBlocks(), start);
}

TEST_F(Verify, DeleteAndCommitFollowTheirSequence)
{
    uci_test::LogCapture log;
    // A real list is needed here, unlike the made-up entry elsewhere, because UCI_COMMIT releases
    // it.
    UciConfigList* list = VARN_CREATE_CONFIG();
    ASSERT_NE(list, nullptr);
    UciConfigData* d = varn_addUCIConfigData(list);
    UCI_DEL(d, "config", "network");
    // The line after this call takes its own number less one, so the two must stay directly
    // together for the log check below to hold.
    UCI_DEL(d, "section", "wan1");
    const int delLine = __LINE__ - 1;
    UCI_DEL(d, "option", "metric");
    // The same holds here: nothing may come between this call and the line that works out its
    // number.
    EXPECT_EQ(UCI_COMMIT("network", list), 0);  // releases the list
    const int commitLine = __LINE__ - 1;
    EXPECT_EQ(g_calls, (std::vector<std::string>{"del config=network 1", "del section=wan1 1", "del option=metric 1",
                                                 "commit network list"}));
    EXPECT_TRUE(log.contains("UCI DEL: psParam:section psValue:wan1\n"));
    EXPECT_TRUE(log.contains("UCI COMMIT: psConfig:network \n"));
    // The lines name the writer that runs the sequence, with its own source line.
    EXPECT_TRUE(log.contains("{TestBody, " + std::to_string(delLine) + "}:UCI DEL: psParam:section"));
    EXPECT_TRUE(log.contains("{TestBody, " + std::to_string(commitLine) + "}:UCI COMMIT:"));
}

}  // namespace
