// The aggregate reflection behind HookSet: a set's members are counted by brace initialisation (the most
// initialisers T{any, any, ...} accepts, less the HookSet base), destructured with structured bindings
// (detail::WithMembers) and named from the compiler's signature of a template taking a member's address
// (GCC and Clang both print the member's name there). Include it only in the .cpp that owns a set and write
// ORVELD_HOOK_SET_REFLECTION(TheHooks) there at namespace scope.
//
// A member that is a std::function is empty or not; a member that is itself an aggregate class is walked
// (its name becomes part of the dotted name); every other member is left alone.
//
// Thread safety: pure functions of the set they are given.
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/detail/AggregateMembers.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace orveld::detail {

// Converts to any member type, so that T{AnyMember{}...} tells how many initialisers T takes.
struct AnyMember {
    template <class T>
    operator T() const;   // never defined: used in unevaluated checks only
};

template <class T, class... A>
constexpr std::size_t InitializerCount() {
    if constexpr (sizeof...(A) <= kMaxAggregateMembers && requires { T{A{}..., AnyMember{}}; })
        return InitializerCount<T, A..., AnyMember>();
    else
        return sizeof...(A);
}

template <class T>
inline constexpr std::size_t MemberCount = InitializerCount<T>() - (std::is_base_of_v<HookSet<T>, T> ? 1 : 0);

template <class T>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

template <class T>
inline constexpr bool IsWalkedAggregate =
    std::is_class_v<T> && std::is_aggregate_v<T> && !IsStdFunction<T>::value && !std::is_array_v<T>;

// Never defined: only member addresses of it are taken, in constant evaluation.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wundefined-var-template"
#endif
template <class T>
extern T kReflectedObject;

template <class T>
struct MemberAddress {
    const T* address;
};
template <class T>
MemberAddress(const T*) -> MemberAddress<T>;

template <auto Address>
consteval std::string_view SignatureOf() {
    return __PRETTY_FUNCTION__;
}

// The member's name in SignatureOf's text: GCC "... (& kReflectedObject<T>.T::Name))}" and Clang
// "[Address = {&kReflectedObject.Name}]".
consteval std::string_view MemberNameIn(std::string_view signature) {
    const std::size_t object = signature.find("kReflectedObject");
    if (object == std::string_view::npos) return "?";
    const std::size_t end = signature.find_first_of(")}", object);
    const std::string_view path = signature.substr(object, end - object);
    const std::size_t last = path.find_last_of(".:");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

template <class T, std::size_t I>
consteval auto MemberAddressOf() {
    return WithMembers<MemberCount<T>>(kReflectedObject<T>,
                                       [](auto&... m) { return std::get<I>(std::tuple{MemberAddress{&m}...}); });
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

template <class T, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> MemberNames(std::index_sequence<I...>) {
    return {MemberNameIn(SignatureOf<MemberAddressOf<T, I>()>())...};
}

// "orveld::SupervisionHooks" -> "SupervisionHooks".
template <class T>
consteval std::string_view TypeNameOf() {
    const std::string_view s = __PRETTY_FUNCTION__;
    std::size_t begin = s.find("T = ");
    if (begin == std::string_view::npos) return "?";
    begin += 4;
    const std::size_t end = s.find_first_of(";]", begin);
    std::string_view name = s.substr(begin, end - begin);
    const std::size_t scope = name.rfind("::");
    return scope == std::string_view::npos ? name : name.substr(scope + 2);
}

template <class T>
void CollectEmptyHooks(const T& set, const std::string& prefix, std::vector<std::string>& out) {
    constexpr std::size_t count = MemberCount<T>;
    static constexpr auto names = MemberNames<T>(std::make_index_sequence<count>{});
    std::size_t index = 0;
    const auto visit = [&](const auto& member) {
        using M = std::remove_cvref_t<decltype(member)>;
        const std::string name = prefix + "." + std::string(names[index++]);
        if constexpr (IsStdFunction<M>::value) {
            if (!member) out.push_back(name);
        } else if constexpr (IsWalkedAggregate<M>) {
            CollectEmptyHooks(member, name, out);
        }
    };
    WithMembers<count>(set, [&](const auto&... members) { (visit(members), ...); });
}

}  // namespace orveld::detail

template <class T>
void orveld::ListEmptyHooks(const void* set, std::vector<std::string>& out) {
    detail::CollectEmptyHooks(*static_cast<const T*>(set), std::string(detail::TypeNameOf<T>()), out);
}

// The lister of one hook set, instantiated once, at namespace scope in the .cpp of the class that owns the set.
#define ORVELD_HOOK_SET_REFLECTION(T) template void orveld::ListEmptyHooks<T>(const void*, std::vector<std::string>&);
