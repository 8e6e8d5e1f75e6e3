// FakeDCAMControl: a scripted data-centre control for tests. Every call is recorded; results, the
// configuration text, the state documents of successive PeekResponse calls and the reply files that
// GetResponse stores are set beforehand; events are raised on demand through the connected sink.
//
// Texts handed back carry the byte-order mark in front, as the real control puts it there.
//
// Thread safety: main thread only, as the control it stands for.
//
// Example:
//   auto fake = orveld::com::makeComObject<orveld::dcam::FakeDCAMControl>();
//   fake->peeks.push_back({orveld::com::S_OK, u"<DCAM_Requests>...</DCAM_Requests>"});
//   fake->replyFiles["2009-05-17_14-30-05_GFS.prognosis.grb"] = gribBytes;
//   manager.Init();   // with a factory that hands out fake
#pragma once

#include "platform/dcam/IDCAMControl.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orveld::dcam {

class FakeDCAMControl final : public IDCAMControl {
public:
    struct Peek {
        com::HRESULT result = com::S_OK;
        std::u16string state;   // without the mark; the fake adds it
    };
    struct GetResponseCall {
        std::u16string document;
        std::optional<std::u16string> targetFolder;
    };

    com::HRESULT Init(const std::u16string& systemId, const std::u16string& folder, const std::u16string& softwareName,
                      const std::u16string& softwareVersion) override;
    com::HRESULT SetConfiguration(const std::u16string& document) override;
    com::HRESULT GetConfiguration(std::u16string& document) override;
    com::HRESULT SendRequest(const std::u16string& document) override;
    com::HRESULT PeekResponse(std::u16string& state) override;
    com::HRESULT GetResponse(std::u16string& document, const std::optional<std::u16string>& targetFolder) override;
    com::HRESULT ProcessReplyFiles(const std::u16string& path) override;
    com::HRESULT ContinueRequest() override;
    com::HRESULT Advise(IDCAMControlEvents* sink, std::uint32_t& cookie) override;
    com::HRESULT Unadvise(std::uint32_t cookie) override;

    // Raises an event at the connected sink; S_OK when none is connected.
    com::HRESULT RaiseEvent(std::int32_t dispId, std::vector<com::Variant> args);
    [[nodiscard]] bool Advised() const { return m_sink != nullptr; }

    // Script.
    com::HRESULT initResult = com::S_OK;
    com::HRESULT setConfigurationResult = com::S_OK;
    com::HRESULT getConfigurationResult = com::S_OK;
    std::u16string configuration;   // without the mark
    com::HRESULT sendRequestResult = com::S_OK;
    std::deque<Peek> peeks;          // one per PeekResponse; S_FALSE once empty
    com::HRESULT getResponseResult = com::S_OK;
    std::u16string finalState;       // GetResponse with a folder: the final state document (without the mark)
    bool markStates = true;          // put the mark before state documents (the older control sends none)
    std::map<std::string, std::string> replyFiles;   // written into the target folder by GetResponse
    com::HRESULT processReplyFilesResult = com::S_OK;
    com::HRESULT continueResult = com::S_OK;
    com::HRESULT adviseResult = com::S_OK;

    // Record.
    std::vector<std::string> calls;   // method names in call order
    std::vector<std::u16string> initArguments;
    std::vector<std::u16string> configurationsSet;
    std::vector<std::u16string> requestsSent;
    std::vector<GetResponseCall> getResponses;
    std::vector<std::u16string> replyFilesProcessed;

private:
    ~FakeDCAMControl() override = default;
    IDCAMControlEvents* m_sink = nullptr;
    std::uint32_t m_cookie = 0;
};

}  // namespace orveld::dcam
