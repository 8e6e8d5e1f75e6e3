// Schema tables of the request documents: attributes in the order the writer emits them and the reader
// tests the required ones, children in document order.
#include "chartprogram/xmlbinding/WeatherRequestDocuments.h"

#include "chartprogram/xmlbinding/detail/WeatherxmlSchema.h"

namespace orveld {

using namespace weatherxml;
using A = WeatherxmlAcceptor_;
using F = WeatherxmlFactory;

// Describes the coverage element by tying each attribute name to a member. The member pointers are
// template arguments, so renaming a member without changing the table fails to compile, while a
// changed name string compiles and alters the file format.
const Schema& Weather_Req_Coverage::Schema()
{
    using C = Weather_Req_Coverage;
    // Static storage is needed here: kSchema refers to this array, and a constexpr object may only
    // refer to objects that live for the whole program.
    static constexpr Attribute kAttributes[] = {
        real<&C::East>(WX_NAME("East")),
        real<&C::North>(WX_NAME("North")),
        real<&C::South>(WX_NAME("South")),
        real<&C::West>(WX_NAME("West")),
    };
    // The type is written with its namespace because inside this member function the plain name
    // Schema finds the function itself and hides the type. The empty braces stand for the child
    // table, as a coverage has attributes only.
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Coverage", WX_TAG("Coverage"), "Req_Coverage", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Req_Coverage>};
    // The table is built at compile time and lives until the program ends, so callers may keep the
    // reference.
    return kSchema;
}

// The tag "Object" is shared with Weather_Sub_Object, which has more attributes. The tag alone
// therefore does not tell the class; the parent's child table does, by naming the read function.
const Schema& Weather_Req_Object::Schema()
{
    using C = Weather_Req_Object;
    static constexpr Attribute kAttributes[] = {integer<&C::id>(WX_NAME("id"))};
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Object", WX_TAG("Object"), "Req_Object", true, false,
                                                kAttributes, {}, nullptr, &create<&F::NewWeather_Req_Object>};
    return kSchema;
}

const Schema& Weather_Req_SentProduct::Schema()
{
    using C = Weather_Req_SentProduct;
    static constexpr Attribute kAttributes[] = {
        integer<&C::Period>(WX_NAME("Period")),
        integer<&C::TimeStep>(WX_NAME("TimeStep")),
        integer<&C::id>(WX_NAME("id")),
    };
    // This order, Coverage before Object, is the document's order and is independent of the class,
    // where Objects is declared first. The true on the list asks for at least one Object.
    static constexpr Child kChildren[] = {
        single<&C::Coverage, &A::ReadWeather_Req_Coverage>(WX_TAG("Coverage")),
        list<&C::Objects, &A::ReadWeather_Req_Object>(WX_TAG("Object"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Req_SentProduct", WX_TAG("SentProduct"), "SentProduct", false,
                                                true, kAttributes, kChildren, nullptr,
                                                &create<&F::NewWeather_Req_SentProduct>};
    return kSchema;
}

// The older form of a sent request: its times are doubles, where Weather_Req_SentRequest_New keeps
// texts. Code that moves a request between the two forms has to convert them.
const Schema& Weather_Req_SentRequest::Schema()
{
    using C = Weather_Req_SentRequest;
    // Three kinds of presence meet here. A flagged attribute follows its Has member, so Percentage
    // = 40 with HasPercentage = 0 counts as absent; Error follows its pointer and is left out
    // while null; SendTime and id have no condition.
    static constexpr Attribute kAttributes[] = {
        flagged<&C::Percentage, &C::HasPercentage>(WX_NAME("Percentage"), AttrType::Int),
        flagged<&C::RequestID, &C::HasRequestID>(WX_NAME("RequestID"), AttrType::Int),
        text<&C::Error>(WX_NAME("Error"), Presence::WhenSet),
        flagged<&C::DCAM_State, &C::HasDCAM_State>(WX_NAME("DCAM_State"), AttrType::Int),
        real<&C::SendTime>(WX_NAME("SendTime")),
        flagged<&C::StartDate, &C::HasStartDate>(WX_NAME("StartDate"), AttrType::Double),
        flagged<&C::ScheduledTime, &C::HasScheduledTime>(WX_NAME("ScheduledTime"), AttrType::Double),
        text<&C::id>(WX_NAME("id")),
    };
    static constexpr Child kChildren[] = {
        list<&C::SentProducts, &A::ReadWeather_Req_SentProduct>(WX_TAG("SentProduct"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Req_SentRequest", WX_TAG("SentRequest"), "SentRequest", false,
                                                true, kAttributes, kChildren, nullptr,
                                                &create<&F::NewWeather_Req_SentRequest>};
    return kSchema;
}

// Root of the older form, holding one SentRequest, whereas the newer root holds a list of them.
const Schema& Weather_Req_Main::Schema()
{
    using C = Weather_Req_Main;
    static constexpr Attribute kAttributes[] = {
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
    };
    static constexpr Child kChildren[] = {
        single<&C::SentRequest, &A::ReadWeather_Req_SentRequest>(WX_TAG("SentRequest")),
    };
    // The reference to Header gives the shared code access to the text that precedes the root tag.
    // Tables of inner elements pass nullptr in this place.
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Main", WX_TAG("DCAM_Requests"), nullptr, false, true,
                                                kAttributes, kChildren, &xmlb::memberRef<&C::Header>,
                                                &create<&F::NewWeather_Req_Main>};
    return kSchema;
}

// Has the same attributes and children as Weather_Req_SentProduct but its own tag and class. A
// change to the common part of the format has to be made in both tables.
const Schema& Weather_Req_Product::Schema()
{
    using C = Weather_Req_Product;
    static constexpr Attribute kAttributes[] = {
        integer<&C::Period>(WX_NAME("Period")),
        integer<&C::TimeStep>(WX_NAME("TimeStep")),
        integer<&C::id>(WX_NAME("id")),
    };
    static constexpr Child kChildren[] = {
        single<&C::Coverage, &A::ReadWeather_Req_Coverage>(WX_TAG("Coverage")),
        list<&C::Objects, &A::ReadWeather_Req_Object>(WX_TAG("Object"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Product", WX_TAG("Product"), "Weather_Req_Product", false,
                                                true, kAttributes, kChildren, nullptr,
                                                &create<&F::NewWeather_Req_Product>};
    return kSchema;
}

// Shares the tag "SentRequest" with the older class. Which of the two is built depends on the
// root: DCAM_Requests names one read function, DataCenter_Requests the other.
const Schema& Weather_Req_SentRequest_New::Schema()
{
    using C = Weather_Req_SentRequest_New;
    // The flagged dates are of type Text here, so each flag accompanies an owned string and not a
    // number. The order also differs from the older form: Type, SendTime and id come first, and
    // RequestID follows the dates.
    static constexpr Attribute kAttributes[] = {
        text<&C::Type>(WX_NAME("Type")),
        text<&C::SendTime>(WX_NAME("SendTime")),
        text<&C::id>(WX_NAME("id")),
        flagged<&C::Percentage, &C::HasPercentage>(WX_NAME("Percentage"), AttrType::Int),
        text<&C::Error>(WX_NAME("Error"), Presence::WhenSet),
        flagged<&C::State, &C::HasState>(WX_NAME("State"), AttrType::Int),
        flagged<&C::ScheduledTime, &C::HasScheduledTime>(WX_NAME("ScheduledTime"), AttrType::Text),
        flagged<&C::StartDate, &C::HasStartDate>(WX_NAME("StartDate"), AttrType::Text),
        flagged<&C::RequestID, &C::HasRequestID>(WX_NAME("RequestID"), AttrType::Int),
        flagged<&C::HistoricalDate, &C::HasHistoricalDate>(WX_NAME("HistoricalDate"), AttrType::Text),
        flagged<&C::Format, &C::HasFormat>(WX_NAME("Format"), AttrType::Text),
    };
    // The content may be empty, so "/>" is read too; the writer always writes the end tag.
    static constexpr Child kChildren[] = {
        list<&C::Products, &A::ReadWeather_Req_Product>(WX_TAG("Product"), false),
    };
    // The first true lets the "/>" form be read and the second makes the writer emit an end tag.
    // Tables whose children are required have false and true, and tables without children have
    // true and false, so the pair must be revisited when a child table changes.
    static constexpr weatherxml::Schema kSchema{"Weather_Req_SentRequest_New", WX_TAG("SentRequest"), "SentRequest_New",
                                                true, true, kAttributes, kChildren, nullptr,
                                                &create<&F::NewWeather_Req_SentRequest_New>};
    return kSchema;
}

// Carries its data in child elements instead of attributes, hence the empty braces for the
// attribute table. Each value becomes an element of its own, such as SystemId or OSName.
const Schema& Weather_Req_Admin::Schema()
{
    using C = Weather_Req_Admin;
    // The true marks a text element as required; CreatedDate alone has false and may be missing.
    // AttachmentMaxSize has neither a required mark nor a presence flag, so a zero cannot be told
    // from a value nobody set.
    static constexpr Child kChildren[] = {
        textElement<&C::SystemId>(WX_TAG("SystemId"), true),
        textElement<&C::OSName>(WX_TAG("OSName"), true),
        textElement<&C::OSVersion>(WX_TAG("OSVersion"), true),
        textElement<&C::SWName>(WX_TAG("SWName"), true),
        textElement<&C::SWVersion>(WX_TAG("SWVersion"), true),
        textElement<&C::Protocol>(WX_TAG("Protocol"), true),
        intElement<&C::AttachmentMaxSize>(WX_TAG("AttachmentMaxSize")),
        textElement<&C::CreatedDate>(WX_TAG("CreatedDate"), false),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Admin", WX_TAG("Admin"), nullptr, false, true,
                                                {}, kChildren, nullptr, &create<&F::NewWeather_Req_Admin>};
    return kSchema;
}

const Schema& Weather_Req_Main_New::Schema()
{
    using C = Weather_Req_Main_New;
    static constexpr Attribute kAttributes[] = {
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
    };
    // Admin is tied to HasAdmin as well as to its pointer, and it comes before the requests. At
    // least one SentRequest is asked for, although each of those may itself have no products.
    static constexpr Child kChildren[] = {
        flaggedSingle<&C::Admin, &C::HasAdmin, &A::ReadWeather_Req_Admin>(WX_TAG("Admin")),
        list<&C::SentRequests, &A::ReadWeather_Req_SentRequest_New>(WX_TAG("SentRequest"), true),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Req_Main_New", WX_TAG("DataCenter_Requests"), nullptr, false,
                                                true, kAttributes, kChildren, &xmlb::memberRef<&C::Header>,
                                                &create<&F::NewWeather_Req_Main_New>};
    return kSchema;
}

// Root of the subscription state. It has no children: state, percentage and error text are
// attributes of the root tag itself.
const Schema& Weather_Sub_Req_Main::Schema()
{
    using C = Weather_Sub_Req_Main;
    // Here DCAM_State precedes Percentage, the reverse of Weather_Req_SentRequest, and the
    // namespace attributes come last, not first. The rows cannot be copied between the tables
    // without changing the order written.
    static constexpr Attribute kAttributes[] = {
        flagged<&C::DCAM_State, &C::HasDCAM_State>(WX_NAME("DCAM_State"), AttrType::Int),
        flagged<&C::Percentage, &C::HasPercentage>(WX_NAME("Percentage"), AttrType::Int),
        text<&C::Error>(WX_NAME("Error"), Presence::WhenSet),
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
    };
    // The only root table in these request documents with true and false, the pair used for
    // elements without children; it still passes Header.
    static constexpr weatherxml::Schema kSchema{"Weather_Sub_Req_Main", WX_TAG("Subscription"), nullptr, true, false,
                                                kAttributes, {}, &xmlb::memberRef<&C::Header>,
                                                &create<&F::NewWeather_Sub_Req_Main>};
    return kSchema;
}

}  // namespace orveld
