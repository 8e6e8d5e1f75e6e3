// The weather download's requests: WeatherRequest (a data request with its products, and the state the
// data centre reports for it) and WeatherSubRequest (the state of a subscription request), with their
// documents. By ChartEngineVersion: form 42 below 405 (`DCAM_Requests` with OLE date numbers, and
// `Subscription`), form 45 from 405 (`DataCenter_Requests`, sent as `DCAM_Requests`, with
// "yyyy-mm-ddThh:nn:ssZ" times in UTC).
//
// A request's Id names its data folder "WeatherGeoDBs/<Id>" and its description "<Id>.winfo": it must
// be a braced GUID, and a document whose data request carries anything else is unreadable.
//
// Thread safety: main thread only; plain values.
//
// Example:
//   WeatherRequest r;                     // Init's defaults
//   r.Products.push_back(product);
//   std::string doc;
//   if (r.ToXml(doc)) control->SendRequest(TextToUtf16(doc));   // r.Id and r.SendTime now set
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr const char* kWeatherDocumentDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>";

// True for the 38-character braced GUID form (hex digits of either case).
[[nodiscard]] bool IsBracedGuid(std::string_view text);

struct WeatherRequestProduct {
    std::int32_t Period = 0;     // days
    std::int32_t TimeStep = 0;   // hours
    std::int32_t Id = 0;         // subscription product; 10 the cyclone product
    double North = 0, South = 0, West = 0, East = 0;
    std::vector<std::int32_t> ObjectIds;
    bool Flag = false;           // copied with the record, never written
    friend bool operator==(const WeatherRequestProduct&, const WeatherRequestProduct&) = default;
};

struct WeatherRequest {
    std::int32_t Percentage;
    std::int32_t RequestID;
    std::string Error;
    std::int32_t State;
    double SendTime;
    double StartDate;
    double ScheduledTime;
    double HistoricalDate;
    std::string Format;   // "grib" below ChartEngineVersion 500, else "cm93v3"
    std::string Id;
    std::vector<WeatherRequestProduct> Products;
    bool Loaded;

    WeatherRequest() { Init(); }
    void Init();

    // Builders fill an unset Id (a new GUID) and SendTime (now) in the record; out unchanged on failure.
    bool ToXml(std::string& out);
    bool ToXml42(std::string& out);
    bool ToXml45(std::string& out);
    bool FromXml(const std::string& text);
    bool FromXml42(const std::string& text);
    bool FromXml45(const std::string& text);
    bool SaveToFile(const std::filesystem::path& path);
    bool LoadFromFile(const std::filesystem::path& path);
};

struct WeatherSubRequest {
    std::int32_t State = -1;
    std::int32_t Percentage = -1;
    std::string Error;
    double SendTime = -1.0;
    double StartDate = -1.0;
    double ScheduledTime = -1.0;
    std::string Id;
    bool Loaded = false;

    void Reset() { *this = WeatherSubRequest{}; }
    bool ToXml(std::string& out);
    bool ToXml42(std::string& out);
    bool ToXml45(std::string& out);
    bool FromXml(const std::string& text);
    bool FromXml42(const std::string& text);
    bool FromXml45(const std::string& text);
    bool SaveToFile(const std::filesystem::path& path);
    bool LoadFromFile(const std::filesystem::path& path);
};

}  // namespace orveld
