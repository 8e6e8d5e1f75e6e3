/*
 * Turns the certificate files of the store into key records in the manager's list.
 * LoadInstalledCertificates collects names from the installation marks and passes each to
 * LoadCertificate, which checks the marks against the certificate's CRC, sets the flags and stores
 * the record. A record is stored even when the certificate cannot be used, so later checks can
 * report the reason. "IHO" is left out of the bulk load and has to be loaded by its own call.
 */
#include "chartprogram/S63Loader/CertificateStore.h"

#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/S63Results.h"
#include "chartprogram/S63Loader/detail/LineReader.h"
#include "platform/os/Paths.h"
#include "platform/os/detail/AsciiCase.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// When nothing matches, the plain joined path is returned, so a missing file simply fails the
// later file test.
fs::path entryNoCase(const fs::path& folder, const std::string& name) {
    fs::path found = os::findEntryNoCase(folder, name);
    return found.empty() ? folder / name : found;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The first line of a mark file without its line end; nothing when the file has no line (or an over-long
// one).
std::optional<std::string> firstLine(const fs::path& file) {
    if (!isFile(file)) return std::nullopt;
    detail::LineReader reader(file.string());
    std::string line;
    if (reader.next(line) != detail::LineReader::Result::kLine) return std::nullopt;
    // A mark written with Windows line ends leaves a "\r" that would spoil the comparison with the
    // CRC text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return suffix.size() <= text.size() && os::detail::equalNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The file name with every ".LOADED" removed (any letter case, as the file system matched it).
std::string stripLoaded(std::string_view name) {
    static constexpr std::string_view kMark = ".LOADED";
    std::string out;
    // Removes the mark wherever it stands, not only at the end: "PRIMAR.loaded" gives "PRIMAR".
    for (std::size_t i = 0; i < name.size();) {
        if (i + kMark.size() <= name.size() && os::detail::equalNoCase(name.substr(i, kMark.size()), kMark)) {
            i += kMark.size();
            continue;
        }
        out.push_back(name[i++]);
    }
    return out;
}

}  // namespace

fs::path CertificateStoreFolder() {
    return entryNoCase(entryNoCase(os::programFolder(), "S63SYS"), "CERT");
}

int LoadCertificate(S63Manager& manager, const std::string& name) {
    try {
        // The name becomes part of file names, so separators and the dot names are refused to keep
        // the lookup inside the store folder.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..")
            return s63::kInvalidArgument;
        const fs::path folder = CertificateStoreFolder();
        const fs::path crt = entryNoCase(folder, name + ".CRT");
        const fs::path txt = entryNoCase(folder, name + ".TXT");
        const fs::path loadedMark = entryNoCase(folder, name + ".LOADED");
        const fs::path trustedMark = entryNoCase(folder, name + ".TRUSTED");

        // Starts with only the name set. Any test that fails below leaves the remaining flags
        // unset, and the return codes at the end are derived from them.
        S63_PublicKey record;
        record.name = name;
        if (const auto mark = firstLine(loadedMark)) {
            std::uint32_t crc = 0;
            // The mark must equal the CRC of the certificate as it is now. If the .CRT is
            // exchanged later, the texts differ and the certificate is not even parsed.
            if (ComputeFileCrc32(crc, crt.string()) == 0 && *mark == FormatCrc32(crc) && isFile(crt)) {
                (void)record.ReadFromCertificate(crt.string());   // sets valid, or expired, or neither
                if (record.valid) {
                    // The text form is optional: its absence is no error, but a file that is there
                    // and cannot be read marks the record.
                    if (isFile(txt)) {
                        S63_PublicKey text;
                        if (ReadPublicKeyFile(text, txt.string(), 0) != 0) record.keyTextError = true;
                    }
                    record.loaded = true;
                    const auto trust = firstLine(trustedMark);
                    // Trust is tied to the same CRC, so a trust mark left from an earlier
                    // certificate of this name does not carry over to a new one.
                    record.trusted = trust && *trust == FormatCrc32(crc);
                }
            }
        }

        auto& list = manager.certificates;
        // Replacing a record in place keeps the position of the others, which a medium's
        // SignerIndex refers to. "IHO" must be at index 0 because AuthenticateMedium takes the
        // first record as the IHO's.
        const auto same = std::find_if(list.begin(), list.end(), [&](const S63_PublicKey& k) { return k.name == name; });
        if (same != list.end())
            *same = record;
        else if (name == "IHO")
            list.insert(list.begin(), record);
        else
            list.push_back(record);

        const bool sa = name == "IHO";
        // Expiry is tested before validity because reading an expired certificate sets expired and
        // not valid; the other way round it would be reported as not available.
        if (record.expired) return sa ? s63::kSaCertificateExpired : s63::kCertificateExpired;
        if (record.keyTextError) return sa ? s63::kSaKeyFileFormatIncorrect : s63::kCertificateFormatIncorrect;
        if (!record.valid) return sa ? s63::kSaCertificateNotAvailable : s63::kDsCertificateNotAvailable;
        if (!record.loaded) return sa ? s63::kSaCertificateInvalid : s63::kSaSignedDsCertificateInvalid;
        if (!record.trusted) return sa ? s63::kSaNotTrusted : s63::kNotTrusted;
        return 0;
    } catch (...) {
        return s63::kException;
    }
}

int LoadInstalledCertificates(S63Manager& manager, std::string& errorText) {
    try {
        const fs::path folder = CertificateStoreFolder();
        std::vector<std::string> names;
        std::error_code ec;
        // A store folder that is missing or unreadable sets ec and ends the loop, which gives no
        // names and the result 0.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string file = it->path().filename().string();
            if (!endsWithNoCase(file, ".LOADED")) continue;
            std::string name = stripLoaded(file);
            if (name.empty() || name == "IHO") continue;
            names.push_back(std::move(name));
        }
        // Name order, as the Windows file system listed them: a stable list order.
        std::sort(names.begin(), names.end());
        int last = 0;
        for (const auto& name : names) {
            const int r = LoadCertificate(manager, name);
            // One bad certificate does not stop the others. Its text is appended to what errorText
            // already holds, and last keeps the code of the latest failure.
            if (r < 0) {
                errorText += name + ": " + S63ResultText(r) + "\n";
                last = r;
            }
        }
        return last;
    } catch (...) {
        return s63::kException;
    }
}

}  // namespace orveld
