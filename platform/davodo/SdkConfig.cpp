/*
 * Loads the SDK settings from Davodo/sdk.ini under the program folder into a key-to-text map and
 * shares the parsed object through one mutex-guarded cache. SDKGetConfig fills the cache on first
 * use and again when the program folder changes; a null result means there is no configuration.
 * SdkConfigString looks up single texts through it.
 */
#include "platform/davodo/SdkConfig.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/os/Paths.h"

namespace orveld::sdk {

namespace {
std::string trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

bool isPathKey(std::string_view key)
{
    // The portrayal root lies below the SDK's root folder and stays relative to it.
    return key.starts_with("tools/") || (key.size() >= 10 && key.ends_with("/root_path") && key != "portrayal/root_path");
}

// The lock guards all the other fields. With loaded set and config null, the file was looked for
// in that folder and could not be opened.
struct ConfigCache {
    std::mutex lock;
    SdkConfigOpener opener;
    std::filesystem::path folder;   // program folder the cached file belongs to
    std::shared_ptr<ISDKConfiguration> config;
    bool loaded = false;
};

ConfigCache& cache()
{
    static ConfigCache c;
    return c;
}
}  // namespace

IniSdkConfiguration::IniSdkConfiguration(std::string_view text, std::filesystem::path programFolder)
{
    // Defaults go in first so that entries from the file overwrite them; an empty value in the
    // file does so too and stays empty.
    m_values.emplace("geodatabase/root_path", "Charts/geodatabase");
    m_values.emplace("enc_storage/root_path", "Charts/enc_storage");
    bool inConfig = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (raw.size() > 4096) continue;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // Any other section header, including "[ config ]" with inner blanks, switches reading
            // off until the next exact match.
            inConfig = line == "[config]";
            continue;
        }
        // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
        const auto eq = line.find('=');
        if (!inConfig || eq == std::string::npos) continue;
        std::string key = trim(std::string_view(line).substr(0, eq));
        std::string value = trim(std::string_view(line).substr(eq + 1));
        if (key.empty()) continue;
        m_values[std::move(key)] = std::move(value);
    }
    // Runs after the whole file is read, so the defaults are resolved as well: with program folder
    // /opt/app, "Charts/geodatabase" becomes "/opt/app/Charts/geodatabase".
    for (auto& [key, value] : m_values) {
        if (!isPathKey(key) || value.empty()) continue;
        std::filesystem::path p(value);
        if (p.is_relative()) value = (programFolder / p).lexically_normal().string();
    }
}

SDKResult IniSdkConfiguration::GetValue(std::string_view key, SDKAny& out)
{
    const auto it = m_values.find(key);
    if (it == m_values.end()) return kSdkNotFound;
    out = SDKAny::fromString(it->second);
    return kSdkOk;
}

std::shared_ptr<ISDKConfiguration> SDKGetConfig(const char* path)
{
    ConfigCache& c = cache();
    std::lock_guard guard(c.lock);
    // The opener runs with the lock held, so it must not call SDKGetConfig itself: the mutex is
    // not recursive.
    if (c.opener) return c.opener(path);
    if (path) return nullptr;
    const std::filesystem::path folder = os::programFolder();
    if (c.loaded && c.folder == folder) return c.config;
    // Set before the file is opened, so a missing file is remembered too and not looked for again
    // in this folder.
    c.loaded = true;
    c.folder = folder;
    c.config.reset();
    std::ifstream in(folder / "Davodo" / "sdk.ini", std::ios::binary);
    if (!in) return nullptr;
    std::string text;
    text.resize(64 * 1024);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks the buffer to the bytes read; anything past 64 KiB is ignored.
    text.resize(static_cast<std::size_t>(in.gcount()));
    c.config = std::make_shared<IniSdkConfiguration>(text, folder);
    return c.config;
}

void setSdkConfigOpenerForTesting(SdkConfigOpener opener)
{
    ConfigCache& c = cache();
    std::lock_guard guard(c.lock);
    c.opener = std::move(opener);
    // Forces a fresh read once no opener is set; callers still holding the old configuration keep
    // it alive through their shared pointer.
    c.loaded = false;
    c.config.reset();
}

void resetSdkConfigForTesting() { setSdkConfigOpenerForTesting(nullptr); }

std::string SdkConfigString(std::string_view key)
{
    const auto config = SDKGetConfig(nullptr);
    SDKAny value;
    // Every failure gives an empty string, the same answer as a key whose value is empty.
    if (!config || config->GetValue(key, value) != kSdkOk || value.type != kAnyString || !value.text) return {};
    return *value.text;
}

}  // namespace orveld::sdk
