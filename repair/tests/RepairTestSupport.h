// Fixtures of the repair-tool tests: a temporary program folder, a fake clock, recorded message boxes
// with queued answers, a private window directory (inherited by the helper processes the tests start),
// and a builder that writes small object databases through the ISAM layer.
#pragma once

#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WindowDirectory.h"
#include "repair/DataWash.h"
#include "repair/Datarepairutils.h"
#include "repair/RepairFileSets.h"
#include "repair/RepairLog.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

#include <QtCore/QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orveld::repair::testsupport {

namespace fs = std::filesystem;

// Binary mode keeps CR and LF as they are on disk, which the line-end checks depend on. A file
// that cannot be opened gives an empty string, so use an existence check to tell a missing file
// from an empty one.
inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary that is flushed and closed at the end of this statement, so code
    // called next sees the complete file. Earlier content is truncated away.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// XDG_RUNTIME_DIR pointed at a private folder for the fixture's life: the window directory of this
// process and of the programs it starts is the test's own, whatever else runs on the machine.
class PrivateRuntimeFolder {
public:
    // The folder and the variable must be in place before a test starts a helper process, because
    // a child takes a copy of the environment at its start.
    PrivateRuntimeFolder() {
        std::string templ = (fs::temp_directory_path() / "orveld-repair-run-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the buffer itself, so it needs the writable string,
        // and templ holds the real name only after the call.
        if (!::mkdtemp(templ.data())) std::abort();
        m_path = templ;
        // The old value is copied at once, since the setenv below may invalidate the pointer
        // getenv returned. The flag separates a variable that was unset from one that was set but
        // empty.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_saved = old;
            m_hadSaved = true;
        }
        ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
        os::WindowDirectory::setDirectoryForTesting("");
    }
    // Puts the environment back exactly: an earlier value is restored, and a variable that did not
    // exist is removed instead of being left empty.
    ~PrivateRuntimeFolder() {
        if (m_hadSaved) ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // A copy would restore the variable and delete the folder a second time, while the other
    // object still relies on both.
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    fs::path m_path;
    std::string m_saved;
    bool m_hadSaved = false;
};

// GoogleTest builds a new fixture object for each test, so the recorded boxes, queued answers,
// folder and clock start fresh. What SetUp installs outside the object is process-wide and has to
// be undone in TearDown.
class RepairFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops an engine that an earlier test may have left running; the builder and the readers
        // below would otherwise find it initialised and carry on with it.
        isam::CloseISAM();
        // A fixed locale: "dd/MM/yyyy HH:mm" stamps.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The handler captures this fixture by pointer, so it must not outlive the test; TearDown
        // removes it.
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            // The request is recorded before an answer is chosen, so boxes lists every request in
            // order, including those answered by default.
            boxes.push_back(r);
            // With no queued answer a Yes/No box gets Yes and any other box gets Ok. A test that
            // needs a No must queue it, along with an answer for each box that comes before it.
            if (answers.empty())
                return r.buttons == os::MessageButtons::YesNo ? os::MessageResult::Yes : os::MessageResult::Ok;
            const os::MessageResult a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override {
        // These hooks and the locale live outside the fixture, so whatever a test has set is
        // cleared here, before the members the hooks may point to are destroyed.
        os::setMessageBoxHandler(nullptr);
        isam::SetCallbackOnRebuild(nullptr, 0);
        SetMoveHookForTesting(nullptr);
        SetStepProgressTarget(nullptr);
        isam::CloseISAM();
        QLocale::setDefault(QLocale::system());
    }

    // Read from the fake clock at the moment of the call: a test that moves the clock must take
    // its expected stamp at the matching time. With the starting clock this gives "14/03/2026
    // 09:30".
    [[nodiscard]] std::string stamp() const { return FormatLogTime(clock.nowLocal()); }
    [[nodiscard]] std::string stamped(const std::string& message) const { return stamp() + ": " + message; }
    [[nodiscard]] std::string helper(const std::string& message) const { return stamp() + " <HELPER>: " + message; }
    [[nodiscard]] const fs::path& folder() const { return home.path(); }
    [[nodiscard]] std::vector<std::string> logFile() const { return LoadLogLines(home.path()); }

    // Declared first, so it is built before the other members and destroyed after them; the
    // private runtime folder is in place for their whole life.
    PrivateRuntimeFolder runtime;
    testing::TempProgramFolder home;
    testing::FakeClock clock{os::SystemTime{2026, 3, 2, 14, 9, 30, 5, 0}};
    std::vector<os::MessageBoxRequest> boxes;
    // Used from the front, one per message box, so answers are queued in the order in which the
    // boxes will appear.
    std::deque<os::MessageResult> answers;
};

// 1/600000 degree per unit: one unit of latitude is about 0.0001 NM.
inline constexpr std::int32_t kBaseLatitude = 35400000;    // 59 N
inline constexpr std::int32_t kBaseLongitude = 6000000;    // 10 E
inline constexpr std::int32_t kStep = 6000;                // 0.01 degree, 0.6 NM of latitude

// Writes an object database (Data_A id, point, info) below a folder through the ISAM layer; the
// engine is started for it and stopped by close() or the destructor.
class DatabaseBuilder {
public:
    // Takes the program folder and creates Data_A below it. Failures are reported with EXPECT,
    // because the ASSERT macros contain a return and cannot be used in a constructor.
    explicit DatabaseBuilder(const fs::path& folder, bool withSeadpt = false) : m_folder(folder) {
        fs::create_directories(folder / "Data_A");
        // A running engine is used as it is; only a stopped one is started here.
        if (!isam::IsamInitialised()) EXPECT_EQ(isam::InitISAM(18, 40, 8), 0);
        objectSet = ObjectSetAt(folder / "Data_A" / "id");
        pointSet = PointSetAt(folder / "Data_A" / "point");
        infoSet = InfoSetAt(folder / "Data_A" / "info");
        for (const isam::SetDefinition* s : {&objectSet, &pointSet, &infoSet}) EXPECT_EQ(isam::IsamCreateSet(*s), 0);
        if (withSeadpt) {
            const isam::SetDefinition seadpt = SeadptSetAt(folder / "Data_A" / "seadpt");
            EXPECT_EQ(isam::IsamCreateSet(seadpt), 0);
            // One 12-byte buffer serves all three records. Byte 2 takes 1, 2, 3, byte 4 takes 2,
            // 4, 6, byte 8 is 'a' each time, and the rest stays zero.
            std::vector<std::uint8_t> r(12, 0);
            for (std::uint8_t i = 1; i <= 3; ++i) {
                r[2] = i;
                r[4] = std::uint8_t(i * 2);
                r[8] = 'a';
                EXPECT_EQ(isam::IsamAddVarRecord(kSeadptFile, r), 0);
            }
        }
    }
    ~DatabaseBuilder() { close(); }
    DatabaseBuilder(const DatabaseBuilder&) = delete;
    DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

    // Stops the whole engine, even one that was running before the builder was made. The flag
    // makes a second call do nothing, so after an explicit close() the destructor does not stop an
    // engine that other code has started since.
    void close() {
        if (m_open) isam::CloseISAM();
        m_open = false;
    }

    // The stored point count is simply what the caller passes and is not compared with the points
    // added, so a test can build an object whose count disagrees with its points. The returned
    // record equals the one written and can serve as the expected value.
    UserObjectRecord object(std::uint16_t kind, std::uint32_t id, std::uint16_t pointCount = 0,
                            std::int32_t latitude = kBaseLatitude, std::int32_t longitude = kBaseLongitude,
                            std::int32_t endLatitude = 0, std::int32_t endLongitude = 0, std::uint16_t type = 1) {
        UserObjectRecord r;
        r.setKind(kind);
        r.setId(id);
        r.setFirstLatitude(latitude);
        r.setFirstLongitude(longitude);
        r.setLastLatitude(endLatitude);
        r.setLastLongitude(endLongitude);
        r.setType(type);
        r.setPointCount(pointCount);
        r.setCreationTime(1767268800);
        // The name follows from the id, for example "object 7", so a record read back can be
        // matched to its object.
        r.setName("object " + std::to_string(id));
        EXPECT_EQ(isam::IsamAddRecord(kObjectsFile, r.bytes), 0) << "object " << kind << "/" << id;
        return r;
    }
    // A route's index line (kind 10): its route's id stands in the time field.
    void indexLine(std::uint32_t id, std::uint32_t routeId, std::int32_t latitude) {
        UserObjectRecord r;
        r.setKind(kObjectIndexLine);
        r.setId(id);
        r.setFirstLatitude(latitude);
        r.setFirstLongitude(kBaseLongitude);
        r.setOwningRouteId(routeId);
        // Every index line gets waypoint number 1, also when several are added for the same route.
        r.setWaypointNumber(1);
        EXPECT_EQ(isam::IsamAddRecord(kObjectsFile, r.bytes), 0) << "index line " << id;
    }
    void point(std::uint32_t owner, std::uint16_t sequence, std::int32_t latitude, std::int32_t longitude,
               std::uint16_t legKind = 0) {
        UserPointRecord p;
        p.setOwner(owner);
        p.setSequence(sequence);
        p.setLatitude(latitude);
        p.setLongitude(longitude);
        p.setLegKind(legKind);
        // The speed is derived from the sequence, 103 for point 3, so a point can still be
        // recognised by its speed after its sequence has been changed.
        p.setLegSpeed(std::uint16_t(100 + sequence));
        EXPECT_EQ(isam::IsamAddRecord(kPointsFile, p.bytes), 0) << "point " << owner << "/" << sequence;
    }
    // Points going north from the base position, `step` units apart, numbered as given.
    void points(std::uint32_t owner, const std::vector<std::uint16_t>& sequences, std::int32_t step = kStep,
                std::int32_t longitude = kBaseLongitude) {
        // The position follows the place in the list, not the number. For {1, 3, 2} with the
        // default step, point 1 lies at 35400000, point 3 at 35406000 and point 2 at 35412000.
        // Gaps, repeats and wrong order can thus be written on purpose.
        std::int32_t latitude = kBaseLatitude;
        for (std::uint16_t s : sequences) {
            point(owner, s, latitude, longitude);
            latitude += step;
        }
    }
    void text(std::uint32_t owner, std::uint16_t sequence, std::string_view value) {
        UserInfoRecord r;
        r.setOwner(owner);
        r.setSequence(sequence);
        r.setInfoText(value);
        EXPECT_EQ(isam::IsamAddVarRecord(kInfoFile, r.stored()), 0) << "info " << owner << "/" << sequence;
    }
    // A track, route or line with points numbered 1..count, its stored point count right.
    void polyline(std::uint16_t kind, std::uint32_t id, int count, std::int32_t step = kStep) {
        // The id shifts the line east so that neighbours do not coincide: id 1007 gives 7 * 10 =
        // 70 units. Ids that differ by a multiple of 1000, such as 7 and 1007, share a longitude.
        // The object's first position equals its first point, and its last position stays 0/0.
        object(kind, id, std::uint16_t(count), kBaseLatitude, kBaseLongitude + std::int32_t(id % 1000) * 10);
        std::vector<std::uint16_t> sequences;
        for (int i = 1; i <= count; ++i) sequences.push_back(std::uint16_t(i));
        points(id, sequences, step, kBaseLongitude + std::int32_t(id % 1000) * 10);
    }

    isam::SetDefinition objectSet, pointSet, infoSet;

private:
    fs::path m_folder;
    // True from the start, whether or not the constructor had to start the engine.
    bool m_open = true;
};

// What a set holds, read through the layer (the engine is started and stopped around the read).
struct DatabaseContents {
    std::vector<UserObjectRecord> objects;
    std::vector<UserPointRecord> points;
    std::vector<std::pair<UserInfoRecord, std::string>> info;   // record (fixed part), text

    // Returns the first match, or null when there is none. The pointer leads into objects, so it
    // is valid only while this DatabaseContents lives and its list is unchanged; keep the result
    // of readDatabase in a variable before calling this.
    [[nodiscard]] const UserObjectRecord* find(std::uint16_t kind, std::uint32_t id) const {
        for (const UserObjectRecord& o : objects)
            if (o.kind() == kind && o.id() == id) return &o;
        return nullptr;
    }
    // Keeps the order in which the point index delivered the records, and keeps repeated numbers,
    // so a test can compare the exact sequence.
    [[nodiscard]] std::vector<std::uint16_t> sequencesOf(std::uint32_t owner) const {
        std::vector<std::uint16_t> out;
        for (const UserPointRecord& p : points)
            if (p.owner() == owner) out.push_back(p.sequence());
        return out;
    }
    // Each entry joins sequence and text, for example "2:harbour", so one comparison checks both
    // the numbering and the content.
    [[nodiscard]] std::vector<std::string> infoOf(std::uint32_t owner) const {
        std::vector<std::string> out;
        for (const auto& [r, text] : info)
            if (r.owner() == owner) out.push_back(std::to_string(r.sequence()) + ":" + text);
        return out;
    }
};

// Expects the data folder itself, the one that directly holds id, point and info, whereas
// DatabaseBuilder takes the folder above it. All three sets must exist, since a failed open fails
// the test.
inline DatabaseContents readDatabase(const fs::path& dataFolder) {
    DatabaseContents c;
    // Remembers who started the engine, so that one already running for the caller is still
    // running afterwards.
    const bool started = !isam::IsamInitialised();
    if (started) EXPECT_EQ(isam::InitISAM(18, 40, 8), 0);
    const isam::SetDefinition objects = ObjectSetAt(dataFolder / "id");
    const isam::SetDefinition points = PointSetAt(dataFolder / "point");
    const isam::SetDefinition info = InfoSetAt(dataFolder / "info");
    EXPECT_EQ(isam::IsamOpenSet(objects), 0);
    EXPECT_EQ(isam::IsamOpenSet(points), 0);
    EXPECT_EQ(isam::IsamOpenSet(info), 0);
    UserObjectRecord o;
    // The status is 0 as long as a record was delivered; any other value ends the walk. The same
    // buffer is refilled each time, and push_back stores a copy.
    for (auto s = isam::FirstRecord(kObjectKindIdIndex, o.bytes); s == 0; s = isam::IsamNextRecord(kObjectKindIdIndex, o.bytes))
        c.objects.push_back(o);
    UserPointRecord p;
    for (auto s = isam::FirstRecord(kPointIndex, p.bytes); s == 0; s = isam::IsamNextRecord(kPointIndex, p.bytes))
        c.points.push_back(p);
    UserInfoRecord r;
    for (auto s = isam::FirstRecord(kInfoIndex, r.bytes); s == 0; s = isam::IsamNextRecord(kInfoIndex, r.bytes)) {
        std::size_t copied = 0;
        // Info records vary in length. Clearing the buffer before the reread keeps the tail of a
        // longer earlier text from showing behind a shorter one.
        r.bytes.fill(0);
        (void)isam::IsamRereadVar(kInfoFile, r.bytes, &copied);
        // The length is set from the byte count the reread reported, before the text is taken from
        // the record.
        r.length = copied;
        c.info.emplace_back(r, r.infoText());
    }
    isam::IsamCloseSet(objects);
    isam::IsamCloseSet(points);
    isam::IsamCloseSet(info);
    if (started) isam::CloseISAM();
    return c;
}

// What the keeping sets below a program folder hold: "owner/sequence" of each point, "owner/sequence:text" of
// each text (the engine is started and stopped around the read when it is not running).
struct KeptRecords {
    std::vector<std::string> points, texts;
};
// Takes the program folder, unlike readDatabase, and works out both keeping sets from it.
inline KeptRecords readKeptRecords(const fs::path& folder) {
    KeptRecords k;
    const bool started = !isam::IsamInitialised();
    if (started) EXPECT_EQ(isam::InitISAM(18, 40, 8), 0);
    const isam::SetDefinition points = KeptPointSet(folder), info = KeptInfoSet(folder);
    // A set that cannot be opened is no failure here: its list stays empty, so a test can also
    // call this when nothing has been kept. The two sets are opened independently, and one may be
    // there without the other.
    if (isam::IsamOpenSet(points) == 0) {
        UserPointRecord p;
        for (auto s = isam::FirstRecord(kKeptPointIndex, p.bytes); s == 0; s = isam::IsamNextRecord(kKeptPointIndex, p.bytes))
            k.points.push_back(std::to_string(p.owner()) + "/" + std::to_string(p.sequence()));
        isam::IsamCloseSet(points);
    }
    if (isam::IsamOpenSet(info) == 0) {
        UserInfoRecord r;
        for (auto s = isam::FirstRecord(kKeptInfoIndex, r.bytes); s == 0; s = isam::IsamNextRecord(kKeptInfoIndex, r.bytes)) {
            std::size_t copied = 0;
            r.bytes.fill(0);
            (void)isam::IsamRereadVar(kKeptInfoFile, r.bytes, &copied);
            r.length = copied;
            // Owner, sequence and text in one string, for example "1007/2:harbour", in the order
            // of the index.
            k.texts.push_back(std::to_string(r.owner()) + "/" + std::to_string(r.sequence()) + ":" + r.infoText());
        }
        isam::IsamCloseSet(info);
    }
    // Stops the engine only if this call started it.
    if (started) isam::CloseISAM();
    return k;
}

}  // namespace orveld::repair::testsupport
