/*
 * Keeps a tree of keys with string and 32-bit values in a text file in the .reg style, one root
 * per object. Loading parses the file into a map ordered by case-folded path, and lookups work on
 * that image. Each change copies the map, edits it and writes the whole file at once; if the write
 * fails, the copy is put back, so memory and disk stay in step. Public methods take the mutex,
 * while the Impl methods expect it to be held already.
 */
#include "platform/os/Registry.h"

#include "platform/os/detail/AsciiCase.h"

#include "platform/os/Paths.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>

namespace orveld::os {

namespace {

using detail::foldAscii;
using detail::equalNoCase;
using detail::folded;

constexpr std::size_t kMaxReportedErrors = 5;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "SOFTWARE\\C-Map\\\\CM93v3\\" -> components {"SOFTWARE", "C-Map", "CM93v3"}, joined again with one "\".
std::string normalisedPath(std::string_view key) {
    std::string out;
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find('\\', pos);
        if (end == std::string_view::npos) end = key.size();
        const std::string_view part = trim(key.substr(pos, end - pos));
        // Empty parts are dropped, so leading, trailing and doubled backslashes make no
        // difference, and a path of nothing but backslashes becomes "", which stands for the root.
        if (!part.empty()) {
            if (!out.empty()) out += '\\';
            out += part;
        }
        pos = end + 1;
    }
    return out;
}

const char* rootName(Registry::Root root) {
    return root == Registry::Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Quoted text of a .reg line starting at s[pos] == '"'; escapes \\ \" \r \n. Returns false when
// the closing quote is missing.
bool readQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    // Steps over the opening quote. On success pos ends just past the closing quote, where parse()
    // goes on reading the line.
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"') return true;
        if (c == '\\' && pos < s.size()) {
            c = s[pos++];
            if (c == 'n') c = '\n';
            else if (c == 'r') c = '\r';
        }
        out += c;
    }
    return false;
}

// Inverse of readQuoted(). Line breaks have to be written as escapes because parse() splits the
// file at line feeds before it looks at quotes. The text a"b is written as "a\"b".
std::string quotedText(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "\"";
}

}  // namespace

// The methods in here do not lock. The mutex is not recursive, so they must not call the public
// methods of Registry.
struct Registry::Impl {
    struct Value {
        std::string name;
        bool isDword = false;
        std::string text;
        std::uint32_t dword = 0;
    };
    struct Key {
        std::string path;                  // spelling of the first appearance
        std::vector<Value> values;
        std::vector<std::string> unknown;  // lines not understood, kept so a save loses nothing
    };

    mutable std::mutex mutex;
    std::filesystem::path file;                 // guarded by mutex
    Root root;
    std::vector<std::string> preamble;          // guarded by mutex; lines before the first key
    // The sorted order matters: all keys below a path stand next to each other, which keyExists()
    // and subKeys() use to find them with lower_bound().
    std::map<std::string, Key> keys;            // guarded by mutex; by folded path
    // Set when the file exists but could not be read. It blocks every save until a load succeeds
    // or finds no file; lines that fail to parse do not set it.
    bool loadFailed = false;                    // guarded by mutex
    std::vector<std::string> errors;            // guarded by mutex
    std::size_t errorCount = 0;                 // guarded by mutex

    // Keeps the first five texts but counts every error. After seven errors lastError() gives five
    // texts and "and 2 more".
    void addError(std::string text) {
        if (errors.size() < kMaxReportedErrors) errors.push_back(std::move(text));
        ++errorCount;
    }

    // Starts from an empty image each time. A missing file is an empty registry and no error, so
    // the first write creates it; a file that exists but cannot be read is marked, so that a save
    // does not overwrite it.
    void load() {
        preamble.clear();
        keys.clear();
        errors.clear();
        errorCount = 0;
        loadFailed = false;
        std::error_code ec;
        if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return;
        std::string text;
        if (!readWholeFile(file, text)) {
            loadFailed = true;
            addError("cannot read " + file.string());
            return;
        }
        parse(text);
    }

    // Works line by line: a key line selects the current key, and a value line adds to it. A
    // faulty line is reported and set aside, and parsing goes on with the next one.
    void parse(std::string_view text) {
        const std::string prefix = std::string(rootName(root)) + "\\";
        // Where a line that cannot be used is stored: the preamble until the first key of this
        // root, then that key's own list. Both this and current point into the map, whose nodes
        // stay put when further keys are added.
        std::vector<std::string>* unknown = &preamble;
        Key* current = nullptr;
        std::size_t lineNo = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view raw = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            const std::string_view line = trim(raw);
            if (line.empty() || line.front() == ';') continue;
            if (lineNo == 1 && (line == "Windows Registry Editor Version 5.00" || line == "REGEDIT4")) continue;
            auto bad = [&](const char* why) {
                addError(file.string() + " line " + std::to_string(lineNo) + ": " + why);
                unknown->push_back(std::string(raw));
            };
            if (line.front() == '[') {
                if (line.back() != ']') {
                    bad("unterminated key");
                    continue;
                }
                const std::string_view full = line.substr(1, line.size() - 2);
                if (full.size() < prefix.size() || !equalNoCase(full.substr(0, prefix.size()), prefix)) {
                    // Another root: kept with its values but never read.
                    bad("key outside this root");
                    current = nullptr;
                    continue;
                }
                const std::string path = normalisedPath(full.substr(prefix.size()));
                // A key that appears twice, or in another letter case, is merged into its first
                // appearance and keeps that spelling.
                auto [it, inserted] = keys.try_emplace(folded(path), Key{path, {}, {}});
                current = &it->second;
                unknown = &current->unknown;
                continue;
            }
            if (!current) {
                bad("value outside a key");
                continue;
            }
            Value v;
            std::size_t p = 0;
            if (line.front() == '@') {
                // "@" is the key's default value, held under an empty name; text() writes an empty
                // name back as "@".
                p = 1;
            } else if (line.front() != '"' || !readQuoted(line, p, v.name)) {
                bad("not a value");
                continue;
            }
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
            if (p >= line.size() || line[p] != '=') {
                bad("no '=' after the value name");
                continue;
            }
            ++p;
            const std::string_view rest = trim(line.substr(p));
            if (!rest.empty() && rest.front() == '"') {
                // Position of the opening quote counted from the start of the line, since
                // readQuoted() works on the whole line and trim() may have skipped blanks.
                std::size_t q = p + (rest.data() - (line.data() + p));
                if (!readQuoted(line, q, v.text) || !trim(line.substr(q)).empty()) {
                    bad("broken string value");
                    continue;
                }
            } else if (rest.size() > 6 && equalNoCase(rest.substr(0, 6), "dword:")) {
                const std::string_view hex = rest.substr(6);
                auto [e, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v.dword, 16);
                // All digits must be used and there may be at most eight: "dword:0000001f" gives
                // 31, while "dword:0x1f" stops at the x and is refused.
                if (ec != std::errc() || e != hex.data() + hex.size() || hex.size() > 8) {
                    bad("broken dword value");
                    continue;
                }
                v.isDword = true;
            } else {
                bad("value type not supported");
                continue;
            }
            // The last of two equal names wins, as an import of the file would have it.
            bool replaced = false;
            // Overwrites in place, so the value keeps its position but takes the later spelling of
            // the name.
            for (auto& old : current->values)
                if (equalNoCase(old.name, v.name)) old = v, replaced = true;
            if (!replaced) current->values.push_back(std::move(v));
        }
    }

    // Builds the whole file: the preamble, then the keys in the order of their folded paths, each
    // with its values first and its unused lines after them. Lines end in CR LF, which parse()
    // strips again.
    std::string text() const {
        std::string out;
        for (const auto& l : preamble) out += l + "\r\n";
        for (const auto& [folded, key] : keys) {
            if (!out.empty()) out += "\r\n";
            out += "[" + std::string(rootName(root)) + "\\" + key.path + "]\r\n";
            for (const auto& v : key.values) {
                out += v.name.empty() ? std::string("@") : quotedText(v.name);
                if (v.isDword) {
                    char buf[16];
                    // "dword:" and eight digits make 14 characters, 15 with the terminating zero,
                    // so the buffer of 16 is enough.
                    std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                    out += std::string("=") + buf + "\r\n";
                } else {
                    out += "=" + quotedText(v.text) + "\r\n";
                }
            }
            for (const auto& l : key.unknown) out += l + "\r\n";
        }
        return out;
    }

    // The pointer returned leads into the map: use it only while the mutex is held and before the
    // keys change.
    const Value* find(std::string_view key, std::string_view name) const {
        auto it = keys.find(folded(normalisedPath(key)));
        if (it == keys.end()) return nullptr;
        for (const auto& v : it->second.values)
            if (equalNoCase(v.name, name)) return &v;
        return nullptr;
    }

    // Expects the changed image in keys and the state before the change in the argument. On
    // failure the old state is put back, which invalidates any reference or iterator into keys
    // that the caller still holds.
    bool save(const std::map<std::string, Key>& before) {
        if (loadFailed) {
            keys = before;
            addError("not saved: " + file.string() + " could not be read, saving would lose its contents");
            return false;
        }
        std::string error;
        if (!writeFileAtomically(file, text(), &error)) {
            keys = before;   // the image stays what the file holds
            addError(error);
            return false;
        }
        return true;
    }

    // Finds the key or adds an empty one; the spelling given counts only when it is added. Callers
    // have ruled out an empty path before.
    Key& keyFor(std::string_view key) {
        const std::string path = normalisedPath(key);
        return keys.try_emplace(folded(path), Key{path, {}, {}}).first->second;
    }
};

Registry::Registry(std::filesystem::path file, Root root) : d(std::make_unique<Impl>()) {
    d->file = std::move(file);
    d->root = root;
    std::lock_guard lock(d->mutex);
    // File and root have to be set first: load() opens the one, and parse() compares key lines
    // with the name of the other.
    d->load();
}

Registry::~Registry() = default;

Registry& Registry::machine() {
    static Registry reg(mapPath("registry.dat"), Root::LocalMachine);
    // The path is worked out again on each call, so a program folder changed since the last call
    // leads to the other file. The object stays the same, and references handed out earlier then
    // show the new contents.
    const auto file = mapPath("registry.dat");
    std::lock_guard lock(reg.d->mutex);
    if (reg.d->file != file) {
        reg.d->file = file;
        reg.d->load();
    }
    return reg;
}

// Works like machine(), with its own file and the current-user root.
Registry& Registry::user() {
    static Registry reg(mapPath("registry-user.dat"), Root::CurrentUser);
    const auto file = mapPath("registry-user.dat");
    std::lock_guard lock(reg.d->mutex);
    if (reg.d->file != file) {
        reg.d->file = file;
        reg.d->load();
    }
    return reg;
}

bool Registry::keyExists(std::string_view key) const {
    const std::string want = folded(normalisedPath(key));
    std::lock_guard lock(d->mutex);
    // The root itself exists even when no key is stored.
    if (want.empty()) return true;
    if (d->keys.count(want)) return true;
    // A deeper key implies its parents, as in the registry.
    auto it = d->keys.lower_bound(want + "\\");
    // The first key not below "a\" in order is a child of "a" if there is one. The backslash
    // belongs to the comparison: "ab" must not count as a child of "a".
    return it != d->keys.end() && it->first.compare(0, want.size() + 1, want + "\\") == 0;
}

bool Registry::valueExists(std::string_view key, std::string_view name) const {
    std::lock_guard lock(d->mutex);
    return d->find(key, name) != nullptr;
}

// Gives "" for an absent value as well as for an empty one; valueExists() tells them apart. A
// dword value throws rather than being converted.
std::string Registry::readString(std::string_view key, std::string_view name) const {
    std::lock_guard lock(d->mutex);
    const auto* v = d->find(key, name);
    if (!v) return {};
    if (v->isDword)
        throw RegistryTypeError("Invalid data type for '" + std::string(name) + "'");
    return v->text;
}

// An absent value gives an empty optional, while a string value throws, even if its text is a
// number.
std::optional<std::uint32_t> Registry::readDword(std::string_view key, std::string_view name) const {
    std::lock_guard lock(d->mutex);
    const auto* v = d->find(key, name);
    if (!v) return std::nullopt;
    if (!v->isDword)
        throw RegistryTypeError("Invalid data type for '" + std::string(name) + "'");
    return v->dword;
}

// Walks the run of keys that share the prefix and takes the next path component of each, so an
// intermediate key that is present only as part of a deeper path is listed too.
std::vector<std::string> Registry::subKeys(std::string_view key) const {
    const std::string base = folded(normalisedPath(key));
    const std::string prefix = base.empty() ? std::string() : base + "\\";
    std::lock_guard lock(d->mutex);
    std::vector<std::string> names;
    for (auto it = d->keys.lower_bound(prefix); it != d->keys.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        // Only the root key itself, stored under an empty path, gets here when the top level is
        // listed; it has no name to give.
        if (it->first.size() == prefix.size()) continue;
        // Cuts the stored spelling at the length of the folded prefix, which requires that folding
        // never changes the length of a path.
        std::string_view rest = std::string_view(it->second.path).substr(prefix.size());
        rest = rest.substr(0, rest.find('\\'));
        if (names.empty() || !equalNoCase(names.back(), rest)) names.emplace_back(rest);
    }
    return names;
}

std::vector<std::string> Registry::valueNames(std::string_view key) const {
    std::lock_guard lock(d->mutex);
    std::vector<std::string> names;
    auto it = d->keys.find(folded(normalisedPath(key)));
    if (it != d->keys.end())
        for (const auto& v : it->second.values) names.push_back(v.name);
    return names;
}

bool Registry::writeString(std::string_view key, std::string_view name, std::string_view value) {
    std::lock_guard lock(d->mutex);
    if (normalisedPath(key).empty()) return false;   // values live under a key
    const auto before = d->keys;
    auto& k = d->keyFor(key);
    // A complete new value: writing a string over a dword changes its type, and the name takes the
    // spelling given here.
    Impl::Value v{std::string(name), false, std::string(value), 0};
    bool replaced = false;
    for (auto& old : k.values)
        if (equalNoCase(old.name, name)) old = v, replaced = true;
    if (!replaced) k.values.push_back(std::move(v));
    return d->save(before);
}

bool Registry::createKey(std::string_view key) {
    std::lock_guard lock(d->mutex);
    if (normalisedPath(key).empty()) return false;
    // An existing key is a success without writing the file. A parent known only through a deeper
    // key is not stored itself, so it is added and saved.
    if (d->keys.count(folded(normalisedPath(key)))) return true;
    const auto before = d->keys;
    (void)d->keyFor(key);
    return d->save(before);
}

bool Registry::writeDword(std::string_view key, std::string_view name, std::uint32_t value) {
    std::lock_guard lock(d->mutex);
    if (normalisedPath(key).empty()) return false;
    const auto before = d->keys;
    auto& k = d->keyFor(key);
    Impl::Value v{std::string(name), true, {}, value};
    bool replaced = false;
    for (auto& old : k.values)
        if (equalNoCase(old.name, name)) old = v, replaced = true;
    if (!replaced) k.values.push_back(std::move(v));
    return d->save(before);
}

bool Registry::deleteValue(std::string_view key, std::string_view name) {
    std::lock_guard lock(d->mutex);
    auto it = d->keys.find(folded(normalisedPath(key)));
    if (it == d->keys.end()) return false;
    const auto before = d->keys;
    // Nothing matched, so the file is not written. A key that loses its last value stays as an
    // empty key.
    if (std::erase_if(it->second.values, [&](const Impl::Value& v) { return equalNoCase(v.name, name); }) == 0)
        return false;
    return d->save(before);
}

bool Registry::deleteKey(std::string_view key) {
    const std::string want = folded(normalisedPath(key));
    std::lock_guard lock(d->mutex);
    if (want.empty()) return false;   // never the whole root
    const auto before = d->keys;
    // Takes the whole subtree: deleting "a\b" removes "a\b\c" as well but leaves "a\bc" alone,
    // because the prefix ends in a backslash.
    const std::string prefix = want + "\\";
    const auto removed = std::erase_if(d->keys, [&](const auto& entry) {
        return entry.first == want || entry.first.compare(0, prefix.size(), prefix) == 0;
    });
    if (removed == 0) return false;
    return d->save(before);
}

// Replaces the image with what the file holds now and clears the errors collected so far,
// including the mark that blocks saving.
void Registry::reload() {
    std::lock_guard lock(d->mutex);
    d->load();
}

// Joins the errors collected since the last load. A successful save does not clear them, so the
// return value of a write tells whether that write worked, not this text.
std::string Registry::lastError() const {
    std::lock_guard lock(d->mutex);
    std::string out;
    for (const auto& e : d->errors) out += (out.empty() ? "" : "; ") + e;
    if (d->errorCount > d->errors.size())
        out += "; and " + std::to_string(d->errorCount - d->errors.size()) + " more";
    return out;
}

}  // namespace orveld::os
