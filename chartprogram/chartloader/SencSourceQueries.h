// SencSourceQueries: the questions the chart loader window asks of the SENC layer about a source folder
// and the installed SENC databases. The SENC installation layer implements it; while none is registered
// the window has no SENC layer ("Davodo not ready") and takes the plain S-63/S-57 roads only. Tests fake it.
//
// Dates are platform date values (days since 30 Dec 1899, 0 = unknown). Folder arguments are plain paths;
// a trailing separator is optional. Every query answers false and leaves its outputs as they were when the
// layer cannot answer (no SDK, no factory, the folder is not what was asked for).
//
// Thread safety: main thread only.
//
// Example:
//   if (queries && queries->IsReady() && queries->HasNavStickSENC(path)) window.ShowNavStickSenc();
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orveld {

// What a NavStick tells about itself and the database it carries.
struct NavStickInfo {
    std::string name;             // the SENC database name
    std::string path;             // the SENC folder on the stick
    std::string opAreaImagePath;  // the operating-area picture ("" none)
    std::string readmePath;       // the README file ("" when the stick carries a SENC)
    bool hasSenc = false;
    bool installed = false;       // a database of that name is installed
    double sourceDate = 0;        // compile date of the stick's database
    double installedDate = 0;     // compile date of the installed one
};

// What a SENC database folder tells about itself.
struct SencDatabaseInfo {
    std::string name;
    std::string readmePath;
    bool installed = false;
    double date = 0;
    double installedDate = 0;
};

class SencSourceQueries {
public:
    virtual ~SencSourceQueries() = default;

    // The layer reported itself ready when it was created (the SDK is configured and its builder made).
    virtual bool IsReady() const = 0;

    virtual bool HasNavStickSENC(const std::string& folder) = 0;
    virtual bool ReadNavStickInfo(const std::string& folder, NavStickInfo& info) = 0;
    virtual bool IsSENCDatabaseFolder(const std::string& folder) = 0;
    virtual bool ReadSENCDatabaseInfo(const std::string& folder, SencDatabaseInfo& info) = 0;
    // The source type name ("S63-GB", "S57", ...) of an ENC exchange set.
    virtual bool ReadENCSourceName(const std::string& folder, std::string& sourceTypeName) = 0;
    // The installed "S57-<name>" databases, as <name>.
    virtual bool ListInstalledS57Databases(std::vector<std::string>& names) = 0;
    virtual bool DeleteDatabaseAt(const std::string& folder) = 0;
    virtual bool DeleteDatabase(const std::string& name) = 0;
    virtual bool IsDatabaseInstalled(const std::string& name) = 0;
};

// Makes the SENC layer for the loader window's start-up (its certificate folder given). The SENC installation
// layer registers it; unregistered, the window runs without one.
using SencSourceQueriesFactory =
    std::function<std::unique_ptr<SencSourceQueries>(const std::string& certificateFolder)>;

}  // namespace orveld
