// The Internet LED.
#include <gtest/gtest.h>

#include <string>

#include "dolv.h"
#include "log_capture.h"
#include "sl_led.h"

namespace {

// Calls sl_controlInternetLED against a stub that stands in for the LED and checks each switch
// from several sides: the return value, the state and record the stub holds, the stub's journal
// and the log text. The stub's state outlives a single call, so it is reset before and after each
// test; journal size 1 and entry 0 can then only mean the call just made. A table covers the off
// and on forms, and separate tests cover passing on the stub's result and refusing names.
class InternetLed : public ::testing::Test {
protected:
    void SetUp() override { dolv_stub_reset(); }
    void TearDown() override { dolv_stub_reset(); }
};

struct LedCase {
    const char* name;
    const char* device;
    // Not a plain truth value: 1 turns the LED off, while the table's 0 and 2 both turn it on.
    uint32_t off;
    int state;              // state the LED is set to
    const char* recordName;  // device name in the record, nullptr: no record passed
};

class InternetLedSwitch : public InternetLed, public ::testing::WithParamInterface<LedCase> {};

TEST_P(InternetLedSwitch, OffPassesNoRecordOnCarriesTheDevice)
{
    const LedCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(sl_controlInternetLED(c.device, c.off), 0);
    ASSERT_EQ(dolv_stub_journalSize(), 1u);
    LedRecord rec;
    // The filler makes the zero checks below meaningful: a field the call did not set would not
    // read as 0.
    memset(&rec, 0x5a, sizeof rec);
    EXPECT_EQ(dolv_stub_ledState(DOLV_LED_INTERNET, &rec), c.state);
    if (c.recordName == nullptr) {
        EXPECT_STREQ(dolv_stub_journal(0), "led: 16 0 (no record)");
        EXPECT_TRUE(log.has(SL_LOG_INFO, "Turning Internet LED OFF ...\n")) << log.dump();
    } else {
        EXPECT_STREQ(rec.DevName, c.recordName);
        EXPECT_EQ(rec.unMode, 0);
        EXPECT_EQ(rec.nBrightness, 0);
        EXPECT_EQ(rec.nInterval, 0);
        EXPECT_EQ(std::string(dolv_stub_journal(0)),
                  std::string("led: 16 1 dev=") + c.recordName + " mode=0 brightness=0 interval=0");
        EXPECT_TRUE(log.has(SL_LOG_INFO, "Turning Internet LED ON ...\n")) << log.dump();
        EXPECT_TRUE(log.has(SL_LOG_DEBUG, std::string("DevName:") + c.recordName +
                                              " nBrightness:0 nInterval:0 unMode:0\n"))
            << log.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InternetLedSwitch,
                         ::testing::Values(LedCase{"OffWithDevice", "eth1", 1, 0, nullptr},
                                           LedCase{"OffWithoutDevice", nullptr, 1, 0, nullptr},
                                           LedCase{"OnFlagZero", "eth1", 0, 1, "eth1"},
                                           LedCase{"OnFlagTwo", "pppoe-wan1", 2, 1, "pppoe-wan1"},
                                           LedCase{"OnEmptyName", "", 0, 1, ""}),
                         [](const ::testing::TestParamInfo<LedCase>& i) { return std::string(i.param.name); });

TEST_F(InternetLed, ReturnsTheFunctionalApiResult)
{
    // With the stub told to answer 5, both directions must hand that 5 back instead of turning it
    // into 0 or -1.
    ASSERT_EQ(dolv_stub_configure(R"({"led": {"result": 5}})"), 0);
    EXPECT_EQ(sl_controlInternetLED("eth1", 0), 5);
    EXPECT_EQ(sl_controlInternetLED("eth1", 1), 5);
}

TEST_F(InternetLed, NameThatDoesNotFitIsRefusedNotCut)
{
    LogCapture log;
    // The limit lies between these two: 127 characters are stored whole, 128 are refused.
    std::string fits(127, 'n'), tooLong(128, 'n');
    EXPECT_EQ(sl_controlInternetLED(fits.c_str(), 0), 0);
    LedRecord rec;
    ASSERT_EQ(dolv_stub_ledState(DOLV_LED_INTERNET, &rec), 1);
    EXPECT_EQ(std::string(rec.DevName), fits);

    EXPECT_EQ(sl_controlInternetLED(tooLong.c_str(), 0), -1);
    EXPECT_EQ(sl_controlInternetLED(nullptr, 0), -1);
    EXPECT_EQ(dolv_stub_journalSize(), 1u);  // neither reached the LED
    // One critical message for the long name and one for the null name; the accepted call adds
    // none.
    EXPECT_EQ(log.count(SL_LOG_CRITICAL), 2u) << log.dump();
}

}  // namespace
