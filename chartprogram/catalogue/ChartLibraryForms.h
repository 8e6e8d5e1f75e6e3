// The chart library's windows as the program creates them at start-up (by class name, in the program's
// creation order): TFormCC, TFormCCErrorReport (set as the chart import's error report while it exists),
// TFormCCNewDBName, TCM93Inspector, TObjPic, TdlgDBexport and TSupplementaryDlg; the update window TCm93Update
// is created with the chart library (a window of its own, found by its class name).
//
// Thread safety: main (GUI) thread, while the program entry creates its windows.
//
// Example:
//   FormRegistry forms;
//   RegisterChartLibraryForms(forms);
#pragma once

#include <functional>

namespace orveld {

class FormRegistry;
class TFormCC;

// connect, when given, links the chart library to the main window once it is made.
void RegisterChartLibraryForms(FormRegistry& forms, std::function<void(TFormCC&)> connect = {});

}  // namespace orveld
