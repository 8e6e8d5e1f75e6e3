// S-52 presentation library readers: any bytes, read as the look-up table (first byte 'L', with the
// built-in symbol library) or as the symbol library (any other first byte, with a small look-up table),
// must give a library or a refusal, never a crash; an accepted library must symbolise objects and draw its
// symbols, line styles and patterns.
#include "platform/chartengine/S52Library.h"
#include "platform/chartengine/Symbology.h"
#include "platform/chartengine/SymbolPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace orveld::chartengine;

namespace {

constexpr std::string_view kLookups = "ORVELD-S52-LOOKUPS 1\n"
                                      "P|BOYSPP||SY(QUESMRK1);TX(OBJNAM,3,2,2,'15110',1,-1,CHBLK,21)|8|O|S|27010\n"
                                      "L|NAVLNE||LC(QUESMRK1)|5|S|S|25010\n"
                                      "A|SEAARE||AP(QUESMRK1);LS(DASH,1,CHGRD)|3|S|S|21060\n";

GeoObject object(std::int32_t classCode, Primitive primitive)
{
    GeoObject o;
    o.classCode = classCode;
    o.primitive = primitive;
    o.geometry.primitive = primitive;
    o.geometry.parts = {{orveld::GeoPoint{0, 0}, orveld::GeoPoint{1000, 1000}, orveld::GeoPoint{0, 2000}}};
    o.attributes = {{116, orveld::com::Variant::fromString("N")}, {75, orveld::com::Variant::fromString("3,4")},
                    {4, orveld::com::Variant::fromInt32(2)}, {171, orveld::com::Variant::fromInt32(99)}};
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Drawing text needs an application; it lives to the end of the process (fonts outlive every input).
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    const bool lookups = data[0] == 'L';
    const auto lib = lookups ? S52Library::parse(text, S52Library::builtInSymbolText(), &error)
                             : S52Library::parse(kLookups, text, &error);
    if (!lib) {
        if (error.empty()) std::abort();   // a refusal always says why
        return 0;
    }
    SymbolContext ctx;
    ctx.library = &*lib;
    // A sample of the entries and drawings keeps each input fast (the built-in library has hundreds).
    for (std::size_t k = 0; k < lib->entries().size() && k < 200; k += 1 + k / 20) {
        const auto& e = lib->entries()[k];
        for (Primitive p : {Primitive::Point, Primitive::Line, Primitive::Area}) {
            const auto s = symbolise(object(e.classCode, p), ctx);
            for (const auto& ins : s.instructions)
                if (const auto* sy = std::get_if<Symbol>(&ins); sy && sy->symbol >= lib->symbols().size()) std::abort();
        }
    }
    // Draw every drawing small.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const ColourSet colours = standardColours(PaletteType::DayBright);
    detail::SymbolCache cache;
    const std::array<QFont, 3> fonts;
    detail::PaintEnv env;
    env.painter = &painter;
    env.colours = &colours;
    env.pixelsPerMm = 2.0;
    env.fonts = &fonts;
    env.library = &*lib;
    env.cache = &cache;
    ObjectColours objColours;
    objColours.count = 2;
    for (std::size_t i = 0; i < lib->symbols().size() && i < 300; i += 1 + i / 8)
        (void)detail::paintSymbol(env, QPointF(32, 32), Symbol{static_cast<std::uint16_t>(i), 30, objColours});
    QPainterPath square;
    square.addRect(0, 0, 64, 64);
    const std::vector<QPolygonF> line{QPolygonF{QPointF(0, 0), QPointF(60, 10), QPointF(10, 60)}};
    for (std::size_t i = 0; i < lib->lineStyles().size() && i < 300; i += 1 + i / 8)
        detail::paintComplexLines(env, line, ComplexLine{static_cast<std::uint16_t>(i)});
    for (std::size_t i = 0; i < lib->patterns().size() && i < 300; i += 1 + i / 8)
        detail::paintAreaPattern(env, square, AreaPattern{static_cast<std::uint16_t>(i)});
    return 0;
}
