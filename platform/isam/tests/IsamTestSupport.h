// Shared fixtures of the ISAM tests: a temporary folder, a started engine, a small set of 32-byte
// records with three indexes and helpers that build records and keys.
//
// Record: 0-1 zero; 2-5 owner (i32); 6-7 sequence (i16); 8-19 name (12 characters); 20-31 payload.
// Index 1: owner + sequence, unique. Index 2: name, duplicates. Index 3: owner, duplicates.
#pragma once

#include "platform/isam/Isam.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace orveld::isam::testsupport {

using Record = std::array<std::uint8_t, 32>;

inline SetDefinition testSet(const std::filesystem::path& folder, int base = 0) {
    SetDefinition d;
    d.name = folder / "set";
    d.dataFileNumber = base;
    d.recordLength = 32;
    d.fileMode = kModeFixed;
    d.indexes = {
        {base + 1, false, {{2, 4, SegmentMode::SignedInteger}, {6, 2, SegmentMode::SignedInteger}}},
        {base + 2, true, {{8, 12, SegmentMode::Text}}},
        {base + 3, true, {{2, 4, SegmentMode::SignedInteger}}},
    };
    return d;
}

inline SetDefinition varSet(const std::filesystem::path& folder, int base = 10) {
    SetDefinition d;
    d.name = folder / "info";
    d.dataFileNumber = base;
    d.recordLength = 8;
    d.variableLength = true;
    d.fileMode = kModeVariable;
    d.indexes = {{base + 1, false, {{2, 4, SegmentMode::SignedInteger}, {6, 2, SegmentMode::SignedInteger}}}};
    return d;
}

inline Record makeRecord(std::int32_t owner, std::int16_t sequence, const char* name = "", std::uint8_t payload = 0) {
    Record r{};
    std::memcpy(r.data() + 2, &owner, 4);
    std::memcpy(r.data() + 6, &sequence, 2);
    std::strncpy(reinterpret_cast<char*>(r.data() + 8), name, 12);
    r[20] = payload;
    return r;
}

inline std::int32_t ownerOf(const Record& r) {
    std::int32_t v;
    std::memcpy(&v, r.data() + 2, 4);
    return v;
}
inline std::int16_t sequenceOf(const Record& r) {
    std::int16_t v;
    std::memcpy(&v, r.data() + 6, 2);
    return v;
}

// Key of index 1 in index form.
inline std::array<std::uint8_t, 6> key1(std::int32_t owner, std::int16_t sequence, int index = 1) {
    std::array<std::uint8_t, 6> k{};
    std::memcpy(k.data(), &owner, 4);
    std::memcpy(k.data() + 4, &sequence, 2);
    EXPECT_EQ(IsamMakeKey(index, k), status::kOk);
    return k;
}

// Key of a name (index 2, duplicates: 12 + 4 bytes).
inline std::array<std::uint8_t, 16> nameKey(const char* name, int index = 2) {
    std::array<std::uint8_t, 16> k{};
    std::strncpy(reinterpret_cast<char*>(k.data()), name, 12);
    EXPECT_EQ(IsamMakeKey(index, k), status::kOk);
    return k;
}

class TempFolder {
public:
    TempFolder() {
        char tmpl[] = "/tmp/orveld-isam-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made) std::abort();
        m_path = made;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class IsamFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitISAM(18, 40, 8), status::kOk); }
    void TearDown() override {
        setCommitHookForTesting(nullptr);
        SetCallbackOnRebuild(nullptr, 0);
        CloseISAM();
    }
    // The open set of testSet: as many records as expected, each found through every index.
    static void expectRecordsThroughEveryIndex(int records) {
        EXPECT_EQ(IsamActiveRecords(0), records);
        for (int index : {1, 2, 3}) {
            int n = 0;
            Record r{};
            for (Status s = FirstRecord(index, r); s == status::kOk; s = IsamNextRecord(index, r)) ++n;
            EXPECT_EQ(n, records) << "index " << index;
        }
    }
    TempFolder folder;
};

}  // namespace orveld::isam::testsupport
