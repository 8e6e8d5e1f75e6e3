// The planning links' copy-data messages: the first byte chooses the message (even: the planning
// application's active routes, id 100; odd: the chart synchronizer's state record, id 277), the rest is
// its data as another program sent it. The synchronizer's message comes from its proven window; its
// answers go nowhere (no window is registered).
#include "chartprogram/links/NydraManager.h"
#include "chartprogram/links/PraduSyncManager.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct QuietHost final : orveld::PraduSyncHost {
    int mode = 0;
    bool ChartManagerExists() const override { return true; }
    int RedrawMode() const override { return mode; }
    orveld::com::HRESULT SetRedrawMode(int m) override {
        mode = m;
        return 0;
    }
    orveld::com::HRESULT RedrawAllViews() override {
        mode = 0;
        return 0;
    }
    void RaiseAlert(int, int) override {}
    void ClearAlert(int, int) override {}
    void ShowMessagePanel(const std::string&, const std::string&, int, int, bool, int, const std::string&,
                          const std::string&) override {}
    void HideMessagePanel() override {}
    bool IsMessagePanelVisible() const override { return false; }
    void RefreshChartSetList() override {}
    void OpenChartWindow(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        std::string first, second, text;
        const bool run = NydraManager::ReadActiveRoutesMessage(bytes, first, second, text);
        if (!run && text.empty()) __builtin_trap();   // a refused message always says why
        return 0;
    }
    static QuietHost host;
    static PraduSyncManager sync(host, os::WindowName{"TApplication", "Orveld"});
    (void)sync.HandleCopyData(kSyncMessageId, bytes, os::CopyDataSender{true, {kSynchronizerClass, kSynchronizerTitle}});
    sync.Tick();
    return 0;
}
