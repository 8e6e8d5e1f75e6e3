#include "chartprogram/mainwindow/ProgramForms.h"
#include "chartprogram/mainwindow/InfoWindowsWiring.h"
#include "chartprogram/mainwindow/ChartLoaderWiring.h"
#include "chartprogram/mainwindow/ManualUpdateWiring.h"

#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/catalogue/ChartLibraryForms.h"
#include "chartprogram/alerts/TAlarmList.h"
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/NavToolsWiring.h"
#include "chartprogram/mainwindow/ObjectLayerWiring.h"
#include "chartprogram/mainwindow/PlanningLinksWiring.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/presentation/TInt1Dic.h"
#include "chartprogram/presentation/TLegend.h"
#include "chartprogram/presentation/TViewGroupsDlg.h"
#include "chartprogram/presentation/TZocDlg.h"
#include "chartprogram/sensors/SetupPort.h"
#include "chartprogram/targets/TAisDbDlg.h"
#include "chartprogram/targets/TAisListDlg.h"
#include "chartprogram/targets/TArpaDlg.h"
#include "chartprogram/targets/TSimDlg.h"
#include "chartprogram/userobjects/TDbObj.h"
#include "chartprogram/userobjects/TDlgCopy.h"
#include "chartprogram/userobjects/TDlgFileEdit.h"
#include "chartprogram/userobjects/TEtaList.h"
#include "chartprogram/userobjects/TListDlg.h"
#include "chartprogram/userobjects/TPositionDlg.h"
#include "chartprogram/userobjects/TQueryDlg.h"
#include "chartprogram/userobjects/TReplayDlg.h"
#include "chartprogram/userobjects/TSarDlg.h"
#include "chartprogram/userobjects/TSymbDlg.h"
#include "chartprogram/userobjects/TTrackDlg.h"
#include "chartprogram/userobjects/TWpDlg.h"

#include <QtCore/QPointer>

#include <memory>

namespace orveld {

void RegisterProgramForms(FormRegistry& forms) {
    // The main window is created first; the later windows find it through this shared pointer
    // (empty again when it is destroyed).
    auto mainForm = std::make_shared<QPointer<TForm1>>();
    forms.add("TForm1", [mainForm] {
        auto form = std::make_unique<TForm1>();
        form->programStart = true;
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
    // The mariner's objects: the symbol and line filter, the past-track window, the selection bar and the
    // position list, handed to the main window's object layer.
    forms.add("TSymbDlg", [mainForm] {
        auto window = std::make_unique<TSymbDlg>();
        if (TForm1* f = *mainForm) f->objectLayer()->setWindows(window.get(), nullptr, nullptr, nullptr);
        return window;
    });
    forms.add("TTrackDlg", [mainForm] {
        auto window = std::make_unique<TTrackDlg>();
        if (TForm1* f = *mainForm) f->objectLayer()->setWindows(nullptr, window.get(), nullptr, nullptr);
        return window;
    });
    forms.add("TDbObj", [mainForm] {
        auto window = std::make_unique<TDbObj>();
        if (TForm1* f = *mainForm) f->objectLayer()->setWindows(nullptr, nullptr, window.get(), nullptr);
        return window;
    });
    forms.add("TListDlg", [mainForm] {
        auto window = std::make_unique<TListDlg>();
        if (TForm1* f = *mainForm) f->objectLayer()->setWindows(nullptr, nullptr, nullptr, window.get());
        return window;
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
    // The weather window works through the main window's weather wiring (the manager, the layout, routes).
    forms.add("TWeatherDlg2", [mainForm]() -> std::unique_ptr<QWidget> {
        if (TForm1* f = *mainForm; f && f->weatherWiring()) return f->weatherWiring()->CreateWindow();
        return std::make_unique<TWeatherDlg2>();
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
    // The route editing windows: the main window's Route menu shows them.
    const auto routeWindow = [&forms, mainForm](const char* name, auto make) {
        forms.add(name, [mainForm, name, make] {
            std::unique_ptr<QWidget> window = make();
            if (TForm1* f = *mainForm; f && f->routeEditing()) f->routeEditing()->setWindow(name, window.get());
            return window;
        });
    };
    routeWindow("TQueryDlg", [] { return std::make_unique<TQueryDlg>(); });
    routeWindow("TPositionDlg", [] { return std::make_unique<TPositionDlg>(); });
    routeWindow("TSarDlg", [] { return std::make_unique<TSarDlg>(); });
    routeWindow("TWpDlg", [] { return std::make_unique<TWpDlg>(); });
    routeWindow("TEtaList", [] { return std::make_unique<TEtaList>(); });
    // The C-Routes dialog: the planning links' wiring hands it its host.
    RegisterPlanningForms(forms, mainForm);
    // The replace question of the imports answers as soon as it exists.
    forms.add("TDlgCopy", [] { return std::make_unique<TDlgCopy>(); });
    forms.add("TUpdateMsgDlg", [] { return std::make_unique<TUpdateMsgDlg>(); });
    // The presentation-settings windows register themselves; the main window finds them there.
    forms.add("TLegend", [] { return std::make_unique<TLegend>(); });
    forms.add("TInt1Dic", [] { return std::make_unique<TInt1Dic>(); });
    forms.add("TZocDlg", [] { return std::make_unique<TZocDlg>(); });
    forms.add("TViewGroupsDlg", [] { return std::make_unique<TViewGroupsDlg>(); });
    // The navigation tools: calculator, bearing list, docking and autopilot panels.
    RegisterNavToolForms(forms);
    // The information windows: tide and stream, screenshots.
    RegisterInfoWindowForms(forms);
    // The manual-update window over the chart panel.
    RegisterManualUpdateForms(forms);
    // The chart library and its import dialogs; the error report answers the chart import's questions.
    RegisterChartLibraryForms(forms, ConnectChartLibrary);
    // The chart loader window.
    RegisterChartLoaderForms(forms);
}

}  // namespace orveld
