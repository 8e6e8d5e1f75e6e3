/*
 * Holds the decisions behind requesting and downloading weather files, apart from any window:
 * captions and buttons, what a poll result leads to, which reply files a folder holds, and how new
 * files are loaded. The functions keep no state between calls; results depend on the arguments
 * and, for the two file look-ups, on the disk. What must be remembered between polls, such as the
 * error already told, comes in through PollInput.
 */
#include "chartprogram/weather/WeatherRequestProgress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace orveld {

namespace {

std::string upperExtension(const std::string& file)
{
    std::string ext = std::filesystem::path(file).extension().string();
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // which non-ASCII letters can have.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string instructionsText(bool resumed, const std::string& address)
{
    return std::string(resumed ? "Send the previously generated request file by email to  '" : "Send the request file by email to  '") + address +
           "'.  Complete the download process by importing the reply files received using the 'Load Reply Files' button.";
}

}  // namespace

bool DownloadSucceeded(std::int32_t result) { return result == 0 || result == 1; }

std::string RequestFailedCaption(bool subscription)
{
    return std::string(subscription ? "Subscription" : "Weather forecast") + " request failed, continue or cancel download...";
}

// The normal page is built first and a failure then overwrites parts of it. The button text always
// stays that of the chosen way, by hand or by server.
RequestPageView RequestPageOf(bool newRequest, bool byHand, bool subscription, const std::string& orderAddress,
                              const std::optional<std::string>& failure)
{
    const std::string kind = subscription ? "Subscription" : "Weather forecast";
    RequestPageView v;
    if (byHand) {
        v.caption = kind + (newRequest ? " request genererated, waiting for response file(s)..." : " request in progress, waiting for response file(s)...");
        v.button = "Load Reply Files";
        v.instructionsShown = true;
        v.instructions = instructionsText(!newRequest, orderAddress);
    } else {
        v.caption = kind + (newRequest ? " request sent to server, waiting for response..." : " request is pending, continue or cancel download...");
        v.button = "Continue Download";
        // A request just sent cannot be continued yet; one already pending can.
        v.buttonEnabled = !newRequest;
    }
    // A failure counts only for an existing request. An empty reason still changes the caption and
    // enables the button, but hides the instructions.
    if (failure && !newRequest) {
        v.caption = RequestFailedCaption(subscription);
        v.buttonEnabled = true;
        v.instructionsShown = !failure->empty();
        v.instructions = *failure;
    }
    return v;
}

std::optional<std::string> RequestFileInfoText(const std::string& folder, const std::string& fileName)
{
    // No name: no request file was saved (the folder alone exists, but it is not the file).
    if (fileName.empty()) return std::nullopt;
    std::error_code ec;
    // Folder and name are joined as plain text, so the folder must end with its separator.
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder + fileName), ec) || ec) return std::nullopt;
    return "Request file '" + fileName + "' was saved to '" + folder + "'.";
}

// The checks run from the most to the least final: a refused poll, a failed request, waiting for
// files by hand, then the normal case. Each early return leaves the remaining fields at their
// defaults.
PollOutcome PollOutcomeOf(const PollInput& in)
{
    PollOutcome o;
    if (!DownloadSucceeded(in.result)) {
        // A refused poll stops the timer: "Continue Download" asks again.
        o.failed = true;
        o.ended = !in.stillPending;
        return o;
    }
    {
        o.progress = in.percentage;
        // The same error again (a reply folder's damaged file on every poll) is not shown again.
        if (in.error != in.toldError) o.errorText = in.error;
        if (in.state == kRequestFailedState) {
            // Stopped with its reason: told once, the caption says so, nothing polls a request that cannot move.
            o.requestFailed = true;
            o.caption = RequestFailedCaption(in.subscription);
            o.failureText = in.error;
            return o;
        }
        if (in.state == 2) o.caption = in.byHand ? kRepliesArrivingByHandText : kRepliesArrivingText;
        // Below 90 percent a request handled by hand waits for the user's files: at 89 it returns
        // here, at 90 it goes on to the timer below.
        if (in.state == 1 && in.byHand && in.percentage < 90) {
            o.waitForReplyFiles = true;
            return o;
        }
        o.complete = !in.stillPending;
    }
    // The same flag decides both ways: a pending request keeps the timer on, and one no longer
    // pending is complete and ended.
    o.timerOn = in.stillPending;
    o.ended = !in.stillPending;
    return o;
}

std::vector<std::string> ReplyFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> jwp, dat;
    std::error_code ec;
    // The error code overloads do not throw: a folder that cannot be opened gives an empty list,
    // and an error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Folders and other non-files cannot be reply archives.
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || fileError) continue;
        const std::string name = it->path().filename().string();
        const std::string ext = upperExtension(name);
        if (ext == ".JWP") jwp.push_back(name);
        else if (ext == ".DAT") dat.push_back(name);
    }
    // Directory order is unspecified, so each group is sorted before .DAT is put after .JWP:
    // b.dat, c.jwp and a.jwp give a.jwp, c.jwp, b.dat.
    std::sort(jwp.begin(), jwp.end());
    std::sort(dat.begin(), dat.end());
    jwp.insert(jwp.end(), dat.begin(), dat.end());
    return jwp;
}

CompletePageView CompletePageOf(const std::vector<WeatherFileInfo>& newFiles, bool subscriptionRead, const std::function<std::string(double)>& shortDate)
{
    CompletePageView v;
    if (newFiles.empty()) {
        v.caption = subscriptionRead ? "The subscription data was successfully downloaded." : "The subscription data was successfully downloaded, but import of the data failed!";
        return v;
    }
    v.caption = kCompleteFilesCaption;
    v.loadShown = true;
    // At most two files are listed, as LoadAndReturnPlan also looks at no more than two.
    for (std::size_t i = 0; i < newFiles.size() && i < 2; ++i) {
        const WeatherFileInfo& f = newFiles[i];
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, ", %d %s)", f.Period, f.Period == 1 ? "day" : "days");
        v.lines.push_back(f.Name + "  (Start Date " + shortDate(f.StartDate) + buffer);
    }
    return v;
}

// Plans the loads in the order they are to run. From engine version 500 on, a data file may have
// any extension; below that only .GRB is taken.
std::vector<PlannedLoad> LoadAndReturnPlan(const std::vector<WeatherFileInfo>& newFiles, int engineVersion)
{
    std::vector<PlannedLoad> plan;
    const bool anyData = engineVersion >= 500;
    if (newFiles.size() >= 2) {
        const std::string& a = newFiles[0].FileName;
        const std::string& b = newFiles[1].FileName;
        const std::string ea = upperExtension(a), eb = upperExtension(b);
        // The cyclone file goes first whichever place it had: a.grb and c.xml give c.xml as
        // Cyclone, then a.grb as Thread. If both are .XML, the first counts as the cyclone file.
        if (ea == ".XML" || eb == ".XML") {
            const bool firstIsCyclone = ea == ".XML";
            const std::string& cyclone = firstIsCyclone ? a : b;
            const std::string& data = firstIsCyclone ? b : a;
            plan.push_back({cyclone, WeatherLoadKind::Cyclone});
            if (upperExtension(data) == ".GRB" || anyData) plan.push_back({data, WeatherLoadKind::Thread});
        } else if (ea == ".GRB" || anyData) {
            plan.push_back({a, WeatherLoadKind::Thread});
        } else if (eb == ".GRB") {
            plan.push_back({b, WeatherLoadKind::Thread});
        }
        return plan;
    }
    if (newFiles.size() == 1 && !newFiles[0].FileName.empty()) {
        const std::string ext = upperExtension(newFiles[0].FileName);
        if (ext == ".XML") plan.push_back({newFiles[0].FileName, WeatherLoadKind::Cyclone});
        else if (ext == ".GRB" || anyData) plan.push_back({newFiles[0].FileName, WeatherLoadKind::Thread});
    }
    return plan;
}

}  // namespace orveld
