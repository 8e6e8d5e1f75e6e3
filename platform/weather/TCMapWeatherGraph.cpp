/*
 * Qt widget that shows weather time series and a time cursor, keeping its state in a model and
 * leaving the drawing to a renderer. Setters pass their values to the model, and those that change
 * the picture schedule a repaint, which later draws from the model. Mouse movement is turned into
 * a time, stored as the model's cursor and reported through the OnMouseAction callback.
 */
#include "platform/weather/TCMapWeatherGraph.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/weather/WeatherGraphRenderer.h"

namespace orveld::weather {

TCMapWeatherGraph::TCMapWeatherGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CMWGraph"));
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // follow a hovering mouse.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so the renderer has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

com::HRESULT TCMapWeatherGraph::SetFont(const std::string& family, int pointSize, int weight)
{
    m_model.SetFont(family, pointSize, weight);
    update();
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::set_DataProvider(std::shared_ptr<ITimeSeriesProvider> provider)
{
    // Null is refused before the model is touched, so the provider already set stays in use.
    if (!provider) return com::E_INVALIDARG;
    m_model.SetProvider(std::move(provider));
    return InvalidateGraph();
}

com::HRESULT TCMapWeatherGraph::get_DataProvider(std::shared_ptr<ITimeSeriesProvider>* provider) const
{
    if (provider == nullptr) return com::E_INVALIDARG;
    *provider = m_model.Provider();
    // S_FALSE tells the caller that the call worked but the pointer handed back is null.
    return *provider ? com::S_OK : com::S_FALSE;
}

com::HRESULT TCMapWeatherGraph::set_UnitConvertor(std::shared_ptr<IUnitConvertor> convertor)
{
    if (!convertor) return com::E_INVALIDARG;
    m_model.SetConvertor(std::move(convertor));
    return InvalidateGraph();
}

com::HRESULT TCMapWeatherGraph::get_UnitConvertor(std::shared_ptr<IUnitConvertor>* convertor) const
{
    if (convertor == nullptr) return com::E_INVALIDARG;
    *convertor = m_model.Convertor();
    return *convertor ? com::S_OK : com::S_FALSE;
}

void TCMapWeatherGraph::raise(double time)
{
    if (OnMouseAction) OnMouseAction(time);
}

com::HRESULT TCMapWeatherGraph::SetCursorTime(double oleDate)
{
    // The model decides whether listeners are told. They get the cursor as the model holds it
    // afterwards, not the argument, or kWeatherNoValue when it holds none.
    const bool tell = m_model.SetCursor(oleDate);
    update();
    if (tell) raise(m_model.Cursor().value_or(kWeatherNoValue));
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::set_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled)
{
    m_model.SetEnabled(classCode, attrCode, enabled);
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::get_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool* enabled) const
{
    if (enabled == nullptr) return com::E_INVALIDARG;
    *enabled = m_model.Enabled(classCode, attrCode);
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::set_GraphProperty(std::int32_t property, const com::Variant& value)
{
    m_model.SetGraphProperty(property, value);
    update();
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::get_GraphProperty(std::int32_t property, com::Variant* value) const { return m_model.GraphProperty(property, value); }

com::HRESULT TCMapWeatherGraph::set_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, const com::Variant& value)
{
    m_model.SetSeriesProperty({classCode, attrCode}, property, value);
    update();
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::get_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, com::Variant* value) const
{
    return m_model.SeriesProperty({classCode, attrCode}, property, value);
}

com::HRESULT TCMapWeatherGraph::get_ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const
{
    return m_model.ValueUnderCursor(classCode, attrCode, value);
}

com::HRESULT TCMapWeatherGraph::InvalidateGraph()
{
    // Refreshing comes first; update() only queues a paint, which then finds the model current.
    m_model.Refresh();
    update();
    return com::S_OK;
}

com::HRESULT TCMapWeatherGraph::DrawLegend(std::int32_t classCode, std::int32_t attrCode, const QRect& rect, QPainter* painter)
{
    // Draws at once with the caller's painter and the model's present state, outside the widget's
    // own paint cycle.
    if (painter == nullptr) return com::E_INVALIDARG;
    WeatherGraphRenderer::DrawLegend(*painter, rect, m_model, {classCode, attrCode});
    return com::S_OK;
}

void TCMapWeatherGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The layout is kept between repaints: the cursor following the mouse redraws the series and itself only.
    m_renderer.Paint(p, rect(), m_model);
}

void TCMapWeatherGraph::mouseMoveEvent(QMouseEvent* event)
{
    // Uses the same rectangle and model as painting, so the time matches the drawn position. An x
    // without a time clears the cursor and reports kWeatherNoValue; unlike SetCursorTime, each
    // move is reported whatever SetCursor returns.
    const auto t = WeatherGraphRenderer::TimeAtX(rect(), m_model, event->position().toPoint().x());
    if (t) m_model.SetCursor(*t);
    else m_model.ClearCursor();
    update();
    raise(t.value_or(kWeatherNoValue));
}

void TCMapWeatherGraph::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Leaving ends like a move to an x without a time, so neither the graph nor the listener keeps
    // a stale cursor.
    m_model.ClearCursor();
    update();
    raise(kWeatherNoValue);
}

}  // namespace orveld::weather
