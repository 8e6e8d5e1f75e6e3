// The information overlay in a running main chart view, for the overlay's tests and the render_aio tool:
// the SDK configured over a temporary program folder with the shipped portrayal files, the fixture's AIO
// store (GB810001, GB810002), a chart database holding GB500003 and the main view (id 27, 800 × 600) on it
// with the AIO switch on, drawn by the view's own drawing thread.
//
// Thread safety: main thread; the pictures come from the view's drawing thread.
//
// Example:
//   AioScene scene(portrayalFolder);
//   if (scene.start("(S63-GB)") && scene.show(centre, 12000)) save(scene.picture());
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/geodesy/GeoPoint.h"
#include "testing/AioFixtures.h"
#include "testing/TempProgramFolder.h"

namespace orveld::testing {

// The middle of the fixture's notices (AA500003's middle).
[[nodiscard]] GeoPoint aioSceneCentre();

class AioScene {
public:
    // Configures the SDK over a new program folder and builds the store; ready() tells whether it worked.
    explicit AioScene(const std::filesystem::path& portrayalFolder);
    // The same over another medium: writeSource writes it below the folder given (writeAioSource's contract).
    using SourceWriter = std::function<bool(const std::filesystem::path&, AioSource&, std::string*)>;
    AioScene(const std::filesystem::path& portrayalFolder, const SourceWriter& writeSource);
    ~AioScene();
    AioScene(const AioScene&) = delete;
    AioScene& operator=(const AioScene&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] const TempProgramFolder& home() const { return m_home; }
    [[nodiscard]] const AioSource& source() const { return m_source; }

    // Registers a chart database of that name holding GB500003 and starts the main view on it, the
    // overlay's layer manager installed and the AIO switch on; false with error() otherwise.
    bool start(const std::string& databaseName);
    // Moves the view (scale denominator) and waits for its picture (60 s at most).
    bool show(GeoPoint centre, double scale);
    // Redraws and waits for the picture.
    bool redraw();
    // Waits for a picture after the count of pictures given.
    bool waitForPicture(int after);
    [[nodiscard]] int pictures() const;
    [[nodiscard]] QImage picture() const;
    [[nodiscard]] MapView& view() { return *m_view; }
    // Stops the view and the chart manager (also done by the destructor).
    void stop();

private:
    TempProgramFolder m_home;
    AioSource m_source;
    std::unique_ptr<ChartWindow> m_window;
    MapManager m_manager;
    std::unique_ptr<MapView> m_view;
    bool m_ready = false;
    std::string m_error;
};

}  // namespace orveld::testing
