// Shared helpers of the catalogue tests: one chart database of the S-58 test cells and GB5X01NW, made once per
// test program, the feature identification numbers of GB5X01NW's objects, and the catalogue of the program
// folder's default data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/chartengine/ChartDatabase.h"

namespace orveld::catalogue::testsupport {

// The database (name "Library") with every S-58 cell that imports and GB5X01NW; its folder.
const chartengine::ChartDatabasePtr& libraryDatabase();
const std::filesystem::path& libraryFolder();
// The identifier of the GB5X01NW object of a feature identification number.
std::optional<chartengine::ObjectIdentifier> gbObject(std::uint32_t fidn);
// data/default/ManUpdate.htm.
std::filesystem::path defaultCatalogue();
std::filesystem::path testCell(const char* relativeToEnc);

}  // namespace orveld::catalogue::testsupport

#include <QtCore/QSize>
#include <QtGui/QImage>
#include <memory>
#include <string>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "testing/TempProgramFolder.h"

namespace orveld::catalogue::testsupport {

class FakeWindow : public ChartWindow {
public:
    explicit FakeWindow(QSize size) : m_size(size) {}
    QSize ClientSize() const override { return m_size; }
    QSize ScreenSize() const override { return m_size; }
    bool IsVisibleAt(QPoint) const override { return true; }

private:
    QSize m_size;
};

// A chart manager with the main view (27) on a fake window over the library database, registered in a
// temporary program folder, its drawing thread running.
struct LibraryView {
    explicit LibraryView(QSize size = {1920, 1080});
    ~LibraryView();
    // Moves the view (inside one bracket) and waits for the picture of the new state.
    bool showAndWait(GeoPoint centre, double scale);
    // Redraws and waits for the new picture.
    bool redrawAndWait();
    [[nodiscard]] QImage picture() const;
    // What the views logged so far (for the message of a failed wait).
    [[nodiscard]] std::string log() const;
    orveld::testing::TempProgramFolder home;
    FakeWindow window;
    MapManager manager;
    std::unique_ptr<MapView> view;
    bool ready = false;
};

}  // namespace orveld::catalogue::testsupport
