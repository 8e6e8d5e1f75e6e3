// ALSA mixer of the default card behind MixerBackend, loaded by name so that the program runs (with
// "no mixer") where libasound is absent. Only the public C entry points of the library are used.
#include "chartprogram/alerts/VolumeManager.h"

#include <dlfcn.h>

#include <cmath>
#include <vector>

namespace orveld {

namespace {

struct snd_mixer_t;
struct snd_mixer_elem_t;

// Entry points of libasound.so.2 (alsa-lib simple mixer API).
struct AlsaApi {
    // dlsym checks a name and not a signature, so each type here must match the C prototype of its
    // function. The pointers stay null until Resolve fills them.
    int (*card_next)(int*) = nullptr;
    int (*mixer_open)(snd_mixer_t**, int) = nullptr;
    int (*mixer_close)(snd_mixer_t*) = nullptr;
    int (*mixer_attach)(snd_mixer_t*, const char*) = nullptr;
    int (*selem_register)(snd_mixer_t*, void*, void*) = nullptr;
    int (*mixer_load)(snd_mixer_t*) = nullptr;
    snd_mixer_elem_t* (*first_elem)(snd_mixer_t*) = nullptr;
    snd_mixer_elem_t* (*elem_next)(snd_mixer_elem_t*) = nullptr;
    const char* (*selem_get_name)(snd_mixer_elem_t*) = nullptr;
    int (*selem_is_active)(snd_mixer_elem_t*) = nullptr;
    int (*selem_has_playback_volume)(snd_mixer_elem_t*) = nullptr;
    int (*selem_has_playback_channel)(snd_mixer_elem_t*, int) = nullptr;
    int (*selem_get_playback_volume_range)(snd_mixer_elem_t*, long*, long*) = nullptr;
    int (*selem_get_playback_volume)(snd_mixer_elem_t*, int, long*) = nullptr;
    int (*selem_set_playback_volume_all)(snd_mixer_elem_t*, long) = nullptr;
};

constexpr std::uint32_t kScaleMax = 65535;   // the program's volume scale

// Open must return Opened before FindLine is called, since FindLine walks the mixer through the
// loaded functions. FindLine then chooses the element and range that ReadVolume and WriteVolume
// work on, and its latest match replaces the earlier one.
class AlsaMixerBackend final : public MixerBackend {
public:
    // The mixer goes first because its close function lives in the library that dlclose may
    // unload. A set m_mixer also implies that Resolve succeeded, so the pointer called here is
    // filled.
    ~AlsaMixerBackend() override {
        if (m_mixer) m_api.mixer_close(m_mixer);
        if (m_lib) dlclose(m_lib);
    }

    OpenResult Open() override {
        m_lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib || !Resolve()) return OpenResult::NoDevice;
        // Starting from -1 asks for the first card; a card still at -1 after a successful call
        // means there is none.
        int card = -1;
        if (m_api.card_next(&card) < 0 || card < 0) return OpenResult::NoDevice;
        if (m_api.mixer_open(&m_mixer, 0) < 0) return OpenResult::Failed;
        if (m_api.mixer_attach(m_mixer, "default") < 0 || m_api.selem_register(m_mixer, nullptr, nullptr) < 0 ||
            m_api.mixer_load(m_mixer) < 0) {
            m_api.mixer_close(m_mixer);
            m_mixer = nullptr;
            return OpenResult::Failed;
        }
        return OpenResult::Opened;
    }

    Line FindLine(MixerLineKind kind) override {
        Line line;
        const std::string wanted = kind == MixerLineKind::Speakers ? "Master" : "PCM";
        std::uint32_t index = 0;
        // index counts every element passed, matching or not, so the ids are positions in this
        // walk: a "Master" in third place gets 2.
        for (snd_mixer_elem_t* e = m_api.first_elem(m_mixer); e; e = m_api.elem_next(e), ++index) {
            const char* name = m_api.selem_get_name(e);
            if (!name || wanted != name) continue;
            m_elem = e;
            line.found = true;
            line.lineId = index;
            line.controlId = index;
            line.controlName = std::string(name) + " Volume";
            for (int ch = 0; ch <= 31; ++ch) line.channels += m_api.selem_has_playback_channel(e, ch) ? 1 : 0;
            // The range is asked for only when a playback volume exists. A range without a single
            // step counts as no volume control.
            line.hasVolumeControl = m_api.selem_has_playback_volume(e) != 0 &&
                                    m_api.selem_get_playback_volume_range(e, &m_min, &m_max) >= 0 && m_max > m_min;
            line.enabled = m_api.selem_is_active(e) != 0;
            line.minimum = 0;
            line.maximum = kScaleMax;
            line.steps = line.hasVolumeControl ? static_cast<std::uint32_t>(m_max - m_min) : 0;
            return line;
        }
        return line;
    }

    bool ReadVolume(std::uint32_t* value) override {
        long raw = 0;
        // Channel 0 alone stands for the line, while WriteVolume sets all channels alike. The raw
        // value is shifted by m_min and stretched to the program's scale: raw 44 in a range of 0
        // to 87 gives 33144.
        if (!m_elem || m_api.selem_get_playback_volume(m_elem, 0, &raw) < 0) return false;
        *value = static_cast<std::uint32_t>(std::lround(double(raw - m_min) * kScaleMax / double(m_max - m_min)));
        return true;
    }

    int WriteVolume(std::uint32_t value) override {
        if (!m_elem) return -1;
        // Inverse of ReadVolume, rounded to the nearest card step, so a value need not read back
        // unchanged: with a range of 0 to 87, 32768 becomes 44, which reads as 33144.
        const long raw = m_min + std::lround(double(value) * double(m_max - m_min) / kScaleMax);
        const int rc = m_api.selem_set_playback_volume_all(m_elem, raw);
        return rc < 0 ? -rc : 0;
    }

    // The element belongs to the mixer, so it is dropped too, and volume calls then fail until
    // FindLine matches again. The library stays loaded until the destructor. Closing with no open
    // mixer succeeds.
    bool Close() override {
        m_elem = nullptr;
        if (!m_mixer) return true;
        const int rc = m_api.mixer_close(m_mixer);
        m_mixer = nullptr;
        return rc >= 0;
    }

private:
    template <typename Fn>
    bool Load(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(dlsym(m_lib, name));
        return fn != nullptr;
    }
    // The chain stops at the first name not found, and Open then reports NoDevice before it calls
    // through any of the pointers.
    bool Resolve() {
        return Load(m_api.card_next, "snd_card_next") && Load(m_api.mixer_open, "snd_mixer_open") &&
               Load(m_api.mixer_close, "snd_mixer_close") && Load(m_api.mixer_attach, "snd_mixer_attach") &&
               Load(m_api.selem_register, "snd_mixer_selem_register") && Load(m_api.mixer_load, "snd_mixer_load") &&
               Load(m_api.first_elem, "snd_mixer_first_elem") && Load(m_api.elem_next, "snd_mixer_elem_next") &&
               Load(m_api.selem_get_name, "snd_mixer_selem_get_name") &&
               Load(m_api.selem_is_active, "snd_mixer_selem_is_active") &&
               Load(m_api.selem_has_playback_volume, "snd_mixer_selem_has_playback_volume") &&
               Load(m_api.selem_has_playback_channel, "snd_mixer_selem_has_playback_channel") &&
               Load(m_api.selem_get_playback_volume_range, "snd_mixer_selem_get_playback_volume_range") &&
               Load(m_api.selem_get_playback_volume, "snd_mixer_selem_get_playback_volume") &&
               Load(m_api.selem_set_playback_volume_all, "snd_mixer_selem_set_playback_volume_all");
    }

    void* m_lib = nullptr;
    AlsaApi m_api;
    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_elem = nullptr;
    long m_min = 0;
    long m_max = 0;
};

}  // namespace

std::unique_ptr<MixerBackend> MakeSystemMixerBackend() { return std::make_unique<AlsaMixerBackend>(); }

}  // namespace orveld
