// The start-up splash window TfrmSplash: a borderless, topmost window centred on the screen with the
// splash picture (drawn in code, 439 x 286 pixels), the version label txVer and the progress label
// txInfo. There is at most one, reached through frmSplash, which is empty when there is none.
// Every part of the start-up reports its progress with SplashShowInfo(), which does nothing without
// a splash.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   frmSplash = new TfrmSplash;  frmSplash->show();
//   SplashShowInfo("Load libraries");
//   DestroySplash();
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <string_view>

class QLabel;

namespace orveld {

// Chart-engine version number (major x 100 + minor) while the engine cannot be asked.
inline constexpr int kUnknownEngineVersion = 402;
// From this engine version on the version label shows ".2.", below it ".1.".
inline constexpr int kEngineVersionSecondGeneration = 502;
// The splash picture's size in pixels.
inline constexpr int kSplashWidth = 439;
inline constexpr int kSplashHeight = 286;

// How the splash asks the chart engine for its version; until the chart display installs its probe
// the version is kUnknownEngineVersion. An empty function restores that default.
void SetEngineVersionProbe(std::function<int()> probe);
[[nodiscard]] int SplashEngineVersion();

// The version label's text for an engine version: "Ver. 4.7.x.31" with every ".x." (any letter case)
// replaced by ".2." from version 502 on, else by ".1.".
[[nodiscard]] std::string SplashVersionText(int engineVersion);

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Shows the text in txInfo while the window is visible; repaints txInfo at once in every case so
    // the text is drawn while the caller goes on working without pumping messages.
    void ShowInfo(std::string_view text);
    // Closes the window (it goes on existing until destroyed).
    void btnOKClick();
    // On show: sets txVer from the chart engine's version.
    void FormShow();

    QLabel* txVer = nullptr;
    QLabel* txInfo = nullptr;

    // The splash picture, drawn in code.
    [[nodiscard]] static QImage splashPicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

// The one splash window; empty when there is none (also after it was deleted by anyone).
extern QPointer<TfrmSplash> frmSplash;

// TfrmSplash::ShowInfo through the shared pointer; nothing when there is no splash.
void SplashShowInfo(std::string_view text);
// Destroys the splash when it exists and empties the shared pointer.
void DestroySplash();
// Closes (hides) the splash when it exists; it goes on existing.
void CloseSplash();

}  // namespace orveld
