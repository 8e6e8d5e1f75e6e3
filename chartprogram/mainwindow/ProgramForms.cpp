#include "chartprogram/mainwindow/ProgramForms.h"

#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/targets/TAisDbDlg.h"
#include "chartprogram/targets/TAisListDlg.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TSimDlg.h"
#include "chartprogram/presentation/TInt1Dic.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/presentation/TZocDlg.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/userobjects/TDlgCopy.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/TReplayDlg.h"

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
    // The target windows work through the main window's target side; without a main window they still
    // exist, on the program's stand-ins.
    forms.add("TArpaDlg", [mainForm] {
        TargetWindowsWiring* t = *mainForm ? (*mainForm)->targetWindows() : nullptr;
        auto window = std::make_unique<TArpaDlg>(t ? t->targetWindowContext() : TargetWindowContext{});
        if (t) t->setTargetWindow(window.get());
        return window;
    });
    forms.add("TSimDlg", [mainForm] {
        TargetWindowsWiring* t = *mainForm ? (*mainForm)->targetWindows() : nullptr;
        auto window = std::make_unique<TSimDlg>(t ? t->simulatedTargetContext() : SimulatedTargetContext{});
        if (t) t->setSimulatedTargetDialog(window.get());
        return window;
    });
    forms.add("TAisDbDlg", [mainForm] {
        TargetWindowsWiring* t = *mainForm ? (*mainForm)->targetWindows() : nullptr;
        auto window = std::make_unique<TAisDbDlg>(t ? t->databaseSearchContext() : AisDatabaseSearchContext{});
        if (t) t->setDatabaseSearch(window.get());
        return window;
    });
    forms.add("TAisListDlg", [mainForm] {
        TargetWindowsWiring* t = *mainForm ? (*mainForm)->targetWindows() : nullptr;
        auto window = std::make_unique<TAisListDlg>(t ? t->targetListContext() : AisTargetListContext{});
        if (t) t->setTargetList(window.get());
        return window;
    });
    forms.add("TSetupPort", [mainForm] {
        auto window = std::make_unique<TSetupPort>();
        if (TForm1* f = *mainForm) f->setSetupPortWindow(window.get());
        return window;
    });
    forms.add("TAlarmList", [mainForm] {
        TForm1* f = *mainForm;
        // The alert manager is created on the first start-up tick; the main window hands it over.
        auto window = std::make_unique<TAlarmList>(f ? f->alarmManager() : nullptr, f ? f->alertWindowHost() : nullptr, 0);
        if (f) f->setAlarmListWindow(window.get());
        return window;
    });
    forms.add("TReplayDlg", [mainForm] {
        auto window = std::make_unique<TReplayDlg>();
        if (TForm1* f = *mainForm) f->setReplayWindow(window.get());
        return window;
    });
    forms.add("TDlgFileEdit", [mainForm] {
        auto window = std::make_unique<TDlgFileEdit>();
        if (TForm1* f = *mainForm) f->setFileEditWindow(window.get());
        return window;
    });
    // The replace question of the imports answers as soon as it exists.
    forms.add("TDlgCopy", [] { return std::make_unique<TDlgCopy>(); });
    forms.add("TUpdateMsgDlg", [] { return std::make_unique<TUpdateMsgDlg>(); });
    // The presentation-settings windows register themselves; the main window finds them there.
    forms.add("TLegend", [] { return std::make_unique<TLegend>(); });
    forms.add("TInt1Dic", [] { return std::make_unique<TInt1Dic>(); });
    forms.add("TZocDlg", [] { return std::make_unique<TZocDlg>(); });
    forms.add("TViewGroupsDlg", [] { return std::make_unique<TViewGroupsDlg>(); });
}

}  // namespace orveld
