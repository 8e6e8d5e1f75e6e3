// The weather download's request documents as element classes: `DCAM_Requests` (older form, root
// `Weather_Req_Main`), `DataCenter_Requests` (newer form, root `Weather_Req_Main_New`) and `Subscription`
// (state of a subscription request, root `Weather_Sub_Req_Main`).
//
// Main thread only. Numbers and presence flags are public members set directly; texts, children and
// lists are owned and replaced through the setters (a setter destroys what it replaces; an adder makes
// the list on first use, appends and adopts). Read a document with TheWeatherxmlAcceptor's entry points,
// write it with the root's Write.
//
//     auto request = std::make_unique<Weather_Req_Main_New>();
//     request->SetHeader("<?xml version=\"1.0\"?>");
//     auto sent = std::make_unique<Weather_Req_SentRequest_New>();
//     sent->SetType("Data");
//     request->AddSentRequest(std::move(sent));
#pragma once

#include "chartprogram/xmlbinding/WeatherxmlElement.h"

#include <memory>
#include <string>

namespace orveld {

// Holds the four bounds of a requested area as plain numbers. Nothing here checks that North lies
// above South or that a value is within the range of degrees, so the code that fills it has to.
// The class also serves as the coverage of Weather_File_Info.
class Weather_Req_Coverage final : public WeatherxmlElement<Weather_Req_Coverage, 7809> {
public:
    static const weatherxml::Schema& Schema();

    double East = 0.0;   // bounds of the requested area, degrees
    double North = 0.0;
    double South = 0.0;
    double West = 0.0;
};

class Weather_Req_Object final : public WeatherxmlElement<Weather_Req_Object, 7810> {
public:
    static const weatherxml::Schema& Schema();

    int id = 0;   // the requested parameter's number
};

// One product inside an older-form request. Period and TimeStep are single numbers, unlike the
// lists a subscription product holds, so one object stands for one combination of the two.
class Weather_Req_SentProduct final : public WeatherxmlElement<Weather_Req_SentProduct, 7811> {
public:
    static const weatherxml::Schema& Schema();

    // Replaces the coverage and destroys the former one, so pointers taken from Coverage earlier
    // must not be used afterwards.
    void SetCoverage(xmlBOwned<Weather_Req_Coverage> c) { Coverage = c.Take(); }
    void AddObject(xmlBOwned<Weather_Req_Object> o) { xmlb::listAdd(*this, Objects, o.Take()); }
    int ObjectCount() const { return static_cast<int>(xmlb::listCount(Objects)); }
    // A negative index gives null before the cast can turn it into a huge unsigned one. The object
    // returned still belongs to the list, yet it can be changed through the pointer even though
    // the method is const.
    Weather_Req_Object* GetObject(int i) const { return i < 0 ? nullptr : xmlb::listAt(Objects, static_cast<std::size_t>(i)); }

    xmlBList<Weather_Req_Object> Objects;
    int Period = 0;
    int TimeStep = 0;
    int id = 0;
    std::unique_ptr<Weather_Req_Coverage> Coverage;
};

// A request of the older form with its products. The numeric attributes that may be absent have a
// separate Has member, because a zero is a valid value: Percentage = 0 with HasPercentage = 1 says
// that nothing is done yet, while HasPercentage = 0 says nothing about progress.
class Weather_Req_SentRequest final : public WeatherxmlElement<Weather_Req_SentRequest, 7812> {
public:
    static const weatherxml::Schema& Schema();

    void SetError(xmlBOwnedText t) { Error = t.Take(); }
    void SetId(xmlBOwnedText t) { id = t.Take(); }
    void AddSentProduct(xmlBOwned<Weather_Req_SentProduct> p) { xmlb::listAdd(*this, SentProducts, p.Take()); }
    int SentProductCount() const { return static_cast<int>(xmlb::listCount(SentProducts)); }
    Weather_Req_SentProduct* GetSentProduct(int i) const
    {
        return i < 0 ? nullptr : xmlb::listAt(SentProducts, static_cast<std::size_t>(i));
    }

    xmlBList<Weather_Req_SentProduct> SentProducts;
    int Percentage = 0;
    int RequestID = 0;
    std::unique_ptr<std::string> Error;
    int DCAM_State = 0;
    // The whole part counts days and the fraction is the time of day: 36526.5 is noon on 1 January
    // 2000. This one has no presence flag, so a value left at 0.0 stands for 30 December 1899.
    double SendTime = 0.0;        // OLE automation dates (days since 30 December 1899)
    double StartDate = 0.0;
    double ScheduledTime = 0.0;
    // A text here, while the id of a product or an object is an int.
    std::unique_ptr<std::string> id;
    // The flags start at 0. Assigning the number alone does not change them, so a caller sets
    // both, for example RequestID = 12 and HasRequestID = 1.
    int HasPercentage = 0;
    int HasRequestID = 0;
    int HasDCAM_State = 0;
    int HasStartDate = 0;
    int HasScheduledTime = 0;
};

class Weather_Req_Main final : public WeatherxmlElement<Weather_Req_Main, 7813> {
public:
    static const weatherxml::Schema& Schema();

    // There is room for one request only; a second call destroys the first request together with
    // its products.
    void SetSentRequest(xmlBOwned<Weather_Req_SentRequest> r) { SentRequest = r.Take(); }
    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }

    std::unique_ptr<Weather_Req_SentRequest> SentRequest;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;   // written verbatim before the root tag
};

// The newer form's counterpart of Weather_Req_SentProduct, with the same members. They are
// separate types, so a product of one form cannot be added to a request of the other.
class Weather_Req_Product final : public WeatherxmlElement<Weather_Req_Product, 7814> {
public:
    static const weatherxml::Schema& Schema();

    void SetCoverage(xmlBOwned<Weather_Req_Coverage> c) { Coverage = c.Take(); }
    void AddObject(xmlBOwned<Weather_Req_Object> o) { xmlb::listAdd(*this, Objects, o.Take()); }
    int ObjectCount() const { return static_cast<int>(xmlb::listCount(Objects)); }
    Weather_Req_Object* GetObject(int i) const { return i < 0 ? nullptr : xmlb::listAt(Objects, static_cast<std::size_t>(i)); }

    xmlBList<Weather_Req_Object> Objects;
    int Period = 0;
    int TimeStep = 0;
    int id = 0;
    std::unique_ptr<Weather_Req_Coverage> Coverage;
};

// A request of the newer form. Its optional texts and its optional numbers are handled
// differently: the setters of the flagged texts keep text and flag in step, while Percentage,
// State and RequestID need their Has members set by hand.
class Weather_Req_SentRequest_New final : public WeatherxmlElement<Weather_Req_SentRequest_New, 7815> {
public:
    static const weatherxml::Schema& Schema();

    void SetType(xmlBOwnedText t) { Type = t.Take(); }
    void SetSendTime(xmlBOwnedText t) { SendTime = t.Take(); }
    void SetId(xmlBOwnedText t) { id = t.Take(); }
    void SetError(xmlBOwnedText t) { Error = t.Take(); }
    // The flagged texts: a text marks the attribute present, null marks it absent.
    void SetScheduledTime(xmlBOwnedText t) { HasScheduledTime = (ScheduledTime = t.Take()) != nullptr; }
    // The assignment yields the pointer just stored, and the comparison turns it into 1 or 0.
    // Passing "2000-01-01T12:00:00Z" gives HasStartDate = 1 and passing null gives 0; assigning
    // StartDate directly would leave the flag behind.
    void SetStartDate(xmlBOwnedText t) { HasStartDate = (StartDate = t.Take()) != nullptr; }
    void SetHistoricalDate(xmlBOwnedText t) { HasHistoricalDate = (HistoricalDate = t.Take()) != nullptr; }
    // Unlike these flagged texts, Error has no flag: its pointer alone decides whether it is
    // written.
    void SetFormat(xmlBOwnedText t) { HasFormat = (Format = t.Take()) != nullptr; }
    void AddProduct(xmlBOwned<Weather_Req_Product> p) { xmlb::listAdd(*this, Products, p.Take()); }
    int ProductCount() const { return static_cast<int>(xmlb::listCount(Products)); }
    Weather_Req_Product* GetProduct(int i) const { return i < 0 ? nullptr : xmlb::listAt(Products, static_cast<std::size_t>(i)); }

    xmlBList<Weather_Req_Product> Products;
    std::unique_ptr<std::string> Type;
    std::unique_ptr<std::string> id;
    std::unique_ptr<std::string> SendTime;   // "yyyy-mm-ddThh:nn:ssZ", not looked into here
    // Has to be set together with HasPercentage, since a plain number has no setter to do it.
    int Percentage = 0;
    std::unique_ptr<std::string> Error;
    int State = 0;
    std::unique_ptr<std::string> ScheduledTime;
    std::unique_ptr<std::string> StartDate;
    int RequestID = 0;
    std::unique_ptr<std::string> HistoricalDate;
    std::unique_ptr<std::string> Format;
    int HasPercentage = 0;
    int HasState = 0;
    int HasStartDate = 0;
    int HasScheduledTime = 0;
    int HasRequestID = 0;
    int HasHistoricalDate = 0;
    int HasFormat = 0;
};

// Facts about the sending system, owned by the newer root. No setter checks for completeness, but
// the schema requires all the texts except CreatedDate, so the caller should fill them before
// writing.
class Weather_Req_Admin final : public WeatherxmlElement<Weather_Req_Admin, 7816> {
public:
    static const weatherxml::Schema& Schema();

    void SetSystemId(xmlBOwnedText t) { SystemId = t.Take(); }
    void SetOSName(xmlBOwnedText t) { OSName = t.Take(); }
    void SetOSVersion(xmlBOwnedText t) { OSVersion = t.Take(); }
    void SetSWName(xmlBOwnedText t) { SWName = t.Take(); }
    void SetSWVersion(xmlBOwnedText t) { SWVersion = t.Take(); }
    void SetProtocol(xmlBOwnedText t) { Protocol = t.Take(); }
    void SetCreatedDate(xmlBOwnedText t) { CreatedDate = t.Take(); }

    std::unique_ptr<std::string> SystemId;
    std::unique_ptr<std::string> OSName;
    std::unique_ptr<std::string> OSVersion;
    std::unique_ptr<std::string> SWName;
    std::unique_ptr<std::string> SWVersion;
    std::unique_ptr<std::string> Protocol;
    // Has no presence flag, so 0 also stands for a size that was never set.
    int AttachmentMaxSize = 0;
    std::unique_ptr<std::string> CreatedDate;
};

class Weather_Req_Main_New final : public WeatherxmlElement<Weather_Req_Main_New, 7817> {
public:
    static const weatherxml::Schema& Schema();

    // Leaves HasAdmin alone: an Admin is written only while HasAdmin is set.
    void SetAdmin(xmlBOwned<Weather_Req_Admin> a) { Admin = a.Take(); }
    // Adopts the request at the end of the list, so requests keep the order in which they were
    // added. To go on filling a request afterwards, keep a raw pointer or fetch it with
    // GetSentRequest, as the moved unique_ptr is empty.
    void AddSentRequest(xmlBOwned<Weather_Req_SentRequest_New> r) { xmlb::listAdd(*this, SentRequests, r.Take()); }
    int SentRequestCount() const { return static_cast<int>(xmlb::listCount(SentRequests)); }
    Weather_Req_SentRequest_New* GetSentRequest(int i) const
    {
        return i < 0 ? nullptr : xmlb::listAt(SentRequests, static_cast<std::size_t>(i));
    }
    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }

    std::unique_ptr<Weather_Req_Admin> Admin;
    xmlBList<Weather_Req_SentRequest_New> SentRequests;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;
    // Starts at 0, so building a root by hand takes two steps: SetAdmin, then HasAdmin = 1.
    // Setting it back to 0 leaves the Admin object owned but keeps it out of the written document.
    int HasAdmin = 0;
};

// State and progress of a subscription request, without products or a list. DCAM_State and
// Percentage count only with their flags set, and Error counts once its pointer is not null.
class Weather_Sub_Req_Main final : public WeatherxmlElement<Weather_Sub_Req_Main, 7818> {
public:
    static const weatherxml::Schema& Schema();

    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetError(xmlBOwnedText t) { Error = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }

    int DCAM_State = 0;
    int Percentage = 0;
    std::unique_ptr<std::string> Error;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;
    int HasDCAM_State = 0;
    int HasPercentage = 0;
};

}  // namespace orveld
