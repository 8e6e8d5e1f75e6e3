/*
 * Captures the primary screen and stores it as a JPEG file. SaveScreenshot picks the name and the
 * area, then hands the picture to SaveScreenshotImage, which encodes it in memory and writes the
 * finished bytes in one step. Failures travel to the caller as exceptions.
 */
#include "chartprogram/startup/Screenshot.h"

#include "chartprogram/common/SystemInitServices.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageWriter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>
#include <stdexcept>

namespace orveld {

std::string ScreenshotFileName(const os::SystemTime& t) {
    char name[64];
    // Two digits are a minimum, filled with zeros: 2005 gives "05".
    std::snprintf(name, sizeof name, "Screens\\%02d%02d%02d%02d%02d%02d.jpg", static_cast<int>(t.year) - 2000,
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour), static_cast<int>(t.minute),
                  static_cast<int>(t.second));
    return name;
}

void SaveScreenshotImage(const QImage& picture, const std::filesystem::path& file) {
    if (picture.isNull()) throw std::runtime_error("Screenshot not saved: the screen could not be read");
    QByteArray bytes;
    {
        // Encoding into memory first means that a failing encoder never touches the file. The
        // inner block ends the writer and the buffer before the bytes are used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        if (!writer.write(picture))
            throw std::runtime_error("Screenshot not saved: " + writer.errorString().toStdString());
    }
    std::string error;
    if (!os::writeFileAtomically(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error))
        throw std::runtime_error("Screenshot not saved: " + file.string() + (error.empty() ? "" : ": " + error));
}

void SaveScreenshot() {
    const os::SystemTime now = os::clock().nowLocal();
    const std::filesystem::path file = os::mapPath(ScreenshotFileName(now));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw std::runtime_error("Screenshot not saved: there is no screen");
    const QRect area = screen->geometry();
    int width = systemInitServices().screenWidth();
    int height = systemInitServices().screenHeight();
    // The size recorded at start-up wins; the screen's own geometry stands in for each dimension
    // that is zero or negative.
    if (width <= 0) width = area.width();
    if (height <= 0) height = area.height();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), width, height);
    SaveScreenshotImage(shot.toImage(), file);
}

}  // namespace orveld
