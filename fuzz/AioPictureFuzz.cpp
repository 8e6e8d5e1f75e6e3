// Notice pictures come from the AIO medium: any bytes written to the temporary file go through the picture
// view's load (read as TIFF whatever the bytes claim to be), then a shading and a zoom step. The seed
// png-text-chunk-claims-1gib.png once took about 1 GB when any format was decoded.
#include "platform/chartengine/TXPICREPView.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace orveld::chartengine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The view is a widget; the application lives to the end of the process.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static TXPICREPView view;
    const std::string path = (dir.path() + QStringLiteral("/aio_tif")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (orveld::com::succeeded(view.set_Property(PRV_PICTURE, orveld::com::Variant::fromString(path)))) {
        (void)view.SetPalIdxShading(0, size > 0 ? data[0] % 101 : 90);
        (void)view.set_Property(PRV_ZOOM, orveld::com::Variant::fromInt32(110));
        (void)view.set_Property(PRV_ZOOM, orveld::com::Variant::fromInt32(100));
    }
    (void)view.set_Property(PRV_PICTURE, orveld::com::Variant());
    return 0;
}
