// Writes small S-57 test cells with GDAL's own S-57 writer: a copy of a real cell (features with their
// spatial primitives) in which the caller may change attributes and move every position, or a cell holding
// only a few features of a real cell turned into other classes (the engine's tide and piracy classes, which
// no public test cell carries). Used by the chart engine's tests, the chart-view tests and the alert tests
// that hand engine results to the alert manager.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/detail/S57Reader.h"

namespace orveld::chartengine::testsupport {

struct CellEdit {
    double lonShiftDeg = 0;   // added to every longitude (wrapped into -180..180)
    // Called for each feature before it is written; layer is the S-57 acronym ("DEPARE").
    std::function<void(const std::string& layer, OGRFeature& feature)> feature;
};

// Copies source (an S-57 base cell) into target with GDAL's S-57 writer, applying the edit. False
// when GDAL refuses (the message goes to *error).
inline bool writeEditedCell(const std::filesystem::path& source, const std::filesystem::path& target, const CellEdit& edit,
                            std::string* error = nullptr)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!detail::setUpGdal(error)) return false;
    const char* drivers[] = {"S57", nullptr};
    const char* options[] = {"RETURN_PRIMITIVES=ON", "RETURN_LINKAGES=ON", "LNAM_REFS=ON", nullptr};
    GDALDatasetUniquePtr in(GDALDataset::Open(source.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!in) return fail("cannot open " + source.string());
    GDALDriver* s57 = GetGDALDriverManager()->GetDriverByName("S57");
    if (!s57) return fail("no S-57 driver");
    GDALDatasetUniquePtr out(s57->Create(target.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!out) return fail("cannot create " + target.string());
    auto shift = [&](OGRGeometry* g) {
        if (!g || edit.lonShiftDeg == 0) return;
        struct Shift : OGRDefaultGeometryVisitor {
            double d = 0;
            using OGRDefaultGeometryVisitor::visit;
            void visit(OGRPoint* p) override
            {
                double x = p->getX() + d;
                while (x >= 180) x -= 360;
                while (x < -180) x += 360;
                p->setX(x);
            }
        } visitor;
        visitor.d = edit.lonShiftDeg;
        g->accept(&visitor);
    };
    for (OGRLayer* layer : in->GetLayers()) {
        const std::string name = layer->GetName();
        if (name == "DSID") continue;   // the writer makes its own
        OGRLayer* dst = out->GetLayerByName(name.c_str());
        if (!dst) return fail("the writer has no layer " + name);
        layer->ResetReading();
        for (auto& f : *layer) {
            OGRFeature copy(dst->GetLayerDefn());
            if (copy.SetFrom(f.get(), TRUE) != OGRERR_NONE) return fail("cannot copy a feature of " + name);
            shift(copy.GetGeometryRef());
            if (edit.feature) edit.feature(name, copy);
            if (dst->CreateFeature(&copy) != OGRERR_NONE) return fail("cannot write a feature of " + name);
        }
    }
    return true;
}

// One feature of a source cell written as a feature of another class.
struct FeatureConversion {
    std::string fromLayer;   // acronym of the source class ("BUISGL")
    int ordinal = 0;         // which feature of that primitive (PRIM) of that class, 0 the first
    std::string toLayer;     // acronym of the class written ("TIDPRT")
    std::function<void(OGRFeature&)> attributes;   // sets the written feature's attributes
    int primitive = 1;       // S-57 PRIM of the features counted: 1 point, 2 line, 3 area
};

// Writes target (its file name gives the cell name) with GDAL's S-57 writer: every spatial primitive and the
// coverage (M_COVR) of source, and the converted features, which keep their position and feature identity.
// creationOptions are the writer's data-set options ("S57_CSCL=22000" ...). False when GDAL refuses.
inline bool writeConvertedCell(const std::filesystem::path& source, const std::filesystem::path& target,
                               const std::vector<FeatureConversion>& conversions, const std::vector<std::string>& creationOptions,
                               std::string* error = nullptr)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!detail::setUpGdal(error)) return false;
    const char* drivers[] = {"S57", nullptr};
    const char* options[] = {"RETURN_PRIMITIVES=ON", "RETURN_LINKAGES=ON", "LNAM_REFS=ON", nullptr};
    GDALDatasetUniquePtr in(GDALDataset::Open(source.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!in) return fail("cannot open " + source.string());
    GDALDriver* s57 = GetGDALDriverManager()->GetDriverByName("S57");
    if (!s57) return fail("no S-57 driver");
    std::vector<const char*> create;
    for (const auto& o : creationOptions) create.push_back(o.c_str());
    create.push_back(nullptr);
    GDALDatasetUniquePtr out(s57->Create(target.c_str(), 0, 0, 0, GDT_Unknown, const_cast<char**>(create.data())));
    if (!out) return fail("cannot create " + target.string());
    auto copyLayer = [&](const std::string& name) {
        OGRLayer* src = in->GetLayerByName(name.c_str());
        OGRLayer* dst = out->GetLayerByName(name.c_str());
        if (!src) return true;
        if (!dst) return fail("the writer has no layer " + name);
        src->ResetReading();
        for (auto& f : *src) {
            OGRFeature copy(dst->GetLayerDefn());
            if (copy.SetFrom(f.get(), TRUE) != OGRERR_NONE || dst->CreateFeature(&copy) != OGRERR_NONE)
                return fail("cannot write a feature of " + name);
        }
        return true;
    };
    for (const char* primitive : {"IsolatedNode", "ConnectedNode", "Edge", "Face"})
        if (!copyLayer(primitive)) return false;
    if (!copyLayer("M_COVR")) return false;
    for (const auto& c : conversions) {
        OGRLayer* src = in->GetLayerByName(c.fromLayer.c_str());
        OGRLayer* dst = out->GetLayerByName(c.toLayer.c_str());
        if (!src || !dst) return fail("no layer " + (src ? c.toLayer : c.fromLayer));
        src->ResetReading();
        OGRFeatureUniquePtr f;
        for (int k = 0; k <= c.ordinal;) {
            f.reset(src->GetNextFeature());
            if (!f) break;
            if (f->GetFieldAsInteger("PRIM") == c.primitive) ++k;
        }
        if (!f) return fail("no feature " + std::to_string(c.ordinal) + " of " + c.fromLayer);
        OGRFeature copy(dst->GetLayerDefn());
        if (copy.SetFrom(f.get(), TRUE) != OGRERR_NONE) return fail("cannot convert a feature of " + c.fromLayer);
        copy.SetField("OBJL", S57Dictionary::instance().classCode(c.toLayer));
        for (const char* relation : {"LNAM_REFS", "FFPT_RIND"})
            if (copy.GetFieldIndex(relation) >= 0) copy.UnsetField(copy.GetFieldIndex(relation));
        if (c.attributes) c.attributes(copy);
        if (dst->CreateFeature(&copy) != OGRERR_NONE) return fail("cannot write a feature of " + c.toLayer);
    }
    return true;
}

// The tide and piracy fixture: two cells written from buildings of AA500003 (over the engine's own
// classes): TIDE0001 with the tide ports "Port Alfa" (T_HWLW "2.5,0.4") and "Port Bravo" ("3.1,0.2"),
// PIRA0001 with two piracy reports and a piracy note. The report texts below are what the lookups must give.
struct TideAndPiracyCells {
    std::filesystem::path tide;
    std::filesystem::path piracy;
};
inline constexpr const char* kPiracyNoteText = "High risk area: report to the maritime security centre.";
inline bool writeTideAndPiracyCells(const std::filesystem::path& aa500003, const std::filesystem::path& folder, TideAndPiracyCells& out,
                                    std::string* error = nullptr)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    out.tide = folder / "TIDE0001.000";
    out.piracy = folder / "PIRA0001.000";
    const std::vector<std::string> options = {"S57_EXPP=1", "S57_INTU=5", "S57_EDTN=1", "S57_UPDN=0", "S57_UADT=20240101",
                                              "S57_ISDT=20240101", "S57_AGEN=1810", "S57_CSCL=22000", "S57_COMF=10000000"};
    auto port = [](const char* name, const char* hlw) {
        return [name, hlw](OGRFeature& f) {
            f.SetField("OBJNAM", name);
            f.SetField("T_HWLW", hlw);
        };
    };
    const std::vector<FeatureConversion> tide = {{"BUISGL", 0, "TIDPRT", port("Port Alfa", "2.5,0.4")},
                                                 {"BUISGL", 1, "TIDPRT", port("Port Bravo", "3.1,0.2")}};
    const std::vector<FeatureConversion> piracy = {
        {"BUISGL", 2, "PIRACY",
         [](OGRFeature& f) {
             f.SetField("DATSTA", "20240105");
             f.SetField("TIMSTA", "20240107");
             f.SetField("NATION", "NO");
             f.SetField("INFORM", "Boarded at anchor, crew unharmed.");
             f.SetField("PIRVSN", "Nordkapp");
             f.SetField("PIRVST", "Bulk carrier");
             f.SetField("PIRREF", "IMB 2024-001");
             f.SetField("PIRINC", 3);
         }},
        {"BUISGL", 3, "PIRACY",
         [](OGRFeature& f) {
             f.SetField("DATSTA", "20240220");
             f.SetField("PIRINC", 9);
         }},
        {"BUISGL", 4, "PIRNOT", [](OGRFeature& f) { f.SetField("INFORM", kPiracyNoteText); }},
    };
    return writeConvertedCell(aa500003, out.tide, tide, options, error) && writeConvertedCell(aa500003, out.piracy, piracy, options, error);
}

}  // namespace orveld::chartengine::testsupport
