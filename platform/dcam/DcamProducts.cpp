/*
 * Keeps the list of forecast products and turns it into the subscription document. The list comes
 * from LoadProducts, which takes products.xml whole when ParseProducts accepts it and otherwise
 * falls back to DefaultProducts. ParseProducts checks names, patterns and GRIB tokens with the
 * small character tests at the top and stops at the first fault, so a half-read catalogue never
 * leaves it. WriteSubscriptionDocument then walks a catalogue from either source and writes
 * products, parameters, time steps and periods as XML, leaving out the filter, the patterns and
 * the GRIB names. No state is kept between calls.
 */
#include "platform/dcam/DcamProducts.h"

#include "platform/dcam/DcamXml.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orveld::dcam {

namespace {

// A subscription without an end: 31 December 2099.
constexpr double kValidUntil = 73415.0;
// Written as the coverage GUID of every product, since each one is offered with the same
// whole-world coverage.
constexpr const char* kWorldCoverage = "{00000000-0000-0000-0000-000000000001}";

// Accepts 1 to 64 characters of ASCII-style names such as "10_m_above_ground". Empty fails, which
// is how a missing Var or Level attribute gets refused in ParseProducts.
bool IsGribToken(std::string_view t) {
    if (t.empty() || t.size() > 64) return false;
    for (char c : t) {
        // The cast matters: isalnum is undefined for a negative char, which bytes of 0x80 and up
        // are where char is signed.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '(' || c == ')')) return false;
    }
    return true;
}

// Filter paths and patterns become a URL path and query values: plain characters only, no "..".
bool IsPlainPattern(std::string_view t, bool mustStartWithSlash) {
    if (t.empty() || t.size() > 200) return false;
    if (mustStartWithSlash && t.front() != '/') return false;
    // Single dots must pass, as in "gfs.t{hh}z.pgrb2"; only two in a row could climb out of the
    // folder.
    if (t.find("..") != std::string_view::npos) return false;
    for (char c : t) {
        // Braces let the placeholders {yyyymmdd}, {hh} and {fff} through. Characters such as '?',
        // '&', '=', '%' and the space fail, so a pattern cannot bring in a query or an escape of
        // its own.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/' || c == '{' || c == '}')) return false;
    }
    return true;
}

// Builds one built-in parameter. The header weight grows with the number of fields: Wind has UGRD
// and VGRD, so 180 × 2 = 360.
ProductParameter Param(int id, const char* name, const char* description, double weight, std::vector<GribField> fields) {
    ProductParameter p;
    p.id = id;
    p.name = name;
    p.description = description;
    p.weight = weight;
    // Must come before the move below, which leaves the vector without a dependable size.
    p.headerWeight = 180.0 * static_cast<double>(fields.size());
    p.fields = std::move(fields);
    return p;
}

}  // namespace

// Linear search; null when the id is unknown. The pointer goes into the parameters vector, so it
// holds only until that vector changes or its product goes away.
const ProductParameter* Product::parameter(int pid) const {
    for (const auto& p : parameters) {
        if (p.id == pid) return &p;
    }
    return nullptr;
}

// Null when no product has the id. The pointer is into the products vector and does not outlive a
// push_back that reallocates it.
const Product* ProductCatalogue::find(int pid) const {
    for (const auto& p : products) {
        if (p.id == pid) return &p;
    }
    return nullptr;
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
    // Refuses two dots anywhere, so "a..b" fails as well as "..".
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 names are accepted; the limit of 100 therefore counts
        // bytes, not letters.
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    }
    return true;
}

// Weights come to 32 per field (16 points × 2 bytes): Wind with two fields has 64, Wind waves with
// three has 96. maxArea stays at its initial 64800, which is 360 × 180 square degrees. A field
// added to a parameter needs its weight raised by hand, while the header weight follows by itself.
ProductCatalogue DefaultProducts() {
    ProductCatalogue c;
    Product gfs;
    gfs.id = 1;
    gfs.name = "GFS";
    gfs.description = "NOAA GFS global atmosphere, 0.25 degree";
    gfs.filter = "/cgi-bin/filter_gfs_0p25.pl";
    gfs.dirPattern = "/gfs.{yyyymmdd}/{hh}/atmos";
    gfs.filePattern = "gfs.t{hh}z.pgrb2.0p25.f{fff}";
    gfs.periods = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    gfs.timeSteps = {3, 6, 12};
    // Weights: a 0.25 degree grid has 16 points per square degree, about 2 bytes each once packed.
    gfs.parameters = {
        Param(1, "Wind", "Wind at 10 m", 64, {{"UGRD", "10_m_above_ground"}, {"VGRD", "10_m_above_ground"}}),
        Param(2, "Pressure", "Pressure reduced to mean sea level", 32, {{"PRMSL", "mean_sea_level"}}),
        Param(3, "Temperature", "Air temperature at 2 m", 32, {{"TMP", "2_m_above_ground"}}),
        Param(4, "Precipitation", "Precipitation rate", 32, {{"PRATE", "surface"}}),
        Param(5, "Cloud cover", "Total cloud cover", 32, {{"TCDC", "entire_atmosphere"}}),
        Param(6, "Gusts", "Wind gusts at the surface", 32, {{"GUST", "surface"}}),
        Param(7, "Visibility", "Visibility at the surface", 32, {{"VIS", "surface"}}),
        Param(8, "Humidity", "Relative humidity at 2 m", 32, {{"RH", "2_m_above_ground"}}),
    };
    c.products.push_back(std::move(gfs));

    Product wave;
    wave.id = 2;
    wave.name = "GFS-Wave";
    wave.description = "NOAA GFS global waves, 0.25 degree";
    wave.filter = "/cgi-bin/filter_gfswave.pl";
    wave.dirPattern = "/gfs.{yyyymmdd}/{hh}/wave/gridded";
    wave.filePattern = "gfswave.t{hh}z.global.0p25.f{fff}.grib2";
    wave.periods = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    wave.timeSteps = {3, 6, 12};
    wave.parameters = {
        Param(11, "Significant wave height", "Significant height of combined wind waves and swell", 32, {{"HTSGW", "surface"}}),
        Param(12, "Wave direction", "Primary wave direction", 32, {{"DIRPW", "surface"}}),
        Param(13, "Wave period", "Primary wave mean period", 32, {{"PERPW", "surface"}}),
        Param(14, "Wind waves", "Height, direction and period of wind waves", 96,
              {{"WVHGT", "surface"}, {"WVDIR", "surface"}, {"WVPER", "surface"}}),
        Param(15, "Swell", "Height, direction and period of the first swell", 96,
              {{"SWELL", "1_in_sequence"}, {"SWDIR", "1_in_sequence"}, {"SWPER", "1_in_sequence"}}),
    };
    c.products.push_back(std::move(wave));
    return c;
}

std::optional<ProductCatalogue> ParseProducts(std::string_view utf8, std::string* why) {
    // Gives every refusal the same exit: the reason goes to the caller if it asked for one, and
    // the result is empty. On success *why is left untouched.
    auto fail = [&](std::string text) -> std::optional<ProductCatalogue> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    // Must stay alive to the end of the function, as the root and all nodes below point into this
    // document.
    auto doc = ParseXml(utf8);
    if (!doc) return fail("products.xml is not a well-formed document");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!NameIs(root, "DcamProducts")) return fail("products.xml: the root is not DcamProducts");
    ProductCatalogue c;
    for (const xmlNode* pn : ChildElements(root, "Product")) {
        Product p;
        auto id = IntAttr(pn, "id");
        if (!id || *id < 0) return fail("products.xml: a product has no id");
        p.id = *id;
        // The product is added to the catalogue only at the end of the loop, so find sees just the
        // earlier ones and a hit means a repeated id. Ids 16 and 17 are refused for products and
        // parameters alike.
        if (*id == 16 || *id == 17 || c.find(*id)) return fail("products.xml: product id " + std::to_string(*id) + " is not usable");
        p.name = Attr(pn, "Name").value_or("");
        if (!IsPlainName(p.name)) return fail("products.xml: product " + std::to_string(*id) + " has a name that is not a plain name");
        p.description = Attr(pn, "Description").value_or("");
        p.filter = Attr(pn, "Filter").value_or("");
        p.dirPattern = Attr(pn, "Dir").value_or("");
        p.filePattern = Attr(pn, "File").value_or("");
        // Missing attributes were read as empty text, which IsPlainPattern refuses, so all three
        // are in effect required.
        if (!IsPlainPattern(p.filter, true) || !IsPlainPattern(p.dirPattern, true) || !IsPlainPattern(p.filePattern, false)) {
            return fail("products.xml: product " + std::to_string(*id) + " has a filter, folder or file pattern that is not plain");
        }
        // Optional, unlike the patterns: without it the product covers the whole globe, 64800
        // square degrees.
        p.maxArea = DoubleAttr(pn, "MaxArea").value_or(64800);
        for (const xmlNode* n : ChildElements(pn, "Period")) {
            auto v = IntAttr(n, "Value");
            if (!v || *v < 1 || *v > 16) return fail("products.xml: a period is not 1 to 16 days");
            p.periods.push_back(*v);
        }
        for (const xmlNode* n : ChildElements(pn, "TimeStep")) {
            auto v = IntAttr(n, "Value");
            if (!v || *v < 1 || *v > 24) return fail("products.xml: a time step is not 1 to 24 hours");
            p.timeSteps.push_back(*v);
        }
        for (const xmlNode* n : ChildElements(pn, "Parameter")) {
            ProductParameter par;
            auto pid = IntAttr(n, "id");
            // Parameter ids need to be unique only within their own product, since the search runs
            // over p alone.
            if (!pid || *pid == 16 || *pid == 17 || p.parameter(*pid)) return fail("products.xml: a parameter id is missing or not usable");
            par.id = *pid;
            par.name = Attr(n, "Name").value_or("");
            par.description = Attr(n, "Description").value_or("");
            par.weight = DoubleAttr(n, "Weight").value_or(0);
            par.headerWeight = DoubleAttr(n, "HeaderWeight").value_or(0);
            for (const xmlNode* g : ChildElements(n, "Grib")) {
                GribField f{Attr(g, "Var").value_or(""), Attr(g, "Level").value_or("")};
                if (!IsGribToken(f.var) || !IsGribToken(f.level)) return fail("products.xml: a GRIB variable or level is not plain");
                par.fields.push_back(std::move(f));
            }
            if (par.fields.empty() || par.name.empty()) return fail("products.xml: a parameter has no name or no GRIB field");
            p.parameters.push_back(std::move(par));
        }
        // A product without a period, time step or parameter leaves nothing to request, so it
        // fails the whole list instead of being skipped.
        if (p.periods.empty() || p.timeSteps.empty() || p.parameters.empty()) {
            return fail("products.xml: product " + std::to_string(*id) + " lacks periods, time steps or parameters");
        }
        c.products.push_back(std::move(p));
    }
    if (c.products.empty()) return fail("products.xml names no product");
    return c;
}

ProductCatalogue LoadProducts(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto path = folder / "products.xml";
    // The error_code form reports a missing file through ec instead of throwing. The size is
    // tested before reading, so an oversized file is never taken into memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxDocumentBytes) return DefaultProducts();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // No reason is asked for: a faulty file leads to the defaults silently. To learn why, call
    // ParseProducts with a string.
    auto parsed = ParseProducts(text);
    return parsed ? std::move(*parsed) : DefaultProducts();
}

std::string WriteSubscriptionDocument(const ProductCatalogue& catalogue) {
    XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    auto child = [](xmlNode* parent, const char* name) {
        return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
    };
    xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Saved_Weather_Download_Subscription"));
    // Hands the root to the document, which from here on owns it and every child added below.
    xmlDocSetRootElement(doc.get(), root);
    xmlNode* sub = child(root, "Weather_Subscription");
    for (const Product& p : catalogue.products) {
        xmlNode* pn = child(sub, "Product");
        SetAttr(pn, "Description", p.description);
        SetAttr(pn, "Name", p.name);
        SetAttr(pn, "Scheduled", "1");
        SetAttr(pn, "Valid", FormatNumber(kValidUntil));
        SetAttr(pn, "id", std::to_string(p.id));
        SetAttr(pn, "history_days", "0");
        xmlNode* cov = child(pn, "Coverage");
        SetAttr(cov, "Area", FormatNumber(p.maxArea));
        SetAttr(cov, "Name", "World");
        SetAttr(cov, "GUID", kWorldCoverage);
        SetAttr(cov, "East", "180");
        SetAttr(cov, "North", "90");
        SetAttr(cov, "South", "-90");
        SetAttr(cov, "West", "-180");
        // Children are written in a fixed order: Coverage, then an Object per parameter, then the
        // time steps, then the periods, each value in an element of its own.
        for (const ProductParameter& par : p.parameters) {
            xmlNode* o = child(pn, "Object");
            SetAttr(o, "Description", par.description);
            SetAttr(o, "HeaderWeight", FormatNumber(par.headerWeight));
            SetAttr(o, "Name", par.name);
            SetAttr(o, "Weight", FormatNumber(par.weight));
            SetAttr(o, "id", std::to_string(par.id));
        }
        for (int s : p.timeSteps) SetAttr(child(pn, "TimeStep"), "Value", std::to_string(s));
        for (int d : p.periods) SetAttr(child(pn, "Period"), "Value", std::to_string(d));
    }
    // Only the root node is dumped, so the XML declaration is put in front by hand.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + DumpNode(doc.get(), root) + "\r\n";
}

}  // namespace orveld::dcam
