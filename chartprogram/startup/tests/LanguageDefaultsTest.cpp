// Every language lookup that carries a built-in English default must name the same thing as the installed
// english.lng gives for that key: a column heading read from a key that the file fills with another column's
// name puts values under the wrong heading. The lookups are found by a scan of the program sources: the calls
// UserText(section, key, default) and LanguageText(section, key, default), and the rows of the language
// switch's tables with a fixed default (K::ReadFixed, or an appended entry with its own default). A scanned
// call whose section or key is not written out cannot be checked; such calls must be listed below with the
// reason they need none.
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// The source tree: data/default lies two folders below it.
fs::path sourceRoot() { return fs::path(ORVELD_DEFAULT_DATA_DIR).parent_path().parent_path(); }

struct Lookup {
    std::string where;
    std::string section;
    std::string key;
    std::string fallback;
};

// Texts that differ from the default in wording only: a short form or a spelling of the same thing.
struct SameMeaning {
    std::string_view section, key, fileText, why;
};
constexpr std::array kSameMeaning{
    SameMeaning{"QueryDlg", "1", "Text", "the name edit's hint; the edit holds the displayed text"},
    SameMeaning{"QueryDlg", "2", "Obj info", "the hint of the ObjInfo memo, the object's additional text"},
    SameMeaning{"QueryDlg", "4", "Warning", "short for the check box \"Warning before wp.\""},
    SameMeaning{"QueryDlg", "6c", "Remove pic", "short for \"Remove picture\""},
};

// Calls that the scan cannot read and that need no check, by file and a piece of the call.
struct UncheckedCall {
    std::string_view file, call, why;
};
constexpr std::array kUncheckedCalls{
    UncheckedCall{"RouteMonitorWiring.cpp", "std::to_string(n)", "the track-control warnings share one generic default"},
    UncheckedCall{"AlarmDlgModel.cpp", "defaults[", "the default is the button's present caption"},
    UncheckedCall{"AlarmDlgModel.cpp", " Caption", "the default is the window's present caption"},
};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A C++ string literal (adjacent literals joined); nullopt when the argument is anything else.
std::optional<std::string> literal(std::string_view arg) {
    std::string out;
    std::size_t i = 0;
    bool any = false;
    while (true) {
        while (i < arg.size() && std::isspace(static_cast<unsigned char>(arg[i]))) ++i;
        if (i == arg.size()) break;
        if (arg[i] != '"') return std::nullopt;
        ++i;
        while (i < arg.size() && arg[i] != '"') {
            if (arg[i] == '\\' && i + 1 < arg.size()) {
                const char c = arg[++i];
                if (c == 'x') {   // \xB0 and the like: one byte
                    std::size_t used = 0;
                    const int v = std::stoi(std::string(arg.substr(i + 1, 2)), &used, 16);
                    out += static_cast<char>(v);
                    i += used + 1;
                    continue;
                }
                out += c == 'n' ? '\n' : c;
                ++i;
                continue;
            }
            out += arg[i++];
        }
        if (i == arg.size()) return std::nullopt;
        ++i;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

// The arguments of the call whose "(" is at open, split at top-level commas; nullopt when unbalanced.
std::optional<std::vector<std::string>> arguments(const std::string& text, std::size_t open) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            args.back() += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') {
            if (depth == 0) return args;
            --depth;
        }
        if (c == ',' && depth == 0) {
            args.emplace_back();
            continue;
        }
        args.back() += c;
    }
    return std::nullopt;
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct ScanResult {
    std::vector<Lookup> lookups;
    std::vector<std::string> unreadable;
};

void scanFile(const fs::path& file, ScanResult& result) {
    const std::string text = readFile(file);
    for (const std::string_view name : {std::string_view("UserText"), std::string_view("LanguageText")}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            if (at > 0 && isIdentifierChar(text[at - 1])) continue;
            std::size_t open = at + name.size();
            while (open < text.size() && text[open] == ' ') ++open;
            if (open >= text.size() || text[open] != '(') continue;
            const auto args = arguments(text, open);
            const std::string where =
                file.filename().string() + ":" + std::to_string(std::count(text.begin(), text.begin() + long(at), '\n') + 1);
            if (!args) {
                result.unreadable.push_back(where);
                continue;
            }
            if (args->size() != 3) continue;   // no default
            const std::string joined = (*args)[0] + "," + (*args)[1] + "," + (*args)[2];
            if (joined.find("std::string") != std::string::npos || joined.find("string_view") != std::string::npos)
                continue;   // a declaration or definition
            const auto section = literal((*args)[0]);
            const auto key = literal((*args)[1]);
            const auto fallback = literal((*args)[2]);
            if (fallback && fallback->empty()) continue;   // no built-in default
            if (section && key && fallback) {
                result.lookups.push_back({where, *section, *key, *fallback});
                continue;
            }
            const bool listed = std::any_of(kUncheckedCalls.begin(), kUncheckedCalls.end(), [&](const UncheckedCall& u) {
                return file.filename().string() == u.file && joined.find(u.call) != std::string::npos;
            });
            if (!listed) result.unreadable.push_back(where + " " + std::string(name) + "(" + joined + ")");
        }
    }
}

ScanResult scanSources() {
    ScanResult result;
    for (const char* folder : {"chartprogram", "setup", "repair", "keyboardbridge", "colourconverter", "platform"}) {
        const fs::path root = sourceRoot() / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path& p = entry.path();
            if (p.extension() != ".cpp" && p.extension() != ".h") continue;
            if (p.generic_string().find("/tests/") != std::string::npos) continue;
            scanFile(p, result);
        }
    }
    return result;
}

// The rows of the language switch's tables that carry a fixed default.
std::vector<Lookup> tableLookups() {
    std::vector<Lookup> out;
    const fs::path file = sourceRoot() / "chartprogram/mainwindow/LanguageTables.cpp";
    const std::string text = readFile(file);
    for (const std::string_view name : {std::string_view("text("), std::string_view("column("), std::string_view("append(")}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            if (at > 0 && isIdentifierChar(text[at - 1])) continue;
            const auto args = arguments(text, at + name.size() - 1);
            if (!args || args->size() < 3) continue;
            const bool fixed = std::any_of(args->begin(), args->end(), [](const std::string& a) {
                return a.find("K::ReadFixed") != std::string::npos;
            });
            const bool appendWithDefault = name == "append(" && args->size() == 4;
            if (!fixed && !appendWithDefault) continue;
            const auto section = literal((*args)[0]);
            const auto key = literal((*args)[1]);
            const auto fallback = literal(args->back());
            const std::string where = "LanguageTables.cpp:" + std::to_string(std::count(text.begin(), text.begin() + long(at), '\n') + 1);
            if (section && key && fallback && !fallback->empty()) out.push_back({where, *section, *key, *fallback});
        }
    }
    return out;
}

// Letters and digits only, in lower case: "Lat." and "lat" name the same thing.
std::string plain(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The mismatches of the lookups against a language file's texts (a key the file lacks is no mismatch: the
// default is then what shows).
std::vector<std::string> mismatches(const std::vector<Lookup>& lookups, const os::IniFile& file) {
    std::vector<std::string> out;
    for (const Lookup& l : lookups) {
        if (!file.valueExists(l.section, l.key)) continue;
        const std::string text = file.readString(l.section, l.key, "");
        if (text.empty() || plain(text) == plain(l.fallback)) continue;
        const bool same = std::any_of(kSameMeaning.begin(), kSameMeaning.end(), [&](const SameMeaning& s) {
            return plain(s.section) == plain(l.section) && s.key == l.key && s.fileText == text;
        });
        if (!same)
            out.push_back(l.where + ": [" + l.section + "] " + l.key + " is \"" + text + "\" in the file, \"" + l.fallback +
                          "\" in the code");
    }
    return out;
}

std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += "\n  " + s;
    return out;
}

TEST(LanguageDefaultsTest, TheInstalledEnglishFileNamesWhatEveryDefaultNames) {
    const ScanResult scan = scanSources();
    EXPECT_TRUE(scan.unreadable.empty()) << "lookups with a default the scan cannot read; write section and key out"
                                         << " or list the call with its reason:" << lines(scan.unreadable);
    std::vector<Lookup> all = scan.lookups;
    const std::vector<Lookup> rows = tableLookups();
    all.insert(all.end(), rows.begin(), rows.end());

    // The route editor's headings are among the lookups found: the scan sees the calls it must check.
    const auto found = [&](std::string_view section, std::string_view key, std::string_view fallback) {
        return std::any_of(all.begin(), all.end(), [&](const Lookup& l) {
            return l.section == section && l.key == key && l.fallback == fallback;
        });
    };
    EXPECT_TRUE(found("WpDlg", "11", "Dist"));
    EXPECT_TRUE(found("WpDlg", "18", "Remarks"));
    EXPECT_TRUE(found("AuxText", "21", "Own ship is far off the route: start monitoring anyway?"));
    EXPECT_TRUE(found("AlarmDlg", "2", "Depth"));
    EXPECT_TRUE(found("PraduSync", "3", "Update now")) << "a row of the switch's tables";
    EXPECT_TRUE(found("MenuSetup", "2h", "Load Charts")) << "an appended entry with its default";

    const os::IniFile english(fs::path(ORVELD_DEFAULT_DATA_DIR) / "english.lng");
    EXPECT_TRUE(english.sectionExists("WpDlg"));
    const std::vector<std::string> wrong = mismatches(all, english);
    EXPECT_TRUE(wrong.empty()) << "language texts that name another thing than the default:" << lines(wrong);
}

// The check itself: a heading key that the file gives another column's name is found; wording that only
// differs in case and punctuation, a listed short form and a key the file lacks are not.
TEST(LanguageDefaultsTest, TheCheckTellsAnotherThingFromAnotherWording) {
    const auto file = os::IniFile::fromText("[WpDlg]\r\n11=Lat\r\n12=course:\r\n[QueryDlg]\r\n6c=Remove pic\r\n7=Query\r\n");
    const std::vector<Lookup> lookups{
        {"a", "WpDlg", "11", "Dist"},  {"b", "WpDlg", "12", "Course"},      {"c", "QueryDlg", "6c", "Remove picture"},
        {"d", "QueryDlg", "7", "Name/id"}, {"e", "WpDlg", "13", "Speed"},
    };
    const std::vector<std::string> wrong = mismatches(lookups, *file);
    ASSERT_EQ(wrong.size(), 2u) << lines(wrong);
    EXPECT_EQ(wrong[0].rfind("a:", 0), 0u);
    EXPECT_EQ(wrong[1].rfind("d:", 0), 0u);
}

}  // namespace
}  // namespace orveld
