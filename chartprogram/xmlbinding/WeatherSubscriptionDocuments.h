// The saved weather subscription (`Saved_Weather_Download_Subscription`, root `Weather_Sub_Main`) and the
// description of one downloaded weather file (`Weather_File_Info`, kept as a ".winfo" file) as element
// classes.
//
// Main thread only. Numbers are public members; texts, children and lists are owned and replaced
// through the setters and adders (see WeatherRequestDocuments.h).
//
//     auto info = std::make_unique<Weather_File_Info>();
//     info->SetFileName("C:\\Weather\\GFS.prognosis.grb");
//     info->SetCoverage(std::make_unique<Weather_Req_Coverage>());
#pragma once

#include "chartprogram/xmlbinding/WeatherRequestDocuments.h"
#include "chartprogram/xmlbinding/WeatherxmlElement.h"

#include <memory>
#include <string>

namespace orveld {

// Holds the area of a subscribed product. Area, width, height and the four bounds are independent
// numbers: changing East updates none of the others, so code that moves a bound has to bring the
// size up to date itself.
class Weather_Sub_Coverage final : public WeatherxmlElement<Weather_Sub_Coverage, 7801> {
public:
    static const weatherxml::Schema& Schema();

    void SetName(xmlBOwnedText t) { Name = t.Take(); }
    void SetGUID(xmlBOwnedText t) { GUID = t.Take(); }

    double Area = 0.0;
    std::unique_ptr<std::string> Name;
    // Optional: the attribute is left out while this is null, whereas Name has no such condition.
    std::unique_ptr<std::string> GUID;
    double East = 0.0;   // bounds of the covered area, degrees; 0 is not written
    double North = 0.0;
    double South = 0.0;
    double West = 0.0;
    // Like the bounds, a width or height of 0 is not written.
    double width = 0.0;
    double height = 0.0;
};

// One weather parameter with its texts and weights. The request documents keep only the id of a
// parameter, so description and weights are lost when an object is turned into a
// Weather_Req_Object.
class Weather_Sub_Object final : public WeatherxmlElement<Weather_Sub_Object, 7802> {
public:
    static const weatherxml::Schema& Schema();

    void SetDescription(xmlBOwnedText t) { Description = t.Take(); }
    void SetName(xmlBOwnedText t) { Name = t.Take(); }

    std::unique_ptr<std::string> Description;
    double HeaderWeight = 0.0;
    std::unique_ptr<std::string> Name;
    double Weight = 0.0;
    int id = 0;   // the weather parameter's number
};

// Wraps a single number so that a product can own a list of them.
class Weather_Sub_Period final : public WeatherxmlElement<Weather_Sub_Period, 7803> {
public:
    static const weatherxml::Schema& Schema();

    int Value = 0;
};

class Weather_Sub_TimeStep final : public WeatherxmlElement<Weather_Sub_TimeStep, 7804> {
public:
    static const weatherxml::Schema& Schema();

    int Value = 0;
};

// A product as subscribed to, with every period and time step listed. A Weather_Req_Product has
// one int for each of the two, so building a request from this class means picking one entry from
// each list.
class Weather_Sub_Product final : public WeatherxmlElement<Weather_Sub_Product, 7805> {
public:
    static const weatherxml::Schema& Schema();

    void SetDescription(xmlBOwnedText t) { Description = t.Take(); }
    void SetName(xmlBOwnedText t) { Name = t.Take(); }
    // Takes the subscription's coverage type, not Weather_Req_Coverage. Passing on the area to a
    // request means copying the bounds into a new object.
    void SetCoverage(xmlBOwned<Weather_Sub_Coverage> c) { Coverage = c.Take(); }
    void AddObject(xmlBOwned<Weather_Sub_Object> o) { xmlb::listAdd(*this, Objects, o.Take()); }
    int ObjectCount() const { return static_cast<int>(xmlb::listCount(Objects)); }
    Weather_Sub_Object* GetObject(int i) const { return i < 0 ? nullptr : xmlb::listAt(Objects, static_cast<std::size_t>(i)); }
    // Adds without looking for an equal Value, so a caller that wants each step once has to check
    // the list first.
    void AddTimeStep(xmlBOwned<Weather_Sub_TimeStep> s) { xmlb::listAdd(*this, TimeSteps, s.Take()); }
    int TimeStepCount() const { return static_cast<int>(xmlb::listCount(TimeSteps)); }
    Weather_Sub_TimeStep* GetTimeStep(int i) const
    {
        // The null for a negative index lets a failed search result of -1 be passed in directly;
        // callers then test the pointer before use.
        return i < 0 ? nullptr : xmlb::listAt(TimeSteps, static_cast<std::size_t>(i));
    }
    void AddPeriod(xmlBOwned<Weather_Sub_Period> p) { xmlb::listAdd(*this, Periods, p.Take()); }
    int PeriodCount() const { return static_cast<int>(xmlb::listCount(Periods)); }
    Weather_Sub_Period* GetPeriod(int i) const { return i < 0 ? nullptr : xmlb::listAt(Periods, static_cast<std::size_t>(i)); }

    xmlBList<Weather_Sub_Object> Objects;
    xmlBList<Weather_Sub_TimeStep> TimeSteps;
    xmlBList<Weather_Sub_Period> Periods;
    std::unique_ptr<std::string> Description;
    std::unique_ptr<std::string> Name;
    // Days with the time of day as a fraction, so 36526.25 is 06:00 on 1 January 2000.
    double Valid = 0.0;   // OLE automation date
    int id = 0;
    std::unique_ptr<Weather_Sub_Coverage> Coverage;
    // Zero is the initial value and is also the value that is not written.
    int history_days = 0;
};

// Owns the products; destroying it, or replacing it in Weather_Sub_Main, ends the life of every
// product, and of what each one owns. Pointers from GetProduct must not outlive it.
class Weather_Sub final : public WeatherxmlElement<Weather_Sub, 7806> {
public:
    static const weatherxml::Schema& Schema();

    void AddProduct(xmlBOwned<Weather_Sub_Product> p) { xmlb::listAdd(*this, Products, p.Take()); }
    int ProductCount() const { return static_cast<int>(xmlb::listCount(Products)); }
    Weather_Sub_Product* GetProduct(int i) const { return i < 0 ? nullptr : xmlb::listAt(Products, static_cast<std::size_t>(i)); }

    xmlBList<Weather_Sub_Product> Products;
};

class Weather_Sub_Main final : public WeatherxmlElement<Weather_Sub_Main, 7807> {
public:
    static const weatherxml::Schema& Schema();

    // Destroys the former subscription with its products, so fetch GetProduct pointers again after
    // the call.
    void SetWeather_Subscription(xmlBOwned<Weather_Sub> s) { Weather_Subscription = s.Take(); }
    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }

    std::unique_ptr<Weather_Sub> Weather_Subscription;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;
};

// One object describes one file with a single period and time step. FileName is just stored: no
// method here opens the file or checks that it exists.
class Weather_File_Info final : public WeatherxmlElement<Weather_File_Info, 7808> {
public:
    static const weatherxml::Schema& Schema();

    // Takes the request's coverage type, so the coverage of a request has the right type here, but
    // ownership moves. If the request still needs its coverage, give this object one of its own.
    void SetCoverage(xmlBOwned<Weather_Req_Coverage> c) { Coverage = c.Take(); }
    void AddObject(xmlBOwned<Weather_Sub_Object> o) { xmlb::listAdd(*this, Objects, o.Take()); }
    int ObjectCount() const { return static_cast<int>(xmlb::listCount(Objects)); }
    // Yields a subscription object with description and weights, unlike the GetObject of the
    // request products, which yields a Weather_Req_Object.
    Weather_Sub_Object* GetObject(int i) const { return i < 0 ? nullptr : xmlb::listAt(Objects, static_cast<std::size_t>(i)); }
    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }
    void SetFileName(xmlBOwnedText t) { FileName = t.Take(); }
    void SetDescription(xmlBOwnedText t) { Description = t.Take(); }
    void SetName(xmlBOwnedText t) { Name = t.Take(); }

    std::unique_ptr<Weather_Req_Coverage> Coverage;
    xmlBList<Weather_Sub_Object> Objects;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;
    std::unique_ptr<std::string> FileName;
    // Neither date has a presence flag, so 0.0 cannot be told from a date that was never set; fill
    // both before writing.
    double SendTime = 0.0;    // OLE automation dates
    double StartDate = 0.0;
    std::unique_ptr<std::string> Description;
    std::unique_ptr<std::string> Name;
    int Period = 0;
    int TimeStep = 0;
};

}  // namespace orveld
