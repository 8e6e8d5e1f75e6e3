/*
 * Runs weather downloads through a control object and keeps the list of downloaded data with its
 * .winfo descriptions. Init connects the control, loads configuration and subscription, and takes
 * up a request that an earlier Shutdown stored. After that one request at a time can run:
 * RequestSubscription or RequestData sends it, and repeated TimerMethod calls poll until the
 * answer is complete, fetch it and describe the new data. RequestActive and SubRequestActive carry
 * this state between calls, and LastError holds the text for a failure. The control's questions
 * about paths come back through the event sink, which must be detached before the manager goes.
 */
#include "chartprogram/weatherdownload/WeatherDLManager.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/startup/SystemTexts.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "platform/os/Paths.h"

#include <QtCore/QString>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// A minute as a fraction of a day (1/1440), because the times compared with it are counted in
// days.
constexpr double kOneMinute = 0.00069444444;

// Length and characters are copied out of the QString, so the result stays valid after it is gone.
std::u16string pathText(const fs::path& p)
{
    const QString q = QString::fromStdString(p.string());
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
}

// The search covers the whole string, so a full path may be passed as well as a bare name. From
// version 500 on this also tells an entry that is a single file from one that is a folder.
bool isDataFileName(const std::string& name)
{
    return name.find(".prognosis.grb") != std::string::npos || name.find(".cyclones.xml") != std::string::npos;
}

// The search resumes at the cut, where the rest of the text has moved up. `what` must not be
// empty, or the loop would not end.
void eraseAll(std::string& s, std::string_view what)
{
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// The name without ".prognosis.grb" and ".cyclones.xml".
std::string baseNameOf(std::string name)
{
    eraseAll(name, ".prognosis.grb");
    eraseAll(name, ".cyclones.xml");
    return name;
}

// "yyyy-mm-dd_hh-nn-ss": -1.0 when a field is not a number or the date or time is invalid.
double stampTime(const std::string& base)
{
    // Reads `n` digits at a fixed offset without checking the length, so `base` needs at least 19
    // characters; dataFiles lets nothing shorter than 22 through. The separators are not looked
    // at. In "2024-03-05_06-30-00" the month is at offset 5 and the hour at 11.
    auto field = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (base[i] < '0' || base[i] > '9') return false;
            out = out * 10 + (base[i] - '0');
        }
        return true;
    };
    CalendarTime t;
    if (!field(0, 4, t.year) || !field(5, 2, t.month) || !field(8, 2, t.day) || !field(11, 2, t.hour) || !field(14, 2, t.minute) ||
        !field(17, 2, t.second))
        return -1.0;
    double out = -1.0;
    return CalendarToOleDate(t, out) ? out : -1.0;
}

// The time of last change as an OLE date in UTC: 25569 is the number of days from 1899-12-30 to
// 1970-01-01, so one day after the Unix epoch gives 25570.0. A failing stat gives -1.0, which
// sorts before real file times.
double fileTimeOf(const fs::directory_entry& e)
{
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) return -1.0;
    const double seconds = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
    return seconds / 86400.0 + 25569.0;
}

// Returns a reference to the one stored pointer, so the getter and the setter below share it. The
// pointer is not owned.
WeatherDLManager*& theManager()
{
    static WeatherDLManager* manager = nullptr;
    return manager;
}

}  // namespace

WeatherDLManager* TheWeatherDLManager() { return theManager(); }

void SetTheWeatherDLManager(WeatherDLManager* manager) { theManager() = manager; }

// ---- the sink ------------------------------------------------------------------------------------------------

com::HRESULT WeatherDLManager::DCAMControlEventsSink::InvokeEvent(std::int32_t dispId, std::vector<com::Variant>& args)
{
    // disconnectSink clears the owner first, so an event that still arrives afterwards is answered
    // without touching the manager.
    if (m_owner == nullptr) return com::S_OK;
    // The other events read args[0], so an empty list has to be turned away before the switch.
    if (dispId != dcam::kEventNotify && args.empty()) return com::DISP_E_PARAMNOTFOUND;
    // Path and folder events are answered by writing into the caller's string, so they need a text
    // passed by reference; a plain text could not carry the answer back.
    const auto byRefText = [&]() -> bool { return args[0].vt() == (com::VT_BYREF | com::VT_BSTR); };
    switch (dispId) {
    case dcam::kEventRequestFilePath: {
        if (!byRefText()) return com::DISP_E_TYPEMISMATCH;
        std::string* path = args[0].stringRef();
        if (path == nullptr) return com::E_INVALIDARG;
        return m_owner->OnRequestFilePath(*path);
    }
    case dcam::kEventNotify:
        return com::S_OK;
    case dcam::kEventSendFolder:
    case dcam::kEventReceiveFolder: {
        if (!byRefText()) return com::DISP_E_TYPEMISMATCH;
        std::string* folder = args[0].stringRef();
        if (folder == nullptr) return com::E_INVALIDARG;
        return dispId == dcam::kEventSendFolder ? m_owner->OnSendFolder(*folder) : m_owner->OnReceiveFolder(*folder);
    }
    case dcam::kEventRequestFileSaved: {
        // This event only informs, so its text comes by value. A second argument is checked for
        // its type but not passed on.
        if (args[0].vt() != com::VT_BSTR || (args.size() > 1 && args[1].vt() != com::VT_BSTR)) return com::DISP_E_TYPEMISMATCH;
        return m_owner->OnRequestFileSaved(*args[0].text());
    }
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

// ---- start and stop ------------------------------------------------------------------------------------------

WeatherDLManager::WeatherDLManager(ControlFactory factory) : m_factory(std::move(factory)) {}

// Shutdown goes first because it stores an open request, and it does nothing when Init did not
// succeed.
WeatherDLManager::~WeatherDLManager()
{
    Shutdown();
    disconnectSink();   // also after a Shutdown that an exception ended early
    Control.reset();
}

// Sets the message and hands the code back, so a caller can write `return fail(code)`.
std::int32_t WeatherDLManager::fail(std::int32_t code)
{
    LastError = FormatResultText(code);
    return code;
}

// The order matters: the owner is cleared first so that events raised during Unadvise stop at the
// sink, Unadvise needs the control still held, and the sink is destroyed only after the control
// has been told to let go of it. Without a sink nothing happens, so a second call does no harm.
void WeatherDLManager::disconnectSink()
{
    if (!EventsSink) return;
    EventsSink->m_owner = nullptr;
    if (EventsSink->m_cookie != 0 && EventsSink->m_control) (void)EventsSink->m_control->Unadvise(EventsSink->m_cookie);
    EventsSink->m_control.reset();
    EventsSink.reset();
}

// A second call on an initialized manager returns 0 at once. The exits that fail after the control
// was made give up sink and control again, so Init can be repeated.
std::int32_t WeatherDLManager::Init()
{
    if (Initialized) return 0;
    std::int32_t result = com::E_FAIL;
    try {
        // Wrapped in a lambda so that its early returns still reach the check of LastError at the
        // end.
        [&] {
            WeatherPath = os::programFolder() / "Weather";
            const fs::path dcamFolder = WeatherPath / "DCAM";
            // Looked up before the control is made, so there is nothing to undo when it is
            // missing.
            const std::string systemId = ReadRegistryString(kEnumKey, "SystemID");
            if (systemId.empty()) {
                LastError = "C-Map System ID could not be located!";
                result = com::E_FAIL;
                return;
            }
            // A missing factory and a factory that returns null are handled alike.
            Control = m_factory ? m_factory() : nullptr;
            if (!Control) {
                result = fail(kControlNotAvailable);
                return;
            }
            EventsSink = std::make_unique<DCAMControlEventsSink>(this);
            EventsSink->m_control = Control;
            // The sink is connected before Control->Init, so events raised during that call
            // already find a receiver. When Advise fails there is no registration to undo, and the
            // sink is simply dropped.
            const com::HRESULT advised = Control->Advise(EventsSink.get(), EventsSink->m_cookie);
            if (com::failed(advised)) {
                EventsSink.reset();
                Control.reset();
                result = fail(advised);
                return;
            }
            const com::HRESULT started = Control->Init(TextToUtf16(systemId), pathText(dcamFolder), TextToUtf16(SoftwareName), TextToUtf16(SoftwareVersion));
            if (com::failed(started)) {
                result = fail(started);
                disconnectSink();
                Control.reset();
                return;
            }
            // The saved file has priority; the control's own configuration is asked for only when
            // the file cannot be loaded.
            if (!Config.LoadFromFile(dcamFolder / "configuration.xml")) {
                std::u16string text;
                const com::HRESULT got = Control->GetConfiguration(text);
                if (com::failed(got)) {
                    result = fail(got);
                    disconnectSink();
                    Control.reset();
                    return;
                }
                // The first UTF-16 unit of the control's text is left out of the parse. An empty
                // text needs the 0, because substr(1) on it would throw; FromXml then refuses it.
                if (!Config.FromXml(Utf16ToText(std::u16string_view(text).substr(text.empty() ? 0 : 1)))) {
                    LastError = "Could not load configuration.xml";
                    result = com::E_FAIL;
                    disconnectSink();
                    Control.reset();
                    return;
                }
            }
            (void)ReadSubscriptionFile(Subscription, WeatherPath / "Subscription" / "Subscription.xml");
            SubRequestActive = false;
            RequestActive = false;
            std::error_code ec;
            const fs::path storedSub = dcamFolder / "Stored_SubReq.xml";
            const fs::path storedReq = dcamFolder / "Stored_Req.xml";
            // Takes up what Shutdown stored. A stored subscription request wins, and the data
            // request is looked at only without one. The file is removed after loading so that the
            // same request is not resumed again at the next start.
            if (fs::exists(storedSub, ec) && SubRequest.LoadFromFile(storedSub)) {
                // An active subscription request sets both flags: RequestActive means that
                // something is running, SubRequestActive tells which kind.
                SubRequestActive = true;
                RequestActive = true;
                fs::remove(storedSub, ec);
            } else if (fs::exists(storedReq, ec) && Request.LoadFromFile(storedReq)) {
                Response = Request;
                RequestActive = true;
                fs::remove(storedReq, ec);
            }
            // Set before the list is loaded, so a failure of LoadInfoFiles is reported while the
            // manager remains usable.
            Initialized = true;
            result = LoadInfoFiles();
        }();
    } catch (...) {
        disconnectSink();
        Control.reset();
        LastError = "Exception occurred in Init.";
        result = com::E_FAIL;
    }
    if (result == com::E_FAIL && LastError.empty()) LastError = "Unspecified error in Init.";
    return result;
}

// Ends a session that Init began; without one it returns at once. An open request is written to
// the DCAM folder, where the next Init looks for it.
void WeatherDLManager::Shutdown()
{
    if (!Initialized) return;
    try {
        WeatherFiles.clear();
        // Tested first because RequestActive is also true during a subscription request, which
        // would otherwise be stored as a data request.
        if (SubRequestActive) {
            WeatherSubRequest copy = SubRequest;
            (void)copy.SaveToFile(WeatherPath / "DCAM" / "Stored_SubReq.xml");
        } else if (RequestActive) {
            WeatherRequest copy = Request;
            (void)copy.SaveToFile(WeatherPath / "DCAM" / "Stored_Req.xml");
        }
        disconnectSink();
        Control.reset();
        Initialized = false;
    } catch (...) {
    }
}

// Tells whether an entry lies below the weather folder. The delete methods and LoadInfoFiles rely
// on it, and a path that cannot be resolved counts as outside.
bool WeatherDLManager::insideWeather(const fs::path& p) const
{
    std::error_code ec;
    // The folder holding the entry, links resolved; the entry itself may be a link.
    const fs::path root = fs::weakly_canonical(WeatherPath, ec);
    if (ec) return false;
    const fs::path parent = fs::weakly_canonical(fs::absolute(p, ec).parent_path(), ec);
    if (ec) return false;
    // The closing slash keeps neighbours with a longer name out: "/p/Weather2/" does not begin
    // with "/p/Weather/", although "/p/Weather2" begins with "/p/Weather".
    const std::string r = root.string() + "/";
    const std::string q = parent.string() + "/";
    return q.compare(0, r.size(), r) == 0;
}

// Appends to WeatherFiles without clearing it, so it expects an empty list, as Shutdown leaves it.
// A missing winfo folder just ends the loop and gives 0; descriptions that cannot be read are
// skipped.
std::int32_t WeatherDLManager::LoadInfoFiles()
{
    try {
        std::error_code ec;
        const fs::path folder = WeatherPath / "winfo";
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".winfo") continue;
            WeatherFileInfo info;
            if (!info.LoadFromFile(it->path())) continue;
            // A description of data outside the weather folder is not ours to list or delete.
            if (!insideWeather(info.FileName)) continue;
            WeatherFiles.push_back(std::move(info));
        }
        SortWeatherFiles(WeatherFiles);
        return 0;
    } catch (...) {
        LastError = "Exception occurred in LoadInfoFiles.";
        return com::E_FAIL;
    }
}

// ---- the request cycle ---------------------------------------------------------------------------------------

std::string WeatherDLManager::fromControl(const std::u16string& text) const
{
    std::u16string_view v(text);
    // From version 405 on the first UTF-16 unit is dropped before conversion; earlier versions
    // pass the text whole.
    if (ChartEngineVersion >= 405 && !v.empty()) v.remove_prefix(1);
    return Utf16ToText(v);
}

// Refuses while another request is active, and otherwise empties the state of the previous one.
// NewWeatherFiles therefore holds only what was described since the latest start.
std::int32_t WeatherDLManager::startRequest()
{
    if (!ready()) return fail(kWeatherNotReady);
    if (RequestActive) return fail(kWeatherBusy);
    Response.Init();
    SubRequest.Reset();
    Request.Init();
    NewWeatherFiles.clear();
    return 0;
}

// The common path of both requests. `build` runs after startRequest, which matters because
// startRequest resets the very objects that `build` fills and turns into text.
std::int32_t WeatherDLManager::sendRequest(bool subscription, const std::function<bool(std::string&)>& build)
{
    if (const std::int32_t r = startRequest(); r != 0) return r;
    try {
        std::string document;
        if (!build(document)) {
            LastError = subscription ? "Could not generate subscription request xml data." : "Could not generate data request xml data.";
            return com::E_FAIL;
        }
        const com::HRESULT sent = Control->SendRequest(TextToUtf16(document));
        if (com::failed(sent)) return fail(sent);
        // Set only after the control has accepted the request, so a failed send leaves the manager
        // free for a new one.
        RequestActive = true;
        SubRequestActive = subscription;
        return 0;
    } catch (...) {
        LastError = subscription ? "Exception occurred in RequestSubscription." : "Exception occurred in RequestData.";
        return com::E_FAIL;
    }
}

std::int32_t WeatherDLManager::RequestSubscription()
{
    return sendRequest(true, [this](std::string& document) {
        // Done inside the builder, after the checks for ready and busy, so a refused request
        // leaves the present listing in place.
        DeleteListingFiles(WeatherPath / "Subscription");
        return SubRequest.ToXml(document);
    });
}

std::int32_t WeatherDLManager::RequestData(const WeatherRequest& request)
{
    return sendRequest(false, [this, &request](std::string& document) {
        // Copied here and not before sendRequest, since startRequest would have emptied it again.
        // For the same reason the caller's object must not be the manager's own Request.
        Request = request;
        return Request.ToXml(document);
    });
}

// Without an active request the result is 1: nothing to do, but no failure and no change to
// LastError.
std::int32_t WeatherDLManager::ContinueRequest()
{
    if (!ready()) return fail(kWeatherNotReady);
    if (!RequestActive) return 1;
    try {
        const com::HRESULT r = Control->ContinueRequest();
        return com::failed(r) ? fail(r) : 0;
    } catch (...) {
        LastError = "Exception occurred in ContinueRequest.";
        return com::E_FAIL;
    }
}

// Cancels by asking for the response without a target folder, naming the request by its own
// document. The flags are cleared only after the control agrees, so a failed cancel can be tried
// again.
std::int32_t WeatherDLManager::CancelRequest()
{
    if (!ready()) return fail(kWeatherNotReady);
    if (!RequestActive) return 1;
    try {
        std::string document;
        if (!(SubRequestActive ? SubRequest.ToXml(document) : Request.ToXml(document))) {
            LastError = "Failed to create subscription request string in CancelRequest.";
            return com::E_FAIL;
        }
        std::u16string text = TextToUtf16(document);
        const com::HRESULT r = Control->GetResponse(text, std::nullopt);
        if (com::failed(r)) return fail(r);
        SubRequestActive = false;
        RequestActive = false;
        return 0;
    } catch (...) {
        LastError = "Exception occurred in CancelRequest.";
        return com::E_FAIL;
    }
}

std::int32_t WeatherDLManager::LoadReplyFiles(const std::string& path)
{
    if (!ready()) return fail(kWeatherNotReady);
    if (!RequestActive) return 1;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail(com::E_INVALIDARG);
    try {
        const com::HRESULT r = Control->ProcessReplyFiles(pathText(path));
        if (com::failed(r)) return fail(r);
        // Starts as true so that the flags survive when TimerMethod returns without setting it.
        bool pending = true;
        const std::int32_t polled = TimerMethod(pending);
        // TimerMethod does not clear the request flags itself; whoever polls has to do it once
        // nothing is pending, as here. Until then startRequest reports busy.
        if (!pending) {
            SubRequestActive = false;
            RequestActive = false;
        }
        return polled;
    } catch (...) {
        LastError = "Exception occurred in ContinueRequest.";
        return com::E_FAIL;
    }
}

// One poll of the control. `stillPending` tells whether to poll again, and the result separates
// progress (0) from no usable answer yet (1) and failure (an error code). When the manager is not
// ready, `stillPending` is left as it was.
std::int32_t WeatherDLManager::TimerMethod(bool& stillPending)
{
    if (!ready()) return fail(kWeatherNotReady);
    if (!RequestActive) {
        stillPending = false;
        return 0;
    }
    try {
        std::u16string peeked;
        const com::HRESULT peek = Control->PeekResponse(peeked);
        if (com::failed(peek)) {
            stillPending = false;
            return fail(peek);
        }
        // S_FALSE is a success code, so the test for failure lets it pass and it needs its own
        // branch.
        if (peek == com::S_FALSE) {
            stillPending = true;
            return 1;
        }
        const std::string state = fromControl(peeked);
        if (SubRequestActive) {
            if (!SubRequest.FromXml(state)) {
                stillPending = false;
                // An answer that cannot be parsed is still fetched, without a target folder, and
                // polling ends. If that call fails too, its error is the one reported.
                const com::HRESULT dropped = Control->GetResponse(peeked, std::nullopt);
                if (com::failed(dropped)) return fail(dropped);
                LastError = "Error parsing response peek.";
                return com::E_FAIL;
            }
            if (SubRequest.Percentage < 100) {
                stillPending = true;
                return 0;
            }
            stillPending = false;
            // The peek only showed the state; this call delivers the listing into the Subscription
            // folder and replaces `peeked` with the final document, which is then parsed again.
            const com::HRESULT got = Control->GetResponse(peeked, pathText(WeatherPath / "Subscription"));
            if (com::failed(got)) return fail(got);
            if (SubRequest.FromXml(fromControl(peeked))) return 0;
            LastError = "Could not parse GetResponse xml data.";
            return com::E_FAIL;
        }
        if (!Response.FromXml(state)) {
            stillPending = false;
            const com::HRESULT dropped = Control->GetResponse(peeked, std::nullopt);
            if (com::failed(dropped)) return fail(dropped);
            LastError = "Error parsing respone peek.";
            return com::E_FAIL;
        }
        // An answer to some other request is not taken: polling goes on until the ids agree.
        if (Response.Id != Request.Id) {
            stillPending = true;
            return 1;
        }
        if (Response.Percentage < 100) {
            stillPending = true;
            return 0;
        }
        stillPending = false;
        // Below version 500 the data files go straight into the weather folder. From 500 on each
        // request has a folder named by its id, which equals Request.Id at this point, so
        // CreateInfoFromRequest50 looks in the same place.
        const fs::path target = ChartEngineVersion < 500 ? WeatherPath : WeatherPath / "WeatherGeoDBs" / Response.Id;
        const com::HRESULT got = Control->GetResponse(peeked, pathText(target));
        if (com::failed(got)) return fail(got);
        if (!Response.FromXml(fromControl(peeked))) {
            LastError = "Could not parse GetResponse xml data.";
            return com::E_FAIL;
        }
        std::error_code ec;
        if (ChartEngineVersion >= 500) {
            const fs::path included = target / "Subscription.xml";
            if (fs::is_regular_file(included, ec)) {
                fs::create_directories(WeatherPath / "Subscription", ec);
                // The subscription that came with the data replaces the stored one. It is removed
                // from the data folder only after a successful copy.
                if (fs::copy_file(included, WeatherPath / "Subscription" / "Subscription.xml", fs::copy_options::overwrite_existing, ec) && !ec)
                    fs::remove(included, ec);
            }
        } else if (ChartEngineVersion < 405) {
            // Before version 405 the subscription has to be fetched by a second call with a fresh
            // request. Trouble here only leaves a message in LastError; the downloaded data is
            // still described below.
            try {
                DeleteListingFiles(WeatherPath / "Subscription");
                WeatherSubRequest fresh;
                std::string document;
                if (fresh.ToXml(document)) {
                    std::u16string text = TextToUtf16(document);
                    const com::HRESULT sub = Control->GetResponse(text, pathText(WeatherPath / "Subscription"));
                    if (com::failed(sub)) (void)fail(sub);
                }
            } catch (...) {
                LastError = "Exception while getting subscription included with data download.";
            }
        }
        DeleteListingFiles(WeatherPath);
        // Versions up to 404 match files by the stamp in their name, 405 to 499 by the newest file
        // time, and from 500 on the whole folder becomes one entry.
        const std::int32_t described = ChartEngineVersion < 405   ? CreateInfoFromRequest42()
                                       : ChartEngineVersion < 500 ? CreateInfoFromRequest45()
                                                                  : CreateInfoFromRequest50();
        // The general message replaces a more specific one set by the create method, while the
        // code is passed on unchanged.
        if (described < 0) {
            LastError = "Error creating .winfo for downloaded weather files.";
            return described;
        }
        return 0;
    } catch (...) {
        LastError = "Exception occurred in TimerMethod.";
        return com::E_FAIL;
    }
}

std::int32_t WeatherDLManager::SetConfig()
{
    if (!ready()) return fail(kWeatherNotReady);
    try {
        if (!Config.Loaded) {
            LastError = "Configuration.xml has not been loaded.";
            return com::E_FAIL;
        }
        std::string text;
        if (!Config.ToXml(text)) {
            LastError = "Could not generate Configuration XML data.";
            return com::E_FAIL;
        }
        // The control gets the settings first, and the file is written only when it accepts them,
        // so refused settings are not saved.
        const com::HRESULT r = Control->SetConfiguration(TextToUtf16(text));
        if (com::failed(r)) return fail(r);
        if (Config.SaveToFile(WeatherPath / "DCAM" / "configuration.xml")) return 0;
        LastError = "Could not save configuration.xml changes.";
        return com::E_FAIL;
    } catch (...) {
        LastError = "Exception occurred in SetConfig.";
        return com::E_FAIL;
    }
}

// ---- descriptions --------------------------------------------------------------------------------------------

void WeatherDLManager::describe(WeatherFileInfo& info, const WeatherRequestProduct& p, const WeatherSub_Product& s) const
{
    // Combines three sources: names and objects from the subscription, times from the response,
    // period and area from the requested product. FileName is left to the caller.
    info.Name = s.name;
    info.Description = s.description;
    info.SendTime = Response.SendTime;
    info.StartDate = Response.StartDate;
    info.Period = p.Period;
    info.TimeStep = p.TimeStep;
    info.North = p.North;
    info.South = p.South;
    info.West = p.West;
    info.East = p.East;
    // Object ids that the subscription does not know are skipped. Found ones are appended, so
    // `info` should come in with an empty list.
    for (std::int32_t id : p.ObjectIds)
        if (const auto o = s.objects.find(id); o != s.objects.end()) info.Objects.push_back(o->second);
}

// The entry joins both lists only after its description is on disk; otherwise the lists would show
// data that the next start does not know.
bool WeatherDLManager::saveInfo(const WeatherFileInfo& info, const std::string& baseName)
{
    std::error_code ec;
    fs::create_directories(WeatherPath / "winfo", ec);
    if (!info.SaveToFile(WeatherPath / "winfo" / (baseName + ".winfo"))) return false;
    WeatherFiles.push_back(info);
    NewWeatherFiles.push_back(info);
    return true;
}

// Collects data files directly in the weather folder that have no description yet; subfolders are
// not searched.
std::vector<WeatherDataFile> WeatherDLManager::dataFiles() const
{
    std::vector<WeatherDataFile> files;
    std::error_code ec;
    for (fs::directory_iterator it(WeatherPath, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        if (!isDataFileName(name)) continue;
        // Compares path strings exactly, so it relies on FileName having been stored in the form
        // that this method produces.
        if (std::any_of(WeatherFiles.begin(), WeatherFiles.end(), [&](const WeatherFileInfo& f) { return f.FileName == path; })) continue;
        const std::string base = baseNameOf(name);
        // The name is a stamp of 19 characters, one separator and the product:
        // "2024-03-05_06-30-00_gfs" has 23 characters and gives "gfs" from offset 20. The limit of
        // 22 asks for a product of at least two characters and protects substr and stampTime from
        // short names.
        if (base.size() < 22) continue;
        files.push_back({path, fileTimeOf(*it), base.substr(20), base, stampTime(base)});
    }
    return files;
}

// Goes from files to products: a file is described by the first requested product with its name,
// provided its stamp is not too old for this response.
std::int32_t WeatherDLManager::CreateInfoFromRequest42()
{
    if (!ready()) return fail(kWeatherNotReady);
    try {
        bool added = false;
        for (const WeatherDataFile& file : dataFiles()) {
            const double stamp = file.StampTime;
            const std::string& product = file.Product;
            const std::string& base = file.BaseName;
            const std::string& path = file.Path;
            for (const WeatherRequestProduct& p : Request.Products) {
                const auto s = Subscription.products.find(p.Id);
                if (s == Subscription.products.end() || s->second.name != product) continue;
                // Stamps up to a minute before the send time pass, and so do later ones. For a
                // send time of 10:00:00, 09:59:30 is 0.00035 days earlier and accepted, while
                // 09:58:00 is 0.00139 days earlier and skipped.
                if (stamp == -1.0 || Response.SendTime - stamp > kOneMinute) continue;
                WeatherFileInfo info;
                describe(info, p, s->second);
                info.FileName = path;
                if (!saveInfo(info, base)) {
                    LastError = "Failed to create .winfo file for downloaded model.";
                    return com::E_FAIL;
                }
                added = true;
                // One description per file is enough; without this a product requested twice would
                // list the file twice.
                break;
            }
        }
        if (!added) return com::E_FAIL;
        SortWeatherFiles(WeatherFiles);
        return 0;
    } catch (...) {
        LastError = "Exception occurred in CreateInfoFromRequest42.";
        return com::E_FAIL;
    }
}

// Goes from products to files: each requested product takes the newest undescribed file with its
// name, and the stamp in the name plays no part.
std::int32_t WeatherDLManager::CreateInfoFromRequest45()
{
    if (!ready()) return fail(kWeatherNotReady);
    try {
        std::vector<WeatherDataFile> candidates = dataFiles();
        if (candidates.empty()) return com::E_FAIL;
        // Ascending by time, so the reverse search below meets the newest file first.
        std::stable_sort(candidates.begin(), candidates.end(), [](const WeatherDataFile& a, const WeatherDataFile& b) { return a.FileTime < b.FileTime; });
        bool added = false;
        for (const WeatherRequestProduct& p : Request.Products) {
            const auto s = Subscription.products.find(p.Id);
            if (s == Subscription.products.end()) continue;
            WeatherFileInfo info;
            describe(info, p, s->second);
            auto pick = std::find_if(candidates.rbegin(), candidates.rend(), [&](const WeatherDataFile& c) { return c.Product == s->second.name; });
            if (pick == candidates.rend()) continue;
            info.FileName = pick->Path;
            // Copied because the erase in the next step invalidates `pick`.
            const std::string base = pick->BaseName;
            // A reverse iterator's base() points one element further on, so next(pick).base() is
            // the picked element itself. Erasing it lets a second product of the same name take
            // the next older file instead of the same one.
            candidates.erase(std::next(pick).base());
            if (!saveInfo(info, base)) {
                LastError = "Failed to generate .winfo file xml data for downloaded model.";
                // Leaves the loop but not the method: descriptions saved before this one still
                // count, and the list is sorted as usual.
                break;
            }
            added = true;
        }
        if (!added) return com::E_FAIL;
        SortWeatherFiles(WeatherFiles);
        return 0;
    } catch (...) {
        LastError = "Exception occurred in CreateInfoFromRequest45.";
        return com::E_FAIL;
    }
}

// Describes the request's whole folder as a single entry, however many products it holds.
std::int32_t WeatherDLManager::CreateInfoFromRequest50()
{
    if (!ready()) return fail(kWeatherNotReady);
    try {
        // The id becomes a folder name here and a file name in saveInfo, so only the form of a
        // braced GUID is taken.
        if (!IsBracedGuid(Request.Id)) return com::E_FAIL;
        const fs::path folder = WeatherPath / "WeatherGeoDBs" / Request.Id;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return com::E_FAIL;
        WeatherFileInfo info;
        info.FileName = folder.string();
        bool first = true;
        for (const WeatherRequestProduct& p : Request.Products) {
            const auto s = Subscription.products.find(p.Id);
            if (s == Subscription.products.end()) continue;
            // The first known product supplies area, period and step for the entry. Later ones add
            // only their name and objects: products "GFS" and "Waves" give the name "GFS, Waves".
            if (first) {
                describe(info, p, s->second);
                first = false;
                continue;
            }
            info.Name += ", " + s->second.name;
            WeatherFileInfo more;
            describe(more, p, s->second);
            info.Objects.insert(info.Objects.end(), more.Objects.begin(), more.Objects.end());
        }
        if (!saveInfo(info, Request.Id)) {
            LastError = "Failed to generate .winfo file xml data for downloaded model.";
            return com::E_FAIL;
        }
        SortWeatherFiles(WeatherFiles);
        return 0;
    } catch (...) {
        LastError = "Exception occurred in CreateInfoFromRequest50.";
        return com::E_FAIL;
    }
}

// ---- the store -------------------------------------------------------------------------------------------------

fs::path WeatherDLManager::infoFileOf(const std::string& fileName) const
{
    // Finds the description by the naming rule of saveInfo:
    // "2024-03-05_06-30-00_gfs.prognosis.grb" leads to "2024-03-05_06-30-00_gfs.winfo".
    const fs::path p(fileName);
    std::string name = p.filename().string();
    if (name.empty()) name = p.parent_path().filename().string();   // a folder written with a trailing slash
    // A folder entry keeps its full name, since its description is named by the request id.
    if (ChartEngineVersion < 500 || isDataFileName(fileName)) name = baseNameOf(name);
    return WeatherPath / "winfo" / (name + ".winfo");
}

// Below version 500, or without the callback, nothing counts as loaded. The paths are compared as
// plain text.
bool WeatherDLManager::isLoadedInOverlay(const std::string& fileName) const
{
    if (ChartEngineVersion < 500 || !LoadedOverlayPath) return false;
    const std::optional<std::string> loaded = LoadedOverlayPath();
    return loaded && !loaded->empty() && *loaded == fileName;
}

// Removes a single file or link below the weather folder. symlink_status looks at the link itself,
// so a link to a folder goes as a link, while a real folder is refused. A file that is already
// gone gives false.
bool WeatherDLManager::removeFile(const fs::path& p) const
{
    if (!insideWeather(p)) return false;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
    return fs::remove(p, ec) && !ec;
}

// Returns 0 when the folder is gone, a system error number when it is not, or -1 after an
// exception. It removes the folder's contents first, because fs::remove takes only empty folders.
std::int32_t WeatherDLManager::RemoveFolderFiles(const fs::path& folder, bool subfolders)
{
    try {
        std::error_code ec;
        // A folder that does not exist counts as removed, so the caller can go on to drop its
        // description.
        if (folder.empty() || !fs::exists(fs::symlink_status(folder, ec))) return 0;
        if (!insideWeather(folder)) return EACCES;
        if (fs::is_symlink(fs::symlink_status(folder, ec))) {
            // A link to a folder: the link goes, the folder it names stays.
            return fs::remove(folder, ec) ? 0 : ec.value();
        }
        if (!fs::is_directory(folder, ec)) return 0;
        int firstError = 0;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // The type of the entry itself, links not followed: a link inside the folder is
            // removed without entering its target.
            const fs::file_status st = fs::symlink_status(it->path(), ec);
            std::error_code removed;
            if (fs::is_directory(st)) {
                // Without `subfolders` an empty subfolder is still removed, but one with contents
                // stops the loop.
                if (subfolders) {
                    if (const std::int32_t r = RemoveFolderFiles(it->path(), true); r != 0) {
                        firstError = r;
                        break;
                    }
                } else if (!fs::remove(it->path(), removed) || removed) {
                    firstError = removed ? removed.value() : ENOTEMPTY;
                    break;
                }
            } else if (!fs::remove(it->path(), removed) || removed) {
                firstError = removed ? removed.value() : EIO;
                break;
            }
        }
        std::error_code removed;
        // Removing the folder itself decides the result; an error seen in the loop is used only
        // when this call names none.
        if (!fs::remove(folder, removed) || removed) return removed ? removed.value() : (firstError != 0 ? firstError : ENOTEMPTY);
        return 0;
    } catch (...) {
        return -1;
    }
}

std::int32_t WeatherDLManager::DeleteWeatherFile(unsigned& index)
{
    if (!ready()) return fail(kWeatherNotReady);
    if (WeatherFiles.empty()) {
        LastError = "No weather files are present!";
        return com::E_ABORT;
    }
    if (index >= WeatherFiles.size()) return fail(com::E_INVALIDARG);
    try {
        // A copy, so it outlasts the erase below.
        const WeatherFileInfo entry = WeatherFiles[index];
        const auto found = std::find_if(WeatherFiles.begin(), WeatherFiles.end(), [&](const WeatherFileInfo& f) { return f.FileName == entry.FileName; });
        const bool loaded = isLoadedInOverlay(entry.FileName);
        bool dataDeleted = false;
        bool infoDeleted = false;
        bool keepEntry = false;
        // Data on show in the overlay is left alone, and so are its description and its entry.
        if (loaded) {
            keepEntry = true;
        } else if (ChartEngineVersion < 500 || isDataFileName(entry.FileName)) {
            // A single file loses its entry even when it could not be removed, for example because
            // it was already gone. The method still reports the failure below.
            dataDeleted = removeFile(entry.FileName);
        } else {
            dataDeleted = RemoveFolderFiles(entry.FileName, false) == 0;
            // A folder that could not be removed keeps its entry, so the deletion can be tried
            // again.
            keepEntry = !dataDeleted;
        }
        if (!keepEntry) {
            infoDeleted = removeFile(infoFileOf(entry.FileName));
            WeatherFiles.erase(found);
        }
        if (!dataDeleted) {
            LastError = loaded ? "Cannot delete the currently loaded weather data file." : "Failed to erase weather data file!";
            return com::E_FAIL;
        }
        if (!infoDeleted) {
            LastError = "Failed to erase weather info file!";
            return com::E_FAIL;
        }
        return 0;
    } catch (...) {
        LastError = "Exception occurred in DeleteWeatherFile.";
        return com::E_FAIL;
    }
}

// Deletes entries older than `days`, which is only read here, and counts those whose data and
// description both went. A failure does not stop the loop; it is reported once at the end.
std::int32_t WeatherDLManager::DeleteOldWeatherFiles(double& days, std::int32_t& count)
{
    if (!ready()) return fail(kWeatherNotReady);
    if (WeatherFiles.empty()) {
        LastError = "No weather files are present!";
        return com::E_ABORT;
    }
    try {
        const double now = WeatherNowLocal();
        count = 0;
        bool failedOne = false;
        // The index moves on only when an entry stays; after an erase the next entry has already
        // moved to this position.
        for (std::size_t i = 0; i < WeatherFiles.size();) {
            const WeatherFileInfo& entry = WeatherFiles[i];
            // Without a send time the forecast's start tells the age; with neither it is not known to be old.
            const double reference = entry.SendTime != -1.0 ? entry.SendTime : entry.StartDate;
            // An age of exactly `days` is not old yet. The negated comparison also keeps the entry
            // when the difference is not a number.
            if (reference == -1.0 || !(now - reference > days) || isLoadedInOverlay(entry.FileName)) {
                ++i;
                continue;
            }
            const bool dataDeleted = (ChartEngineVersion < 500 || isDataFileName(entry.FileName)) ? removeFile(entry.FileName)
                                                                                                   : RemoveFolderFiles(entry.FileName, false) == 0;
            const bool infoDeleted = removeFile(infoFileOf(entry.FileName));
            if (dataDeleted && infoDeleted) ++count;
            else failedOne = true;
            // The description decides: once it is gone the entry leaves the list, even if the data
            // could not be removed. `entry` refers into the vector and must not be used after this
            // erase.
            if (infoDeleted) WeatherFiles.erase(WeatherFiles.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
        if (failedOne) {
            LastError = "Failed to delete one or more files.";
            return com::E_FAIL;
        }
        return 0;
    } catch (...) {
        LastError = "Exception occurred in DeleteOldWeatherFiles.";
        return com::E_FAIL;
    }
}

// ---- events ----------------------------------------------------------------------------------------------------

com::HRESULT WeatherDLManager::OnRequestFilePath(std::string& path)
{
    // Keeps just the file name of the control's proposal. Backslash and colon also end a folder
    // part, so "C:\out\Req.xml" gives "Req.xml"; an empty name falls back to a fixed one.
    const std::size_t cut = path.find_last_of("/\\:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (path.empty() || name.empty()) name = "Request.xml";
    std::string folder;
    if (Window != nullptr) {
        const std::string chosen = Window->RequestFolder();
        std::error_code ec;
        // The window's choice counts only while it is an existing folder; otherwise the program
        // folder is used.
        if (!chosen.empty() && fs::is_directory(chosen, ec)) folder = chosen;
    }
    if (folder.empty()) folder = os::programFolder().string();
    if (folder.back() != '/') folder += '/';
    path = folder + name;
    return com::S_OK;
}

// Overwrites whatever folder the control proposed. The folder is only named here, not created.
com::HRESULT WeatherDLManager::OnSendFolder(std::string& folder)
{
    folder = (WeatherPath / "Send").string();
    return com::S_OK;
}

com::HRESULT WeatherDLManager::OnReceiveFolder(std::string& folder)
{
    folder = (WeatherPath / "Received").string();
    return com::S_OK;
}

// Passes the saved file on to the window, if there is one. The answer is S_OK in each case, and
// exceptions are held back so that they do not run into the control that raised the event.
com::HRESULT WeatherDLManager::OnRequestFileSaved(const std::string& path)
{
    try {
        if (Window != nullptr && !path.empty()) {
            const std::size_t cut = path.find_last_of("/\\");
            const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
            // The folder keeps its closing separator: "/a/b/Req.xml" is split into "Req.xml" and
            // "/a/b/". A bare name gives an empty folder.
            const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
            Window->RequestFileSaved(name, folder);
        }
    } catch (...) {
    }
    return com::S_OK;
}

}  // namespace orveld
