// Entry point of quarn3, the chart program: a single instance, the splash, every window of the
// program in its fixed order, the message loop and the recovery from a settings record that makes
// the start-up fail (see chartprogram/startup/ProgramEntry.h).
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/startup/ProgramEntry.h"

#include <QtWidgets/QApplication>

#include <memory>

namespace {

// The windows that exist in this build; the entry creates them in the program's fixed order.
orveld::FormRegistry programForms() {
    orveld::FormRegistry forms;
    forms.add("TForm1", [] { return std::make_unique<orveld::TForm1>(); });
    return forms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string commandLine = orveld::CommandLineOf(argc, argv);
    const orveld::FormRegistry forms = programForms();
    orveld::QtEntryHost host;
    return orveld::RunProgramEntry(host, forms, commandLine);
}
