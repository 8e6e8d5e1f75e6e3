// Reply archives (".jwp" or ".dat"): how a reply travels by a shared folder or by hand. A zip of
// "State.xml", the state document of the request it answers (UTF-8, in the request's form), and the
// product files "product-<id>.grb", each whole GRIB messages. dcam_fulfil writes them on a connected
// computer; the control takes them in.
//
// Taking one in is careful with what it unpacks: only plain entry names, at most 512 MB an entry, the
// state document at most 16 MB, GRIB checked before a product file is renamed into the work folder.
//
// Thread safety: plain functions.
//
// Example:
//   auto reply = orveld::dcam::TakeInReplyArchive(path, work, [&](const RequestDocument& s) { return s.id == id; });
#pragma once

#include "platform/dcam/DcamDocuments.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orveld::dcam {

inline constexpr const char* kReplyStateEntry = "State.xml";

struct ReplyIntake {
    bool ok = false;
    std::string error;             // why the archive was refused (ok false)
    RequestDocument state;         // the archive's state document
    std::vector<int> products;     // product ids stored into the work folder
};

// The archive's state document alone; nullopt with *why when it has none or it is not readable.
[[nodiscard]] std::optional<RequestDocument> ReadReplyState(const std::filesystem::path& archive, std::string* why = nullptr);

// Reads the state document, asks accept whether it answers the request in hand (false: nothing is
// unpacked, ok false), then stores each valid product file as work/product-<id>.grb.
[[nodiscard]] ReplyIntake TakeInReplyArchive(const std::filesystem::path& archive, const std::filesystem::path& work,
                                             const std::function<bool(const RequestDocument&)>& accept);

// Writes an archive from a state document and (product id, file) pairs; false on any failure (no archive
// is left behind).
[[nodiscard]] bool WriteReplyArchive(const std::filesystem::path& archive, const RequestDocument& state,
                                     const std::vector<std::pair<int, std::filesystem::path>>& productFiles);

// True for names ending in ".jwp" or ".dat" (any case).
[[nodiscard]] bool IsReplyArchiveName(const std::filesystem::path& path);

}  // namespace orveld::dcam
