/*
 * Turns chart values into the strings shown in a legend. GeneralNumberText is the common path for
 * real numbers: MagneticVariationText and SafetyContourText settle their special values first and
 * pass the rest to it. Digits are produced without regard to locale and get the default QLocale's
 * decimal point last, so the exponent handling can rely on plain ASCII. No state is kept between
 * calls.
 */
#include "chartprogram/presentation/LegendFormat.h"

#include "platform/os/TextCodec.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>

#include <charconv>
#include <cmath>

namespace orveld {

std::string LegendTabText(const std::string& dataSetName) {
    const std::size_t dot = dataSetName.find('.');
    // The first dot must be at index 4 or later: "ABCD.000" gives "ABCD", while "ABC.000" has its
    // dot at index 3 and stays whole.
    if (dot != std::string::npos && dot + 1 > 4) return dataSetName.substr(0, dot);
    return dataSetName;
}

QString GeneralNumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0) return QStringLiteral("0");   // also -0
    char buffer[64];
    // Fifteen significant digits hide binary rounding noise (0.1 + 0.2 gives "0.3"), and the
    // general form drops trailing zeros. The exponent form starts at 1e15 and below 0.0001.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // "1e+20" and "1e-05" are written "1E20" and "1E-5".
    if (const std::size_t e = text.find('e'); e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    QString out = QString::fromLatin1(text);
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral(".")) out.replace(QLatin1Char('.'), point);
    return out;
}

QString MagneticVariationText(double degrees) {
    // NaN fails this comparison and comes out as "NAN" below.
    if (degrees > 9000) return QStringLiteral("Not specified");
    // The quotient by 0.01 rounded to the nearest integer, halves to the even neighbour, times 0.01.
    return GeneralNumberText(std::nearbyint(degrees / 0.01) * 0.01);
}

QString SafetyContourText(double metres) {
    if (std::isnan(metres) || metres < 0) return QStringLiteral("none");
    if (metres > 100000) return QStringLiteral("off screen");
    return GeneralNumberText(metres);
}

QString ShortDateText(double oleDate) {
    // The whole days (towards 0: an OLE date below 0 keeps its time as a positive fraction). QDate covers
    // years far beyond any chart; a value outside +-10 million days is no date.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 1e7) return {};
    // 45000.75 counts as 45000 days and gives 2023-03-15; -1.25 counts as -1 and gives 1899-12-29.
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(oleDate)));
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QString CompilationScaleText(std::int32_t denominator) { return QStringLiteral("1:") + QString::number(denominator); }

QString RatingText(bool official) { return official ? QStringLiteral("Official") : QStringLiteral("Non - Official"); }

QString LegendCaption(const std::string& presentationVersion, std::int32_t engineVersion,
                      const std::string& engineVersionText, std::int32_t sdkVersionCode) {
    std::string caption = "Chart legend, preslib " + presentationVersion;
    if (engineVersion != 402) caption += ", CMap " + engineVersionText;
    if (sdkVersionCode >= 150) caption += ", AIO";
    return os::toQString(caption);
}

}  // namespace orveld
