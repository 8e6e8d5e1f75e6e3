// DavodoS63Manager: answers the chart loader window's questions about SENC chart sources and the installed
// SENC databases (SencSourceQueries) and deletes installed databases. It owns the process's one
// SENCBuilderManager. The window makes it at start-up through MakeDavodoS63Manager, which also hands the
// SENC builder the S-63 medium reader; while it lives it is the program-wide instance the SENC processing
// thread takes its builder manager from (CurrentSencBuilderManager).
//
// DeleteDatabase removes only a folder directly below the geodatabase root, never through a link.
//
// Thread safety: main thread, except CurrentSencBuilderManager (any thread).
//
// Example:
//   std::unique_ptr<SencSourceQueries> q = MakeDavodoS63Manager(certificateFolder);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chartprogram/chartloader/SENCBuilderManager.h"
#include "chartprogram/chartloader/SencSourceQueries.h"

namespace orveld {

class DavodoS63Manager : public SencSourceQueries {
public:
    explicit DavodoS63Manager(const std::wstring& certificateFolder);
    ~DavodoS63Manager() override;
    DavodoS63Manager(const DavodoS63Manager&) = delete;
    DavodoS63Manager& operator=(const DavodoS63Manager&) = delete;

    bool IsReady() const override { return m_builderReady; }
    bool HasNavStickSENC(const std::string& folder) override;
    bool ReadNavStickInfo(const std::string& folder, NavStickInfo& info) override;
    bool IsSENCDatabaseFolder(const std::string& folder) override;
    bool ReadSENCDatabaseInfo(const std::string& folder, SencDatabaseInfo& info) override;
    bool ReadENCSourceName(const std::string& folder, std::string& sourceTypeName) override;
    bool ListInstalledS57Databases(std::vector<std::string>& names) override;
    bool DeleteDatabaseAt(const std::string& folder) override;
    bool DeleteDatabase(const std::string& name) override;
    bool IsDatabaseInstalled(const std::string& name) override;

    [[nodiscard]] sdk::SDKRefPtr<pradu::ISENCBuilderManager> Manager() const { return m_manager; }

private:
    sdk::SDKRefPtr<pradu::ISENCBuilderManager> m_manager;
    bool m_builderReady = false;
};

// The builder manager of the program-wide DavodoS63Manager (a new reference); null when none exists.
[[nodiscard]] sdk::SDKRefPtr<pradu::ISENCBuilderManager> CurrentSencBuilderManager();

// The loader window's factory (SencSourceQueriesFactory): registers the S-63 medium reader with the SENC
// builder and makes the manager.
[[nodiscard]] std::unique_ptr<SencSourceQueries> MakeDavodoS63Manager(const std::string& certificateFolder);

}  // namespace orveld
