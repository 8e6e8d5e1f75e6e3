// The linked lists of the manual-update entries: TGDLink / TGDList (doubly linked: first, last, count) and
// TGSLink / TGList (singly linked). Members derive from the link of their own type; a list owns its members
// (appended at the end, deleted when the list is cleared or destroyed).
//
// Thread safety: none.
//
// Example:
//   struct Item : TGDLink<Item> { int v = 0; };
//   TGDList<Item, 0> list;
//   list.Append(new Item);
//   for (Item* i = list.First(); i; i = i->Next()) use(i->v);
#pragma once

#include <cstdint>

namespace orveld::catalogue {

template <class T>
class TGDLink {
public:
    [[nodiscard]] T* Next() const { return m_next; }
    [[nodiscard]] T* Prev() const { return m_prev; }

private:
    template <class U, int N>
    friend class TGDList;
    T* m_next = nullptr;
    T* m_prev = nullptr;
};

template <class T, int N>
class TGDList {
public:
    TGDList() = default;
    ~TGDList() { Clear(); }
    TGDList(const TGDList&) = delete;
    TGDList& operator=(const TGDList&) = delete;

    [[nodiscard]] T* First() const { return m_first; }
    [[nodiscard]] T* Last() const { return m_last; }
    [[nodiscard]] std::uint32_t Count() const { return m_count; }
    [[nodiscard]] bool Empty() const { return m_count == 0; }

    void Append(T* item)
    {
        if (!item) return;
        TGDLink<T>* link = item;
        link->m_prev = m_last;
        link->m_next = nullptr;
        if (m_last) static_cast<TGDLink<T>*>(m_last)->m_next = item;
        else m_first = item;
        m_last = item;
        ++m_count;
    }
    // Takes the item out without deleting it.
    void Remove(T* item)
    {
        if (!item) return;
        TGDLink<T>* link = item;
        if (link->m_prev) static_cast<TGDLink<T>*>(link->m_prev)->m_next = link->m_next;
        else m_first = link->m_next;
        if (link->m_next) static_cast<TGDLink<T>*>(link->m_next)->m_prev = link->m_prev;
        else m_last = link->m_prev;
        link->m_next = link->m_prev = nullptr;
        --m_count;
    }
    void Clear()
    {
        while (T* item = m_first) {
            Remove(item);
            delete item;
        }
    }

private:
    T* m_first = nullptr;
    T* m_last = nullptr;
    std::uint32_t m_count = 0;
};

template <class T>
class TGSLink {
public:
    [[nodiscard]] T* Next() const { return m_next; }

private:
    template <class U, int N>
    friend class TGList;
    T* m_next = nullptr;
};

template <class T, int N>
class TGList {
public:
    TGList() = default;
    ~TGList() { Clear(); }
    TGList(const TGList&) = delete;
    TGList& operator=(const TGList&) = delete;

    [[nodiscard]] T* First() const { return m_first; }
    [[nodiscard]] T* Last() const { return m_last; }
    [[nodiscard]] std::uint32_t Count() const { return m_count; }

    void Append(T* item)
    {
        if (!item) return;
        static_cast<TGSLink<T>*>(item)->m_next = nullptr;
        if (m_last) static_cast<TGSLink<T>*>(m_last)->m_next = item;
        else m_first = item;
        m_last = item;
        ++m_count;
    }
    // Puts the item at the front (the last member changes only when the list was empty).
    void Prepend(T* item)
    {
        if (!item) return;
        static_cast<TGSLink<T>*>(item)->m_next = m_first;
        m_first = item;
        if (!m_last) m_last = item;
        ++m_count;
    }
    void Clear()
    {
        while (T* item = m_first) {
            m_first = static_cast<TGSLink<T>*>(item)->m_next;
            delete item;
        }
        m_last = nullptr;
        m_count = 0;
    }

private:
    T* m_first = nullptr;
    T* m_last = nullptr;
    std::uint32_t m_count = 0;
};

}  // namespace orveld::catalogue
