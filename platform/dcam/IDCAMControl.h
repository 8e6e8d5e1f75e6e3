// The data-centre control: carries request and reply documents between the ship and the weather data
// centre over the transport the user configured, and raises events back to the program. The weather
// download manager holds one counted reference and drives it with the eight calls below; a sink
// connected with Advise receives the events.
//
// Texts of the calls are UTF-16 as the control speaks them: GetConfiguration puts a byte-order mark
// (U+FEFF) before the document, which the caller drops; PeekResponse and GetResponse do so for a request of
// the newer form (the caller's from chart-engine version 405) and give a request of the older form its
// state document bare, as the caller below 405 converts the whole text. Event
// arguments are Variants in call order (first argument first); their texts are UTF-8 (VT_BSTR here holds
// 8-bit text), a path handed back goes through a VT_BYREF|VT_BSTR argument.
//
// Thread safety: main thread only. The control raises its events on the main thread, from inside a call
// or from the main loop.
//
// Example:
//   orveld::com::ComPtr<IDCAMControl> control = orveld::dcam::CreateDCAMControl();
//   std::uint32_t cookie = 0;
//   control->Advise(&sink, cookie);
//   control->Init(u"{...}", u"/ship/Weather/DCAM", u"Orveld", u"4.7.0.11");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::dcam {

// Dispatch ids of the control's events.
enum DcamEventId : std::int32_t {
    kEventRequestFilePath = 1,  // one VT_BYREF|VT_BSTR: the proposed request file path, replaced by the sink
    kEventNotify = 2,           // no arguments; no meaning for the program
    kEventSendFolder = 3,       // one VT_BYREF|VT_BSTR: becomes the folder requests are sent from
    kEventReceiveFolder = 4,    // one VT_BYREF|VT_BSTR: becomes the folder replies are received in
    kEventRequestFileSaved = 5, // two VT_BSTR: the path of the saved request file, an unused text
};

// What a connected sink implements. args are in call order; empty when the event has none.
class IDCAMControlEvents {
public:
    virtual ~IDCAMControlEvents() = default;
    virtual com::HRESULT InvokeEvent(std::int32_t dispId, std::vector<com::Variant>& args) = 0;
};

class IDCAMControl : public com::RefCounted {
public:
    // systemId: the installation's id; folder: the control's working folder (<Weather>/DCAM).
    virtual com::HRESULT Init(const std::u16string& systemId, const std::u16string& folder,
                              const std::u16string& softwareName, const std::u16string& softwareVersion) = 0;
    virtual com::HRESULT SetConfiguration(const std::u16string& document) = 0;
    // The current configuration document, behind one leading character.
    virtual com::HRESULT GetConfiguration(std::u16string& document) = 0;
    // Queues a request document for the data centre.
    virtual com::HRESULT SendRequest(const std::u16string& document) = 0;
    // S_FALSE: nothing to report yet; any other non-negative result: state holds the current state document.
    virtual com::HRESULT PeekResponse(std::u16string& state) = 0;
    // With a target folder: the reply's files are stored there and document becomes the final state
    // document. Without one: the request is dropped.
    virtual com::HRESULT GetResponse(std::u16string& document, const std::optional<std::u16string>& targetFolder) = 0;
    // Takes in one reply file as the reply to the request in progress.
    virtual com::HRESULT ProcessReplyFiles(const std::u16string& path) = 0;
    // Resumes the transfer of the request in progress.
    virtual com::HRESULT ContinueRequest() = 0;

    // The connection point of the events. The sink is not owned and must be unadvised before it goes.
    virtual com::HRESULT Advise(IDCAMControlEvents* sink, std::uint32_t& cookie) = 0;
    virtual com::HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IDCAMControl() override = default;
};

// The program's own control (transports over HTTP, a shared folder or files carried by hand).
[[nodiscard]] com::ComPtr<IDCAMControl> CreateDCAMControl();

}  // namespace orveld::dcam
