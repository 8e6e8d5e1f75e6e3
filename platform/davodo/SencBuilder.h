// The SENC builder ("SENCBuilderCID" / "ISENCBuilder"): builds SENC databases and the AIO store in the one
// database format (SencStore.h) from ENC exchange sets, AIO deliveries and NavSticks; imports into,
// updates, copies and removes them. Reading and checking the source's cells go through a SourceReader: the
// chart loader registers one over its S-63 reader; until then (and in tests) the plain S-57 reader serves.
//
// A build keeps its sources in <ENC storage>/<name>/ (for Update), builds in a staging folder beside the
// target and swaps it in by rename when complete: a failed or cancelled build leaves the installed
// database as it was. Progress and messages go to the sinks advised on the "ISENCBuilderCallback"
// connection point. Stages: AIO 24, 25, 18 per cell, 22; ENC 0, 1, 3, 18, 22; NavStick 2 first; copy 23.
// A failing cell is left out with a builder message naming it; no cell loaded: kSdkNotLoaded; a sink's
// cancel: kSdkStopped.
//
// Thread safety: one builder may run one job at a time; the recognition calls may come from another thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/davodo/SdkBase.h"

namespace orveld::sdk {

// One file of a cell on the source (a base cell or an update), as the medium lists it.
struct SourceFile {
    std::filesystem::path path;   // the file on the medium (zipped on S-63 media)
    std::int32_t update = 0;      // 0 base cell, n update n
};
struct SourceCell {
    std::string name;                // "GB800001"
    std::int32_t edition = 0;
    std::vector<SourceFile> files;   // base first, then updates in order
};
struct SourceContents {
    std::string dataServerCode = "??";
    bool aio = false;
    std::vector<SourceCell> cells;
    std::vector<std::string> warnings;   // reader remarks (converter messages, not errors)
};

// Reads and checks a source's cells. Each check answers 0 or the S-63 finding (kSdkSignatureInvalid,
// kSdkCrcIncorrect, kSdkNonSequentialUpdate, kSdkCellNotUpToDate as a warning, kSdkDecompressionFailed).
class SourceReader {
public:
    virtual ~SourceReader() = default;
    virtual SDKResult ReadMediaContents(const std::filesystem::path& folder, const std::filesystem::path& certificateFolder,
                                        SourceContents& out) = 0;
    virtual SDKResult VerifyCellSignature(const SourceCell& cell, const SourceFile& file) = 0;
    // Writes the plain cell file into workFolder and gives its path.
    virtual SDKResult UnzipCellArchive(const SourceCell& cell, const SourceFile& file, const std::filesystem::path& workFolder,
                                       std::filesystem::path& cellFile) = 0;
    virtual SDKResult VerifyCellSequence(const SourceCell& cell) = 0;
};

// Plain S-57: the *.000 cells below the folder (ENC_ROOT when present) with their updates beside them;
// no signatures or archives; the data-server code "??"; an update gap is kSdkNonSequentialUpdate.
class PlainS57Reader : public SourceReader {
public:
    SDKResult ReadMediaContents(const std::filesystem::path& folder, const std::filesystem::path& certificateFolder,
                                SourceContents& out) override;
    SDKResult VerifyCellSignature(const SourceCell& cell, const SourceFile& file) override;
    SDKResult UnzipCellArchive(const SourceCell& cell, const SourceFile& file, const std::filesystem::path& workFolder,
                               std::filesystem::path& cellFile) override;
    SDKResult VerifyCellSequence(const SourceCell& cell) override;
};

// The reader the builder uses; null restores the plain S-57 reader.
void SetSencSourceReader(std::shared_ptr<SourceReader> reader);
[[nodiscard]] std::shared_ptr<SourceReader> SencSourceReader();

// Data-server code of a folder: the first two characters of SERIAL.ENC or SERIAL.AIO; "??" otherwise.
[[nodiscard]] std::string ReadDataServerCode(const std::filesystem::path& folder);

class IConnectionPoint : public ISDKComponent {
public:
    // The sink must answer "ISENCBuilderCallback"; the cookie identifies it for Unadvise.
    virtual SDKResult Advise(ISDKComponent* sink, std::int32_t* cookie) = 0;
    virtual SDKResult Unadvise(std::int32_t cookie) = 0;
};
class IConnectionPointContainer : public ISDKComponent {
public:
    virtual SDKResult FindConnectionPoint(const SdkId& id, IConnectionPoint** out) = 0;
};

namespace gdb::senc {

// NavStick contents flags.
inline constexpr std::int32_t kNavStickEnc = 1;    // ENC_ROOT
inline constexpr std::int32_t kNavStickSenc = 4;   // INFO/SENC

class ISENCBuilderCallback : public ISDKComponent {
public:
    static constexpr const char* kInterfaceId = "ISENCBuilderCallback";
    virtual SDKResult OnStage(const std::int32_t* stage, const std::int32_t* index, const std::int32_t* count,
                              const std::int32_t* percent, bool* cancel) = 0;
    virtual SDKResult OnBuilderMessage(const std::int32_t* code, const std::string& text) = 0;
    virtual SDKResult OnConverterMessage(const bool* error, const std::string& text) = 0;
    virtual SDKResult OnMakeSENCMessage(const bool* error, const std::string& text) = 0;
};

class ISENCBuilder : public ISDKComponent {
public:
    static constexpr const char* kInterfaceId = "ISENCBuilder";
    virtual SDKResult IsENCDatabase(const std::string& folder, bool* out) = 0;
    virtual SDKResult IsNavStick(const std::string& folder, bool* out, std::int32_t* flags) = 0;
    virtual SDKResult GetDataServerCode(const std::string& folder, std::array<char, 2>* code) = 0;
    virtual SDKResult BuildFromNavStick(const std::string& source, const std::string& target) = 0;
    virtual SDKResult BuildFromENC(const std::string& name, const std::string& source, const std::string& target,
                                   const std::string& encStorageRoot, const std::string& certificateFolder) = 0;
    virtual SDKResult Import(const std::string& target, const std::string& path) = 0;
    virtual SDKResult Update(const std::string& target, const std::string& source, const std::string& text) = 0;
    virtual SDKResult RemoveDatabase(const std::string& name, const std::string& encStorageRoot) = 0;
    virtual SDKResult CopySENC(const std::string& source, const std::string& target) = 0;
};

// The builder component (what SDKCreateComponentInstance makes for "SENCBuilderCID").
[[nodiscard]] ISDKComponent* NewSencBuilder();

}  // namespace gdb::senc
}  // namespace orveld::sdk
