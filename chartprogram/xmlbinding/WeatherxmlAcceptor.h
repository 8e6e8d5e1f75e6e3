// The weather binding's factory and acceptor. `TheWeatherxmlAcceptor`, made with the program's static
// objects and living until exit, reads every element class, offers one entry point per document root
// (and AcceptAny, which tells the root by its name) and lends its text routines and its factory to the
// element classes.
//
// Main thread only; the acceptor keeps no state between calls. An entry point yields the new root
// (owned by the caller) or null, the reading context then holding the first error as the operator will
// read it: the message, then the input around the error with "^" at the error point.
//
//     xmlBStringContext in;
//     in.AppendText(text);
//     std::unique_ptr<Weather_File_Info> info = TheWeatherxmlAcceptor.AcceptWeather_File_Info(&in);
#pragma once

#include "chartprogram/xmlbinding/WeatherConfigurationDocument.h"
#include "chartprogram/xmlbinding/WeatherRequestDocuments.h"
#include "chartprogram/xmlbinding/WeatherSubscriptionDocuments.h"
#include "chartprogram/xmlbinding/xmlBAcceptor.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <memory>

namespace orveld {

// Makes a new, empty instance of each element class (null when memory cannot be had).
class WeatherxmlFactory {
public:
    virtual ~WeatherxmlFactory() = default;
    virtual std::unique_ptr<Weather_Sub_Coverage> NewWeather_Sub_Coverage();
    virtual std::unique_ptr<Weather_Sub_Object> NewWeather_Sub_Object();
    virtual std::unique_ptr<Weather_Sub_Period> NewWeather_Sub_Period();
    virtual std::unique_ptr<Weather_Sub_TimeStep> NewWeather_Sub_TimeStep();
    virtual std::unique_ptr<Weather_Sub_Product> NewWeather_Sub_Product();
    virtual std::unique_ptr<Weather_Sub> NewWeather_Sub();
    virtual std::unique_ptr<Weather_Sub_Main> NewWeather_Sub_Main();
    virtual std::unique_ptr<Weather_File_Info> NewWeather_File_Info();
    virtual std::unique_ptr<Weather_Req_Coverage> NewWeather_Req_Coverage();
    virtual std::unique_ptr<Weather_Req_Object> NewWeather_Req_Object();
    virtual std::unique_ptr<Weather_Req_SentProduct> NewWeather_Req_SentProduct();
    virtual std::unique_ptr<Weather_Req_SentRequest> NewWeather_Req_SentRequest();
    virtual std::unique_ptr<Weather_Req_Main> NewWeather_Req_Main();
    virtual std::unique_ptr<Weather_Req_Product> NewWeather_Req_Product();
    virtual std::unique_ptr<Weather_Req_SentRequest_New> NewWeather_Req_SentRequest_New();
    virtual std::unique_ptr<Weather_Req_Admin> NewWeather_Req_Admin();
    virtual std::unique_ptr<Weather_Req_Main_New> NewWeather_Req_Main_New();
    virtual std::unique_ptr<Weather_Sub_Req_Main> NewWeather_Sub_Req_Main();
    virtual std::unique_ptr<Weather_Cfg_Group> NewWeather_Cfg_Group();
    virtual std::unique_ptr<Weather_Cfg_Item> NewWeather_Cfg_Item();
    virtual std::unique_ptr<Weather_Cfg_Field> NewWeather_Cfg_Field();
    virtual std::unique_ptr<Weather_Cfg_Main> NewWeather_Cfg_Main();
};

class WeatherxmlAcceptor_ : public xmlBAcceptor {
public:
    WeatherxmlAcceptor_();
    WeatherxmlAcceptor_(const WeatherxmlAcceptor_&) = delete;
    WeatherxmlAcceptor_& operator=(const WeatherxmlAcceptor_&) = delete;

    // Read operations: the element from just behind its name to its end tag; null on error (the
    // partly read element is destroyed).
    virtual std::unique_ptr<Weather_Sub_Coverage> ReadWeather_Sub_Coverage(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Object> ReadWeather_Sub_Object(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Period> ReadWeather_Sub_Period(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_TimeStep> ReadWeather_Sub_TimeStep(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Product> ReadWeather_Sub_Product(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub> ReadWeather_Sub(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Main> ReadWeather_Sub_Main(xmlBContext* in);
    virtual std::unique_ptr<Weather_File_Info> ReadWeather_File_Info(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Coverage> ReadWeather_Req_Coverage(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Object> ReadWeather_Req_Object(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_SentProduct> ReadWeather_Req_SentProduct(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_SentRequest> ReadWeather_Req_SentRequest(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Main> ReadWeather_Req_Main(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Product> ReadWeather_Req_Product(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_SentRequest_New> ReadWeather_Req_SentRequest_New(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Admin> ReadWeather_Req_Admin(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Main_New> ReadWeather_Req_Main_New(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Req_Main> ReadWeather_Sub_Req_Main(xmlBContext* in);
    virtual std::unique_ptr<Weather_Cfg_Group> ReadWeather_Cfg_Group(xmlBContext* in);
    virtual std::unique_ptr<Weather_Cfg_Item> ReadWeather_Cfg_Item(xmlBContext* in);
    virtual std::unique_ptr<Weather_Cfg_Field> ReadWeather_Cfg_Field(xmlBContext* in);
    virtual std::unique_ptr<Weather_Cfg_Main> ReadWeather_Cfg_Main(xmlBContext* in);
    virtual ~WeatherxmlAcceptor_();

    // Document entry points: skip the prolog (kept as the root's header), match the root tag, read it.
    virtual std::unique_ptr<Weather_Sub_Main> AcceptSaved_Weather_Download_Subscription(xmlBContext* in);
    virtual std::unique_ptr<Weather_File_Info> AcceptWeather_File_Info(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Main> AcceptDCAM_Requests(xmlBContext* in);
    virtual std::unique_ptr<Weather_Req_Main_New> AcceptDataCenter_Requests(xmlBContext* in);
    virtual std::unique_ptr<Weather_Sub_Req_Main> AcceptSubscription(xmlBContext* in);
    virtual std::unique_ptr<Weather_Cfg_Main> AcceptSaved_Configuration(xmlBContext* in);
    // Any of the six roots, told by its name; its typeId says which.
    virtual std::unique_ptr<xmlBBase> AcceptAny(xmlBContext* in);

    WeatherxmlFactory* Factory() const { return m_factory.get(); }

protected:
    // An acceptor over another factory (tests give one that cannot allocate).
    explicit WeatherxmlAcceptor_(std::unique_ptr<WeatherxmlFactory> factory);

private:
    std::unique_ptr<WeatherxmlFactory> m_factory;
};

// The process-wide acceptor.
extern WeatherxmlAcceptor_ TheWeatherxmlAcceptor;

}  // namespace orveld
