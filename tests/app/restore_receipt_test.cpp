/*
 * Checks the restore banner, which shows while a receipt is present and clears that receipt
 * through its binding after three seconds. The fixture owns the receipt, the banner edits it and
 * the probe renders the banner, so tests can watch both the screen and the value. Time moves only
 * when a test advances the probe.
 */
#include <gtest/gtest.h>

#include "app/restore_receipt.hpp"
#include "ui/probe.hpp"

namespace brindlery::app {
namespace {

class RestoreReceiptTest : public ::testing::Test {
protected:
    // The banner binds to receipt and the probe renders the banner, so the members must stay
    // declared in that order.
    RestoreReceiptTest()
        : rt(platform::runtime::RuntimeOptions::manualMode()),
          banner(rt, ui::Binding<std::optional<std::string>>::to(receipt)),
          probe(banner, rt) {
        probe.settle();
    }

    // receipt is a plain optional that announces no change, so the window is invalidated by hand.
    void set(std::optional<std::string> r) {
        receipt = std::move(r);
        probe.window().invalidate();
        probe.settle();
    }

    platform::runtime::Runtime rt;
    std::optional<std::string> receipt;
    RestoreReceipt banner;
    ui::Probe probe;
};

TEST_F(RestoreReceiptTest, ShowsWithHapticAndAnnouncementThenClearsAfterThreeSeconds) {
    EXPECT_FALSE(probe.exists("restore-success"));
    set("R1");
    EXPECT_TRUE(probe.exists("restore-success"));
    EXPECT_TRUE(probe.shows("Ton dressing est prêt"));
    EXPECT_EQ(probe.log().haptics, std::vector<ui::Haptic>{ui::Haptic::success});
    EXPECT_EQ(probe.log().announcements, std::vector<std::string>{"Ton dressing est prêt"});
    // 2.9 seconds is just short of the limit, and the next 0.2 brings it to 3.1, just past it.
    probe.advance(2.9);
    EXPECT_EQ(receipt, "R1");
    probe.advance(0.2);
    EXPECT_FALSE(receipt.has_value());
    EXPECT_FALSE(probe.exists("restore-success"));
    EXPECT_EQ(probe.log().haptics.size(), 1u) << "no haptic when the receipt goes";
}

TEST_F(RestoreReceiptTest, ANewerReceiptGetsItsOwnThreeSeconds) {
    set("R1");
    probe.advance(2);
    set("R2");
    EXPECT_EQ(probe.log().haptics.size(), 2u);
    EXPECT_EQ(probe.log().announcements.size(), 2u);
    // At 3.5 seconds the first receipt's time has run out, but R2 arrived at 2 and lasts until 5.
    // The next step reaches 5.1.
    probe.advance(1.5);
    EXPECT_EQ(receipt, "R2") << "the first task must not clear the newer receipt";
    probe.advance(1.6);
    EXPECT_FALSE(receipt.has_value());
}

TEST_F(RestoreReceiptTest, ClearedByTheStoreHidesAtOnceAndTheCancelledTaskDoesNothing) {
    set("R1");
    probe.advance(1);
    set(std::nullopt);
    EXPECT_FALSE(probe.exists("restore-success"));
    // Goes well past the three seconds the first receipt had been given, so a task still waiting
    // would have run by now.
    probe.advance(5);
    EXPECT_FALSE(receipt.has_value());
    EXPECT_EQ(probe.log().announcements.size(), 1u);
    // The banner is no control: nothing on it takes a tap.
    set("R3");
    EXPECT_FALSE(probe.node("restore-success").interactive());
}

}  // namespace
}  // namespace brindlery::app
