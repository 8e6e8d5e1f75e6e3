// Colour files the presentation tests write: colour-table text files, Presentation Library input files and
// monitor characterisation files, plus a capture of the calibrator's log lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chartprogram/presentation/ColorCalibrator.h"
#include "platform/chartengine/ColourTable.h"

namespace orveld::testsupport {

// The 63 tokens in colour-table order, with BKAJ1/BKAJ2 at the end.
inline std::vector<std::string> tokenNames()
{
    std::vector<std::string> out;
    for (int i = 0; i < chartengine::kColourTokenCount; ++i)
        out.emplace_back(chartengine::colourTokenName(static_cast<chartengine::ColourToken>(i)));
    return out;
}

// A colour-table text file as Pirnel writes it: entry i holds levels (base + i, base + i + 1, base + i + 2)
// clipped to 255.
inline std::string palText(std::string_view table, int base, const std::vector<std::string>& tokens = tokenNames())
{
    std::string s = "\r\n\r\n\r\nTable: " + std::string(table) + "\r\n\r\n";
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const int v = base + static_cast<int>(i);
        s += tokens[i] + ";na;0.2800;0.3100;40.;" + std::to_string(std::min(v, 255)) + ";" + std::to_string(std::min(v + 1, 255)) +
             ";" + std::to_string(std::min(v + 2, 255)) + "\r\n";
    }
    return s;
}

struct ColEntry {
    std::string token;
    double x;
    double y;
    double L;
    std::string description;
};

// A Presentation Library input file: per table a "COLS" line with the name at character 19, then one
// colour per line after the 9 characters of field tag and length, fields ended by 0x1F, then "****".
inline std::string colText(const std::vector<std::pair<std::string, std::vector<ColEntry>>>& tables)
{
    std::string s = "0001    LBID\r\n";
    for (const auto& [name, entries] : tables) {
        s += "COLS   32CTUS  1.0" + std::string(" ") + name + "\x1f\r\n";
        for (const auto& e : entries) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "CCIE   42%-5.5s%.4f\x1f%.4f\x1f%.2f\x1f%s\x1f", e.token.c_str(), e.x, e.y, e.L,
                          e.description.c_str());
            s += buf;
            s += "\r\n";
        }
        s += "****\r\n";
    }
    return s;
}

// Collects the calibrator's log lines while it lives.
class LogCapture {
public:
    LogCapture() { setColorCalibratorLogSink([this](std::string_view l) { lines.emplace_back(l); }); }
    ~LogCapture() { setColorCalibratorLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;
};

}  // namespace orveld::testsupport
