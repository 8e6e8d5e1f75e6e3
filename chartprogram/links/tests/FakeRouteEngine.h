// A route engine for the C-Routes tests: tables over RecordTable with ports and passages of the test's
// choosing, scripted leg results, options kept as set (or answered otherwise when a test says so), and a
// count of the calls the manager makes.
#pragma once

#include "chartprogram/links/CRoutesManager.h"
#include "platform/croutes/RecordTable.h"
#include "platform/geodesy/Geodesy.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orveld::linkstest {

// Lets a test decide what the engine behind CRoutesManager answers and then read what reached it.
// The record stores are shared: an opened table is a new object over the same store, so a value
// the manager writes through a table appears in the test's records. FakeEngineManager gives the
// manager a factory that builds the fake, runs the test's setup on it and hands it over, so ports,
// passages and failures are in place before the manager's first call. The test keeps a raw pointer
// to the engine for later checks, while the manager owns it.
class FakeRouteEngine final : public croutes::RouteEngine {
public:
    // One scripted answer. Points are used only when result is S_OK; any other code, S_FALSE
    // included, goes back without records.
    struct Leg {
        com::HRESULT result = com::S_OK;
        std::vector<GeoPoint> points;   // the records; lane width 100 m x (place + 1)
        std::string error;              // LastLegError after a failure
        std::vector<bool> onNetwork;    // per record: the point lies on the sea-lane network (none marked when empty)
    };

    // The sizes 9 and 3 match the number of values in the records that addPort and addPassage
    // build. Values are found by place, so their order there must not change: tests read values[1]
    // of a passage for its block, and values[0] and values[2] of a restriction for its name and
    // polygon.
    std::shared_ptr<croutes::RecordStore> ports = std::make_shared<croutes::RecordStore>(9);
    std::shared_ptr<croutes::RecordStore> passages = std::make_shared<croutes::RecordStore>(3);
    std::shared_ptr<croutes::RecordStore> restrictions = std::make_shared<croutes::RecordStore>(3);
    std::map<std::int32_t, com::Variant> options;
    std::vector<std::int32_t> optionOrder;     // codes in the order SetOption got them
    std::map<std::int32_t, com::Variant> answers;   // GetOption answers that differ from what was set
    // The leg between two positions; by default a straight two-point leg.
    std::function<Leg(GeoPoint from, GeoPoint to)> legs;
    int legCalls = 0;
    int portTableOpens = 0;
    std::vector<std::string> portFilters;       // "column:text" of every SetFilter on the port table
    com::HRESULT attachResult = com::S_OK;
    int attaches = 0;

    // Latitude and longitude are in degrees. Facilities is a set of bits: 1 | 2 | 16 gives a port
    // with fixed cranes and compulsory pilotage, while 0 makes an unlisted port.
    void addPort(const std::string& name, const std::string& country, double lat, double lon, double depth, int size = 4,
                 int facilities = 1) {
        croutes::RecordStore::Record r;
        r.key = ports->nextKey++;
        r.values = {com::Variant::fromString(name), com::Variant::fromString(country), com::Variant::fromDouble(lat),
                    com::Variant::fromDouble(lon), com::Variant::fromDouble(depth), com::Variant::fromInt32(size),
                    com::Variant::fromInt32(facilities), com::Variant::fromString("www." + name), com::Variant::fromString("")};
        ports->records.push_back(r);
        ++ports->generation;
    }
    // The outline is a flat list of x, y pairs, so eight numbers make four points. An odd count is
    // stored as given, which lets a test offer a broken outline.
    void addPassage(const std::string& name, bool blocked, std::vector<std::int32_t> outline) {
        croutes::RecordStore::Record r;
        r.key = passages->nextKey++;
        r.values = {com::Variant::fromString(name), com::Variant::fromInt32(blocked ? 1 : 0), com::Variant::fromInt32Array(outline)};
        passages->records.push_back(r);
        ++passages->generation;
    }

    com::HRESULT CalculateLeg(double latFrom, double lonFrom, double latTo, double lonTo, com::Variant* result) override {
        ++legCalls;
        // The arguments come latitude first, but GeoPoint holds longitude in x. The conversion is
        // the same as in at(), so a leg script can compare from and to with the test's own
        // positions.
        const GeoPoint from{deg2nrm(lonFrom), deg2nrm(latFrom)}, to{deg2nrm(lonTo), deg2nrm(latTo)};
        const Leg leg = legs ? legs(from, to) : Leg{com::S_OK, {from, to}, {}};
        // A success clears the text, so an error from an earlier leg cannot be taken for this
        // one's.
        lastLegError = leg.result == com::S_OK ? std::string() : leg.error;
        if (leg.result != com::S_OK) return leg.result;
        com::ByteArray bytes;
        for (std::size_t i = 0; i < leg.points.size(); ++i) {
            // Each record takes 16 bytes: x at 0, y at 4, lane width at 8 and the network mark at
            // 14. The second record therefore starts at byte 16, has width 200 at byte 24 and its
            // mark at byte 30.
            bytes.setInt32(i * 16, leg.points[i].x);
            bytes.setInt32(i * 16 + 4, leg.points[i].y);
            bytes.setInt32(i * 16 + 8, static_cast<std::int32_t>(100 * (i + 1)));
            // This zeroes bytes 12 to 15, so it has to come before the mark, which lies in bytes
            // 14 and 15.
            bytes.setInt32(i * 16 + 12, 0);
            if (i < leg.onNetwork.size() && leg.onNetwork[i]) bytes.setUint16(i * 16 + 14, 1);
        }
        *result = com::Variant::fromArray(com::VT_UI1, bytes);
        return com::S_OK;
    }
    std::string LastLegError() const override { return lastLegError; }
    std::string lastLegError;
    com::HRESULT GetOption(std::int32_t code, com::Variant* value) override {
        // An entry in answers wins without touching options, which is how a test plays an engine
        // that does not confirm a value. Reading a code that was never set adds an empty entry to
        // options, so use optionOrder to see what was really set.
        if (answers.contains(code)) *value = answers[code];
        else *value = options[code];
        return com::S_OK;
    }
    com::HRESULT SetOption(std::int32_t code, const com::Variant& value) override {
        options[code] = value;
        optionOrder.push_back(code);
        return com::S_OK;
    }
    com::HRESULT OpenPassageTable(std::shared_ptr<croutes::RouteEngineTable>* t) override {
        *t = std::make_shared<croutes::RecordTable>(passages);
        return com::S_OK;
    }
    com::HRESULT OpenPortTable(std::shared_ptr<croutes::RouteEngineTable>* t) override {
        ++portTableOpens;
        *t = std::make_shared<FilterRecorder>(ports, portFilters);
        return com::S_OK;
    }
    com::HRESULT OpenRestrictionTable(std::shared_ptr<croutes::RouteEngineTable>* t) override {
        *t = std::make_shared<croutes::RecordTable>(restrictions);
        return com::S_OK;
    }
    // The pointer is ignored on purpose: database() passes an address with no chart database
    // behind it.
    com::HRESULT AttachDatabase(chartengine::ChartDatabase*) override {
        ++attaches;
        return attachResult;
    }

private:
    // A port table that notes the filters asked of it.
    class FilterRecorder final : public croutes::RouteEngineTable {
    public:
        FilterRecorder(std::shared_ptr<croutes::RecordStore> store, std::vector<std::string>& log) : m_table(std::move(store)), m_log(log) {}
        com::HRESULT MoveTo(std::int32_t p) override { return m_table.MoveTo(p); }
        com::HRESULT Find(std::int32_t s, const com::Variant& c, const com::Variant& v) override { return m_table.Find(s, c, v); }
        com::HRESULT SetFilter(const com::Variant& c, const com::Variant& v) override {
            // Noted before the call is passed on, so a filter that the table refuses is listed
            // too.
            m_log.push_back(c.toString() + ":" + v.toString());
            return m_table.SetFilter(c, v);
        }
        com::HRESULT Sort(const com::Variant& c, std::int32_t a) override { return m_table.Sort(c, a); }
        com::HRESULT Update() override { return m_table.Update(); }
        com::HRESULT AddNew() override { return m_table.AddNew(); }
        com::HRESULT Delete() override { return m_table.Delete(); }
        com::HRESULT GetValue(const com::Variant& c, com::Variant* o) override { return m_table.GetValue(c, o); }
        com::HRESULT PutValue(const com::Variant& c, const com::Variant& v) override { return m_table.PutValue(c, v); }
        com::HRESULT GetCount(std::int32_t* n) override { return m_table.GetCount(n); }
        com::HRESULT GetPosition(std::int32_t* p) override { return m_table.GetPosition(p); }

    private:
        croutes::RecordTable m_table;
        // Refers to the engine's portFilters, so a port table must not be used after its engine is
        // gone.
        std::vector<std::string>& m_log;
    };
};

// A manager over a fake engine that the test keeps a pointer to; initialised over a stand-in database.
struct FakeEngineManager {
    // Null until the factory has run. It is not reset when the manager releases the engine, so do
    // not follow it after Shutdown or a failed attach.
    FakeRouteEngine* engine = nullptr;
    std::unique_ptr<CRoutesManager> manager;

    explicit FakeEngineManager(std::function<void(FakeRouteEngine&)> setup = {}) {
        // The factory keeps this, so the object must stay where it was built; after a move the
        // pointer would be written to the old place.
        manager = std::make_unique<CRoutesManager>([this, setup](std::unique_ptr<croutes::RouteEngine>* out) {
            auto e = std::make_unique<FakeRouteEngine>();
            engine = e.get();
            if (setup) setup(*e);
            *out = std::move(e);
            return com::S_OK;
        });
        // Fixed at 406, where unlisted ports show and only negative leg results count as failures;
        // tests for older behaviour assign another function.
        manager->chartEngineVersion = [] { return 406; };
    }
    com::HRESULT initialise() { return manager->Initialize(database()); }
    static chartengine::ChartDatabase* database() {
        // Only the address matters: Initialize refuses null with E_POINTER, and nothing may read
        // through this pointer.
        static int any;
        return reinterpret_cast<chartengine::ChartDatabase*>(&any);
    }
};

inline GeoPoint at(double lat, double lon) { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }

// In the tests kind 0 is own ship, 1 a position and 2 a port; a single stop of kind 2 gives a leg
// from own ship to it.
inline TCRoutesStop stopAt(GeoPoint p, int kind = 1, const std::string& shortName = "") {
    TCRoutesStop s;
    s.Kind = kind;
    s.Position = p;
    s.ShortName = shortName;
    return s;
}

}  // namespace orveld::linkstest
