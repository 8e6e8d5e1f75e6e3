// Writes small S-57 test cells with GDAL's own S-57 writer: a copy of a real cell (features with their
// spatial primitives) in which the caller may change attributes and move every position. Used by the
// chart engine's tests and by the alert tests that hand engine results to the alert manager.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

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

}  // namespace orveld::chartengine::testsupport
