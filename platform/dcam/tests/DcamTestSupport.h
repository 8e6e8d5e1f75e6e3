// Fixtures of the data-centre control's tests: request documents as the weather download writes them,
// configuration documents with chosen fields, an event sink that records what the control raises.
#pragma once

#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamXml.h"
#include "platform/dcam/IDCAMControl.h"

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace orveld::dcam::test {

inline constexpr const char* kRequestId = "{0F8A2C4E-1B3D-4E5F-8A9B-0C1D2E3F4A5B}";

// The newer form, as sent from chart-engine version 500 on (cm93v3) or 405 to 499 (grib).
inline std::string NewerRequest(const std::string& id = kRequestId, const std::string& format = "cm93v3",
                                const std::string& products =
                                    "<Product Period=\"1\" TimeStep=\"6\" id=\"1\">\r\n"
                                    "<Coverage East=\"10.0\" North=\"60.0\" South=\"40.0\" West=\"-20.0\"/>\r\n"
                                    "<Object id=\"1\"/>\r\n<Object id=\"2\"/>\r\n</Product>\r\n") {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n<DCAM_Requests>\r\n"
           "<SentRequest Type=\"Weather\" SendTime=\"2026-12-15T20:00:05Z\" id=\"" + id + "\" Format=\"" + format + "\">\r\n" +
           products + "</SentRequest>\r\n</DCAM_Requests>\r\n";
}

// The older form (below 405): numeric times, DCAM_State, SentProduct.
inline std::string OlderRequest(const std::string& id = kRequestId) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n"
           "<DCAM_Requests xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"Request.xsd\">\r\n"
           "<SentRequest SendTime=\"46006.8334\" id=\"" + id + "\">\r\n"
           "<SentProduct Period=\"1\" TimeStep=\"12\" id=\"1\">\r\n"
           "<Coverage East=\"10.0\" North=\"60.0\" South=\"40.0\" West=\"-20.0\"/>\r\n<Object id=\"3\"/>\r\n</SentProduct>\r\n"
           "</SentRequest>\r\n</DCAM_Requests>\r\n";
}

inline std::string OlderSubscriptionRequest() {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\n<Subscription "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"SubscriptionRequest.xsd\"/>";
}

inline std::string NewerSubscriptionRequest(const std::string& id = kRequestId) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n<DCAM_Requests>\r\n"
           "<SentRequest Type=\"Weather\" SendTime=\"2026-12-15T20:00:05Z\" id=\"" + id + "\" Format=\"cm93v3\">\r\n"
           "</SentRequest>\r\n</DCAM_Requests>\r\n";
}

// The default configuration with some field values replaced.
inline std::string Configuration(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string doc = DefaultConfigurationDocument();
    for (const auto& [id, value] : fields) {
        const std::regex field("(ID=\"" + id + "\"[^>]*value=\")[^\"]*\"");
        std::smatch m;
        if (std::regex_search(doc, m, field)) doc = m.prefix().str() + m[1].str() + value + "\"" + m.suffix().str();
    }
    return doc;
}

// The text of a UTF-16 answer, its byte-order mark checked and dropped.
inline std::string Answer(const std::u16string& text) {
    if (text.empty() || text.front() != u'\xFEFF') return "<no byte-order mark>";
    return ToUtf8(text.substr(1));
}

// The text of an answer to a request of the older form, which its reader takes whole: no mark before it.
inline std::string BareAnswer(const std::u16string& text) {
    if (!text.empty() && text.front() == u'\xFEFF') return "<a byte-order mark>";
    return ToUtf8(text);
}

struct RecordingSink : IDCAMControlEvents {
    struct Event {
        std::int32_t id;
        std::vector<std::string> texts;
    };
    std::vector<Event> events;
    std::string requestFolder;    // answer to event 1: folder + proposed name
    std::string sendFolder;       // answer to event 3
    std::string receiveFolder;    // answer to event 4

    com::HRESULT InvokeEvent(std::int32_t id, std::vector<com::Variant>& args) override {
        Event e{id, {}};
        for (auto& a : args) {
            if (std::string* ref = a.stringRef()) {
                e.texts.push_back(*ref);
                if (id == kEventRequestFilePath && !requestFolder.empty()) *ref = requestFolder + "/" + *ref;
                if (id == kEventSendFolder) *ref = sendFolder;
                if (id == kEventReceiveFolder) *ref = receiveFolder;
            } else if (a.text()) {
                e.texts.push_back(*a.text());
            }
        }
        events.push_back(std::move(e));
        return com::S_OK;
    }
};

}  // namespace orveld::dcam::test
