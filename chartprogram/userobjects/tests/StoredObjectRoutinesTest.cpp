// The chart layer's walk over the stored objects drawn by the overlay's own routines on a canvas: marks,
// shapes, a measured line and a track's time marks reach the picture at their places in their colours;
// the walk's arguments are converted to the routines' colour numbers.
#include "MainViewSupport.h"
#include "UserObjectsTestSupport.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/overlays/BandWorkers.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/overlays/StoredObjectRoutines.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace orveld {
namespace {

using testsupport::UserObjectsFixture;

constexpr double kCentreLat = 60.0;
constexpr double kCentreLon = 5.0;
constexpr double kScale = 100000;

std::int32_t units(double degrees) { return degreesToRecordUnits(degrees); }

TEST(StoredObjectColours, ObjectTypesBecomeTheRoutinesColourNumbers) {
    struct Case {
        int type;
        int mark;
        int shape;
    };
    const Case cases[] = {
        {1, 1, 1},      {6, 6, 6},       {13, 3, 3},        // tens dropped: a hatched area's colour
        {21, 1, 21},    {25, 5, 25},     {31, 1, 21},       // 21 to 29 and 31 a wide red outline for shapes
        {0, 0, 0},      {20, 0, 0},      {30, 0, 0},        // colour 0 is never a wide outline
        {101, 101, 101}, {123, 103, 23 + 100},              // the second set keeps its 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkColourNumber(c.type), c.mark) << c.type;
        EXPECT_EQ(ShapeColourNumber(c.type), c.shape) << c.type;
    }
}

class StoredObjectRoutinesTest : public UserObjectsFixture {
protected:
    void SetUp() override {
        UserObjectsFixture::SetUp();
        resetDrawing();
        ASSERT_TRUE(main.Open(kCentreLat, kCentreLon, kScale));
        OverlayContext& ctx = overlayContext();
        ctx.in.ui.ChartBoxRect = QRect(0, 0, 1280, 800);
        ctx.in.settings.ownMarkInterval = 7;   // a time mark at every point
        chartDisplayValues().ScaleIndex = 8;
        LoadStandardPaletteColours(0);
        storedObjectRoutines().setRecordSource([]() -> const UserObjectRecord* { return &objectDatabase().records().object; });
        setChartOverlayRoutines(&storedObjectRoutines());
        ObjectDrawingState& s = objectDrawingState();
        s.TrackBtn = true;
        s.SymbolBtn = true;
        settingsImage().set(SettingsFields::obj_sel_fixed, false);
        image.fill(Qt::white);
    }
    void TearDown() override {
        setChartOverlayRoutines(nullptr);
        storedObjectRoutines().setRecordSource({});
        main.Close();
        resetDrawing();
        UserObjectsFixture::TearDown();
    }
    static void resetDrawing() {
        resetObjectDrawingStateForTesting();
        resetUserDataStateForTesting();
        resetPastTrackOptionsForTesting();
        resetOverlayContextForTesting();
        resetChartDisplayValuesForTesting();
        resetPaletteColoursForTesting();
        detail::walkState() = detail::WalkState{};
    }
    QPoint screenOf(double lat, double lon) {
        QPoint s;
        EXPECT_TRUE(view.GeoToScreenPoint({deg2nrm(lon), deg2nrm(lat)}, &s));
        return s;
    }
    void addShape(std::uint16_t kind, std::uint32_t id, int type, double lat1, double lon1, double lat2, double lon2,
                  std::uint16_t symbol = 0, const std::string& name = {}) {
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setType(static_cast<std::uint16_t>(type));
        r.setFirstLatitude(units(lat1));
        r.setFirstLongitude(units(lon1));
        r.setLastLatitude(units(lat2));
        r.setLastLongitude(units(lon2));
        r.setSymbolCode(symbol);
        r.setName(name);
        r.setCreationTime(static_cast<std::uint32_t>(now));
        ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
    }
    // The walk as the chart layer runs it, on a canvas over the image.
    void drawWalk(bool bands = false) {
        CanvasState state;
        Canvas canvas(&image, state);
        if (bands) canvas.BeginBands();
        {
            StoredObjectCanvas onCanvas(canvas);
            DrawStoredObjects(canvas.painter());
        }
        if (bands) canvas.EndBands();
    }
    // The first pixel that differs and how many do, as text (empty when none).
    static std::string firstDifference(const QImage& a, const QImage& b) {
        std::string first;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.pixel(x, y) & 0xFFFFFF) + " vs " +
                            std::to_string(b.pixel(x, y) & 0xFFFFFF);
        return n == 0 ? std::string() : first + ", " + std::to_string(n) + " pixels";
    }
    // Numbers in [0, 1), the same from one run to the next.
    static auto randomSource(std::uint32_t seed) {
        return [seed]() mutable {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
    }
    static QRgb markColour(int n) { return ToQColor(paletteColours().TargetMarkColours[std::size_t(n)]).rgb(); }
    // Pixels of a colour in a rectangle.
    int count(const QRect& r, QRgb colour) const {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }

    testsupport::TestMainView main{QSize(1280, 800)};
    MapView& view = main.view;
    QImage image{1280, 800, QImage::Format_RGB32};
};

// A fix mark, a green hatched circle, a blue rectangle and a magenta measured line, each where its
// positions lie; the fix mark's time comes from the record being drawn.
TEST_F(StoredObjectRoutinesTest, MarksAndShapesReachThePicture) {
    addShape(kObjectSymbol, 21, 1, 60.0, 4.90, 60.0, 4.90, 51);
    addShape(kObjectCircle, 22, 3, 60.0, 5.00, 60.0, 5.02);
    addShape(kObjectRectangle, 23, 2, 60.02, 5.06, 60.01, 5.10);
    addShape(kObjectMeasuredLine, 24, 5, 59.98, 4.85, 59.97, 4.95);
    drawWalk();

    // The fix: a circle of radius 10 with a cross, in colour 1; its time "hhmm" above it in NINFO.
    const QPoint fix = screenOf(60.0, 4.90);
    EXPECT_EQ(image.pixel(fix.x() + 6, fix.y()), markColour(1));
    EXPECT_EQ(image.pixel(fix.x(), fix.y() - 6), markColour(1));
    EXPECT_GT(count(QRect(fix.x() - 10, fix.y(), 21, 11), markColour(1)), 20);
    const QRgb ninfo = ToQColor(paletteColours().NINFO).rgb();
    EXPECT_GT(count(QRect(fix.x() - 30, fix.y() - 34, 40, 16), ninfo), 10);

    // The circle about its centre through its rim point, hatched in colour 3.
    const QPoint centre = screenOf(60.0, 5.00), rim = screenOf(60.0, 5.02);
    const int r = rim.x() - centre.x();
    ASSERT_GT(r, 20);
    EXPECT_GT(count(QRect(centre.x() + r - 2, centre.y() - 2, 4, 5), markColour(3)), 0);
    EXPECT_GT(count(QRect(centre.x() - r / 2, centre.y() - r / 2, r, r), markColour(3)), r);
    EXPECT_EQ(count(QRect(centre.x() + r + 3, centre.y() - 3, 6, 6), markColour(3)), 0);

    // The rectangle between its corners in colour 2.
    const QPoint c1 = screenOf(60.02, 5.06), c2 = screenOf(60.01, 5.10);
    const int midY = (c1.y() + c2.y()) / 2, midX = (c1.x() + c2.x()) / 2;
    EXPECT_GT(count(QRect(c1.x() - 1, midY - 1, 3, 3), markColour(2)), 0);
    EXPECT_GT(count(QRect(midX - 1, c1.y() - 1, 3, 3), markColour(2)), 0);

    // The measured line in colour 5, two pixels wide, with the dot at its start.
    const QPoint m1 = screenOf(59.98, 4.85), m2 = screenOf(59.97, 4.95);
    EXPECT_EQ(image.pixel(m1.x() + 2, m1.y() + 1), markColour(5));
    EXPECT_GT(count(QRect((m1.x() + m2.x()) / 2 - 2, (m1.y() + m2.y()) / 2 - 2, 5, 5), markColour(5)), 0);
}

// A shown track with the time marks switched on: a "hhmm" mark in PSTRK at each point (one per clock
// minute), its tick across the track in the track's pen.
TEST_F(StoredObjectRoutinesTest, ATrackGetsItsTimeMarks) {
    settingsImage().set(PastTrackFields::TrackShowMarks, true);
    const auto created = static_cast<std::uint32_t>(now);
    ASSERT_EQ(addObject(kObjectTrack, 31, units(60.0), units(4.9), 1, 0, 0, created), 0);
    const std::pair<double, double> points[] = {{59.99, 4.90}, {59.99, 4.95}, {59.99, 5.00}};
    std::uint16_t seq = 1;
    for (const auto& [lat, lon] : points) {
        UserPointRecord& p = db().records().point;
        p.clear();
        p.setOwner(31);
        p.setSequence(seq);
        p.setLatitude(units(lat));
        p.setLongitude(units(lon));
        p.setTime(created + 600u * seq);
        p.setCourseOverGround10(900);   // 090.0
        db().SavePointRecord();
        ++seq;
    }
    db().AddShownTrack(31);
    drawWalk();

    const QRgb pstrk = ToQColor(paletteColours().PSTRK).rgb();
    const QRgb track = QColor(QRgb(objectDrawingState().colours.track)).rgb();
    for (const auto& [lat, lon] : points) {
        const QPoint s = screenOf(lat, lon);
        // Course 090: the text 2 pixels below the point, 4 to its right.
        EXPECT_GT(count(QRect(s.x() + 4, s.y() + 2, 30, 16), pstrk), 10) << s.x();
        // The tick runs across the track (north-south for an eastward course), in the track's colour.
        EXPECT_EQ(image.pixel(s.x(), s.y() - 5), track) << s.x();
        EXPECT_EQ(image.pixel(s.x(), s.y() + 5), track) << s.x();
    }
}

// The overlay composition records its canvas's raster drawing for the band workers while the walk runs on
// it: the routines' drawing and the walk's own (polylines, labels) still come in the walk's order, so the
// picture is the one drawn at once. Crossing lines with their marks and labelled marks over them show any
// drawing out of order.
TEST_F(StoredObjectRoutinesTest, ARecordingCanvasKeepsTheWalksDrawingOrder) {
    auto random01 = randomSource(7);
    std::uint32_t id = 100;
    for (int i = 0; i < 12; ++i) {
        const std::uint32_t line = ++id;
        ASSERT_EQ(addObject(kObjectLineOrArea, line, units(59.99), units(4.95 + 0.01 * i), 1, 0, 0, static_cast<std::uint32_t>(now)), 0);
        for (std::uint16_t seq = 1; seq <= 6; ++seq)
            addPoint(line, seq, units(59.985 + 0.03 * random01()), units(4.94 + 0.12 * random01()));
    }
    for (int i = 0; i < 20; ++i) {
        const double lat = 59.985 + 0.03 * random01(), lon = 4.94 + 0.12 * random01();
        addShape(kObjectSymbol, ++id, 1 + i % 6, lat, lon, lat, lon, i % 2 == 0 ? 51 : 53, "Mark " + std::to_string(i));
        addShape(kObjectCircle, ++id, 1 + i % 6, lat, lon, lat, lon + 0.004);
        // Hatched and outlined rectangles, measured lines with their labels, symbol cells: over each other.
        addShape(kObjectRectangle, ++id, i % 3 == 0 ? 22 : 1 + i % 6, lat + 0.002, lon - 0.01, lat - 0.004, lon + 0.01, 0, "Box " + std::to_string(i));
        addShape(kObjectMeasuredLine, ++id, 1 + i % 6, lat, lon - 0.02, lat + 0.003, lon + 0.03);
        addShape(kObjectSymbol, ++id, 1 + i % 6, lat - 0.001, lon + 0.002, lat, lon, static_cast<std::uint16_t>(i % 40));
    }
    // A past track with time marks across them.
    settingsImage().set(PastTrackFields::TrackShowMarks, true);
    const std::uint32_t track = ++id;
    ASSERT_EQ(addObject(kObjectTrack, track, units(60.0), units(4.9), 1, 0, 0, static_cast<std::uint32_t>(now)), 0);
    for (std::uint16_t seq = 1; seq <= 30; ++seq) {
        UserPointRecord& p = db().records().point;
        p.clear();
        p.setOwner(track);
        p.setSequence(seq);
        p.setLatitude(units(59.985 + 0.03 * random01()));
        p.setLongitude(units(4.94 + 0.12 * random01()));
        p.setTime(static_cast<std::uint32_t>(now) + 600u * seq);
        p.setCourseOverGround10(900);
        db().SavePointRecord();
    }
    db().AddShownTrack(track);
    // The measured lines' labels go to the chart layer's picture.
    overlayContext().ChartBitmap = &image;
    QImage symbols(17 * 60, 17 * 9, QImage::Format_RGB32);   // cells 17 pixels apart, a row per colour
    for (int y = 0; y < symbols.height(); ++y)
        for (int x = 0; x < symbols.width(); ++x) symbols.setPixel(x, y, qRgb((x * 31) % 256, (y * 17) % 256, (x ^ y) % 256));
    overlayContext().SymbolBitmap = &symbols;
    SetBandCount(1);
    drawWalk();
    const QImage atOnce = image.copy();
    image.fill(Qt::white);
    SetBandCount(4);
    drawWalk(true);
    SetBandCount(0);
    overlayContext().ChartBitmap = nullptr;
    overlayContext().SymbolBitmap = nullptr;
    ASSERT_GT(count(QRect(0, 0, 1280, 800), markColour(1)), 200);
    EXPECT_TRUE(image == atOnce);
}

// The walk's own drawing - wide track and line segments (some across the picture's edges), labels and the
// tracks' first-point circles - given to the canvas is what the walk's painter draws itself, pixel for pixel,
// at once and on the band workers.
TEST_F(StoredObjectRoutinesTest, TheWalksOwnDrawingOnACanvasIsThePaintersOwn) {
    // Only the walk's own drawing: the routines' marks and shapes are left out.
    struct OwnDrawingOnly final : ChartOverlayRoutines {
        void OwnDrawing(QPainter& c) override { storedObjectRoutines().OwnDrawing(c); }
        void OwnDrawingWithin(QPainter& c, const QRect& area) override { storedObjectRoutines().OwnDrawingWithin(c, area); }
        bool OwnSegments(QPainter& c, const QLine* lines, int n) override { return storedObjectRoutines().OwnSegments(c, lines, n); }
        bool OwnLabel(QPainter& c, int x, int y, std::string_view text, std::uint32_t ink) override {
            return storedObjectRoutines().OwnLabel(c, x, y, text, ink);
        }
        bool OwnShape(QPainter& c, bool ellipse, const QRect& box) override { return storedObjectRoutines().OwnShape(c, ellipse, box); }
    } ownOnly;
    setChartOverlayRoutines(&ownOnly);
    auto random01 = randomSource(11);
    std::uint32_t id = 300;
    // Lines and tracks over the whole picture and beyond its edges (about 0.34 x 0.1 degree in view).
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t line = ++id;
        UserObjectRecord r;
        r.setKind(kObjectLineOrArea);
        r.setId(line);
        r.setType(static_cast<std::uint16_t>(1 + i % 6));
        r.setFirstLatitude(units(60.0));
        r.setFirstLongitude(units(5.0));
        r.setCreationTime(static_cast<std::uint32_t>(now));
        r.setName("Line " + std::to_string(i));
        ASSERT_EQ(db().AddObjectRecordStepping(r), 0);
        for (std::uint16_t seq = 1; seq <= 8; ++seq) addPoint(line, seq, units(59.94 + 0.12 * random01()), units(4.78 + 0.44 * random01()));
    }
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t track = ++id;
        ASSERT_EQ(addObject(kObjectTrack, track, units(60.0), units(4.9), 1, 0, 0, static_cast<std::uint32_t>(now)), 0);
        for (std::uint16_t seq = 1; seq <= 40; ++seq) addPoint(track, seq, units(59.95 + 0.1 * random01()), units(4.8 + 0.4 * random01()));
    }
    // Labelled marks (the routines draw no mark): "Æøå" tells the program's 8-bit text from Latin-1 alone.
    for (int i = 0; i < 30; ++i) {
        const double lat = 59.96 + 0.08 * random01(), lon = 4.85 + 0.3 * random01();
        addShape(kObjectSymbol, ++id, 1 + i % 6, lat, lon, lat, lon, static_cast<std::uint16_t>(i % 40),
                 i % 3 == 0 ? "\xC6\xF8\xE5 " + std::to_string(i) : "Mark " + std::to_string(i));
    }
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        DrawStoredObjects(&painter);
    }
    const QImage byPainter = image.copy();
    for (const int bands : {1, 4}) {
        SCOPED_TRACE(bands);
        image.fill(Qt::white);
        SetBandCount(bands);
        drawWalk(true);
        SetBandCount(0);
        EXPECT_EQ(firstDifference(image, byPainter), "");
    }
    // The picture shows the lines and the labels.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(inked, 5000);
}

// The walk lends its painter to the routines: whether a routine draws on the canvas's own paths or through the
// painter (a rectangle on a rotated chart is a polygon), the walk gets its pen, brush and font back.
TEST_F(StoredObjectRoutinesTest, TheWalksPainterStateComesBack) {
    CanvasState state;
    Canvas canvas(&image, state);
    QPainter& painter = *canvas.painter();
    const QPen pen(QColor(10, 200, 30), 3);
    const QBrush brush(QColor(200, 10, 30), Qt::Dense4Pattern);
    QFont font;
    font.setPixelSize(17);
    font.setItalic(true);
    StoredObjectCanvas onCanvas(canvas);
    const GeoPoint a{deg2nrm(4.98), deg2nrm(60.01)}, b{deg2nrm(5.02), deg2nrm(59.99)};
    for (const int displayMode : {0, 1}) {
        SCOPED_TRACE(displayMode);
        overlayContext().in.ui.DispModeIndex = displayMode;
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        for (const int kind : {6, 7, 8}) storedObjectRoutines().DrawUserObject(painter, a, 3, kind, b, nullptr);
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
        EXPECT_EQ(painter.font(), font);
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    }
    // The shapes were drawn.
    const QPoint centre = screenOf(60.01, 4.98);
    EXPECT_GT(count(QRect(centre.x() - 40, centre.y() - 40, 80, 80), markColour(3)), 20);
}

// Without a canvas named by the hook, the routines draw nothing (a walk on a plain painter).
TEST_F(StoredObjectRoutinesTest, NoCanvasDrawsNoRoutines) {
    addShape(kObjectSymbol, 21, 1, 60.0, 4.90, 60.0, 4.90, 51);
    {
        QPainter painter(&image);
        DrawStoredObjects(&painter);
    }
    const QPoint fix = screenOf(60.0, 4.90);
    EXPECT_EQ(count(QRect(fix.x() - 12, fix.y() - 12, 25, 25), markColour(1)), 0);
}

}  // namespace
}  // namespace orveld
