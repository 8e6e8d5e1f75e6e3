// The content tables of the weather-routing classes: one row per attribute-free child element, in
// document order, walked by one reader, one writer and one cloner (SWRoutingEngine.cpp). A row names its
// member by a pointer-to-member template argument; the helpers turn it into plain function pointers.
#pragma once

#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/xmlbinding/xmlBMembers.h"

#include <cstdint>
#include <memory>
#include <span>

namespace orveld::SWRouting::engine {

enum class Kind : std::uint8_t {
    Text,          // element holding a text (ReadText; written escaped)
    Number,        // element holding a double (ReadDouble; WriteDouble)
    Integer,       // element holding a 32-bit integer (ReadInt; "%d")
    Enum,          // element holding an enumeration text (its reader; its text)
    Truth,         // element holding a truth value (ReadBoolean; "TRUE"/"FALSE")
    TrueFalse,     // element holding a TrueFalseEnum ("false" 1, "true" 2)
    Child,         // single child element read by the reader's entry of its class
    WrappedList,   // list inside a wrapper element: <W><I/><I/></W>
    UnwrappedList, // list items standing directly in the element
};

// When a row is written.
enum class WriteRule : std::uint8_t {
    Always,             // required rows: 0 as 0.0, false as FALSE, absent as an empty element
    WhenPresent,        // number not 0 (and finite), enumeration with a text, truth true, text/child set, list made
    WhenFlag,           // number written while its presence flag is set, 0 included
    WhenFlagAndNonZero, // presence flag set and number not 0
    FullElseEmptyForm,  // presence flag set: full form with the number; clear: the empty form
};

using ReadEntry = std::unique_ptr<xmlBBase> (*)(xmlBContext*, const char* endTag, int endTagLength);

struct Row {
    Kind kind;
    const char* name;       // "Lat"
    const char* openText;   // "<Lat"
    const char* startTag;   // "<Lat>"
    const char* endTag;     // "</Lat>"
    bool required;          // sequence: matched plainly and tested; permutation: mandatory
    WriteRule write;
    xmlb::MemberRef value = nullptr;
    xmlb::MemberRef flag = nullptr;      // presence flag, set when the element stands in full form
    const xmlb::ChildOps* child = nullptr;
    const xmlb::ListOps* list = nullptr;
    ReadEntry read = nullptr;            // the reader's entry of the child's or item's class
    bool multiName = false;              // the child takes this row's name
    const char* itemOpenText = nullptr;  // lists: "<Waypoint"
    const char* itemEndTag = nullptr;    // lists: "</Waypoint>"
    bool itemMultiName = false;          // the items take the item name
    int (*readEnum)(xmlBContext*) = nullptr;
    const char* (*enumText)(int) = nullptr;
};

struct Schema {
    const char* className;   // for the Clone warning
    const char* openText;    // own name: "<route"
    const char* endTag;      // "</route>"
    bool multiName;          // takes its names from the caller
    bool permutation;        // children in any order, each at most once
    bool emptyForm;          // "/>" accepted on reading
    std::span<const Row> rows;
    xmlBBase* (*create)();   // the factory's creator of the class
};

// Reads over every attribute at the position, with the blanks after each.
void skipAttributes(xmlBContext* in);

#define SR_EL(n) n, "<" n, "<" n ">", "</" n ">"

template <auto ReadOperation>
std::unique_ptr<xmlBBase> readThrough(xmlBContext* in, const char* endTag, int endTagLength)
{
    return (TheSWRoutingAcceptor.*ReadOperation)(in, endTag, endTagLength);
}
template <auto ReadOperation>
int enumThrough(xmlBContext* in)
{
    return (TheSWRoutingAcceptor.*ReadOperation)(in);
}
template <auto CreateOperation>
xmlBBase* create()
{
    return (TheSWRoutingAcceptor.Factory()->*CreateOperation)().release();
}

struct Names {
    const char* name;
    const char* openText;
    const char* startTag;
    const char* endTag;
};

constexpr WriteRule ruleFor(bool required)
{
    return required ? WriteRule::Always : WriteRule::WhenPresent;
}

template <auto M>
constexpr Row text(Names n, bool required)
{
    return {Kind::Text, n.name, n.openText, n.startTag, n.endTag, required, ruleFor(required), &xmlb::memberRef<M>};
}
template <auto M>
constexpr Row number(Names n, bool required)
{
    return {Kind::Number, n.name, n.openText, n.startTag, n.endTag, required, ruleFor(required), &xmlb::memberRef<M>};
}
template <auto M, auto Flag>
constexpr Row flaggedNumber(Names n, bool required, WriteRule rule)
{
    return {Kind::Number, n.name, n.openText, n.startTag, n.endTag, required, rule, &xmlb::memberRef<M>, &xmlb::memberRef<Flag>};
}
template <auto M>
constexpr Row integer(Names n)
{
    return {Kind::Integer, n.name, n.openText, n.startTag, n.endTag, true, WriteRule::Always, &xmlb::memberRef<M>};
}
template <auto M, auto Reader, auto TextOf>
constexpr Row enumeration(Names n, bool required)
{
    Row r{Kind::Enum, n.name, n.openText, n.startTag, n.endTag, required, ruleFor(required), &xmlb::memberRef<M>};
    r.readEnum = &enumThrough<Reader>;
    r.enumText = TextOf;
    return r;
}
template <auto M>
constexpr Row truth(Names n, bool required)
{
    return {Kind::Truth, n.name, n.openText, n.startTag, n.endTag, required, ruleFor(required), &xmlb::memberRef<M>};
}
template <auto M>
constexpr Row trueFalse(Names n)
{
    return {Kind::TrueFalse, n.name, n.openText, n.startTag, n.endTag, true, WriteRule::Always, &xmlb::memberRef<M>};
}
// A child of a class with its own name (its entry is given no end tag).
template <auto M, auto ReadOperation>
constexpr Row child(Names n, bool required)
{
    Row r{Kind::Child, n.name, n.openText, n.startTag, n.endTag, required, ruleFor(required)};
    r.child = &xmlb::kChildOps<M>;
    r.read = &readThrough<ReadOperation>;
    return r;
}
// A child of a class that stands under several names: read and written under this row's name.
template <auto M, auto ReadOperation>
constexpr Row namedChild(Names n, bool required)
{
    Row r = child<M, ReadOperation>(n, required);
    r.multiName = true;
    return r;
}
template <auto M, auto ReadOperation>
constexpr Row wrappedList(Names wrapper, const char* itemOpenText, const char* itemEndTag, bool itemMultiName = false)
{
    Row r{Kind::WrappedList, wrapper.name, wrapper.openText, wrapper.startTag, wrapper.endTag, false, WriteRule::WhenPresent};
    r.list = &xmlb::kListOps<M>;
    r.read = &readThrough<ReadOperation>;
    r.itemOpenText = itemOpenText;
    r.itemEndTag = itemEndTag;
    r.itemMultiName = itemMultiName;
    return r;
}
template <auto M, auto ReadOperation>
constexpr Row unwrappedList(const char* itemOpenText, const char* itemEndTag)
{
    Row r{Kind::UnwrappedList, itemOpenText + 1, itemOpenText, nullptr, itemEndTag, false, WriteRule::WhenPresent};
    r.list = &xmlb::kListOps<M>;
    r.read = &readThrough<ReadOperation>;
    r.itemOpenText = itemOpenText;
    r.itemEndTag = itemEndTag;
    return r;
}

}  // namespace orveld::SWRouting::engine
