// String, address and port-range helpers.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_capture.h"
#include "sl_utils.h"

namespace {

// The limits tested below sit on exact lengths, so the tables build their texts by count instead
// of spelling them out.
std::string repeat(char c, size_t n) { return std::string(n, c); }

// ---------------------------------------------------------------- sl_bufLen

struct BufLenCase {
    // Becomes the suffix of the gtest name through the lambda of the instantiation, so within one
    // table it must be unique and hold just letters, digits and underscores.
    const char* name;
    std::string text;  // written into the buffer; may fill it without a terminator
    // When false, no byte of the buffer is zero: the filler and the text are both non-zero, so the
    // function has to stop at the size it is given.
    bool terminated;
    // Passed to the function as the buffer size. The text may not be longer than this, and must be
    // shorter when it is terminated, or the test itself would write past its buffer.
    uint32_t size;
    // Size less text less terminator, except that a remainder of 1 is reported as 0.
    uint32_t room;
};

class BufLen : public ::testing::TestWithParam<BufLenCase> {};

TEST_P(BufLen, RoomLeft)
{
    const BufLenCase& c = GetParam();
    // Exactly `size` bytes on the heap, so a read past the buffer is caught by ASan.
    std::vector<char> buf(c.size == 0 ? 1 : c.size, 'x');
    // The text goes over the 'x' filler first and the terminator after it. For size 0 the vector
    // still holds one byte, so the function gets a real pointer along with a size that forbids
    // reading it.
    memcpy(buf.data(), c.text.data(), c.text.size());
    if (c.terminated) buf[c.text.size()] = '\0';
    EXPECT_EQ(sl_bufLen(buf.data(), c.size), c.room);
}

// With size 10, seven characters leave 10-7-1 = 2. Eight leave 1, which is reported as 0, the same
// as for a full buffer, so a caller that sees 0 cannot tell the two apart. The large case,
// 40000-100-1 = 39899, lies above the signed 16-bit range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufLen,
    ::testing::Values(BufLenCase{"Empty", "", true, 10, 9},
                      BufLenCase{"TwoLeft", repeat('a', 7), true, 10, 2},
                      BufLenCase{"OneLeftCountsAsFull", repeat('a', 8), true, 10, 0},
                      BufLenCase{"Full", repeat('a', 9), true, 10, 0},
                      BufLenCase{"NotTerminatedInside", repeat('a', 10), false, 10, 0},
                      BufLenCase{"SizeOneEmpty", "", true, 1, 0},
                      BufLenCase{"SizeZero", "", false, 0, 0},
                      BufLenCase{"Large", repeat('a', 100), true, 40000, 39899}),
    [](const ::testing::TestParamInfo<BufLenCase>& i) { return std::string(i.param.name); });

// The text fills all 4 bytes, so 4-4-1 in unsigned arithmetic would wrap to 4294967295. Both the
// result and the logged remainder have to be 0.
TEST(BufLenLog, UnterminatedTextLogsNoWrappedRoom)
{
    LogCapture log;
    char buf[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(sl_bufLen(buf, sizeof buf), 0u);
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "unBufLen:4 unStrLen:4 unBufLen-unStrLen-1:0\n")) << log.dump();
}

// ---------------------------------------------------------------- sl_getNextCharPtr

const char kIpIface[] = "Device.IP.Interface.";

struct NextCharCase {
    const char* name;
    const char* text;
    // Size of the buffer said to hold the text. It may be larger or smaller than the real one,
    // because it takes part in the decision and not just as a read limit.
    uint32_t strSize;
    const char* prefix;
    // Upper bound on how much of the prefix is counted; a value below the prefix length shortens
    // the step.
    uint32_t prefixMax;
    size_t offset;  // where the result points, from the start of the text
};

class NextCharPtr : public ::testing::TestWithParam<NextCharCase> {};

TEST_P(NextCharPtr, PointsBehindThePrefix)
{
    const NextCharCase& c = GetParam();
    // The text alone on the heap: a pointer past its terminator would be caught when read.
    std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
    const char* p = sl_getNextCharPtr(text.data(), c.strSize, c.prefix, c.prefixMax);
    // These bounds come before the offset and the string comparison: a pointer outside the text
    // would make the subtraction meaningless and the comparison read foreign memory, so the test
    // stops here.
    ASSERT_GE(p, text.data());
    ASSERT_LE(p, text.data() + strlen(c.text));
    EXPECT_EQ(static_cast<size_t>(p - text.data()), c.offset);
    EXPECT_STREQ(p, c.text + c.offset);
}

// The prefix is 20 characters long, hence offset 20. A shorter text ends the step at its own
// terminator (9 for "Device.IP"), and a prefix bound of 7 ends it at 7. The size follows the rule
// of sl_bufLen: 23-20-1 = 2 is enough to step, while 22-20-1 = 1 counts as no room and the start
// of the text comes back.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextCharPtr,
    ::testing::Values(NextCharCase{"Instance", "Device.IP.Interface.3", 128, kIpIface, 128, 20},
                      NextCharCase{"InstanceAndBelow", "Device.IP.Interface.12.IPv4Address.1", 256, kIpIface, 256, 20},
                      NextCharCase{"TextShorterThanPrefix", "Device.IP", 128, kIpIface, 128, 9},
                      NextCharCase{"EmptyText", "", 128, kIpIface, 128, 0},
                      NextCharCase{"PrefixBound", "Device.IP.Interface.3", 128, kIpIface, 7, 7},
                      NextCharCase{"TwoLeftBehindPrefix", "Device.IP.Interface.3", 23, kIpIface, 128, 20},
                      NextCharCase{"OneLeftBehindPrefix", "Device.IP.Interface.3", 22, kIpIface, 128, 0},
                      NextCharCase{"SizeBelowPrefix", "Device.IP.Interface.3", 5, kIpIface, 128, 0},
                      NextCharCase{"EmptyPrefix", "abc", 128, "", 128, 0}),
    [](const ::testing::TestParamInfo<NextCharCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- sl_getRandNum

// Decimal texts read as atoi reads them, but a number beyond an int saturates the same way on every
// build instead of wrapping ("4294967304" is never 8).
TEST(TextToInt, ReadsLikeAtoiWithoutOverflow)
{
    // INT_MAX and INT_MIN themselves are read exactly, and one above INT_MAX already saturates.
    // The last text is beyond 64 bits too, so the clamp must also hold where long is wider than
    // int. Text without leading digits gives 0, which a caller cannot tell from a real "0".
    struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {" \t-7", -7},
                 {"+3", 3},
                 {"12abc", 12},
                 {"", 0},
                 {"abc", 0},
                 {"-", 0},
                 {"2147483647", INT_MAX},
                 {"2147483648", INT_MAX},
                 {"4294967304", INT_MAX},
                 {"-2147483648", INT_MIN},
                 {"-99999999999999999999", INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(sl_textToInt(c.text), c.value) << c.text;
    // Null reads as 0, like an empty text. It stands outside the table because the loop streams
    // the text into the failure message.
    EXPECT_EQ(sl_textToInt(nullptr), 0);
}

TEST(RandNum, StaysBelowAThousandAndFollowsTheSharedGenerator)
{
    // The draws are random, so this loop can only show a breach of the range 0 to 999, not prove
    // its absence. The seeded comparison below pins the formula.
    for (int i = 0; i < 5000; i++) {
        int n = sl_getRandNum();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 999);
    }
    // It draws from the process's rand(): the same seed gives the same numbers.
    srand(4242);
    // The expected numbers are drawn first and the generator is then seeded again. The two
    // sequences agree only if each call takes exactly one value from rand() and reduces it modulo
    // 1000; an extra draw anywhere between would shift all later numbers.
    std::vector<int> expected;
    for (int i = 0; i < 8; i++) expected.push_back(rand() % 1000);
    srand(4242);
    for (int i = 0; i < 8; i++) EXPECT_EQ(sl_getRandNum(), expected[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------- sl_replaceCharInStr / sl_remCharFromStr

struct CharCase {
    // The same case type serves the replacing and the removing suite; the removing one leaves the
    // target character and the length at 0 and does not check them.
    const char* name;
    std::string text;
    char from;
    char to;  // '\0': remove
    std::string expected;
    uint32_t length;  // sl_replaceCharInStr's result
};

class ReplaceChar : public ::testing::TestWithParam<CharCase> {};

TEST_P(ReplaceChar, ReplacesEveryOccurrenceBelow256)
{
    const CharCase& c = GetParam();
    // The buffer is exactly the text plus its terminator, so there is no slack behind it for a
    // stray write to hide in.
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.push_back('\0');
    EXPECT_EQ(sl_replaceCharInStr(buf.data(), c.from, c.to), c.length);
    EXPECT_EQ(std::string(buf.data()), c.expected);
}

// 255 characters are the longest text that is changed. From 256 on the text stays as it was and
// the result is 256, also for 300 characters, so a result of 256 means "not processed" and not the
// real length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceChar,
    ::testing::Values(CharCase{"Dashes", "br-lan-1", '-', '_', "br_lan_1", 8},
                      CharCase{"Absent", "eth0", '-', '_', "eth0", 4},
                      CharCase{"Empty", "", '-', '_', "", 0},
                      CharCase{"Length255", repeat('-', 255), '-', '.', repeat('.', 255), 255},
                      CharCase{"Length256Unchanged", repeat('-', 256), '-', '.', repeat('-', 256), 256},
                      CharCase{"Length300Unchanged", repeat('-', 300), '-', '.', repeat('-', 300), 256}),
    [](const ::testing::TestParamInfo<CharCase>& i) { return std::string(i.param.name); });

class RemoveChar : public ::testing::TestWithParam<CharCase> {};

TEST_P(RemoveChar, RemovesEveryOccurrenceUpTo255)
{
    const CharCase& c = GetParam();
    LogCapture log;
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.push_back('\0');
    sl_remCharFromStr(buf.data(), c.from);
    EXPECT_EQ(std::string(buf.data()), c.expected);
    // The expected log follows from the length alone: a text of 256 characters or more gives
    // exactly one critical line and stays unchanged, a shorter one gives none, whether or not the
    // character occurs in it.
    bool refused = c.text.size() >= 256;
    EXPECT_EQ(log.count(SL_LOG_CRITICAL), refused ? 1u : 0u) << log.dump();
}

// Removal closes the gap, so "eth-1-2" becomes "eth12" and a text made up of that character alone
// becomes empty. The two long cases differ by one character: 2+253 = 255 loses its dash, 2+254 =
// 256 keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveChar,
    ::testing::Values(CharCase{"Dashes", "eth-1-2", '-', 0, "eth12", 0},
                      CharCase{"OnlyThatChar", "----", '-', 0, "", 0},
                      CharCase{"Absent", "eth0", '-', 0, "eth0", 0},
                      CharCase{"Empty", "", '-', 0, "", 0},
                      CharCase{"Length255", "a-" + repeat('b', 253), '-', 0, "a" + repeat('b', 253), 0},
                      CharCase{"Length256Unchanged", "a-" + repeat('b', 254), '-', 0, "a-" + repeat('b', 254), 0}),
    [](const ::testing::TestParamInfo<CharCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- sl_replaceWordInStr

struct WordCase {
    const char* name;
    // Copied with its terminator into the test's 200-byte buffer, so it may have at most 199
    // characters.
    std::string text;
    const char* word;
    std::string replace;
    std::string expected;
    int logLevel;  // the one line expected besides DEBUG ones, 0 for none
};

class ReplaceWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(ReplaceWord, ReplacesTheFirstOccurrenceOnly)
{
    const WordCase& c = GetParam();
    LogCapture log;
    // A 200-byte buffer so a 128-character text can be held; the function uses 128 of it.
    char buf[200];
    // The filler is what the closing loop looks for: a byte behind the function's share that is no
    // longer 'z' was overwritten. No case may therefore rely on a 'z' in that range for anything
    // else.
    memset(buf, 'z', sizeof buf);
    memcpy(buf, c.text.c_str(), c.text.size() + 1);
    sl_replaceWordInStr(buf, c.word, c.replace.c_str());
    EXPECT_EQ(std::string(buf), c.expected);
    // Both levels are counted in each case, so a wrong level fails twice: once for the line that
    // is missing and once for the line that should not be there.
    EXPECT_EQ(log.count(SL_LOG_INFO), c.logLevel == SL_LOG_INFO ? 1u : 0u) << log.dump();
    EXPECT_EQ(log.count(SL_LOG_CRITICAL), c.logLevel == SL_LOG_CRITICAL ? 1u : 0u) << log.dump();
    // Nothing is written behind the 128 characters the function owns.
    for (size_t i = std::max<size_t>(128, c.text.size() + 1); i < sizeof buf; i++) ASSERT_EQ(buf[i], 'z') << "byte " << i;
}

// Makes the limit easy to reckon: with "X" behind it the text has 121 characters, and once "X" is
// replaced the length is 120 plus that of the replacement.
const std::string k120 = repeat('a', 120);

// Two limits are told apart. A text of 124+4 = 128 characters is refused and stays as it is. A
// text that is accepted but whose result would not fit, 120+8 = 128 plus terminator, is emptied,
// so the caller loses its original; 120+7 = 127 still fits. "lan" to "lan2" shows that the
// replacement is not searched again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceWord,
    ::testing::Values(
        WordCase{"FirstOnlyEmptyReplacement", "eth0 eth1 eth0", "eth0", "", " eth1 eth0", 0},
        WordCase{"Middle", "eth0 eth1 eth0", "eth1", "wan", "eth0 wan eth0", 0},
        WordCase{"AtEnd", "br-lan", "lan", "lan2", "br-lan2", 0},
        WordCase{"NotFound", "eth0", "wan", "x", "eth0", SL_LOG_INFO},
        WordCase{"Text127", repeat('b', 123) + "eth0", "eth0", "ETH0", repeat('b', 123) + "ETH0", 0},
        WordCase{"Text128Unchanged", repeat('b', 124) + "eth0", "eth0", "", repeat('b', 124) + "eth0", SL_LOG_CRITICAL},
        WordCase{"ResultOf127Fits", k120 + "X", "X", repeat('r', 7), k120 + repeat('r', 7), 0},
        WordCase{"ResultOf128Empties", k120 + "X", "X", repeat('r', 8), "", SL_LOG_CRITICAL},
        WordCase{"ResultFarTooLongEmpties", k120 + "X", "X", repeat('r', 60), "", SL_LOG_CRITICAL}),
    [](const ::testing::TestParamInfo<WordCase>& i) { return std::string(i.param.name); });

TEST(ReplaceWordLog, NotFoundAndTooLongLines)
{
    // Both calls log into the same capture, and the two lines are looked up by level and text.
    LogCapture log;
    char text[128] = "eth0 eth1";
    sl_replaceWordInStr(text, "wan", "x");
    EXPECT_TRUE(log.has(SL_LOG_INFO, "Word[wan] is not found in the String[eth0 eth1]\n")) << log.dump();

    char full[128];
    // 122 bytes are the 120 characters, the "X" and the terminator. The result would be 120+8 =
    // 128 characters, one too many for the buffer.
    memcpy(full, (k120 + "X").c_str(), 122);
    sl_replaceWordInStr(full, "X", "12345678");
    EXPECT_STREQ(full, "");
    // The line carries the whole result that did not fit, although the buffer is already empty, so
    // the log is the place where the lost text can still be seen.
    EXPECT_TRUE(log.has(SL_LOG_CRITICAL, "Error[-406] : " + k120 + "12345678\n")) << log.dump();
}

// ---------------------------------------------------------------- sl_validateNwAddrNetmaskSet

struct NetmaskCase {
    // An address passes when it has no bit set outside the mask, that is, when address AND NOT
    // mask is 0.
    const char* addr;
    const char* mask;
    int result;
};

class NwAddrNetmask : public ::testing::TestWithParam<NetmaskCase> {};

TEST_P(NwAddrNetmask, NoAddressBitOutsideTheMask)
{
    const NetmaskCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(sl_validateNwAddrNetmaskSet(c.addr, c.mask), c.result) << c.addr << " " << c.mask;
    // Compares presence with refusal, so it checks both directions: the error line must appear for
    // a refused pair and must be absent for an accepted one.
    EXPECT_EQ(log.has(SL_LOG_ERROR, std::string("Improper combination of Network address and Subnetmask [") + c.addr +
                                        ":" + c.mask + "] ...\n"),
              c.result != 0)
        << log.dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, NwAddrNetmask,
                         ::testing::Values(NetmaskCase{"192.168.1.0", "255.255.255.0", 0},
                                           NetmaskCase{"192.168.1.1", "255.255.255.0", -1},
                                           NetmaskCase{"10.0.0.0", "255.0.0.0", 0},
                                           NetmaskCase{"10.1.0.0", "255.0.0.0", -1},
                                           NetmaskCase{"192.168.1.128", "255.255.255.128", 0},
                                           NetmaskCase{"192.168.1.129", "255.255.255.128", -1},
                                           NetmaskCase{"1.2.3.4", "255.255.255.255", 0},
                                           NetmaskCase{"0.0.0.0", "0.0.0.0", 0},
                                           NetmaskCase{"1.0.0.0", "0.0.0.0", -1},
                                           // A text that is not an address counts as 0.0.0.0.
                                           NetmaskCase{"not-an-address", "255.255.255.0", 0},
                                           NetmaskCase{"192.168.1.0", "not-a-mask", -1}));

// ---------------------------------------------------------------- sl_prefixToCIDR

struct CidrCase {
    int prefix;
    const char* mask;  // nullptr: nothing written
};

class PrefixToCIDR : public ::testing::TestWithParam<CidrCase> {};

TEST_P(PrefixToCIDR, WritesTheMaskOfIPv4Lengths)
{
    const CidrCase& c = GetParam();
    // The marker text shows whether the function wrote at all; on refusal it must still be there
    // in full.
    char out[128] = "untouched";
    int rc = sl_prefixToCIDR(c.prefix, out);
    if (c.mask != nullptr) {
        EXPECT_EQ(rc, 0);
        EXPECT_STREQ(out, c.mask);
    } else {
        EXPECT_EQ(rc, -1);
        EXPECT_STREQ(out, "untouched");
    }
}

// Lengths 1 to 32 are accepted; 0 is refused, although it would be a legal mask. For 23, the third
// byte has seven leading ones, 128+64+32+16+8+4+2 = 254. The extreme values matter because
// shifting a 32-bit value by a negative or too large count is undefined in C.
INSTANTIATE_TEST_SUITE_P(Cases, PrefixToCIDR,
                         ::testing::Values(CidrCase{0, nullptr}, CidrCase{1, "128.0.0.0"}, CidrCase{8, "255.0.0.0"},
                                           CidrCase{23, "255.255.254.0"}, CidrCase{24, "255.255.255.0"},
                                           CidrCase{25, "255.255.255.128"}, CidrCase{31, "255.255.255.254"},
                                           CidrCase{32, "255.255.255.255"}, CidrCase{33, nullptr},
                                           CidrCase{64, nullptr}, CidrCase{32766, nullptr},
                                           CidrCase{INT_MAX, nullptr}, CidrCase{-1, nullptr},
                                           CidrCase{INT_MIN, nullptr}));

// ---------------------------------------------------------------- sl_validateIPv4Addr

struct IPv4Case {
    const char* text;
    // 0 means valid and -1 invalid, the reverse sense of sl_validateIPv6Addr, which returns 1 for
    // valid and 0 for invalid. Swapping one call for the other needs its condition turned round.
    int result;
};

class ValidateIPv4 : public ::testing::TestWithParam<IPv4Case> {};

TEST_P(ValidateIPv4, ZeroForDottedAddresses)
{
    const IPv4Case& c = GetParam();
    LogCapture log;
    EXPECT_EQ(sl_validateIPv4Addr(c.text), c.result) << c.text;
    // Each outcome has its own line and level, so the log is checked for accepted as well as
    // refused texts.
    if (c.result == 0)
        EXPECT_TRUE(log.has(SL_LOG_DEBUG, std::string("\"") + c.text + "\" is Valid IPv4 Address\n")) << log.dump();
    else
        EXPECT_TRUE(log.has(SL_LOG_ERROR, std::string("\"") + c.text + "\" is Invalid IPv4 Address\n")) << log.dump();
}

// The whole text must be four decimal parts of at most 255. A prefix length, a bare slash or a
// blank at either end is refused, so callers have to strip these first.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateIPv4,
                         ::testing::Values(IPv4Case{"192.168.1.1", 0}, IPv4Case{"0.0.0.0", 0},
                                           IPv4Case{"255.255.255.255", 0}, IPv4Case{"256.1.1.1", -1},
                                           IPv4Case{"1.2.3", -1}, IPv4Case{"1.2.3.4.5", -1},
                                           IPv4Case{"1.2.3.4/24", -1}, IPv4Case{"1.2.3.4/", -1},
                                           IPv4Case{" 1.2.3.4", -1}, IPv4Case{"1.2.3.4 ", -1},
                                           IPv4Case{"::1", -1}, IPv4Case{"", -1}, IPv4Case{"abc", -1}));

// Kept out of the table because the parameterised test builds a std::string from the text, which
// is undefined for a null pointer.
TEST(ValidateIPv4Null, IsInvalid) { EXPECT_EQ(sl_validateIPv4Addr(nullptr), -1); }

// ---------------------------------------------------------------- sl_validateIPv6Addr

struct IPv6Case {
    const char* name;
    std::string text;
    int result;
    // Null in the refused cases, where it is not read: the test then compares with the marker text
    // instead.
    const char* addr;  // expected address out when valid
    uint32_t length;
};

class ValidateIPv6 : public ::testing::TestWithParam<IPv6Case> {};

TEST_P(ValidateIPv6, OneForAddressesWithLengthsUpTo128)
{
    const IPv6Case& c = GetParam();
    char out[128] = "untouched";
    // No case expects 77, so an unchanged value proves that the length was not written.
    uint32_t length = 77;
    EXPECT_EQ(sl_validateIPv6Addr(c.text.c_str(), out, &length), c.result);
    if (c.result == 1) {
        EXPECT_STREQ(out, c.addr);
        EXPECT_EQ(length, c.length);
    } else {
        EXPECT_STREQ(out, "untouched");
        EXPECT_EQ(length, 77u);
    }
}

// Without a slash the length comes out as 0, just as for "::/0" and "fd00::/", so the length alone
// does not tell whether one was given. Lengths run from 0 to 128. IPv4 is refused on its own but
// accepted in mapped form, and a refusal leaves both outputs alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateIPv6,
    ::testing::Values(IPv6Case{"WithLength", "fd00::/48", 1, "fd00::", 48},
                      IPv6Case{"WithoutLength", "2001:db8::1", 1, "2001:db8::1", 0},
                      IPv6Case{"LengthZero", "::/0", 1, "::", 0},
                      IPv6Case{"Length128", "2001:db8::1/128", 1, "2001:db8::1", 128},
                      IPv6Case{"Length129", "fd00::/129", 0, nullptr, 0},
                      // Read as atoi reads: no digits after the slash is a length of 0.
                      IPv6Case{"MissingLength", "fd00::/", 1, "fd00::", 0},
                      IPv6Case{"NegativeLength", "fd00::/-1", 0, nullptr, 0},
                      IPv6Case{"HugeLength", "fd00::/99999999999999999999", 0, nullptr, 0},
                      IPv6Case{"MappedIPv4", "::ffff:192.168.1.1/96", 1, "::ffff:192.168.1.1", 96},
                      IPv6Case{"IPv4", "192.168.1.1", 0, nullptr, 0},
                      IPv6Case{"IPv4WithLength", "192.168.1.1/24", 0, nullptr, 0},
                      IPv6Case{"TwoDoubleColons", "2001:db8::1::2", 0, nullptr, 0},
                      IPv6Case{"BadDigit", "gggg::1/64", 0, nullptr, 0},
                      IPv6Case{"OnlyLength", "/64", 0, nullptr, 0},
                      IPv6Case{"Empty", "", 0, nullptr, 0},
                      IPv6Case{"TooLongToSplit", repeat('1', 200), 0, nullptr, 0},
                      IPv6Case{"AddressTooLongToSplit", repeat('1', 200) + "/64", 0, nullptr, 0}),
    [](const ::testing::TestParamInfo<IPv6Case>& i) { return std::string(i.param.name); });

// Address and length are judged and logged separately: the address is reported valid even though
// 129 exceeds 128 and the call as a whole returns 0.
TEST(ValidateIPv6Log, AddressAndLengthLines)
{
    LogCapture log;
    char out[128];
    uint32_t length = 0;
    EXPECT_EQ(sl_validateIPv6Addr("fd00::/129", out, &length), 0);
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "addr[fd00::]:Valid\n")) << log.dump();
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "prefixlen[129]:Invalid\n")) << log.dump();
}

// ---------------------------------------------------------------- sl_splitIPv6Addr

struct SplitCase {
    const char* name;
    const char* text;
    // Real size of the output and also the size passed in, so a write past it lands outside the
    // heap block.
    uint32_t outSize;
    int result;
    const char* addr;
    uint32_t length;
};

class SplitIPv6 : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitIPv6, AddressMustFitTheOutput)
{
    const SplitCase& c = GetParam();
    LogCapture log;
    // The filler has no terminator, so the string comparison below holds only if the function ends
    // its output itself, on refusal too.
    std::vector<char> out(c.outSize, 'q');
    uint32_t length = 77;
    EXPECT_EQ(sl_splitIPv6Addr(c.text, out.data(), c.outSize, &length), c.result);
    EXPECT_STREQ(out.data(), c.addr);
    if (c.result == 0) {
        EXPECT_EQ(length, c.length);
    } else {
        // A refusal is not without trace here: the length keeps its value, but the address output
        // is emptied, unlike in sl_validateIPv6Addr, where both stay.
        EXPECT_EQ(length, 77u);
        EXPECT_TRUE(log.has(SL_LOG_CRITICAL, std::string("Error[-406] : ") + c.text + "\n")) << log.dump();
    }
}

// With a slash the output needs one byte more than address and terminator: "ab::" has 4 characters
// and is refused at size 5 but passes at 6, while without a slash 5 is enough. The text is cut at
// the first slash, and "64/8" is read as 64.
INSTANTIATE_TEST_SUITE_P(Cases, SplitIPv6,
                         ::testing::Values(SplitCase{"SlashRoomy", "ab::/64", 6, 0, "ab::", 64},
                                           SplitCase{"SlashExactFitRefused", "ab::/64", 5, -1, "", 0},
                                           SplitCase{"NoSlashExactFit", "ab::", 5, 0, "ab::", 0},
                                           SplitCase{"NoSlashTooLong", "ab::1", 5, -1, "", 0},
                                           SplitCase{"FirstSlash", "ab::/64/8", 16, 0, "ab::", 64}),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- sl_ValidatePortRange

struct PortCase {
    const char* name;
    std::string text;
    // Both ports are in and out: a single port sets only the start, and the end the caller brought
    // along is used for the check and kept.
    int32_t startBefore, endBefore;
    int result;
    // Checked for refused texts too, since values may already have been stored when the refusal
    // comes.
    int32_t start, end;  // values afterwards
};

class PortRange : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortRange, DecimalPortsInOrder)
{
    const PortCase& c = GetParam();
    int32_t start = c.startBefore, end = c.endBefore;
    EXPECT_EQ(sl_ValidatePortRange(c.text.c_str(), &start, &end), c.result);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// Only the result tells whether the ports may be used: "90-80" and "1000-70000" are refused with
// both numbers stored. "10a-20" and texts of 64 characters or more are refused before anything is
// stored, and "99999999999999999999-1" stores the saturated start but not the end. Dashes merely
// separate and empty parts are skipped, so "-80" is the single port 80 and not a negative number.
// A single port still needs a fitting end: 80 with a kept end of 10 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortRange,
    ::testing::Values(
        PortCase{"Single", "80", -5, 65535, 1, 80, 65535},
        PortCase{"SingleAboveKeptEnd", "80", -5, 10, 0, 80, 10},
        PortCase{"Range", "80-90", -5, -5, 1, 80, 90},
        PortCase{"EqualEnds", "80-80", -5, -5, 1, 80, 80},
        PortCase{"Reversed", "90-80", -5, -5, 0, 90, 80},
        PortCase{"DashOnly", "-", -5, -5, 0, -5, -5},
        PortCase{"Empty", "", -5, -5, 0, -5, -5},
        PortCase{"Widest", "1-65535", -5, -5, 1, 1, 65535},
        PortCase{"FromZero", "0-1", -5, -5, 1, 0, 1},
        PortCase{"EndTooBig", "1000-70000", -5, -5, 0, 1000, 70000},
        PortCase{"StartTooBig", "65536", -5, 70000, 0, 65536, 70000},
        PortCase{"NotDigits", "10a-20", -5, -5, 0, -5, -5},
        PortCase{"Blank", " 80", -5, 100, 0, -5, 100},
        PortCase{"Sign", "+80", -5, 100, 0, -5, 100},
        PortCase{"ThreeParts", "1-2-3", -5, -5, 0, 1, 2},
        PortCase{"EmptyPartsSkipped", "80--90", -5, -5, 1, 80, 90},
        PortCase{"LeadingDash", "-80", -5, 100, 1, 80, 100},
        PortCase{"Overflowing", "99999999999999999999-1", -5, -5, 0, INT32_MAX, -5},
        PortCase{"Length63", repeat('0', 61) + "80", -5, 100, 1, 80, 100},
        PortCase{"Length64Refused", repeat('0', 62) + "80", -5, 100, 0, -5, 100},
        PortCase{"Length200Refused", "80-" + repeat('9', 197), -5, -5, 0, -5, -5}),
    [](const ::testing::TestParamInfo<PortCase>& i) { return std::string(i.param.name); });

TEST(PortRangeLog, ValidRangeLogsBothPorts)
{
    LogCapture log;
    int32_t start = 0, end = 0;
    EXPECT_EQ(sl_ValidatePortRange("1000-2000", &start, &end), 1);
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "startPort:1000\n")) << log.dump();
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "endPort:2000\n")) << log.dump();
}

// ---------------------------------------------------------------- sl_isValidIfName / sl_isValidSectionName

struct NameCase {
    const char* name;
    const char* text;
    // Expected result of sl_isValidIfName, 1 for accepted; the next field is the same for
    // sl_isValidSectionName.
    int ifName;
    int section;
};

class NameChecks : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameChecks, OnlyPlainNamesPass)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(sl_isValidIfName(c.text), c.ifName);
    EXPECT_EQ(sl_isValidSectionName(c.text), c.section);
}

// Neither check contains the other. Interface names may hold dots, dashes and '@' but end at 15
// characters, as Linux allows 16 bytes with the terminator. Section names take letters, digits and
// underscores and pass at 16. "." and ".." are refused because interfaces appear as directories in
// sysfs, while "..." is an ordinary name. The non-ASCII bytes are negative where char is signed,
// which a character class lookup must not be given directly.
INSTANTIATE_TEST_SUITE_P(
    Names, NameChecks,
    ::testing::Values(NameCase{"Null", nullptr, 0, 0}, NameCase{"Empty", "", 0, 0},
                      NameCase{"Plain", "eth1_2", 1, 1}, NameCase{"VlanDot", "eth1.100", 1, 0},
                      NameCase{"AtAndDash", "br-lan@x", 1, 0}, NameCase{"Dot", ".", 0, 0},
                      NameCase{"DotDot", "..", 0, 0}, NameCase{"ThreeDots", "...", 1, 0},
                      NameCase{"Length15", "abcdefghijklmno", 1, 1}, NameCase{"Length16", "abcdefghijklmnop", 0, 1},
                      NameCase{"Slash", "a/b", 0, 0}, NameCase{"Space", "a b", 0, 0},
                      NameCase{"Semicolon", "eth0;reboot", 0, 0}, NameCase{"Quote", "a'b", 0, 0},
                      NameCase{"NonAscii", "eth\xc3\xa9", 0, 0}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

TEST(NameChecksLog, RefusalIsLoggedUnderTheCallersName)
{
    LogCapture log;
    EXPECT_EQ(sl_checkIfName("writer", "eth1"), 1);
    EXPECT_EQ(sl_checkSectionName("writer", "wan_1"), 1);
    // Accepted names must log nothing. This also makes the count of three below belong to the
    // refusals alone.
    EXPECT_TRUE(capturedLog().empty()) << log.dump();
    EXPECT_EQ(sl_checkIfName("writer", "a;b"), 0);
    EXPECT_EQ(sl_checkSectionName("writer", "wan-1"), 0);
    EXPECT_EQ(sl_checkSectionName("writer", nullptr), 0);
    // Stops the test when the count is wrong, since the next line indexes the first entry.
    ASSERT_EQ(capturedLog().size(), 3u) << log.dump();
    // A find from the back limited to position 0 is a "starts with" test: the line must open with
    // the name handed in as first argument, not with that of the checking function.
    EXPECT_EQ(capturedLog()[0].text.rfind("libquorvel{writer, ", 0), 0u) << log.dump();
    EXPECT_TRUE(log.has(SL_LOG_ERROR, "Invalid interface name [a;b]\n")) << log.dump();
    EXPECT_TRUE(log.has(SL_LOG_ERROR, "Invalid UCI section name [wan-1]\n")) << log.dump();
    // A null name is logged as empty brackets instead of being passed on to the formatting.
    EXPECT_TRUE(log.has(SL_LOG_ERROR, "Invalid UCI section name []\n")) << log.dump();
}

}  // namespace
