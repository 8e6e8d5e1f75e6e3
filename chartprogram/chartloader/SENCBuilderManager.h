// SENCBuilderManager: the program's one gateway to the SDK's SENC builder. It turns chart sources (an S-57
// or S-63 exchange set, an AIO delivery, a NavStick, a ready SENC database) into SENC databases below the
// SDK's geodatabase root, updates, installs, removes and validates them, and tells what kind of source a
// folder holds. The long operations run on the SENC processing thread and report through a listener; the
// recognition operations run on the caller's thread.
//
// Database names become folder names: a name with a separator, ".." or a control character is refused
// (kSdkWrongArgument). Removable drives come from a lister the program sets (SetRemovableDriveLister).
//
// Thread safety: the cached configuration values are made once under a lock; reference counts are atomic;
// the builder accepts calls from two threads (a job and the window's recognition calls).
//
// Example:
//   sdk::SDKRefPtr<pradu::ISENCBuilderManager> m(new SENCBuilderManager(certFolder));
//   std::wstring name;
//   if (m->ExamineENCSource(L"/media/enc/", name) == 0 && !name.empty()) ...
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "chartprogram/chartloader/SencListeners.h"
#include "platform/davodo/SencBuilder.h"

namespace orveld {

namespace pradu {

class ISENCBuilderManager : public sdk::ISDKComponent {
public:
    static constexpr const char* kInterfaceId = "ISENCBuilderManager";
    using BuilderListener = sdk::SDKRefPtr<SENCBuilderEventsListener>;
    using ValidationListener = sdk::SDKRefPtr<SENCValidationEventsListener>;

    [[nodiscard]] virtual std::wstring GetCertificateFolder() = 0;
    virtual sdk::SDKResult BuildSENC(const bool fromNavStick, const std::vector<std::string>& sources, const std::string& name,
                                     const BuilderListener& listener, std::wstring& targetFolder) = 0;
    virtual sdk::SDKResult ImportSENC(const std::string& name, const std::string& sourcePath, const BuilderListener& listener) = 0;
    virtual sdk::SDKResult UpdateSENC(const std::string& name, const std::string& text, const BuilderListener& listener) = 0;
    virtual sdk::SDKResult InstallSENC(const std::string& sourceSencFolder, const std::string& name,
                                       const BuilderListener& listener) = 0;
    virtual sdk::SDKResult ValidateSENC(const std::string& path, const bool pathIsSource, const ValidationListener& listener) = 0;
    virtual sdk::SDKResult ExamineNavStick(const std::wstring& folder, std::wstring& encSourceName, std::wstring& encRoot,
                                           std::wstring& sencName, std::wstring& sencFolder) = 0;
    virtual sdk::SDKResult ExamineENCSource(const std::wstring& folder, std::wstring& sourceTypeName) = 0;
    [[nodiscard]] virtual std::string SourceTypeName(const std::string& code, const bool onNavStick) = 0;
    virtual sdk::SDKResult RemoveSENC(const std::string& name) = 0;
    [[nodiscard]] virtual bool IsReady() = 0;
};

}  // namespace pradu

class SENCBuilderManager : public pradu::util::SDKComponentImpl<pradu::ISENCBuilderManager> {
public:
    // One chart source found by a search.
    struct FoundDBInfo {
        std::string path;
        std::string name;
        bool onNavStick = false;
        bool isSENC = false;
        bool operator==(const FoundDBInfo&) const = default;
    };

    explicit SENCBuilderManager(std::wstring certificateFolder);

    std::wstring GetCertificateFolder() override;
    sdk::SDKResult BuildSENC(const bool fromNavStick, const std::vector<std::string>& sources, const std::string& name,
                             const BuilderListener& listener, std::wstring& targetFolder) override;
    sdk::SDKResult ImportSENC(const std::string& name, const std::string& sourcePath, const BuilderListener& listener) override;
    sdk::SDKResult UpdateSENC(const std::string& name, const std::string& text, const BuilderListener& listener) override;
    sdk::SDKResult InstallSENC(const std::string& sourceSencFolder, const std::string& name, const BuilderListener& listener) override;
    sdk::SDKResult ValidateSENC(const std::string& path, const bool pathIsSource, const ValidationListener& listener) override;
    sdk::SDKResult ExamineNavStick(const std::wstring& folder, std::wstring& encSourceName, std::wstring& encRoot,
                                   std::wstring& sencName, std::wstring& sencFolder) override;
    sdk::SDKResult ExamineENCSource(const std::wstring& folder, std::wstring& sourceTypeName) override;
    std::string SourceTypeName(const std::string& code, const bool onNavStick) override;
    sdk::SDKResult RemoveSENC(const std::string& name) override;
    bool IsReady() override;

    ~SENCBuilderManager() override;

    [[nodiscard]] static bool PathExists(const std::wstring& path);
    [[nodiscard]] static std::wstring GetENCStorageRoot();
    // root + "/" + name; empty for a name that may not become a folder name.
    [[nodiscard]] static std::wstring GetDatabasePath(const std::wstring& name);
    [[nodiscard]] static std::wstring GetConfigString(const std::string& key);

    // The removable drives' roots (each with a trailing separator). Always true.
    static bool ListRemovableDrives(std::vector<std::string>& list);
    // folder with a trailing separator.
    void FindDatabases(const std::string& folder, bool examineNavStick, bool navStickENCOnly, std::deque<FoundDBInfo>& found);
    bool FindDatabasesOnRemovableDrives(std::deque<FoundDBInfo>& found);

    // Tests: the cached configuration values are read again on next use.
    static void ResetCachedConfigurationForTesting();

private:
    // Advises the listener on the builder's callback point; the cookie (-1 when any step failed).
    std::int32_t attach(const BuilderListener& listener, sdk::SDKRefPtr<sdk::IConnectionPoint>& point);
    void detach(sdk::SDKRefPtr<sdk::IConnectionPoint>& point, std::int32_t cookie);
    // A one-job run on the database of that name: the listener attached, job 1 of 1, then the call.
    sdk::SDKResult singleJob(const std::string& name, const BuilderListener& listener,
                             const std::function<sdk::SDKResult(const std::string& target)>& job);

    std::wstring m_certificateFolder;
    sdk::SDKRefPtr<sdk::gdb::senc::ISENCBuilder> m_builder;
};

// Where the SENC layer finds the removable drives' roots. Until the program sets one (the shared mount
// listing of the operating-system layer), RemovableDrivesStandIn serves: it lists none, so updates from a
// NavStick fall back to an empty source.
using RemovableDriveLister = std::function<std::vector<std::string>()>;
[[nodiscard]] std::vector<std::string> RemovableDrivesStandIn();
void SetRemovableDriveLister(RemovableDriveLister lister);

}  // namespace orveld
