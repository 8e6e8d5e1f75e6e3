// The weather subscription: the products (forecast models) this installation may order from the data
// centre, each with its parameters, forecast periods, time steps, coverage and the date until which it
// may be ordered; read from "Subscription/Subscription.xml" in the weather folder.
//
// Thread safety: main thread only; plain values.
//
// Example:
//   WeatherSub sub;
//   if (ReadSubscriptionFile(sub, weatherPath / "Subscription" / "Subscription.xml"))
//       for (int id : sub.productOrder) list(sub.products.at(id).name);
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orveld {

// One parameter a product offers (also a parameter of a downloaded file's description).
struct WeatherSub_Object {
    std::string name;
    std::string description;
    double weight = 0;         // bytes per square degree and time step
    double headerWeight = 0;   // fixed bytes
    std::int32_t id = 0;
    friend bool operator==(const WeatherSub_Object&, const WeatherSub_Object&) = default;
};

struct WeatherSub_Product {
    std::string name;
    std::string description;
    double validUntil = 1.0;   // OLE date, whole seconds
    std::int32_t id = 0;
    std::string coverageName;
    double maxArea = 0;        // square degrees one request may cover
    std::string coverageGuid;  // "{00000000-0000-0000-0000-000000000001}": worldwide
    double north = 0, south = 0, west = 0, east = 0;
    double width = 0, height = 0;
    std::int32_t historyDays = 0;
    std::map<std::int32_t, WeatherSub_Object> objects;
    std::vector<std::int32_t> timeSteps;   // hours, file order
    std::vector<std::int32_t> periods;     // days, file order
};

struct WeatherSub {
    std::map<std::int32_t, WeatherSub_Product> products;
    std::vector<std::int32_t> productOrder;   // display order: 9, 1, 5, 12, 7, 8, 11, 13, 14, 6, 10, then ascending
    bool loaded = false;

    WeatherSub() = default;
    WeatherSub(const WeatherSub&) = default;
    WeatherSub& operator=(const WeatherSub&) = default;
    ~WeatherSub() { Clear(); }
    void Clear();
};

// Fills sub from the file. Missing file: false, sub unchanged. Unreadable or empty: false, not loaded,
// products kept. Not a subscription document: false, empty. Products with an unconvertible Valid or no
// Coverage are left out, parameters 16 and 17 too.
bool ReadSubscriptionFile(WeatherSub& sub, const std::filesystem::path& path);
// The same from a text already read (the fuzz target's way in).
bool ReadSubscriptionText(WeatherSub& sub, const std::string& text);

}  // namespace orveld
