// The forecast products the data centre offers, and how each is fetched from a GRIB filter service: per
// product the filter script, the run folder and file name patterns, periods and time steps, and per
// parameter the GRIB variables and levels it stands for. They come from "products.xml" in the control's
// folder when it is there and readable, else from the defaults (GFS atmosphere and GFS wave). The
// subscription the control answers with is made from the same list.
//
// products.xml:
//   <DcamProducts>
//     <Product id="1" Name="GFS" Description="..." Filter="/cgi-bin/filter_gfs_0p25.pl"
//              Dir="/gfs.{yyyymmdd}/{hh}/atmos" File="gfs.t{hh}z.pgrb2.0p25.f{fff}" MaxArea="64800">
//       <Period Value="1"/> ... <TimeStep Value="3"/> ...
//       <Parameter id="1" Name="Wind" Description="..." Weight="64" HeaderWeight="400">
//         <Grib Var="UGRD" Level="10_m_above_ground"/> <Grib Var="VGRD" Level="10_m_above_ground"/>
//       </Parameter>
//     </Product>
//   </DcamProducts>
// A product whose name holds a path character, or whose filter, folder pattern or GRIB names hold
// characters outside their plain form, is refused (and with it the whole file: the defaults are used).
//
// Thread safety: plain values.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::dcam {

struct GribField {
    std::string var;     // "UGRD"
    std::string level;   // "10_m_above_ground"
};

struct ProductParameter {
    int id = 0;
    std::string name;
    std::string description;
    double weight = 0;         // bytes per square degree and time step
    double headerWeight = 0;   // bytes per time step
    std::vector<GribField> fields;
};

struct Product {
    int id = 0;
    std::string name;
    std::string description;
    std::string filter;        // path of the filter script on the service
    std::string dirPattern;    // run folder; {yyyymmdd} and {hh} stand for the run
    std::string filePattern;   // file of one forecast hour; {hh} the run hour, {fff} the forecast hour
    double maxArea = 64800;
    std::vector<int> periods;    // days
    std::vector<int> timeSteps;  // hours
    std::vector<ProductParameter> parameters;

    [[nodiscard]] const ProductParameter* parameter(int id) const;
};

struct ProductCatalogue {
    std::vector<Product> products;
    [[nodiscard]] const Product* find(int id) const;
};

[[nodiscard]] ProductCatalogue DefaultProducts();
// nullopt (with *why) when the text is not a valid product list.
[[nodiscard]] std::optional<ProductCatalogue> ParseProducts(std::string_view utf8, std::string* why = nullptr);
// folder/products.xml when readable and valid, else the defaults.
[[nodiscard]] ProductCatalogue LoadProducts(const std::filesystem::path& folder);

// A name is used in file names of the reply: no path separators, no "..", no control characters.
[[nodiscard]] bool IsPlainName(std::string_view name);

// The subscription document (root Saved_Weather_Download_Subscription) offering every product.
[[nodiscard]] std::string WriteSubscriptionDocument(const ProductCatalogue& catalogue);

}  // namespace orveld::dcam
