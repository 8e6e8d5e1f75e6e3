#include "platform/chartengine/TXPICREPView.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

namespace orveld::chartengine {

// The zoomed picture: the widget is as large as the zoomed picture and paints only what is exposed, so a
// large picture at 800 % never becomes one huge pixmap.
class TXPICREPView::Canvas : public QWidget {
public:
    explicit Canvas(TXPICREPView& view) : m_view(view) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage& image = m_view.m_shown;
        if (image.isNull()) return;
        QPainter painter(this);
        painter.scale(m_view.m_zoom / 100.0, m_view.m_zoom / 100.0);
        painter.drawImage(0, 0, image);
    }

private:
    TXPICREPView& m_view;
};

TXPICREPView::TXPICREPView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("mXPICREPView"));
    m_canvas = new Canvas(*this);
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    updateCanvas();
}

TXPICREPView::~TXPICREPView() = default;

com::HRESULT TXPICREPView::SetPalIdxShading(std::uint32_t paletteIndex, std::int32_t shading)
{
    if (paletteIndex != 0 || shading < 0 || shading > 100) return com::E_INVALIDARG;
    m_shading = shading;
    applyShading();
    return com::S_OK;
}

com::HRESULT TXPICREPView::get_Property(tagPRV_PROPERTY code, com::Variant* value)
{
    if (!value) return com::E_POINTER;
    if (code != PRV_ZOOM) return com::DISP_E_MEMBERNOTFOUND;
    *value = com::Variant::fromInt32(m_zoom);
    return com::S_OK;
}

com::HRESULT TXPICREPView::set_Property(tagPRV_PROPERTY code, const com::Variant& value)
{
    switch (code) {
    case PRV_PICTURE:
        if (value.isEmpty()) {
            clear();
            return com::S_OK;
        }
        if (const std::string* path = value.text()) return load(*path);
        clear();
        return com::DISP_E_TYPEMISMATCH;
    case PRV_ZOOM: {
        const auto zoom = value.toInt32();
        if (!zoom) return com::DISP_E_TYPEMISMATCH;
        if (*zoom < kMinZoom || *zoom > kMaxZoom) return com::E_INVALIDARG;
        m_zoom = *zoom;
        updateCanvas();
        return com::S_OK;
    }
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

com::HRESULT TXPICREPView::load(const std::string& path)
{
    clear();
    // A notice picture is a TIFF: it is read as one, never as whatever format its bytes claim (a PNG whose text
    // chunk claims 1 GiB took about 1 GB and seconds to refuse).
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)), kPictureFormat);
    reader.setAutoDetectImageFormat(false);
    // The size is known from the header: an oversized picture is refused before anything is decoded.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) return kLoadFailed;
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) return kLoadFailed;
    m_original = image.convertToFormat(QImage::Format_RGB32);
    applyShading();
    return com::S_OK;
}

void TXPICREPView::clear()
{
    m_original = QImage();
    m_shown = QImage();
    updateCanvas();
}

void TXPICREPView::applyShading()
{
    m_shown = m_original;
    if (!m_shown.isNull() && m_shading > 0) {
        const int keep = 100 - m_shading;
        for (int y = 0; y < m_shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
            for (int x = 0; x < m_shown.width(); ++x) {
                const QRgb c = line[x];
                line[x] = qRgb(qRed(c) * keep / 100, qGreen(c) * keep / 100, qBlue(c) * keep / 100);
            }
        }
    }
    updateCanvas();
}

void TXPICREPView::updateCanvas()
{
    const QSize size = m_shown.isNull() ? QSize(0, 0) : (QSizeF(m_shown.size()) * (m_zoom / 100.0)).toSize();
    m_canvas->resize(size);
    m_canvas->update();
}

}  // namespace orveld::chartengine
