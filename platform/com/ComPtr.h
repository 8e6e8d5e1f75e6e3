// Reference counting for engine objects that several owners hold (a database held by the manager and
// by every view): RefCounted is the base with an atomic count, ComPtr<T> the owning pointer that adds a
// reference on copy and releases it on destruction. An object starts with a count of 0; the first
// ComPtr takes it to 1.
//
// Thread safety: AddRef/Release are atomic; the object itself guards its own state.
//
// Example:
//   orveld::com::ComPtr<ChartDatabase> db = orveld::com::makeComObject<ChartDatabase>(folder);
//   auto other = db;   // two references
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace orveld::com {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    std::uint32_t AddRef() const { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::uint32_t Release() const
    {
        const std::uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    [[nodiscard]] std::uint32_t refCount() const { return m_refs.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<std::uint32_t> m_refs{0};
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& o) : m_p(o.get()) { if (m_p) m_p->AddRef(); }
    ~ComPtr() { if (m_p) m_p->Release(); }
    ComPtr& operator=(ComPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    [[nodiscard]] T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { ComPtr().swap(*this); }
    void swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }
    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};

template <class T, class... Args>
[[nodiscard]] ComPtr<T> makeComObject(Args&&... args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace orveld::com
