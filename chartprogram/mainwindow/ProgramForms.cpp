#include "chartprogram/mainwindow/ProgramForms.h"

#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/SetupPort.h"

#include <QtCore/QPointer>

#include <memory>

namespace orveld {

void RegisterProgramForms(FormRegistry& forms) {
    // The main window is created first; the later windows find it through this shared pointer
    // (empty again when it is destroyed).
    auto mainForm = std::make_shared<QPointer<TForm1>>();
    forms.add("TForm1", [mainForm] {
        auto form = std::make_unique<TForm1>();
        *mainForm = form.get();
        return form;
    });
    forms.add("TSetupPort", [mainForm] {
        auto window = std::make_unique<TSetupPort>();
        if (TForm1* f = *mainForm) f->setSetupPortWindow(window.get());
        return window;
    });
    forms.add("TAlarmDlg", [mainForm] {
        TForm1* f = *mainForm;
        auto window = std::make_unique<TAlarmDlg>(f ? f->antigrounding() : nullptr);
        if (f) f->antigrounding()->setDialog(window.get());
        return window;
    });
    forms.add("TAlarmList", [mainForm] {
        TForm1* f = *mainForm;
        // The alert manager is created on the first start-up tick; the main window hands it over.
        auto window = std::make_unique<TAlarmList>(f ? f->alarmManager() : nullptr, f ? f->alertWindowHost() : nullptr, 0);
        if (f) f->setAlarmListWindow(window.get());
        return window;
    });
}

}  // namespace orveld
