// The object-class descriptions: the texts as the program shows them, the fallback for codes without an
// entry, and the installed descriptions behind the program-wide lookup.
#include "chartprogram/presentation/ObjectClassDescriptions.h"

#include "chartprogram/presentation/ClassOverrideSets.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Codes, not texts, identify a class: 504 and 53354 share "Text", while 144 and 17009 differ only
// in one capital. Long texts end at 34 characters, even inside a word, as 137 and 149 show.
TEST(ObjectClassDescriptions, TextsAsShown) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "Administration area (Named)"},
        {163, "New Object"},
        {56001, "Chart catalog"},
        {137, "Tidal stream - non-harmonic predic"},
        {149, "Traffic separation scheme roundabo"},
        {17009, "Top Mark"},
        {144, "Top mark"},
        {504, "Text"},
        {53354, "Text"},
        {21, "Cable, overhead"},
        {17012, "Cable overhead"},
        {27270, "Antigrounding failure"},
        {8212, "Waypoint"},
        {21386, "AIO preliminary notice"},
        {53358, "River administration"},
        {56000, "Safety contour"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ObjectClassDescriptionText(code), text) << code;
    EXPECT_EQ(ObjectClassDescriptionText(137).size(), 34u);
    EXPECT_EQ(ObjectClassDescriptionCount(), 242);
}

// The codes include gaps between and after known entries, such as 164 after 163 and 56002 after
// 56001. The fallback is compared letter for letter and carries the signed code, down to
// INT32_MIN.
TEST(ObjectClassDescriptions, CodesWithoutAnEntryGetTheFallback) {
    for (std::int32_t code : {0, -1, 164, 299, 313, 505, 8196, 17019, 17049, 17066, 53356, 56002, 54000})
        EXPECT_EQ(ObjectClassDescriptionText(code), "Unknwown (" + std::to_string(code) + ")") << code;
    EXPECT_EQ(ObjectClassDescriptionText(-1), "Unknwown (-1)");
    EXPECT_EQ(ObjectClassDescriptionText(INT32_MIN), "Unknwown (-2147483648)");
}

TEST(ObjectClassDescriptions, EveryOverrideClassButTheUnknownObjectHasAText) {
    // Override positions count from 1, so the last one is included.
    for (int p = 1; p <= kClassOverrideCount; ++p) {
        const std::int32_t code = ClassOverrideCode(p);
        const std::string text = ObjectClassDescriptionText(code);
        // Comparing the two conditions checks both directions: 54000 must get the fallback, and
        // every other override code must not.
        EXPECT_EQ(text.rfind("Unknwown", 0) == 0, code == 54000) << code;
        EXPECT_LE(text.size(), 34u) << code;
    }
}

TEST(ObjectClassDescriptions, InstalledBehindTheProgramWideLookup) {
    EXPECT_TRUE(kObjectClassDescriptionsInstalled);
    // The reset empties the program-wide lookup, so the empty text below proves that the later
    // answers come from the install call.
    resetChartInterfacesForTesting();
    EXPECT_EQ(ObjectClassDescription(75), "");   // nothing installed
    InstallObjectClassDescriptions();
    EXPECT_EQ(ObjectClassDescription(75), "Light");
    EXPECT_EQ(ObjectClassDescription(54000), "Unknwown (54000)");
    // The lookup is shared by the whole process; resetting it keeps the installed texts from
    // reaching tests that run afterwards.
    resetChartInterfacesForTesting();
}

}  // namespace
}  // namespace orveld
