/*
 * Finds the installed language files, fetches numbered message texts from the selected one and
 * shows them in a message box. ShowLanguageMessage ties the parts together: the language host
 * names the selection, languageMessageFile turns it into a path, and the text is read from there.
 * A fatal message also raises an atomic flag that the rest of the program can poll.
 */
#include "chartprogram/startup/LanguageFiles.h"

#include <cstdio>

#include "chartprogram/common/LanguageMessageHost.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Power.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace orveld {

namespace {

std::atomic<bool> g_fatalStop{false};

// The cast to unsigned char is required, because tolower is undefined for negative char values
// such as accented letters can have.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::vector<std::string> FindLanguageFiles(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    std::error_code ec;
    // The error-code overloads keep this from throwing: a missing folder gives an empty list, and
    // an error on the way keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A separate error code is used so that one unreadable entry is skipped without ending the
        // loop.
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || lowerCase(name.substr(name.size() - 4)) != ".lng") continue;
        entries.push_back(name.substr(0, name.size() - 4));
    }
    // Names that differ only in case are ordered by their exact text, which keeps their order
    // independent of the directory order.
    std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowerCase(a);
        const std::string lb = lowerCase(b);
        return la != lb ? la < lb : a < b;
    });
    return entries;
}

int ValidLanguageIndex(int index, int count) { return (index < 0 || index >= count) ? 0 : index; }

std::filesystem::path languageMessageFile() {
    int index = -1;
    std::string entry;
    const bool selected = languageMessageHost().selectedLanguage(index, entry);
    // An entry naming a path would reach outside the program folder: fall back to english.lng.
    const bool plainName = entry.find_first_of("/\\") == std::string::npos && entry != ".." && !entry.empty();
    if (!selected || index <= 0 || !plainName) return os::mapPath("english.lng");
    return os::mapPath(entry + ".lng");
}

std::string LanguageMessageText(const os::IniFile& languageFile, std::string_view section, int number) {
    const std::string key = std::to_string(number);
    return languageFile.readString(section, key, "Error:" + key);
}

std::string LanguageMessageText(const std::filesystem::path& file, std::string_view section, int number) {
    const os::IniFile ini(file);
    return LanguageMessageText(ini, section, number);
}

void ShowLanguageMessage(std::string_view section, int number, int flags, std::string_view detail) {
    LanguageMessageHost& host = languageMessageHost();
    std::string text = LanguageMessageText(languageMessageFile(), section, number);
    if (!detail.empty()) {
        text += '\n';
        text += detail;
        // Only messages with a detail are also written to stderr.
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(section.size()), section.data(), text.c_str());
    }
    host.destroySplash();
    host.movePointerForMessage();
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = std::string(section);
    request.icon = flags == kMessageFatal ? os::MessageIcon::Error
                   : flags == kMessageWarning ? os::MessageIcon::Warning
                                              : os::MessageIcon::None;
    request.buttons = os::MessageButtons::Ok;
    if (flags == kMessageFatal) {
        // Timers stop and the flag is set before the box opens, so code that runs while it is
        // showing already sees FatalStop.
        host.stopAllTimers();
        SetFatalStop();
        request.systemModal = true;
        os::showMessageBox(request);
        // A fatal error ends this program only; the bridge computer stays on.
        os::setShutdownEnabled(false);
        host.exitAfterFatalMessage();
        return;
    }
    os::showMessageBox(request);
}

bool FatalStop() { return g_fatalStop.load(); }
void SetFatalStop() { g_fatalStop.store(true); }
void resetFatalStopForTesting() { g_fatalStop.store(false); }

}  // namespace orveld
