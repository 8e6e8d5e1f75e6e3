// Display categories: named S-52 display selections kept with a chart database. A category holds a
// class list (object-class code -> display value; 0 hides the class, any other value shows it, a class
// not listed is shown), a mode and a text. The standard categories "S52 Base", "S52 Standard" and
// "S52 Other" are read-only; any other name is created empty on first request and can be edited.
// The class list's exchange form is a byte array of 8-byte records (uint32 code, int32 value).
//
// Thread safety: main thread, or one thread per category object.
//
// Example:
//   DisplayCategoryLibrary lib;
//   com::ComPtr<DisplayCategory> cat;
//   if (lib.Get("Pradu Current 27", db, cat) > 0 && !cat->IsReadOnly()) {
//       cat->BeginEdit(); cat->SetClassList(list); cat->PrepareEdit(); cat->EndEdit(true);
//   }
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

class DisplayCategory : public com::RefCounted {
public:
    DisplayCategory(ChartDatabasePtr db, std::string name, ChartDatabase::StoredCategory stored);

    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] bool IsReadOnly() const { return m_stored.readOnly; }

    // kReadOnlyCategory for a read-only category, E_UNEXPECTED when an edit is already open.
    com::HRESULT BeginEdit();
    // Checks the pending edit: S_OK, or E_UNEXPECTED without an open edit.
    com::HRESULT PrepareEdit();
    // Saves (commit) or drops the pending edit. E_FAIL when the database refuses the write.
    com::HRESULT EndEdit(bool commit);

    // VT_ARRAY|VT_UI1 with the records in ascending code order.
    [[nodiscard]] com::Variant GetClassList() const;
    // E_INVALIDARG unless a byte array whose length is a multiple of 8; kReadOnlyCategory when read-only.
    // Outside an edit the change is saved at once.
    com::HRESULT SetClassList(const com::Variant& list);
    void GetModeAndText(std::int32_t& mode, std::string& text) const;
    com::HRESULT SetModeAndText(std::int32_t mode, std::string_view text);

    // Whether the category lets objects of the class be drawn.
    [[nodiscard]] bool IsClassDrawn(std::int32_t classCode) const;
    [[nodiscard]] const std::map<std::uint32_t, std::int32_t>& Classes() const { return m_classes; }

private:
    com::HRESULT save();

    ChartDatabasePtr m_db;
    std::string m_name;
    ChartDatabase::StoredCategory m_stored;
    std::map<std::uint32_t, std::int32_t> m_classes;
    bool m_editing = false;
    ChartDatabase::StoredCategory m_backup;
    std::map<std::uint32_t, std::int32_t> m_backupClasses;
};

class DisplayCategoryLibrary {
public:
    // Negative: no database or the database is closed; 0: no usable category (empty name); positive:
    // the category (created empty and editable when it did not exist).
    std::int32_t Get(std::string_view name, const ChartDatabasePtr& db, com::ComPtr<DisplayCategory>& out);
    // S_OK deleted, S_FALSE when absent, kReadOnlyCategory for a standard category.
    com::HRESULT Delete(std::string_view name, const ChartDatabasePtr& db);

    [[nodiscard]] static bool IsStandardName(std::string_view name);
};

}  // namespace orveld::chartengine
