/*
 * Stands in for a real graph by passing state through one WeatherGraphModel. Each setter first
 * appends its name, with arguments where it logs them, to the call list and then changes the
 * model, so the log keeps call order even when a call fails. The getters leave no trace in the log
 * and answer from the model, except for the scripted cursor values and the scripted lack of a
 * convertor.
 */
#include "platform/weather/FakeWeatherGraph.h"

#include <sstream>

namespace orveld::weather {

namespace {
std::string number(double v)
{
    std::ostringstream s;
    // Fifteen significant digits keep an OLE date's time of day: 40827.25 stays "40827.25", where
    // the stream's default of six would round it. Values such as 0.1 still print without binary
    // noise.
    s.precision(15);
    s << v;
    return s.str();
}
}  // namespace

std::string VariantText(const com::Variant& v)
{
    // Tested before the general integer branch, which would otherwise write a boolean as a number;
    // any non-zero value counts as true.
    if (v.vt() == com::VT_BOOL) return v.integer().value_or(0) != 0 ? "true" : "false";
    if (const std::string* t = v.text()) return "\"" + *t + "\"";
    if (v.vt() & com::VT_ARRAY) return "array(" + std::to_string(v.elementCount()) + ")";
    if (const auto i = v.integer()) return std::to_string(*i);
    if (const auto d = v.toDouble()) return number(*d);
    return "empty";
}

// The exchange leaves an empty list behind, so the next Take returns only calls made since this
// one.
std::vector<std::string> FakeWeatherGraph::Take() { return std::exchange(calls, {}); }

com::HRESULT FakeWeatherGraph::SetFont(const std::string& family, int pointSize, int weight)
{
    calls.push_back("SetFont(" + family + ", " + std::to_string(pointSize) + ", " + std::to_string(weight) + ")");
    model.SetFont(family, pointSize, weight);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::set_DataProvider(std::shared_ptr<ITimeSeriesProvider> provider)
{
    calls.push_back("set_DataProvider");
    // A scripted failure leaves the model with its previous provider and skips the refresh, though
    // the attempt is already logged.
    if (com::failed(dataProviderResult)) return dataProviderResult;
    model.SetProvider(std::move(provider));
    model.Refresh();
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::get_DataProvider(std::shared_ptr<ITimeSeriesProvider>* provider) const
{
    if (provider == nullptr) return com::E_INVALIDARG;
    *provider = model.Provider();
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::set_UnitConvertor(std::shared_ptr<IUnitConvertor> convertor)
{
    calls.push_back("set_UnitConvertor");
    model.SetConvertor(std::move(convertor));
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::get_UnitConvertor(std::shared_ptr<IUnitConvertor>* convertor) const
{
    if (convertor == nullptr) return com::E_INVALIDARG;
    *convertor = withoutConvertor ? nullptr : model.Convertor();
    // When there is no convertor the caller's pointer has still been overwritten with null,
    // alongside E_FAIL.
    return *convertor ? com::S_OK : com::E_FAIL;
}

com::HRESULT FakeWeatherGraph::SetCursorTime(double oleDate)
{
    calls.push_back("SetCursorTime(" + number(oleDate) + ")");
    // The model takes the new time before the handler runs, so a handler that queries the graph
    // sees it. When SetCursor returns false the handler stays silent, yet the call still succeeds.
    if (model.SetCursor(oleDate) && OnMouseAction) OnMouseAction(oleDate);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::set_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool enabled)
{
    // The flag is logged as 1 or 0, unlike a VT_BOOL variant: enabling {1, 5} gives
    // "set_TimeSeriesEnabled(1, 5, 1)".
    calls.push_back("set_TimeSeriesEnabled(" + std::to_string(classCode) + ", " + std::to_string(attrCode) + ", " + (enabled ? "1" : "0") + ")");
    model.SetEnabled(classCode, attrCode, enabled);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::get_TimeSeriesEnabled(std::int32_t classCode, std::int32_t attrCode, bool* enabled) const
{
    if (enabled == nullptr) return com::E_INVALIDARG;
    *enabled = model.Enabled(classCode, attrCode);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::set_GraphProperty(std::int32_t property, const com::Variant& value)
{
    calls.push_back("set_GraphProperty(" + std::to_string(property) + ", " + VariantText(value) + ")");
    model.SetGraphProperty(property, value);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::get_GraphProperty(std::int32_t property, com::Variant* value) const { return model.GraphProperty(property, value); }

com::HRESULT FakeWeatherGraph::set_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, const com::Variant& value)
{
    calls.push_back("set_TimeSeriesProperty(" + std::to_string(classCode) + ", " + std::to_string(attrCode) + ", " + std::to_string(property) + ", " +
                    VariantText(value) + ")");
    model.SetSeriesProperty({classCode, attrCode}, property, value);
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::get_TimeSeriesProperty(std::int32_t classCode, std::int32_t attrCode, std::int32_t property, com::Variant* value) const
{
    return model.SeriesProperty({classCode, attrCode}, property, value);
}

com::HRESULT FakeWeatherGraph::get_ValueUnderCursor(std::int32_t classCode, std::int32_t attrCode, double* value) const
{
    if (value == nullptr) return com::E_INVALIDARG;
    // Looks up the exact class and attribute pair whatever the cursor time; an unscripted series
    // fails and leaves *value untouched.
    const auto it = underCursor.find({classCode, attrCode});
    if (it == underCursor.end()) return com::E_FAIL;
    *value = it->second;
    return com::S_OK;
}

com::HRESULT FakeWeatherGraph::InvalidateGraph()
{
    calls.push_back("InvalidateGraph");
    model.Refresh();
    return com::S_OK;
}

// Only the codes are logged; the rectangle and painter are never used, so a null painter will do.
com::HRESULT FakeWeatherGraph::DrawLegend(std::int32_t classCode, std::int32_t attrCode, const QRect&, QPainter*)
{
    calls.push_back("DrawLegend(" + std::to_string(classCode) + ", " + std::to_string(attrCode) + ")");
    return com::S_OK;
}

}  // namespace orveld::weather
