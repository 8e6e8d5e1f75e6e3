/*
 * Reads S-57 chart cells through GDAL's S57 driver, either a whole cell with the updates beside it
 * or just the identity of a single file. Both readers take the same path: set up GDAL once per
 * process, collect GDAL's messages for the duration of the call, open the file, then turn the
 * features into the engine's own types. GDAL reports many decoding problems only through its error
 * handler, so the readers look at the collected failure as well as at what the calls return. When
 * GDAL gives no reason, the file itself is examined for one. A refusal comes back as false with a
 * text meant for the operator.
 */
#include "platform/chartengine/detail/S57Reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "platform/chartengine/Geometry.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/detail/EngineCatalogue.h"

namespace orveld::chartengine::detail {

namespace {

// What GDAL said during one ErrorScope: the first failure only, and up to 100 warnings.
struct ErrorLog {
    std::string firstFailure;
    std::vector<std::string> warnings;
};

// GDAL's callback; the user data is the ErrorLog that ErrorScope registered. A failure after the
// first goes on to the second test, is no warning, and is dropped, so the text shown to the
// operator is the one that came first.
void CPL_STDCALL collectErrors(CPLErr level, CPLErrorNum, const char* message)
{
    auto* log = static_cast<ErrorLog*>(CPLGetErrorHandlerUserData());
    if (!log) return;
    if (level >= CE_Failure && log->firstFailure.empty()) log->firstFailure = message ? message : "";
    else if (level == CE_Warning && log->warnings.size() < 100) log->warnings.emplace_back(message ? message : "");
}

// Installs the collector for the scope (GDAL keeps the handler stack per thread).
class ErrorScope {
public:
    // Hands GDAL the address of m_log, so the scope has to stay where it was built until the
    // destructor pops the handler. Scopes must end in the reverse order of their start, on the
    // thread that opened them.
    ErrorScope() { CPLPushErrorHandlerEx(collectErrors, &m_log); }
    ~ErrorScope() { CPLPopErrorHandler(); }
    // A copy would pop a handler it never pushed, while GDAL went on writing to the first object's
    // log.
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    [[nodiscard]] const std::string& failure() const { return m_log.firstFailure; }
    [[nodiscard]] const std::vector<std::string>& warnings() const { return m_log.warnings; }

private:
    ErrorLog m_log;
};

// Degrees to the engine's 32-bit angle, in which 180 degrees are 2^31 units: 90 degrees give
// 1073741824. Longitudes wrap round, latitudes are clamped to the poles.
std::int32_t toNrm(double degrees, bool longitude)
{
    // NaN and infinity would pass through the arithmetic below into an integer cast that is
    // undefined for them.
    if (!std::isfinite(degrees)) return 0;
    if (longitude) {
        // +180 wraps to -2^31 like the engine's signed longitude.
        double v = std::fmod(degrees, 360.0);
        // Brings the remainder, which lies between -360 and 360, into [-180, 180): 190 becomes
        // -170, and 180 becomes -180.
        if (v >= 180.0) v -= 360.0;
        if (v < -180.0) v += 360.0;
        const double n = std::round(v * kNrmPerDegree);
        // A longitude just below 180 can still round up to 2^31, which an int32 cannot hold:
        // 179.99999999 lies about 0.12 units short of it. It becomes INT32_MIN, the same meridian
        // seen from the west.
        return n >= 2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(n);
    }
    const double clamped = std::clamp(degrees, -90.0, 90.0);
    return static_cast<std::int32_t>(std::round(clamped * kNrmPerDegree));
}

GeoPoint toGeo(double lon, double lat) { return {toNrm(lon, true), toNrm(lat, false)}; }

// Appends to `out` without clearing it; the callers pass a part they have just added. A null line
// leaves that part empty.
void addLine(const OGRLineString* ls, std::vector<GeoPoint>& out)
{
    if (!ls) return;
    out.reserve(static_cast<std::size_t>(ls->getNumPoints()));
    for (int i = 0; i < ls->getNumPoints(); ++i) out.push_back(toGeo(ls->getX(i), ls->getY(i)));
}

// Adds the outer ring first and its holes after it, with one ringIsOuter entry for each part. The
// coverage code in readS57Cell relies on this order to give each hole to the right outer ring,
// also when a multipolygon puts several polygons into one geometry.
void addPolygon(const OGRPolygon* poly, ObjectGeometry& g)
{
    if (!poly) return;
    // Some cells carry polygons without an outer ring: keep what rings there are.
    if (const OGRLinearRing* ext = poly->getExteriorRing()) {
        g.parts.emplace_back();
        addLine(ext, g.parts.back());
        g.ringIsOuter.push_back(true);
    }
    for (int i = 0; i < poly->getNumInteriorRings(); ++i) {
        g.parts.emplace_back();
        addLine(poly->getInteriorRing(i), g.parts.back());
        g.ringIsOuter.push_back(false);
    }
}

// The primitive comes from the record's PRIM, not from the shape GDAL built; only a multipoint
// overrides it. An object without geometry therefore keeps its primitive but has no parts, and a
// geometry type not handled here ends the same way.
ObjectGeometry convertGeometry(const OGRGeometry* geom, int prim)
{
    ObjectGeometry g;
    g.primitive = prim == 1 ? Primitive::Point : prim == 2 ? Primitive::Line : prim == 3 ? Primitive::Area : Primitive::None;
    if (!geom) return g;
    // Flattening drops the Z flag from the type, so that points with a depth reach the same cases
    // as flat ones.
    switch (wkbFlatten(geom->getGeometryType())) {
    case wkbPoint: {
        const auto* p = geom->toPoint();
        g.parts.push_back({toGeo(p->getX(), p->getY())});
        break;
    }
    // All points go into a single part, and depths runs parallel to it: depths[i] belongs to the
    // i-th point. A point without a Z value gets depth 0 so that the two stay in step.
    case wkbMultiPoint: {
        const auto* mp = geom->toMultiPoint();
        g.primitive = Primitive::PointSet;
        g.parts.emplace_back();
        for (const auto* p : *mp) {
            g.parts.back().push_back(toGeo(p->getX(), p->getY()));
            g.depths.push_back(p->Is3D() ? static_cast<float>(p->getZ()) : 0.0f);
        }
        break;
    }
    case wkbLineString:
        g.parts.emplace_back();
        addLine(geom->toLineString(), g.parts.back());
        break;
    case wkbMultiLineString:
        for (const auto* ls : *geom->toMultiLineString()) {
            g.parts.emplace_back();
            addLine(ls, g.parts.back());
        }
        break;
    case wkbPolygon:
        addPolygon(geom->toPolygon(), g);
        break;
    case wkbMultiPolygon:
        for (const auto* p : *geom->toMultiPolygon()) addPolygon(p, g);
        break;
    default:
        break;
    }
    return g;
}

// Fields that describe the feature record itself and are no chart attributes; the attribute loop
// in readS57Cell skips them. The transparent comparison lets it look up GDAL's C strings without
// building a std::string for each.
const std::set<std::string, std::less<>>& recordFields()
{
    static const std::set<std::string, std::less<>> names = {"RCID", "PRIM", "GRUP", "OBJL", "RVER", "AGEN", "FIDN",
                                                             "FIDS", "LNAM", "LNAM_REFS", "FFPT_RIND"};
    return names;
}

// Joins a null-terminated GDAL string list with commas: "4" and "11" give "4,11". A null list
// gives an empty string.
std::string joinList(char** list)
{
    std::string s;
    for (int i = 0; list && list[i]; ++i) {
        if (i) s += ',';
        s += list[i];
    }
    return s;
}

std::string ymd(const char* s) { return s ? std::string(s) : std::string(); }

// A DSID date subfield without its padding: blank dates (all spaces) read as empty.
std::string trimmedDate(const char* s)
{
    std::string t = ymd(s);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    return t;
}

// Used by both readers, with a different meaning for the update number: from readS57Identity it is
// the one the file itself carries, from readS57Cell the one reached after the updates were
// applied.
DataSetIdentity identityOf(OGRFeature& dsid)
{
    DataSetIdentity id;
    id.edition = dsid.GetFieldAsInteger("DSID_EDTN");
    id.update = dsid.GetFieldAsInteger("DSID_UPDN");
    id.issueDate = trimmedDate(dsid.GetFieldAsString("DSID_ISDT"));
    id.updateDate = trimmedDate(dsid.GetFieldAsString("DSID_UADT"));
    return id;
}

// An S-100 product's data set (S-101 ...): GDAL's S-57 reader finds no DSID record of its own in it. Its
// data set identification names the product ("INT.IHO.S-101.1.1") near the start of the file.
std::string s100Product(const std::filesystem::path& file)
{
    // Looks only at the first 16384 bytes. A shorter file ends the read early, and the buffer is
    // then cut to what actually arrived so that the search sees no filler.
    std::ifstream in(file, std::ios::binary);
    std::string head(16384, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    const auto at = head.find("INT.IHO.S-");
    if (at == std::string::npos) return {};
    std::string product = "S-";
    // Skips the 10 characters of the marker and takes at most four digits: "INT.IHO.S-101.1.1"
    // gives "S-101", stopping at the dot. With no digit after the marker the product stays "S-"
    // and counts as not found.
    for (std::size_t i = at + 10; i < head.size() && product.size() < 6 && head[i] >= '0' && head[i] <= '9'; ++i) product += head[i];
    return product.size() > 2 ? product : std::string();
}

// For a data set that GDAL opened but in which no DSID was found; tells an S-100 product from a
// file that is something else.
std::string noDsidRefusal(const std::filesystem::path& file)
{
    const std::string product = s100Product(file);
    return product.empty() ? "no data set identification record (not an S-57 cell)"
                           : "an " + product + " data set of S-100, not an S-57 cell";
}

// The refusal of a data set of another product (S-101 and other S-57 product specifications); empty for
// an ENC.
std::string productRefusal(OGRFeature& dsid)
{
    // Product specification 1 is the ENC. A missing or unset subfield is accepted as an ENC too,
    // so only a stated other product is refused.
    const int i = dsid.GetFieldIndex("DSID_PRSP");
    if (i < 0 || !dsid.IsFieldSetAndNotNull(i) || dsid.GetFieldAsInteger(i) == 1) return {};
    return "not an ENC (S-57 product specification " + std::to_string(dsid.GetFieldAsInteger(i)) + ")";
}

// GDAL's failure text in the operator's words: what is wrong with the file and what can be done about it.
std::string explainReaderFailure(const std::string& raw)
{
    // GDAL's text puts the field name between a backquote and an apostrophe: "Undefined field
    // `ABCD' ..." yields ABCD. Without the closing apostrophe the whole rest is taken as the name.
    // The match must be at the start of the message; other texts are quoted in full in the general
    // refusal.
    static const std::string undefinedField = "Undefined field `";
    if (raw.rfind(undefinedField, 0) == 0) {
        const auto end = raw.find('\'', undefinedField.size());
        const std::string field = raw.substr(undefinedField.size(), end == std::string::npos ? std::string::npos : end - undefinedField.size());
        return "its records use the field " + field +
               ", which the file's own record descriptions do not define: the file is damaged or does not follow S-57 "
               "edition 3.1. Ask the chart supplier for a correct copy of the cell";
    }
    return "the S-57 data cannot be decoded (" + raw +
           "): the file is damaged or does not follow S-57 edition 3.1. Ask the chart supplier for a correct copy of the cell";
}

// Why GDAL opened nothing and said nothing: the file cannot be opened, is empty, is no ISO 8211 exchange
// file (an S-63 cell is enciphered), or the base reads on its own and one of its updates spoils it.
std::string unreadableReason(const std::filesystem::path& file, bool withUpdates)
{
    // The tests run from the plainest cause to the subtlest, and each relies on the ones before it
    // having passed: the file opens, has content, and starts like an ISO 8211 file. Only then is
    // it worth asking whether the updates are to blame.
    std::ifstream in(file, std::ios::binary);
    if (!in) return "the file cannot be opened: check that it exists and that this user may read it";
    char leader[24] = {};
    in.read(leader, sizeof leader);
    if (in.gcount() == 0) return "the file is empty: copy the cell again from its medium";
    // An ISO 8211 descriptive record's leader: interchange level, leader identifier "L", extension "E".
    if (in.gcount() < 24 || leader[6] != 'L')
        return "it is not an ISO 8211 exchange file as every S-57 cell is (an S-63 cell is enciphered: install it with "
               "its permit through the chart loader)";
    // Tries the base again without its updates; if it opens that way, the updates are the cause.
    // Meaningful only when the failed open was to apply them, which is why readS57Identity passes
    // false.
    if (withUpdates) {
        std::vector<std::string> updates;
        std::error_code ec;
        // With the error code, a folder that cannot be listed yields no entries instead of an
        // exception, and the general answer at the end is given.
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
            const std::string ext = entry.path().extension().string();
            // An update has the base's stem and an extension of a dot and three digits; .000 is
            // the base itself.
            if (entry.path().stem() == file.stem() && ext.size() == 4 && ext != ".000" &&
                std::all_of(ext.begin() + 1, ext.end(), [](char c) { return c >= '0' && c <= '9'; }))
                updates.push_back(entry.path().filename().string());
        }
        // A folder is listed in no particular order. The names differ only in three digits, so
        // text order is number order, and the first and last name the range in the message.
        std::sort(updates.begin(), updates.end());
        if (!updates.empty()) {
            const char* drivers[] = {"S57", nullptr};
            const char* options[] = {"UPDATES=IGNORE", "RETURN_PRIMITIVES=OFF", nullptr};
            // Sits on top of the caller's collector, so the messages of this trial open are
            // discarded. The pop must follow directly after the open to bring the collector back.
            CPLPushErrorHandler(CPLQuietErrorHandler);
            GDALDatasetUniquePtr base(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
            CPLPopErrorHandler();
            if (base) {
                std::string names = updates.front();
                if (updates.size() > 1) names += " to " + updates.back();
                return "the cell reads, but its updates (" + names +
                       ") cannot be applied to it: they are damaged, out of sequence or of another edition. Obtain the "
                       "complete set of updates for this edition from the chart supplier, or remove them to import the "
                       "cell without them";
            }
        }
    }
    return "its records cannot be decoded: the file is damaged. Copy the cell again from its medium or ask the chart "
           "supplier for a correct copy";
}

}  // namespace

namespace {

// GDAL's S-57 tables with the engine's own classes and attributes added, written into GDAL's in-memory
// file system (the driver reads its tables through it). GDAL's folder itself when that cannot be written.
std::string tablesWithEngineRows(const std::filesystem::path& gdalFolder)
{
    // A path in GDAL's memory file system, which lasts for the process; setUpGdal builds the
    // tables there once.
    const std::string folder = "/vsimem/orveld-s57";
    std::error_code ec;
    bool written = false;
    for (auto it = std::filesystem::directory_iterator(gdalFolder, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("s57", 0) != 0 || it->path().extension() != ".csv") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return gdalFolder.string();
        // Without a line end, the first engine row would run into the last row of GDAL's table.
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        if (name == "s57objectclasses.csv") {
            // The fields are written without quoting, so a comma in an engine description would
            // shift the columns after it unless the text brings its own quotes.
            for (const auto& c : kEngineClasses)
                text += std::to_string(c.code) + "," + c.description + "," + c.acronym + "," + c.attributes + ",,,G," + c.primitives + "\r\n";
        } else if (name == "s57attributes.csv") {
            for (const auto& a : kEngineAttributes)
                text += std::to_string(a.code) + "," + a.description + "," + a.acronym + "," + std::string(1, a.type) + ",F\r\n";
        }
        // If a table cannot be created or is written short, the function falls back to GDAL's own
        // folder, so the driver is not pointed at a half-written table. The engine's own classes
        // and attributes are then missing from the driver's tables.
        VSILFILE* f = VSIFOpenL((folder + "/" + name).c_str(), "wb");
        if (!f) return gdalFolder.string();
        const bool ok = VSIFWriteL(text.data(), 1, text.size(), f) == text.size();
        VSIFCloseL(f);
        if (!ok) return gdalFolder.string();
        written = true;
    }
    // A folder with no matching table leaves nothing in memory to point at, so the original path
    // is returned.
    return written ? folder : gdalFolder.string();
}

}  // namespace

// Runs the setup on the first call and repeats its result on later ones: a failure is kept for the
// life of the process and not tried again. Both readers call this before they open anything.
bool setUpGdal(std::string* error)
{
    static std::once_flag once;
    static std::string failure;
    // Other threads wait here until the first has finished. `failure` is written only inside this
    // block, so it can be read below without a lock.
    std::call_once(once, [] {
        const auto folder = s57Folder();
        if (folder.empty() || !S57Dictionary::instance().ok()) {
            failure = "the S-57 object class tables (s57objectclasses.csv) were not found";
            return;
        }
        // Without the tables the driver silently returns generic layers: point it at them explicitly.
        CPLSetConfigOption("S57_CSV", tablesWithEngineRows(folder).c_str());
        GDALAllRegister();
        if (!GDALGetDriverByName("S57")) failure = "GDAL has no S-57 driver";
    });
    if (!failure.empty() && error) *error = failure;
    return failure.empty();
}

// Opens the base with its updates applied, then walks all layers once: the DSID layer fills the
// record and identity, the other layers give the objects, and the extent and coverage are gathered
// on the way. `out` is left alone until the file has opened, but a later refusal leaves it partly
// filled, so use it only when the result is true.
bool readS57Cell(const std::filesystem::path& baseFile, ImportedCell& out, std::string* error)
{
    const std::string fileName = baseFile.filename().string();
    // Returns false so that a refusal is a single return statement; `error` may be null.
    auto refuse = [&](const std::string& why) {
        if (error) *error = "Cell " + fileName + " refused: " + why;
        return false;
    };
    std::string setupError;
    if (!setUpGdal(&setupError)) return refuse(setupError);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(baseFile, ec)) return refuse("file not found");

    // Declared before the data set, so that the data set is destroyed first and whatever GDAL
    // reports while closing it still goes to this log.
    ErrorScope errors;
    const char* drivers[] = {"S57", nullptr};
    // UPDATES=APPLY makes the driver apply the update files it finds beside the base. LNAM_REFS=ON
    // supplies the reference fields read further down, and without the primitives the layers hold
    // no bare nodes and edges.
    const char* options[] = {"UPDATES=APPLY", "RETURN_PRIMITIVES=OFF", "LNAM_REFS=ON", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(baseFile.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!ds) return refuse(errors.failure().empty() ? unreadableReason(baseFile, true) : explainReaderFailure(errors.failure()));
    const auto& dict = S57Dictionary::instance();
    // Clears whatever an earlier read left, since the lists below are only appended to.
    out = ImportedCell{};
    out.record.fileName = fileName;
    out.record.name = baseFile.stem().string();
    bool haveDsid = false;
    int dsidUpdate = 0;   // the DSID's UPDN after the updates beside the base were applied
    const int covCode = 302;   // M_COVR
    const int catcov = dict.attributeCode("CATCOV");
    // Empty until an object with geometry turns up, which keeps "no position at all" apart from a
    // rectangle at 0, 0.
    std::optional<GeoRect> extent;
    for (OGRLayer* layer : ds->GetLayers()) {
        layer->ResetReading();
        const bool isDsid = std::string_view(layer->GetName()) == "DSID";
        for (auto& feature : *layer) {
            // A record that fails to decode may show only in the log while the loop goes on.
            // Checking before each feature is used keeps damaged data from being taken as a
            // complete cell.
            if (!errors.failure().empty()) return refuse(explainReaderFailure(errors.failure()));
            if (isDsid) {
                haveDsid = true;
                auto& r = out.record;
                r.edition = feature->GetFieldAsInteger("DSID_EDTN");
                dsidUpdate = feature->GetFieldAsInteger("DSID_UPDN");
                out.identity = identityOf(*feature);
                // Stored as GDAL returns them, padding included; the dates in out.identity are the
                // trimmed ones.
                r.issueDate = ymd(feature->GetFieldAsString("DSID_ISDT"));
                r.updateDate = ymd(feature->GetFieldAsString("DSID_UADT"));
                r.intendedUsage = feature->GetFieldAsInteger("DSID_INTU");
                r.agency = feature->GetFieldAsInteger("DSID_AGEN");
                r.compilationScale = feature->GetFieldAsInteger("DSPM_CSCL");
                // Coded values start at 1; an empty subfield reads as unset or 0.
                auto coded = [&](const char* field) -> std::optional<std::int32_t> {
                    const int i = feature->GetFieldIndex(field);
                    if (i < 0 || !feature->IsFieldSetAndNotNull(i)) return std::nullopt;
                    const int v = feature->GetFieldAsInteger(i);
                    return v > 0 ? std::optional<std::int32_t>(v) : std::nullopt;
                };
                out.parameters = {coded("DSPM_SDAT"), coded("DSPM_VDAT"), coded("DSPM_DUNI"), coded("DSPM_HUNI")};
                if (const std::string product = productRefusal(*feature); !product.empty()) return refuse(product);
                // The DSID describes the cell and must not appear among its objects.
                continue;
            }
            GeoObject obj;
            obj.classCode = feature->GetFieldAsInteger("OBJL");
            obj.recordId = feature->GetFieldAsInteger("RCID");
            const int prim = feature->GetFieldAsInteger("PRIM");
            obj.geometry = convertGeometry(feature->GetGeometryRef(), prim);
            obj.primitive = obj.geometry.primitive;
            const OGRFeatureDefn* defn = feature->GetDefnRef();
            for (int i = 0; i < defn->GetFieldCount(); ++i) {
                const OGRFieldDefn* fd = defn->GetFieldDefn(i);
                // Unset fields are left out, so an object lists only the attributes it really
                // carries. Names unknown to the dictionary are skipped just below, as there is no
                // code to store them under.
                if (!feature->IsFieldSetAndNotNull(i) || recordFields().count(fd->GetNameRef())) continue;
                const AttributeInfo* info = dict.attribute(fd->GetNameRef());
                if (!info) continue;
                com::Variant v;
                switch (fd->GetType()) {
                case OFTInteger:
                    v = com::Variant::fromInt32(feature->GetFieldAsInteger(i));
                    break;
                case OFTReal:
                    v = com::Variant::fromDouble(feature->GetFieldAsDouble(i));
                    break;
                case OFTStringList:
                    v = com::Variant::fromString(joinList(feature->GetFieldAsStringList(i)));
                    break;
                default:
                    // GetFieldAsString reuses its buffer: the Variant copies at once.
                    v = com::Variant::fromString(feature->GetFieldAsString(i));
                    break;
                }
                obj.attributes.push_back({info->code, std::move(v)});
            }
            // Only areas of M_COVR with CATCOV 1, coverage available, count as charted; CATCOV 2
            // marks areas without coverage.
            if (obj.classCode == covCode && obj.attribute(catcov).value_or(com::Variant()).toInt32() == 1 &&
                obj.primitive == Primitive::Area) {
                for (std::size_t k = 0; k < obj.geometry.parts.size(); ++k) {
                    // Each outer ring opens a new coverage polygon and the holes after it join
                    // that one: outer, hole, hole, outer gives two polygons, the first with two
                    // holes. A hole that comes before any outer ring is dropped.
                    if (obj.geometry.ringIsOuter[k]) out.coverage.push_back({obj.geometry.parts[k], {}});
                    else if (!out.coverage.empty()) out.coverage.back().holes.push_back(obj.geometry.parts[k]);
                }
            }
            // Objects without a position, such as collections, have no say in the extent.
            if (!obj.geometry.empty()) {
                // Across the antimeridian the cell's extent runs east from its western edge (lon1 > lon2).
                const GeoRect e = obj.geometry.extent();
                extent = extent ? unionOf(*extent, e) : e;
            }
            // identities, longNames, references and objects each get one entry per feature, so the
            // same index means the same feature in all four. A feature skipped in one of them must
            // be skipped in all.
            out.identities.push_back({static_cast<std::uint16_t>(feature->GetFieldAsInteger("AGEN")),
                                      static_cast<std::uint32_t>(feature->GetFieldAsInteger64("FIDN")),
                                      static_cast<std::uint16_t>(feature->GetFieldAsInteger("FIDS"))});
            out.longNames.emplace_back(feature->GetFieldAsString("LNAM"));
            std::vector<std::pair<std::string, int>> refs;
            const int refIndex = feature->GetFieldIndex("LNAM_REFS");
            const int rindIndex = feature->GetFieldIndex("FFPT_RIND");
            if (refIndex >= 0 && feature->IsFieldSetAndNotNull(refIndex)) {
                char** names = feature->GetFieldAsStringList(refIndex);
                int rindCount = 0;
                // Relationship indicators run parallel to the names. Without that field rindCount
                // stays 0 and the null pointer is never read; with three names and two indicators
                // the third reference gets 0.
                const int* rinds = rindIndex >= 0 && feature->IsFieldSetAndNotNull(rindIndex)
                                       ? feature->GetFieldAsIntegerList(rindIndex, &rindCount)
                                       : nullptr;
                for (int k = 0; names && names[k]; ++k) refs.emplace_back(names[k], k < rindCount ? rinds[k] : 0);
            }
            out.references.push_back(std::move(refs));
            out.objects.push_back(std::move(obj));
        }
        // Catches a failure that ended the layer: no further feature arrived, so the check inside
        // the loop did not run again.
        if (!errors.failure().empty()) return refuse(explainReaderFailure(errors.failure()));
    }
    if (!haveDsid) return refuse(noDsidRefusal(baseFile));
    // A file can have a valid DSID and still hold no features, for instance when it carries no
    // chart data of its own.
    if (out.objects.empty()) return refuse("the cell holds no S-57 objects (not an S-57 ENC cell)");
    out.record.extent = extent.value_or(GeoRect{});
    // The update number is that of the last update file applied in sequence beside the base cell.
    int upd = 0;
    // Stops at the first gap, as updates build on each other: with .001, .002 and .004 present the
    // result is 2. Three digits allow 999 at most.
    for (int n = 1; n < 1000; ++n) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", n);
        std::filesystem::path u = baseFile;
        u.replace_extension(ext);
        if (!std::filesystem::exists(u, ec)) break;
        upd = n;
    }
    // With .001 to .003 applied to an ordinary base, the DSID reads 3 and upd is 3, so the base's
    // own number comes out as 3 - 3 = 0. The lower bound keeps it from going negative when the
    // DSID shows less than the files suggest.
    out.record.updateNumber = upd;
    // What the base file itself carried: a re-issue's UPDN, 0 for an ordinary base cell.
    out.record.baseUpdateNumber = std::max(0, dsidUpdate - upd);
    // Warnings do not refuse the cell; they are handed on with it.
    out.warnings = errors.warnings();
    // A cell that declares no coverage is taken to cover its whole extent. If no object has a
    // position either, the coverage stays empty.
    if (out.coverage.empty() && extent) out.coverage.push_back({rectangleRing(*extent), {}});
    return true;
}

// Reads only the DSID of one file, base or update, without building any objects. Unlike
// readS57Cell it writes `out` only on success.
bool readS57Identity(const std::filesystem::path& file, DataSetIdentity& out, std::string* error)
{
    const std::string fileName = file.filename().string();
    auto refuse = [&](const std::string& why) {
        if (error) *error = "Cell " + fileName + " refused: " + why;
        return false;
    };
    std::string setupError;
    if (!setUpGdal(&setupError)) return refuse(setupError);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return refuse("file not found");
    ErrorScope errors;
    const char* drivers[] = {"S57", nullptr};
    // The file alone: an update file is read as it is, not applied to a base.
    const char* options[] = {"UPDATES=IGNORE", "RETURN_PRIMITIVES=OFF", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    // Passes false because no updates were applied here, so they cannot be the reason.
    if (!ds) return refuse(errors.failure().empty() ? unreadableReason(file, false) : explainReaderFailure(errors.failure()));
    OGRLayer* layer = ds->GetLayerByName("DSID");
    if (!layer) return refuse(noDsidRefusal(file));
    layer->ResetReading();
    OGRFeatureUniquePtr dsid(layer->GetNextFeature());
    // Asked before the missing feature: a decoding failure also yields no feature, and its own
    // explanation says more than a missing DSID would.
    if (!errors.failure().empty()) return refuse(explainReaderFailure(errors.failure()));
    if (!dsid) return refuse(noDsidRefusal(file));
    if (const std::string product = productRefusal(*dsid); !product.empty()) return refuse(product);
    out = identityOf(*dsid);
    return true;
}

}  // namespace orveld::chartengine::detail
