// GRIB fixtures for the weather tests, written with ecCodes from its own samples, and a reader of every
// node (latitude, longitude, value) of a message as ecCodes decodes it.
#pragma once

#include <eccodes.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/TestData.h"

namespace orveld::weather::testing {

inline std::filesystem::path gribFile(const char* name) { return orveld::testing::testDataFolder() / "grib" / name; }

struct Node {
    double lat, lon, value;
};
// Every node of the first message whose shortName (and typeOfLevel when given) matches; missing values NaN.
inline std::vector<Node> eccodesNodes(const std::filesystem::path& file, const std::string& shortName, const std::string& level = "")
{
    std::vector<Node> nodes;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return nodes;
    codes_grib_multi_support_on(nullptr);   // 10u and 10v share one GRIB 2 message
    int err = 0;
    while (codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err)) {
        char name[64] = {}, tol[64] = {};
        std::size_t n1 = sizeof name, n2 = sizeof tol;
        codes_get_string(h, "shortName", name, &n1);
        codes_get_string(h, "typeOfLevel", tol, &n2);
        if (shortName == name && (level.empty() || level == tol)) {
            codes_set_double(h, "missingValue", 1e30);
            std::size_t n = 0;
            codes_get_size(h, "values", &n);
            std::vector<double> lats(n), lons(n), values(n);
            codes_grib_get_data(h, lats.data(), lons.data(), values.data());
            for (std::size_t k = 0; k < n; ++k) nodes.push_back({lats[k], lons[k], values[k] == 1e30 ? std::nan("") : values[k]});
            codes_handle_delete(h);
            break;
        }
        codes_handle_delete(h);
    }
    codes_grib_multi_support_reset_file(nullptr, f);
    std::fclose(f);
    return nodes;
}

// A message from an ecCodes sample with keys changed and the values given by a function of (lat, lon);
// appended to the file.
inline void writeSampleMessage(const std::filesystem::path& file, const char* sample, const std::function<void(codes_handle*)>& keys,
                               const std::function<double(double, double)>& value)
{
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, sample);
    if (!h) return;
    keys(h);
    std::size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> lats(n), lons(n), values(n);
    codes_grib_get_data(h, lats.data(), lons.data(), values.data());
    for (std::size_t k = 0; k < n; ++k) values[k] = value(lats[k], lons[k]);
    codes_set_double_array(h, "values", values.data(), n);
    const void* buffer = nullptr;
    std::size_t size = 0;
    codes_get_message(h, &buffer, &size);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
    codes_handle_delete(h);
}

}  // namespace orveld::weather::testing
