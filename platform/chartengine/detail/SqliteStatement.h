// Statement: a prepared SQLite statement that finalises itself, with the binders and column readers the chart
// database and its manual-update store share.
//
// Thread safety: one statement belongs to the caller that holds the database's lock.
// A kept statement (prepared once and run again) is borrowed: it is reset and unbound when the borrower
// goes, never finalised.
//
// Example:
//   Statement s(db, "SELECT id FROM cells WHERE name = ?");
//   if (s.bind(1, name).step() == SQLITE_ROW) use(s.i64(0));
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace orveld::chartengine::detail {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    struct Borrowed {};
    Statement(Borrowed, sqlite3_stmt* kept) : m_stmt(kept), m_owned(false) {}
    ~Statement()
    {
        if (m_owned) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            // Reset at once: a statement left mid-walk would hold its read snapshot of the file open.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    [[nodiscard]] bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() { return m_stmt; }
    Statement& bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); return *this; }
    Statement& bindOptional(int i, const std::optional<std::int32_t>& v)
    {
        if (v) sqlite3_bind_int64(m_stmt, i, *v);
        else sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    Statement& bind(int i, std::string_view v)
    {
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int i, const std::vector<std::uint8_t>& v)
    {
        sqlite3_bind_blob(m_stmt, i, v.empty() ? "" : static_cast<const void*>(v.data()), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    void reset() { sqlite3_reset(m_stmt); sqlite3_clear_bindings(m_stmt); }
    std::int64_t i64(int c) { return sqlite3_column_int64(m_stmt, c); }
    std::int32_t i32(int c) { return sqlite3_column_int(m_stmt, c); }
    std::optional<std::int32_t> optionalI32(int c)
    {
        if (sqlite3_column_type(m_stmt, c) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int(m_stmt, c);
    }
    std::string text(int c)
    {
        const auto* t = sqlite3_column_text(m_stmt, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, c))) : std::string();
    }
    std::vector<std::uint8_t> blob(int c)
    {
        const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, c));
        return b ? std::vector<std::uint8_t>(b, b + sqlite3_column_bytes(m_stmt, c)) : std::vector<std::uint8_t>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_owned = true;
};

// Statements a connection runs again and again, prepared once and kept by their text until the connection
// closes (finalize() before sqlite3_close). Only code that calls out to nobody while it steps may use them;
// one still in use is not handed out twice (its second user prepares its own). Used under the database's lock.
class KeptStatements {
public:
    KeptStatements() = default;
    KeptStatements(const KeptStatements&) = delete;
    KeptStatements& operator=(const KeptStatements&) = delete;
    ~KeptStatements() { finalize(); }
    // Every kept statement is idle here: none is held across a call out of the database.
    void finalize()
    {
        for (auto& entry : m_entries) sqlite3_finalize(entry.second.stmt);
        m_entries.clear();
    }

private:
    friend class KeptQuery;
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    std::map<std::string, Entry, std::less<>> m_entries;
};

// A connection under its database's lock, with its kept statements.
struct Connection {
    sqlite3* db;
    KeptStatements& kept;
};

// The kept statement of sql while this lives, reset and unbound when it goes.
class KeptQuery {
public:
    KeptQuery(sqlite3* db, KeptStatements& kept, std::string_view sql)
    {
        auto it = kept.m_entries.find(sql);
        if (it == kept.m_entries.end()) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK && st)
                it = kept.m_entries.emplace(std::string(sql), KeptStatements::Entry{st, false}).first;
            else
                sqlite3_finalize(st);
        }
        if (it != kept.m_entries.end() && !it->second.busy) {
            m_entry = &it->second;
            m_entry->busy = true;
            m_statement.emplace(Statement::Borrowed{}, m_entry->stmt);
        } else {
            m_statement.emplace(db, std::string(sql).c_str());   // a failed preparation steps no rows
        }
    }
    KeptQuery(Connection& c, std::string_view sql) : KeptQuery(c.db, c.kept, sql) {}
    ~KeptQuery()
    {
        m_statement.reset();
        if (m_entry) m_entry->busy = false;
    }
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;
    Statement& operator*() { return *m_statement; }
    Statement* operator->() { return &*m_statement; }

private:
    KeptStatements::Entry* m_entry = nullptr;
    std::optional<Statement> m_statement;
};

}  // namespace orveld::chartengine::detail
