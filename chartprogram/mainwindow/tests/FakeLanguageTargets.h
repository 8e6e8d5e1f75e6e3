// A stand-in for the program's windows in the language switch tests (and its fuzz target): texts by target,
// lists with their selection and drop-down rows, visible windows, heights, colours and the calls made.
#pragma once

#include "chartprogram/mainwindow/LanguageSwitch.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace orveld::testing {

// Single texts live in one map and list entries in another, and TextPart::Entry decides which of
// them a target means. What was not put in beforehand is absent: reading its text gives nullopt,
// and writing a text or changing a list there is ignored without an error.
class FakeLanguageTargets final : public LanguageTextTargets {
public:
    struct List {
        std::vector<std::string> items;
        // -1 means nothing selected.
        int selected = -1;
        int rows = 0;
        friend bool operator==(const List&, const List&) = default;
    };
    struct Call {
        std::string window, control, method;
        std::optional<int> argument;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // Window W, control C, part 2 and index 0 give "W|C|2|0", so each part and index of a control
    // has a text of its own.
    static std::string key(const TextTarget& t) {
        return std::string(t.window) + "|" + std::string(t.control) + "|" + std::to_string(static_cast<int>(t.part)) + "|" +
               std::to_string(t.index);
    }
    // Leaves out part and index, so all entries of a list share one key with its selection, height
    // and colours. putList and list build the same string by hand and must stay in step with it.
    static std::string listKey(const TextTarget& t) { return std::string(t.window) + "|" + std::string(t.control); }

    // A target that exists with a text.
    void put(const TextTarget& t, std::string text) { texts[key(t)] = std::move(text); }
    // The marker keeps a target that does not exist apart from one whose text is empty.
    [[nodiscard]] std::string get(const TextTarget& t) const {
        const auto v = text(t);
        return v ? *v : std::string("<absent>");
    }
    void putList(std::string_view window, std::string_view control, std::vector<std::string> items, int selected = 0) {
        lists[std::string(window) + "|" + std::string(control)] = List{std::move(items), selected, 0};
    }
    // Throws std::out_of_range for a list that was never put in, so a misspelt name does not pass
    // as an empty list.
    [[nodiscard]] const List& list(std::string_view window, std::string_view control) const {
        return lists.at(std::string(window) + "|" + std::string(control));
    }

    std::optional<std::string> text(const TextTarget& t) const override {
        if (t.part == TextPart::Entry) {
            const auto l = lists.find(listKey(t));
            if (l == lists.end() || t.index < 0 || t.index >= static_cast<int>(l->second.items.size())) return std::nullopt;
            return l->second.items[static_cast<std::size_t>(t.index)];
        }
        const auto it = texts.find(key(t));
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    void setText(const TextTarget& t, const std::string& value) override {
        if (t.part == TextPart::Entry) {
            auto l = lists.find(listKey(t));
            if (l != lists.end() && t.index >= 0 && t.index < static_cast<int>(l->second.items.size()))
                l->second.items[static_cast<std::size_t>(t.index)] = value;
            return;
        }
        // Checked first because operator[] would create the missing target.
        if (texts.count(key(t))) texts[key(t)] = value;
    }
    // -1 is a list that does not exist, 0 one without entries.
    int count(const TextTarget& t) const override {
        const auto l = lists.find(listKey(t));
        return l == lists.end() ? -1 : static_cast<int>(l->second.items.size());
    }
    int selected(const TextTarget& t) const override {
        const auto l = lists.find(listKey(t));
        return l == lists.end() ? -1 : l->second.selected;
    }
    // A position outside the list leaves the old selection, so -1 cannot deselect; clear does
    // that.
    void select(const TextTarget& t, int position) override {
        auto l = lists.find(listKey(t));
        if (l != lists.end() && position >= 0 && position < static_cast<int>(l->second.items.size())) l->second.selected = position;
    }
    // The list itself and its row count remain. append does not bring the selection back, so
    // whoever refills a list must select again.
    void clear(const TextTarget& t) override {
        auto l = lists.find(listKey(t));
        if (l == lists.end()) return;
        l->second.items.clear();
        l->second.selected = -1;
    }
    void append(const TextTarget& t, const std::string& value) override {
        auto l = lists.find(listKey(t));
        if (l != lists.end()) l->second.items.push_back(value);
    }
    void setDropDownRows(const TextTarget& t, int rows) override {
        auto l = lists.find(listKey(t));
        if (l != lists.end()) l->second.rows = rows;
    }
    bool visible(std::string_view window) const override { return visibleWindows.count(std::string(window)) != 0; }
    void setHeight(const TextTarget& t, int pixels) override { heights[listKey(t)] = pixels; }
    // Stored even for a target that was never put in; a stored nullopt differs from having no
    // entry when two fakes are compared.
    void setColours(const TextTarget& t, std::optional<UiColourPair> c) override { colours[listKey(t)] = c; }
    bool call(const TextTarget& t, std::string_view method, std::optional<int> argument) override {
        // Only names in windows answer; a call to another window returns false and is not
        // recorded. Being in visibleWindows makes no difference here.
        if (!windows.count(std::string(t.window))) return false;
        calls.push_back({std::string(t.window), std::string(t.control), std::string(method), argument});
        return true;
    }

    // Compares what the windows show. The calls made and the two sets of window names are left
    // out, so two fakes that got the same texts through different calls are equal.
    bool operator==(const FakeLanguageTargets& o) const {
        return texts == o.texts && lists == o.lists && heights == o.heights && colours == o.colours;
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, List> lists;
    std::set<std::string> windows;          // windows that answer calls
    std::set<std::string> visibleWindows;
    std::map<std::string, int> heights;
    std::map<std::string, std::optional<UiColourPair>> colours;
    std::vector<Call> calls;
};

}  // namespace orveld::testing
