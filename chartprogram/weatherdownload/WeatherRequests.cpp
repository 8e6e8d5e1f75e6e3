/*
 * Converts the two request records to XML text and back, and saves and loads them as files. ToXml
 * and FromXml pick the document form by ChartEngineVersion at each call. Writers fill in a missing
 * Id or SendTime where the form needs it, build an element tree and serialise it; readers pass the
 * text through the shared acceptor and copy the values into the record. In form 45 the root
 * element is renamed on the way out and back on the way in. The converters catch exceptions and
 * report false, and the file functions go through the two templates loadRecord and saveRecord.
 */
#include "chartprogram/weatherdownload/WeatherRequests.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "platform/com/Guid.h"

#include <system_error>

namespace orveld {

namespace {

constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

std::string written(const xmlBBase& root)
{
    xmlBStringBuffer buffer;
    root.Write(&buffer);
    return std::string(buffer.View());
}

// CR LF behind every tag; attribute values hold '>' only escaped.
std::string lineBreaks(std::string_view text)
{
    std::string out;
    // Only a guess at the room for the added line ends; the string still grows when a text has
    // more tags than that.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        out += c;
        if (c == '>') out += "\r\n";
    }
    return out;
}

// Renames the root's start tag (the first "<from" followed by a character that ends a name) and its end tag.
std::string renameRoot(std::string text, std::string_view from, std::string_view to)
{
    const std::string open = "<" + std::string(from);
    // The character behind the match decides: with "DCAM_Requests" as from, "<DCAM_Requests>" is
    // renamed, while "<DCAM_RequestsOld>" is passed over and the search goes on one character
    // later. A text without a match stays as it is.
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        const char c = after < text.size() ? text[after] : '\0';
        if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            text.replace(at + 1, from.size(), to);
            break;
        }
        // A longer name that begins with it: look further.
    }
    // The last end tag of that name belongs to the root, hence rfind; the offset of 2 skips "</".
    // A root closed by "/>" has no end tag, and then only the start tag changes.
    const std::string close = "</" + std::string(from);
    const std::size_t end = text.rfind(close);
    if (end != std::string::npos) text.replace(end + 2, from.size(), to);
    return text;
}

// A new braced upper-case GUID into id when it is empty; false when one is set but not a braced GUID.
bool ensureId(std::string& id)
{
    if (id.empty()) id = com::Guid::create().toString();
    return IsBracedGuid(id);
}

// Gives an empty string for a time that cannot be formatted, so SendTime is set in the element in
// either case, unlike the optional dates that go through setDateAttribute.
std::string dateText(double t)
{
    std::string s;
    return FormatRequestDateTime(t, s) ? s : std::string();
}

// Sets one optional date through the setter passed in, so the same test serves StartDate,
// ScheduledTime and HistoricalDate. An unset date (-1.0) or one that cannot be formatted leaves
// the element untouched.
void setDateAttribute(double t, void (Weather_Req_SentRequest_New::*set)(xmlBOwnedText), Weather_Req_SentRequest_New& e)
{
    if (t <= -1.0) return;
    std::string s;
    if (FormatRequestDateTime(t, s)) (e.*set)(s);
}

// A template because forms 42 and 45 use different product element classes with the same members.
// A member added to the record must be copied here and in productRecord to survive a save and
// load.
template <class ProductElement>
std::unique_ptr<ProductElement> productElement(const WeatherRequestProduct& p)
{
    auto e = std::make_unique<ProductElement>();
    e->Period = p.Period;
    e->TimeStep = p.TimeStep;
    e->id = p.Id;
    auto c = std::make_unique<Weather_Req_Coverage>();
    c->North = p.North;
    c->South = p.South;
    c->West = p.West;
    c->East = p.East;
    e->SetCoverage(std::move(c));
    for (std::int32_t id : p.ObjectIds) {
        auto o = std::make_unique<Weather_Req_Object>();
        o->id = id;
        e->AddObject(std::move(o));
    }
    return e;
}

template <class ProductElement>
WeatherRequestProduct productRecord(const ProductElement& e)
{
    WeatherRequestProduct p;
    p.Period = e.Period;
    p.TimeStep = e.TimeStep;
    p.Id = e.id;
    // A product without coverage keeps the record's zeros for all four borders.
    if (e.Coverage) {
        p.North = e.Coverage->North;
        p.South = e.Coverage->South;
        p.West = e.Coverage->West;
        p.East = e.Coverage->East;
    }
    for (int i = 0; i < e.ObjectCount(); ++i)
        if (const Weather_Req_Object* o = e.GetObject(i)) p.ObjectIds.push_back(o->id);
    return p;
}

// Undoes the renaming of ToXml45 before the acceptor sees the text; a document that already has
// the root DataCenter_Requests passes unchanged. A non-null result has a first SentRequest, which
// both FromXml45 methods rely on when they dereference it. The returned document owns that
// element, so callers must hold it while they read.
std::unique_ptr<Weather_Req_Main_New> parse45(const std::string& text)
{
    xmlBStringContext in;
    in.AppendText(renameRoot(text, "DCAM_Requests", "DataCenter_Requests"));
    auto doc = TheWeatherxmlAcceptor.AcceptDataCenter_Requests(&in);
    if (!doc || doc->SentRequestCount() == 0 || doc->GetSentRequest(0) == nullptr) return nullptr;
    return doc;
}

// Hands over Loaded by reference together with a callback that parses straight into r, so r must
// outlive the call. Record needs a Loaded member and a FromXml method.
template <class Record>
bool loadRecord(Record& r, const std::filesystem::path& path)
{
    return LoadWeatherDocument(path, r.Loaded, [&r](const std::string& text) { return r.FromXml(text); });
}

// The document is built in full before the file is touched, so a failed ToXml leaves an existing
// file alone. r is not const because ToXml may fill in its Id and SendTime.
template <class Record>
bool saveRecord(Record& r, const std::filesystem::path& path)
{
    try {
        std::string text;
        if (!r.ToXml(text)) return false;
        return SaveUnicodeTextFile(path, text);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool IsBracedGuid(std::string_view text)
{
    // 38 is 32 hex digits, 4 hyphens and 2 braces. Length and braces are tested first, so a GUID
    // written without braces is refused whatever parse would accept.
    return text.size() == 38 && text.front() == '{' && text.back() == '}' && com::Guid::parse(text).has_value();
}

// Gives the fields their first values, since the numbers and Loaded have no initialisers in the
// struct; a new field must be set here too. The values -1 and -1.0 stand for unset, which the
// writers test. Format follows ChartEngineVersion at the time of this call, not at the time of
// writing.
void WeatherRequest::Init()
{
    Percentage = -1;
    RequestID = -1;
    Error.clear();
    State = -1;
    SendTime = -1.0;
    StartDate = -1.0;
    ScheduledTime = -1.0;
    HistoricalDate = -1.0;
    Format = ChartEngineVersion < 500 ? "grib" : "cm93v3";
    Id.clear();
    Products.clear();
    Loaded = false;
}

bool WeatherRequest::ToXml(std::string& out) { return ChartEngineVersion < 405 ? ToXml42(out) : ToXml45(out); }

bool WeatherRequest::ToXml42(std::string& out)
{
    try {
        // Tested before anything else, so a malformed Id ends the call with SendTime still unset.
        if (!ensureId(Id)) return false;
        // Form 42 stamps local time, form 45 UTC. The value stays in the record, so writing it
        // again repeats the same time.
        if (SendTime == -1.0) SendTime = WeatherNowLocal();
        auto root = std::make_unique<Weather_Req_Main>();
        root->SetHeader(kWeatherDocumentDeclaration);
        root->SetXmlnsXsi(kSchemaInstance);
        root->SetNoNamespaceSchemaLocation("Request.xsd");
        auto sent = std::make_unique<Weather_Req_SentRequest>();
        // Each optional number is stored together with its Has flag, the flag FromXml42 tests
        // before it takes the value. Zero counts as set: a Percentage of 0 is stored, -1 is not.
        if (Percentage >= 0) sent->Percentage = Percentage, sent->HasPercentage = 1;
        if (RequestID >= 0) sent->RequestID = RequestID, sent->HasRequestID = 1;
        if (!Error.empty()) sent->SetError(Error);
        if (State >= 0) sent->DCAM_State = State, sent->HasDCAM_State = 1;
        double t = 0;
        if (StartDate > -1.0 && WholeSecondsOleDate(StartDate, t)) sent->StartDate = t, sent->HasStartDate = 1;
        if (ScheduledTime > -1.0 && WholeSecondsOleDate(ScheduledTime, t)) sent->ScheduledTime = t, sent->HasScheduledTime = 1;
        sent->SetId(Id);
        // SendTime has no Has flag here, so an unconvertible time is stored as 0.0 and not left
        // out.
        sent->SendTime = WholeSecondsOleDate(SendTime, t) ? t : 0.0;
        for (const WeatherRequestProduct& p : Products) sent->AddSentProduct(productElement<Weather_Req_SentProduct>(p));
        root->SetSentRequest(std::move(sent));
        out = lineBreaks(written(*root));
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherRequest::ToXml45(std::string& out)
{
    try {
        if (!ensureId(Id)) return false;
        if (SendTime == -1.0) SendTime = WeatherNowUtc();
        auto root = std::make_unique<Weather_Req_Main_New>();
        root->SetHeader(kWeatherDocumentDeclaration);
        auto sent = std::make_unique<Weather_Req_SentRequest_New>();
        sent->SetType("Weather");
        if (!Format.empty()) sent->SetFormat(Format);
        if (Percentage >= 0) sent->Percentage = Percentage, sent->HasPercentage = 1;
        if (RequestID >= 0) sent->RequestID = RequestID, sent->HasRequestID = 1;
        if (!Error.empty()) sent->SetError(Error);
        if (State >= 0) sent->State = State, sent->HasState = 1;
        setDateAttribute(StartDate, &Weather_Req_SentRequest_New::SetStartDate, *sent);
        setDateAttribute(ScheduledTime, &Weather_Req_SentRequest_New::SetScheduledTime, *sent);
        setDateAttribute(HistoricalDate, &Weather_Req_SentRequest_New::SetHistoricalDate, *sent);
        sent->SetId(Id);
        sent->SetSendTime(dateText(SendTime));
        for (const WeatherRequestProduct& p : Products) sent->AddProduct(productElement<Weather_Req_Product>(p));
        root->AddSentRequest(std::move(sent));
        // The element tree serialises under the root name DataCenter_Requests, so the sent name is
        // put in afterwards, in the finished text.
        out = lineBreaks(renameRoot(written(*root), "DataCenter_Requests", "DCAM_Requests"));
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherRequest::FromXml(const std::string& text) { return ChartEngineVersion < 405 ? FromXml42(text) : FromXml45(text); }

bool WeatherRequest::FromXml42(const std::string& text)
{
    try {
        // Only Loaded is reset here, where FromXml45 calls Init. Fields the document lacks keep
        // their values and products are appended, so start from a fresh record or call Init first.
        Loaded = false;
        if (text.empty()) return false;
        xmlBStringContext in;
        in.AppendText(text);
        const auto doc = TheWeatherxmlAcceptor.AcceptDCAM_Requests(&in);
        if (!doc || !doc->SentRequest) return false;
        const Weather_Req_SentRequest& s = *doc->SentRequest;
        // Up to this point nothing but Loaded has changed, so a refused document leaves the other
        // fields as they were.
        if (!s.id || !IsBracedGuid(*s.id)) return false;
        Id = *s.id;
        double t = 0;
        if (WholeSecondsOleDate(s.SendTime, t)) SendTime = t;
        if (s.HasPercentage) Percentage = s.Percentage;
        if (s.HasRequestID) RequestID = s.RequestID;
        if (s.Error) Error = *s.Error;
        if (s.HasDCAM_State) State = s.DCAM_State;
        if (s.HasStartDate && WholeSecondsOleDate(s.StartDate, t)) StartDate = t;
        if (s.HasScheduledTime && WholeSecondsOleDate(s.ScheduledTime, t)) ScheduledTime = t;
        for (int i = 0; i < s.SentProductCount(); ++i)
            if (const auto* p = s.GetSentProduct(i)) Products.push_back(productRecord(*p));
        Loaded = true;
        return true;
    } catch (...) {
        Loaded = false;
        return false;
    }
}

bool WeatherRequest::FromXml45(const std::string& text)
{
    try {
        // Init runs before the tests, so an empty or refused text leaves a record with default
        // values and none of its former products.
        Init();
        if (text.empty()) return false;
        const auto doc = parse45(text);
        if (!doc) return false;
        const Weather_Req_SentRequest_New& s = *doc->GetSentRequest(0);
        if (!s.id || !IsBracedGuid(*s.id)) return false;
        Id = *s.id;
        SendTime = s.SendTime ? ParseRequestDateTime(*s.SendTime) : -1.0;
        if (s.HasPercentage) Percentage = s.Percentage;
        if (s.HasRequestID) RequestID = s.RequestID;
        if (s.HasState) State = s.State;
        if (s.Error) Error = *s.Error;
        // Without a Format in the document the one chosen by Init stays.
        if (s.HasFormat && s.Format) Format = *s.Format;
        StartDate = s.HasStartDate && s.StartDate ? ParseRequestDateTime(*s.StartDate) : -1.0;
        ScheduledTime = s.HasScheduledTime && s.ScheduledTime ? ParseRequestDateTime(*s.ScheduledTime) : -1.0;
        HistoricalDate = s.HasHistoricalDate && s.HistoricalDate ? ParseRequestDateTime(*s.HistoricalDate) : -1.0;
        for (int i = 0; i < s.ProductCount(); ++i)
            if (const auto* p = s.GetProduct(i)) Products.push_back(productRecord(*p));
        Loaded = true;
        return true;
    } catch (...) {
        // An exception can come after some fields were filled; Loaded tells the caller not to use
        // them.
        Loaded = false;
        return false;
    }
}

bool WeatherRequest::SaveToFile(const std::filesystem::path& path) { return saveRecord(*this, path); }

bool WeatherRequest::LoadFromFile(const std::filesystem::path& path) { return loadRecord(*this, path); }

bool WeatherSubRequest::ToXml(std::string& out) { return ChartEngineVersion < 405 ? ToXml42(out) : ToXml45(out); }

bool WeatherSubRequest::ToXml42(std::string& out)
{
    try {
        auto root = std::make_unique<Weather_Sub_Req_Main>();
        // The line end is added to the declaration by hand because this form is sent as
        // serialised, without lineBreaks.
        root->SetHeader(std::string(kWeatherDocumentDeclaration) + "\n");
        if (State >= 0) root->DCAM_State = State, root->HasDCAM_State = 1;
        if (Percentage >= 0) root->Percentage = Percentage, root->HasPercentage = 1;
        if (!Error.empty()) root->SetError(Error);
        root->SetXmlnsXsi(kSchemaInstance);
        root->SetNoNamespaceSchemaLocation("SubscriptionRequest.xsd");
        out = written(*root);
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherSubRequest::ToXml45(std::string& out)
{
    try {
        // An Id that is already set is used as it stands; only WeatherRequest demands the braced
        // form.
        if (Id.empty()) Id = com::Guid::create().toString();
        if (SendTime == -1.0) SendTime = WeatherNowUtc();
        auto root = std::make_unique<Weather_Req_Main_New>();
        root->SetHeader(kWeatherDocumentDeclaration);
        auto sent = std::make_unique<Weather_Req_SentRequest_New>();
        sent->SetType("Weather");
        // This record has no Format field, so the version alone decides: from 500 on the format is
        // named, below that it is left out.
        if (ChartEngineVersion >= 500) sent->SetFormat("cm93v3");
        if (State >= 0) sent->State = State, sent->HasState = 1;
        if (Percentage >= 0) sent->Percentage = Percentage, sent->HasPercentage = 1;
        if (!Error.empty()) sent->SetError(Error);
        setDateAttribute(StartDate, &Weather_Req_SentRequest_New::SetStartDate, *sent);
        setDateAttribute(ScheduledTime, &Weather_Req_SentRequest_New::SetScheduledTime, *sent);
        sent->SetId(Id);
        sent->SetSendTime(dateText(SendTime));
        root->AddSentRequest(std::move(sent));
        out = lineBreaks(renameRoot(written(*root), "DataCenter_Requests", "DCAM_Requests"));
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherSubRequest::FromXml(const std::string& text)
{
    return ChartEngineVersion < 405 ? FromXml42(text) : FromXml45(text);
}

bool WeatherSubRequest::FromXml42(const std::string& text)
{
    try {
        Loaded = false;
        if (text.empty()) return false;
        xmlBStringContext in;
        in.AppendText(text);
        const auto doc = TheWeatherxmlAcceptor.AcceptSubscription(&in);
        if (!doc) return false;
        // Form 42 carries only state, percentage and error. One that is missing leaves the
        // record's value, and Id and the times are not touched.
        if (doc->HasDCAM_State) State = doc->DCAM_State;
        if (doc->HasPercentage) Percentage = doc->Percentage;
        if (doc->Error) Error = *doc->Error;
        Loaded = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherSubRequest::FromXml45(const std::string& text)
{
    try {
        Loaded = false;
        if (text.empty()) return false;
        const auto doc = parse45(text);
        if (!doc) return false;
        const Weather_Req_SentRequest_New& s = *doc->GetSentRequest(0);
        // Each field is assigned whether or not the document has it, falling back to -1, -1.0 or
        // an empty text, so a second read leaves nothing of the first. After a refused document
        // the old values remain with Loaded false.
        State = s.HasState ? s.State : -1;
        Percentage = s.HasPercentage ? s.Percentage : -1;
        Error = s.Error ? *s.Error : std::string();
        Id = s.id ? *s.id : std::string();
        SendTime = s.SendTime ? ParseRequestDateTime(*s.SendTime) : -1.0;
        StartDate = s.HasStartDate && s.StartDate ? ParseRequestDateTime(*s.StartDate) : -1.0;
        ScheduledTime = s.HasScheduledTime && s.ScheduledTime ? ParseRequestDateTime(*s.ScheduledTime) : -1.0;
        Loaded = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherSubRequest::SaveToFile(const std::filesystem::path& path) { return saveRecord(*this, path); }

bool WeatherSubRequest::LoadFromFile(const std::filesystem::path& path) { return loadRecord(*this, path); }

}  // namespace orveld
