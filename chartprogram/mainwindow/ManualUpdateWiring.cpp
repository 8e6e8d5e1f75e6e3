/*
 * Joins the manual-update window and the chart library to the main window by callbacks. The
 * factory given to the form registry builds the window and sets what happens on redraw, show and
 * hide. The callbacks reach the main window through one pointer, filled by
 * InstallManualUpdateWindow, and test it when they run. They can therefore be wired before the
 * main window is installed, and skip their main-window part until then.
 */
#include "chartprogram/mainwindow/ManualUpdateWiring.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include "chartprogram/catalogue/TCm93Update.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/common/PlanningLinks.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/userobjects/TDlgCopy.h"

namespace orveld {

namespace {
// Not owned. The main window must stay alive as long as a callback wired here can still run.
TForm1* g_form = nullptr;
}

void RegisterManualUpdateForms(FormRegistry& forms)
{
    forms.add("TFormMU", [] {
        auto window = std::make_unique<catalogue::TFormMU>(g_form ? g_form->mapManager() : nullptr);
        catalogue::SetManualUpdateForm(window.get());
        window->RequestRedraw = [] { requestFlags().OverlayRedrawRequest = true; };
        // The window stores this callback itself, so a plain pointer is enough; moving the
        // unique_ptr in would make the window own itself.
        window->OnShown = [w = window.get()] {
            if (!g_form) return;
            // The chart sets cannot be switched while manual updates are edited.
            if (g_form->cklDataSet && g_form->cklDataSet->isEnabled()) {
                g_form->cklDataSet->setEnabled(false);
                g_form->cklDataSet->repaint();
            }
            if (QWidget* panel = g_form->MapPanel) {
                const QPoint left = panel->mapToGlobal(QPoint(0, 0));
                // Both widgets are placed in screen coordinates. With the main window's bottom at
                // 1079 and a height of 200 the window starts at y 879.
                w->setGeometry(left.x(), g_form->geometry().bottom() - w->height(), panel->width(), w->height());
            }
        };
        window->OnHidden = [] {
            if (g_form && g_form->cklDataSet && !g_form->cklDataSet->isEnabled()) {
                g_form->cklDataSet->setEnabled(true);
                g_form->cklDataSet->repaint();
            }
            // The chart work the synchronizer was told of ends with the window.
            if (ChartSyncLink* sync = planningLinks().sync) sync->EndChartWork();
        };
        return window;
    });
}

void InstallManualUpdateWindow(TForm1& form) { g_form = &form; }

void ConnectChartLibrary(TFormCC& library)
{
    library.hideChartInfoWindows = [] {
        std::int32_t keepLoader = 0;
        if (g_form) g_form->HideChartInfoWindows(keepLoader);
    };
    library.releaseAutoFollow = [] {
        if (g_form) g_form->SetAutoButtons(false);
    };
    // The chart update's findings are asked in the program's update message window.
    if (auto* update = library.findChild<TCm93Update*>())
        update->askUpdate = [](const std::string& text) {
            // Looked up at each question rather than kept. A missing window, or one of another
            // type, gives a null pointer and the answer Stop.
            auto* dialog = qobject_cast<TUpdateMsgDlg*>(QtLanguageTargets::window("TUpdateMsgDlg"));
            if (dialog == nullptr) return static_cast<int>(TUpdateMsgDlg::Stop);
            dialog->Label->setText(QString::fromLocal8Bit(text.c_str()));
            return dialog->exec();   // Continue 1, Skip 2, Stop 3 (the close box stops too)
        };
}

bool OfferChartPositionToManualUpdate(GeoPoint position)
{
    // Null until the factory has run; the click is then reported as not taken.
    catalogue::TFormMU* form = catalogue::ManualUpdateForm();
    return form && form->TakeChartPosition(position);
}

void ShowManualUpdateWindow()
{
    if (catalogue::TFormMU* form = catalogue::ManualUpdateForm()) form->show();
}

}  // namespace orveld
