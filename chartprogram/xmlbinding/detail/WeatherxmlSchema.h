// The schema tables of the weather binding: one table per element class, walked by one reader, one
// writer and one cloner (WeatherxmlEngine.cpp). A row names its member by a pointer-to-member template
// argument; the row helpers below turn it into plain function pointers.
#pragma once

#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBMembers.h"

#include <cstdint>
#include <memory>
#include <span>

namespace orveld::weatherxml {

enum class AttrType : std::uint8_t { Text, Int, Double, Fixed };

// When an attribute is written (and whether reading requires it).
enum class Presence : std::uint8_t {
    Required,   // always written; its absence ends the read with "Mandatory attribute missing"
    WhenSet,    // a text that is not null
    WhenNotZero,// a number other than 0
    WhenFlag,   // its presence flag is set; reading a value sets the flag
};

struct Attribute {
    const char* name;     // "Area"
    const char* nameEq;   // "Area=": how the reader recognises it
    AttrType type;
    Presence presence;
    xmlb::MemberRef value;   // null for a fixed value
    xmlb::MemberRef flag;    // WhenFlag only
    char fixed;              // the one-character value of a Fixed attribute
};

enum class ChildKind : std::uint8_t {
    Single,        // one element; required ones matched by "<name" and the letter-or-digit test
    FlaggedSingle, // optional element matched as a tag; present while its flag is set
    List,          // repeated element matched as a tag, in list order
    TextElement,   // element holding a text (read with ReadText, written escaped)
    IntElement,    // optional element holding a number, written when not 0
};

using ReadFn = std::unique_ptr<xmlBBase> (*)(xmlBContext*);

struct Child {
    const char* openText;   // "<Coverage"
    const char* endTag;     // "</Coverage>"
    ChildKind kind;
    bool required;          // Single/TextElement: must stand; List: at least one
    const xmlb::ChildOps* child = nullptr;
    const xmlb::ListOps* list = nullptr;
    xmlb::MemberRef value = nullptr;   // text or number of a text or int element
    xmlb::MemberRef flag = nullptr;    // FlaggedSingle
    ReadFn read = nullptr;             // the acceptor's read operation of the child's class
};

struct Schema {
    const char* className;   // for the Clone warning
    const char* openText;    // "<Coverage"
    const char* endTag;      // "</Coverage>"
    const char* label;       // in "Mandatory attribute missing: <name> in <label>"; null when none
    bool emptyFormRead;      // "/>" accepted
    bool hasChildren;        // writes ">", the content and the end tag; else "/>"
    std::span<const Attribute> attributes;
    std::span<const Child> children;
    xmlb::MemberRef header;  // roots: the text written before the root tag
    xmlBBase* (*create)();   // the factory's creator of the class
};

// Row helpers.
#define WX_NAME(n) n, n "="
#define WX_TAG(n) "<" n, "</" n ">"

template <auto M>
constexpr Attribute text(const char* name, const char* nameEq, Presence p = Presence::Required)
{
    return {name, nameEq, AttrType::Text, p, &xmlb::memberRef<M>, nullptr, 0};
}
template <auto M>
constexpr Attribute integer(const char* name, const char* nameEq, Presence p = Presence::Required)
{
    return {name, nameEq, AttrType::Int, p, &xmlb::memberRef<M>, nullptr, 0};
}
template <auto M>
constexpr Attribute real(const char* name, const char* nameEq, Presence p = Presence::Required)
{
    return {name, nameEq, AttrType::Double, p, &xmlb::memberRef<M>, nullptr, 0};
}
template <auto M, auto Flag>
constexpr Attribute flagged(const char* name, const char* nameEq, AttrType type)
{
    return {name, nameEq, type, Presence::WhenFlag, &xmlb::memberRef<M>, &xmlb::memberRef<Flag>, 0};
}
constexpr Attribute fixedValue(const char* name, const char* nameEq, char value)
{
    return {name, nameEq, AttrType::Fixed, Presence::Required, nullptr, nullptr, value};
}

template <auto ReadOperation>
std::unique_ptr<xmlBBase> readThroughAcceptor(xmlBContext* in)
{
    return (TheWeatherxmlAcceptor.*ReadOperation)(in);
}

template <auto M, auto ReadOperation>
constexpr Child single(const char* openText, const char* endTag)
{
    return {openText, endTag, ChildKind::Single, true, &xmlb::kChildOps<M>, nullptr, nullptr, nullptr,
            &readThroughAcceptor<ReadOperation>};
}
template <auto M, auto Flag, auto ReadOperation>
constexpr Child flaggedSingle(const char* openText, const char* endTag)
{
    return {openText, endTag, ChildKind::FlaggedSingle, false, &xmlb::kChildOps<M>, nullptr, nullptr,
            &xmlb::memberRef<Flag>, &readThroughAcceptor<ReadOperation>};
}
template <auto M, auto ReadOperation>
constexpr Child list(const char* openText, const char* endTag, bool atLeastOne)
{
    return {openText, endTag, ChildKind::List, atLeastOne, nullptr, &xmlb::kListOps<M>, nullptr, nullptr,
            &readThroughAcceptor<ReadOperation>};
}
template <auto M>
constexpr Child textElement(const char* openText, const char* endTag, bool required)
{
    return {openText, endTag, ChildKind::TextElement, required, nullptr, nullptr, &xmlb::memberRef<M>};
}
template <auto M>
constexpr Child intElement(const char* openText, const char* endTag)
{
    return {openText, endTag, ChildKind::IntElement, false, nullptr, nullptr, &xmlb::memberRef<M>};
}

template <auto NewOperation>
xmlBBase* create()
{
    return (TheWeatherxmlAcceptor.Factory()->*NewOperation)().release();
}

}  // namespace orveld::weatherxml
