// The stand-ins of the system API (mirel) and the functional API (dolv): journal, script, MAC
// pool, counters, VLAN table.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "dolv.h"
#include "mirel.h"

namespace {

// Reads entries by index until the stub returns null. The texts are copied into strings, so the
// result stays usable after the stub is reset.
std::vector<std::string> mirelJournal()
{
    std::vector<std::string> out;
    for (size_t i = 0; const char* l = mirel_stub_journal(i); i++) out.push_back(l);
    return out;
}

std::vector<std::string> dolvJournal()
{
    std::vector<std::string> out;
    for (size_t i = 0; const char* l = dolv_stub_journal(i); i++) out.push_back(l);
    return out;
}

// The stub's state belongs to the process, not to an object, so it is reset on both sides of each
// test: before, against what ran earlier, and after, so that no script or journal is left behind.
class Mirel : public ::testing::Test {
protected:
    void SetUp() override { mirel_stub_reset(); }
    void TearDown() override { mirel_stub_reset(); }
};

// ---------------------------------------------------------------- commands

TEST_F(Mirel, SpawnJournalsAndRunsNothingByDefault)
{
    // The seed 99 is a value the default never gives, so the 0 read afterwards proves that the
    // stub stored a status.
    int status = 99;
    EXPECT_EQ(mirel_spawn("/sbin/ifup wan1", 1, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mirel_spawn("route del default dev eth1", 1, &status), 0);
    EXPECT_EQ(mirelJournal(), (std::vector<std::string>{"spawn: /sbin/ifup wan1", "spawn: route del default dev eth1"}));
    EXPECT_EQ(mirel_stub_journalSize(), 2u);
    // The index just past the last entry gives null, which is the end mark that the journal
    // helper's loop relies on.
    EXPECT_EQ(mirel_stub_journal(2), nullptr);
}

// One command with the expected outcome: run is what the call must return, status what it must
// leave in a variable seeded with 99.
struct SpawnCase {
    const char* command;
    int run;
    int status;  // expected exit status, 99 when none is stored
};

class MirelScript : public Mirel, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(MirelScript, ExactBeforeLongestPrefix)
{
    // Entry order does not decide between the kinds. "/sbin/ifup wan1" fits both prefixes and the
    // exact entry listed after them, and gets 1; with " x" appended only the prefixes fit, and the
    // longer one gives 3. Between two equal exact entries the later one wins, hence 8 for wan9.
    ASSERT_EQ(mirel_stub_configure(R"({
        "logProfile": 7,
        "commands": [
            {"prefix": "/sbin/", "status": 2},
            {"prefix": "/sbin/ifup ", "status": 3},
            {"match": "/sbin/ifup wan1", "status": 1},
            {"match": "/etc/init.d/odhcpd restart", "run": -1, "status": 5},
            {"match": "/sbin/ifup wan9", "status": 7},
            {"match": "/sbin/ifup wan9", "status": 8}
        ]})"),
              0);
    const SpawnCase& c = GetParam();
    int status = 99;
    EXPECT_EQ(mirel_spawn(c.command, 1, &status), c.run);
    // When the scripted run is -1 the status in the same entry is not stored: the odhcpd case
    // names 5, yet the variable keeps its 99.
    EXPECT_EQ(status, c.status);
    // The command is journalled whatever the outcome, including the one that could not be run.
    EXPECT_EQ(mirelJournal(), std::vector<std::string>{std::string("spawn: ") + c.command});
}

INSTANTIATE_TEST_SUITE_P(Cases, MirelScript,
                         ::testing::Values(SpawnCase{"/sbin/ifup wan1", 0, 1},           // exact
                                           SpawnCase{"/sbin/ifup wan1 x", 0, 3},         // longest prefix
                                           SpawnCase{"/sbin/ifdown wan1", 0, 2},         // shorter prefix
                                           SpawnCase{"/etc/init.d/odhcpd restart", -1, 99},  // could not run
                                           SpawnCase{"/sbin/ifup wan9", 0, 8},           // last one wins
                                           SpawnCase{"ifup wan1", 0, 0},                 // default
                                           SpawnCase{"/sbin/ifup wan", 0, 3}));

TEST_F(Mirel, ProcdAndKillAllJournalAndAnswerFromTheScript)
{
    // The record must start zeroed, because the stub refuses one with bytes set outside its first
    // byte and its two text fields.
    auto* spawn = static_cast<MirelProcdSpawn*>(calloc(1, sizeof(MirelProcdSpawn)));
    ASSERT_NE(spawn, nullptr);
    spawn->ucStart = 1;
    strcpy(spawn->sCommand, "netifd");
    strcpy(spawn->sName, "netifd");
    EXPECT_EQ(mirel_procdSpawn("start", spawn), 0);
    EXPECT_EQ(mirel_killAll("quagga", 1), 0);
    // Until this script is given both calls answer 0. The results are not journalled, so the
    // entries before and after it read the same.
    ASSERT_EQ(mirel_stub_configure(R"({"procd": {"result": -3}, "killall": {"result": 4}})"), 0);
    EXPECT_EQ(mirel_procdSpawn("start", spawn), -3);
    EXPECT_EQ(mirel_killAll("quagga", 1), 4);
    free(spawn);
    EXPECT_EQ(mirelJournal(), (std::vector<std::string>{"procd: start name=netifd command=netifd", "killall: quagga 1",
                                                        "procd: start name=netifd command=netifd", "killall: quagga 1"}));
}

// The refusal hook is a bare function pointer without a context argument, so what it hears has to
// be gathered in a global. The fixture clears it before each test, and the tests clear it between
// cases.
std::vector<std::string> g_refusals;
void noteRefusal(const char* what) { g_refusals.emplace_back(what); }

// Calls the system API would not serve as the library means them: journalled, refused and told.
class MirelStrict : public Mirel {
protected:
    void SetUp() override
    {
        Mirel::SetUp();
        g_refusals.clear();
        mirel_stub_setRefusalHook(noteRefusal);
    }
    void TearDown() override
    {
        // The hook is taken out again so that tests on the plain fixture do not go on writing to
        // the global list.
        mirel_stub_setRefusalHook(nullptr);
        Mirel::TearDown();
    }
};

TEST_F(MirelStrict, OnlyWaitingRunsWithAPlaceForTheStatusAreServed)
{
    int status = 99;
    struct {
        const char* command;
        int wait;
        int* status;
        const char* refusal;
    } const cases[] = {
        {"/sbin/ifup wan1", 0, &status, "mirel_spawn(\"/sbin/ifup wan1\", 0, status)"},
        {"/sbin/ifup wan1", 2, &status, "mirel_spawn(\"/sbin/ifup wan1\", 2, status)"},
        {"/sbin/ifup wan1", 1, nullptr, "mirel_spawn(\"/sbin/ifup wan1\", 1, NULL)"},
        {nullptr, 1, &status, "mirel_spawn(NULL, 1, status)"},
    };
    // The script would give any of these commands under /sbin/ the status 4. A refused call that
    // still consulted it would turn the 99 into 4, which the loop would notice.
    ASSERT_EQ(mirel_stub_configure(R"({"commands": [{"prefix": "/sbin/", "status": 4}]})"), 0);
    for (const auto& c : cases) {
        g_refusals.clear();
        EXPECT_EQ(mirel_spawn(c.command, c.wait, c.status), -1) << c.refusal;
        EXPECT_EQ(status, 99) << "no status stored";
        EXPECT_EQ(g_refusals, std::vector<std::string>{c.refusal});
    }
    // One entry for each of the four refused calls, the one with a null command included, so
    // refusal comes in addition to journalling and not instead of it.
    EXPECT_EQ(mirelJournal().size(), 4u) << "each asked command is journalled";
    g_refusals.clear();
    // The same command with wait 1 and a place for the status is served, which shows that the
    // arguments and not the command caused the refusals.
    EXPECT_EQ(mirel_spawn("/sbin/ifup wan1", 1, &status), 0);
    EXPECT_EQ(status, 4);
    EXPECT_TRUE(g_refusals.empty());
}

TEST_F(MirelStrict, ProcdRecordsWithAFieldOutOfPlaceAreRefused)
{
    auto* rec = static_cast<MirelProcdSpawn*>(calloc(1, sizeof(MirelProcdSpawn)));
    ASSERT_NE(rec, nullptr);
    // The record is written by byte offset here instead of by member name, so the test pins the
    // layout itself: a flag at 0, the command text at 2084 and the service name at 4132.
    auto* bytes = reinterpret_cast<unsigned char*>(rec);
    // Restores a record that is accepted. The command field is 2048 bytes long and ends exactly
    // where the name starts, since 2084 + 2048 = 4132.
    auto good = [&] {
        memset(rec, 0, sizeof *rec);
        bytes[0] = 1;
        strcpy(reinterpret_cast<char*>(bytes + 2084), "netifd");
        strcpy(reinterpret_cast<char*>(bytes + 4132), "netifd");
    };
    good();
    // With 6 scripted, a served record returns 6 and a refused one -1, so the two cannot be
    // confused.
    ASSERT_EQ(mirel_stub_configure(R"({"procd": {"result": 6}})"), 0);
    EXPECT_EQ(mirel_procdSpawn("start", rec), 6);
    EXPECT_TRUE(g_refusals.empty());
    // The action and record members have defaults, so only the last two rows need to name them.
    // Text written at 2080 puts "neti" before the command field and leaves "fd" inside it; the
    // command is then not empty, and the stray bytes in front are what gets refused. Filling a
    // whole field with 'n' leaves it without a terminator, which counts as having no text even
    // though a zero byte follows further on.
    struct {
        const char* what;
        std::function<void()> change;
        const char* action = "start";
        bool record = true;
    } const cases[] = {
        {"byte 0 is 0, not 1", [&] { bytes[0] = 0; }},
        {"byte 0 is 2, not 1", [&] { bytes[0] = 2; }},
        {"no command text at offset 2084", [&] { bytes[2084] = 0; }},
        {"no service name at offset 4132", [&] { bytes[4132] = 0; }},
        {"no command text at offset 2084", [&] { memset(bytes + 2084, 'n', 2048); }},  // unterminated
        {"no service name at offset 4132", [&] { memset(bytes + 4132, 'n', 1024); }},
        {"bytes set outside byte 0 and the two text fields",
         [&] { strcpy(reinterpret_cast<char*>(bytes + 2080), "netifd"); }},  // text four bytes early
        {"bytes set outside byte 0 and the two text fields", [&] { bytes[7203] = 1; }},
        {"no record", [] {}, "start", false},
        {"no action", [] {}, nullptr},
    };
    for (const auto& c : cases) {
        // The record is rebuilt before the change, not after it, so each case carries just its own
        // fault and the single expected refusal is the one it caused.
        good();
        c.change();
        g_refusals.clear();
        EXPECT_EQ(mirel_procdSpawn(c.action, c.record ? rec : nullptr), -1) << c.what;
        EXPECT_EQ(g_refusals, std::vector<std::string>{std::string("mirel_procdSpawn: ") + c.what});
    }
    free(rec);
}

TEST_F(Mirel, ConfigureRefusesBadTextsAndKeepsWhatItHad)
{
    // This is the script that has to survive: every text below must be refused without replacing
    // it.
    ASSERT_EQ(mirel_stub_configure(R"({"commands": [{"match": "a", "status": 1}]})"), 0);
    // The rows cover wrong types, misspelt or unknown keys, an entry with both or neither of match
    // and prefix, and numbers out of range. 4294967296 is one more than a 32-bit counter can hold.
    const char* bad[] = {
        "not json",
        "[]",
        R"({"commands": {"match": "a"}})",
        R"({"commands": [{"match": "a", "prefix": "b"}]})",
        R"({"commands": [{"status": 1}]})",
        R"({"commands": [{"match": "a", "stauts": 1}]})",
        R"({"commands": [{"match": "a", "status": "1"}]})",
        R"({"macPool": {"size": 0}})",
        R"({"macPool": {"size": 256}})",
        R"({"macPool": {"dry": 1}})",
        R"({"macPool": {"swap": "fail"}})",
        R"({"stats": {"eth1": {"rxBytes": -1}}})",
        R"({"stats": {"eth1": {"rxErrors": 4294967296}}})",
        R"({"stats": {"eth1": {"bytes": 1}}})",
        R"({"procd": {"result": 1, "x": 2}})",
        // A bad part refuses the good parts of the same text too.
        R"({"commands": [{"match": "a", "status": 2}], "killall": 1})",
    };
    for (const char* text : bad) EXPECT_EQ(mirel_stub_configure(text), -1) << text;
    EXPECT_EQ(mirel_stub_configure(nullptr), -1);
    int status = 0;
    EXPECT_EQ(mirel_spawn("a", 1, &status), 0);
    // Still the 1 of the first script. The last refused text holds a valid entry that gives "a"
    // the status 2, so a 2 here would mean that a text is applied part by part before it has been
    // checked whole.
    EXPECT_EQ(status, 1);
}

TEST_F(Mirel, ResetForgetsScriptJournalAndPool)
{
    ASSERT_EQ(mirel_stub_configure(R"({"commands": [{"match": "a", "status": 1}]})"), 0);
    char mac[32];
    // Takes an address before the reset, so that the null answer for eth1 afterwards shows that it
    // was given up and not that it was never held.
    ASSERT_EQ(mirel_getNextMacaddr("eth1", 1, mac), 0);
    mirel_stub_reset();
    EXPECT_EQ(mirel_stub_journalSize(), 0u);
    EXPECT_EQ(mirel_stub_poolAddress("eth1"), nullptr);
    // The seed 9 is neither the scripted 1 nor the default 0, so the 0 below shows that the
    // command is answered by default again.
    int status = 9;
    EXPECT_EQ(mirel_spawn("a", 1, &status), 0);
    EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------- MAC pool

std::string take(const char* ifname, uint32_t global)
{
    char out[32];
    // The filler makes an address that was not written, or written without its terminator, show up
    // in the comparison instead of passing by chance.
    memset(out, 'q', sizeof out);
    if (mirel_getNextMacaddr(ifname, global, out) != 0) return "failed";
    return out;
}

TEST_F(Mirel, PoolHandsEachNameItsOwnStableAddress)
{
    // Declarators are initialised from left to right, so the order of the requests is fixed.
    // Global and local addresses are numbered separately: eth1 and eth2 get global 01 and 02, and
    // eth1_wan2 starts again at local 01.
    std::string eth1 = take("eth1", 1), eth2 = take("eth2", 1), wan = take("eth1_wan2", 0), lan = take("br-lan", 0);
    EXPECT_EQ(eth1, "00:00:5e:00:53:01");
    EXPECT_EQ(eth2, "00:00:5e:00:53:02");
    EXPECT_EQ(wan, "02:00:5e:00:53:01");
    EXPECT_EQ(lan, "02:00:5e:00:53:02");
    for (const std::string& a : {eth1, eth2, wan, lan}) EXPECT_EQ(mirel_isValidMacAddress(a.c_str()), 0) << a;
    // Global addresses are universally administered, local ones carry the locally-administered bit.
    EXPECT_EQ(strtoul(eth1.substr(0, 2).c_str(), nullptr, 16) & 0x02u, 0u);
    EXPECT_EQ(strtoul(wan.substr(0, 2).c_str(), nullptr, 16) & 0x02u, 0x02u);

    // Repeated requests give the same address, whatever the pool flag.
    EXPECT_EQ(take("eth1", 1), eth1);
    EXPECT_EQ(take("eth1", 0), eth1);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), eth1.c_str());
    EXPECT_EQ(mirel_stub_poolAddress("eth9"), nullptr);
}

TEST_F(Mirel, RemovedAddressGoesBackToThePool)
{
    std::string eth1 = take("eth1", 1);
    take("eth2", 1);
    EXPECT_EQ(mirel_removeNextMacaddr("eth1"), 0);
    EXPECT_EQ(mirel_stub_poolAddress("eth1"), nullptr);
    // The name holds nothing any more, so a second removal fails, and the journal shows it with
    // "none" in place of an address.
    EXPECT_NE(mirel_removeNextMacaddr("eth1"), 0);
    // The address eth1 gave back is handed out before an unused one: eth3 gets 01 and not 03,
    // while eth2 keeps 02.
    EXPECT_EQ(take("eth3", 1), eth1);
    EXPECT_EQ(mirelJournal(), (std::vector<std::string>{"mac: get eth1 global 00:00:5e:00:53:01",
                                                        "mac: get eth2 global 00:00:5e:00:53:02",
                                                        "mac: remove eth1 00:00:5e:00:53:01", "mac: remove eth1 none",
                                                        "mac: get eth3 global 00:00:5e:00:53:01"}));
}

TEST_F(Mirel, DryPoolHandsOutNothingNew)
{
    // This address is taken before the pool runs dry, because only a name that already holds one
    // can still be answered afterwards.
    std::string eth1 = take("eth1", 1);
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"dry": true}})"), 0);
    char out[32] = "untouched";
    EXPECT_NE(mirel_getNextMacaddr("eth2", 1, out), 0);
    // A failed request leaves the caller's buffer as it was.
    EXPECT_STREQ(out, "untouched");
    EXPECT_NE(mirel_getNextMacaddr("eth3", 0, out), 0);
    EXPECT_EQ(take("eth1", 1), eth1);  // a name that holds one keeps it
    // Entry 0 is the request eth1 made before the script was set, so the two failed requests stand
    // at 1 and 2.
    EXPECT_EQ(mirelJournal().at(1), "mac: get eth2 global none");
    EXPECT_EQ(mirelJournal().at(2), "mac: get eth3 local none");
}

TEST_F(Mirel, SizedPoolRunsDryPerRange)
{
    // The size limits each range on its own. The names a and b use up the two global addresses, so
    // c fails there and yet gets the first local one.
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"size": 2}})"), 0);
    EXPECT_NE(take("a", 1), "failed");
    EXPECT_NE(take("b", 1), "failed");
    EXPECT_EQ(take("c", 1), "failed");
    EXPECT_EQ(take("c", 0), "02:00:5e:00:53:01");  // the local range is separate
    EXPECT_EQ(take("", 1), "failed");
    EXPECT_NE(mirel_getNextMacaddr(nullptr, 1, nullptr), 0);
}

TEST_F(Mirel, SwapExchangesTwoHeldAddresses)
{
    std::string a = take("eth1", 1), b = take("eth2", 1);
    EXPECT_EQ(mirel_swapNextMacaddr("eth1", "eth2"), 0);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), b.c_str());
    EXPECT_STREQ(mirel_stub_poolAddress("eth2"), a.c_str());
    // A later request returns the address received in the exchange, so a swap changes what the
    // name holds for good and not just one answer.
    EXPECT_EQ(take("eth1", 1), b);
    // One side holding nothing: refused, nothing moves.
    EXPECT_NE(mirel_swapNextMacaddr("eth1", "eth7"), 0);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), b.c_str());
    EXPECT_EQ(mirel_stub_poolAddress("eth7"), nullptr);
    // Entries 0 and 1 are the two first requests, 2 is the swap, 3 the repeated request for eth1
    // and 4 the refused swap.
    std::vector<std::string> j = mirelJournal();
    EXPECT_EQ(j.at(2), "mac: swap eth1 eth2 0");
    EXPECT_EQ(j.at(4), "mac: swap eth1 eth7 -1");
}

TEST_F(Mirel, ScriptedSwapResultRefusesTheExchange)
{
    std::string a = take("eth1", 1), b = take("eth2", 1);
    // Configuring changes the script but not the addresses already handed out, so eth1 and eth2
    // still hold theirs when the swap is asked for.
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"swap": 5}})"), 0);
    EXPECT_EQ(mirel_swapNextMacaddr("eth1", "eth2"), 5);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), a.c_str());
    EXPECT_STREQ(mirel_stub_poolAddress("eth2"), b.c_str());
    // A side without an address is refused as before, whatever the script says.
    EXPECT_EQ(mirel_swapNextMacaddr("eth1", "eth7"), -1);
    EXPECT_EQ(mirelJournal().back(), "mac: swap eth1 eth7 -1");
    // A scripted 0 lets the exchange take place again, whereas any other value is returned and
    // moves nothing, as the 5 above did.
    ASSERT_EQ(mirel_stub_configure(R"({"macPool": {"swap": 0}})"), 0);
    EXPECT_EQ(mirel_swapNextMacaddr("eth1", "eth2"), 0);
    EXPECT_STREQ(mirel_stub_poolAddress("eth1"), b.c_str());
}

struct MacCase {
    const char* text;
    bool valid;
};

class MacValidity : public ::testing::TestWithParam<MacCase> {};

TEST_P(MacValidity, ZeroForUnicastColonHex)
{
    // Zero means valid. Only whether the result is zero gets compared, so the test does not depend
    // on which value an invalid text returns. The null case can be streamed as well, because
    // googletest prints a null character pointer as "(null)".
    EXPECT_EQ(mirel_isValidMacAddress(GetParam().text) == 0, GetParam().valid) << GetParam().text;
}

// The malformed rows differ from a valid address in one respect each: too few or too many digits
// or groups, another separator, a digit that is not hexadecimal, or a blank at either end.
INSTANTIATE_TEST_SUITE_P(Cases, MacValidity,
                         ::testing::Values(MacCase{"00:11:22:33:44:55", true}, MacCase{"AA:bb:CC:dd:EE:f0", true},
                                           MacCase{"02:00:5e:00:53:01", true},
                                           MacCase{"01:00:5e:00:00:01", false},  // multicast
                                           MacCase{"ff:ff:ff:ff:ff:ff", false}, MacCase{"00:00:00:00:00:00", false},
                                           MacCase{"00:11:22:33:44", false}, MacCase{"00:11:22:33:44:5", false},
                                           MacCase{"00:11:22:33:44:55:66", false},
                                           MacCase{"00-11-22-33-44-55", false}, MacCase{"0g:11:22:33:44:55", false},
                                           MacCase{" 0:11:22:33:44:55", false}, MacCase{"00:11:22:33:44:55 ", false},
                                           MacCase{"", false}, MacCase{nullptr, false}));

// ---------------------------------------------------------------- counters

TEST_F(Mirel, StatsComeFromTheTable)
{
    // 18446744073709551615 and 4294967295 are the largest 64-bit and 32-bit unsigned values; they
    // must come through unchanged, which rules out a detour through a signed or floating type.
    ASSERT_EQ(mirel_stub_configure(R"({"stats": {"eth1": {"rxPackets": 1, "txPackets": 2, "rxBytes": 3,
        "txBytes": 18446744073709551615, "rxErrors": 5, "txErrors": 6, "rxMulticast": 4294967295},
        "eth2": {"rxBytes": 9}}})"),
              0);
    MirelIfStats rec;
    // The record is filled with 0xee, so a counter the stub failed to write would not pass for a
    // real one.
    memset(&rec, 0xee, sizeof rec);
    ASSERT_EQ(mirel_ifconfigStats("eth1", &rec), 0);
    EXPECT_EQ(rec.ullRxPackets, 1u);
    EXPECT_EQ(rec.ullTxPackets, 2u);
    EXPECT_EQ(rec.ullRxBytes, 3u);
    EXPECT_EQ(rec.ullTxBytes, 18446744073709551615u);
    EXPECT_EQ(rec.unRxErrors, 5u);
    EXPECT_EQ(rec.unTxErrors, 6u);
    EXPECT_EQ(rec.unRxMulticast, 4294967295u);
    // The record still holds the values of eth1. The script gives eth2 only rxBytes, so the 0 read
    // for txBytes shows that missing counters are written as zero and not skipped.
    ASSERT_EQ(mirel_ifconfigStats("eth2", &rec), 0);
    EXPECT_EQ(rec.ullRxBytes, 9u);
    EXPECT_EQ(rec.ullTxBytes, 0u);

    memset(&rec, 0xee, sizeof rec);
    EXPECT_EQ(mirel_ifconfigStats("eth3", &rec), -1);
    // An interface missing from the table leaves the record alone: the eight filler bytes are
    // still there, read as one 64-bit number.
    EXPECT_EQ(rec.ullRxBytes, 0xeeeeeeeeeeeeeeeeu);
    EXPECT_EQ(mirel_ifconfigStats(nullptr, &rec), -1);
    EXPECT_EQ(mirel_ifconfigStats("eth1", nullptr), -1);
}

// ---------------------------------------------------------------- dolv

class Dolv : public ::testing::Test {
protected:
    // The functional API's stub keeps its own script, journal and LED states, so it has a reset of
    // its own on both sides of each test.
    void SetUp() override { dolv_stub_reset(); }
    void TearDown() override { dolv_stub_reset(); }
};

// One request: the id asked for, the expected return value, and the id the variable must hold
// afterwards. The name becomes part of the test's name, so it has to be unique and made of letters
// and digits.
struct VlanCase {
    const char* name;
    const char* ifname;
    int32_t asked;
    int result;
    int32_t after;
};

class DolvVlan : public Dolv, public ::testing::WithParamInterface<VlanCase> {};

TEST_P(DolvVlan, AnswersFromTheTable)
{
    // Asking for -1 fetches the interface's "vlan": eth1 turns -1 into 4000, while an interface
    // without one fails and keeps -1. Any other id is accepted unless listed under "refused", so
    // eth2 rejects 100 and takes 101. A "result" overrides the answer and leaves the id untouched,
    // which is why eth3 returns -7 with -1 although it has vlan 10. The unknown top-level key is
    // accepted.
    ASSERT_EQ(dolv_stub_configure(R"({"mirel-only": 1, "vlans": {
        "eth1": {"vlan": 4000},
        "eth2": {"refused": [100, 200]},
        "eth3": {"vlan": 10, "result": -7},
        "eth4": {"result": 3}}})"),
              0);
    const VlanCase& c = GetParam();
    // The call reads the id and may write it through the same pointer, so it works on a copy of
    // the constant parameter.
    int32_t id = c.asked;
    EXPECT_EQ(dolv_validateVLAN(c.ifname, &id), c.result);
    EXPECT_EQ(id, c.after);
    // The journal keeps the id before and after the call. For the first case the line is "vlan:
    // eth1 -1 -> 0 4000".
    EXPECT_EQ(dolvJournal(), std::vector<std::string>{std::string("vlan: ") + c.ifname + " " + std::to_string(c.asked) +
                                                      " -> " + std::to_string(c.result) + " " +
                                                      std::to_string(c.after)});
}

INSTANTIATE_TEST_SUITE_P(Cases, DolvVlan,
                         ::testing::Values(VlanCase{"DummyVlan", "eth1", -1, 0, 4000},
                                           VlanCase{"NoDummyVlan", "eth2", -1, -1, -1},
                                           VlanCase{"UnknownNoDummy", "eth9", -1, -1, -1},
                                           VlanCase{"UsableIdKept", "eth1", 100, 0, 100},
                                           VlanCase{"Refused", "eth2", 100, -1, 100},
                                           VlanCase{"NotRefused", "eth2", 101, 0, 101},
                                           VlanCase{"UnknownUsable", "eth9", 5, 0, 5},
                                           VlanCase{"ResultOverrideKeepsId", "eth3", -1, -7, -1},
                                           VlanCase{"ResultOverrideUsable", "eth4", 5, 3, 5},
                                           VlanCase{"ResultOverrideDummy", "eth4", -1, 3, -1}),
                         [](const ::testing::TestParamInfo<VlanCase>& i) { return std::string(i.param.name); });

TEST_F(Dolv, LedStateAndJournal)
{
    // An LED that was never set answers -1, which tells it apart from one that was switched to 0,
    // and the record pointer may be null.
    EXPECT_EQ(dolv_stub_ledState(16, nullptr), -1);
    LedRecord rec;
    memset(&rec, 0, sizeof rec);
    rec.unMode = 2;
    rec.nBrightness = -1;
    rec.nInterval = 500;
    strcpy(rec.DevName, "eth1");
    EXPECT_EQ(DOLV_InterfaceSetState(16, 1, &rec), 0);
    LedRecord got;
    EXPECT_EQ(dolv_stub_ledState(16, &got), 1);
    // Comparing whole records byte by byte needs the memset above, which also clears the part of
    // the name field behind the terminator.
    EXPECT_EQ(memcmp(&got, &rec, sizeof rec), 0);
    // Setting a state without a record does not keep the former one: the record read back has an
    // empty device name and no longer "eth1".
    EXPECT_EQ(DOLV_InterfaceSetState(16, 0, nullptr), 0);
    EXPECT_EQ(dolv_stub_ledState(16, &got), 0);
    EXPECT_STREQ(got.DevName, "");
    // A device name that fills the field without a terminator is read within the field.
    memset(rec.DevName, 'd', sizeof rec.DevName);
    // The name is 128 characters long, as large as the field, so the journal line must stop there
    // and go on with the mode.
    EXPECT_EQ(DOLV_InterfaceSetState(16, 1, &rec), 0);
    EXPECT_EQ(dolvJournal(), (std::vector<std::string>{"led: 16 1 dev=eth1 mode=2 brightness=-1 interval=500",
                                                       "led: 16 0 (no record)",
                                                       "led: 16 1 dev=" + std::string(128, 'd') +
                                                           " mode=2 brightness=-1 interval=500"}));
}

TEST_F(Dolv, ConfigureRefusesBadTexts)
{
    // As with the other stub, a script that works is loaded first, and it has to outlast all the
    // refused texts.
    ASSERT_EQ(dolv_stub_configure(R"({"vlans": {"eth1": {"vlan": 4000}}})"), 0);
    for (const char* text : {"nope", R"({"vlans": []})", R"({"vlans": {"eth1": {"vlan": "10"}}})",
                             R"({"vlans": {"eth1": {"refused": 5}}})", R"({"vlans": {"eth1": {"id": 5}}})",
                             R"({"led": {"result": 1, "on": 1}})", R"({"led": 1})"})
        EXPECT_EQ(dolv_stub_configure(text), -1) << text;
    int32_t id = -1;
    EXPECT_EQ(dolv_validateVLAN("eth1", &id), 0);
    // The 4000 comes from the first script, so none of the refused texts replaced or cleared the
    // table.
    EXPECT_EQ(id, 4000);
}

}  // namespace
