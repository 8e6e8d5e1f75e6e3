/*
 * Loads routing replies, each with the request it answers, into two slots and serves the route
 * data read from them. LoadResponseFile goes through loadSlot to readPair, which reads and parses
 * both files; the weather parameters and the colouring are then derived from the slot. A failing
 * step leaves its reason in m_lastError. Readers mostly go through m_view, a set of plain pointers
 * into the current slot, so code that replaces a slot's contents must call SetCurrentRouteSlot
 * again. Text helpers for times, durations and positions stand beside the class, and one global
 * instance exists between CreateRoutingManager and DestroyRoutingManager.
 */
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace orveld {

namespace fs = std::filesystem;
using routingdetail::format;

namespace routingdetail {
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // A va_list can be walked only once, so the measuring pass gets a copy. The buffer has one
    // byte more for the terminating zero and is then cut: "3 days, " measures 8, is written into 9
    // and returned as 8.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}
}  // namespace routingdetail

namespace {

bool fileExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// A decimal field by fixed position; the default when it holds anything but an optional sign and digits.
int field(std::string_view text, std::size_t from, std::size_t count, int fallback)
{
    // substr throws when from lies beyond the text, so the caller must check the length first.
    std::string_view f = text.substr(from, count);
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
    if (i >= f.size()) return fallback;
    int value = 0;
    for (; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') return fallback;
        value = value * 10 + (f[i] - '0');
    }
    return negative ? -value : value;
}

std::unique_ptr<SWRoutingManager> g_manager;

}  // namespace

bool ReadExchangeFile(const fs::path& path, std::string& text)
{
    return LoadUnicodeTextFile(path, text, kMaxExchangeFile, true);
}

// Reads the fields of YYYY-MM-DDThh:mm:ss by position; separators are not checked and anything
// after the seconds is ignored. Text under 19 characters gives 0.0, not an empty result, which is
// kept for a date that CalendarToOleDate refuses. An unreadable field falls back on its own,
// leaving the others as read.
std::optional<double> ParseXmlDateTime(std::string_view text)
{
    if (text.size() < 19) return 0.0;
    CalendarTime t;
    t.year = field(text, 0, 4, 1899);
    t.month = field(text, 5, 2, 12);
    t.day = field(text, 8, 2, 30);
    t.hour = field(text, 11, 2, 12);
    t.minute = field(text, 14, 2, 0);
    t.second = field(text, 17, 2, 0);
    double value = 0;
    if (!CalendarToOleDate(t, value)) return std::nullopt;
    return value;
}

std::string FormatRouteDuration(double from, double to)
{
    const double span = to - from;
    // Written as a negation so that NaN, too, ends up as "Unknown".
    if (!(span >= 0)) return "Unknown";
    // Whole days as a plain int: a voyage of more than 32767 days is nonsense, but no wrap either way.
    const double wholeDays = std::floor(span);
    const int days = wholeDays < 2147483647.0 ? static_cast<int>(wholeDays) : 2147483647;
    const double hours = (span - wholeDays) * 24.0;
    std::string text;
    if (days != 0) text = format("%d days, ", days);
    // A span of 2.5 gives "2 days, 12.0 hours". A rest of 0.1 hours or less is dropped together
    // with the trailing comma and blank, so 3.0 gives "3 days"; with no whole days either, the
    // text is empty.
    if (hours > 0.1)
        text += format("%.1f hours", hours);
    else
        text.erase(text.size() >= 2 ? text.size() - 2 : 0);
    return text;
}

// Takes longitude first but prints latitude first: -12.5 and 50.25 give "5015.000,N,01230.000,W".
// Exactly zero counts as S and W.
std::string FormatRoutePosition(double longitude, double latitude)
{
    // Minutes are rounded to the printed three decimals first, so 59.9996' carries into the degrees
    // instead of printing as "60.000" behind them.
    auto split = [](double value, int& degrees, double& minutes) {
        const double a = std::fabs(value);
        degrees = static_cast<int>(std::floor(a));
        minutes = std::round((a - degrees) * 60.0 * 1000.0) / 1000.0;
        if (minutes >= 60.0) {
            degrees += 1;
            minutes -= 60.0;
        }
    };
    int latDeg = 0, lonDeg = 0;
    double latMin = 0, lonMin = 0;
    split(latitude, latDeg, latMin);
    split(longitude, lonDeg, lonMin);
    return format("%02d%06.3f,%1s,%03d%06.3f,%1s", latDeg, latMin, latitude > 0 ? "N" : "S", lonDeg, lonMin,
                  longitude > 0 ? "E" : "W");
}

bool IsTicketText(std::string_view text)
{
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

SWRoutingManager::SWRoutingManager() = default;
SWRoutingManager::~SWRoutingManager() = default;

// Status 3 is the only one that passes. With statusFirst the service's own message wins over a
// missing or bad request file; without it, request problems are reported first. m_answerUnreadable
// stays false when only the status failed, which tells a readable refusal from a broken pair.
bool SWRoutingManager::readPair(const fs::path& path, std::unique_ptr<SWRouting::Response>& response,
                                std::unique_ptr<SWRouting::Request>& request, bool statusFirst)
{
    const std::string p = path.string();
    m_answerUnreadable = true;
    if (!fileExists(path)) {
        m_lastError = format("Could not find file %s", p.c_str());
        return false;
    }
    std::string text;
    if (!ReadExchangeFile(path, text)) {
        m_lastError = format("Error while loading file %s", p.c_str());
        return false;
    }
    xmlBStringContext in;
    in.AppendText(text);
    response = SWRouting::TheSWRoutingAcceptor.AcceptResponse(&in);
    if (!response) {
        m_lastError = format("XML parser failed to accept response file. %s", PrintableLine(in.ErrorText()).c_str());
        return false;
    }
    m_answerUnreadable = false;
    auto statusFails = [&] {
        if (response->status == 3) return false;
        m_lastError = response->errorMessage ? *response->errorMessage
                                             : "The routing service reported a failure without a message.";
        return true;
    };
    if (statusFirst && statusFails()) return false;
    fs::path requestPath = path;
    requestPath.replace_extension(".prc");
    const std::string r = requestPath.string();
    if (!fileExists(requestPath)) {
        // The reply is useless without its request; say which file is missing rather than leave an older
        // reason standing.
        m_lastError = format("Could not find file %s", r.c_str());
        m_answerUnreadable = true;
        return false;
    }
    if (!ReadExchangeFile(requestPath, text)) {
        m_lastError = format("Error while loading request file %s", r.c_str());
        m_answerUnreadable = true;
        return false;
    }
    // The context is used a second time; without the reset the request would be parsed behind the
    // reply's text.
    in.Reset();
    in.AppendText(text);
    request = SWRouting::TheSWRoutingAcceptor.AcceptRequest(&in);
    if (!request) {
        m_lastError = format("XML parser failed to accept request file. %s", PrintableLine(in.ErrorText()).c_str());
        m_answerUnreadable = true;
        return false;
    }
    if (!statusFirst && statusFails()) return false;
    return true;
}

bool SWRoutingManager::LoadResponseFile(const fs::path& path, int slot)
{
    const int number = slot == 1 ? 1 : 2;
    try {
        return loadSlot(path, number);
    } catch (const std::exception&) {
        return false;
    }
}

// Empties the slot before reading, so a failed load never leaves the former route in place; an
// empty path just unloads and succeeds. repoint runs after the clearing and again after the move,
// because each changes the pointers m_view holds.
bool SWRoutingManager::loadSlot(const fs::path& path, int number)
{
    RouteSlot& s = slotOf(number);
    const bool current = number == m_currentNumber;
    s.response.reset();
    s.request.reset();
    s.parameters.clear();
    s.points.clear();
    auto repoint = [&] {
        if (current) SetCurrentRouteSlot(number);
    };
    repoint();
    if (path.empty()) return true;

    std::unique_ptr<SWRouting::Response> response;
    std::unique_ptr<SWRouting::Request> request;
    const bool read = readPair(path, response, request, false);
    // Kept even when readPair failed, for instance on a bad status. HasRouteData still says no,
    // since the parameters are empty.
    s.response = std::move(response);
    s.request = std::move(request);
    repoint();
    if (!read) return false;

    if (!BuildWeatherParameters(number)) {
        m_lastError = format("No weather data found in response file %s", path.string().c_str());
        return false;
    }
    if (!ColourRoute(number)) {
        s.parameters.clear();   // a half-coloured result is no route data
        m_lastError = "Could not set route coloring from response file.";
        return false;
    }
    return true;
}

// A slot number other than 1 or 2 asks about the current view.
bool SWRoutingManager::HasRouteData(int slot) const
{
    if (slot == 1) return m_slot1.response && !m_slot1.parameters.empty();
    if (slot == 2) return m_slot2.response && !m_slot2.parameters.empty();
    return m_view.response && m_view.parameters && !m_view.parameters->empty();
}

bool SWRoutingManager::SetCurrentRouteSlot(int slot)
{
    if (slot != 1 && slot != 2) return false;
    m_currentNumber = slot;
    RouteSlot& s = slotOf(slot);
    m_view = View{s.response.get(), s.request.get(), &s.parameters, &s.points};
    return true;
}

bool SWRoutingManager::SwapRouteSlots()
{
    // The contents change places but the current number stays, so the view now shows the other
    // route. It must be rebuilt, as its reply and request pointers would still follow the old
    // contents into the other slot.
    std::swap(m_slot1, m_slot2);
    return SetCurrentRouteSlot(m_currentNumber);
}

std::string SWRoutingManager::GetRouteName() const
{
    if (!m_view.response || !m_view.response->evaluatedRoute) return {};
    const auto& id = m_view.response->evaluatedRoute->RouteId;
    return id ? *id : "Unnamed";
}

const std::vector<TWParam>* SWRoutingManager::GetWeatherParameters() const
{
    return m_view.parameters && !m_view.parameters->empty() ? m_view.parameters : nullptr;
}

const std::vector<TWRoutePoint>* SWRoutingManager::GetRouteSlot(int slot) const
{
    if (slot == 0) return m_view.points;
    if (slot == 1) return &m_slot1.points;
    if (slot == 2) return &m_slot2.points;
    return nullptr;
}

// Unlike GetRouteSlot, which gives null for an unknown number, this falls back to the current
// view's points.
std::vector<TWRoutePoint>* SWRoutingManager::pointsOf(int slot)
{
    if (slot == 1) return &m_slot1.points;
    if (slot == 2) return &m_slot2.points;
    return m_view.points;
}

const SWRouting::EvaluatedRoute* SWRoutingManager::routeOf(int slot) const
{
    const SWRouting::Response* r = slot == 1 ? m_slot1.response.get()
                                   : slot == 2 ? m_slot2.response.get()
                                               : m_view.response;
    return r ? r->evaluatedRoute.get() : nullptr;
}

SWRoutingManager* routingManager() { return g_manager.get(); }

// A second call returns the existing manager. Pointers handed out here or by routingManager() end
// with DestroyRoutingManager, so callers should ask anew and test for null.
SWRoutingManager* CreateRoutingManager()
{
    if (!g_manager) g_manager = std::make_unique<SWRoutingManager>();
    return g_manager.get();
}

void DestroyRoutingManager() { g_manager.reset(); }

}  // namespace orveld
