// The documents the data-centre control exchanges with the weather download: request documents as the
// program sends them (the older form with numeric times, the newer one with date-time texts, and the
// subscription request of either form), the state documents the control answers with (a request document
// in the same form with State, Percentage, Error and StartDate filled in), and the transport configuration.
//
// A state document always keeps the form of the request it answers, so the program reads it with the same
// reader it wrote the request with. Request ids are braced GUIDs; any other id is refused, because the id
// names folders and files.
//
// Thread safety: plain functions and values.
//
// Example:
//   std::string why;
//   auto request = orveld::dcam::ParseRequestDocument(text, &why);
//   if (request) send(orveld::dcam::WriteStateDocument(*request));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::dcam {

enum class RequestForm { kOlder, kNewer };   // numeric times and DCAM_State / date-time texts and State
enum class RequestKind { kSubscription, kData };

// The product id the program uses for tropical cyclone data, which this data centre does not offer.
inline constexpr int kCycloneProductId = 10;

// Request states as the control reports them.
enum DcamState : int {
    kStateQueued = 0,        // accepted, not yet sent
    kStateSent = 1,          // sent; waiting for the reply (files carried by hand: until reply files are loaded)
    kStateReceiving = 2,     // the reply is arriving
    kStateComplete = 3,      // every part of the reply is stored; Percentage is 100
    kStateFailed = 4,        // stopped with Error; ContinueRequest tries again
};

struct RequestProduct {
    int period = -1;      // days
    int timeStep = -1;    // hours
    int id = -1;
    double north = 0, south = 0, west = 0, east = 0;
    std::vector<int> objectIds;
};

struct RequestDocument {
    RequestKind kind = RequestKind::kData;
    RequestForm form = RequestForm::kNewer;
    std::string id;          // braced GUID; empty only for a subscription request of the older form
    std::string sendTime;    // as the program wrote it (a number in the older form, a date-time text in the newer)
    std::string format;      // newer form: "grib" or "cm93v3"; empty when absent
    std::vector<RequestProduct> products;
    // What a state document reports (absent in a request: -1, empty).
    int state = -1;
    int percentage = -1;
    std::string error;
    double startDate = -1.0;   // OLE date (UTC): the forecast run

    // Replies of the newer layout go into a per-request folder of GRIB files.
    [[nodiscard]] bool wantsFolderReply() const { return form == RequestForm::kNewer && format == "cm93v3"; }
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits of either case.
[[nodiscard]] bool IsBracedGuid(std::string_view text);

// Reads a request or state document (UTF-8). nullopt with *why set when it is not one the control knows, or
// its id is not a braced GUID.
[[nodiscard]] std::optional<RequestDocument> ParseRequestDocument(std::string_view utf8, std::string* why = nullptr);

// The state document of a request, in the request's form, with its state fields (UTF-8 with a UTF-16
// declaration: it leaves the control as UTF-16).
[[nodiscard]] std::string WriteStateDocument(const RequestDocument& doc);

// OLE dates and the texts of the newer form ("2009-05-17T14:30:05Z"), UTC. nullopt when not readable.
[[nodiscard]] std::optional<double> ParseDateTimeText(std::string_view text);
[[nodiscard]] std::string FormatDateTimeText(double oleDate);
// The send time of a request as an OLE date (either form); nullopt when not readable.
[[nodiscard]] std::optional<double> SendTimeValue(const RequestDocument& doc);

// Transport settings the control uses, read from a configuration document (either layout: a field is found
// by its ID wherever it stands; HttpTimeout wins over Timeout).
struct DcamSettings {
    int protocolType = 1;   // 1 HTTP, 2 SMTP/POP3, 3 MAPI, 4 shared folder, 5 files carried by hand
    int timeoutSeconds = 30;
    std::string httpHost;   // scheme, host and port are used; the path is not
    bool httpAutoSendReceive = true;
    int proxyType = 0;      // 0 system, 1 none, 3 manual
    std::string proxyServer;
    int proxyPort = 3128;
    int proxyAuthType = 2;  // 1 with user and password
    std::string proxyUser;
    std::string proxyPassword;
    std::string sendPath;
    std::string receivePath;
    bool removeRepliesAfterDownload = true;
};

inline constexpr const char* kDefaultHttpHost = "https://nomads.ncep.noaa.gov/datacenterx/DataCenter.asmx";

// The configuration document the control starts with (the newer layout).
[[nodiscard]] std::string DefaultConfigurationDocument();
// nullopt when the text is not a configuration document (root Saved_Configuration).
[[nodiscard]] std::optional<DcamSettings> ParseConfigurationDocument(std::string_view utf8);

}  // namespace orveld::dcam
