// The weather data-centre control's transport configuration (`Saved_Configuration`, root
// `Weather_Cfg_Main`): top-level fields, then groups of fields that may nest to any depth; a field may
// carry items. Every attribute is a text.
//
// Main thread only. Texts, children and lists are owned and replaced through the setters and adders.
//
//     for (int i = 0; i < cfg->FieldCount(); ++i)
//         if (*cfg->GetField(i)->ID == "Timeout") cfg->GetField(i)->SetValue("60");
#pragma once

#include "chartprogram/xmlbinding/WeatherxmlElement.h"

#include <memory>
#include <string>

namespace orveld {

// Holds one item of a field as three owned texts. The pointers start null, and a null pointer is a
// different state from a pointer to an empty string, so code that reads a text must test it before
// dereferencing. An item joins the document through Weather_Cfg_Field::AddItem, which takes
// ownership.
class Weather_Cfg_Item final : public WeatherxmlElement<Weather_Cfg_Item, 7820> {
public:
    static const weatherxml::Schema& Schema();

    void SetID(xmlBOwnedText t) { ID = t.Take(); }
    void SetCaption(xmlBOwnedText t) { caption = t.Take(); }
    void SetValue(xmlBOwnedText t) { value = t.Take(); }

    std::unique_ptr<std::string> ID;
    std::unique_ptr<std::string> caption;
    std::unique_ptr<std::string> value;
};

// SetValue stores the text as given and compares it neither with Items nor with type and mask. A
// caller that needs a listed value or a number must check that first: "60" is kept as two
// characters, not as a number.
class Weather_Cfg_Field final : public WeatherxmlElement<Weather_Cfg_Field, 7821> {
public:
    static const weatherxml::Schema& Schema();

    void AddItem(xmlBOwned<Weather_Cfg_Item> item) { xmlb::listAdd(*this, Items, item.Take()); }
    // There is no indexed getter beside this count; the items are reached through the public Items
    // list.
    int ItemCount() const { return static_cast<int>(xmlb::listCount(Items)); }
    void SetID(xmlBOwnedText t) { ID = t.Take(); }
    void SetCaption(xmlBOwnedText t) { caption = t.Take(); }
    void SetType(xmlBOwnedText t) { type = t.Take(); }
    void SetMask(xmlBOwnedText t) { mask = t.Take(); }
    // Replaces the value, or adds it when the field had none.
    void SetValue(xmlBOwnedText t) { value = t.Take(); }

    xmlBList<Weather_Cfg_Item> Items;
    std::unique_ptr<std::string> ID;
    std::unique_ptr<std::string> caption;
    std::unique_ptr<std::string> type;
    std::unique_ptr<std::string> mask;
    std::unique_ptr<std::string> value;
};

class Weather_Cfg_Group final : public WeatherxmlElement<Weather_Cfg_Group, 7819> {
public:
    static const weatherxml::Schema& Schema();
    void AddField(xmlBOwned<Weather_Cfg_Field> f) { xmlb::listAdd(*this, Fields, f.Take()); }
    int FieldCount() const { return static_cast<int>(xmlb::listCount(Fields)); }
    // The sign is tested before the cast because -1 as std::size_t would become the largest index.
    // The pointer is borrowed: the list keeps ownership, so it must not be deleted.
    Weather_Cfg_Field* GetField(int i) const { return i < 0 ? nullptr : xmlb::listAt(Fields, static_cast<std::size_t>(i)); }
    void AddGroup(xmlBOwned<Weather_Cfg_Group> g) { xmlb::listAdd(*this, Groups, g.Take()); }
    int GroupCount() const { return static_cast<int>(xmlb::listCount(Groups)); }
    Weather_Cfg_Group* GetGroup(int i) const { return i < 0 ? nullptr : xmlb::listAt(Groups, static_cast<std::size_t>(i)); }
    void SetID(xmlBOwnedText t) { ID = t.Take(); }
    void SetCaption(xmlBOwnedText t) { caption = t.Take(); }
    void SetFilter(xmlBOwnedText t) { filter = t.Take(); }

    xmlBList<Weather_Cfg_Field> Fields;
    // The class is still incomplete where this member names it, so xmlBList has to accept an
    // incomplete element type. The inline bodies above are compiled once the class is complete.
    xmlBList<Weather_Cfg_Group> Groups;
    std::unique_ptr<std::string> ID;
    std::unique_ptr<std::string> caption;
    std::unique_ptr<std::string> filter;
};

class Weather_Cfg_Main final : public WeatherxmlElement<Weather_Cfg_Main, 7822> {
public:
    static const weatherxml::Schema& Schema();

    void AddField(xmlBOwned<Weather_Cfg_Field> f) { xmlb::listAdd(*this, Fields, f.Take()); }
    int FieldCount() const { return static_cast<int>(xmlb::listCount(Fields)); }
    // Sees the top-level fields only. A field two groups down is reached as
    // GetGroup(0)->GetGroup(0)->GetField(0), so a search of the whole configuration has to recurse
    // through Groups.
    Weather_Cfg_Field* GetField(int i) const { return i < 0 ? nullptr : xmlb::listAt(Fields, static_cast<std::size_t>(i)); }
    void AddGroup(xmlBOwned<Weather_Cfg_Group> g) { xmlb::listAdd(*this, Groups, g.Take()); }
    int GroupCount() const { return static_cast<int>(xmlb::listCount(Groups)); }
    Weather_Cfg_Group* GetGroup(int i) const { return i < 0 ? nullptr : xmlb::listAt(Groups, static_cast<std::size_t>(i)); }
    void SetHeader(xmlBOwnedText t) { Header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { XmlnsXsi = t.Take(); }
    // The matching attribute name carries the xsi prefix, which XML namespaces require to be
    // declared; set XmlnsXsi along with this one.
    void SetNoNamespaceSchemaLocation(xmlBOwnedText t) { NoNamespaceSchemaLocation = t.Take(); }

    xmlBList<Weather_Cfg_Field> Fields;
    xmlBList<Weather_Cfg_Group> Groups;
    std::unique_ptr<std::string> XmlnsXsi;
    std::unique_ptr<std::string> NoNamespaceSchemaLocation;
    std::unique_ptr<std::string> Header;
};

}  // namespace orveld
