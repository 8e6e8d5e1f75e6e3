/*
 * Turns an ISO 8211 field description into a list of subfields, and builds such descriptions for
 * writing. parse cuts the bytes into controls, name, array descriptor and format controls; make
 * starts from those parts and assembles the bytes. Both then pair the labels with the expanded
 * formats, one format for each label, and note where the repeating group starts and how wide it
 * is. Field "0000" skips that pairing and has no subfields.
 */
#include "chartprogram/S63Loader/iso8211/FieldDefn.h"

namespace orveld::iso8211 {

namespace {

// Splits a comma list at the top nesting level.
bool splitTopLevel(std::string_view text, std::vector<std::string_view>& items) {
    // Commas inside parentheses do not split: "A(3,2),I" gives "A(3,2)" and "I". A closing
    // parenthesis too many fails at once, one too few at the end. The items are views into text,
    // which must outlive them.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth < 0) return false;
        if (text[i] == ',' && depth == 0) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0) return false;
    items.push_back(text.substr(start));
    return true;
}

// Appends the formats of a comma list to out, writing repeats in full: "2A,2(I(3),R)" gives A, A,
// I(3), R, I(3), R. A group calls the function again on its inner text; an empty item, as in
// "A,,I", fails.
bool expand(std::string_view text, std::vector<std::string>& out, int depth) {
    // Nesting deeper than any real format: a crafted file would otherwise recurse without end.
    if (depth > 8) return false;
    std::vector<std::string_view> items;
    if (!splitTopLevel(text, items)) return false;
    for (std::string_view item : items) {
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty()) return false;
        std::size_t digits = 0;
        while (digits < item.size() && item[digits] >= '0' && item[digits] <= '9') ++digits;
        std::size_t count = 1;
        if (digits > 0) {
            // Four digits at most keep the count at 9999 or below, so neither the sum nor the
            // product tested below can overflow.
            if (digits > 4) return false;
            count = 0;
            for (std::size_t i = 0; i < digits; ++i) count = count * 10 + static_cast<std::size_t>(item[i] - '0');
            if (count == 0) return false;
        }
        const std::string_view body = item.substr(digits);
        if (body.empty()) return false;
        std::vector<std::string> one;
        // Only a body that starts with a parenthesis is a group; "A(3)" starts with its type
        // letter and stays whole. Text such as "(A)(B)" gets past the test of both ends but fails
        // in the nested split, where the depth falls below zero.
        if (body.front() == '(') {
            if (body.back() != ')') return false;
            if (!expand(body.substr(1, body.size() - 2), one, depth + 1)) return false;
        } else {
            one.emplace_back(body);
        }
        // A field has at most a few hundred subfields; a repeat count beyond that is damage.
        if (out.size() + count * one.size() > 4096) return false;
        for (std::size_t k = 0; k < count; ++k) out.insert(out.end(), one.begin(), one.end());
    }
    return true;
}

}  // namespace

bool expandFormatControls(std::string_view controls, std::vector<std::string>& out) {
    out.clear();
    while (!controls.empty() && controls.front() == ' ') controls.remove_prefix(1);
    while (!controls.empty() && controls.back() == ' ') controls.remove_suffix(1);
    // Blank controls and "()" are valid and give no formats; other text needs its outer
    // parentheses.
    if (controls.empty()) return true;
    if (controls.size() < 2 || controls.front() != '(' || controls.back() != ')') return false;
    const std::string_view inner = controls.substr(1, controls.size() - 2);
    if (inner.empty()) return true;
    return expand(inner, out, 0);
}

bool FieldDefn::parse(std::string_view tag, std::string_view bytes, std::size_t fieldControlLength) {
    // Cleared first, so an early return cannot leave the flag of a previous parse standing.
    m_valid = false;
    m_tag = std::string(tag);
    m_ddrBytes = std::string(bytes);
    // m_ddrBytes ends in a field terminator either way, kept or added, while the parsed view goes
    // on without it.
    if (!bytes.empty() && static_cast<std::uint8_t>(bytes.back()) == kFieldTerminator) bytes.remove_suffix(1);
    else m_ddrBytes.push_back(static_cast<char>(kFieldTerminator));
    if (bytes.size() < fieldControlLength) return false;
    m_controls = std::string(bytes.substr(0, fieldControlLength));
    bytes.remove_prefix(fieldControlLength);
    // name UT arrayDescriptor UT formatControls; the last two may be missing.
    const auto ut1 = bytes.find(static_cast<char>(kUnitTerminator));
    // Without a unit terminator find gives npos, and substr then takes all that is left as the
    // name.
    m_name = std::string(bytes.substr(0, ut1));
    m_arrayDescriptor.clear();
    m_formatControls.clear();
    if (ut1 != std::string_view::npos) {
        const std::string_view rest = bytes.substr(ut1 + 1);
        const auto ut2 = rest.find(static_cast<char>(kUnitTerminator));
        m_arrayDescriptor = std::string(rest.substr(0, ut2));
        if (ut2 != std::string_view::npos) m_formatControls = std::string(rest.substr(ut2 + 1));
    }
    if (m_tag == "0000") {
        // The field control field: its descriptor lists tag pairs; no subfields.
        m_subfields.clear();
        m_repeatStart = 0;
        m_valid = true;
        return true;
    }
    m_valid = parseLabelsAndFormats();
    return m_valid;
}

bool FieldDefn::parseLabelsAndFormats() {
    m_subfields.clear();
    m_repeatStart = std::string::npos;
    m_groupWidth = 0;
    std::vector<std::string> labels;
    std::string current;
    bool repeatMark = false;
    std::size_t index = 0;
    // Closes the label collected so far. An empty one is dropped, so "A!!B" has two labels. A
    // leading star is cut off and marks the start of the repeating group, and only the first star
    // counts: "A!*B!C" gives A, B, C with the group starting at index 1. Backslashes just end a
    // label; they do not set the start themselves.
    const auto finish = [&] {
        if (current.empty() && !repeatMark) return;
        if (!current.empty() && current.front() == '*') {
            repeatMark = true;
            current.erase(0, 1);
        }
        if (repeatMark && m_repeatStart == std::string::npos) m_repeatStart = index;
        labels.push_back(current);
        current.clear();
        repeatMark = false;
        ++index;
    };
    for (std::size_t i = 0; i < m_arrayDescriptor.size(); ++i) {
        const char c = m_arrayDescriptor[i];
        if (c == '!') {
            finish();
        } else if (c == '\\') {
            // "\\" separates the labels given once from the repeating group.
            finish();
            while (i + 1 < m_arrayDescriptor.size() && m_arrayDescriptor[i + 1] == '\\') ++i;
        } else {
            current.push_back(c);
        }
    }
    finish();

    std::vector<std::string> formats;
    if (!expandFormatControls(m_formatControls, formats)) return false;
    if (labels.empty()) {
        // An elementary field: one unnamed subfield per format.
        labels.assign(formats.size(), std::string());
    }
    // Labels and formats pair by position, so unequal counts are refused: "A!B" with "(3A)" fails.
    if (formats.size() != labels.size()) return false;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SubfieldDefn s;
        s.name = labels[i];
        if (!s.setFormat(formats[i])) return false;
        m_subfields.push_back(std::move(s));
    }
    // Without a star the start equals the number of subfields, which stands for no repeating
    // group.
    if (m_repeatStart == std::string::npos || m_repeatStart > m_subfields.size()) m_repeatStart = m_subfields.size();
    if (m_repeatStart < m_subfields.size()) {
        std::size_t width = 0;
        for (std::size_t i = m_repeatStart; i < m_subfields.size(); ++i) {
            // One variable subfield makes the width of the whole group unknown, so the sum so far
            // is dropped and m_groupWidth stays 0. Two fixed subfields of width 4 give 8.
            if (m_subfields[i].isVariable()) {
                width = 0;
                break;
            }
            width += m_subfields[i].width();
        }
        m_groupWidth = width;
    }
    return true;
}

FieldDefn FieldDefn::make(std::string_view tag, std::string_view name, Structure structure, Type type,
                          std::string_view arrayDescriptor, std::string_view formatControls) {
    FieldDefn d;
    d.m_tag = std::string(tag);
    // Structure and type take one character each and the literal seven, nine in all. The last
    // three are spaces, so declaresTwoByteText is false for a field made here.
    d.m_controls = std::string(1, static_cast<char>(structure)) + static_cast<char>(type) + "00;&   ";
    d.m_name = std::string(name);
    d.m_arrayDescriptor = std::string(arrayDescriptor);
    d.m_formatControls = std::string(formatControls);
    // The order is the one parse reads. When there are no format controls their unit terminator is
    // left out too, and parse takes that as empty controls.
    d.m_ddrBytes = d.m_controls + d.m_name + static_cast<char>(kUnitTerminator) + d.m_arrayDescriptor;
    if (!d.m_formatControls.empty()) d.m_ddrBytes += static_cast<char>(kUnitTerminator) + d.m_formatControls;
    d.m_ddrBytes += static_cast<char>(kFieldTerminator);
    // A bad descriptor still returns an object, with m_valid false.
    d.m_valid = d.m_tag == "0000" ? true : d.parseLabelsAndFormats();
    return d;
}

const SubfieldDefn* FieldDefn::findSubfield(std::string_view name) const {
    const int i = subfieldIndex(name);
    return i < 0 ? nullptr : &m_subfields[static_cast<std::size_t>(i)];
}

// The first match wins when names repeat. The subfields of an elementary field have empty names,
// so an empty name finds the first of them.
int FieldDefn::subfieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_subfields.size(); ++i)
        if (m_subfields[i].name == name) return static_cast<int>(i);
    return -1;
}

// The length test comes first because compare throws when its start lies past the end of the
// string.
bool FieldDefn::declaresTwoByteText() const { return m_controls.size() >= 9 && m_controls.compare(6, 3, "%/A") == 0; }

}  // namespace orveld::iso8211
