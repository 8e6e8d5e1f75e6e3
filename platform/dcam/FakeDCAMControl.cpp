/*
 * Stands in for the control by noting each interface call before answering with the result the
 * test has set. Arguments are recorded even when the scripted result is a failure, while output
 * parameters are filled only on success. Peeks are consumed one at a time, and events go to the
 * single sink that Advise stored.
 */
#include "platform/dcam/FakeDCAMControl.h"

#include <filesystem>
#include <fstream>

namespace orveld::dcam {

namespace {
constexpr char16_t kMark = u'\uFEFF';

// Keeps ASCII and turns every other code unit into "?", so target folders in tests need ASCII
// paths.
std::string narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
}  // namespace

com::HRESULT FakeDCAMControl::Init(const std::u16string& systemId, const std::u16string& folder, const std::u16string& softwareName,
                                   const std::u16string& softwareVersion)
{
    calls.emplace_back("Init");
    // Assigned, not appended: after several calls the arguments of the last one remain.
    initArguments = {systemId, folder, softwareName, softwareVersion};
    return initResult;
}

com::HRESULT FakeDCAMControl::SetConfiguration(const std::u16string& document)
{
    calls.emplace_back("SetConfiguration");
    configurationsSet.push_back(document);
    return setConfigurationResult;
}

com::HRESULT FakeDCAMControl::GetConfiguration(std::u16string& document)
{
    calls.emplace_back("GetConfiguration");
    // The mark goes in front whatever markStates says; that switch concerns state documents only.
    if (com::succeeded(getConfigurationResult)) document = kMark + configuration;
    return getConfigurationResult;
}

com::HRESULT FakeDCAMControl::SendRequest(const std::u16string& document)
{
    calls.emplace_back("SendRequest");
    requestsSent.push_back(document);
    return sendRequestResult;
}

com::HRESULT FakeDCAMControl::PeekResponse(std::u16string& state)
{
    calls.emplace_back("PeekResponse");
    if (peeks.empty()) return com::S_FALSE;
    // Copied before pop_front, which destroys the element.
    const Peek p = peeks.front();
    peeks.pop_front();
    // On S_FALSE or a failure the caller's text stays as it was, though the peek is used up.
    if (com::succeeded(p.result) && p.result != com::S_FALSE) state = markStates ? kMark + p.state : p.state;
    return p.result;
}

com::HRESULT FakeDCAMControl::GetResponse(std::u16string& document, const std::optional<std::u16string>& targetFolder)
{
    calls.emplace_back("GetResponse");
    // document is both input and output, so it has to be recorded before the final state
    // overwrites it.
    getResponses.push_back({document, targetFolder});
    if (com::failed(getResponseResult)) return getResponseResult;
    if (targetFolder) {
        const std::filesystem::path folder(narrow(*targetFolder));
        std::error_code ec;
        // The error code is ignored; if the folder cannot be made, the files are missing and the
        // call still returns the scripted result.
        std::filesystem::create_directories(folder, ec);
        for (const auto& [name, bytes] : replyFiles) {
            std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        document = markStates ? kMark + finalState : finalState;
    }
    return getResponseResult;
}

com::HRESULT FakeDCAMControl::ProcessReplyFiles(const std::u16string& path)
{
    calls.emplace_back("ProcessReplyFiles");
    replyFilesProcessed.push_back(path);
    return processReplyFilesResult;
}

com::HRESULT FakeDCAMControl::ContinueRequest()
{
    calls.emplace_back("ContinueRequest");
    return continueResult;
}

com::HRESULT FakeDCAMControl::Advise(IDCAMControlEvents* sink, std::uint32_t& cookie)
{
    calls.emplace_back("Advise");
    if (com::failed(adviseResult)) return adviseResult;
    if (sink == nullptr) return com::E_POINTER;
    // A second Advise replaces the first sink. Cookies count up from 1, so the old cookie then no
    // longer matches in Unadvise.
    m_sink = sink;
    cookie = ++m_cookie;
    return com::S_OK;
}

com::HRESULT FakeDCAMControl::Unadvise(std::uint32_t cookie)
{
    calls.emplace_back("Unadvise");
    if (cookie != m_cookie || m_sink == nullptr) return com::E_INVALIDARG;
    m_sink = nullptr;
    return com::S_OK;
}

com::HRESULT FakeDCAMControl::RaiseEvent(std::int32_t dispId, std::vector<com::Variant> args)
{
    // Not entered in calls, as the event goes from the control to the program.
    if (m_sink == nullptr) return com::S_OK;
    return m_sink->InvokeEvent(dispId, args);
}

}  // namespace orveld::dcam
