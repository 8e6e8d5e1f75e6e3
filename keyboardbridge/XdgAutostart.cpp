/*
 * Starts the program at log-in by keeping a desktop entry in the user's autostart folder. add
 * writes the entry, registered reads it back from disk and remove deletes it, so the file itself
 * is the only record of the state. add and remove clear m_lastError first and fill it when they
 * fail.
 */
#include "keyboardbridge/XdgAutostart.h"

#include "platform/os/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace orveld::lumvar {

namespace {

std::filesystem::path userAutostartFolder() {
    // A relative XDG_CONFIG_HOME is ignored. The home folder then comes from HOME if absolute,
    // else from the password database, else it is "/".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : "/";
    }
    return std::filesystem::path(home) / ".config" / "autostart";
}

// Desktop-entry Exec quoting: an argument with a reserved character is put in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash; '%' is doubled (field codes); the value's own
// escaping then doubles every backslash.
std::string quoteExecArgument(const std::string& argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted as well, since it would otherwise vanish from the line.
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    if (quote) out += '"';
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    // The second pass covers the value's own escaping: /a$b is first "/a\$b" in quotes and ends as
    // "/a\\$b" in the file. A single backslash in the path ends as four.
    std::string escaped;
    for (char c : out) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string DesktopExecLine(const std::string& programPath, const std::string& arguments) {
    std::string line = quoteExecArgument(programPath);
    // arguments are appended as they are; the caller must quote them where needed.
    if (!arguments.empty()) line += " " + arguments;
    return line;
}

XdgAutostart::XdgAutostart(std::filesystem::path folder)
    : m_folder(folder.empty() ? userAutostartFolder() : std::move(folder)) {}

bool XdgAutostart::registered() const {
    std::string text;
    if (!os::readWholeFile(file(), text)) return false;
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // Only the first Exec line inside the [Desktop Entry] group decides. Position 5 is just
        // after "Exec=", so a value that is empty or all spaces counts as not registered.
        if (inEntry && line.rfind("Exec=", 0) == 0) return line.find_first_not_of(' ', 5) != std::string::npos;
    }
    return false;
}

bool XdgAutostart::add(const std::string& programPath, const std::string& arguments) {
    m_lastError.clear();
    // A line break would end the Exec value early and turn the rest of the path into a line of its
    // own in the entry.
    if (programPath.find_first_of("\n\r") != std::string::npos) {
        m_lastError = "a program path with a line break cannot be started at log-in";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec) {
        m_lastError = "cannot create " + m_folder.string() + ": " + ec.message();
        return false;
    }
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Lumvar\n"
                              "Comment=Furuno Keyboard Interface\n"
                              "Exec=" + DesktopExecLine(programPath, arguments) + "\n"
                              "Terminal=false\n";
    return os::writeFileAtomically(file(), entry, &m_lastError);
}

bool XdgAutostart::remove() {
    m_lastError.clear();
    std::error_code ec;
    // Removing a file that does not exist sets no error, so remove succeeds when nothing was
    // registered.
    std::filesystem::remove(file(), ec);
    if (ec) m_lastError = "cannot remove " + file().string() + ": " + ec.message();
    return !ec;
}

}  // namespace orveld::lumvar
