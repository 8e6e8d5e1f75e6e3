/*
 * Lists the saved screenshots in a small tool window, takes new ones, shows one and exports the
 * selected ones. There is no separate flag for the open list: the caption of ButtonList is that
 * state, and ListShown reads it. ButtonScreenshot takes a picture while the list is closed and
 * exports while it is open. After the entries or that caption change, UpdateLayout has to run,
 * because it places the controls by hand and sets the window's height.
 */
#include "chartprogram/tools/TScreenDlg.h"

#include <exception>

#include "chartprogram/tools/WindowPlacement.h"
#include "chartprogram/startup/Screenshot.h"
#include "chartprogram/startup/SystemInit.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace orveld {

namespace {
constexpr int kWidth = 158;
// UpdateLayout multiplies this by the number of entries, so the size hint given to each row in
// FillList has to use the same value.
constexpr int kItemHeight = 22;
}  // namespace

TScreenDlg::TScreenDlg(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TScreenDlg"));
    setWindowTitle(QStringLiteral("Screenshots"));
    setFixedWidth(kWidth);
    ListBoxScreens = new QListWidget(this);
    ListBoxScreens->setObjectName(QStringLiteral("ListBoxScreens"));
    ListBoxScreens->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxScreens->setUniformItemSizes(true);
    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    // Buttons are 150 wide, which leaves 4 on either side when UpdateLayout places them at x = 4.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, PanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(kWidth - 8, 26);
        return b;
    };
    ButtonList = button("ButtonList", m_showList);
    ButtonShowScreen = button("ButtonShowScreen", QStringLiteral("Show"));
    ButtonScreenshot = button("ButtonScreenshot", m_take);
    ButtonClose = button("ButtonClose", QStringLiteral("Close"));

    ScreensFolder = [] { return std::filesystem::path(ProgramFolder()) / "Screens"; };
    ChooseExportFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QString(), suggested, QStringLiteral("Jpg Image (*.jpg)"));
    };
    ShowMessage = [this](const QString& title, const QString& text) { QMessageBox::information(this, title, text); };
    TakeScreenshot = [] { SaveScreenshot(); };
    // With these two defaults no viewer is ever reported as open, so selecting a row opens nothing
    // until the owner supplies its own functions.
    ShowPicture = [](const std::filesystem::path&) { return false; };
    PictureShown = [] { return false; };

    connect(ButtonList, &QPushButton::clicked, this, [this] { ButtonListClick(); });
    connect(ButtonShowScreen, &QPushButton::clicked, this, [this] { ButtonShowScreenClick(); });
    connect(ButtonScreenshot, &QPushButton::clicked, this, [this] { ButtonScreenshotClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
    // Selection changes made by keyboard or by code arrive here too, not only mouse clicks.
    connect(ListBoxScreens, &QListWidget::itemSelectionChanged, this, [this] { ListBoxScreensClick(); });
}

bool TScreenDlg::ListShown() const { return ButtonList->text() == m_hideList; }

// Reads the folder anew and selects the last row. List rows follow the order of m_list.Rows(),
// since FileOfRow and Export are later given the row numbers.
void TScreenDlg::FillList()
{
    m_list.Fill(ScreensFolder ? ScreensFolder() : std::filesystem::path());
    ListBoxScreens->clear();
    for (const std::string& row : m_list.Rows()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row), ListBoxScreens);
        item->setSizeHint(QSize(kWidth - 24, kItemHeight));
    }
    if (ListBoxScreens->count() > 0) {
        QListWidgetItem* last = ListBoxScreens->item(ListBoxScreens->count() - 1);
        ListBoxScreens->setCurrentItem(last);
        last->setSelected(true);
        ListBoxScreens->scrollToItem(last);
    }
}

// Works out the button panel's height, then the window's, with the list filling the space above
// the panel.
void TScreenDlg::UpdateLayout()
{
    const bool any = !m_list.Entries().empty();
    int panel = 55;
    if (any) {
        ButtonList->setVisible(true);
        ButtonList->move(4, 0);
        if (!ListShown()) {
            panel = 81;
            ButtonScreenshot->move(4, 28);
            ButtonClose->move(4, 55);
        } else {
            panel = 109;
            ButtonShowScreen->move(4, 28);
            ButtonScreenshot->move(4, 55);
            ButtonClose->move(4, 83);
        }
    } else {
        ButtonList->setVisible(false);
        // Without entries the list cannot stay open. Resetting the caption makes the ListShown
        // test below take the closed branch.
        ButtonList->setText(m_showList);
        ButtonScreenshot->move(4, 0);
        ButtonClose->move(4, 28);
    }
    int height = panel + 33;
    if (!ListShown()) {
        ListBoxScreens->setVisible(false);
        ButtonShowScreen->setVisible(false);
        ButtonScreenshot->setText(m_take);
    } else {
        ListBoxScreens->setVisible(true);
        ButtonShowScreen->setVisible(true);
        ButtonScreenshot->setText(m_export);
        // Three open entries need 3 x 22 + 4 = 70, so the window is 109 + 33 + 70 = 212 high and
        // the list gets 103. From 23 entries on, the 500 limit applies and the list scrolls.
        height = panel + 33 + std::min(kItemHeight * static_cast<int>(m_list.Entries().size()) + 4, 500);
    }
    setFixedHeight(height);
    ListBoxScreens->setGeometry(0, 0, kWidth, height - panel);
    PanelBottom->setGeometry(0, height - panel, kWidth, panel);
    // The height may have changed, so the window is set on the main window's bottom edge again
    // with its left edge kept. The sum top + height is used because QRect::bottom() is one less.
    if (MainWindowRect) {
        const QRect main = MainWindowRect();
        PlaceWindowFrame(*this, frameGeometry().left(), main.top() + main.height());
    }
}

void TScreenDlg::ButtonListClick()
{
    ButtonList->setText(ListShown() ? m_showList : m_hideList);
    UpdateLayout();
    // Selection changes are ignored while the list is closed, so the buttons' enabled states are
    // brought up to date on opening.
    ListBoxScreensClick();
}

void TScreenDlg::ListBoxScreensClick()
{
    if (!ListShown()) return;
    const QList<QListWidgetItem*> selected = ListBoxScreens->selectedItems();
    ButtonScreenshot->setEnabled(!selected.isEmpty());
    ButtonShowScreen->setEnabled(selected.size() == 1);
    // A viewer already showing follows the chosen screenshot.
    if (selected.size() == 1 && PictureShown && PictureShown()) ButtonShowScreenClick();
}

// Several selected rows name no single picture, so nothing is shown; an empty path also ends the
// call.
void TScreenDlg::ButtonShowScreenClick()
{
    if (ListBoxScreens->selectedItems().size() > 1) return;
    const std::filesystem::path file = m_list.FileOfRow(ListBoxScreens->currentRow());
    if (file.empty() || !ShowPicture) return;
    (void)ShowPicture(file);
}

// Branches on the same state that UpdateLayout uses for the button's caption, so the action
// matches what the button says.
void TScreenDlg::ButtonScreenshotClick()
{
    if (!ListShown()) {
        // A screenshot that could not be saved is told, as the hot key tells it; the window and its list stay.
        try {
            if (TakeScreenshot) TakeScreenshot();
        } catch (const std::exception& e) {
            if (ShowMessage) ShowMessage(QStringLiteral("Orveld"), QString::fromStdString(e.what()));
        }
        // Runs after a failed attempt as well, so the list always reflects what the folder holds.
        FillList();
        UpdateLayout();
        return;
    }
    std::vector<int> rows;
    for (int i = 0; i < ListBoxScreens->count(); ++i)
        if (ListBoxScreens->item(i)->isSelected()) rows.push_back(i);
    if (rows.empty()) return;
    // Rows were collected from top to bottom, so the lowest selected one supplies the suggested
    // file name. An empty answer means that the user cancelled.
    const std::filesystem::path last = m_list.FileOfRow(rows.back());
    const QString chosen = ChooseExportFile ? ChooseExportFile(QString::fromStdString(last.filename().string())) : QString();
    if (chosen.isEmpty()) return;
    const ScreenshotExport result = m_list.Export(rows, std::filesystem::path(chosen.toStdString()));
    if (!ShowMessage) return;
    // Both messages can appear for one export, when some files were copied before or besides an
    // error.
    if (!result.error.empty())
        ShowMessage(QStringLiteral("Screenshot Export Error"), QString::fromStdString(result.errorMessage()));
    if (result.copied > 0) ShowMessage(QStringLiteral("Orveld"), QString::fromStdString(result.successMessage()));
}

void TScreenDlg::showEvent(QShowEvent* event)
{
    ButtonScreenshot->setText(m_take);
    // The caption goes back to closed before FillList, whose selection of the last row would
    // otherwise pass to an open viewer through ListBoxScreensClick.
    ButtonList->setText(m_showList);
    FillList();
    UpdateLayout();
    if (MainWindowRect) {
        const QRect main = MainWindowRect();
        // Aligns the window's right edge with the main window's, less the right panel. With a main
        // window from 0 to 1920, a panel of 300 and a frame 166 wide, the left edge is 1620 - 166
        // = 1454.
        const int right = main.left() + main.width() - (RightPanelWidth ? RightPanelWidth() : 0);
        PlaceWindowFrame(*this, right - frameGeometry().width(), main.top() + main.height());
    }
    QWidget::showEvent(event);
}

// Tells the owner about any hide, whether it came from the Close button or from elsewhere.
void TScreenDlg::hideEvent(QHideEvent* event)
{
    if (OnHidden) OnHidden();
    QWidget::hideEvent(event);
}

}  // namespace orveld
