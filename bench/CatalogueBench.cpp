// Speed goals of the chart catalogue, each beside a peer measured in the same run:
// - reading a generated object catalogue of 5,000 classes (cHtmlParser::LoadText, the pieces Load reads)
//   against libxml2's htmlReadMemory plus a walk of the same bytes' tree: ours at least 3 times as fast;
// - clipping 10,000 chart outlines and one area of 100,000 points to a window against GEOS's GEOSClipByRect_r:
//   at least as fast. Both sides start from the same geographic points and do the same projection: ours
//   (GetClippedMetrics) projects as it clips; GEOS's side projects every point through the same projection into
//   its coordinates, builds its geometry and clips it, all in the timed loop;
// - drawing 10,000 outlines with their names into a 1920 x 1080 picture (CXChartCatalogue::Draw): at most 5 ms
//   (the same view drawn again, as a redraw does, which lays the view's kept picture; beside it the same without
//   names, and a pan, which draws anew every time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <geos_c.h>
#include <libxml/HTMLparser.h>

#include "chartprogram/catalogue/CGeoClipper.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/cHtmlParser.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"

namespace {

using namespace orveld;
using namespace orveld::catalogue;

// A catalogue of 50 groups of 100 classes, each with six attribute rows.
const std::string& catalogueText()
{
    static const std::string text = [] {
        std::string s = "<html><head><title>Catalogue</title></head><body>\n<ul>\n";
        char line[256];
        for (int g = 0; g < 50; ++g) {
            std::snprintf(line, sizeof line, " <li>Group %d\n  <ul>\n", g);
            s += line;
            for (int c = 0; c < 100; ++c) {
                std::snprintf(line, sizeof line, "   <li>Class %d of group %d\n     <table border=1>\n      <tr><td>acronim</td><td>BOYLAT</td><td></td><td>P</td></tr>\n", c, g);
                s += line;
                for (int a = 0; a < 6; ++a) {
                    std::snprintf(line, sizeof line, "      <tr><td>Attribute %d</td><td>CATLAM</td><td>%s</td><td>1-%d#%d</td></tr>\n", a, a == 0 ? "+" : "", a + 3, a);
                    s += line;
                }
                s += "     </table>\n";
            }
            s += "  </ul>\n";
        }
        return s + "</ul>\n</body></html>\n";
    }();
    return text;
}

void BM_CatalogueLoad(benchmark::State& state)
{
    const std::string& text = catalogueText();
    for (auto _ : state) {
        cHtmlParser parser;
        benchmark::DoNotOptimize(parser.LoadText(text));
        benchmark::DoNotOptimize(parser.Root());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

std::size_t walk(xmlNode* node)
{
    std::size_t n = 0;
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) ++n;
        n += walk(node->children);
    }
    return n;
}

void BM_CatalogueLoadLibxml2(benchmark::State& state)
{
    const std::string& text = catalogueText();
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "windows-1252",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(walk(xmlDocGetRootElement(doc)));
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CatalogueLoadLibxml2)->Unit(benchmark::kMillisecond);

// 10,000 outlines of about a tenth of a degree on a 100 x 100 grid around (60.9 E, 32.5 S), and a view of
// 1920 x 1080 pixels on them at 1:400 000.
struct Scene {
    chartengine::GeoProjection projection;
    GeoRect view;
    std::vector<GeoRect> outlines;
    Scene()
    {
        (void)projection.SetInit({400000, deg2nrm(60.9), deg2nrm(-32.5), 2000, 2000, 3779.5, 3779.5});
        view = *projection.PlaneRectToGeo({-960, -540, 960, 540});
        const double w = nrm2deg(view.lon1), s = nrm2deg(view.lat1), e = nrm2deg(view.lon2), n = nrm2deg(view.lat2);
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j) {
                const double lon = w + (e - w) * (i - 2) / 96.0, lat = s + (n - s) * (j - 2) / 96.0;
                outlines.push_back({deg2nrm(lon), deg2nrm(lat), deg2nrm(lon + (e - w) / 80.0), deg2nrm(lat + (n - s) / 80.0)});
            }
    }
};

const Scene& scene()
{
    static const Scene s;
    return s;
}

void BM_ClipOutlines(benchmark::State& state)
{
    const Scene& s = scene();
    GeoCover cover;
    cover.asn(s.view);
    CMetricsEntry outline(2);
    auto* edge = new CEdgeEntry;
    edge->points.resize(5);
    outline.Edges()->Append(edge);
    chartengine::TMapMetrics result;
    for (auto _ : state) {
        std::size_t points = 0;
        for (const GeoRect& b : s.outlines) {
            edge->points = {{b.lon1, b.lat1}, {b.lon1, b.lat2}, {b.lon2, b.lat2}, {b.lon2, b.lat1}, {b.lon1, b.lat1}};
            edge->rect = b;
            if (GetClippedMetrics(&outline, s.projection, cover, result, 0, nullptr) == com::S_OK) points += result.points.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.outlines.size()));
}
BENCHMARK(BM_ClipOutlines)->Unit(benchmark::kMillisecond);

void BM_ClipOutlinesGeos(benchmark::State& state)
{
    const Scene& s = scene();
    GEOSContextHandle_t geos = GEOS_init_r();
    // GEOS clips plane coordinates only: each outline is projected (rounded to pixels, as ours) into its line.
    for (auto _ : state) {
        std::size_t points = 0;
        for (const GeoRect& b : s.outlines) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, 5, 2);
            const GeoPoint corners[] = {{b.lon1, b.lat1}, {b.lon1, b.lat2}, {b.lon2, b.lat2}, {b.lon2, b.lat1}, {b.lon1, b.lat1}};
            for (unsigned k = 0; k < 5; ++k) {
                const auto p = s.projection.GeoToPlane(corners[k]);
                GEOSCoordSeq_setXY_r(geos, seq, k, std::round(p.x), std::round(p.y));
            }
            GEOSGeometry* line = GEOSGeom_createLineString_r(geos, seq);
            GEOSGeometry* clipped = GEOSClipByRect_r(geos, line, -960, -540, 960, 540);
            points += static_cast<std::size_t>(GEOSGetNumCoordinates_r(geos, clipped));
            GEOSGeom_destroy_r(geos, clipped);
            GEOSGeom_destroy_r(geos, line);
        }
        benchmark::DoNotOptimize(points);
    }
    GEOS_finish_r(geos);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.outlines.size()));
}
BENCHMARK(BM_ClipOutlinesGeos)->Unit(benchmark::kMillisecond);

// A ring of 100,000 points round the view's centre whose radius wobbles across the window's border.
std::vector<GeoPoint> bigRing()
{
    const Scene& s = scene();
    std::vector<GeoPoint> ring;
    const double cx = nrm2deg(s.view.centreLon()), cy = nrm2deg((s.view.lat1 / 2) + (s.view.lat2 / 2));
    const double rx = nrm2deg(s.view.lon2) - cx, ry = nrm2deg(s.view.lat2) - cy;
    for (int i = 0; i < 100000; ++i) {
        const double a = 2 * M_PI * i / 100000.0, r = 1.0 + 0.3 * std::sin(a * 37);
        ring.push_back({deg2nrm(cx + rx * r * std::cos(a)), deg2nrm(cy + ry * r * std::sin(a))});
    }
    ring.push_back(ring.front());
    return ring;
}

void BM_ClipLargeArea(benchmark::State& state)
{
    const Scene& s = scene();
    const auto ring = bigRing();
    CMetricsEntry area(3);
    auto* face = new CFaceEntry;
    auto* r = new CRingEntry;
    r->edges.Append(new CEdgeEntry(kEdgeFlag8 | kEdgeAreaFlag, static_cast<std::uint32_t>(ring.size()), ring.data(), nullptr, nullptr));
    r->CalcRect();
    face->rings.Append(r);
    area.Faces()->Append(face);
    GeoCover cover;
    cover.asn(s.view);
    chartengine::TMapMetrics result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetClippedMetrics(&area, s.projection, cover, result, 0, nullptr));
        benchmark::DoNotOptimize(result.points.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ring.size()));
}
BENCHMARK(BM_ClipLargeArea)->Unit(benchmark::kMillisecond);

void BM_ClipLargeAreaGeos(benchmark::State& state)
{
    const Scene& s = scene();
    const auto ring = bigRing();
    GEOSContextHandle_t geos = GEOS_init_r();
    for (auto _ : state) {
        // Projected (rounded to pixels, as ours) into GEOS's ring, then clipped.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(ring.size()), 2);
        for (unsigned k = 0; k < ring.size(); ++k) {
            const auto p = s.projection.GeoToPlane(ring[k]);
            GEOSCoordSeq_setXY_r(geos, seq, k, std::round(p.x), std::round(p.y));
        }
        GEOSGeometry* polygon = GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, seq), nullptr, 0);
        GEOSGeometry* clipped = GEOSClipByRect_r(geos, polygon, -960, -540, 960, 540);
        benchmark::DoNotOptimize(GEOSGetNumCoordinates_r(geos, clipped));
        GEOSGeom_destroy_r(geos, clipped);
        GEOSGeom_destroy_r(geos, polygon);
    }
    GEOS_finish_r(geos);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ring.size()));
}
BENCHMARK(BM_ClipLargeAreaGeos)->Unit(benchmark::kMillisecond);

// A database-free catalogue of the scene's outlines, as a fill would leave it.
class SceneCatalogue : public CXChartCatalogue {
public:
    SceneCatalogue()
    {
        auto c = std::make_shared<cChartCatalogue>();
        int i = 0;
        for (const GeoRect& b : scene().outlines) {
            com::ByteArray record(chartengine::kDataSetRecordSize);
            record.setInt32(0, b.lon1);
            record.setInt32(4, b.lat1);
            record.setInt32(8, b.lon2);
            record.setInt32(12, b.lat2);
            char name[16];
            std::snprintf(name, sizeof name, "XX5%05d", i++);
            record.setText(chartengine::dataset::kText, std::string(name) + "_E1U0", 256);
            c->Add(record, chartengine::MakeDataSetKey(name));
        }
        Publish(std::move(c));
    }
};

// The same view drawn again and again at 1920 x 1080.
void drawSameView(benchmark::State& state, SceneCatalogue& catalogue)
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    const Scene& s = scene();
    for (auto _ : state) {
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setTransform(QTransform(1, 0, 0, -1, 960, 540));
        benchmark::DoNotOptimize(catalogue.Draw(&p, &s.projection, nullptr, -960, 540, 960, -540, 0xFF00FF, 0x00FF00, 0x000000));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.outlines.size()));
}

void BM_DrawOutlines(benchmark::State& state)
{
    SceneCatalogue catalogue;
    drawSameView(state, catalogue);
}
BENCHMARK(BM_DrawOutlines)->Unit(benchmark::kMillisecond);

// The same without names: what the outlines alone cost.
void BM_DrawOutlinesWithoutNames(benchmark::State& state)
{
    SceneCatalogue catalogue;
    (void)catalogue.SetShowNames(false);
    drawSameView(state, catalogue);
}
BENCHMARK(BM_DrawOutlinesWithoutNames)->Unit(benchmark::kMillisecond);

// Every drawing a view moved by a few pixels (a pan): the outlines are clipped and stroked anew each time.
void BM_DrawOutlinesPanning(benchmark::State& state)
{
    SceneCatalogue catalogue;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    const Scene& s = scene();
    chartengine::GeoProjection moved[2] = {s.projection, s.projection};
    auto init = s.projection.GetInit();
    init.centreLon += deg2nrm(0.001);
    (void)moved[1].SetInit(init);
    int k = 0;
    for (auto _ : state) {
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setTransform(QTransform(1, 0, 0, -1, 960, 540));
        benchmark::DoNotOptimize(catalogue.Draw(&p, &moved[k ^= 1], nullptr, -960, 540, 960, -540, 0xFF00FF, 0x00FF00, 0x000000));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.outlines.size()));
}
BENCHMARK(BM_DrawOutlinesPanning)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
