/*
 * Holds one category's class list, mode and text in memory and writes them to the chart database.
 * The map m_classes is the working form of the class list, and the bytes in m_stored.classList are
 * refreshed from it only when save() runs. A setter saves at once, unless BeginEdit has opened an
 * edit; then EndEdit(true) does one write for all changes. The library builds the standard
 * categories itself and loads or creates the others through the database.
 */
#include "platform/chartengine/DisplayCategory.h"

namespace orveld::chartengine {

namespace {

// Trailing bytes short of a full record are ignored, and a repeated code keeps its last value.
// With 20 bytes, records are read at 0 and 8; at 16 the test 24 <= 20 fails.
std::map<std::uint32_t, std::int32_t> decodeList(const std::vector<std::uint8_t>& bytes)
{
    std::map<std::uint32_t, std::int32_t> out;
    const com::ByteArray a(bytes);
    for (std::size_t off = 0; off + 8 <= a.size(); off += 8) out[a.uint32At(off)] = a.int32At(off + 4);
    return out;
}

std::vector<std::uint8_t> encodeList(const std::map<std::uint32_t, std::int32_t>& list)
{
    com::ByteArray a;
    for (const auto& [code, value] : list) {
        a.appendInt32(static_cast<std::int32_t>(code));
        a.appendInt32(value);
    }
    return a.bytes();
}

}  // namespace

// The list is decoded from m_stored because the parameter has already been moved from. This relies
// on m_stored being declared before m_classes.
DisplayCategory::DisplayCategory(ChartDatabasePtr db, std::string name, ChartDatabase::StoredCategory stored)
    : m_db(std::move(db)), m_name(std::move(name)), m_stored(std::move(stored)), m_classes(decodeList(m_stored.classList))
{
}

com::HRESULT DisplayCategory::BeginEdit()
{
    if (IsReadOnly()) return com::kReadOnlyCategory;
    if (m_editing) return com::E_UNEXPECTED;
    m_editing = true;
    // Both forms are copied because the setters change them separately: SetModeAndText alters
    // m_stored, SetClassList alters m_classes.
    m_backup = m_stored;
    m_backupClasses = m_classes;
    return com::S_OK;
}

com::HRESULT DisplayCategory::PrepareEdit()
{
    return m_editing ? com::S_OK : com::E_UNEXPECTED;
}

com::HRESULT DisplayCategory::EndEdit(bool commit)
{
    if (!m_editing) return com::E_UNEXPECTED;
    // Cleared before the save, so the edit is closed even when save() returns E_FAIL.
    m_editing = false;
    if (commit) return save();
    m_stored = m_backup;
    m_classes = m_backupClasses;
    return com::S_OK;
}

com::Variant DisplayCategory::GetClassList() const
{
    // Encoded from the map, so changes of an open edit are included.
    return com::Variant::fromBytes(com::ByteArray(encodeList(m_classes)));
}

com::HRESULT DisplayCategory::SetClassList(const com::Variant& list)
{
    if (IsReadOnly()) return com::kReadOnlyCategory;
    const com::ByteArray* a = list.array();
    // A length of 0 passes the check and empties the list, after which every class is drawn.
    if (!a || list.vt() != (com::VT_ARRAY | com::VT_UI1) || a->size() % 8 != 0) return com::E_INVALIDARG;
    m_classes = decodeList(a->bytes());
    return m_editing ? com::S_OK : save();
}

void DisplayCategory::GetModeAndText(std::int32_t& mode, std::string& text) const
{
    mode = m_stored.mode;
    text = m_stored.text;
}

com::HRESULT DisplayCategory::SetModeAndText(std::int32_t mode, std::string_view text)
{
    if (IsReadOnly()) return com::kReadOnlyCategory;
    m_stored.mode = mode;
    m_stored.text = std::string(text);
    return m_editing ? com::S_OK : save();
}

bool DisplayCategory::IsClassDrawn(std::int32_t classCode) const
{
    const auto it = m_classes.find(static_cast<std::uint32_t>(classCode));
    return it == m_classes.end() || it->second != 0;
}

com::HRESULT DisplayCategory::save()
{
    m_stored.classList = encodeList(m_classes);
    return m_db && m_db->SaveCategory(m_name, m_stored) ? com::S_OK : com::E_FAIL;
}

bool DisplayCategoryLibrary::IsStandardName(std::string_view name)
{
    return name == "S52 Base" || name == "S52 Standard" || name == "S52 Other";
}

std::int32_t DisplayCategoryLibrary::Get(std::string_view name, const ChartDatabasePtr& db, com::ComPtr<DisplayCategory>& out)
{
    // Emptied first, so that no earlier category stays in the caller's pointer when the result is
    // -1 or 0.
    out.reset();
    if (!db || !db->IsOpen()) return -1;
    if (name.empty()) return 0;
    if (IsStandardName(name)) {
        ChartDatabase::StoredCategory s;
        s.mode = name == "S52 Base" ? 0 : name == "S52 Standard" ? 1 : 2;
        s.text = std::string(name);
        s.readOnly = true;
        out = com::makeComObject<DisplayCategory>(db, std::string(name), std::move(s));
        return 1;
    }
    auto stored = db->LoadCategory(name);
    if (!stored) {
        stored = ChartDatabase::StoredCategory{};
        // Stored at once, so that the next Get loads it; a refused write gives the same -1 as a
        // closed database.
        if (!db->SaveCategory(name, *stored)) return -1;
    }
    out = com::makeComObject<DisplayCategory>(db, std::string(name), std::move(*stored));
    return 1;
}

com::HRESULT DisplayCategoryLibrary::Delete(std::string_view name, const ChartDatabasePtr& db)
{
    if (!db || !db->IsOpen()) return com::E_INVALIDARG;
    if (IsStandardName(name)) return com::kReadOnlyCategory;
    return db->DeleteCategory(name) ? com::S_OK : com::S_FALSE;
}

}  // namespace orveld::chartengine
