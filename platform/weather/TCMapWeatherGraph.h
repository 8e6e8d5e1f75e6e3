// TCMapWeatherGraph: the weather graph widget. It keeps a WeatherGraphModel, paints it with
// WeatherGraphRenderer and moves the time cursor with the mouse: a move over the plot sets the cursor and
// raises OnMouseAction with the time; leaving the graph clears the cursor and raises it with
// kWeatherNoValue.
//
// Thread safety: GUI thread.
//
// Example:
//   auto* graph = new orveld::weather::TCMapWeatherGraph(parent);
//   graph->OnMouseAction = [](double t) { ... };
//   graph->set_DataProvider(provider);
#pragma once

#include <QWidget>

#include "platform/weather/WeatherGraphModel.h"
#include "platform/weather/WeatherGraphRenderer.h"

namespace orveld::weather {

class TCMapWeatherGraph : public QWidget, public IWeatherGraph {
public:
    explicit TCMapWeatherGraph(QWidget* parent = nullptr);

    com::HRESULT SetFont(const std::string& family, int pointSize, int weight) override;
    com::HRESULT set_DataProvider(std::shared_ptr<ITimeSeriesProvider> provider) override;
    com::HRESULT get_DataProvider(std::shared_ptr<ITimeSeriesProvider>* provider) const override;
    com::HRESULT set_UnitConvertor(std::shared_ptr<IUnitConvertor> convertor) override;
    com::HRESULT get_UnitConvertor(std::shared_ptr<IUnitConvertor>* convertor) const override;
    com::HRESULT SetCursorTime(double oleDate) override;
    com::HRESULT set_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled) override;
    com::HRESULT get_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool* enabled) const override;
    com::HRESULT set_GraphProperty(std::int32_t property, const com::Variant& value) override;
    com::HRESULT get_GraphProperty(std::int32_t property, com::Variant* value) const override;
    com::HRESULT set_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, const com::Variant& value) override;
    com::HRESULT get_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, com::Variant* value) const override;
    com::HRESULT get_ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const override;
    com::HRESULT InvalidateGraph() override;
    com::HRESULT DrawLegend(std::int32_t classCode, std::int32_t attrCode, const QRect& rect, QPainter* painter) override;

    [[nodiscard]] const WeatherGraphModel& model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void raise(double time);

    WeatherGraphModel m_model;
    WeatherGraphRenderer m_renderer;
};

}  // namespace orveld::weather
