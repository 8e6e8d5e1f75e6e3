/*
 * Packed keypad words are queued in a fake host, ProcessKeypadInput is run until it reports no
 * more input, and the tests then read what the handlers wrote back into that host. The fake
 * supplies both the input queue and the settings, and it also records each output, so one object
 * holds the whole state of a test. The knob tests set the starting position and the adjusting flag
 * before queueing a word, because a word acts on whatever the host reports when it is processed.
 * Words with other codes are expected to reach HandleConsoleKey unchanged.
 */
#include "chartprogram/sensors/ConsoleKeypad.h"

#include <gtest/gtest.h>

#include <deque>

namespace orveld {
namespace {

class FakeKeypadHost final : public ConsoleKeypadHost {
public:
    // Words are taken from the front, so several knob turns queued together are handled in the
    // order they were pushed.
    std::deque<std::int32_t> queue;
    int activity = 0, refreshes = 0, dropDowns = 0;
    std::vector<std::pair<int, int>> consoleKeys;
    std::vector<int> monitorCommands;
    std::vector<std::string> keyboardTexts;
    // Index 0 is the first line or ring and index 1 the second; the display text "EBL 1" therefore
    // belongs to element 0.
    bool eblAdjusting[2] = {false, false}, vrmAdjusting[2] = {false, false}, vrmMetric[2] = {false, false};
    float ebl[2] = {0, 0}, vrm[2] = {0, 0};
    std::string eblText[2], vrmText[2], vrmCaption[2] = {"NM", "NM"};
    int captionWrites = 0;
    double pixelsPerNm = 100.0;
    bool brillVisible = true, present = true, radarVisible = true, overlay = true;
    int brill = 3, backlight = 200, radarTrans = 0, hiLi = 1, radarTransp = -1;
    // Starts at a value the handler does not produce in these tests, like radarTransp, so -1
    // afterwards means the setter was not called.
    double transparency = -1;

    std::int32_t NextCommand() override {
        // Zero doubles as "nothing queued": ProcessKeypadInput returns false on it, which is what
        // ends Drain. A queued word must therefore not be zero.
        if (queue.empty()) return 0;
        const std::int32_t w = queue.front();
        queue.pop_front();
        return w;
    }
    void ReportOperatorActivity() override { ++activity; }
    void HandleConsoleKey(int code, int value) override { consoleKeys.emplace_back(code, value); }
    void RefreshDisplay() override { ++refreshes; }
    bool EblAdjusting(int n) const override { return eblAdjusting[n]; }
    float EblBearing(int n) const override { return ebl[n]; }
    void SetEbl(int n, float b, const std::string& t) override { ebl[n] = b, eblText[n] = t; }
    bool VrmAdjusting(int n) const override { return vrmAdjusting[n]; }
    float VrmRange(int n) const override { return vrm[n]; }
    bool VrmMetric(int n) const override { return vrmMetric[n]; }
    std::string VrmUnitCaption(int n) const override { return vrmCaption[n]; }
    void SetVrmUnitCaption(int n, const std::string& c) override { vrmCaption[n] = c, ++captionWrites; }
    void SetVrm(int n, float r, const std::string& t) override { vrm[n] = r, vrmText[n] = t; }
    double PixelsPerNm() const override { return pixelsPerNm; }
    bool BrillPanelVisible() const override { return brillVisible; }
    // Opening the panel also makes it visible, so a later brilliance word in the same test finds
    // it open and can move the slider.
    void DaylightDropDown() override { ++dropDowns, brillVisible = true; }
    int BrillPosition() const override { return brill; }
    void SetBrillPosition(int p) override { brill = p; }
    void SendMonitorCommand(int c) override { monitorCommands.push_back(c); }
    bool KeypadPresent() const override { return present; }
    int BacklightLevel() const override { return backlight; }
    void SetBacklightLevel(int l) override { backlight = l; }
    void PutKeyboardString(const std::string& t) override { keyboardTexts.push_back(t); }
    bool RadarPanelVisible() const override { return radarVisible; }
    int RadarTransPosition() const override { return radarTrans; }
    void SetRadarTransPosition(int p) override { radarTrans = p; }
    int RadarHiLiPosition() const override { return hiLi; }
    void SetRadarTransp(int v) override { radarTransp = v; }
    bool RadarOverlayExists() const override { return overlay; }
    void SetRadarTransparency(double t) override { transparency = t; }
};

// Puts the code in the upper 16 bits and the value in the lower 16, so Word(39, 0x1234) gives
// 0x00271234. The mask keeps a negative value from spilling its sign bits into the code.
std::int32_t Word(int code, int value) { return static_cast<std::int32_t>((code << 16) | (value & 0xFFFF)); }

void Drain(FakeKeypadHost& host) {
    // The loop relies on the handler returning true for each word it takes and false once the
    // queue is empty.
    while (ProcessKeypadInput(host)) {
    }
}

TEST(ConsoleKeypad, EmptyQueueAndOtherCodesGoToTheDispatcher) {
    FakeKeypadHost host;
    EXPECT_FALSE(ProcessKeypadInput(host));
    EXPECT_EQ(host.activity, 0);
    for (int i = 0; i < 8; ++i) host.queue.push_back(Word(39, 0x1234));
    // The value reaches the dispatcher as 0xFFFE, that is 65534, and is not sign-extended to -2 as
    // the knob handlers do with their low byte.
    host.queue.push_back(Word(46, 0xFFFE));
    host.queue.push_back(Word(1, 7));
    Drain(host);   // all ten in one tick
    // One report of activity per word; the earlier call on the empty queue added none.
    EXPECT_EQ(host.activity, 10);
    ASSERT_EQ(host.consoleKeys.size(), 10u);
    EXPECT_EQ(host.consoleKeys[0], std::make_pair(39, 0x1234));
    EXPECT_EQ(host.consoleKeys[8], std::make_pair(46, 0xFFFE));
}

TEST(ConsoleKeypad, EblKnobAcceleratesAndWraps) {
    // The low byte of the value is a signed step count, and the turn grows with its square in
    // tenths of a degree: 3 gives +0.9, and 0xFE, which is -2, gives -0.4. Results wrap into 0 to
    // 360, so 359.9 + 0.4 reads 0.3 and 0.1 - 0.4 reads 359.7. When both lines are being adjusted
    // the first one takes the turn.
    const struct {
        bool adjust1, adjust2;
        float start;
        int value;
        float expected1, expected2;
        const char* text;
    } cases[] = {
        {true, false, 10.0f, 0x00FE, 9.6f, 0.0f, "9.6"},     // step -2: -0.4
        {true, true, 10.0f, 0x0003, 10.9f, 0.0f, "10.9"},    // EBL 1 first
        {false, true, 359.9f, 0x0002, 359.9f, 0.3f, "0.3"},  // +0.4 past north
        {true, false, 0.1f, 0x00FE, 359.7f, 0.0f, "359.7"},
    };
    for (const auto& c : cases) {
        FakeKeypadHost host;
        host.eblAdjusting[0] = c.adjust1;
        host.eblAdjusting[1] = c.adjust2;
        // If only the second line is adjusted, the first starts at 359.9, the same as expected1,
        // so the check below also proves it was left alone.
        host.ebl[0] = c.adjust1 ? c.start : 359.9f;
        host.ebl[1] = c.adjust1 ? 0.0f : c.start;
        host.queue.push_back(Word(40, c.value));
        Drain(host);
        EXPECT_NEAR(host.ebl[0], c.expected1, 1e-4) << c.text;
        if (!c.adjust1) EXPECT_NEAR(host.ebl[1], c.expected2, 1e-4) << c.text;
        EXPECT_EQ(host.eblText[c.adjust1 ? 0 : 1], c.text);
        EXPECT_EQ(host.refreshes, 1);
    }
}

TEST(ConsoleKeypad, BrillianceStepsSendTheMonitorCommandOnlyWhenMoved) {
    FakeKeypadHost host;
    host.brill = 10;
    host.brillVisible = false;
    // With the panel hidden the first turn only opens it: the slider stays at 10 and no monitor
    // command goes out.
    host.queue.push_back(Word(41, 5));
    Drain(host);
    EXPECT_EQ(host.dropDowns, 1);
    EXPECT_EQ(host.brill, 10);
    EXPECT_TRUE(host.monitorCommands.empty());

    host.brill = 3;
    // Codes 41 and 42 both work the slider, and each word moves it one position by the sign of its
    // value: 3 to 4 for the 5, then 3 and 2 for the two 0xFF. Each of the three moves sends
    // command 5.
    host.queue.push_back(Word(42, 5));
    host.queue.push_back(Word(41, 0xFF));
    host.queue.push_back(Word(41, 0xFF));
    Drain(host);
    EXPECT_EQ(host.brill, 2);
    EXPECT_EQ(host.monitorCommands, (std::vector<int>{5, 5, 5}));
}

TEST(ConsoleKeypad, BacklightIsLimitedAndSentToTheKeypad) {
    FakeKeypadHost host;
    // The cast turns -30 into the byte 0xE2, which the handler reads back as a signed count.
    // Thirty levels down from 200 would leave 170, so the expected 000 shows that a count is worth
    // more than one level and that the result stops at zero.
    host.queue.push_back(Word(43, static_cast<std::uint8_t>(-30)));
    Drain(host);
    host.backlight = 250;
    // A single count up from 250 would pass or reach the top, and the level is held at 255. The
    // text carries the level as three digits, padded with zeros.
    host.queue.push_back(Word(43, 1));
    Drain(host);
    EXPECT_EQ(host.keyboardTexts, (std::vector<std::string>{"A01,000", "A01,255"}));
    // Without a keypad no text is sent, so the count stays at the two from above.
    host.present = false;
    host.queue.push_back(Word(43, 1));
    Drain(host);
    EXPECT_EQ(host.keyboardTexts.size(), 2u);
}

TEST(ConsoleKeypad, RadarTransparencyByHighlightSetting) {
    const struct {
        int hiLi;
        bool visible;
        int transp;
        // Highlight settings 0 and 1 share one pair of results and 2 has its own. In the last row
        // the panel is hidden, so both outputs must keep their starting value of -1.
        double transparency;
    } cases[] = {{1, true, 6, 0.3}, {2, true, 4, 0.4}, {0, true, 6, 0.3}, {1, false, -1, -1}};
    for (const auto& c : cases) {
        FakeKeypadHost host;
        host.hiLi = c.hiLi;
        host.radarVisible = c.visible;
        host.queue.push_back(Word(44, 0xFF));   // a step down at position 0 moves nothing but still applies
        Drain(host);
        EXPECT_EQ(host.radarTrans, 0);
        EXPECT_EQ(host.radarTransp, c.transp) << c.hiLi;
        EXPECT_NEAR(host.transparency, c.transparency, 1e-9) << c.hiLi;
    }
}

TEST(ConsoleKeypad, VrmKnobConvertsPixelsAndNeverGoesBelowZero) {
    FakeKeypadHost host;
    host.queue.push_back(Word(45, 3));   // nothing adjusted: nothing changes, no refresh
    Drain(host);
    EXPECT_EQ(host.refreshes, 0);

    // Only the second ring is adjusted. As with the bearing knob the count is squared, here into
    // pixels: 10 counts make 100 pixels, and pixelsPerNm turns these into miles.
    host.vrmAdjusting[1] = true;
    host.vrm[1] = 1.0f;
    host.queue.push_back(Word(45, 10));   // 100 pixels at 100 px/NM: +1 NM
    Drain(host);
    EXPECT_NEAR(host.vrm[1], 2.0f, 1e-6);
    EXPECT_EQ(host.vrmText[1], "2.00");
    EXPECT_EQ(host.vrmCaption[1], "NM");
    // The caption was already "NM", so it must not be written again; a write is due only when the
    // unit changes.
    EXPECT_EQ(host.captionWrites, 0);

    host.queue.push_back(Word(45, static_cast<std::uint8_t>(-20)));   // -4 NM
    Drain(host);
    // Compared exactly, since 2 - 4 has to be limited to zero itself and not to some small
    // remainder.
    EXPECT_EQ(host.vrm[1], 0.0f);
    EXPECT_EQ(host.vrmCaption[1], "m");   // below 0.1 NM the range reads in metres
    // One refresh for each of the two turns that moved the ring; the first word, with nothing
    // adjusted, added none.
    EXPECT_EQ(host.refreshes, 2);
}

}  // namespace
}  // namespace orveld
