/*
 * Holds one data-centre request at a time and takes it from SendRequest to GetResponse, over HTTP
 * (protocol 1), a shared folder (4) or files carried by hand (5). Transfer callbacks, polling and
 * ProcessReplyFiles move its state forward while product files gather in a work folder named after
 * its key. The request and its state are kept in a queue file, from which Init takes them up again
 * after a restart. Init has to succeed before requests or configuration are handled; event sinks
 * can be advised earlier.
 */
#include "platform/dcam/DcamControl.h"

#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamReplyArchive.h"
#include "platform/dcam/DcamXml.h"
#include "platform/os/Clock.h"

#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <algorithm>
#include <cstdio>
#include <set>

namespace orveld::dcam {

namespace fs = std::filesystem;

namespace {

constexpr const char* kQueueFile = "Queue.xml";
constexpr const char* kConfigFile = "ControlConfiguration.xml";
// The same name serves in the work folder and in the target, where deliver() moves the file.
constexpr const char* kSubscriptionFile = "Subscription.xml";
constexpr const char* kNoReceiveFolder = "No receive folder is set for the shared-folder transport.";
constexpr const char* kMailNotBuilt =
    "E-mail transports are not available in this installation; choose Internet, a shared folder or files carried by hand.";

// Request files leave the control as UTF-8: say so in their declaration.
std::string DeclaredUtf8(std::string text) {
    const std::string decl = "encoding=\"UTF-16\"";
    const auto end = text.find("?>");
    // Only a match before the first "?>" counts, so the same words further down in the request
    // stay untouched. Text without that declaration comes back unchanged.
    if (auto at = text.find(decl); at != std::string::npos && end != std::string::npos && at < end) {
        text.replace(at, decl.size(), "encoding=\"UTF-8\"");
    }
    return text;
}

// A state document as the reader of its form takes it: the newer form behind a byte-order mark, which that
// reader drops; the older form bare, since its reader converts the whole text (a mark there spoilt the
// document's first tag, and every request of the older form ended unread).
std::u16string Answer(RequestForm form, const std::string& xml) {
    return form == RequestForm::kNewer ? u"\xFEFF" + ToUtf16(xml) : ToUtf16(xml);
}

// Gives the braced upper-case form. loadQueue() takes back only a braced GUID as key, and the
// hand-carried file name is cut from the characters after the brace.
std::string NewKey() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString(); }

// Makes a time usable in a file name: 5 March 2024, 07:08:09 becomes 2024-03-05_07-08-09. The
// fixed widths make names sort by time.
std::string Stamp(double oleDate) {
    const os::SystemTime t = os::fromDateValue(oleDate);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u_%02u-%02u-%02u", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                  unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
    return buf;
}

}  // namespace

// Callers may write paths with backslashes: Data\In\a.zip becomes Data/In/a.zip. A backslash can
// therefore never be part of a file name here.
fs::path ProgramPath(const std::u16string& text) {
    std::string s = ToUtf8(text);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return fs::path(s);
}


DcamControl::DcamControl() = default;

// The transfer's callbacks capture this, so it goes first, while the members they use still exist.
DcamControl::~DcamControl() {
    m_transfer.reset();   // aborts without calling back
}

com::ComPtr<IDCAMControl> CreateDCAMControl() { return com::ComPtr<IDCAMControl>(new DcamControl()); }

// A second call after success returns at once and ignores its arguments. After a failure
// m_initialised is still false, so the call can be repeated.
com::HRESULT DcamControl::Init(const std::u16string& systemId, const std::u16string& folder, const std::u16string& softwareName,
                               const std::u16string& softwareVersion) {
    if (m_initialised) return com::S_OK;
    m_folder = ProgramPath(folder);
    if (m_folder.empty()) return com::E_INVALIDARG;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    // The folder's presence decides, not the result of creating it, so one that was there before
    // is fine.
    if (!fs::is_directory(m_folder, ec)) return com::E_FAIL;
    m_userAgent = ToUtf8(softwareName) + "/" + ToUtf8(softwareVersion);
    (void)systemId;   // the filter service needs no installation id

    // The defaults are in force first. A configuration file that is missing or cannot be parsed
    // leaves them standing and does not fail Init.
    m_configText = DefaultConfigurationDocument();
    m_settings = *ParseConfigurationDocument(m_configText);
    if (auto text = ReadWholeFile(m_folder / kConfigFile, kMaxDocumentBytes)) {
        if (auto parsed = ParseConfigurationDocument(*text)) {
            m_settings = *parsed;
            m_configText = *text;
        }
    }
    // The catalogue has to be there before loadQueue(), which plans a finished request against it
    // to look for its product files.
    m_catalogue = LoadProducts(m_folder);
    m_initialised = true;
    loadQueue();
    if (m_active && m_active->protocol == 1 && m_active->doc.kind == RequestKind::kData &&
        (m_active->state == kStateQueued || m_active->state == kStateSent || m_active->state == kStateReceiving) &&
        m_settings.httpAutoSendReceive) {
        // Runs from the event loop, after Init has returned. With m_context as the receiver, Qt
        // drops the call if that object is destroyed first.
        QTimer::singleShot(0, &m_context, [this] { startTransfer(); });
    }
    // A subscription that was still reaching the data centre when the program stopped reaches it again.
    if (m_active && m_active->protocol == 1 && m_active->doc.kind == RequestKind::kSubscription && m_active->state == kStateSent)
        QTimer::singleShot(0, &m_context, [this] { reachForSubscription(); });
    return com::S_OK;
}

// Parsed, then written, then adopted: a document that is refused or cannot be saved leaves the old
// settings in force, so memory and file agree.
com::HRESULT DcamControl::SetConfiguration(const std::u16string& document) {
    if (!m_initialised) return com::E_UNEXPECTED;
    const std::string text = ToUtf8(document);
    auto parsed = ParseConfigurationDocument(text);
    if (!parsed) return com::E_INVALIDARG;
    if (!WriteFileAtomically(m_folder / kConfigFile, text, /*ownerOnly=*/true)) return com::E_FAIL;
    m_settings = *parsed;
    m_configText = text;
    // The next transfer uses the new host, timeout and proxy; one in flight finishes with the old ones.
    if (m_transfer && !m_transfer->running()) m_transfer.reset();
    return com::S_OK;
}

com::HRESULT DcamControl::GetConfiguration(std::u16string& document) {
    if (!m_initialised) return com::E_UNEXPECTED;
    // Returns the text as it was accepted, not one rebuilt from m_settings.
    document = u"\xFEFF" + ToUtf16(m_configText);
    return com::S_OK;
}

// The path hangs on the active request's key, so m_active must be set before the folder is made
// and still be set when it is removed.
fs::path DcamControl::workFolder() const { return m_folder / "Work" / (m_active ? m_active->key : std::string("none")); }

// Worked out anew at each call from the request and the catalogue. A subscription has nothing to
// fetch and gets an empty plan.
RequestPlan DcamControl::plan() const {
    if (!m_active || m_active->doc.kind != RequestKind::kData) return {};
    return PlanRequest(m_active->doc, m_catalogue);
}

com::HRESULT DcamControl::raise(std::int32_t id, std::vector<com::Variant> args) {
    com::HRESULT result = com::S_OK;
    const auto sinks = m_sinks;   // a handler may unadvise
    for (const auto& [cookie, sink] : sinks) {
        // A sink removed by an earlier handler in the same round is skipped, and one added during
        // it waits for the next event. The last sink called decides the result.
        if (m_sinks.count(cookie)) result = sink->InvokeEvent(id, args);
    }
    return result;
}

// The sinks write their answer into the string passed by reference. Without a sink, or without an
// answer, the folder comes back empty and the caller has to deal with that.
std::string DcamControl::askFolder(std::int32_t eventId) {
    std::string folder;
    raise(eventId, {com::Variant::fromStringRef(&folder)});
    return folder;
}

// Makes the document the active request and starts its transport. A request that cannot be
// planned, or whose transport is not available, still returns S_OK and shows its failure in the
// state document. E_FAIL means a needed folder or file could not be had, and then no request is
// left active.
com::HRESULT DcamControl::SendRequest(const std::u16string& document) {
    if (!m_initialised) return com::E_UNEXPECTED;
    Active a;
    a.text = ToUtf8(document);
    std::string why;
    // Parsed before dropActive(), so an unreadable document does not cost the caller the request
    // under way.
    auto doc = ParseRequestDocument(a.text, &why);
    if (!doc) return com::E_INVALIDARG;
    dropActive();   // a new request supersedes one not fetched
    a.doc = std::move(*doc);
    a.key = a.doc.id.empty() ? NewKey() : a.doc.id;
    // Copied from the settings, so a later SetConfiguration does not change the transport of a
    // request already sent.
    a.protocol = m_settings.protocolType;
    m_active = std::move(a);
    std::error_code ec;
    fs::create_directories(workFolder(), ec);

    if (m_active->doc.kind == RequestKind::kSubscription) {
        if (m_active->protocol == 1) {
            // Saved as sent before the call goes out: if the program stops meanwhile, Init finds a
            // sent subscription and reaches again.
            m_active->state = kStateSent;
            saveQueue();
            reachForSubscription();
            return com::S_OK;
        }
        // The other transports contact nobody for a subscription; it is answered from the product
        // list and complete at once.
        if (!answerSubscription()) {
            dropActive();
            return com::E_FAIL;
        }
        saveQueue();
        return com::S_OK;
    }
    const RequestPlan p = plan();
    if (!p.error.empty()) {
        m_active->state = kStateFailed;
        m_active->error = p.error;
        saveQueue();
        return com::S_OK;
    }
    switch (m_active->protocol) {
        case 1:
            m_active->state = kStateSent;
            saveQueue();
            // Without automatic transfer the request rests in the sent state until ContinueRequest
            // starts it.
            if (m_settings.httpAutoSendReceive) startTransfer();
            return com::S_OK;
        case 4: {
            // The sinks are asked only when no send folder is configured.
            fs::path sendFolder = m_settings.sendPath.empty() ? fs::path(askFolder(kEventSendFolder)) : fs::path(m_settings.sendPath);
            if (sendFolder.empty()) {
                dropActive();
                return com::E_FAIL;
            }
            fs::create_directories(sendFolder, ec);
            if (!WriteFileAtomically(sendFolder / (m_active->key + ".xml"), DeclaredUtf8(m_active->text))) {
                dropActive();
                return com::E_FAIL;
            }
            m_active->state = kStateSent;
            saveQueue();
            return com::S_OK;
        }
        case 5: {
            // Skips the opening brace and takes the first eight digits: {1A2B3C4D-...} gives
            // WeatherRequest-1A2B3C4D.xml.
            const std::string name = "WeatherRequest-" + m_active->key.substr(1, 8) + ".xml";
            std::string path = name;
            // The name is a proposal that a sink may replace by another name or a full path. Left
            // alone, it lands in the Requests folder.
            raise(kEventRequestFilePath, {com::Variant::fromStringRef(&path)});
            fs::path target = ProgramPath(ToUtf16(path));
            // An empty answer, or one ending in a slash such as out/, names no file and falls back
            // to the proposal. A relative a/b.xml goes to Requests/a/b.xml; an absolute path is
            // used as it is.
            if (target.empty() || !target.has_filename()) target = m_folder / "Requests" / name;
            if (target.is_relative()) target = m_folder / "Requests" / target;
            fs::create_directories(target.parent_path(), ec);
            if (!WriteFileAtomically(target, DeclaredUtf8(m_active->text))) {
                dropActive();
                return com::E_FAIL;
            }
            m_active->state = kStateSent;
            saveQueue();
            // Raised after the state is saved, so a handler that peeks finds the request already
            // sent.
            raise(kEventRequestFileSaved, {com::Variant::fromString(target.string()), com::Variant::fromString("")});
            return com::S_OK;
        }
        case 2:
        case 3:
            m_active->state = kStateFailed;
            m_active->error = kMailNotBuilt;
            saveQueue();
            return com::S_OK;
        default:
            m_active->state = kStateFailed;
            m_active->error = "Transport " + std::to_string(m_active->protocol) + " is not known to this data-centre control.";
            saveQueue();
            return com::S_OK;
    }
}

// Writes into the work folder, from where deliver() moves the file later. On failure the state is
// left alone; the callers set it or drop the request, and they also save the queue.
bool DcamControl::answerSubscription() {
    if (!WriteUtf16Document(workFolder() / kSubscriptionFile, WriteSubscriptionDocument(m_catalogue))) return false;
    m_active->state = kStateComplete;
    m_active->error.clear();
    return true;
}

// Only tests that the data centre can be reached. The answer itself comes from the local product
// list, and an unreachable centre makes the request fail with the transfer's error.
void DcamControl::reachForSubscription() {
    if (!m_active || m_active->doc.kind != RequestKind::kSubscription || m_active->state == kStateComplete) return;
    if (!m_transfer) m_transfer = std::make_unique<HttpTransfer>(m_settings, m_userAgent);
    const std::string key = m_active->key;
    m_transfer->reach([this, key](bool ok, const std::string& error) {
        // The result may come in after another request has taken this one's place; the key tells
        // them apart, and a late result is dropped.
        if (!m_active || m_active->key != key) return;
        if (!ok) {
            m_active->state = kStateFailed;
            m_active->error = error;
        } else if (!answerSubscription()) {
            m_active->state = kStateFailed;
            m_active->error = "The subscription cannot be written to the control's folder.";
        }
        saveQueue();
    });
}

void DcamControl::startTransfer() {
    if (!m_active || m_active->doc.kind != RequestKind::kData || m_active->state == kStateComplete) return;
    if (!m_transfer) m_transfer = std::make_unique<HttpTransfer>(m_settings, m_userAgent);
    const std::string key = m_active->key;
    // The run known so far goes in, and each progress call stores and saves the one it reports, so
    // a restart passes it on again. The two part counts are ignored, since stateDocument() counts
    // the stored parts itself.
    m_transfer->start(
        m_active->doc, m_catalogue, workFolder(), m_active->run,
        [this, key](int, int, double run) {
            if (!m_active || m_active->key != key) return;
            m_active->run = run;
            // Complete only once the parts are joined (the finished call), so a stop in between resumes.
            m_active->state = kStateReceiving;
            saveQueue();
        },
        [this, key](bool ok, const std::string& error) {
            if (!m_active || m_active->key != key) return;
            if (ok) {
                m_active->state = kStateComplete;
            } else {
                m_active->state = kStateFailed;
                m_active->error = error;
            }
            saveQueue();
        });
}

// Needs an active request. Fills in a copy, so the request as it was sent stays unchanged for
// later planning.
std::string DcamControl::stateDocument() const {
    RequestDocument d = m_active->doc;
    d.state = m_active->state;
    d.error = m_active->error;
    // A remark from the plan travels in the error field, but only while the request has no error
    // of its own.
    if (d.error.empty() && d.kind == RequestKind::kData) d.error = plan().notice;
    d.startDate = m_active->run;
    if (m_active->state == kStateComplete) {
        d.percentage = 100;
    } else if (d.kind == RequestKind::kData) {
        const RequestPlan p = plan();
        const int total = static_cast<int>(p.parts.size());
        // Integer division rounds down: 3 of 8 stored parts give 300 / 8 = 37. An empty plan gives
        // 0 and avoids a division by zero.
        const int done = total ? CountStoredParts(p, workFolder()) : 0;
        // Complete only once the parts are joined; until then at most 99.
        d.percentage = total ? std::min(99, 100 * done / total) : 0;
    } else {
        d.percentage = 0;
    }
    return WriteStateDocument(d);
}

// Nothing watches the receive folder; shared-folder replies are looked for here and in
// ContinueRequest, so the caller has to keep peeking. The request stays active whatever its state,
// and S_FALSE leaves the output untouched.
com::HRESULT DcamControl::PeekResponse(std::u16string& state) {
    if (!m_initialised) return com::E_UNEXPECTED;
    if (!m_active) return com::S_FALSE;
    if (m_active->protocol == 4 && (m_active->state == kStateSent || m_active->state == kStateReceiving)) pollReceiveFolder();
    state = Answer(m_active->doc.form, stateDocument());
    return com::S_OK;
}

// An id has to be equal. Without one, only a subscription matches, and only an active subscription
// that has no id either; a data document without an id never matches.
bool DcamControl::matches(const RequestDocument& doc) const {
    if (!m_active) return false;
    if (!doc.id.empty()) return doc.id == m_active->doc.id;
    return doc.kind == RequestKind::kSubscription && m_active->doc.kind == RequestKind::kSubscription && m_active->doc.id.empty();
}

// Moves the finished files out of the work folder and leaves the request active; the caller drops
// it once all have arrived. It may be called again after a failure partway.
com::HRESULT DcamControl::deliver(const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec)) return com::E_FAIL;
    if (m_active->doc.kind == RequestKind::kSubscription) {
        return MoveFileInto(workFolder() / kSubscriptionFile, target / kSubscriptionFile) ? com::S_OK : com::E_FAIL;
    }
    const RequestDocument& doc = m_active->doc;
    // A send time in the request gives the same stamp on a repeated call, so files delivered
    // before are found under the same name.
    const std::string stamp = Stamp(SendTimeValue(doc).value_or(os::toDateValue(os::clock().nowUtc())));
    std::set<int> done;
    for (const RequestProduct& wanted : doc.products) {
        const Product* product = m_catalogue.find(wanted.id);
        // A product listed twice is delivered once; without this the second round would look for a
        // file already moved. Ids missing from the catalogue are passed over.
        if (!product || !done.insert(wanted.id).second) continue;
        const fs::path source = ProductFile(workFolder(), wanted.id);
        const std::string name = doc.wantsFolderReply() ? product->name + ".grb" : stamp + "_" + product->name + ".prognosis.grb";
        if (!fs::exists(source, ec)) {
            if (fs::exists(target / name, ec)) continue;   // delivered by an earlier, interrupted call
            return com::E_FAIL;
        }
        if (!MoveFileInto(source, target / name)) return com::E_FAIL;
    }
    if (doc.wantsFolderReply() && !WriteUtf16Document(target / kSubscriptionFile, WriteSubscriptionDocument(m_catalogue))) {
        return com::E_FAIL;
    }
    return com::S_OK;
}

// Without a target folder this ends the request in whatever state it is: the caller gets the last
// state document, and the work folder is removed. With one, the finished files are delivered
// first.
com::HRESULT DcamControl::GetResponse(std::u16string& document, const std::optional<std::u16string>& targetFolder) {
    if (!m_initialised) return com::E_UNEXPECTED;
    auto doc = ParseRequestDocument(ToUtf8(document));
    if (!doc) return com::E_INVALIDARG;
    const bool ours = matches(*doc);
    if (!targetFolder) {
        if (!ours) {
            document.clear();
            return com::S_FALSE;
        }
        // Built before dropActive(), since the state document is read from m_active.
        document = Answer(m_active->doc.form, stateDocument());
        dropActive();
        return com::S_OK;
    }
    const fs::path target = ProgramPath(*targetFolder);
    if (target.empty()) return com::E_INVALIDARG;
    if (!ours) {
        // The subscription that comes with a data download: answered from the product list.
        if (doc->kind != RequestKind::kSubscription) return com::E_INVALIDARG;
        std::error_code ec;
        fs::create_directories(target, ec);
        if (!WriteUtf16Document(target / kSubscriptionFile, WriteSubscriptionDocument(m_catalogue))) return com::E_FAIL;
        // The reply is made from the caller's own document, so the active request and its files
        // stay as they are.
        doc->state = kStateComplete;
        doc->percentage = 100;
        doc->error.clear();
        document = Answer(doc->form, WriteStateDocument(*doc));
        return com::S_OK;
    }
    if (m_active->state != kStateComplete) return com::E_UNEXPECTED;
    // If a move fails, the request and the files not yet moved remain, and the caller can repeat
    // the call.
    if (const com::HRESULT hr = deliver(target); com::failed(hr)) return hr;
    document = Answer(m_active->doc.form, stateDocument());
    dropActive();
    return com::S_OK;
}

// Goes by the files stored, not by what a reply says of itself: 3 of 4 planned parts leave the
// request receiving, the fourth completes it. The caller saves the queue.
void DcamControl::updateFromStoredProducts() {
    const RequestPlan p = plan();
    const int total = static_cast<int>(p.parts.size());
    if (total > 0 && CountStoredParts(p, workFolder()) == total) {
        m_active->state = kStateComplete;
    } else {
        m_active->state = kStateReceiving;
    }
}

com::HRESULT DcamControl::ProcessReplyFiles(const std::u16string& path) {
    if (!m_initialised) return com::E_UNEXPECTED;
    if (!m_active) return com::E_UNEXPECTED;
    const fs::path file = ProgramPath(path);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !IsReplyArchiveName(file)) return com::E_INVALIDARG;
    if (m_active->doc.kind == RequestKind::kSubscription) return com::S_OK;   // answered already
    bool foreign = false;
    // The flag tells an archive refused for belonging to another request from one that could not
    // be taken in; only the latter is recorded as an error.
    const ReplyIntake in = TakeInReplyArchive(file, workFolder(), [&](const RequestDocument& s) {
        foreign = !matches(s);
        return !foreign;
    });
    if (foreign) return com::E_INVALIDARG;
    if (!in.ok) {
        m_active->error = in.error;
        // A request that already has parts stays receiving, so one bad archive does not end it.
        if (m_active->state != kStateReceiving) m_active->state = kStateFailed;
        saveQueue();
        return com::E_FAIL;
    }
    m_active->error = in.state.error;
    // A start date of -1.0 marks an unknown run, as in loadQueue(); a reply without one keeps the
    // run known before.
    if (in.state.startDate > -1.0) m_active->run = in.state.startDate;
    updateFromStoredProducts();
    // A reply that brings only an error and no product ends the request, unless the stored parts
    // already complete it.
    if (m_active->state != kStateComplete && in.products.empty() && !in.state.error.empty()) m_active->state = kStateFailed;
    saveQueue();
    return com::S_OK;
}

// Takes in the replies to the active request from the shared folder until it is complete or no
// archive is left. Needs an active data request or subscription, as the state and errors are
// written straight into it.
void DcamControl::pollReceiveFolder() {
    const fs::path folder = m_settings.receivePath.empty() ? fs::path(askFolder(kEventReceiveFolder)) : fs::path(m_settings.receivePath);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        // No reply can arrive: the request stops with the reason; ContinueRequest looks again.
        m_active->state = kStateFailed;
        m_active->error = folder.empty() ? std::string(kNoReceiveFolder) : "The receive folder '" + folder.string() + "' cannot be found.";
        m_active->notice.clear();
        saveQueue();
        return;
    }
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && IsReplyArchiveName(it->path())) candidates.push_back(it->path());
    }
    // A directory lists its files in no fixed order; sorting makes each poll take them in the same
    // one.
    std::sort(candidates.begin(), candidates.end());
    // A reply archive that cannot be read (damaged, cut short) is named in the request's error and left
    // where it is; the others are still taken in.
    std::string damaged;
    for (const fs::path& f : candidates) {
        // The archive's state is read first, so another request's reply is recognised before
        // anything is unpacked.
        auto state = ReadReplyState(f);
        if (!state) {
            // Only the first unreadable file in sorted order is named.
            if (damaged.empty()) damaged = f.filename().string();
            continue;
        }
        if (!matches(*state)) continue;   // another request's reply stays where it is
        const ReplyIntake in = TakeInReplyArchive(f, workFolder(), [&](const RequestDocument& s) { return matches(s); });
        if (!in.ok) {
            m_active->error = in.error;
            m_active->state = kStateFailed;
            m_active->notice.clear();
            saveQueue();
            return;
        }
        m_active->error = in.state.error;
        m_active->notice.clear();
        if (in.state.startDate > -1.0) m_active->run = in.state.startDate;
        updateFromStoredProducts();
        // Removed only after it has been taken in. With the setting off the archive stays and is
        // read again at the next poll while the request is open.
        if (m_settings.removeRepliesAfterDownload) fs::remove(f, ec);
        saveQueue();
        if (m_active->state == kStateComplete) return;
    }
    const std::string notice =
        damaged.empty() ? std::string() : "The reply file '" + damaged + "' in '" + folder.string() + "' cannot be read (damaged or incomplete); it was left there.";
    // Peeking polls over and over, so an unchanged notice must not rewrite the queue file each
    // time. When the damaged file has gone, the notice turns empty and clears the error it had
    // set.
    if (notice == m_active->notice) return;
    // The notice replaces the one before it, never an error of the reply itself.
    if (m_active->error.empty() || m_active->error == m_active->notice) m_active->error = notice;
    m_active->notice = notice;
    saveQueue();
}

// Tries an unfinished request again with the transport it was sent by. Files carried by hand have
// nothing to retry and wait for ProcessReplyFiles.
com::HRESULT DcamControl::ContinueRequest() {
    if (!m_initialised) return com::E_UNEXPECTED;
    if (!m_active) return com::S_FALSE;
    if (m_active->state == kStateComplete) return com::S_OK;
    if (m_active->doc.kind == RequestKind::kSubscription) {
        // A transfer still running is left alone, so repeated calls do not start a second one.
        if (m_active->protocol == 1 && !transferring()) {
            m_active->error.clear();
            m_active->state = kStateSent;
            saveQueue();
            reachForSubscription();
        }
        return com::S_OK;
    }
    if (m_active->doc.kind != RequestKind::kData) return com::S_OK;
    switch (m_active->protocol) {
        case 1:
            if (!plan().error.empty()) return com::S_OK;   // nothing a retry can change
            if (!transferring()) {
                m_active->error.clear();
                m_active->state = kStateSent;
                saveQueue();
                startTransfer();
            }
            return com::S_OK;
        case 4:
            // Without this a request stopped for want of a folder would stay failed when no reply
            // is there yet, and PeekResponse polls only sent or receiving requests.
            if (m_active->state == kStateFailed) m_active->state = kStateSent;
            m_active->error.clear();
            m_active->notice.clear();
            pollReceiveFolder();
            return com::S_OK;
        default:
            return com::S_OK;
    }
}

com::HRESULT DcamControl::Advise(IDCAMControlEvents* sink, std::uint32_t& cookie) {
    if (!sink) return com::E_POINTER;
    // Cookies count up and are not handed out again after Unadvise, so raise() cannot take a new
    // sink for one just removed.
    cookie = m_nextCookie++;
    m_sinks[cookie] = sink;
    return com::S_OK;
}

com::HRESULT DcamControl::Unadvise(std::uint32_t cookie) {
    return m_sinks.erase(cookie) ? com::S_OK : com::E_INVALIDARG;
}

// The order matters: the transfer stops before its folder is deleted, the folder is deleted while
// m_active still names it, and saveQueue() then finds no request and removes the queue file.
void DcamControl::dropActive() {
    if (m_transfer) m_transfer->abort();
    if (m_active) {
        std::error_code ec;
        fs::remove_all(workFolder(), ec);
    }
    m_active.reset();
    saveQueue();
}

// Does nothing before Init has finished. A failed write is not reported: the request goes on in
// memory, and only a restart would miss the latest state.
void DcamControl::saveQueue() {
    if (!m_initialised) return;
    std::error_code ec;
    if (!m_active) {
        fs::remove(m_folder / kQueueFile, ec);
        return;
    }
    XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("DcamQueue"));
    xmlDocSetRootElement(doc.get(), root);
    // The request is itself XML and is stored as text. xmlNewTextChild escapes its markup, so
    // loadQueue() gets the same characters back.
    xmlNode* r = xmlNewTextChild(root, nullptr, reinterpret_cast<const xmlChar*>("Request"),
                                 reinterpret_cast<const xmlChar*>(m_active->text.c_str()));
    SetAttr(r, "key", m_active->key);
    SetAttr(r, "protocol", std::to_string(m_active->protocol));
    SetAttr(r, "state", std::to_string(m_active->state));
    SetAttr(r, "error", m_active->error);
    SetAttr(r, "run", FormatNumber(m_active->run));
    // The original request may carry a proxy-free text only; nothing secret is stored here.
    (void)WriteFileAtomically(m_folder / kQueueFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + DumpNode(doc.get(), root) + "\n");
}

// A queue file that is missing or does not hold together leaves the control without a request, and
// Init still succeeds.
void DcamControl::loadQueue() {
    auto text = ReadWholeFile(m_folder / kQueueFile, kMaxDocumentBytes);
    if (!text) return;
    auto doc = ParseXml(*text);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    const xmlNode* r = FirstChildElement(root, "Request");
    if (!NameIs(root, "DcamQueue") || !r) return;
    Active a;
    xmlChar* content = xmlNodeGetContent(r);
    if (content) {
        a.text = reinterpret_cast<const char*>(content);
        xmlFree(content);
    }
    auto parsed = ParseRequestDocument(a.text);
    const auto key = Attr(r, "key");
    // The key names a folder that dropActive() deletes with all it contains, so only a braced GUID
    // is taken. It must also equal the request's own id where there is one, because replies are
    // matched by that id.
    if (!parsed || !key || !IsBracedGuid(*key) || (!parsed->id.empty() && parsed->id != *key)) return;
    a.doc = std::move(*parsed);
    a.key = *key;
    a.protocol = IntAttr(r, "protocol").value_or(1);
    a.state = IntAttr(r, "state").value_or(kStateSent);
    // Relies on the state values running from kStateQueued to kStateFailed without others outside;
    // a number beyond them is treated as sent.
    if (a.state < kStateQueued || a.state > kStateFailed) a.state = kStateSent;
    a.error = Attr(r, "error").value_or("");
    a.run = DoubleAttr(r, "run").value_or(-1.0);
    m_active = std::move(a);
    // A data request marked complete whose product files are gone (removed by hand) is fetched again.
    if (m_active->state == kStateComplete && m_active->doc.kind == RequestKind::kData) {
        const RequestPlan p = plan();
        std::error_code ec;
        for (const PlannedPart& part : p.parts) {
            if (!fs::exists(ProductFile(workFolder(), part.productId), ec)) {
                // One missing product file is enough. Back in the sent state, an HTTP request is
                // started again by Init if automatic transfer is on.
                m_active->state = kStateSent;
                break;
            }
        }
    }
}

}  // namespace orveld::dcam
