/*
 * Opens a mixer through a MixerBackend, looks up one output line and then reads, sets and watches
 * that line's volume. The constructor does all the setup, and its outcome decides what later calls
 * do: reading, setting and change notices all stop early unless the control ended up usable. The
 * two derived classes differ in the line they ask for and in the global pointer through which the
 * rest of the program finds them.
 */
#include "chartprogram/alerts/VolumeManager.h"

#include <QDebug>

#include <cstdio>

namespace orveld {

namespace {
VolumeManager* g_volumeManager = nullptr;
VolumeWaveManager* g_volumeWaveManager = nullptr;
}  // namespace

VolumeManager* VolumeManagerInstance() { return g_volumeManager; }
VolumeWaveManager* VolumeWaveManagerInstance() { return g_volumeWaveManager; }

VolumeControl::VolumeControl(MixerLineKind kind, std::unique_ptr<MixerBackend> backend)
    : m_kind(kind),
      m_backend(std::move(backend)),
      m_prefix(kind == MixerLineKind::Speakers ? ".MasterOutputVolume: " : ".WaveOutputVolume: ") {
    if (!m_backend) return;
    switch (m_backend->Open()) {
        case MixerBackend::OpenResult::NoDevice: return;   // no mixer: silently uninitialised
        case MixerBackend::OpenResult::Failed: Report("FAILURE: Could not open Mixer."); return;
        case MixerBackend::OpenResult::Opened: break;
    }
    // Set only after a successful open, so the destructor does not close a mixer that never
    // opened.
    m_initialised = true;
    // No callback can be set yet, so messages from the constructor reach only the debug output.
    Report("Initializing for Source MasterOut Line ..");
    const MixerBackend::Line line = m_backend->FindLine(kind);
    if (!line.found) {
        Report("FAILURE: Could not get Speakers Destionation Line for the MasterOut Source Line while initilaizing.");
        // Clears m_initialised again, which keeps the derived constructor from publishing this
        // object and the destructor from closing twice.
        Closing();
        return;
    }
    if (!line.hasVolumeControl) {
        Report("WARNING: Could not get the Speakers Source line Volume Control while initilaizing.");
    } else if (!line.enabled) {
        Report("WARNING: The Volume Control is disabled.");
    } else {
        m_usable = true;
        Report("\"" + line.controlName + "\" Volume control for the Speakers Source Line adopted.");
    }
    m_channels = line.channels;
    m_lineId = line.lineId;
    // A disabled control still gets its id and bounds, but stays unusable because m_usable is set
    // nowhere else.
    if (line.hasVolumeControl) {
        m_controlId = line.controlId;
        m_minimum = line.minimum;
        m_maximum = line.maximum;
        m_steps = line.steps;
    }
    m_lineFound = true;
}

VolumeControl::~VolumeControl() {
    if (m_initialised) Closing();
}

void VolumeControl::Report(const std::string& text) {
    const std::string message = m_prefix + text;
    qDebug().noquote() << QString::fromStdString(message);
    if (m_callback) m_callback(2, 0, 0, 0, message);
}

void VolumeControl::Closing() {
    if (m_backend && !m_backend->Close()) Report("WARNING: Could not close Mixer.");
    m_lineFound = false;
    m_initialised = false;
    m_usable = false;
}

// The result is 64 bits wide so that -1 stays distinct from a reading of 4294967295.
std::int64_t VolumeControl::GetVolume() {
    if (!m_usable) return -1;
    std::uint32_t v = 0;
    if (!m_backend->ReadVolume(&v)) {
        Report("FAILURE: Could not get volume.");
        return -1;
    }
    return v;
}

void VolumeControl::SetVolume(std::uint32_t value) {
    // Both bounds are accepted; a value outside them is dropped, not clamped: with 0..65535, 65536
    // changes nothing.
    if (!m_usable || value < m_minimum || value > m_maximum) return;
    const int result = m_backend->WriteVolume(value);
    if (result != 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "FAILURE: Could not set volume(%d) mmResult=%d", static_cast<int>(value), result);
        Report(buf);
    }
}

void VolumeControl::OnControlChange(std::uint32_t controlId) {
    if (!m_usable || controlId != m_controlId) return;
    // The notice carries no value, so the volume is read back; a failed read sends the failure
    // message instead of a volume.
    const std::int64_t v = GetVolume();
    if (v != -1 && m_callback) m_callback(m_kind == MixerLineKind::Speakers ? 0 : 1, static_cast<std::uint32_t>(v), 0, 0, {});
}

VolumeManager::VolumeManager() : VolumeManager(MakeSystemMixerBackend()) {}
VolumeManager::VolumeManager(std::unique_ptr<MixerBackend> backend)
    : VolumeControl(MixerLineKind::Speakers, std::move(backend)) {
    // Initialised does not mean usable: a line without a volume control is published too, and its
    // GetVolume answers -1.
    if (Initialised()) g_volumeManager = this;
}
VolumeManager::~VolumeManager() {
    // An older instance destroyed after a newer one took over must leave the newer one's pointer
    // alone.
    if (g_volumeManager == this) g_volumeManager = nullptr;
}

VolumeWaveManager::VolumeWaveManager() : VolumeWaveManager(MakeSystemMixerBackend()) {}
VolumeWaveManager::VolumeWaveManager(std::unique_ptr<MixerBackend> backend)
    : VolumeControl(MixerLineKind::WaveOut, std::move(backend)) {
    if (Initialised()) g_volumeWaveManager = this;
}
VolumeWaveManager::~VolumeWaveManager() {
    if (g_volumeWaveManager == this) g_volumeWaveManager = nullptr;
}

}  // namespace orveld
