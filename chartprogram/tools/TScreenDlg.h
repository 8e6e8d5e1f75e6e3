// TScreenDlg ("Screenshots"): the small stay-on-top window at the main window's bottom right that takes a
// screenshot, lists the kept screenshots (ScreenshotList over the Screens folder), shows one and exports the
// selected ones. The list mode follows ButtonList's caption ("Show List" / "Hide List"); with the list shown
// ButtonScreenshot reads "Export".
//
// Thread safety: GUI thread only.
//
// Example:
//   TScreenDlg dlg;
//   dlg.show();   // fills the list
#pragma once

#include "chartprogram/tools/ScreenshotList.h"

#include <QtWidgets/QWidget>

#include <functional>

class QFrame;
class QListWidget;
class QPushButton;

namespace orveld {

class TScreenDlg : public QWidget {
    Q_OBJECT
    // The four texts the language file replaces (section "ScreenDlg").
    Q_PROPERTY(QString ShowListText MEMBER m_showList)
    Q_PROPERTY(QString HideListText MEMBER m_hideList)
    Q_PROPERTY(QString TakeScreenshotText MEMBER m_take)
    Q_PROPERTY(QString ExportText MEMBER m_export)
public:
    explicit TScreenDlg(QWidget* parent = nullptr);

    // What the window asks of the program; each has a default (the Screens folder of the program folder, a
    // save dialog, message boxes, SaveScreenshot, no picture viewer: the program sets the viewer).
    std::function<std::filesystem::path()> ScreensFolder;
    std::function<QString(const QString& suggested)> ChooseExportFile;   // "" when cancelled
    std::function<void(const QString& title, const QString& text)> ShowMessage;
    std::function<void()> TakeScreenshot;
    // Shows a screenshot file in the picture viewer (false: no viewer); whether the viewer shows now.
    std::function<bool(const std::filesystem::path& file)> ShowPicture;
    std::function<bool()> PictureShown;
    std::function<void()> OnHidden;   // the main window raises its screenshots button
    std::function<QRect()> MainWindowRect;   // the window stands on its bottom, at its right
    std::function<int()> RightPanelWidth;    // the main window's data panel column, 0 while hidden

    void FillList();
    void UpdateLayout();
    [[nodiscard]] const ScreenshotList& List() const { return m_list; }
    [[nodiscard]] bool ListShown() const;

    void ButtonListClick();
    void ButtonShowScreenClick();
    void ButtonScreenshotClick();
    void ListBoxScreensClick();

    QListWidget* ListBoxScreens = nullptr;
    QFrame* PanelBottom = nullptr;
    QPushButton *ButtonList = nullptr, *ButtonShowScreen = nullptr, *ButtonScreenshot = nullptr, *ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ScreenshotList m_list;
    QString m_showList = QStringLiteral("Show List"), m_hideList = QStringLiteral("Hide List");
    QString m_take = QStringLiteral("Take Screenshot"), m_export = QStringLiteral("Export");
};

}  // namespace orveld
