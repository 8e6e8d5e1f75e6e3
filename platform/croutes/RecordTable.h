// RecordTable: the engine's tables (ports, passages, restrictions) as records of variants kept in memory.
// The records belong to a RecordStore that the engine keeps; each opened table is a RecordTable over the
// store with its own filter, order and current record, so a record added or changed through one table
// is seen by every table opened later. The store tells the engine when records changed (Update, Delete).
//
// Thread safety: one thread, as the engine.
//
// Example:
//   auto store = std::make_shared<RecordStore>(3);
//   auto table = std::make_shared<RecordTable>(store);
//   table->AddNew(); table->PutValue(column(0), com::Variant::fromString("1")); table->Update();
#pragma once

#include "platform/croutes/RouteEngine.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orveld::croutes {

struct RecordStore {
    explicit RecordStore(std::size_t columns) : columnCount(columns) {}
    std::size_t columnCount;
    // Each record carries a number that stays with it while records come and go.
    struct Record {
        std::uint64_t key = 0;
        std::vector<com::Variant> values;
    };
    std::vector<Record> records;
    std::uint64_t nextKey = 1;
    // Moves with every record added or deleted; a table brings its view up to date when it changed.
    std::uint64_t generation = 0;
    // Called after Update and Delete.
    std::function<void()> changed;
};

class RecordTable final : public RouteEngineTable {
public:
    explicit RecordTable(std::shared_ptr<RecordStore> store);

    com::HRESULT MoveTo(std::int32_t position) override;
    com::HRESULT Find(std::int32_t start, const com::Variant& column, const com::Variant& value) override;
    com::HRESULT SetFilter(const com::Variant& column, const com::Variant& value) override;
    com::HRESULT Sort(const com::Variant& column, std::int32_t ascending) override;
    com::HRESULT Update() override;
    com::HRESULT AddNew() override;
    com::HRESULT Delete() override;
    com::HRESULT GetValue(const com::Variant& column, com::Variant* out) override;
    com::HRESULT PutValue(const com::Variant& column, const com::Variant& value) override;
    com::HRESULT GetCount(std::int32_t* count) override;
    com::HRESULT GetPosition(std::int32_t* position) override;

private:
    // The column number of a VT_I4 variant inside the store's columns, else -1.
    [[nodiscard]] int columnOf(const com::Variant& column) const;
    // The records the filters let through, in the chosen order (keys); the current one stays current.
    void rebuild();
    [[nodiscard]] RecordStore::Record* current();
    void refresh();   // rebuild() when the store's records changed since the view was made

    std::shared_ptr<RecordStore> m_store;
    std::map<int, std::string> m_filters;   // column -> upper-cased prefix
    int m_sortColumn = -1;
    bool m_ascending = true;
    std::vector<std::uint64_t> m_view;
    std::uint64_t m_generation = 0;
    std::int32_t m_current = -1;            // place in m_view; m_view.size() past the end
};

}  // namespace orveld::croutes
