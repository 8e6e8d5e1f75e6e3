// WeatherRequestSetup: the rules of the weather window's request set-up page without widgets - which models
// (subscription products) may be ordered, the period and step texts, when "Start" may be pressed, the size
// estimate, the request "Start" builds and what a previous request restores.
//
// Thread safety: plain functions.
//
// Example:
//   for (const ModelItem& m : OrderableModels(dl.Subscription, now)) combo.addItem(m.text, m.id);
//   const SizeEstimate e = EstimateDownloadSize(input);
//   if (e.shown) label = e.text;
#pragma once

#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "chartprogram/weatherdownload/WeatherSubscription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr std::int32_t kSubscriptionModel = -99;
inline constexpr std::int32_t kCycloneProduct = 10;
inline constexpr double kMinimumDownloadScale = 500000.0;

struct ModelItem {
    std::string text;
    std::int32_t id = 0;
    friend bool operator==(const ModelItem&, const ModelItem&) = default;
};
// The products still valid at now, in the subscription's order, then "Subscription" (-99).
[[nodiscard]] std::vector<ModelItem> OrderableModels(const WeatherSub& sub, double now);
// "1 day" / "%d days", "1 hour" / "%d hours".
[[nodiscard]] std::string PeriodItemText(std::int32_t days);
[[nodiscard]] std::string TimeStepItemText(std::int32_t hours);
// "Save Request File" for the by-hand (e-mail) transport, else "Start Download".
[[nodiscard]] std::string StartButtonCaption(std::int32_t protocolType);

// Whether "Start" may be pressed: the cyclone product and "Subscription" always; any other model needs an
// area, a checked parameter and a chart scale of 1:500 000 or smaller.
[[nodiscard]] bool StartEnabled(std::int32_t model, bool areaZero, bool anyParameter, double scale);

struct SizeInput {
    std::int32_t model = 0;
    const WeatherSub_Product* product = nullptr;   // null: not in the subscription
    std::vector<std::int32_t> parameters;           // checked ids
    std::int32_t periodDays = 0;
    std::int32_t stepHours = 0;
    double areaSize = 0;                            // square degrees
    bool cyclones = false;
    std::optional<double> scale;                    // the chart scale, when there is a chart view
};
struct SizeEstimate {
    bool shown = false;
    bool warning = false;
    std::string text;
    std::optional<double> areaSize;   // set for the cyclone product (the globe between 80 S and 80 N)
};
[[nodiscard]] SizeEstimate EstimateDownloadSize(const SizeInput& in);
inline constexpr const char* kSubscriptionEstimateText = "Estimated Size: 27 kb";
inline constexpr const char* kZoomOutText = "Zoom out to a minimum of 1:500 000 to download weather data";
inline constexpr const char* kSubscriptionDescription = "Download weather subscription data";

// The request of "Start": one product (the cyclone product covers the globe between 80 S and 80 N), and the
// cyclone product after it when cyclones are included.
struct RequestChoice {
    std::int32_t model = 0;
    std::int32_t periodDays = 0;
    std::int32_t stepHours = 0;
    double north = 0, south = 0, west = 0, east = 0;   // degrees
    std::vector<std::int32_t> parameters;
    bool cyclones = false;
};
[[nodiscard]] WeatherRequest BuildDataRequest(const RequestChoice& choice);

// What a previous request restores on the page: the last product it names that the subscription offers
// (the cyclone product only when it stands alone), its period, step and parameters, and cyclones when the
// request held the cyclone product beside another.
struct RestoredChoice {
    std::int32_t model = 0;
    std::int32_t periodDays = 0;
    std::int32_t stepHours = 0;
    std::vector<std::int32_t> parameters;
    bool cyclones = false;
};
[[nodiscard]] std::optional<RestoredChoice> RestoreFromRequest(const WeatherRequest& previous, const WeatherSub& sub);

inline constexpr const char* kDownloadNotInitialisedText = "Weather download components not initialized!";
inline constexpr const char* kInvalidSelectionText = "Invalid values selected for model, period or timestep!";
inline constexpr const char* kNoAreaText = "No area is selected for download!";
inline constexpr const char* kModelNotFoundText = "The selected model was not found!";
inline constexpr const char* kNoParametersText = "No parameters were selected!";
inline constexpr const char* kSaveSelectionsFailedText = "Could not save selections to file!";

}  // namespace orveld
