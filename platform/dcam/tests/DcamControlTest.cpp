// The control through its interface, as the weather download drives it: subscription, shared folder, files
// carried by hand, reply archives, the queue across a restart, events.
#include "platform/dcam/DcamControl.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamReplyArchive.h"
#include "platform/dcam/IDCAMControl.h"
#include "platform/dcam/tests/DcamTestSupport.h"
#include "testing/TestData.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace orveld::dcam {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::kRequestId;

// A real GRIB file that stands for every product in the replies, so stored files can be compared
// with it byte by byte.
fs::path SmallGrib() { return orveld::testing::testDataFolder() / "grib" / "regular_latlon_surface.grib2"; }

// Reads up to 1 GiB. A file that cannot be read yields a marker text, so a comparison with known
// content fails with a readable message instead of throwing.
std::string Bytes(const fs::path& p) { return ReadWholeFile(p, 1u << 30).value_or("<unreadable>"); }

// Gives each test its own temporary tree, with the control's working folder at Weather/DCAM below
// it. Controls made in one test share that folder, and this is how a restart is played: the first
// control goes out of scope and a second one finds its files. The sink is a member, so it outlives
// the controls, which are locals of the test bodies and hold it without owning it.
class DcamControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An assertion here keeps the test body from running, so no test works on an empty root
        // path.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        m_folder = m_root / "Weather" / "DCAM";
    }
    // Builds a control in the order the program needs: Init, then Advise, then the configuration,
    // so the sink is connected before a request can raise events. The cookie is dropped, because
    // these tests leave the sink connected until the control goes away.
    com::ComPtr<IDCAMControl> make(const std::vector<std::pair<std::string, std::string>>& config = {}) {
        auto c = CreateDCAMControl();
        EXPECT_EQ(c->Init(u"{SYSTEM}", ToUtf16(m_folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
        std::uint32_t cookie = 0;
        EXPECT_EQ(c->Advise(&m_sink, cookie), com::S_OK);
        // An empty list leaves the stored configuration alone. The restart tests call make() this
        // way to see what the control reads back from its folder.
        if (!config.empty()) {
            EXPECT_EQ(c->SetConfiguration(ToUtf16(test::Configuration(config))), com::S_OK);
        }
        return c;
    }
    // Expects a state to be at hand; once a request has been fetched or dropped PeekResponse gives
    // S_FALSE, and such tests call it directly. A text that cannot be parsed comes back as an
    // empty document, so the checks that follow fail instead of crashing.
    RequestDocument peek(IDCAMControl& c) {
        std::u16string text;
        EXPECT_EQ(c.PeekResponse(text), com::S_OK);
        auto doc = ParseRequestDocument(Answer(text));
        EXPECT_TRUE(doc) << Answer(text);
        return doc.value_or(RequestDocument{});
    }
    // Makes the reply out of the request itself, so the archive's state carries the same id and
    // product list and the control can match it. A test gets a reply to another request by passing
    // a text with another id. The archive is written to the root folder, outside the folders the
    // control watches.
    fs::path replyArchive(const std::string& name, const std::string& requestText, std::vector<int> products) {
        auto state = ParseRequestDocument(requestText);
        EXPECT_TRUE(state);
        state->state = kStateComplete;
        state->percentage = 100;
        // A value the request does not supply; the shared-folder test looks for it to prove that
        // the start date is taken from the reply.
        state->startDate = 46006.5;
        std::vector<std::pair<int, fs::path>> files;
        for (int p : products) files.emplace_back(p, SmallGrib());
        const fs::path out = m_root / name;
        EXPECT_TRUE(WriteReplyArchive(out, *state, files));
        return out;
    }

    QTemporaryDir m_dir;
    fs::path m_root;
    fs::path m_folder;
    test::RecordingSink m_sink;
};

// Init gives the control its working folder, so a call that needs a request or a configuration
// must answer E_UNEXPECTED until then.
TEST_F(DcamControlTest, CallsBeforeInitAreRefused) {
    auto c = CreateDCAMControl();
    std::u16string text;
    EXPECT_EQ(c->PeekResponse(text), com::E_UNEXPECTED);
    EXPECT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::E_UNEXPECTED);
    EXPECT_EQ(c->GetConfiguration(text), com::E_UNEXPECTED);
}

TEST_F(DcamControlTest, ConfigurationIsKeptPrivatelyAndSurvivesARestart) {
    {
        auto c = make();
        std::u16string text;
        ASSERT_EQ(c->GetConfiguration(text), com::S_OK);
        EXPECT_EQ(Answer(text), DefaultConfigurationDocument());
        // A refused document must not stand in the way of the valid one set next.
        EXPECT_EQ(c->SetConfiguration(u"<not a configuration/>"), com::E_INVALIDARG);
        ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"ProtocolType", "5"}, {"HTTPProxyPassword", "s3cret"}}))), com::S_OK);
    }
    struct stat st {};
    ASSERT_EQ(::stat((m_folder / "ControlConfiguration.xml").c_str(), &st), 0);
    // The document may hold a proxy password, so only the owner may read and write the file: 0600
    // exactly, with no bits for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No configuration is passed this time, so protocol type 5 can only come from the file the
    // first control wrote.
    auto c = make();
    std::u16string text;
    ASSERT_EQ(c->GetConfiguration(text), com::S_OK);
    auto settings = ParseConfigurationDocument(Answer(text));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->protocolType, 5);
}

// The answers come in the request's form: the newer behind a byte-order mark, the older bare, as the
// program reads each (an older answer behind a mark was unreadable to it).
TEST_F(DcamControlTest, SubscriptionIsAnsweredFromTheProductList) {
    // Pairs each request form with the reader for its answer: one for a text behind the mark, one
    // for a bare text.
    struct Case {
        std::string request;
        std::string (*answer)(const std::u16string&);
    } const cases[] = {{test::NewerSubscriptionRequest(), test::Answer}, {test::OlderSubscriptionRequest(), test::BareAnswer}};
    for (const Case& k : cases) {
        const std::string& request = k.request;
        // Labels a failure with 40 characters from offset 60 of the request. substr throws if a
        // request is shorter than 60 characters, so the test documents must stay longer than that.
        SCOPED_TRACE(request.substr(60, 40));
        auto c = make({{"ProtocolType", "5"}});
        ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
        std::u16string peeked;
        ASSERT_EQ(c->PeekResponse(peeked), com::S_OK);
        // The product list needs no reply file, so the first poll after sending already shows the
        // request complete.
        const auto state = ParseRequestDocument(k.answer(peeked));
        ASSERT_TRUE(state) << k.answer(peeked);
        EXPECT_EQ(state->percentage, 100);
        EXPECT_EQ(state->state, kStateComplete);
        const fs::path target = m_root / "Weather" / "Subscription";
        // The same string carries the request in and the final state out, so it is filled anew for
        // each case.
        std::u16string doc = ToUtf16(request);
        ASSERT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::S_OK);
        auto final = ParseRequestDocument(k.answer(doc));
        ASSERT_TRUE(final);
        EXPECT_EQ(final->percentage, 100);
        const std::string file = Bytes(target / "Subscription.xml");
        ASSERT_GE(file.size(), 2u);
        // FF FE is the byte-order mark of little-endian UTF-16. The file on disk has it for both
        // request forms, although the older answer itself is bare.
        EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");   // the program's own UTF-16 files
        std::u16string text;
        EXPECT_EQ(c->PeekResponse(text), com::S_FALSE);   // fetched: nothing left in hand
        // Removed so that the second case cannot pass on the file the first one left behind.
        fs::remove_all(target);
    }
}

// GetResponse is called with no SendRequest before it. The product list must then be written from
// the document passed in, under the default configuration.
TEST_F(DcamControlTest, SubscriptionWithADataDownloadIsAnsweredWithoutARequestInHand) {
    auto c = make();
    std::u16string doc = ToUtf16(test::OlderSubscriptionRequest());
    const fs::path target = m_root / "Weather" / "Subscription";
    ASSERT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::S_OK);
    EXPECT_TRUE(fs::exists(target / "Subscription.xml"));
}

TEST_F(DcamControlTest, SharedFolderCarriesTheRequestAndTheReply) {
    const fs::path send = m_root / "outbox", receive = m_root / "inbox";
    // Only the receive folder is made here; the send folder is left for the control to create when
    // it writes the request.
    fs::create_directories(receive);
    auto c = make({{"ProtocolType", "4"}, {"SendPath", send.string()}, {"ReceivePath", receive.string()}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    const fs::path requestFile = send / (std::string(kRequestId) + ".xml");
    ASSERT_TRUE(fs::exists(requestFile));
    // Read back through the parser, so the test depends on the content and not on the layout of
    // the file.
    auto sent = ParseRequestDocument(Bytes(requestFile));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->id, kRequestId);
    RequestDocument state = peek(*c);
    EXPECT_EQ(state.state, kStateSent);
    EXPECT_EQ(state.percentage, 0);

    // A reply of another request lies there too and stays.
    const std::string otherId = "{11111111-2222-3333-4444-555555555555}";
    // Each archive is finished in the root folder and then renamed into the inbox, so a poll
    // cannot meet one that is half written.
    fs::rename(replyArchive("other.jwp", test::NewerRequest(otherId), {1}), receive / "other.jwp");
    fs::rename(replyArchive("reply.jwp", test::NewerRequest(), {1}), receive / "reply.jwp");
    // There is no separate step for collecting replies: the poll itself looks through the receive
    // folder and takes in the one with the matching id.
    state = peek(*c);
    EXPECT_EQ(state.state, kStateComplete);
    EXPECT_EQ(state.percentage, 100);
    EXPECT_DOUBLE_EQ(state.startDate, 46006.5);
    EXPECT_FALSE(fs::exists(receive / "reply.jwp"));   // FldRmAftDwnld by default
    EXPECT_TRUE(fs::exists(receive / "other.jwp"));

    const fs::path target = m_root / "Weather" / "WeatherGeoDBs" / kRequestId;
    std::u16string doc = ToUtf16(test::NewerRequest());
    ASSERT_EQ(c->GetResponse(doc, ToUtf16(target.string())), com::S_OK);
    // The archive's entry is called product-1.grb; in the target folder the file bears the
    // product's name instead.
    EXPECT_EQ(Bytes(target / "GFS.grb"), Bytes(SmallGrib()));
    EXPECT_TRUE(fs::exists(target / "Subscription.xml"));
    // Fetching the reply ends the request, so its work folder has to go as well.
    EXPECT_FALSE(fs::exists(m_folder / "Work" / kRequestId));
}

// What the shared folder cannot deliver is said at the first poll: a missing receive folder fails the
// request (Continue looks again); an unreadable reply archive is named and left there while the request
// waits, and a good reply beside it is still taken in.
TEST_F(DcamControlTest, SharedFolderTellsAMissingFolderAndADamagedReplyAtOnce) {
    // Neither folder exists at first. Sending still works, so the failure that follows comes from
    // the receive side alone.
    const fs::path send = m_root / "outbox", receive = m_root / "inbox";
    auto c = make({{"ProtocolType", "4"}, {"SendPath", send.string()}, {"ReceivePath", receive.string()}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    RequestDocument state = peek(*c);
    EXPECT_EQ(state.state, kStateFailed);
    EXPECT_EQ(state.error, "The receive folder '" + receive.string() + "' cannot be found.");

    fs::create_directories(receive);
    // With the folder in place, ContinueRequest must take the request out of the failed state and
    // clear the error, without a second SendRequest.
    ASSERT_EQ(c->ContinueRequest(), com::S_OK);
    state = peek(*c);
    EXPECT_EQ(state.state, kStateSent);
    EXPECT_EQ(state.error, "");

    // Half an archive (a copy cut short).
    const std::string whole = Bytes(replyArchive("reply.jwp", test::NewerRequest(), {1}));
    // A zip keeps its directory at the end, so the first half of the bytes has lost it and cannot
    // be opened. The whole archive stays in the root folder until it is needed below.
    ASSERT_TRUE(WriteFileAtomically(receive / "a-cut.jwp", whole.substr(0, whole.size() / 2)));
    state = peek(*c);
    // The damaged file may belong to any request, so it changes the error text but not the state:
    // the request goes on waiting.
    EXPECT_EQ(state.state, kStateSent);
    EXPECT_EQ(state.error, "The reply file 'a-cut.jwp' in '" + receive.string() + "' cannot be read (damaged or incomplete); it was left there.");
    EXPECT_TRUE(fs::exists(receive / "a-cut.jwp"));
    EXPECT_EQ(peek(*c).error, state.error);   // the same on every poll while it lies there

    // The good reply beside it completes the request; the damaged one stays.
    fs::rename(m_root / "reply.jwp", receive / "reply.jwp");
    // One poll must get past the damaged archive and still reach the good one.
    state = peek(*c);
    EXPECT_EQ(state.state, kStateComplete);
    EXPECT_EQ(state.percentage, 100);
    EXPECT_TRUE(fs::exists(receive / "a-cut.jwp"));
    EXPECT_FALSE(fs::exists(receive / "reply.jwp"));
}

TEST_F(DcamControlTest, ByHandSavesTheRequestFileAndTakesReplyFiles) {
    const fs::path requests = m_root / "requests";
    fs::create_directories(requests);
    // Set before sending, because the control asks for the path from inside SendRequest.
    m_sink.requestFolder = requests.string();
    auto c = make({{"ProtocolType", "5"}});
    const std::string request = test::NewerRequest(kRequestId, "grib");
    ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    // The order matters: the first event asks where the file goes, the second tells where it went.
    // The proposal is a bare file name, and the path reported afterwards lies in the folder the
    // sink chose.
    ASSERT_EQ(m_sink.events.size(), 2u);
    EXPECT_EQ(m_sink.events[0].id, kEventRequestFilePath);
    EXPECT_EQ(m_sink.events[0].texts.at(0), "WeatherRequest-0F8A2C4E.xml");
    EXPECT_EQ(m_sink.events[1].id, kEventRequestFileSaved);
    const fs::path saved = requests / "WeatherRequest-0F8A2C4E.xml";
    EXPECT_EQ(m_sink.events[1].texts.at(0), saved.string());
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_TRUE(ParseRequestDocument(Bytes(saved)));
    EXPECT_EQ(peek(*c).state, kStateSent);

    // Files that are not replies to this request are refused and change nothing.
    EXPECT_EQ(c->ProcessReplyFiles(ToUtf16((m_root / "missing.jwp").string())), com::E_INVALIDARG);
    const fs::path other = replyArchive("other.dat", test::NewerRequest("{11111111-2222-3333-4444-555555555555}", "grib"), {1});
    EXPECT_EQ(c->ProcessReplyFiles(ToUtf16(other.string())), com::E_INVALIDARG);
    const fs::path junk = m_root / "junk.jwp";
    ASSERT_TRUE(WriteFileAtomically(junk, "PK not really"));
    EXPECT_EQ(c->ProcessReplyFiles(ToUtf16(junk.string())), com::E_FAIL);
    // The failed attempt leaves its message in the state, where the next poll shows it.
    EXPECT_FALSE(peek(*c).error.empty());

    const fs::path reply = replyArchive("reply.dat", request, {1});
    // A good reply after three refused ones must still complete the request and clear that
    // message.
    ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(reply.string())), com::S_OK);
    const RequestDocument state = peek(*c);
    EXPECT_EQ(state.percentage, 100);
    EXPECT_TRUE(state.error.empty());

    // Below version 500 the reply is one file in the weather folder, stamped with the send time.
    const fs::path weather = m_root / "Weather";
    std::u16string doc = ToUtf16(request);
    ASSERT_EQ(c->GetResponse(doc, ToUtf16(weather.string())), com::S_OK);
    // With "grib" as the version the target is the weather folder itself, so the send time in the
    // name keeps replies apart.
    EXPECT_EQ(Bytes(weather / "2026-12-15_20-00-05_GFS.prognosis.grb"), Bytes(SmallGrib()));
}

TEST_F(DcamControlTest, ReplyArchivesWithUnsafeOrBrokenEntriesAreRefused) {
    auto c = make({{"ProtocolType", "5"}});
    const std::string request = test::NewerRequest(kRequestId, "grib");
    ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    // A product file that is not GRIB.
    const fs::path notGrib = m_root / "html.grb";
    // An HTML error page under a .grb name, as a web server might return it. WriteReplyArchive
    // adds files without looking at them, so the check has to catch this on intake.
    ASSERT_TRUE(WriteFileAtomically(notGrib, "<html>error</html>"));
    auto state = ParseRequestDocument(request);
    const fs::path bad = m_root / "bad.jwp";
    // The entry uses id 1, which the request lists. An unlisted id would be skipped without an
    // error and the content check would not be reached.
    ASSERT_TRUE(WriteReplyArchive(bad, *state, {{1, notGrib}}));
    EXPECT_EQ(c->ProcessReplyFiles(ToUtf16(bad.string())), com::E_FAIL);
    EXPECT_NE(peek(*c).percentage, 100);
    // The file must not appear under its final name, since a product file there counts as
    // received.
    EXPECT_FALSE(fs::exists(m_folder / "Work" / kRequestId / "product-1.grb"));
}

// Runs each case against the same working folder, so a later SendRequest has to succeed whatever
// the earlier case left there.
TEST_F(DcamControlTest, RequestsTheCentreCannotServeEndInTheFailedState) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> config;
        std::string request;
        // The start of the expected message; the rest may vary.
        std::string error;
        int percentage;
    };
    // Product 10 with object 13 is the cyclone product; standing alone it leaves the request with
    // nothing to deliver.
    const std::string cyclone =
        "<Product Period=\"3\" TimeStep=\"1\" id=\"10\">\r\n<Coverage East=\"180.0\" North=\"80.0\" South=\"-80.0\" West=\"-180.0\"/>\r\n"
        "<Object id=\"13\"/>\r\n</Product>\r\n";
    const Case cases[] = {
        {"cyclone data", {{"ProtocolType", "5"}}, test::NewerRequest(kRequestId, "cm93v3", cyclone), "Cyclone data is not offered by this data centre.", 0},
        {"mail transport", {{"ProtocolType", "2"}}, test::NewerRequest(), "E-mail transports are not available", 0},
        {"MAPI transport", {{"ProtocolType", "3"}}, test::NewerRequest(), "E-mail transports are not available", 0},
        {"unknown product", {{"ProtocolType", "5"}},
         test::NewerRequest(kRequestId, "cm93v3", "<Product Period=\"1\" TimeStep=\"6\" id=\"33\"><Coverage East=\"1\" North=\"2\" South=\"1\" West=\"0\"/><Object id=\"1\"/></Product>"),
         "Product 33 is not offered", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = make(k.config);
        // Sending succeeds even for a request that cannot be served. The refusal is found in the
        // polled state, so a caller that checks only this result would miss it.
        ASSERT_EQ(c->SendRequest(ToUtf16(k.request)), com::S_OK);
        const RequestDocument state = peek(*c);
        EXPECT_EQ(state.state, kStateFailed);
        // rfind with position 0 can match only at the start, so this is a prefix test; on failure
        // the full message is printed.
        EXPECT_EQ(state.error.rfind(k.error, 0), 0u) << state.error;
        EXPECT_EQ(state.percentage, k.percentage);
    }
}

// Mixes a forecast that can be served with the cyclone product that cannot. The reply holds
// product 1 alone and the request must still reach 100 percent.
TEST_F(DcamControlTest, CycloneBesideAForecastCompletesWithTheNotice) {
    auto c = make({{"ProtocolType", "5"}});
    const std::string products =
        "<Product Period=\"1\" TimeStep=\"6\" id=\"1\"><Coverage East=\"10\" North=\"60\" South=\"40\" West=\"-20\"/><Object id=\"1\"/></Product>"
        "<Product Period=\"3\" TimeStep=\"1\" id=\"10\"><Coverage East=\"180\" North=\"80\" South=\"-80\" West=\"-180\"/><Object id=\"13\"/></Product>";
    const std::string request = test::NewerRequest(kRequestId, "cm93v3", products);
    ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(replyArchive("r.jwp", request, {1}).string())), com::S_OK);
    const RequestDocument state = peek(*c);
    EXPECT_EQ(state.percentage, 100);
    // The error text is filled although the request is complete, so a non-empty error alone does
    // not mean failure; state and percentage decide.
    EXPECT_EQ(state.error, kCycloneNotOffered);
}

TEST_F(DcamControlTest, TheRequestInHandSurvivesARestartAndCanBeDropped) {
    const std::string request = test::NewerRequest(kRequestId, "grib");
    {
        // The inner scope releases the control before the next one is made, so the request can
        // only pass from one to the other through the folder.
        auto c = make({{"ProtocolType", "5"}});
        ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
    }
    auto c = make();
    RequestDocument state = peek(*c);
    EXPECT_EQ(state.id, kRequestId);
    EXPECT_EQ(state.state, kStateSent);
    // The restored request must be fully usable, so a reply is taken in after the restart and not
    // just a state read.
    ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(replyArchive("r.jwp", request, {1}).string())), com::S_OK);
    EXPECT_EQ(peek(*c).percentage, 100);
    // Without a target folder the request is dropped.
    std::u16string doc = ToUtf16(request);
    // Dropping has to clear both traces on disk, the queue file and the request's work folder;
    // otherwise the next start would bring the request back.
    ASSERT_EQ(c->GetResponse(doc, std::nullopt), com::S_OK);
    std::u16string text;
    EXPECT_EQ(c->PeekResponse(text), com::S_FALSE);
    EXPECT_FALSE(fs::exists(m_folder / "Queue.xml"));
    EXPECT_FALSE(fs::exists(m_folder / "Work" / kRequestId));
}

TEST_F(DcamControlTest, ACompleteRequestWhoseFilesWentMissingIsNotReportedComplete) {
    const std::string request = test::NewerRequest(kRequestId, "grib");
    {
        auto c = make({{"ProtocolType", "5"}});
        ASSERT_EQ(c->SendRequest(ToUtf16(request)), com::S_OK);
        ASSERT_EQ(c->ProcessReplyFiles(ToUtf16(replyArchive("r.jwp", request, {1}).string())), com::S_OK);
        ASSERT_EQ(peek(*c).percentage, 100);
    }
    // Takes away the stored product while no control is running, so the saved state says complete
    // and the disk says otherwise.
    ASSERT_TRUE(fs::remove(m_folder / "Work" / kRequestId / "product-1.grb"));
    auto c = make();
    const RequestDocument state = peek(*c);
    // The disk wins: the request goes back to waiting at 0 percent, and a new reply could still
    // complete it.
    EXPECT_EQ(state.state, kStateSent);
    EXPECT_EQ(state.percentage, 0);
    std::u16string doc = ToUtf16(request);
    // Failure codes of HRESULT are negative, so the test accepts any of them without fixing which
    // one.
    EXPECT_LT(c->GetResponse(doc, ToUtf16((m_root / "Weather").string())), 0);
}

TEST_F(DcamControlTest, GetResponseBeforeTheReplyIsCompleteMovesNothing) {
    auto c = make({{"ProtocolType", "5"}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    std::u16string doc = ToUtf16(test::NewerRequest());
    // An early fetch must fail and leave the request in hand, as the poll after it confirms.
    EXPECT_LT(c->GetResponse(doc, ToUtf16((m_root / "t").string())), 0);
    EXPECT_EQ(peek(*c).state, kStateSent);
    std::u16string other = ToUtf16(test::NewerRequest("{11111111-2222-3333-4444-555555555555}"));
    // A drop that names another id gives S_FALSE, which is a success code meaning nothing was
    // done, and the request in hand stays.
    EXPECT_EQ(c->GetResponse(other, std::nullopt), com::S_FALSE);
    EXPECT_EQ(peek(*c).id, kRequestId);
}

TEST_F(DcamControlTest, EventsReachOnlyAdvisedSinks) {
    // Set up without make(), because the test needs the cookie that make() throws away.
    auto c = CreateDCAMControl();
    ASSERT_EQ(c->Init(u"{SYSTEM}", ToUtf16(m_folder.string()), u"Orveld", u"4.7.0.11"), com::S_OK);
    std::uint32_t cookie = 0;
    // The null sink is refused and must not use up the connection: the proper Advise follows at
    // once.
    EXPECT_EQ(c->Advise(nullptr, cookie), com::E_POINTER);
    ASSERT_EQ(c->Advise(&m_sink, cookie), com::S_OK);
    ASSERT_EQ(c->Unadvise(cookie), com::S_OK);
    // The cookie is good for one Unadvise; using it again is an error.
    EXPECT_EQ(c->Unadvise(cookie), com::E_INVALIDARG);
    ASSERT_EQ(c->SetConfiguration(ToUtf16(test::Configuration({{"ProtocolType", "5"}}))), com::S_OK);
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    // The request was sent after the sink was disconnected, so not even the question for a file
    // path may reach it.
    EXPECT_TRUE(m_sink.events.empty());
    // Without an answer the request file goes to the control's own Requests folder.
    EXPECT_TRUE(fs::exists(m_folder / "Requests" / "WeatherRequest-0F8A2C4E.xml"));
}

TEST_F(DcamControlTest, SharedFolderAsksForFoldersTheConfigurationLeavesOpen) {
    // The answers the sink gives when it is asked; the configuration below names no paths, so
    // these are the only source for the two folders.
    m_sink.sendFolder = (m_root / "Weather" / "Send").string();
    m_sink.receiveFolder = (m_root / "Weather" / "Received").string();
    auto c = make({{"ProtocolType", "4"}});
    ASSERT_EQ(c->SendRequest(ToUtf16(test::NewerRequest())), com::S_OK);
    EXPECT_TRUE(fs::exists(fs::path(m_sink.sendFolder) / (std::string(kRequestId) + ".xml")));
    // Made before the first poll, since a missing receive folder would put the request into the
    // failed state.
    fs::create_directories(m_sink.receiveFolder);
    fs::rename(replyArchive("reply.jwp", test::NewerRequest(), {1}), fs::path(m_sink.receiveFolder) / "reply.jwp");
    EXPECT_EQ(peek(*c).percentage, 100);
}

}  // namespace
}  // namespace orveld::dcam
