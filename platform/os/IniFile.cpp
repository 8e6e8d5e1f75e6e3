/*
 * Keeps a settings file in memory as an ordered list of sections and lines, so that comments,
 * blank lines and unknown text survive a change to one key. The constructor reads and parses the
 * file, the read methods look keys up through Impl::findKey(), and the write methods all pass
 * through Impl::write(). Changes set the modified flag, which save() and the destructor use to
 * decide whether the file has to be written. Names are compared without regard to case, and
 * sections of the same name are kept apart in the list but searched as one. A file that could not
 * be read sets loadFailed, which blocks saving until another file name is set.
 */
#include "platform/os/IniFile.h"

#include "platform/os/detail/AsciiCase.h"

#include "platform/os/Paths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace orveld::os {

namespace {

using detail::foldAscii;
using detail::equalNoCase;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// GetPrivateProfileString drops one pair of quotes (double or single) enclosing the whole value.
std::string_view unquoted(std::string_view v) {
    // The size test keeps a lone quote character from counting as its own pair. Only the outer
    // pair goes, so quotes inside the value stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A value must stay on its line: a line break in it would end the line and start a forged key or
// section, so breaks become blanks.
std::string oneLine(std::string_view s) {
    // Each break character becomes one blank, so CR LF leaves two; write() trims those at the
    // ends.
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Whole-text integer: optional sign and decimal digits, or "0x"/"$" and up to 8 hexadecimal digits
// (a hexadecimal value above 0x7FFFFFFF gives the negative int of the same bits, as Windows did).
bool parseInteger(std::string_view s, int& out) {
    s = trim(s);
    if (s.empty()) return false;
    std::string_view hex;
    // A bare "0x" or "$" leaves hex empty and fails in the decimal part below, because from_chars
    // finds no number or stops at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        hex = s.substr(2);
    else if (s.size() > 1 && s[0] == '$')
        hex = s.substr(1);
    if (!hex.empty()) {
        // Parsed as unsigned so that all 32 bits fit: $FFFFFFFF is read as 4294967295 and becomes
        // -1. A larger number is out of range and fails.
        std::uint32_t v = 0;
        auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        if (ec != std::errc() || end != hex.data() + hex.size()) return false;
        out = static_cast<int>(v);
        return true;
    }
    // from_chars accepts a leading minus but no plus, so the plus is removed here; a second one is
    // refused below.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Requiring the end of the text refuses "12abc", and 2147483648 fails as out of range. On
    // failure out is left alone, so the caller can use its default.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool parseFloat(std::string_view s, double& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars ignores the locale, so "1,5" stops at the comma and is refused. It does accept
    // "inf" and "nan", which the isfinite test keeps out.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// The parsed image of the file. Every line is held in its original order, and toText() puts the
// text together again from header and raw, not from name, key and value.
struct IniFile::Impl {
    enum class Kind { Key, Other };
    struct Line {
        Kind kind = Kind::Other;
        // Must be kept in step with key and value: reads use those two, but only raw reaches the
        // file.
        std::string raw;     // the line as read (without its line end); rebuilt when a key is written
        std::string key;     // trimmed key name (Kind::Key)
        std::string value;   // trimmed value (Kind::Key)
    };
    struct Section {
        std::string name;
        // Keeps what the name drops, such as inner blanks or text after the closing bracket.
        std::string header;   // the section line as read
        std::vector<Line> lines;
    };

    std::filesystem::path file;
    bool bom = false;
    std::vector<Line> preamble;   // lines before the first section: kept, never read
    std::vector<Section> sections;
    // Set only when the image really differs from the file or belongs in a new one; cleared by a
    // successful save().
    bool modified = false;
    bool loadFailed = false;      // the file exists but could not be read: never overwrite it
    std::string lastError;

    void parse(std::string_view text) {
        // The mark has to go before the lines are split, or a section header on the first line
        // would not begin with '['. The flag lets toText() put it back.
        if (text.substr(0, kBom.size()) == kBom) {
            bom = true;
            text.remove_prefix(kBom.size());
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            // A last line without a line end still counts. Text that does end in one adds no empty
            // line: "a=1" and CR LF gives one line, since pos then equals the size.
            if (end == std::string_view::npos) end = text.size();
            addLine(text.substr(pos, end - pos));
            pos = end;
            if (pos < text.size()) {
                // CR LF, lone LF or lone CR each end one line.
                if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
                ++pos;
            }
        }
    }

    void addLine(std::string_view raw) {
        const std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            // Without a closing bracket the line opens no section. It is kept as Kind::Other even
            // if it holds '=', and following keys go on belonging to the current section.
            const std::size_t close = t.find(']');
            if (close != std::string_view::npos) {
                sections.push_back(Section{std::string(trim(t.substr(1, close - 1))), std::string(raw), {}});
                return;
            }
        }
        Line line;
        line.raw = std::string(raw);
        // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c". A line that
        // starts with '=' has no key and stays Kind::Other.
        const std::size_t eq = t.find('=');
        if (!t.empty() && t.front() != ';' && t.front() != '[' && eq != std::string_view::npos && eq > 0) {
            const std::string_view key = trim(t.substr(0, eq));
            if (!key.empty()) {
                line.kind = Kind::Key;
                line.key = std::string(key);
                line.value = std::string(trim(t.substr(eq + 1)));
            }
        }
        (sections.empty() ? preamble : sections.back().lines).push_back(std::move(line));
    }

    static bool isStray(const Line& l, bool beforeFirstSection);

    // The first match in file order wins, also across several sections of the same name. The
    // pointer is into the line vector and holds only until that is changed.
    const Line* findKey(std::string_view section, std::string_view key) const {
        for (const auto& s : sections) {
            if (!equalNoCase(s.name, section)) continue;
            for (const auto& l : s.lines)
                if (l.kind == Kind::Key && equalNoCase(l.key, key)) return &l;
        }
        return nullptr;
    }

    void write(std::string_view section, std::string_view key, std::string_view valueIn) {
        // Trimmed like a parsed value, so memory and a later reading of the saved file agree, and
        // the comparison below sees equal values as equal.
        const std::string value = std::string(trim(oneLine(valueIn)));
        const std::string keyName = std::string(trim(oneLine(key)));
        if (keyName.empty()) return;
        Section* target = nullptr;
        // Searches in the same order as findKey(), so the line changed is the one a read returns.
        // The first section of that name is remembered as the place for a new key.
        for (auto& s : sections) {
            if (!equalNoCase(s.name, section)) continue;
            if (!target) target = &s;
            for (auto& l : s.lines) {
                if (l.kind == Kind::Key && equalNoCase(l.key, keyName)) {
                    // Writing the value already held leaves modified alone, so it causes no file
                    // write.
                    if (l.value != value) {
                        l.value = value;
                        // Keeps the key's spelling from the file, but the blanks around '=' are
                        // not kept.
                        l.raw = l.key + "=" + value;
                        modified = true;
                    }
                    return;
                }
            }
        }
        if (!target) {
            const std::string name = std::string(trim(oneLine(section)));
            sections.push_back(Section{name, "[" + name + "]", {}});
            // Taken after push_back, which may move the sections in memory.
            target = &sections.back();
        }
        // After the section's last key, so comments and blank lines before the next section stay
        // in front of it.
        std::size_t at = 0;
        // With the lines key, blank, comment, key, blank this ends at 4, in front of the last
        // blank. A section without keys gives 0, directly below its header.
        for (std::size_t i = 0; i < target->lines.size(); ++i)
            if (target->lines[i].kind == Kind::Key) at = i + 1;
        target->lines.insert(target->lines.begin() + static_cast<std::ptrdiff_t>(at),
                             Line{Kind::Key, keyName + "=" + value, keyName, value});
        modified = true;
    }
};

// A missing file is no error: the object starts empty and unmodified, and the file is first
// created when something is saved. An empty path ends the same way, which fromText() relies on. A
// file that exists but cannot be read sets loadFailed.
IniFile::IniFile(std::filesystem::path file) : d(std::make_unique<Impl>()) {
    d->file = std::move(file);
    std::error_code ec;
    const auto status = std::filesystem::status(d->file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    std::string text;
    if (!readWholeFile(d->file, text)) {
        d->loadFailed = true;
        d->lastError = "cannot read " + d->file.string();
        return;
    }
    d->parse(text);
}

// Saves pending changes as a last resort. A failure can only be printed here, so a caller that
// needs to know the result calls save() first. Text without a file name is dropped silently.
IniFile::~IniFile() {
    if (!d->modified || d->file.empty()) return;
    if (!save()) std::fprintf(stderr, "IniFile: %s\n", d->lastError.c_str());
}

// Parsing does not set modified, so text loaded this way counts as unchanged until something is
// written or erased.
std::unique_ptr<IniFile> IniFile::fromText(std::string_view text) {
    auto ini = std::make_unique<IniFile>(std::filesystem::path());
    ini->d->parse(text);
    return ini;
}

const std::filesystem::path& IniFile::fileName() const { return d->file; }

void IniFile::setFileName(std::filesystem::path file) {
    d->file = std::move(file);
    // The file that could not be read is no longer the target, so saving is allowed again. The new
    // file is not read: whatever it holds will be replaced.
    d->loadFailed = false;
    d->modified = true;   // the whole image belongs in the new file
}

bool IniFile::sectionExists(std::string_view section) const {
    for (const auto& s : d->sections)
        if (equalNoCase(s.name, section)) return true;
    return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return d->findKey(section, key) != nullptr;
}

// The default stands in only for a missing key; a key with nothing after '=' gives an empty
// string.
std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
    const auto* l = d->findKey(section, key);
    return l ? std::string(unquoted(l->value)) : std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
    const auto* l = d->findKey(section, key);
    int v = 0;
    // The default is used for a missing key and also for text that is not a whole integer.
    return (l && parseInteger(unquoted(l->value), v)) ? v : def;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const {
    const auto* l = d->findKey(section, key);
    double v = 0;
    return (l && parseFloat(unquoted(l->value), v)) ? v : def;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    const auto* l = d->findKey(section, key);
    int v = 0;
    // Any nonzero integer is true, including -1. Words such as "yes" or "true" are not integers
    // and give the default.
    return (l && parseInteger(unquoted(l->value), v)) ? v != 0 : def;
}

// No quotes are added, so outer blanks are lost, and a value enclosed in a pair of quotes is read
// back without them.
void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    d->write(section, key, value);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    d->write(section, key, std::to_string(value));
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
    char buf[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double,
    // with a point in any locale: 0.1 is written as "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    d->write(section, key, ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(end - buf)) : "0");
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    d->write(section, key, value ? "1" : "0");
}

// Joins all sections of that name in file order. A key that occurs twice is listed twice, although
// reads see only the first.
std::vector<std::string> IniFile::readSection(std::string_view section) const {
    std::vector<std::string> keys;
    for (const auto& s : d->sections) {
        if (!equalNoCase(s.name, section)) continue;
        for (const auto& l : s.lines)
            if (l.kind == Impl::Kind::Key) keys.push_back(l.key);
    }
    return keys;
}

std::vector<std::string> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::string> values;
    for (const auto& s : d->sections) {
        if (!equalNoCase(s.name, section)) continue;
        for (const auto& l : s.lines)
            if (l.kind == Impl::Kind::Key) values.push_back(l.key + "=" + std::string(unquoted(l.value)));
    }
    return values;
}

std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    for (const auto& s : d->sections) {
        bool seen = false;
        // Sections that differ only in case count as one, listed under the spelling that comes
        // first.
        for (const auto& n : names) seen = seen || equalNoCase(n, s.name);
        if (!seen) names.push_back(s.name);
    }
    return names;
}

void IniFile::eraseSection(std::string_view section) {
    const auto before = d->sections.size();
    // Every section of that name goes, with its comments; one left behind would show up in the
    // next read.
    std::erase_if(d->sections, [&](const Impl::Section& s) { return equalNoCase(s.name, section); });
    if (d->sections.size() != before) d->modified = true;
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    for (auto& s : d->sections) {
        if (!equalNoCase(s.name, section)) continue;
        const auto before = s.lines.size();
        // Removes all duplicates too, since findKey() would otherwise return the next one. The
        // section header and its other lines stay.
        std::erase_if(s.lines, [&](const Impl::Line& l) { return l.kind == Impl::Kind::Key && equalNoCase(l.key, key); });
        if (s.lines.size() != before) d->modified = true;
    }
}

namespace {

bool isCommentOrBlank(std::string_view raw) {
    const std::string_view t = trim(raw);
    return t.empty() || t.front() == ';' || t.front() == '#';
}

// A control character other than a tab is no part of any settings text: bytes of a damaged file.
bool holdsControlBytes(std::string_view raw) {
    return std::any_of(raw.begin(), raw.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

}  // namespace

// Control bytes are tested first, so they make even a comment or a valid key stray. A key before
// the first section is stray because no read reaches it. What remains is text that is neither key,
// comment nor blank, such as an unclosed "[abc".
bool IniFile::Impl::isStray(const Line& l, bool beforeFirstSection) {
    if (holdsControlBytes(l.raw)) return true;
    if (l.kind == Kind::Key) return beforeFirstSection;
    return !isCommentOrBlank(l.raw);
}

int IniFile::strayLineCount() const {
    int n = 0;
    for (const auto& l : d->preamble) n += Impl::isStray(l, true) ? 1 : 0;
    for (const auto& s : d->sections)
        for (const auto& l : s.lines) n += Impl::isStray(l, false) ? 1 : 0;
    return n;
}

// Removes exactly the lines strayLineCount() counts, so the count is 0 afterwards. Section headers
// are not examined, and the file itself changes only with the next save.
void IniFile::dropStrayLines() {
    auto drop = [this](std::vector<Impl::Line>& lines, bool beforeFirstSection) {
        if (std::erase_if(lines, [&](const Impl::Line& l) { return Impl::isStray(l, beforeFirstSection); }) > 0)
            d->modified = true;
    };
    drop(d->preamble, true);
    for (auto& s : d->sections) drop(s.lines, false);
}

bool IniFile::modified() const { return d->modified; }

bool IniFile::save() {
    // Nothing to write counts as success, even without a file name or after a failed load.
    if (!d->modified) return true;
    if (d->file.empty()) {
        d->lastError = "profile has no file name";
        return false;
    }
    if (d->loadFailed) {
        d->lastError = "not saved: " + d->file.string() + " could not be read, saving would lose its contents";
        return false;
    }
    std::string error;
    if (!writeFileAtomically(d->file, toText(), &error)) {
        d->lastError = error;
        return false;
    }
    // Cleared only after the write succeeded, so after a failure the next save() or the destructor
    // tries again.
    d->modified = false;
    d->lastError.clear();
    return true;
}

// Every line gets CR LF, the last one included, so a file with lone LF line ends changes to CR LF
// when it is saved.
std::string IniFile::toText() const {
    std::string out;
    if (d->bom) out += kBom;
    for (const auto& l : d->preamble) out += l.raw + "\r\n";
    for (const auto& s : d->sections) {
        out += s.header + "\r\n";
        for (const auto& l : s.lines) out += l.raw + "\r\n";
    }
    return out;
}

const std::string& IniFile::lastError() const { return d->lastError; }

}  // namespace orveld::os
