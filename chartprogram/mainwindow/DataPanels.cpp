/*
 * Holds the single panel state that the timers write and the widgets show. Each setter compares
 * first and raises the version only on a real change, so a reader that remembers the last version
 * can skip needless refreshes.
 */
#include "chartprogram/mainwindow/DataPanels.h"

namespace orveld {

namespace {
DataPanels initialPanels() {
    // The fields are written directly rather than through the setters, so a fresh state starts at
    // version 0.
    DataPanels p;
    // Hidden until their steps show them.
    for (PanelControl* c : {&p.pnDR, &p.OffsetPanel, &p.pnChartTimer, &p.pnRadarMsg, &p.pnBrill, &p.IpRqPanel, &p.CheckPanel,
                            &p.txHDG2, &p.txHDG2X})
        c->visible = false;
    p.AutoBtn.enabled = false;
    return p;
}
DataPanels g_panels = initialPanels();
}  // namespace

void DataPanels::set(PanelControl& c, std::string_view text) {
    if (c.text == text) return;
    c.text.assign(text);
    ++version;
}

void DataPanels::setHint(PanelControl& c, std::string_view hint) {
    if (c.hint == hint) return;
    c.hint.assign(hint);
    ++version;
}

void DataPanels::setEnabled(PanelControl& c, bool enabled) {
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    ++version;
}

void DataPanels::setVisible(PanelControl& c, bool visible) {
    if (c.visible == visible) return;
    c.visible = visible;
    ++version;
}

void DataPanels::setWarningColours(PanelControl& c, bool on) {
    if (c.warningColours == on) return;
    c.warningColours = on;
    ++version;
}

void DataPanels::setOffset(PanelControl& c, int offsetX) {
    if (c.offsetX == offsetX) return;
    c.offsetX = offsetX;
    ++version;
}

DataPanels& dataPanels() { return g_panels; }

// Assigns into the same object, so references obtained earlier from dataPanels() stay valid and
// see the initial values.
void resetDataPanelsForTesting() { g_panels = initialPanels(); }

}  // namespace orveld
