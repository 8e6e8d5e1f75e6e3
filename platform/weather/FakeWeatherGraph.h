// FakeWeatherGraph: a weather graph for tests. It records every call as a line of text (e.g.
// "set_GraphProperty(0, 3)", "set_TimeSeriesProperty(4, 14, 8, 2)", "SetCursorTime(40827.5)"), keeps what it
// is given in a WeatherGraphModel so the getters answer it back, and answers the values under the cursor
// and the result of set_DataProvider as a test scripts them.
//
// Thread safety: one thread.
//
// Example:
//   FakeWeatherGraph g;
//   g.underCursor[{1, 5}] = 1013.2;
//   g.set_TimeSeriesProperty(1, 5, 1, com::Variant::fromString("%.0f"));
#pragma once

#include <map>

#include "platform/weather/WeatherGraphModel.h"

namespace orveld::weather {

class FakeWeatherGraph : public IWeatherGraph {
public:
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

    // The recorded calls, oldest first; Take empties them.
    std::vector<std::string> calls;
    std::vector<std::string> Take();
    // Scripts: values under the cursor (a missing series fails), set_DataProvider's result, no convertor.
    std::map<WeatherGraphModel::Key, double> underCursor;
    com::HRESULT dataProviderResult = com::S_OK;
    bool withoutConvertor = false;
    WeatherGraphModel model;
};

// A variant as the fake writes it: numbers in their shortest form, texts quoted, VT_BOOL as true/false.
[[nodiscard]] std::string VariantText(const com::Variant& v);

}  // namespace orveld::weather
