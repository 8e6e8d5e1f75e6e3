// Schema tables of the transport configuration. Every attribute is a text.
#include "chartprogram/xmlbinding/WeatherConfigurationDocument.h"

#include "chartprogram/xmlbinding/detail/WeatherxmlSchema.h"

namespace orveld {

using namespace weatherxml;
using A = WeatherxmlAcceptor_;
using F = WeatherxmlFactory;

// Describes the elements of the configuration document as constant tables: which attribute fills
// which member, which child elements go to which list, and which factory function creates the
// object. The main element holds fields and groups, a group holds fields and further groups, and a
// field holds items. Each Schema() returns a reference to its own static constexpr table, so
// callers may keep it for the life of the program.
const Schema& Weather_Cfg_Group::Schema()
{
    using C = Weather_Cfg_Group;
    static constexpr Attribute kAttributes[] = {
        text<&C::ID>(WX_NAME("ID")),
        text<&C::caption>(WX_NAME("caption")),
        text<&C::filter>(WX_NAME("filter")),
    };
    // Fields first (at least one), then nested groups; groups nest to any depth.
    static constexpr Child kChildren[] = {
        list<&C::Fields, &A::ReadWeather_Cfg_Field>(WX_TAG("field"), true),
        list<&C::Groups, &A::ReadWeather_Cfg_Group>(WX_TAG("group"), false),
    };
    // The namespace has to be spelled out, since inside this member function plain Schema names
    // the function, not the type.
    static constexpr weatherxml::Schema kSchema{"Weather_Cfg_Group", WX_TAG("group"), "group", false, true,
                                                kAttributes, kChildren, nullptr, &create<&F::NewWeather_Cfg_Group>};
    return kSchema;
}

const Schema& Weather_Cfg_Item::Schema()
{
    using C = Weather_Cfg_Item;
    static constexpr Attribute kAttributes[] = {
        text<&C::ID>(WX_NAME("ID")),
        text<&C::caption>(WX_NAME("caption")),
        text<&C::value>(WX_NAME("value")),
    };
    // The empty braces stand for the child table: an item is a leaf with attributes only.
    static constexpr weatherxml::Schema kSchema{"Weather_Cfg_Item", WX_TAG("item"), "item", true, false, kAttributes,
                                                {}, nullptr, &create<&F::NewWeather_Cfg_Item>};
    return kSchema;
}

const Schema& Weather_Cfg_Field::Schema()
{
    using C = Weather_Cfg_Field;
    // ID and caption carry no presence mark, while type, mask and value are marked WhenSet. Keep
    // the marks in step with what the document may leave out.
    static constexpr Attribute kAttributes[] = {
        text<&C::ID>(WX_NAME("ID")),
        text<&C::caption>(WX_NAME("caption")),
        text<&C::type>(WX_NAME("type"), Presence::WhenSet),
        text<&C::mask>(WX_NAME("mask"), Presence::WhenSet),
        text<&C::value>(WX_NAME("value"), Presence::WhenSet),
    };
    // The items may be absent, so "/>" is read too; the writer always writes the end tag.
    static constexpr Child kChildren[] = {
        list<&C::Items, &A::ReadWeather_Cfg_Item>(WX_TAG("item"), false),
    };
    static constexpr weatherxml::Schema kSchema{"Weather_Cfg_Field", WX_TAG("field"), "field", true, true, kAttributes,
                                                kChildren, nullptr, &create<&F::NewWeather_Cfg_Field>};
    return kSchema;
}

const Schema& Weather_Cfg_Main::Schema()
{
    using C = Weather_Cfg_Main;
    static constexpr Attribute kAttributes[] = {
        text<&C::XmlnsXsi>(WX_NAME("xmlns:xsi"), Presence::WhenSet),
        text<&C::NoNamespaceSchemaLocation>(WX_NAME("xsi:noNamespaceSchemaLocation"), Presence::WhenSet),
    };
    // Unlike in a nested group, the group list is flagged true here as well, so the main element
    // needs at least one field and at least one group.
    static constexpr Child kChildren[] = {
        list<&C::Fields, &A::ReadWeather_Cfg_Field>(WX_TAG("field"), true),
        list<&C::Groups, &A::ReadWeather_Cfg_Group>(WX_TAG("group"), true),
    };
    // Of the four tables, this one alone binds a Header member, and it has nullptr where the
    // others repeat their tag name.
    static constexpr weatherxml::Schema kSchema{"Weather_Cfg_Main", WX_TAG("Saved_Configuration"), nullptr, false, true,
                                                kAttributes, kChildren, &xmlb::memberRef<&C::Header>,
                                                &create<&F::NewWeather_Cfg_Main>};
    return kSchema;
}

}  // namespace orveld
