// The worker behind the AIO notices window: it reads the picked notices from the AIO workspace into records,
// lists them in the notice grid, shows one notice's attributes, texts and pictures, writes the AIO status
// text and finds a notice by name. It writes through the window's view (AioInspectorView.h), so it runs
// without widgets in tests. The window makes one panel and keeps it for its whole life.
//
// Picture entries write their picture once into an SDK temporary file ("file-system-temporary"), which
// goes away with the entry.
//
// Thread safety: main thread only.
//
// Example:
//   cEcsAioInspectorPanel panel(&window);
//   panel.FillFeatureList(pick, ids, ids.front());
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chartprogram/aio/AioInfo.h"
#include "chartprogram/aio/AioInspectorView.h"
#include "chartprogram/aio/DavodoAIOManager.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SdlSymbols.h"
#include "platform/davodo/SencFeatures.h"
#include "platform/davodo/SencStore.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld::davodo {

class cEcsAioInspectorPanel {
public:
    struct TXTEntry {
        std::vector<std::uint8_t> bytes;
        std::wstring name;
    };
    struct TifEntry {
        std::vector<std::uint8_t> bytes;
        sdk::SDKRefPtr<sdk::base::ISDKResource> resource;   // the temporary file, once written
        std::wstring path;
        std::wstring name;
    };

    // owner may be null: the panel then builds its records and shows nothing.
    explicit cEcsAioInspectorPanel(AioInspectorView* owner);
    virtual ~cEcsAioInspectorPanel();
    cEcsAioInspectorPanel(const cEcsAioInspectorPanel&) = delete;
    cEcsAioInspectorPanel& operator=(const cEcsAioInspectorPanel&) = delete;

    // --- The list and the selection -----------------------------------------------------------------------
    // Reads each notice by id from the AIO workspace (an id not found adds no record), sorts, fills the
    // grid and selects the row of select (else row 1). False without a grid.
    bool FillFeatureList(const GeoPoint& pickPosition, const AioFeatures& notices, AioFeatureId select);
    // Shows the notice of a grid row; false for the header row, a row outside the grid or the records.
    bool SelectRow(std::int32_t row);
    // Shows the text or picture entry of the selected tab.
    void ShowCurrentTabEntry();
    // The window has no tree: without a node data, false.
    bool SelectTreeNode(std::optional<std::int32_t> nodeData);

    // --- Status and search --------------------------------------------------------------------------------
    void AddDatasetInfo(sdk::gdb::IFeatureDataset* dataset);
    void ShowStatus();
    // The first T or P notice whose OBJNAM contains text (exact case), enabled by the three switches, and
    // which affects one of the candidate cells or names no cell at all (it is drawn over every chart): its
    // centre (degrees; longitude may lie in 180..360), its ENCAFF cells (none for such a notice), and the
    // notice shown alone in the window's details page. False when none.
    bool FindNotice(const std::string& text, double& latitude, double& longitude, const std::vector<std::string>& candidateCells,
                    std::vector<std::string>& affectedCells, bool showTemporary, bool showPreliminary, bool showEP);

    // --- Records ------------------------------------------------------------------------------------------
    void AddFeature(sdk::gdb::IWorkspace* workspace, const sdk::gdb::ObjectID& id);
    bool ReadAttribute(sdk::gdb::IFeature* feature, std::int32_t code, sdk::gdb::IClassCatalog* catalog,
                       sdk::gdb::IWorkspace* workspace, aio_info::Feature& record);
    // Fills value and text of attribute (its code set) from the feature; false when the value cannot be read.
    bool FormatAttributeValue(sdk::gdb::IFeature* feature, sdk::gdb::IClassCatalog* catalog, aio_info::Attribute& attribute);
    // The text of a value of attribute code; catalog null or not knowing the attribute: no attribute class.
    // The value is changed to its wide kind as the record keeps it. timeParts: SDKTimeToText's mask.
    [[nodiscard]] static std::wstring FormatValueText(sdk::SDKAny& value, std::int32_t code, sdk::gdb::IClassCatalog* catalog,
                                                      std::uint64_t timeParts);
    bool LoadAttributeBlobs(sdk::gdb::IWorkspace* workspace, aio_info::Attribute& attribute);
    static sdk::SDKResult GetDatasetInt32(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::int32_t& out);
    static sdk::SDKResult GetDatasetUInt16(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::uint16_t& out);
    static sdk::SDKResult GetDatasetInt64(sdk::gdb::IFeatureDataset* dataset, std::int32_t property, std::int64_t& out);
    void SelectDataset(std::int32_t index);

    // --- Details ------------------------------------------------------------------------------------------
    void Clear();
    void ShowFeatureDetails(const aio_info::Feature& feature);
    void FillAttributeList(const std::vector<aio_info::Attribute>& attributes);
    void ShowDatasetAttributes(const aio_info::Dataset& dataset);
    [[nodiscard]] std::vector<std::uint32_t> GetBlobIndices(const aio_info::Feature& feature, std::int32_t code) const;
    void LoadTextEntries(const aio_info::Feature& feature);
    void AddNationalTextEntries(const aio_info::Feature& feature);
    void LoadPictureEntries(const aio_info::Feature& feature);
    void SetPictureEntries(const std::vector<aio_info::AttributeBlob>& blobs);
    void BuildDetailTabs();
    void ShowCurrentText();
    void SelectNoticeOnChart(const sdk::gdb::ObjectID& id);
    void ClearNoticeOnChart();
    // A text's lines as the memo shows them: up to the first byte 0, cut at each LF (a CR stays).
    [[nodiscard]] static std::vector<std::string> SplitTextLines(const std::vector<std::uint8_t>& bytes);

    // --- Pictures -----------------------------------------------------------------------------------------
    void LoadPicture();
    // 0 when loaded or nothing to load; kSdkInternalError (0x80000003) on any failure, the view empty.
    sdk::SDKResult LoadCurrentPicture();
    void ClearPicture();
    void ZoomPictureIn();
    void ZoomPictureOut();
    [[nodiscard]] std::int32_t GetPictureZoom();
    // The shading of a chart palette type: 0 day, 75 dusk (1, 3), 90 night (2, 4); nullopt otherwise.
    [[nodiscard]] static std::optional<std::int32_t> ShadingOfPalette(std::int32_t paletteType);

    // --- What the panel holds -----------------------------------------------------------------------------
    [[nodiscard]] const std::vector<aio_info::Feature>& Features() const { return features; }
    [[nodiscard]] const aio_info::Feature& CurrentFeature() const { return currentFeature; }
    [[nodiscard]] const std::vector<aio_info::AttributeBlob>& Blobs() const { return blobs; }
    [[nodiscard]] const std::vector<TXTEntry>& TextEntries() const { return textEntries; }
    [[nodiscard]] const std::vector<TifEntry>& PictureEntries() const { return pictureEntries; }
    [[nodiscard]] std::optional<std::size_t> CurrentTextEntry() const { return currentTextEntry; }
    [[nodiscard]] std::optional<std::size_t> CurrentPictureEntry() const { return currentPictureEntry; }

protected:
    // The AIO manager the panel reads the workspace through (DavodoAIOManager::GetInstance).
    [[nodiscard]] virtual DavodoAIOManagerSP GetAioManager() const;

private:
    std::vector<aio_info::AttributeBlob> collectBlobs(const std::vector<std::uint32_t>& indices) const;
    void resetCurrentFeature();

    AioInspectorView* owner;
    AioGridView* featureGrid;
    AioListView* attributeList;
    AioMemoView* textMemo;
    std::int32_t selectedDataset = -1;
    std::vector<aio_info::Dataset> datasets;
    std::vector<aio_info::Feature> features;
    aio_info::Feature currentFeature;
    std::vector<aio_info::AttributeBlob> blobs;
    std::map<std::wstring, std::uint32_t> blobIndex;
    std::vector<TXTEntry> textEntries;
    std::optional<std::size_t> currentTextEntry;
    std::vector<TifEntry> pictureEntries;
    std::optional<std::size_t> currentPictureEntry;
    AioPictureView* pictureView;
};

// The notice grid's empty state: row 1 selected, the header texts, blank rows, two rows, header 27 high.
void ResetNoticeGrid(AioGridView& grid);

}  // namespace orveld::davodo
