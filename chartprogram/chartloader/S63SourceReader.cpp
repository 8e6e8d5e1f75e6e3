/*
 * Reads a chart medium into a fresh S63Manager and then answers the builder's questions about
 * single cells from it. ReadMediaContents must come first, since the other calls look their files
 * up in that manager and return kSdkNotInitialized without one. UnzipCellArchive records each
 * proven file under its cell's name, and VerifyCellSequence later walks that record in the order
 * of the unzip calls, so a cell's files must be unpacked in ascending update order. The calls
 * share m_lock; the acceptance of an included certificate is one flag for all readers.
 */
#include "chartprogram/chartloader/S63SourceReader.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>

#include "chartprogram/S63Loader/CellArchive.h"
#include "chartprogram/S63Loader/CellSignature.h"
#include "chartprogram/S63Loader/CertificateStore.h"
#include "chartprogram/S63Loader/EncCrc32.h"
#include "chartprogram/S63Loader/MediaReader.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/S63Loader/UpdateSequence.h"

namespace orveld {

namespace fs = std::filesystem;

namespace {
// ".000" .. ".999" as a number; -1 otherwise.
int extensionNumber(const std::string& fileName)
{
    // The dot and exactly three digits must end the name: for ".012" n runs 0, 1, 12. A name
    // without a dot, or with a longer or shorter extension, gives -1.
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.size() - dot != 4) return -1;
    int n = 0;
    for (std::size_t i = dot + 1; i < fileName.size(); ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') return -1;
        n = n * 10 + (fileName[i] - '0');
    }
    return n;
}

std::atomic<bool> g_includedCertificateAccepted{false};

// Cells are keyed by bare file name with extension, so the folder part of file.path plays no role.
// The pointer leads into the manager's own map; callers use it while holding m_lock.
const S63_Cell* findCell(S63Manager& m, const sdk::SourceFile& file)
{
    const auto it = m.loadedMedium.Cells.find(file.path.filename().string());
    return it == m.loadedMedium.Cells.end() ? nullptr : &it->second;
}
}  // namespace

void S63SourceReader::AcceptIncludedCertificate(bool accepted) { g_includedCertificateAccepted = accepted; }
bool S63SourceReader::IncludedCertificateAccepted() { return g_includedCertificateAccepted; }

S63SourceReader::S63SourceReader() = default;
S63SourceReader::~S63SourceReader() = default;

sdk::SDKResult S63SourceReader::ReadMediaContents(const fs::path& folder, const fs::path&, sdk::SourceContents& out)
{
    std::lock_guard guard(m_lock);
    out = sdk::SourceContents{};
    m_unpacked.clear();
    // A new manager for every medium drops the cells and certificates of the one before, just as
    // the cleared m_unpacked drops its files.
    m_manager = std::make_unique<S63Manager>();
    m_manager->restoresVerifier = false;
    S63Manager& m = *m_manager;
    m.loadedMedium.Manager = &m;
    // The global qualification is needed because the member function of the same name hides the
    // free one.
    const int r = ::orveld::ReadMediaContents(m.loadedMedium, folder.string(), true, true, false);
    if (r == -2) return sdk::kSdkNotFound;
    if (r != 0) return sdk::kSdkWrongFormat;
    // A missing certificate only adds a warning; the medium's contents are still listed.
    if (LoadCertificate(m, "IHO") != 0) out.warnings.emplace_back("The Scheme Administrator's certificate is not installed");
    std::string errors;
    (void)LoadInstalledCertificates(m, errors);
    const S63_CD& medium = m.loadedMedium;
    out.aio = medium.Aio;
    out.dataServerCode = medium.DataServer.size() == 2 ? medium.DataServer : std::string("??");
    std::map<std::string, sdk::SourceCell> cells;
    for (const auto& [fileName, cell] : medium.Cells) {
        const int number = extensionNumber(fileName);
        if (number < 0) continue;
        // Files sharing a stem form one cell: X.000, X.001 and X.002 become cell X with updates 0,
        // 1 and 2. The edition comes from the .000 file alone.
        const std::string name = fileName.substr(0, fileName.rfind('.'));
        sdk::SourceCell& c = cells[name];
        c.name = name;
        if (number == 0) c.edition = cell.Edition;
        c.files.push_back({fs::path(cell.Path), number});
    }
    for (auto& [name, c] : cells) {
        // Sorted by number so that the base file precedes its updates; the sequence check compares
        // neighbours and relies on this order.
        std::sort(c.files.begin(), c.files.end(), [](const auto& a, const auto& b) { return a.update < b.update; });
        out.cells.push_back(std::move(c));
    }
    return sdk::kSdkOk;
}

sdk::SDKResult S63SourceReader::VerifyCellSignature(const sdk::SourceCell&, const sdk::SourceFile& file)
{
    std::lock_guard guard(m_lock);
    if (!m_manager) return sdk::kSdkNotInitialized;
    S63Manager& m = *m_manager;
    const S63_Cell* found = findCell(m, file);
    if (!found) return sdk::kSdkNotFound;
    if (found->PlainS57) return sdk::kSdkOk;
    S63_Cell cell = *found;
    const S63_CD& med = m.loadedMedium;
    const S63_PublicKey* signer = nullptr;
    if (med.SignedByIho) signer = m.certificates.empty() ? nullptr : &m.certificates.front();
    else if (med.SignedByInstalledCertificate)
        signer = static_cast<std::size_t>(med.SignerIndex) < m.certificates.size() ? &m.certificates[static_cast<std::size_t>(med.SignerIndex)] : nullptr;
    else if (med.SignedByIncludedCertificate) {
        // The medium vouches for itself: only with the operator's yes.
        if (!g_includedCertificateAccepted) return sdk::kSdkSignatureInvalid;
        signer = &med.DataServerKey;
    }
    else signer = m.certificates.empty() ? nullptr : &m.certificates.front();
    return ::orveld::VerifyCellSignature(cell, signer) == 0 ? sdk::kSdkOk : sdk::kSdkSignatureInvalid;
}

sdk::SDKResult S63SourceReader::UnzipCellArchive(const sdk::SourceCell& cell, const sdk::SourceFile& file, const fs::path& workFolder,
                                                 fs::path& cellFile)
{
    std::lock_guard guard(m_lock);
    if (!m_manager) return sdk::kSdkNotInitialized;
    const S63_Cell* found = findCell(*m_manager, file);
    if (!found) return sdk::kSdkNotFound;
    std::error_code ec;
    fs::create_directories(workFolder, ec);
    std::string unpacked;
    if (found->PlainS57) {
        // The copy keeps the file's own name, so both branches end with the same path in the work
        // folder.
        unpacked = (workFolder / file.path.filename()).string();
        if (!fs::copy_file(found->Path, unpacked, fs::copy_options::overwrite_existing, ec) || ec) return sdk::kSdkInternalError;
    } else {
        if (::orveld::UnzipCellArchive(found->Path, workFolder.string(), &unpacked) != 0 || unpacked.empty())
            return sdk::kSdkDecompressionFailed;
        // The builder finds the cell's files by their names on the medium.
        const fs::path wanted = workFolder / file.path.filename();
        if (fs::path(unpacked) != wanted) {
            fs::rename(unpacked, wanted, ec);
            if (ec) return sdk::kSdkDecompressionFailed;
            unpacked = wanted.string();
        }
    }
    // A catalogue entry with an empty CRC or "0" gives nothing to compare, so the check is
    // skipped. Otherwise the comparison is on text, and FormatCrc32 must write the value just as
    // the catalogue does.
    if (!found->Crc.empty() && found->Crc != "0") {
        std::uint32_t crc = 0;
        if (ComputeFileCrc32(crc, unpacked) != 0) return sdk::kSdkDecompressionFailed;
        if (FormatCrc32(crc) != found->Crc) return sdk::kSdkCrcIncorrect;
    }
    cellFile = unpacked;
    // Recorded only after the CRC check, so a file that failed it never enters the sequence check.
    m_unpacked[cell.name].push_back(unpacked);
    return sdk::kSdkOk;
}

sdk::SDKResult S63SourceReader::VerifyCellSequence(const sdk::SourceCell& cell)
{
    std::lock_guard guard(m_lock);
    if (!m_manager) return sdk::kSdkNotInitialized;
    const auto it = m_unpacked.find(cell.name);
    if (it == m_unpacked.end()) return sdk::kSdkNonSequentialUpdate;
    // Empty for the first file, which is therefore checked against no predecessor. With updates 0,
    // 1 and 2 the pairs are (none, 0), (0, 1) and (1, 2); only a negative answer is a fault.
    std::optional<S57_VerifyData> previous;
    for (const auto& file : it->second) {
        S57_VerifyData header;
        if (ReadCellDsid(m_manager->loadedMedium, file, &header) != 0) return sdk::kSdkNonSequentialUpdate;
        const int r = ::orveld::VerifyCellSequence(m_manager.get(), previous ? &*previous : nullptr, &header);
        if (r < 0) return sdk::kSdkNonSequentialUpdate;
        previous = header;
    }
    // Forgotten once proven, so that unpacking the same cell again starts a new list instead of
    // extending the old one.
    m_unpacked.erase(it);
    return sdk::kSdkOk;
}

}  // namespace orveld
