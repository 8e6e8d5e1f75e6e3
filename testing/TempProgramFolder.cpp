/*
 * Gives a test a program folder of its own for the object's lifetime. The constructor creates and
 * sets it, and the destructor puts back the one set before, so nested objects must end in reverse
 * order.
 */
#include "testing/TempProgramFolder.h"

#include "platform/os/Paths.h"
#include "testing/TestData.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#ifndef ORVELD_TESTDATA_DEFAULT
#define ORVELD_TESTDATA_DEFAULT ""
#endif

namespace orveld::testing {

std::filesystem::path testDataFolder() {
    // A variable set to an empty text counts as unset.
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DEFAULT;
}

TempProgramFolder::TempProgramFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "orveld-test-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so templ holds the real name only after this
    // call.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_path = templ;
    m_previous = os::programFolder();
    os::setProgramFolder(m_path);
}

TempProgramFolder::~TempProgramFolder() {
    // Restored first, so the setting does not point to a deleted folder.
    os::setProgramFolder(m_previous);
    std::error_code ec;
    // With ec, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

void TempProgramFolder::writeFile(std::string_view relative, std::string_view bytes) const {
    // A leading slash in relative would make operator/ drop m_path.
    const auto p = m_path / std::filesystem::path(std::string(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempProgramFolder::readFile(std::string_view relative) const {
    // A missing file reads as an empty string; exists() tells the two apart.
    std::ifstream in(m_path / std::filesystem::path(std::string(relative)), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempProgramFolder::exists(std::string_view relative) const {
    return std::filesystem::exists(m_path / std::filesystem::path(std::string(relative)));
}

}  // namespace orveld::testing
