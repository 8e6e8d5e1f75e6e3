// Shared by the import tests: a loader thread that records what it is told and answers questions as
// scripted, and a program folder with the chart engine installed.
#pragma once

#include "chartprogram/S63Loader/S63Keys.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "chartprogram/common/LoadThreadHost.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Registry.h"
#include "testing/S63Fixtures.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld::importtest {

// The enc/s58 test file of that name (AA500006.001: .../AA500006/ENC_ROOT/AA500006.001).
inline std::filesystem::path s58File(const std::string& file)
{
    return testing::testDataFolder() / "enc/s58/datasets" / file.substr(0, 8) / "ENC_ROOT" / file;
}

// The fixture scheme's keys and certificates, made once per test program.
inline const testing::S63Scheme& fixtureScheme()
{
    static const testing::S63Scheme s = testing::S63Scheme::generate();
    return s;
}

// The scheme's IHO and PRIMAR certificates written below home/certs and installed, loaded and trusted, in
// manager (IHO first).
inline void trustFixtureScheme(S63Manager& manager, const testing::TempProgramFolder& home)
{
    manager.certificates.clear();
    for (const auto& [name, der] : {std::pair{"IHO", fixtureScheme().saCertificate()}, std::pair{"PRIMAR", fixtureScheme().dataServerCertificate()}}) {
        home.writeFile(std::string("certs/") + name + ".CRT", der);
        S63_PublicKey key;
        EXPECT_EQ(key.ReadFromCertificate((home.path() / "certs" / (std::string(name) + ".CRT")).string()), 0);
        key.name = name;
        key.loaded = key.trusted = true;
        manager.certificates.push_back(key);
    }
}

struct Logged {
    std::string text;
    bool stamped = false;
    bool indented = false;
    friend bool operator==(const Logged&, const Logged&) = default;
};

class FakeLoadThread : public LoadThreadHost {
public:
    std::vector<Logged> log;                  // WriteLogFile
    std::vector<std::string> lines;           // ShowProgressLine
    std::vector<std::string> appended;        // AppendProgressLine
    std::vector<std::pair<int, int>> states;  // ReportStateProgress
    std::vector<std::pair<std::string, std::string>> questions;
    std::vector<std::pair<bool, bool>> buttons;
    std::vector<os::MessageBoxRequest> boxes;
    std::vector<std::string> notLoaded;
    int loaded = 0;
    int checkCode = 0;
    os::MessageResult boxAnswer = os::MessageResult::Ok;   // every message box's answer
    std::function<int(const std::string& question)> answer = [](const std::string&) { return kErrorReportContinue; };
    std::function<void(const std::string&)> onAppend;

    void WriteLogFile(const std::string& text, bool stamped, bool indented) override { log.push_back({text, stamped, indented}); }
    void ShowProgressLine(const std::string& text, bool, bool) override { lines.push_back(text); }
    void AppendProgressLine(const std::string& text) override
    {
        appended.push_back(text);
        if (onAppend) onAppend(text);
    }
    void ReportStateProgress(int done, int total) override { states.emplace_back(done, total); }
    void AddLoadedCell() override { ++loaded; }
    int LoadedCount() const override { return loaded; }
    void AddCellNotLoaded(const std::string& cell) override { notLoaded.push_back(cell); }
    std::vector<std::string> CellsNotLoaded() const override { return notLoaded; }
    void SetCellCheckCode(int code) override { checkCode = code; }
    int CellCheckCode() const override { return checkCode; }
    int AskUser(const std::string& question, const std::string& cell) override
    {
        questions.emplace_back(question, cell);
        return answer(question);
    }
    void EnableErrorReportButtons(bool c, bool s) override { buttons.emplace_back(c, s); }
    os::MessageResult ShowMessageBox(const os::MessageBoxRequest& request) override
    {
        boxes.push_back(request);
        return boxAnswer;
    }

    bool logged(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const Logged& l) { return l.text == text; });
    }
    bool loggedContaining(const std::string& part) const
    {
        return std::any_of(log.begin(), log.end(), [&](const Logged& l) { return l.text.find(part) != std::string::npos; });
    }
};

// A program folder with the chart engine's registry values (the verifier file absent: the standard one).
class EngineHome {
public:
    EngineHome() { EXPECT_EQ(chartengine::RegisterChartEngine(os::Registry::machine()), com::S_OK); }
    testing::TempProgramFolder home;
    // Copies of test files (paths below testdata/enc) in a fresh exchange-set folder; its path with a
    // trailing separator.
    std::string exchangeSet(const std::string& tag, const std::vector<std::string>& files) const
    {
        const std::filesystem::path folder = home.path() / "media" / tag;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& f : files) {
            const auto from = testing::testDataFolder() / "enc" / f;
            std::filesystem::copy_file(from, folder / from.filename());
            std::filesystem::permissions(folder / from.filename(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        return folder.string() + "/";
    }
    std::string databaseFolder(const std::string& name) const { return (home.path() / "Charts" / name).string() + "/"; }
};

}  // namespace orveld::importtest
