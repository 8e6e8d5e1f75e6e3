/*
 * Expands a compact text table of class codes into rows of level and priority by geometry kind,
 * and turns either those rows or the sections of an INI page file into three lists of display
 * conditions. Both routes end in AddLevelCondition, which makes the lists cumulative: a higher
 * list also holds what the lower ones hold. The built-in text is parsed once and trusted to be
 * well formed, while page file values are checked strictly and a class without a usable value
 * falls back to default priorities.
 */
#include "chartprogram/chartview/DisplayLevels.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/os/IniFile.h"

namespace orveld {

namespace {

// The built-in level table: class codes sharing a pattern, then per geometry kind present "K level/priority"
// (P point, L line, A area, S three-dimensional points).
constexpr const char* kLevelTable = R"(1,31-32,37,50,54,60,63,69,135|A 2/2
2|P 2/24,A 1/2
3|P 1/25,A 1/5
4|P 1/26,A 1/3
5-9,14-19,76-77|P 0/28
10|P 2/23,L 2/15,A 2/3
11|P 0/18,L 0/18,A 0/9
12,83,97,120,125|P 1/24,A 1/4
13,119|P 1/23,A 1/3
20,56,100|A 1/3
21,93|L 0/18
22,52|L 1/13
23|L 0/12,A 0/2
25,27,48,73,92|P 1/24,A 1/3
26|L 1/15,A 1/5
28,64|P 2/24,A 2/4
29,44,111|P 2/27
30,146|L 0/17
33,105,130|P 2/24
34|L 0/18,A 0/8
35|P 2/24,A 1/4
36,102|P 2/25
38|P 0/26,L 0/16,A 0/3
39,123-124|P 1/27
40,108|L 0/16
41|A 0/7
42,310|L 0/13,A 0/1
43|L 0/15
45,79|A 0/2
46,300-304,306-307,309,311-312|A 0/1
47|A 2/4
49,53|L 1/14,A 1/3
51,88,133-134|A 1/4
55,78,81|P 2/24,L 2/14,A 2/4
57,95|L 0/15,A 0/5
58,101,103,113,144|P 1/26
59|P 1/24,L 2/14,A 1/4
61|P 2/28,L 0/18,A 0/8
62|P 2/25,A 2/5
65,80,87|P 0/25,A 0/5
66|A 0/3
67|P 1/24,A 0/3
68|A 0/5
71|P 0/24,L 0/18,A 0/1
72|P 2/24,L 2/14
74,118,151|P 1/24,L 1/14,A 1/4
75|P 1/28
82|P 1/24,L 1/14,A 1/3
84|P 0/26,L 0/16,A 0/6
85|L 1/14
86|P 0/24,L 0/14,A 0/4
89,145|L 0/14
90|P 0/25
91|P 1/26,A 1/4
94|L 2/16
96|P 0/25,A 0/4
98|P 0/28,A 0/8
99|L 1/16
104|P 0/26,L 0/16
106,501|L 2/14
107,155|L 2/13,A 2/3
109|L 1/16,A 1/7
110,159|P 0/24,A 0/4
112|A 1/5
114|L 2/12,A 2/2
116|L 2/14,A 2/4
117|P 2/26,L 2/16,A 1/5
121|P 2/24,L 2/14,A 2/3
122|P 0/28,L 0/17,A 0/7
126|P 1/23,L 1/14
127,158|P 2/23,A 2/3
128|P 2/4,A 2/4
129|S 0/20
132|L 2/13
136-142,160|P 2/24,A 2/2
143|L 2/13,A 2/10
147,149|A 0/6
148|A 0/17
150,152|A 0/4
153|P 0/24
154|A 0/0
156|P 2/23,L 2/14,A 2/4
157|P 2/23,L 2/13
305|P 0/24,A 0/1
308|A 2/1
500|A 2/14
502-503|P 2/28
504|P 2/28,L 2/28
24,70,115,131,400-402|
53355|L 0/24,A 0/24)";

// The copy gives strtol the terminating null that a string_view lacks; text without leading digits
// yields 0.
std::int32_t toInt(std::string_view s) { return static_cast<std::int32_t>(std::strtol(std::string(s).c_str(), nullptr, 10)); }

std::vector<LevelTableRow> buildTable()
{
    // Keyed by class code, so rows come out in ascending order and a code named on two lines keeps
    // the later one.
    std::map<std::int32_t, LevelTableRow> rows;
    std::istringstream lines(kLevelTable);
    std::string line;
    while (std::getline(lines, line)) {
        const auto bar = line.find('|');
        const std::string codes = line.substr(0, bar);
        const std::string pattern = line.substr(bar + 1);
        LevelTableRow proto;
        std::istringstream kinds(pattern);
        std::string item;
        // Five characters is the shortest entry, as in "A 2/2". An empty pattern ends the loop at
        // once, and its codes still get a row, with no kind set.
        while (std::getline(kinds, item, ',') && item.size() >= 5) {
            const int index = item[0] == 'P' ? 0 : item[0] == 'L' ? 1 : item[0] == 'A' ? 2 : 3;
            const auto slash = item.find('/');
            // For "P 2/24" the slash is at 3, so the level is the one character from 2 and the
            // priority is 24.
            proto.kinds[static_cast<std::size_t>(index)] =
                std::pair{toInt(item.substr(2, slash - 2)), toInt(item.substr(slash + 1))};
        }
        std::istringstream list(codes);
        while (std::getline(list, item, ',')) {
            // "31-32" yields rows 31 and 32; a code without a dash is a range of one.
            const auto dash = item.find('-');
            const std::int32_t first = toInt(item.substr(0, dash));
            const std::int32_t last = dash == std::string::npos ? first : toInt(item.substr(dash + 1));
            for (std::int32_t code = first; code <= last; ++code) {
                LevelTableRow row = proto;
                row.classCode = code;
                rows[code] = row;
            }
        }
    }
    std::vector<LevelTableRow> out;
    // Class 53355 leads the table regardless of its code; at() throws if the text has no line for
    // it.
    out.push_back(rows.at(53355));
    for (const auto& [code, row] : rows)
        if (code != 53355) out.push_back(row);
    return out;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<std::int32_t> wholeInteger(std::string_view s)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int32_t v = 0;
    // from_chars takes no leading plus, hence the strip above. Requiring ptr at the end rejects
    // "12x", and ec catches overflow.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

const std::vector<LevelTableRow>& BuiltInLevelTable()
{
    // Built on the first call, with initialisation guarded by the language; the returned reference
    // stays valid afterwards.
    static const std::vector<LevelTableRow> table = buildTable();
    return table;
}

void AddLevelCondition(DisplayLevelLists& lists, std::int32_t level, std::int32_t classCode, std::int32_t mask, std::int32_t priority)
{
    // Level 0 reaches all three lists, level 1 the last two, level 2 only the last, and anything
    // higher none. A negative level acts like 0, since the index check skips the slots below zero.
    for (std::int32_t list = level; list <= 2; ++list)
        if (list >= 0) lists[static_cast<std::size_t>(list)].push_back({classCode, mask, priority, 0});
}

DisplayLevelLists BuiltInLevelLists()
{
    DisplayLevelLists lists;
    // Index k must mean the same geometry kind here as the P, L, A, S order used by buildTable.
    for (const auto& row : BuiltInLevelTable())
        for (std::size_t k = 0; k < kGeometryKinds.size(); ++k)
            if (row.kinds[k]) AddLevelCondition(lists, row.kinds[k]->first, row.classCode, kGeometryKinds[k].mask, row.kinds[k]->second);
    return lists;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParsePageValue(std::string_view value)
{
    // Longer values are cut, not refused, so digits past the 31st character are lost.
    value = value.substr(0, 31);
    if (value.size() < 2) return std::nullopt;
    // The last character is never a separator.
    const auto sep = value.substr(0, value.size() - 1).find_first_of(" ,;|");
    if (sep == std::string_view::npos) return std::nullopt;
    // Only the first separator splits: "1, 24" gives 1 and 24 because the blank is trimmed, but "1
    // ,24" fails on the left-over comma.
    const auto level = wholeInteger(value.substr(0, sep));
    const auto priority = wholeInteger(value.substr(sep + 1));
    if (!level || !priority || *level < 0 || *level > 2) return std::nullopt;
    return std::pair{*level, *priority};
}

std::string PageFileTopic(const os::IniFile& file) { return file.readString("DESCRIPTION", "TopicID", "").substr(0, 255); }

DisplayLevelLists ReadPageFileLevels(const os::IniFile& file, const std::vector<std::int32_t>& classCodes)
{
    DisplayLevelLists lists;
    for (const std::int32_t code : classCodes) {
        const std::string section = std::to_string(code);
        // One valid kind is enough: the class's missing or malformed kinds are then left out, not
        // defaulted.
        bool usable = false;
        for (const auto& kind : kGeometryKinds) {
            const std::string value = file.readString(section, kind.key, "");
            if (value.empty()) continue;
            if (const auto parsed = ParsePageValue(value)) {
                AddLevelCondition(lists, parsed->first, code, kind.mask, parsed->second);
                usable = true;
            }
        }
        // With nothing usable, every kind is added at level 0, so the class appears in all three
        // lists.
        if (!usable)
            for (const auto& kind : kGeometryKinds) AddLevelCondition(lists, 0, code, kind.mask, kind.defaultPriority);
    }
    return lists;
}

}  // namespace orveld
