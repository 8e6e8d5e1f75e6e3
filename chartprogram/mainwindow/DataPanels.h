// DataPanels: what the main window's data panels show - the texts, hints and states of the read-outs that
// the timers write (position, course, speed, heading, log, depth, GNSS quality, set and drift, wind, clock,
// dead reckoning, chart-drawing seconds, radar messages, autopilot mode) - kept apart from the widgets so
// the timers' logic is tested without a window. The main window's panel widget shows it; every change
// bumps `version`, so the widget refreshes only when something changed.
//
// Texts are 8-bit (Windows-1252) bytes as everywhere in the program's logic ("\xB0" is the degree sign).
//
// Thread safety: main thread only.
// Ownership: one program-wide instance, dataPanels(); tests reset it with resetDataPanelsForTesting().
//
// Example:
//   orveld::DataPanels& p = orveld::dataPanels();
//   p.set(p.txSats, "7 sats");
//   if (p.txSats.text == "7 sats") ...;
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

struct PanelControl {
    std::string text;
    std::string hint;
    bool enabled = true;
    bool visible = true;
    bool warningColours = false;   // the GNSS-warning / highlight pair instead of window text on button face
    int offsetX = 0;               // pixels the text is moved right (longitude of a western position)
};

// The dual compass of the drift panel.
struct DriftCompass {
    double centre = 0;     // drift speed, knots
    double pointer1 = 0;   // heading, degrees
    double pointer2 = 0;   // set, degrees
};

struct DataPanels {
    // Position, course and speed (the "X" twins are the enlarged panel's copies).
    PanelControl txLat, txLon;
    PanelControl txCOG, txCOGX, txSOG, txSOGX;
    PanelControl txCOGref, txCOGrefX, txSOGref, txSOGrefX;
    PanelControl txHDT, txHDTX, txHDG2, txHDG2X;
    PanelControl txSTW, txSTWX;
    PanelControl txGPS, txSats;
    PanelControl txDpt;
    PanelControl txDriftSpd, txDriftDir;
    DriftCompass sDrift;
    PanelControl txWndSpd, txWndDir;
    // Clock.
    PanelControl TimeDateLabel, TimeHrLabel, TimeMinLabel, TimeSepLabel;
    // Dead reckoning.
    PanelControl pnDR, txDRcrs, txDRspd, edDRcrs, edDRspd;
    // Position offsets (its values are PositionOffsets'); hidden until "Nav. position offset" shows it.
    PanelControl OffsetPanel;
    // Other panels and buttons the timers change.
    PanelControl pnChartTimer, pnRadarMsg, pnApMode, pnBrill, IpRqPanel, CheckPanel, WpPanel;
    PanelControl AutoBtn, EventMarkBtn, btnApTrack, btnApHdg, ZoomInBtn, QueryBtn, udWheelover, edWheelover;
    PanelControl edDraught;
    double iOdometer1 = 0;   // trip distance shown, NM
    std::uint64_t version = 0;

    // Writes the text (and bumps the version) only when it differs.
    void set(PanelControl& c, std::string_view text);
    void setHint(PanelControl& c, std::string_view hint);
    void setEnabled(PanelControl& c, bool enabled);
    void setVisible(PanelControl& c, bool visible);
    void setWarningColours(PanelControl& c, bool on);
    void setOffset(PanelControl& c, int offsetX);
    void touch() { ++version; }
};

[[nodiscard]] DataPanels& dataPanels();
void resetDataPanelsForTesting();

}  // namespace orveld
