// Entry point of Lumvar, the keyboard bridge: maps the serial ports as the chart program does, builds
// the bridge over the mailbox libraries, the serial port, the X pointer, the autostart entry and the
// window directory, and runs the window. A second bridge ends at once, silently.
#include "keyboardbridge/ComPortLine.h"
#include "keyboardbridge/LibraryMailbox.h"
#include "keyboardbridge/SleepWaiter.h"
#include "keyboardbridge/TForm1.h"
#include "keyboardbridge/WindowDirectoryCloser.h"
#include "keyboardbridge/XTestPointer.h"
#include "keyboardbridge/XdgAutostart.h"
#include "platform/os/WindowDirectory.h"
#include "platform/serial/SerialPort.h"
#include "platform/os/NumericLocale.h"

#include <QtWidgets/QApplication>

#include <string>

int main(int argc, char** argv) {
    using namespace orveld::lumvar;
    QApplication app(argc, argv);
    orveld::os::useClassicNumericLocale();   // sentences and files always use a decimal point
    QApplication::setApplicationName("Lumvar");
    QApplication::setWindowIcon(LumvarIcon());
    orveld::serial::mapSerialDevicesFromEnvironment();

    LibraryMailbox mailbox;
    ComPortLine line;
    XTestPointer pointer;
    XdgAutostart autostart;
    WindowDirectoryCloser closer;
    SleepWaiter waiter;
    BridgeParts parts;
    parts.mailbox = &mailbox;
    parts.line = &line;
    parts.pointer = &pointer;
    parts.autostart = &autostart;
    parts.closer = &closer;
    parts.waiter = &waiter;
    parts.programPath = QCoreApplication::applicationFilePath().toStdString();

    TForm1 form(parts, nullptr, argc > 1 ? argv[1] : "");
    if (!form.created()) return 0;
    // Other programs find and close this window as they find the chart program's.
    orveld::os::WindowRegistration registration("TForm1", kWindowCaption);
    registration.onCloseRequest = [&form] { form.close(); };
    form.show();
    return QApplication::exec();
}
