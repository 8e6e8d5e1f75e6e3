// Type-erased access to the members of generated element classes, for the table-driven readers, writers
// and cloners of the bindings. A schema row names a member by a pointer-to-member template argument; the
// helpers below turn it into plain function pointers that work on any xmlBBase, so one engine serves
// every class of a binding.
//
//     constexpr xmlb::ChildOps kCoverage = xmlb::childOps<&Weather_File_Info::Coverage>();
#pragma once

#include "chartprogram/xmlbinding/xmlBBase.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

// A list member of an element: absent until the first element is added, then the elements in order.
template <class T>
using xmlBList = std::optional<std::vector<std::unique_ptr<T>>>;

namespace xmlb {

template <auto Member>
struct MemberOf;
template <class C, class T, T C::*Member>
struct MemberOf<Member> {
    using Class = C;
    using Type = T;
};

template <class T>
struct Pointee;
template <class T>
struct Pointee<std::unique_ptr<T>> {
    using Type = T;
};
template <class T>
struct Pointee<std::optional<std::vector<std::unique_ptr<T>>>> {
    using Type = T;
};

// The address of a scalar or text member of an element, for the engines to read and write by kind.
using MemberRef = void* (*)(xmlBBase&);

template <auto Member>
void* memberRef(xmlBBase& element)
{
    using C = typename MemberOf<Member>::Class;
    return &(static_cast<C&>(element).*Member);
}

template <class T>
T& member(MemberRef ref, xmlBBase& element)
{
    return *static_cast<T*>(ref(element));
}
template <class T>
const T& member(MemberRef ref, const xmlBBase& element)
{
    return *static_cast<const T*>(ref(const_cast<xmlBBase&>(element)));
}

// A single child member (std::unique_ptr<Child>).
struct ChildOps {
    xmlBBase* (*get)(const xmlBBase&);
    // Replaces the child (the old one is destroyed); does not adopt.
    void (*set)(xmlBBase&, std::unique_ptr<xmlBBase>);
};

template <auto Member>
constexpr ChildOps childOps()
{
    using C = typename MemberOf<Member>::Class;
    using Child = typename Pointee<typename MemberOf<Member>::Type>::Type;
    return ChildOps{
        [](const xmlBBase& e) -> xmlBBase* { return (static_cast<const C&>(e).*Member).get(); },
        [](xmlBBase& e, std::unique_ptr<xmlBBase> c) {
            (static_cast<C&>(e).*Member).reset(static_cast<Child*>(c.release()));
        },
    };
}

template <auto Member>
inline constexpr ChildOps kChildOps = childOps<Member>();

// A list member (xmlBList<Item>).
struct ListOps {
    bool (*exists)(const xmlBBase&);
    std::size_t (*count)(const xmlBBase&);
    xmlBBase* (*at)(const xmlBBase&, std::size_t);
    // Makes the list on first use, appends and adopts.
    void (*add)(xmlBBase&, std::unique_ptr<xmlBBase>);
};

template <auto Member>
constexpr ListOps listOps()
{
    using C = typename MemberOf<Member>::Class;
    using Item = typename Pointee<typename MemberOf<Member>::Type>::Type;
    return ListOps{
        [](const xmlBBase& e) { return (static_cast<const C&>(e).*Member).has_value(); },
        [](const xmlBBase& e) -> std::size_t {
            const auto& list = static_cast<const C&>(e).*Member;
            return list ? list->size() : 0;
        },
        [](const xmlBBase& e, std::size_t i) -> xmlBBase* { return (*(static_cast<const C&>(e).*Member))[i].get(); },
        [](xmlBBase& e, std::unique_ptr<xmlBBase> item) {
            if (!item) return;
            auto& list = static_cast<C&>(e).*Member;
            if (!list) list.emplace();
            xmlBBase* raw = item.get();
            list->push_back(std::unique_ptr<Item>(static_cast<Item*>(item.release())));
            e.AdoptChild(raw);
        },
    };
}

template <auto Member>
inline constexpr ListOps kListOps = listOps<Member>();

// Typed helpers for the accessors of the generated classes.
template <class T>
std::size_t listCount(const xmlBList<T>& list)
{
    return list ? list->size() : 0;
}
template <class T>
T* listAt(const xmlBList<T>& list, std::size_t i)
{
    return list && i < list->size() ? (*list)[i].get() : nullptr;
}
template <class T>
void listAdd(xmlBBase& owner, xmlBList<T>& list, std::unique_ptr<T> item)
{
    if (!item) return;
    if (!list) list.emplace();
    T* raw = item.get();
    list->push_back(std::move(item));
    owner.AdoptChild(raw);
}

}  // namespace xmlb
}  // namespace orveld
