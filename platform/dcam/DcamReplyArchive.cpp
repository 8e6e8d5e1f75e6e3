/*
 * Writes a data-centre reply as a zip archive and takes one in again. Both reading paths share one
 * helper that finds, unpacks and parses the state document, so the request it answers is known
 * before a product file is touched. The intake then lets its caller judge that document, unpacks
 * only the products it lists into a scratch folder below the work folder, and moves each file out
 * once its content has been checked.
 */
#include "platform/dcam/DcamReplyArchive.h"

#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamXml.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cctype>

namespace orveld::dcam {

namespace fs = std::filesystem;

namespace {

// "product-<id>.grb" → id; nullopt for any other name.
std::optional<int> ProductEntryId(const std::string& name) {
    constexpr std::string_view prefix = "product-", suffix = ".grb";
    // The length test comes first: it demands at least one character between prefix and suffix,
    // and keeps the size subtraction below from wrapping. "product-7.grb" has 13 characters
    // against 8 + 4, so the part cut out is "7".
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so stoi cannot throw. Leading
    // zeros pass: "007" gives 7.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    return std::stoi(digits);
}

// Settles on the first entry with the state document's name and returns from inside the loop, so a
// later duplicate is not looked at.
std::optional<RequestDocument> ReadState(zip::ZipReader& zip, const fs::path& scratch, std::string* why) {
    const auto& entries = zip.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != kReplyStateEntry) continue;
        std::string written;
        if (zip.extractToFolder(i, scratch.string(), &written, kMaxDocumentBytes) != zip::ZipResult::kOk) {
            if (why) *why = "The reply file's state document cannot be unpacked.";
            return std::nullopt;
        }
        auto text = ReadWholeFile(written, kMaxDocumentBytes);
        std::error_code ec;
        // Once read into memory the unpacked copy is no longer needed; removing it before the
        // checks covers every return below.
        fs::remove(written, ec);
        if (!text) {
            if (why) *why = "The reply file's state document cannot be read.";
            return std::nullopt;
        }
        std::string parseWhy;
        auto state = ParseRequestDocument(*text, &parseWhy);
        if (!state && why) *why = "The reply file's state document is not readable: " + parseWhy;
        return state;
    }
    if (why) *why = "The file is not a reply file (it has no state document).";
    return std::nullopt;
}

}  // namespace

bool IsReplyArchiveName(const fs::path& path) {
    // extension() starts at the last dot, so "a.b.JWP" matches, while a file named just ".jwp" has
    // no extension and does not.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".jwp" || ext == ".dat";
}

std::optional<RequestDocument> ReadReplyState(const fs::path& archive, std::string* why) {
    zip::ZipReader zip;
    if (zip.open(archive.string()) != zip::ZipResult::kOk) {
        if (why) *why = "The reply file is not a readable archive.";
        return std::nullopt;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        if (why) *why = "No room to unpack the reply file.";
        return std::nullopt;
    }
    return ReadState(zip, scratch.path().toStdString(), why);
}

ReplyIntake TakeInReplyArchive(const fs::path& archive, const fs::path& work, const std::function<bool(const RequestDocument&)>& accept) {
    ReplyIntake out;
    zip::ZipReader zip;
    if (zip.open(archive.string()) != zip::ZipResult::kOk) {
        out.error = "The reply file is not a readable archive.";
        return out;
    }
    std::error_code ec;
    const fs::path scratch = work / "intake";
    // Leftovers of an interrupted intake go first. create_directories sets ec anew, so only a
    // failure to create the folder is reported.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    if (ec) {
        out.error = "No room to unpack the reply file.";
        return out;
    }
    auto state = ReadState(zip, scratch, &out.error);
    if (!state) {
        fs::remove_all(scratch, ec);
        return out;
    }
    out.state = *state;
    // accept must be callable; it runs once, while the work folder has received no product file
    // yet.
    if (!accept(out.state)) {
        out.error = "The reply file answers another request.";
        fs::remove_all(scratch, ec);
        return out;
    }
    const auto& entries = zip.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto pid = ProductEntryId(entries[i].name);
        if (!pid) continue;
        bool wanted = false;
        // Entries for products the state document does not list are skipped without an error.
        for (const auto& p : out.state.products) wanted = wanted || p.id == *pid;
        if (!wanted) continue;
        std::string written;
        if (zip.extractToFolder(i, scratch.string(), &written, kMaxGribBytes) != zip::ZipResult::kOk) {
            out.error = "A forecast file of the reply cannot be unpacked.";
            break;
        }
        // The check runs on the scratch copy, so a file that fails it does not reach its final
        // name.
        if (std::string why = CheckGribFile(written); !why.empty()) {
            fs::remove(written, ec);
            out.error = why;
            break;
        }
        if (!MoveFileInto(written, ProductFile(work, *pid))) {
            fs::remove(written, ec);
            out.error = "A forecast file of the reply cannot be stored.";
            break;
        }
        out.products.push_back(*pid);
    }
    fs::remove_all(scratch, ec);
    // A break above leaves the products moved before it in the work folder and in out.products,
    // with ok false. An archive without a wanted entry still ends ok with products empty, so
    // callers must compare the ids with what they need.
    out.ok = out.error.empty();
    return out;
}

bool WriteReplyArchive(const fs::path& archive, const RequestDocument& state,
                       const std::vector<std::pair<int, fs::path>>& productFiles) {
    zip::ZipWriter zip;
    if (zip.open(archive.string()) != zip::ZipResult::kOk) return false;
    // UTF-8 inside the archive: the taker reads it as such.
    std::string text = WriteStateDocument(state);
    const std::string utf16Decl = "encoding=\"UTF-16\"";
    // Only this exact spelling is replaced; a document without it is stored as it is.
    if (auto at = text.find(utf16Decl); at != std::string::npos) text.replace(at, utf16Decl.size(), "encoding=\"UTF-8\"");
    if (zip.addBytes(kReplyStateEntry, text) != zip::ZipResult::kOk) return false;
    for (const auto& [pid, file] : productFiles) {
        if (zip.addFile("product-" + std::to_string(pid) + ".grb", file.string()) != zip::ZipResult::kOk) return false;
    }
    return zip.commit() == zip::ZipResult::kOk;
}

}  // namespace orveld::dcam
