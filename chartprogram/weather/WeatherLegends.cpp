/*
 * Paints each picture listed by WeatherLegendFiles() on a white image and saves it into the folder
 * as a PNG. For a type whose colour ramp has two stops or more, drawRamp shows the renderer's
 * colours as a bar and labels the stops; for the rest drawCyclones paints a fixed sample of track
 * and forecast. The bar runs in the ramp's own values and only the labels go through the unit
 * conversion, so the four wind pictures share one bar and differ in their numbers and unit title.
 */
#include "chartprogram/weather/WeatherLegends.h"

#include "platform/weather/WeatherRenderer.h"
#include "platform/weather/WeatherTypes.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace orveld {

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 200;

// Picks the view property under which drawRamp stores the file's unit index before it asks the
// renderer for the unit name and the converted values. Types without a case of their own, such as
// ice and cloud, share the cyclone property.
std::int32_t unitProperty(int type)
{
    switch (type) {
    case weather::kTypeWind: return weather::kViewWindUnit;
    case weather::kTypeTemperature:
    case weather::kTypeSeaTemperature: return weather::kViewTemperatureUnit;
    case weather::kTypeCurrent: return weather::kViewCurrentUnit;
    case weather::kTypePressure: return weather::kViewPressureUnit;
    case weather::kTypeSwell:
    case weather::kTypeTotalWaves: return weather::kViewWaveUnit;
    case weather::kTypeRain: return weather::kViewRainUnit;
    case weather::kTypeWaterLevel: return weather::kViewWaterLevelUnit;
    default: return weather::kViewCycloneUnit;
    }
}

QString label(double v)
{
    char text[32];
    // One decimal is kept only below 10 and only when the value is more than 0.05 off a whole
    // number: 2.5 gives "2.5", 3.04 gives "3" and 12.7 gives "13".
    std::snprintf(text, sizeof text, std::fabs(v) < 10 && std::fabs(v - std::round(v)) > 0.05 ? "%.1f" : "%.0f", v);
    return QString::fromLatin1(text);
}

// A horizontal bar of the ramp with the stops' values in the view unit below it.
void drawRamp(QPainter& p, const WeatherLegendFile& f)
{
    const auto ramp = weather::fillRamp(f.type, 0);
    weather::WeatherDrawSettings settings;
    settings.viewProperties[unitProperty(f.type)] = com::Variant::fromInt32(f.viewUnit);
    const QString unit = QString::fromLatin1(weather::viewUnitName(f.type, settings).c_str());
    const QRect bar(20, 60, kWidth - 40, 50);
    // The ramp must have at least two stops with different first and last values, since hi - lo is
    // a divisor below. WriteWeatherLegends checks the number of stops before it calls.
    const double lo = ramp.front().value, hi = ramp.back().value;
    // Over the day chart's sea colour, with the ramp's own translucency, as the chart shows it.
    p.fillRect(bar, QColor(212, 234, 238));
    for (int x = 0; x < bar.width(); ++x) {
        const double v = lo + (hi - lo) * x / std::max(1, bar.width() - 1);
        p.fillRect(bar.left() + x, bar.top(), 1, bar.height(), weather::rampColour(ramp, v));
    }
    p.setPen(Qt::black);
    p.drawRect(bar);
    QFont small(QStringLiteral("DejaVu Sans Condensed"));
    small.setPixelSize(12);
    p.setFont(small);
    for (const weather::RampStop& s : ramp) {
        // The inverse of the column formula above, so a tick stands under its own colour. The bar
        // is 400 wide and starts at 20: a stop halfway along gives 0.5 * 399 = 199.5, rounded to
        // 200, so x is 220.
        const int x = bar.left() + static_cast<int>(std::lround((s.value - lo) / (hi - lo) * (bar.width() - 1)));
        p.drawLine(x, bar.bottom(), x, bar.bottom() + 5);
        const QString t = label(weather::toViewUnit(f.type, s.value, settings));
        p.drawText(QRect(x - 30, bar.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop, t);
    }
    QFont title(QStringLiteral("DejaVu Sans Condensed"));
    title.setPixelSize(16);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(20, 20, kWidth - 40, 30), Qt::AlignLeft | Qt::AlignVCenter, unit);
}

void drawCyclones(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen past(QColor(200, 0, 0), 3);
    p.setPen(past);
    p.drawLine(40, 100, 200, 100);
    QPen ahead = past;
    ahead.setStyle(Qt::DashLine);
    p.setPen(ahead);
    p.drawLine(220, 100, 400, 100);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(210, 100), 10, 10);
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(40, 120, 160, 20), Qt::AlignCenter, QStringLiteral("track"));
    p.drawText(QRect(220, 120, 180, 20), Qt::AlignCenter, QStringLiteral("forecast"));
}

}  // namespace

const std::vector<WeatherLegendFile>& WeatherLegendFiles()
{
    using namespace weather;
    static const std::vector<WeatherLegendFile> files = {
        {"pressure.png", kTypePressure, 0},  {"temp.png", kTypeTemperature, 0},  {"wind_kn.png", kTypeWind, 0},
        {"wind_mph.png", kTypeWind, 1},      {"wind_ms.png", kTypeWind, 2},      {"wind_bft.png", kTypeWind, 3},
        {"current.png", kTypeCurrent, 0},    {"rain.png", kTypeRain, 0},         {"ice.png", kTypeIce, 0},
        {"swell.png", kTypeSwell, 0},        {"waves.png", kTypeTotalWaves, 0},  {"clouds.png", kTypeCloud, 0},
        {"seatemp.png", kTypeSeaTemperature, 0}, {"waterlevel.png", kTypeWaterLevel, 0}, {"cyclones.png", kTypeCyclone, 0},
    };
    return files;
}

int WriteWeatherLegends(const std::filesystem::path& folder)
{
    // An error here is not reported by itself; a folder that cannot be made shows up as failed
    // saves and a lower count.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (const WeatherLegendFile& f : WeatherLegendFiles()) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            if (weather::fillRamp(f.type, 0).size() >= 2) drawRamp(p, f);
            else drawCyclones(p);
        }
        if (image.save(QString::fromStdString((folder / f.name).string()))) ++written;
    }
    return written;
}

}  // namespace orveld
