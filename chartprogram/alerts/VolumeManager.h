// Volume of the alert sounds on the workstation's sound card: VolumeManager controls the master
// (speakers) output, VolumeWaveManager the wave (PCM) output. Both are one VolumeControl over a
// MixerBackend; on Linux the backend is the ALSA mixer of the default card, loaded by name
// (libasound.so.2). Without a sound card or without the library the instance stays uninitialised
// and silent ("no mixer"): GetVolume answers -1 and SetVolume does nothing.
//
// Volumes are on the 0..65535 scale of the program's sound settings; the ALSA backend maps them
// onto the control's own range.
//
// Thread safety: main thread only.
// Ownership: a VolumeControl owns its backend.
//
// Example:
//   orveld::VolumeManager volume;           // master output of the default card
//   if (alarm_sound_pc) volume.SetVolume(alarm_volume);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orveld {

enum class MixerLineKind { Speakers, WaveOut };

// The little of a sound mixer that the volume control needs.
class MixerBackend {
public:
    enum class OpenResult { NoDevice, Failed, Opened };
    struct Line {
        bool found = false;
        bool hasVolumeControl = false;
        bool enabled = false;
        std::string controlName;
        int channels = 0;
        std::uint32_t lineId = 0;
        std::uint32_t controlId = 0;
        std::uint32_t minimum = 0;
        std::uint32_t maximum = 0;
        std::uint32_t steps = 0;
    };
    virtual ~MixerBackend() = default;
    virtual OpenResult Open() = 0;
    [[nodiscard]] virtual Line FindLine(MixerLineKind kind) = 0;
    // Value of the first channel; false on failure.
    virtual bool ReadVolume(std::uint32_t* value) = 0;
    // Sets every channel; 0 on success, else the mixer's result code.
    virtual int WriteVolume(std::uint32_t value) = 0;
    // False when closing failed.
    virtual bool Close() = 0;
};

// The ALSA mixer of the default card, or nullptr-like behaviour (NoDevice) without one.
[[nodiscard]] std::unique_ptr<MixerBackend> MakeSystemMixerBackend();

class VolumeControl {
public:
    // Owner callback: (code, value, 0, 0, text); code 2 a message, 0 or 1 a volume-change notice.
    using Callback = std::function<void(int, std::uint32_t, int, int, const std::string&)>;

    VolumeControl(MixerLineKind kind, std::unique_ptr<MixerBackend> backend);
    virtual ~VolumeControl();
    VolumeControl(const VolumeControl&) = delete;
    VolumeControl& operator=(const VolumeControl&) = delete;

    void SetCallback(Callback cb) { m_callback = std::move(cb); }
    [[nodiscard]] std::int64_t GetVolume();   // first channel, -1 when not usable or on failure
    void SetVolume(std::uint32_t value);       // only within minimum..maximum
    // The mixer reports a changed control (its change-notice path).
    void OnControlChange(std::uint32_t controlId);

    [[nodiscard]] bool Initialised() const { return m_initialised; }
    [[nodiscard]] bool LineFound() const { return m_lineFound; }
    [[nodiscard]] bool Usable() const { return m_usable; }
    [[nodiscard]] int Channels() const { return m_channels; }

protected:
    [[nodiscard]] std::uint32_t Minimum() const { return m_minimum; }
    [[nodiscard]] std::uint32_t Maximum() const { return m_maximum; }

private:
    void Report(const std::string& text);
    void Closing();

    MixerLineKind m_kind;
    std::unique_ptr<MixerBackend> m_backend;
    std::string m_prefix;
    Callback m_callback;
    bool m_initialised = false;
    bool m_lineFound = false;
    bool m_usable = false;
    std::uint32_t m_lineId = 0;
    std::uint32_t m_controlId = 0;
    int m_channels = 0;
    std::uint32_t m_minimum = 0xFFFFFFFFu;
    std::uint32_t m_maximum = 0xFFFFFFFFu;
    std::uint32_t m_steps = 0;
};

class VolumeManager : public VolumeControl {
public:
    VolumeManager();
    explicit VolumeManager(std::unique_ptr<MixerBackend> backend);
    ~VolumeManager() override;
};

class VolumeWaveManager : public VolumeControl {
public:
    VolumeWaveManager();
    explicit VolumeWaveManager(std::unique_ptr<MixerBackend> backend);
    ~VolumeWaveManager() override;
    // The control's bounds; -1 when not usable.
    [[nodiscard]] std::int64_t GetMinimum() const { return Usable() ? std::int64_t(Minimum()) : -1; }
    [[nodiscard]] std::int64_t GetMaximum() const { return Usable() ? std::int64_t(Maximum()) : -1; }
};

// The live instance of each class (nullptr when none was constructed successfully).
[[nodiscard]] VolumeManager* VolumeManagerInstance();
[[nodiscard]] VolumeWaveManager* VolumeWaveManagerInstance();

}  // namespace orveld
