// WeatherRequestProgress: the rules of the weather window's request pages without widgets - the captions of
// a request under way, what one poll of the download manager (DLTimer, 500 ms) does to the page, the reply
// files of a folder, the completion page's lines and what "Load and Return" loads.
//
// Result codes of the download manager: 0 and 1 are success; every other code is a failure (21 not ready,
// 170 busy and the negative COM codes alike), so a refused request never reads as sent.
//
// Thread safety: plain functions.
//
// Example:
//   const RequestPageView v = RequestPageOf(true, protocol == 5, dl.SubRequestActive, address);
//   const PollOutcome o = PollOutcomeOf(input);
//   if (o.complete) ShowRequestComplete();
#pragma once

#include "chartprogram/weather/WeatherFileList.h"
#include "chartprogram/weatherdownload/WeatherFileInfo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr std::int32_t kByHandProtocol = 5;
// The state number of a request that stopped with its error (the data centre unreachable, no reply folder):
// polling ends there, "Continue Download" tries again and "Cancel Download" drops it.
inline constexpr std::int32_t kRequestFailedState = 4;

// 0 and 1 only.
[[nodiscard]] bool DownloadSucceeded(std::int32_t result);

struct RequestPageView {
    std::string caption;
    std::string button;   // "Load Reply Files" or "Continue Download"
    bool buttonEnabled = true;
    bool instructionsShown = false;
    std::string instructions;
};
// failure: the error of a request in the failed state (a resumed page says it failed, the reason below).
[[nodiscard]] RequestPageView RequestPageOf(bool newRequest, bool byHand, bool subscription, const std::string& orderAddress,
                                            const std::optional<std::string>& failure = std::nullopt);
// "Weather forecast request failed, continue or cancel download..."
[[nodiscard]] std::string RequestFailedCaption(bool subscription);
// "Request file '%s' was saved to '%s'." when the file exists, else nothing (also without a file name).
[[nodiscard]] std::optional<std::string> RequestFileInfoText(const std::string& folder, const std::string& fileName);

struct PollInput {
    std::int32_t result = 0;   // of TimerMethod
    bool stillPending = true;  // the continue flag after TimerMethod
    bool byHand = false;
    std::int32_t state = 0;
    std::int32_t percentage = 0;
    std::string error;
    bool subscription = false;
    std::string toldError;     // the request's error text an earlier poll showed already
};
struct PollOutcome {
    bool failed = false;                  // show and empty the manager's last error
    std::optional<int> progress;
    std::optional<std::string> caption;
    std::string errorText;                // the request's own error, shown once (not again while it stays the same)
    bool requestFailed = false;           // failed state: polling ends, indicator hidden, flags kept, button enabled,
    std::string failureText;              // and the reason stands under the progress bar
    bool waitForReplyFiles = false;       // timer stays off, indicator hidden, nothing else happens
    bool complete = false;                // completion page
    bool timerOn = false;
    bool ended = false;                   // indicator hidden, request flags cleared
};
[[nodiscard]] PollOutcome PollOutcomeOf(const PollInput& in);
inline constexpr const char* kRepliesArrivingByHandText = "Response file(s) loaded, wating for more...";
inline constexpr const char* kRepliesArrivingText = "Response received from server, downloading...";

// The folder's regular files that end in ".jwp", then those that end in ".dat" (letter case ignored), by name.
[[nodiscard]] std::vector<std::string> ReplyFileNames(const std::filesystem::path& folder);

struct CompletePageView {
    std::string caption;
    std::vector<std::string> lines;   // at most two
    bool loadShown = false;
};
// Without new files the request was the subscription: subscriptionRead says whether its file was read.
[[nodiscard]] CompletePageView CompletePageOf(const std::vector<WeatherFileInfo>& newFiles, bool subscriptionRead,
                                              const std::function<std::string(double)>& shortDate);
inline constexpr const char* kCompleteFilesCaption =
    "The following weather forecasts have been successfully downloaded. Press 'Load and Return' to load these forecasts and  return.";

struct PlannedLoad {
    std::string file;
    WeatherLoadKind kind = WeatherLoadKind::None;   // Thread or Cyclone
    friend bool operator==(const PlannedLoad&, const PlannedLoad&) = default;
};
// "Load and Return" of the first two new files: cyclones (.xml) at once, then one data file on the thread.
[[nodiscard]] std::vector<PlannedLoad> LoadAndReturnPlan(const std::vector<WeatherFileInfo>& newFiles, int engineVersion);

}  // namespace orveld
