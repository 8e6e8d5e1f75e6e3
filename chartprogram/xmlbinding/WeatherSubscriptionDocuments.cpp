// Schema tables of the saved subscription and the downloaded-file description.
#include "chartprogram/xmlbinding/WeatherSubscriptionDocuments.h"

#include "chartprogram/xmlbinding/detail/WeatherxmlSchema.h"

namespace orveld {

using namespace weatherxml;
using A = WeatherxmlAcceptor_;
using F = WeatherxmlFactory;

// Describes the coverage of a subscribed product. It shares the tag "Coverage" with
// Weather_Req_Coverage but also has Area, Name, GUID and a size, and it treats zero bounds
// differently.
const Schema& Weather_Sub_Coverage::Schema()
{
    using C = Weather_Sub_Coverage;
    // A bound of 0 is left out: an area from the equator to 40 north is written with North but
    // without South. A new object starts at 0.0, so the missing attribute and the zero mean the
    // same value. Weather_Req_Coverage has no such condition on its bounds.
    static constexpr Attribute kAttributes[] = {
        real<&C::Area>(WX_NAME("Area")),
        text<&C::Name>(WX_NAME("Name")),
        text<&C::GUID>(WX_NAME("GUID"), Presence::WhenSet),
        real<&C::East>(WX_NAME("East"), Presence::WhenNotZero),
        real<&C::North>(WX_NAME("North"), Presence::WhenNotZero),
        real<&C::South>(WX_NAME("South"), Presence::WhenNotZero),
        real<&C::West>(WX_NAME("West"), Presence::WhenNotZero),
        real<&C::width>(WX_NAME("width"), Presence::WhenNotZero),
        real<&C::height>(WX_NAME("height"), Presence::WhenNotZero),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Coverage", WX_TAG("Coverage"), "Sub_Coverage", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Sub_Coverage>};
    return kSchema;
}

// The subscription's version of an object, with description, name and two weights beside the id.
// Weather_File_Info uses this class too, although its coverage comes from the request documents.
const Schema& Weather_Sub_Object::Schema()
{
    using C = Weather_Sub_Object;
    static constexpr Attribute kAttributes[] = {
        text<&C::Description>(WX_NAME("Description")),
        real<&C::HeaderWeight>(WX_NAME("HeaderWeight")),
        text<&C::Name>(WX_NAME("Name")),
        real<&C::Weight>(WX_NAME("Weight")),
        integer<&C::id>(WX_NAME("id")),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Object", WX_TAG("Object"), "Sub_Object", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Sub_Object>};
    return kSchema;
}

// Each period is an element of its own with the number in Value. Three periods of 24, 48 and 72
// therefore become three Period elements, not one attribute with a list.
const Schema& Weather_Sub_Period::Schema()
{
    using C = Weather_Sub_Period;
    static constexpr Attribute kAttributes[] = {integer<&C::Value>(WX_NAME("Value"))};
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Period", WX_TAG("Period"), "Period", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Sub_Period>};
    return kSchema;
}

// Built like Weather_Sub_Period but with its own tag and type, which keeps time steps and periods
// in separate lists of the product.
const Schema& Weather_Sub_TimeStep::Schema()
{
    using C = Weather_Sub_TimeStep;
    static constexpr Attribute kAttributes[] = {integer<&C::Value>(WX_NAME("Value"))};
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_TimeStep", WX_TAG("TimeStep"), "TimeStep", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Sub_TimeStep>};
    return kSchema;
}

const Schema& Weather_Sub_Product::Schema()
{
    using C = Weather_Sub_Product;
    // Scheduled is a fixed '1' with no member behind it, so an object cannot hold another value
    // for it. history_days is left out while it is 0; a value of 5 is written as history_days="5".
    static constexpr Attribute kAttributes[] = {
        text<&C::Description>(WX_NAME("Description")),
        text<&C::Name>(WX_NAME("Name")),
        fixedValue(WX_NAME("Scheduled"), '1'),
        real<&C::Valid>(WX_NAME("Valid")),
        integer<&C::id>(WX_NAME("id")),
        integer<&C::history_days>(WX_NAME("history_days"), Presence::WhenNotZero),
    };
    // The three lists each ask for at least one entry, so a product without a time step or a
    // period does not meet this table. Elements of one kind stand together, in the order Coverage,
    // Object, TimeStep, Period.
    static constexpr Child kChildren[] = {
        single<&C::Coverage, &A::ReadWeather_Sub_Coverage>(WX_TAG("Coverage")),
        list<&C::Objects, &A::ReadWeather_Sub_Object>(WX_TAG("Object"), true),
        list<&C::TimeSteps, &A::ReadWeather_Sub_TimeStep>(WX_TAG("TimeStep"), true),
        list<&C::Periods, &A::ReadWeather_Sub_Period>(WX_TAG("Period"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Product", WX_TAG("Product"), "Product", false, true,
                                                kAttributes, kChildren, nullptr, &create<&F::NewWeather_Sub_Product>};
    return kSchema;
}

// A layer between the saved root and its products. It has no attributes, and its list asks for at
// least one product.
const Schema& Weather_Sub::Schema()
{
    using C = Weather_Sub;
    static constexpr Child kChildren[] = {
        list<&C::Products, &A::ReadWeather_Sub_Product>(WX_TAG("Product"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Sub", WX_TAG("Weather_Subscription"), nullptr, false, true,
                                                {}, kChildren, nullptr, &create<&F::NewWeather_Sub>};
    return kSchema;
}

// Root of the saved subscription. The header and the namespace attributes belong here, while the
// products lie one level down in Weather_Subscription.
const Schema& Weather_Sub_Main::Schema()
{
    using C = Weather_Sub_Main;
    static constexpr Attribute kAttributes[] = {
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
    };
    // The name Weather_Subscription is used for both the member and the tag, but the class read is
    // Weather_Sub.
    static constexpr Child kChildren[] = {
        single<&C::Weather_Subscription, &A::ReadWeather_Sub>(WX_TAG("Weather_Subscription")),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Main", WX_TAG("Saved_Weather_Download_Subscription"),
                                                nullptr, false, true, kAttributes, kChildren,
                                                &xmlb::memberRef<&C::Header>, &create<&F::NewWeather_Sub_Main>};
    return kSchema;
}

// Describes a downloaded file by mixing two families of classes: the coverage is the plain one of
// the requests, the objects are the fuller ones of the subscription. A change to either class's
// table also changes this document.
const Schema& Weather_File_Info::Schema()
{
    using C = Weather_File_Info;
    // The two dates and the two numbers have no presence condition, in contrast to StartDate in
    // the requests, which has a flag. Only the namespace attributes depend on their pointers.
    static constexpr Attribute kAttributes[] = {
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
        text<&C::FileName>(WX_NAME("FileName")),
        real<&C::SendTime>(WX_NAME("SendTime")),
        real<&C::StartDate>(WX_NAME("StartDate")),
        text<&C::Description>(WX_NAME("Description")),
        text<&C::Name>(WX_NAME("Name")),
        integer<&C::Period>(WX_NAME("Period")),
        integer<&C::TimeStep>(WX_NAME("TimeStep")),
    };
    // The false lets the list of objects be empty. Coverage is still expected as content, which is
    // why the table below keeps false for the "/>" form, unlike the newer SentRequest, whose only
    // child is an optional list.
    static constexpr Child kChildren[] = {
        single<&C::Coverage, &A::ReadWeather_Req_Coverage>(WX_TAG("Coverage")),
        list<&C::Objects, &A::ReadWeather_Sub_Object>(WX_TAG("Object"), false),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_File_Info", WX_TAG("Weather_File_Info"), "Weather_File_Info",
                                                false, true, kAttributes, kChildren, &xmlb::memberRef<&C::Header>,
                                                &create<&F::NewWeather_File_Info>};
    return kSchema;
}

}  // namespace orveld
