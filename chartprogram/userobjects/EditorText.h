// Small pieces shared by the route editing windows' models: reading numbers the operator typed
// (locale-free, "." or "," as the decimal separator), trimming, and the up-down controls that hold a
// dialog's numeric values.
//
// Thread safety: no state.
//
// Example:
//   if (auto v = orveld::ParseTypedNumber(" 12,5 ")) speed = *v;     // 12.5
//   double sog = orveld::LeadingNumber("12.1 kn");                    // 12.1
//   orveld::UpDownValue course{0, 350, 0, 10, true};
//   int p = 0;
//   if (course.Click(false, p)) ...                                   // 350: wrapped down
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orveld {

// The whole text (blanks around it ignored) as a number with an optional sign and "." or "," as the
// decimal separator; nullopt for an empty text, letters, a second separator or a value that is not
// finite.
[[nodiscard]] std::optional<double> ParseTypedNumber(std::string_view text);
// The number at the start of a text (after blanks), as the C library's atof reads it but with "." or
// ","; 0 when none stands there. "12.1 kn" gives 12.1.
[[nodiscard]] double LeadingNumber(std::string_view text);
// The unsigned integer at the start of a text after blanks (up to the first non-digit), held below
// 2^31; nullopt when no digit stands there.
[[nodiscard]] std::optional<std::int64_t> LeadingDigits(std::string_view text);

[[nodiscard]] std::string TrimBlanks(std::string_view text);
// Every occurrence of `what` removed.
[[nodiscard]] std::string RemoveAll(std::string_view text, std::string_view what);

// A value that the cut of a product with 10 or 100 does not lose to binary fractions: 2.3 x 10 is
// 22.999999999999996 in doubles, which is 23 tenths typed.
[[nodiscard]] std::int64_t FloorTyped(double value);

// The position of an up-down control.
struct UpDownValue {
    int min = 0;
    int max = 100;
    int position = 0;
    int increment = 1;
    bool wrap = false;

    // A click on the up (down) arrow: the new position in `out`; false when the step goes beyond the
    // limits of a control that does not wrap (nothing changes then). The position is not yet stored.
    [[nodiscard]] bool Click(bool up, int& out) const;
    // Sets the position held inside the limits.
    void Set(int value);
};

}  // namespace orveld
