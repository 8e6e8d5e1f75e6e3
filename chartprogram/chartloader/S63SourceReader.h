// The SENC builder's reader of S-63 media (and of plain S-57 exchange sets), over the chart loader's S-63
// reader: the medium's catalogue and cells (ReadMediaContents), each cell file's signature against the
// installed certificates, its archive unpacked with the catalogue's CRC-32 proven, and the S-58 update
// sequence of a cell's files. Findings come back as the SDK's S-63 codes: a bad signature
// kSdkSignatureInvalid, a wrong CRC kSdkCrcIncorrect, an archive that does not unpack (also an encrypted
// cell: nothing here decrypts) kSdkDecompressionFailed, a sequence fault kSdkNonSequentialUpdate.
//
// A medium whose cells verify only with the data-server certificate it carries itself is not trusted by
// the reader on its own: its cells fail with kSdkSignatureInvalid unless the operator accepted that
// (AcceptIncludedCertificate, set by the loader window after its question, cleared before every build).
//
// Thread safety: one build at a time (the builder's job); the medium read last is kept under a lock; the
// acceptance is an atomic set on the main thread and read by the build.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/davodo/SencBuilder.h"

namespace orveld {

class S63Manager;

class S63SourceReader : public sdk::SourceReader {
public:
    S63SourceReader();
    ~S63SourceReader() override;

    sdk::SDKResult ReadMediaContents(const std::filesystem::path& folder, const std::filesystem::path& certificateFolder,
                                     sdk::SourceContents& out) override;
    sdk::SDKResult VerifyCellSignature(const sdk::SourceCell& cell, const sdk::SourceFile& file) override;
    sdk::SDKResult UnzipCellArchive(const sdk::SourceCell& cell, const sdk::SourceFile& file, const std::filesystem::path& workFolder,
                                    std::filesystem::path& cellFile) override;
    sdk::SDKResult VerifyCellSequence(const sdk::SourceCell& cell) override;

    // Whether cells signed only with their medium's own certificate may be verified with it (false at start).
    static void AcceptIncludedCertificate(bool accepted);
    [[nodiscard]] static bool IncludedCertificateAccepted();

private:
    std::mutex m_lock;
    std::unique_ptr<S63Manager> m_manager;                     // the medium read last, its certificates
    std::map<std::string, std::vector<std::string>> m_unpacked;   // cell name -> unpacked files in order
};

}  // namespace orveld
