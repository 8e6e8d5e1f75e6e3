// The download manager against the scripted control: start and stop, events, the request cycle, the
// descriptions of received data and the store's deletions.
#include "chartprogram/weatherdownload/WeatherDLManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"
#include "platform/dcam/FakeDCAMControl.h"
#include "platform/os/Registry.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace orveld {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using dcam::FakeDCAMControl;

// Drives a WeatherDLManager whose factory hands out one scripted FakeDCAMControl. A test loads the
// fake with result codes, state documents and reply files, calls the manager, then checks the
// return values, the arguments the fake recorded and the files under a temporary Weather folder.
// The fixture puts the registry value, the control's configuration and the subscription file in
// place first, because Init reads them. Where the form of the documents matters, an EngineVersion
// is created before the manager starts. The weather clock is pinned to the fixture's time, so age
// limits can be tested to the second.
constexpr std::int64_t kNow = 1242570605;   // 2009-05-17 14:30:05 UTC

// The adjacent literals join into one document. The values 5 and 12 are the ones the Init test
// expects back in Config, so they must change together.
const char* kConfigB = "<Saved_Configuration><field ID=\"ProtocolType\" caption=\"c\" value=\"5\"/>"
                       "<group ID=\"HTTPGroup\" caption=\"c\" filter=\"f\"><field ID=\"HttpTimeout\" caption=\"c\" value=\"12\"/>"
                       "<group ID=\"HTTPProxy\" caption=\"c\" filter=\"f\"><field ID=\"HTTPProxyServer\" caption=\"c\" value=\"\"/>"
                       "<group ID=\"HTTPProxyCredentials\" caption=\"c\" filter=\"f\"><field ID=\"HTTPProxyPassword\" caption=\"c\" value=\"\"/>"
                       "</group></group></group></Saved_Configuration>";

// Three products that each offer objects 3 and 1. A request for objects 3, 1 and 99 therefore
// matches two per product, which is what the object counts further down rely on.
std::string subscriptionDocument()
{
    std::string products;
    // Each pair deduces to int and const char pointer, so names of different length still share
    // one type and can stand in the same initializer list.
    for (auto [id, name] : {std::pair{1, "GFS"}, std::pair{2, "WAVE"}, std::pair{3, "C"}}) {
        products += "<Product Description='d" + std::to_string(id) + "' Name='" + name + "' Scheduled='1' Valid='50000' id='" + std::to_string(id) +
                    "'><Coverage Area='400' Name='c'/><Object Description='w' HeaderWeight='1' Name='Wind' Weight='2' id='3'/>"
                    "<Object Description='p' HeaderWeight='1' Name='Pressure' Weight='2' id='1'/><TimeStep Value='6'/><Period Value='1'/></Product>";
    }
    return "<Saved_Weather_Download_Subscription><Weather_Subscription>" + products + "</Weather_Subscription></Saved_Weather_Download_Subscription>";
}

// Managers are locals of the tests and so are destroyed before these members. That order matters,
// because the factory passed to a manager captures the fixture and reads its control.
class WeatherDLManagerTest : public ::testing::Test {
protected:
    // Must stay repeatable: the Init failure test calls it again for each case to undo the
    // previous one. Creating folders that exist is harmless, and the registry value, the control
    // and the subscription file are simply replaced.
    void SetUp() override
    {
        // Reads the member at each call instead of copying its value, so a test that changes the
        // time would be followed at once.
        SetWeatherClockForTesting([this] { return now; });
        ASSERT_TRUE(os::Registry::machine().writeString(kEnumKey, "SystemID", "{11111111-2222-3333-4444-555555555555}"));
        fake = com::makeComObject<FakeDCAMControl>();
        fake->configuration = u"" + TextToUtf16(kConfigB);
        fs::create_directories(weather() / "DCAM");
        fs::create_directories(weather() / "Subscription");
        // Has to be on disk before Init runs, since the Init test expects the subscription to be
        // loaded straight afterwards.
        ASSERT_TRUE(SaveUnicodeTextFile(weather() / "Subscription" / "Subscription.xml", subscriptionDocument()));
    }
    // The clock function captures this fixture; left in place it would point to a destroyed object
    // when the next test asks for the time.
    void TearDown() override { SetWeatherClockForTesting(nullptr); }

    fs::path weather() const { return home.path() / "Weather"; }
    // Calling it twice in a test gives two managers on the same control, which is how a restart is
    // played. The fake's recorded calls then run on across both.
    std::unique_ptr<WeatherDLManager> started()
    {
        auto m = std::make_unique<WeatherDLManager>([this] { return com::ComPtr<dcam::IDCAMControl>(fake); });
        m->SoftwareName = "Orveld";
        m->SoftwareVersion = "4.7.0.11";
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(m->Init(), 0) << m->LastError;
        return m;
    }
    // A state document of the data request in progress.
    static std::u16string state(const WeatherRequest& r, int percentage, const std::string& id = "")
    {
        // Works on a copy, so the request held by the manager keeps its own percentage and id. A
        // non-empty id makes a state that belongs to some other request.
        WeatherRequest s = r;
        s.Percentage = percentage;
        if (!id.empty()) s.Id = id;
        std::string text;
        EXPECT_TRUE(s.ToXml(text));
        return TextToUtf16(text);
    }
    // The list may repeat a product: {1, 1} gives two entries with the same id, which the test of
    // the newest files uses. The id of the request itself is left unset for RequestData to fill
    // in.
    static WeatherRequest twoParameterRequest(std::initializer_list<int> products = {1})
    {
        WeatherRequest r;
        for (int id : products) {
            WeatherRequestProduct p;
            p.Id = id;
            p.Period = 1;
            p.TimeStep = 6;
            p.North = 60;
            p.South = 40;
            p.West = -10;
            p.East = 10;
            p.ObjectIds = {3, 1, 99};
            r.Products.push_back(p);
        }
        return r;
    }

    std::int64_t now = kNow;
    testing::TempProgramFolder home;
    com::ComPtr<FakeDCAMControl> fake;
};

TEST_F(WeatherDLManagerTest, InitNamesTheSoftwareAndTakesTheControlsConfiguration)
{
    // Declared before the manager so that it is destroyed after it, and the chosen version holds
    // for the manager's whole life.
    EngineVersion v(405);
    auto m = started();
    EXPECT_TRUE(m->Initialized);
    // Fatal on purpose: the next lines index into the list. Position 1 is the control's working
    // folder, 2 the software name and 3 its version.
    ASSERT_EQ(fake->initArguments.size(), 4u);
    EXPECT_EQ(fake->initArguments[2], u"Orveld");
    EXPECT_EQ(fake->initArguments[3], u"4.7.0.11");
    EXPECT_EQ(Utf16ToText(fake->initArguments[1]), (weather() / "DCAM").string());
    EXPECT_TRUE(m->Config.Loaded);
    EXPECT_EQ(m->Config.ProtocolType, 5);
    EXPECT_EQ(m->Config.Timeout, 12);
    EXPECT_FALSE(fs::exists(weather() / "DCAM" / "configuration.xml"));   // not written here
    EXPECT_TRUE(m->Subscription.loaded);
    // Comparing the number of recorded calls shows that the second Init returns 0 without reaching
    // the control at all.
    const std::size_t calls = fake->calls.size();
    EXPECT_EQ(m->Init(), 0);   // a second Init changes nothing
    EXPECT_EQ(fake->calls.size(), calls);
    m->Shutdown();
    EXPECT_FALSE(m->Initialized);
    EXPECT_FALSE(fake->Advised());
    m->Shutdown();   // twice: nothing
}

// Each case breaks one thing Init depends on and expects the matching text in LastError. Whichever
// step fails, the manager must end without a control and without an event connection.
TEST_F(WeatherDLManagerTest, InitFailuresLeaveEveryOperationNotReady)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* error;
    } cases[] = {
        {"no system id", [] { os::Registry::machine().writeString(kEnumKey, "SystemID", ""); }, "C-Map System ID could not be located!"},
        {"control refuses Init", [this] { fake->initResult = static_cast<com::HRESULT>(0x80070006u); }, "Unidentified error (HR=0x80070006)"},
        {"configuration unreadable", [this] { fake->configuration = u"<nonsense/>"; }, "Could not load configuration.xml"},
        {"no configuration", [this] { fake->getConfigurationResult = com::E_FAIL; }, "Unspecified error (HR=0x80004005)"},
    };
    for (const Case& c : cases) {
        // Restores the system id and creates a fresh control. Without it the damage of one case
        // would carry over, and the later cases would fail for the wrong reason.
        SetUp();
        c.arrange();
        // Built directly, since the fixture's helper expects Init to succeed.
        WeatherDLManager m([this] { return com::ComPtr<dcam::IDCAMControl>(fake); });
        // Failure codes have the top bit set, so as signed 32-bit values they are negative:
        // 0x80070006 is below zero, while 0 and 1 are not failures.
        EXPECT_LT(m.Init(), 0) << c.name;
        EXPECT_EQ(m.LastError, c.error) << c.name;
        EXPECT_FALSE(m.Initialized);
        EXPECT_FALSE(m.Control);
        EXPECT_FALSE(fake->Advised()) << c.name;
        bool pending = true;
        EXPECT_EQ(m.TimerMethod(pending), kWeatherNotReady);
        EXPECT_EQ(m.RequestSubscription(), kWeatherNotReady);
        EXPECT_EQ(m.SetConfig(), kWeatherNotReady);
        // The refused calls replace the text left by Init, so the cause of a failed Init must be
        // read before another operation is tried.
        EXPECT_EQ(m.LastError, "The device is not ready (HR=0x000015)");
    }
}

// The table pins the order of the checks. Event 6 is unknown, yet without arguments it answers
// that a parameter is missing, and only with one that the member is not found. Event 2 needs no
// argument.
TEST_F(WeatherDLManagerTest, EventsAnswerWithTheDispatchCodes)
{
    auto m = started();
    // Passed by reference, so the handler writes its answer back into the string. Only the last
    // part of the proposed path survives: C:\x\req.xml becomes req.xml in the program folder.
    std::string path = "C:\\x\\req.xml";
    // An empty proposal is legal and gets the default name Request.xml. A null reference, by
    // contrast, is refused as an invalid argument.
    std::string empty;
    std::string folder;
    struct Case {
        std::int32_t id;
        std::vector<com::Variant> args;
        com::HRESULT expected;
    } cases[] = {
        {6, {}, com::DISP_E_PARAMNOTFOUND},
        {6, {com::Variant::fromString("x")}, com::DISP_E_MEMBERNOTFOUND},
        {1, {com::Variant::fromString("plain")}, com::DISP_E_TYPEMISMATCH},
        {3, {com::Variant::fromInt32(1)}, com::DISP_E_TYPEMISMATCH},
        {1, {}, com::DISP_E_PARAMNOTFOUND},
        {2, {}, com::S_OK},
        {1, {com::Variant::fromStringRef(&path)}, com::S_OK},
        {1, {com::Variant::fromStringRef(&empty)}, com::S_OK},
        {3, {com::Variant::fromStringRef(&folder)}, com::S_OK},
        {1, {com::Variant::fromStringRef(nullptr)}, com::E_INVALIDARG},
        {5, {com::Variant::fromString("/r/Request.xml"), com::Variant::fromString("")}, com::S_OK},
    };
    for (Case& c : cases) EXPECT_EQ(fake->RaiseEvent(c.id, c.args), c.expected) << c.id;
    const std::string program = home.path().string() + "/";
    EXPECT_EQ(path, program + "req.xml");
    EXPECT_EQ(empty, program + "Request.xml");
    EXPECT_EQ(folder, (weather() / "Send").string());
    // After the sink is gone an event does nothing.
    WeatherDLManager::DCAMControlEventsSink orphan(nullptr);
    std::vector<com::Variant> none;
    // On a connected sink the same call would report a missing parameter, so S_OK shows that the
    // missing owner is checked before the arguments.
    EXPECT_EQ(orphan.InvokeEvent(6, none), com::S_OK);
}

// With a window attached, its folder takes the place of the program folder for proposed paths, and
// a saved file is reported to it.
TEST_F(WeatherDLManagerTest, EventsReachTheWeatherWindow)
{
    struct Window : WeatherDownloadWindow {
        std::string folder;
        std::string savedName, savedFolder;
        std::string RequestFolder() const override { return folder; }
        void RequestFileSaved(const std::string& n, const std::string& f) override { savedName = n, savedFolder = f; }
    } window;
    auto m = started();
    // A plain pointer with no ownership. The window is declared before the manager and therefore
    // outlives it.
    m->Window = &window;
    window.folder = (home.path() / "requests").string();
    // The folder must really exist, because the manager falls back to the program folder when it
    // does not, as the second proposal shows.
    fs::create_directories(window.folder);
    std::string path = "proposed.xml";
    EXPECT_EQ(fake->RaiseEvent(1, {com::Variant::fromStringRef(&path)}), com::S_OK);
    EXPECT_EQ(path, window.folder + "/proposed.xml");
    window.folder = (home.path() / "gone").string();   // a folder that does not exist: the program folder
    path = "p.xml";
    EXPECT_EQ(fake->RaiseEvent(1, {com::Variant::fromStringRef(&path)}), com::S_OK);
    EXPECT_EQ(path, home.path().string() + "/p.xml");
    EXPECT_EQ(fake->RaiseEvent(5, {com::Variant::fromString("/media/usb/Request.xml"), com::Variant::fromString("")}), com::S_OK);
    EXPECT_EQ(window.savedName, "Request.xml");
    // The saved path is split after its last slash, so the folder part keeps the slash and name
    // and folder can be joined as they are.
    EXPECT_EQ(window.savedFolder, "/media/usb/");
}

// Follows one request through its whole cycle. RequestData assigns the id, TimerMethod peeks until
// the control reports 100 percent for that id, and the reply is then fetched into a folder named
// after the id and described.
TEST_F(WeatherDLManagerTest, DataRequestAt500IsPolledFetchedAndDescribed)
{
    EngineVersion v(500);
    auto m = started();
    bool pending = true;
    EXPECT_EQ(m->TimerMethod(pending), 0);   // nothing in progress: no call
    EXPECT_FALSE(pending);
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "PeekResponse"), 0);
    WeatherRequest request = twoParameterRequest({1, 2, 3});
    ASSERT_EQ(m->RequestData(request), 0) << m->LastError;
    ASSERT_TRUE(IsBracedGuid(m->Request.Id));
    // One request at a time, of either kind: while data is on order, a subscription is refused as
    // well.
    EXPECT_EQ(m->RequestSubscription(), kWeatherBusy);
    EXPECT_EQ(m->RequestData(request), kWeatherBusy);
    const std::string otherId = com::Guid::create().toString();
    // One answer per poll. No state yet gives 1, 99 percent gives 0, and 100 percent under a
    // foreign id gives 1, all three still pending. Only 100 percent under the request's own id
    // gives 0 and ends the wait.
    fake->peeks = {{com::S_FALSE, u""}, {com::S_OK, state(m->Request, 99)}, {com::S_OK, state(m->Request, 100, otherId)},
                   {com::S_OK, state(m->Request, 100)}};
    fake->finalState = state(m->Request, 100).substr(0);
    fake->replyFiles = {{"gfs.grb", "GRIB...7777"}, {"Subscription.xml", subscriptionDocument()}};
    std::vector<std::pair<int, bool>> polls;
    for (int i = 0; i < 4; ++i) {
        // Set again before each poll, so that a false can only come from that call.
        pending = true;
        const int r = m->TimerMethod(pending);
        polls.emplace_back(r, pending);
    }
    EXPECT_EQ(polls, (std::vector<std::pair<int, bool>>{{1, true}, {0, true}, {1, true}, {0, false}})) << m->LastError;
    const fs::path folder = weather() / "WeatherGeoDBs" / m->Request.Id;
    // Four polls but a single fetch: the reply is collected once, when the request is complete.
    ASSERT_EQ(fake->getResponses.size(), 1u);
    EXPECT_EQ(Utf16ToText(*fake->getResponses[0].targetFolder), folder.string());
    EXPECT_TRUE(fs::exists(folder / "gfs.grb"));
    EXPECT_FALSE(fs::exists(folder / "Subscription.xml"));   // moved to the subscription folder
    ASSERT_EQ(m->NewWeatherFiles.size(), 1u);
    const WeatherFileInfo& info = m->NewWeatherFiles[0];
    EXPECT_EQ(info.FileName, folder.string());
    // The names of all three products are joined in the order of the request, while the
    // description is that of the first product alone.
    EXPECT_EQ(info.Name, "GFS, WAVE, C");
    EXPECT_EQ(info.Description, "d1");
    EXPECT_EQ(info.Objects.size(), 6u);   // Wind and Pressure of each; 99 is not offered
    EXPECT_TRUE(fs::exists(weather() / "winfo" / (m->Request.Id + ".winfo")));
    EXPECT_EQ(m->WeatherFiles.size(), 1u);
    m->RequestActive = m->SubRequestActive = false;   // the window's timer ends the request
    ASSERT_EQ(m->RequestSubscription(), 0);
    // Ordering something new empties the list of newly received files, so a caller must use it
    // before the next request.
    EXPECT_TRUE(m->NewWeatherFiles.empty());
}

TEST_F(WeatherDLManagerTest, UnreadableStatesAndFailingCallsEndTheRequest)
{
    EngineVersion v(405);
    auto m = started();
    ASSERT_EQ(m->RequestData(twoParameterRequest()), 0);
    // The peek itself succeeds and only its text is unreadable, which is a different path from the
    // failing call tested further down.
    fake->peeks = {{com::S_OK, u"<garbage/>"}};
    bool pending = true;
    EXPECT_EQ(m->TimerMethod(pending), com::E_FAIL);
    EXPECT_FALSE(pending);
    EXPECT_EQ(m->LastError, "Error parsing respone peek.");
    ASSERT_EQ(fake->getResponses.size(), 1u);
    EXPECT_FALSE(fake->getResponses[0].targetFolder);   // dropped at the control
    // The earlier failure cleared pending but left the request active, so TimerMethod still peeks
    // and the same manager serves for the next case.
    fake->peeks = {{com::E_FAIL, u""}};
    pending = true;
    EXPECT_EQ(m->TimerMethod(pending), com::E_FAIL);
    EXPECT_FALSE(pending);
    // A state without Percentage reads as -1 and keeps waiting.
    WeatherRequest noPercent = m->Request;
    std::string text;
    ASSERT_TRUE(noPercent.ToXml(text));
    fake->peeks = {{com::S_OK, TextToUtf16(text)}};
    pending = true;
    EXPECT_EQ(m->TimerMethod(pending), 0);
    EXPECT_TRUE(pending);
}

TEST_F(WeatherDLManagerTest, CancelContinueAndReplyFiles)
{
    auto m = started();
    // The answer 1 means there was nothing to act on. It is neither success nor a failure code,
    // and the two calls below follow the same rule.
    EXPECT_EQ(m->CancelRequest(), 1);
    EXPECT_EQ(m->ContinueRequest(), 1);
    EXPECT_EQ(m->LoadReplyFiles("/no/such/file.jwp"), 1);   // nothing in progress: not even looked at
    ASSERT_EQ(m->RequestSubscription(), 0);
    EXPECT_EQ(m->LoadReplyFiles((home.path() / "missing.jwp").string()), com::E_INVALIDARG);
    // The file's existence is checked before the control is involved, so a wrong path never
    // reaches it.
    EXPECT_TRUE(fake->replyFilesProcessed.empty());
    EXPECT_EQ(m->ContinueRequest(), 0);
    fake->continueResult = com::E_FAIL;
    EXPECT_EQ(m->ContinueRequest(), com::E_FAIL);
    // Cancelling still returns 0 and not 1 after the failed continue, which shows that the failure
    // left the request active.
    ASSERT_EQ(m->CancelRequest(), 0);
    EXPECT_FALSE(m->RequestActive);
    bool pending = true;
    EXPECT_EQ(m->TimerMethod(pending), 0);
    EXPECT_FALSE(pending);
}

TEST_F(WeatherDLManagerTest, SubscriptionArrivesThroughAReplyFile)
{
    EngineVersion v(402);
    fake->markStates = false;
    auto m = started();
    ASSERT_EQ(m->RequestSubscription(), 0);
    // The content does not matter to the fake, but the file has to exist, or LoadReplyFiles stops
    // with an invalid argument.
    writeBytes(home.path() / "reply.jwp", "zip");
    WeatherSubRequest done;
    done.Percentage = 100;
    std::string text;
    ASSERT_TRUE(done.ToXml(text));
    fake->peeks = {{com::S_OK, TextToUtf16(text)}};
    fake->finalState = TextToUtf16(text);
    // No timer call follows here: LoadReplyFiles itself reads the state, sees 100 percent, fetches
    // the reply and ends the request.
    EXPECT_EQ(m->LoadReplyFiles((home.path() / "reply.jwp").string()), 0) << m->LastError;
    EXPECT_FALSE(m->RequestActive);
    EXPECT_EQ(m->SubRequest.Percentage, 100);
    ASSERT_EQ(fake->getResponses.size(), 1u);
    // A subscription goes straight into its fixed folder and not, like weather data, into one
    // named after the request.
    EXPECT_EQ(Utf16ToText(*fake->getResponses[0].targetFolder), (weather() / "Subscription").string());
}

TEST_F(WeatherDLManagerTest, RequestInProgressSurvivesARestart)
{
    EngineVersion v(405);
    {
        auto m = started();
        ASSERT_EQ(m->RequestData(twoParameterRequest()), 0);
        // Shutdown writes the open request to disk, and the next Init reads it back and removes
        // the file. The request thus exists in one place at a time and is not resumed twice.
        m->Shutdown();
        EXPECT_TRUE(fs::exists(weather() / "DCAM" / "Stored_Req.xml"));
    }
    auto m = started();
    EXPECT_TRUE(m->RequestActive);
    EXPECT_FALSE(m->SubRequestActive);
    EXPECT_TRUE(IsBracedGuid(m->Request.Id));
    // The response is rebuilt from the stored request, so polling can go on before the control has
    // sent a state.
    EXPECT_EQ(m->Response.Id, m->Request.Id);
    EXPECT_EQ(m->Response.Products, m->Request.Products);
    EXPECT_FALSE(fs::exists(weather() / "DCAM" / "Stored_Req.xml"));
    // Both stored files: only the subscription request is taken.
    m->SubRequestActive = true;
    m->Shutdown();
    WeatherRequest r = twoParameterRequest();
    // Puts a data request next to the stored subscription request. The next start takes and
    // removes only the subscription file, and the data request stays on disk.
    ASSERT_TRUE(r.SaveToFile(weather() / "DCAM" / "Stored_Req.xml"));
    auto again = started();
    EXPECT_TRUE(again->SubRequestActive);
    EXPECT_TRUE(fs::exists(weather() / "DCAM" / "Stored_Req.xml"));
    EXPECT_FALSE(fs::exists(weather() / "DCAM" / "Stored_SubReq.xml"));
    again->Shutdown();
    writeBytes(weather() / "DCAM" / "Stored_SubReq.xml", "damaged");
    // With the readable data request gone, only the damaged file is left, so an active request
    // could come from nowhere else.
    fs::remove(weather() / "DCAM" / "Stored_Req.xml");
    auto third = started();
    EXPECT_FALSE(third->RequestActive);
    EXPECT_TRUE(fs::exists(weather() / "DCAM" / "Stored_SubReq.xml"));   // unreadable: left in place
}

TEST_F(WeatherDLManagerTest, SetConfigHandsTheTextToTheControlAndSavesItPrivately)
{
    EngineVersion v(405);
    auto m = started();
    // Holds the characters that XML treats specially, plus a line break. A raw line break in an
    // attribute is read back as spaces, so the exact match below depends on it being escaped.
    m->Config.HTTPProxyPassword = "s3cret&<>\"\r\n'";
    ASSERT_EQ(m->SetConfig(), 0) << m->LastError;
    ASSERT_EQ(fake->configurationsSet.size(), 1u);
    std::string saved;
    ASSERT_TRUE(LoadUnicodeTextFile(weather() / "DCAM" / "configuration.xml", saved));
    EXPECT_EQ(TextToUtf16(saved), fake->configurationsSet[0]);
    struct stat st {};
    ASSERT_EQ(::stat((weather() / "DCAM" / "configuration.xml").c_str(), &st), 0);
    // The file holds the proxy password, so group and others get no access. A file created with
    // common defaults would show more bits here, such as 0644.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    WeatherDLConfig back;
    ASSERT_TRUE(back.LoadFile(weather() / "DCAM" / "configuration.xml"));
    EXPECT_EQ(back.HTTPProxyPassword, "s3cret&<>\"\r\n'");
    fake->setConfigurationResult = com::E_FAIL;
    EXPECT_EQ(m->SetConfig(), com::E_FAIL);
    EXPECT_EQ(m->LastError.find("s3cret"), std::string::npos);
    // Without a loaded configuration SetConfig refuses before calling the control. The count is
    // taken after the failing call above, so only this last call is measured.
    m->Config.Loaded = false;
    const std::size_t calls = fake->configurationsSet.size();
    EXPECT_EQ(m->SetConfig(), com::E_FAIL);
    EXPECT_EQ(m->LastError, "Configuration.xml has not been loaded.");
    EXPECT_EQ(fake->configurationsSet.size(), calls);
}

TEST_F(WeatherDLManagerTest, Form42FilesAreDescribedWithinAMinuteOfTheSendTime)
{
    EngineVersion v(402);
    auto m = started();
    m->Request = twoParameterRequest();
    double sent = 0;
    // The send time is 12:00:30 and the file name is stamped 12:00:00. The 30 seconds between them
    // lie within the minute allowed.
    ASSERT_TRUE(CalendarToOleDate(CalendarTime{2008, 10, 18, 12, 0, 30}, sent));
    m->Response.SendTime = sent;
    writeBytes(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb", "GRIB");
    // The seconds have one digit only, so the name does not fit the expected stamp and the file is
    // passed over. That is why exactly one description results.
    writeBytes(weather() / "2008-10-18_12-00-0_GFS.prognosis.grb", "GRIB");   // base of 21 characters
    EXPECT_EQ(m->CreateInfoFromRequest42(), 0) << m->LastError;
    ASSERT_EQ(m->NewWeatherFiles.size(), 1u);
    EXPECT_TRUE(fs::exists(weather() / "winfo" / "2008-10-18_12-00-00_GFS.winfo"));
    EXPECT_EQ(m->CreateInfoFromRequest42(), com::E_FAIL);   // already described
    ASSERT_TRUE(CalendarToOleDate(CalendarTime{2008, 10, 18, 12, 1, 30}, sent));
    m->Response.SendTime = sent;
    writeBytes(weather() / "2008-10-18_12-00-00_GFS.cyclones.xml", "<Cyclones/>");
    EXPECT_EQ(m->CreateInfoFromRequest42(), com::E_FAIL);   // stamped 90 s before the send time: not ours
}

TEST_F(WeatherDLManagerTest, Form45TakesTheNewestFileOfEachProduct)
{
    EngineVersion v(405);
    auto m = started();
    // Product 1 is asked for twice, so the second entry must take the next newest file and not the
    // same one again.
    m->Request = twoParameterRequest({1, 1});
    writeBytes(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb", "old");
    writeBytes(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb.x_GFS.prognosis.grb", "x");
    // The stamp in this name is not a date, yet the file is chosen first: here the time of last
    // writing decides, not the name.
    writeBytes(weather() / "xxxx-10-18_12-00-00_GFS.prognosis.grb", "new");
    const auto t = fs::last_write_time(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb");
    // Times are set by hand because files written in quick succession may carry nearly the same
    // one. The order becomes xxxx as newest, then the plain file at minus 2 hours, then the
    // doubled name at minus 3.
    fs::last_write_time(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb", t - std::chrono::hours(2));
    fs::last_write_time(weather() / "2008-10-18_12-00-00_GFS.prognosis.grb.x_GFS.prognosis.grb", t - std::chrono::hours(3));
    EXPECT_EQ(m->CreateInfoFromRequest45(), 0) << m->LastError;
    ASSERT_EQ(m->NewWeatherFiles.size(), 2u);
    EXPECT_EQ(fs::path(m->NewWeatherFiles[0].FileName).filename(), "xxxx-10-18_12-00-00_GFS.prognosis.grb");
    EXPECT_EQ(fs::path(m->NewWeatherFiles[1].FileName).filename(), "2008-10-18_12-00-00_GFS.prognosis.grb");
}

TEST_F(WeatherDLManagerTest, OldFilesAreDeletedByAgeAndLoadedDataIsKept)
{
    EngineVersion v(500);
    auto m = started();
    const double today = WeatherNowLocal();
    // A name without a dot stands for a data set folder under WeatherGeoDBs, one with a dot for a
    // single file. The description is named after the part before the first dot, so
    // a_GFS.prognosis.grb gets a_GFS.winfo.
    auto entry = [&](const std::string& name, double send, double start) {
        const bool folder = name.find('.') == std::string::npos;
        const fs::path p = weather() / (folder ? "WeatherGeoDBs" : "") / name;
        if (folder) writeBytes(p / "a.grb", "GRIB");
        else writeBytes(p, "GRIB");
        WeatherFileInfo info;
        info.FileName = p.string();
        info.SendTime = send;
        info.StartDate = start;
        fs::create_directories(weather() / "winfo");
        EXPECT_TRUE(info.SaveToFile(weather() / "winfo" / ((folder ? name : name.substr(0, name.find('.'))) + ".winfo")));
        return info;
    };
    const std::string loadedId = com::Guid::create().toString();
    // The limit is 14 days. One second over it goes and exactly 14 days stays. Without a send time
    // the start date counts, so the entry 20 days old goes, and with neither date the entry stays.
    // Of the two folders aged 30 days, the loaded one stays. That makes three deletions.
    m->WeatherFiles = {entry("a_GFS.prognosis.grb", today - 14.0 - 1.0 / 86400.0, -1), entry("b_GFS.prognosis.grb", today - 14.0, -1),
                       entry("c_GFS.prognosis.grb", -1.0, today - 20), entry("d_GFS.prognosis.grb", -1.0, -1.0),
                       entry(loadedId, today - 30, -1), entry(com::Guid::create().toString(), today - 30, -1)};
    m->LoadedOverlayPath = [&] { return std::optional<std::string>((weather() / "WeatherGeoDBs" / loadedId).string()); };
    double days = 14.0;
    std::int32_t count = -1;
    EXPECT_EQ(m->DeleteOldWeatherFiles(days, count), 0) << m->LastError;
    EXPECT_EQ(count, 3);
    std::vector<std::string> left;
    for (const WeatherFileInfo& f : m->WeatherFiles) left.push_back(fs::path(f.FileName).filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"b_GFS.prognosis.grb", "d_GFS.prognosis.grb", loadedId}));
    EXPECT_FALSE(fs::exists(weather() / "a_GFS.prognosis.grb"));
    EXPECT_FALSE(fs::exists(weather() / "winfo" / "a_GFS.winfo"));
    unsigned index = 2;
    EXPECT_EQ(m->DeleteWeatherFile(index), com::E_FAIL);
    EXPECT_EQ(m->LastError, "Cannot delete the currently loaded weather data file.");
    EXPECT_EQ(m->WeatherFiles.size(), 3u);
    // Three entries are left, so 3 is the first index past the end.
    index = 3;
    EXPECT_EQ(m->DeleteWeatherFile(index), com::E_INVALIDARG);
    index = 0;
    EXPECT_EQ(m->DeleteWeatherFile(index), 0) << m->LastError;
    EXPECT_FALSE(fs::exists(weather() / "b_GFS.prognosis.grb"));
    m->WeatherFiles.clear();
    index = 0;
    // An empty list is reported with its own code before the index is checked; otherwise index 0
    // would give the invalid argument seen above.
    EXPECT_EQ(m->DeleteWeatherFile(index), com::E_ABORT);
    EXPECT_EQ(m->LastError, "No weather files are present!");
}

TEST_F(WeatherDLManagerTest, StoreNeverReachesOutsideTheWeatherFolder)
{
    EngineVersion v(402);
    TempFolder outside;
    writeBytes(outside / "precious.grb", "keep");
    fs::create_directories(weather());
    // The link lies inside the weather folder but leads out of it, so it may be listed and deleted
    // while its target must stay untouched.
    fs::create_symlink(outside / "precious.grb", weather() / "link_GFS.prognosis.grb");
    auto describeAs = [&](const std::string& fileName, const std::string& winfo, double send) {
        WeatherFileInfo info;
        info.FileName = fileName;
        info.SendTime = send;
        fs::create_directories(weather() / "winfo");
        ASSERT_TRUE(info.SaveToFile(weather() / "winfo" / winfo));
    };
    describeAs((outside / "precious.grb").string(), "outside.winfo", 40000);
    describeAs((weather() / "link_GFS.prognosis.grb").string(), "link_GFS.winfo", 40001);
    // Only the description is written, not the data file, so the listing does not depend on the
    // file being there.
    describeAs((weather() / "good_GFS.prognosis.grb").string(), "good_GFS.winfo", 40002);
    writeBytes(weather() / "winfo" / "damaged.winfo", "<Weather_File_Info");
    // Started after the descriptions are written, because the list of weather files is built from
    // them during Init.
    auto m = started();
    ASSERT_EQ(m->WeatherFiles.size(), 2u);   // the outside one and the damaged one are passed over
    EXPECT_EQ(fs::path(m->WeatherFiles[0].FileName).filename(), "good_GFS.prognosis.grb");
    unsigned index = 1;
    EXPECT_EQ(m->DeleteWeatherFile(index), 0) << m->LastError;
    // Looks at the link itself. A plain exists follows the link and would answer for the file
    // outside, which is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(weather() / "link_GFS.prognosis.grb")));
    EXPECT_EQ(readBytes(outside / "precious.grb"), "keep");
    // A folder outside the store is refused with an errno value, even though the flag asks for
    // subfolders to be removed too.
    EXPECT_EQ(m->RemoveFolderFiles(outside.path(), true), EACCES);
    EXPECT_TRUE(fs::exists(outside / "precious.grb"));
}

TEST_F(WeatherDLManagerTest, RemoveFolderFilesLeavesAFolderWithANonEmptySubfolder)
{
    auto m = started();
    const fs::path folder = weather() / "WeatherGeoDBs" / "x";
    writeBytes(folder / "sub" / "f", "x");
    // Without the flag a filled subfolder makes the call fail, and the file in it survives. With
    // the flag the whole tree goes.
    EXPECT_NE(m->RemoveFolderFiles(folder, false), 0);
    EXPECT_TRUE(fs::exists(folder / "sub" / "f"));
    EXPECT_EQ(m->RemoveFolderFiles(folder, true), 0);
    EXPECT_FALSE(fs::exists(folder));
    // A missing folder counts as success, so a deletion can be repeated without special handling.
    EXPECT_EQ(m->RemoveFolderFiles(folder, true), 0);   // gone already
}

}  // namespace
}  // namespace orveld
