// The records the AIO notices window shows: one per picked notice (class, object id and a fixed selection
// of attributes with their values as text), the files the notices name (loaded once per filling), and the
// display order of the notices.
//
// Texts are wide (16-bit code units); narrow store bytes are widened byte by byte (sdk::WidenString).
//
// Thread safety: plain values.
//
// Example:
//   std::sort(features.begin(), features.end(), CompareAIONoticeRecords);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::davodo {

// AIO object classes and the attribute codes the window reads.
inline constexpr std::int32_t kAioClassNoInformation = 21384;
inline constexpr std::int32_t kAioClassTemporary = 21385;
inline constexpr std::int32_t kAioClassPreliminary = 21386;
inline constexpr std::int32_t kAttrObjnam = 116;
inline constexpr std::int32_t kAttrInform = 102;
inline constexpr std::int32_t kAttrSorind = 148;
inline constexpr std::int32_t kAttrTxtdsc = 158;
inline constexpr std::int32_t kAttrPicrep = 120;
inline constexpr std::int32_t kAttrNtxtds = 304;
inline constexpr std::int32_t kAttrEncaff = 22284;
inline constexpr std::int32_t kAttrType = 191;   // the synthetic "Type" entry: the class name

namespace aio_info {

struct BaseItem {
    std::int32_t code = 0;   // class code of a feature, attribute code of an attribute
    std::wstring name;
};

struct Attribute : BaseItem {
    sdk::SDKAny value;
    std::wstring text;
    std::vector<std::uint32_t> blobIndices;   // positions in the panel's blob table, in the order named
};

// Blob kinds.
inline constexpr std::int32_t kBlobEmpty = 0;
inline constexpr std::int32_t kBlobPicture = 1;
inline constexpr std::int32_t kBlobText = 2;
inline constexpr std::int32_t kBlobNationalText = 3;

struct AttributeBlob {
    std::int32_t kind = kBlobEmpty;
    std::vector<std::uint8_t> bytes;
    std::wstring name;
};

struct Feature : BaseItem {
    sdk::gdb::ObjectID objectId;
    std::vector<Attribute> attributes;
    std::int32_t datasetIndex = -1;
    std::vector<std::uint32_t> pictureBlobs;
    std::vector<std::uint32_t> textBlobs;
    std::vector<std::uint32_t> nationalTextBlobs;
    std::int32_t nameAttributeIndex = -1;
};

// Nothing fills a dataset record; the panel keeps an (empty) list of them.
struct Dataset {
    std::wstring name;
    std::wstring description;
    std::int64_t id = 0;
    std::vector<Attribute> attributes;
};

}  // namespace aio_info

// True when left sorts before right. Notices with an OBJNAM come first, ordered by their names code unit by
// code unit (unsigned; a text that starts the other comes first); notices without one follow, ordered by
// class code (unsigned). A strict weak order for any mix, so std::sort may use it.
[[nodiscard]] bool CompareAIONoticeRecords(const aio_info::Feature& left, const aio_info::Feature& right);

// Cuts a list held in one text at the blank, the comma and the semicolon; empty pieces are dropped.
[[nodiscard]] std::vector<std::wstring> CutAioList(const std::wstring& text);

}  // namespace orveld::davodo
