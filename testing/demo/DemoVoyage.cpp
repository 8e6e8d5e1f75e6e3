#include "testing/demo/DemoVoyage.h"

#include "chartprogram/common/NmeaChecksum.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace orveld::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr int kStartHour = 10;   // 2026-03-15 10:00:00 UTC
constexpr double kLoopLat = -32.491;
constexpr double kCentreLon = 61.09;
constexpr double kCentreLat = -32.491;

std::string format(const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

std::string sentence(std::string body) {
    AppendNmeaChecksum(body);
    return body;
}

double nmPerDegLon() { return 60.0 * std::cos(kLoopLat * kDegToRad); }

double legLength(int i) {
    const Corner& a = kLoop[i];
    const Corner& b = kLoop[(i + 1) % 4];
    const double dx = (b.lon - a.lon) * nmPerDegLon();
    const double dy = (b.lat - a.lat) * 60.0;
    return std::sqrt(dx * dx + dy * dy);
}

double loopLength() {
    double l = 0;
    for (int i = 0; i < 4; ++i) l += legLength(i);
    return l;
}

double normalise(double deg) {
    deg = std::fmod(deg, 360.0);
    return deg < 0 ? deg + 360.0 : deg;
}

// A vessel on a circle round a centre, one lap per voyage (so the replay loops without a jump).
struct Circler {
    std::int32_t mmsi;
    const char* name;
    const char* callsign;
    int shipType;
    double centreLon, centreLat;
    double radiusNm;
    double phaseDeg;
    bool clockwise;
    int ttmNumber;   // 0: no radar echo
};

constexpr Circler kVessels[] = {
    {257100100, "NORDKAPP TRADER", "LAAB1", 70, 61.092, -32.482, 1.10, 0, true, 1},
    {257100200, "SOLSTRAND", "LAAB2", 60, 61.080, -32.500, 0.80, 120, false, 0},
    {257100300, "VESTFJORD", "LAAB3", 80, 61.110, -32.490, 0.65, 240, true, 2},
    {257100400, "KRAKEN PILOT", "LAAB4", 50, 61.070, -32.478, 0.45, 60, false, 0},
    {257100500, "HAVBRIS", "LAAB5", 30, 61.100, -32.505, 0.55, 300, true, 0},
};
constexpr Circler kClassB = {257900100, "SEILAS", "", 36, 61.086, -32.489, 0.06, 0, false, 0};
constexpr Circler kRadarOnly = {0, "", "", 0, 61.098, -32.494, 0.35, 180, false, 3};

void circlerAt(const Circler& c, double t, double period, double& lon, double& lat, double& cog, double& sog) {
    const double turn = (c.clockwise ? 1.0 : -1.0) * 360.0 * t / period;
    const double a = (c.phaseDeg + turn) * kDegToRad;   // bearing from the centre
    lat = c.centreLat + c.radiusNm * std::cos(a) / 60.0;
    lon = c.centreLon + c.radiusNm * std::sin(a) / nmPerDegLon();
    cog = normalise(c.phaseDeg + turn + (c.clockwise ? 90.0 : -90.0));
    sog = 2.0 * kPi * c.radiusNm / (period / 3600.0);
}

std::string latText(double lat) {
    const double a = std::fabs(lat);
    const int deg = static_cast<int>(a);
    return format("%02d%07.4f,%c", deg, (a - deg) * 60.0, lat < 0 ? 'S' : 'N');
}

std::string lonText(double lon) {
    const double a = std::fabs(lon);
    const int deg = static_cast<int>(a);
    return format("%03d%07.4f,%c", deg, (a - deg) * 60.0, lon < 0 ? 'W' : 'E');
}

std::int32_t tenThousandthMinutes(double deg) { return static_cast<std::int32_t>(std::lround(deg * 600000.0)); }

AisBits position1(const Circler& c, double lon, double lat, double cog, double sog, int second) {
    AisBits b;
    b.put(1, 6);
    b.put(0, 2);
    b.put(static_cast<std::uint32_t>(c.mmsi), 30);
    b.put(0, 4);                                   // under way using engine
    b.putSigned(0, 8);                             // not turning
    b.put(static_cast<std::uint32_t>(std::lround(sog * 10)), 10);
    b.put(1, 1);
    b.putSigned(tenThousandthMinutes(lon), 28);
    b.putSigned(tenThousandthMinutes(lat), 27);
    b.put(static_cast<std::uint32_t>(std::lround(cog * 10)) % 3600, 12);
    b.put(static_cast<std::uint32_t>(std::lround(cog)) % 360, 9);
    b.put(static_cast<std::uint32_t>(second), 6);
    b.put(0, 2);
    b.put(0, 3);
    b.put(0, 1);
    b.put(0, 19);
    return b;
}

AisBits static5(const Circler& c) {
    AisBits b;
    b.put(5, 6);
    b.put(0, 2);
    b.put(static_cast<std::uint32_t>(c.mmsi), 30);
    b.put(0, 2);
    b.put(static_cast<std::uint32_t>(9000000 + c.mmsi % 1000), 30);   // IMO number
    b.putText(c.callsign, 7);
    b.putText(c.name, 20);
    b.put(static_cast<std::uint32_t>(c.shipType), 8);
    b.put(60, 9);
    b.put(15, 9);
    b.put(6, 6);
    b.put(6, 6);
    b.put(1, 4);                                   // GPS
    b.put(3, 4);
    b.put(15, 5);
    b.put(12, 5);
    b.put(0, 6);
    b.put(62, 8);                                  // 6.2 m
    b.putText("CAPE TOWN", 20);
    b.put(0, 1);
    b.put(0, 1);
    return b;
}

AisBits position18(const Circler& c, double lon, double lat, double cog, double sog, int second) {
    AisBits b;
    b.put(18, 6);
    b.put(0, 2);
    b.put(static_cast<std::uint32_t>(c.mmsi), 30);
    b.put(0, 8);
    b.put(static_cast<std::uint32_t>(std::lround(sog * 10)), 10);
    b.put(1, 1);
    b.putSigned(tenThousandthMinutes(lon), 28);
    b.putSigned(tenThousandthMinutes(lat), 27);
    b.put(static_cast<std::uint32_t>(std::lround(cog * 10)) % 3600, 12);
    b.put(511, 9);
    b.put(static_cast<std::uint32_t>(second), 6);
    b.put(0, 2);
    b.put(1, 1);   // carrier-sense unit
    b.put(0, 1);
    b.put(1, 1);
    b.put(1, 1);
    b.put(0, 1);
    b.put(0, 1);
    b.put(0, 1);
    b.put(0, 20);
    return b;
}

// The crossing vessel: a radar target that only the radar reports, in tracked target data (TTD), standing
// south across own ship's first leg so that it passes a few cables ahead of the bow. The radar says when it
// is in CPA alarm, as a radar with its own collision limits does; the chart shows it as a dangerous target.
constexpr double kCrossingSpeedKnots = 12.0;
constexpr double kCrossingCourse = 180.0;
constexpr int kCrossingAt = 210;               // seconds: it crosses own ship's track here...
constexpr double kCrossingTrackSeconds = 240;  // ...at the point own ship reaches this many seconds in
constexpr double kRadarCpaLimitNm = 0.5;       // the radar's collision limits
constexpr double kRadarTcpaLimitMin = 3.0;
constexpr int kAcquiringSeconds = 9;           // the first reports: still acquiring

void crossingAt(double t, double& lon, double& lat) {
    double cog = 0;
    OwnShipAt(kCrossingTrackSeconds, lon, lat, cog);
    lat += (kCrossingAt - t) * kCrossingSpeedKnots / 3600.0 / 60.0;   // north of the track before it
}

// One 90-bit target record of TTD (IEC 61162-1): type 0, number, bearing, speed, course and heading in
// tenths, status, operation mode, distance in hundredths of a mile, speed mode (true), stabilisation
// (over ground), two spare bits and the correlation number.
std::string ttdRecordSentence(int number, double range, double bearing, double speed, double course, int status) {
    AisBits b;
    b.put(0, 2);
    b.put(static_cast<std::uint32_t>(number), 10);
    b.put(static_cast<std::uint32_t>(std::lround(bearing * 10)) % 3600, 12);
    b.put(static_cast<std::uint32_t>(std::lround(speed * 10)), 12);
    b.put(static_cast<std::uint32_t>(std::lround(course * 10)) % 3600, 12);
    b.put(4095, 12);   // a radar echo has no heading
    b.put(static_cast<std::uint32_t>(status), 3);
    b.put(0, 1);
    b.put(static_cast<std::uint32_t>(std::lround(range * 100)), 14);
    b.put(0, 1);
    b.put(0, 1);
    b.put(0, 2);
    b.put(0, 8);
    int fill = 0;
    const std::string payload = b.armoured(&fill);
    return sentence(format("!RATTD,01,01,,%s,%d", payload.c_str(), fill));
}

// Distance (NM) and true bearing from own ship to a position (plane approximation over a few miles).
void rangeBearing(double ownLon, double ownLat, double lon, double lat, double& range, double& bearing) {
    const double dx = (lon - ownLon) * nmPerDegLon();
    const double dy = (lat - ownLat) * 60.0;
    range = std::sqrt(dx * dx + dy * dy);
    bearing = normalise(std::atan2(dx, dy) / kDegToRad);
}

// Closest point of approach (NM) and the minutes to it of a target relative to own ship (plane, constant
// courses and speeds); negative minutes once it has passed.
void cpaTcpa(double ownLon, double ownLat, double ownCog, double ownSog, double lon, double lat, double cog, double sog,
             double& cpa, double& tcpaMin) {
    const double rx = (lon - ownLon) * nmPerDegLon(), ry = (lat - ownLat) * 60.0;
    const double vx = sog * std::sin(cog * kDegToRad) - ownSog * std::sin(ownCog * kDegToRad);
    const double vy = sog * std::cos(cog * kDegToRad) - ownSog * std::cos(ownCog * kDegToRad);
    const double v2 = vx * vx + vy * vy;
    const double hours = v2 > 0 ? -(rx * vx + ry * vy) / v2 : 0.0;
    cpa = std::hypot(rx + vx * hours, ry + vy * hours);
    tcpaMin = hours * 60.0;
}

// NAVTEX messages of the coast station nearest the loop (data/default/NavtexStations.txt: "P" on 518 kHz,
// "Q" on 490 kHz), as a receiver passes them on in NRX sentences during the first two minutes.
constexpr NavtexMessage kNavtexMessages[] = {
    {20, "PA41", 2,
     "ZCZC PA41\n150950 UTC MAR 26\nCOASTAL WARNING 041\nWRECK REPORTED IN 32-30.2S 061-05.5E,\n"
     "MARKED BY EAST CARDINAL LIGHT BUOY.\nVESSELS ARE REQUESTED TO GIVE A WIDE BERTH.\nNNNN"},
    {45, "PB17", 2,
     "ZCZC PB17\n150930 UTC MAR 26\nGALE WARNING\nSOUTHWEST WINDS FORCE 8 EXPECTED SOUTH OF 33S\n"
     "FROM 151800 UTC.\nNNNN"},
    {70, "PD03", 2,
     "ZCZC PD03\n150945 UTC MAR 26\nSEARCH AND RESCUE\nOVERDUE YACHT SEA SWALLOW, 11 M, WHITE HULL,\n"
     "LAST SEEN 32-27.0S 061-02.0E.\nVESSELS IN THE AREA KEEP A SHARP LOOKOUT AND REPORT TO MRCC.\nNNNN"},
    {95, "PE22", 2,
     "ZCZC PE22\n150800 UTC MAR 26\nCOASTAL WATERS FORECAST UNTIL 160800 UTC\n"
     "WIND SW 4 TO 5, INCREASING 6 LATER. SEA MODERATE. SWELL SW 2 M.\nVISIBILITY GOOD.\nNNNN"},
    {120, "QA08", 1,
     "ZCZC QA08\n150940 UTC MAR 26\nLOCAL WARNING 008\nLIGHT BUOY NO 3 IN 32-28.9S 061-04.8E UNLIT.\nNNNN"},
};

// The text field of NRX: a blank is sent as "_", a line end as "^0D^0A", and the characters NMEA reserves
// (and "_" and "^" themselves) as "^" with two hexadecimal digits. Each returned string is one character
// of the message, so a sentence never splits an escape.
std::vector<std::string> nrxCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (const char c : text) {
        if (c == ' ') out.emplace_back("_");
        else if (c == '\n') out.emplace_back("^0D^0A");
        else if (c == ',' || c == '*' || c == '$' || c == '!' || c == '\\' || c == '^' || c == '~' || c == '_')
            out.push_back(format("^%02X", static_cast<unsigned char>(c)));
        else out.emplace_back(1, c);
    }
    return out;
}

// The NRX sentences of one message received at `secondOfDay` on 15 March 2026: the first carries the
// code, frequency, time, date and character counts; the others leave those fields empty.
std::vector<std::string> nrxSentences(const NavtexMessage& m, int sequentialId, int secondOfDay) {
    constexpr std::size_t kMaxText = 40;   // keeps every sentence within 82 characters
    const std::vector<std::string> chars = nrxCharacters(m.text);
    std::vector<std::string> chunks(1);
    for (const std::string& c : chars) {
        if (chunks.back().size() + c.size() > (chunks.size() == 1 ? kMaxText - 20 : kMaxText)) chunks.emplace_back();
        chunks.back() += c;
    }
    std::vector<std::string> out;
    const int total = static_cast<int>(chunks.size());
    for (int i = 0; i < total; ++i) {
        const std::string& chunk = chunks[static_cast<std::size_t>(i)];
        if (i == 0)
            out.push_back(sentence(format("$CRNRX,%03d,%03d,%02d,%s,%d,%02d%02d%02d.00,15,03,2026,%zu,0,A,%s", total, 1,
                                          sequentialId, m.code, m.frequency, secondOfDay / 3600, secondOfDay / 60 % 60,
                                          secondOfDay % 60, chars.size(), chunk.c_str())));
        else
            out.push_back(sentence(format("$CRNRX,%03d,%03d,%02d,,,,,,,,,,%s", total, i + 1, sequentialId, chunk.c_str())));
    }
    return out;
}

}  // namespace

std::vector<NavtexMessage> DemoNavtexMessages() {
    return std::vector<NavtexMessage>(std::begin(kNavtexMessages), std::end(kNavtexMessages));
}

int CrossingTargetStatus(int seconds) {
    if (seconds < kAcquiringSeconds) return kTtdAcquiring;
    double lon = 0, lat = 0, cog = 0, tlon = 0, tlat = 0, cpa = 0, tcpa = 0;
    OwnShipAt(seconds, lon, lat, cog);
    crossingAt(seconds, tlon, tlat);
    cpaTcpa(lon, lat, cog, kOwnSpeedKnots, tlon, tlat, kCrossingCourse, kCrossingSpeedKnots, cpa, tcpa);
    return cpa < kRadarCpaLimitNm && tcpa >= 0 && tcpa <= kRadarTcpaLimitMin ? kTtdCpaAlarm : kTtdTracking;
}

void AisBits::put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1u) != 0);
}

void AisBits::putSigned(std::int32_t value, int bits) { put(static_cast<std::uint32_t>(value), bits); }

void AisBits::putText(const std::string& text, int chars) {
    for (int i = 0; i < chars; ++i) {
        const char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '@';
        const int v = (c >= 64 ? c - 64 : c) & 0x3F;
        put(static_cast<std::uint32_t>(v), 6);
    }
}

std::string AisBits::armoured(int* fillBits) const {
    const std::size_t n = m_bits.size();
    const std::size_t chars = (n + 5) / 6;
    std::string out;
    for (std::size_t c = 0; c < chars; ++c) {
        int v = 0;
        for (std::size_t k = 0; k < 6; ++k) {
            const std::size_t i = c * 6 + k;
            v = (v << 1) | (i < n && m_bits[i] ? 1 : 0);
        }
        out.push_back(static_cast<char>(v < 40 ? v + 48 : v + 56));
    }
    if (fillBits) *fillBits = static_cast<int>(chars * 6 - n);
    return out;
}

std::vector<std::string> VdmSentences(const AisBits& bits, char channel, int sequentialId) {
    int fill = 0;
    const std::string payload = bits.armoured(&fill);
    constexpr std::size_t kFragment = 60;
    const std::size_t count = (payload.size() + kFragment - 1) / kFragment;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string part = payload.substr(i * kFragment, kFragment);
        const bool last = i + 1 == count;
        std::string body = format("!AIVDM,%zu,%zu,%s,%c,%s,%d", count, i + 1,
                                  count > 1 ? std::to_string(sequentialId).c_str() : "", channel, part.c_str(),
                                  last ? fill : 0);
        out.push_back(sentence(std::move(body)));
    }
    return out;
}

void OwnShipAt(double seconds, double& lon, double& lat, double& cog) {
    const double total = loopLength();
    double d = std::fmod(seconds * kOwnSpeedKnots / 3600.0, total);
    for (int i = 0; i < 4; ++i) {
        const double l = legLength(i);
        const Corner& a = kLoop[i];
        const Corner& b = kLoop[(i + 1) % 4];
        if (d <= l || i == 3) {
            const double f = l > 0 ? std::min(d / l, 1.0) : 0.0;
            lon = a.lon + (b.lon - a.lon) * f;
            lat = a.lat + (b.lat - a.lat) * f;
            cog = normalise(std::atan2((b.lon - a.lon) * nmPerDegLon(), (b.lat - a.lat) * 60.0) / kDegToRad);
            return;
        }
        d -= l;
    }
}

int VoyageSeconds() { return static_cast<int>(std::lround(loopLength() / kOwnSpeedKnots * 3600.0)); }

std::string MakeDemoVoyage() {
    const int seconds = VoyageSeconds();
    const double period = seconds;
    std::string out;
    int sequence = 0;
    for (int t = 0; t < seconds; ++t) {
        const int secOfDay = kStartHour * 3600 + t;
        const int hh = secOfDay / 3600, mm = secOfDay / 60 % 60, ss = secOfDay % 60;
        double lon = 0, lat = 0, cog = 0;
        OwnShipAt(t, lon, lat, cog);
        // A current from the south-west: the ship heads 3 degrees off its track at 9.6 kn through the water.
        const double heading = normalise(cog - 3.0);
        const double depth = 28.0 + 8.0 * std::sin(2.0 * kPi * t / 300.0);
        out += sentence(format("$GPGGA,%02d%02d%02d.00,%s,%s,1,09,0.9,3.0,M,-13.0,M,,", hh, mm, ss, latText(lat).c_str(),
                               lonText(lon).c_str()));
        out += sentence(format("$GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", cog, kOwnSpeedKnots, kOwnSpeedKnots * 1.852));
        out += sentence(format("$HEHDT,%.1f,T", heading));
        out += sentence(format("$VWVHW,%.1f,T,,M,9.6,N,17.8,K", heading));
        out += sentence(format("$SDDPT,%.1f,0.0", depth));
        if (t % 2 == 0) out += sentence(format("$WIMWV,%.1f,R,%.1f,M,A", normalise(215.0 - heading), 7.5 + 1.5 * std::sin(t / 97.0)));
        // The radar's labels: its TTM target numbers are its label numbers (read through the labels while
        // the radar input is set to TTD).
        if (t % 30 == 0) out += sentence("$RATLB,1,01,2,02,3,03");
        // AIS: class A positions every 10 s, static data every 3 minutes; class B every 30 s.
        for (int i = 0; i < 5; ++i) {
            const Circler& v = kVessels[i];
            double vlon = 0, vlat = 0, vcog = 0, vsog = 0;
            circlerAt(v, t, period, vlon, vlat, vcog, vsog);
            if (t % 10 == i * 2) for (const std::string& s : VdmSentences(position1(v, vlon, vlat, vcog, vsog, ss), 'A', 0)) out += s;
            if (t % 180 == 7 + i * 11) {
                for (const std::string& s : VdmSentences(static5(v), 'B', sequence)) out += s;
                sequence = (sequence + 1) % 10;
            }
            // Radar echoes of two of the AIS vessels every 3 s.
            if (v.ttmNumber > 0 && t % 3 == 0) {
                double range = 0, bearing = 0;
                rangeBearing(lon, lat, vlon, vlat, range, bearing);
                out += sentence(format("$RATTM,%02d,%.2f,%.1f,T,%.1f,%.1f,T,,,N,TGT%d,T,,%02d%02d%02d.00,A", v.ttmNumber,
                                       range, bearing, vsog, vcog, v.ttmNumber, hh, mm, ss));
            }
        }
        if (t % 30 == 15) {
            double vlon = 0, vlat = 0, vcog = 0, vsog = 0;
            circlerAt(kClassB, t, period, vlon, vlat, vcog, vsog);
            for (const std::string& s : VdmSentences(position18(kClassB, vlon, vlat, vcog, vsog, ss), 'B', 0)) out += s;
        }
        if (t % 3 == 2) {
            double vlon = 0, vlat = 0, range = 0, bearing = 0;
            crossingAt(t, vlon, vlat);
            rangeBearing(lon, lat, vlon, vlat, range, bearing);
            out += ttdRecordSentence(kCrossingTargetNumber, range, bearing, kCrossingSpeedKnots, kCrossingCourse,
                                     CrossingTargetStatus(t));
        }
        if (t % 3 == 1) {
            double vlon = 0, vlat = 0, vcog = 0, vsog = 0;
            circlerAt(kRadarOnly, t, period, vlon, vlat, vcog, vsog);
            double range = 0, bearing = 0;
            rangeBearing(lon, lat, vlon, vlat, range, bearing);
            out += sentence(format("$RATTM,%02d,%.2f,%.1f,T,%.1f,%.1f,T,,,N,TGT%d,T,,%02d%02d%02d.00,A", kRadarOnly.ttmNumber,
                                   range, bearing, vsog, vcog, kRadarOnly.ttmNumber, hh, mm, ss));
        }
        int navtexId = 0;
        for (const NavtexMessage& m : kNavtexMessages) {
            if (m.second == t)
                for (const std::string& s : nrxSentences(m, navtexId, secOfDay)) out += s;
            ++navtexId;
        }
        // The loop as a closed route from the planning system, once a minute (waypoints by number, as the
        // route reception reads them). Its third waypoint lies 0.3' east of the loop's corner, so that the
        // ship sailing the loop runs off the route's track on the way there (the off-track alert shows).
        if (t % 60 == 30) {
            for (int i = 0; i < 4; ++i) {
                const double lon = kLoop[i].lon + (i == 2 ? 0.3 / 60.0 : 0.0);
                out += sentence(format("$GPWPL,%s,%s,%d", latText(kLoop[i].lat).c_str(), lonText(lon).c_str(), i + 1));
            }
            out += sentence("$GPRTE,1,1,c,DEMO LOOP,1,2,3,4,1");
        }
    }
    return out;
}

}  // namespace orveld::demo
