/*
 * Runs the database status export on a worker thread while a small window asks the user to wait.
 * StartExport shows the window and starts run, which posts its result back, so that the failure
 * message, the hiding and the reset of m_running all happen on the main thread.
 */
#include "chartprogram/catalogue/TdlgDBexport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMetaObject>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

#include "chartprogram/catalogue/WindowPlacement.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

namespace orveld {

TdlgDBexport::TdlgDBexport(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("dlgDBexport"));
    setWindowTitle(QStringLiteral("Orveld"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Export of Database Status in Progress"), this));
    layout->addWidget(new QLabel(QStringLiteral("Please Wait..."), this));
    exportStatus = [](const std::filesystem::path& path) {
        chartengine::DatabaseAdmin admin;
        return admin.ExportStatus(path);
    };
    showFailure = [](const std::string& text) { (void)os::showMessageBox(text, "Orveld", os::MessageIcon::Error, os::MessageButtons::Ok); };
}

TdlgDBexport::~TdlgDBexport()
{
    if (m_thread.joinable()) m_thread.join();
}

std::filesystem::path TdlgDBexport::TargetPath()
{
    return os::programFolder() / "Data" / "DBstatus.dix";
}

void TdlgDBexport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    catalogue::PlaceAtBottomLeft(*this);
}

void TdlgDBexport::StartExport()
{
    if (isVisible() || m_running) return;   // an export runs
    // A finished thread stays joinable, and assigning a new one over it would terminate the
    // program.
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    show();
    m_thread = std::thread([this] { run(); });
}

void TdlgDBexport::run()
{
    com::HRESULT hr = com::E_FAIL;
    // An exception leaving the thread function would end the program, so it becomes E_FAIL.
    try {
        hr = exportStatus ? exportStatus(TargetPath()) : com::E_FAIL;
    } catch (...) {
        hr = com::E_FAIL;
    }
    QMetaObject::invokeMethod(
        this,
        [this, hr] {
            if (hr < 0 && showFailure) {
                char text[64];
                std::snprintf(text, sizeof text, "Database Status Export failed! (HR=0x%x)", static_cast<unsigned>(hr));
                showFailure(text);
            }
            // Comes after the failure message, so StartExport stays blocked while that is open.
            hide();
            m_running = false;
        },
        Qt::QueuedConnection);
}

void TdlgDBexport::WaitForExport()
{
    if (m_thread.joinable()) m_thread.join();
    // Joining isn't enough: the posted step runs only when this thread processes events, here for
    // 60 seconds at most.
    const QDeadlineTimer deadline(60000);
    while (m_running && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace orveld
