// The routing exchange end to end: a request written into the exchange folder, answered by the stand-in
// service, polled, archived, converted, stored in a temporary object database and offered as a route.
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/routing/RoutingPending.h"
#include "chartprogram/routing/RoutingReceiver.h"
#include "chartprogram/routing/RoutingRequest.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/userobjects/tests/UserDataTestSupport.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "testing/routing/FakeRoutingService.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// One call of ShowMessagePanel as the receiver made it. The defaults of -1 and 0 are overwritten
// by each recorded call, since the host fills all six fields in declaration order.
struct Panel {
    std::string line1, line2, button1, button2;
    int kind = -1, seconds = 0;
};

// Records what the receiver asks to have shown or loaded, so a test can read it back, but runs the
// route import for real against the test's object database.
class FakeRoutingHost : public RoutingHost {
public:
    // Neither pointer is owned. The fixture's SetUp must set both before a poll, because
    // ImportRouteFile dereferences them unchecked.
    testsupport::FakeUserDataHost* userData = nullptr;
    RoutingReceiver* receiver = nullptr;
    // Goes true with each panel shown and stays true until a test clears it, which is how a test
    // plays the user closing the panel.
    bool panelVisible = false;
    std::vector<Panel> panels;
    std::vector<std::pair<int, std::uint32_t>> loaded;
    std::vector<int> shownResults;

    bool MainWindowExists() const override { return true; }
    bool IsMessagePanelVisible() const override { return panelVisible; }
    // The second button's text comes before the first one's in this parameter list, while Panel
    // holds button1 first; the push below puts them back in order.
    void ShowMessagePanel(const std::string& l1, const std::string& l2, int kind, int seconds, const std::string& b2,
                          const std::string& b1) override
    {
        panels.push_back({l1, l2, b1, b2, kind, seconds});
        panelVisible = true;
    }
    RouteEditorDefaults RouteDefaults() const override { return {15, 120, 25}; }
    bool ImportRouteFile(const fs::path& lst) override
    {
        // What the main window's user-data host does: the import asks whether routing imports, and
        // hands the stored route over.
        userDataState().paths.targetPath = lst.string();
        userData->routingImporting = receiver->IsImporting();
        // Cleared before the import so that a run that stores no route cannot hand over the id
        // left by the one before.
        userData->routingRoute = 0;
        const bool ok = BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
        if (userData->routingRoute) receiver->SetImportedRoute(userData->routingRoute, userData->routingName);
        // Reset on success and on failure alike, so a later import is not taken for one started by
        // routing.
        userData->routingImporting = false;
        return ok;
    }
    // Any buffer number other than 1 reads the secondary route, so callers must keep to 1 and 2.
    std::uint32_t RouteBufferId(int buffer) const override { return buffer == 1 ? Route1().id : Route2().id; }
    // Only notes the call: Route1 and Route2 keep their ids, so a buffer looks occupied only when
    // a test sets its id itself.
    void LoadImportedRoute(int buffer, std::uint32_t id, const std::string&) override { loaded.emplace_back(buffer, id); }
    void ShowRouteResult(int slot) override { shownResults.push_back(slot); }
};

// Gives each test an exchange folder, a receiver and a recording host on top of the user-data
// fixture. The host is declared before the receiver because the receiver is built from it, and so
// is also destroyed after it.
class RoutingExchangeFixture : public testsupport::UserDataFixture {
protected:
    FakeRoutingHost routingHost;
    RoutingReceiver receiver{routingHost};
    fs::path vodudu;

    void SetUp() override
    {
        // The base goes first: the host and the home folder used below belong to it.
        UserDataFixture::SetUp();
        CreateRoutingManager();
        routingHost.userData = &host;
        routingHost.receiver = &receiver;
        vodudu = home.path() / "vodudu";
        fs::create_directories(vodudu);
        // The route buffers outlive a single test, so their ids are put back to 0, which the
        // receiver takes as a free buffer. With both free the next reply is offered as primary.
        Route1().id = 0;
        Route2().id = 0;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        DestroyRoutingManager();
        UserDataFixture::TearDown();
    }
    // Sends a request for a three-waypoint route; its ticket.
    std::string send(const std::string& name)
    {
        R_typ route{};
        route.id = 7;
        route.count = 3;
        route.def_speed = 120;
        // The first coordinate runs -2.0, -0.5, 1.0 while the second stays at 50.0, which gives
        // three distinct points in a line.
        for (int i = 0; i < 3; ++i) route.wp[static_cast<std::size_t>(i)].pos = at(-2.0 + i * 1.5, 50.0);
        RoutingRequestPage page;
        page.edtReqRouteName = name;
        page.departureDate = 45540.0;
        RoutingRequestContext context;
        context.windowShown = context.requestPageActive = true;
        context.voduduFolder = vodudu;
        std::string path;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(CreateRequestFile(page, route, context, path));
        // The request file is named by its ticket, so the name without its extension is the key to
        // the .prc and .rsp files that follow.
        return fs::path(path).stem().string();
    }
    // Accepted pairs end up directly in this folder, rejected ones in its "Failed" subfolder.
    fs::path archive() const { return home.path() / "Routing"; }
};

TEST_F(RoutingExchangeFixture, AReplyBecomesAStoredRouteOfferedAsPrimary)
{
    const std::string ticket = send("Channel run");
    FakeRoutingService service(vodudu);
    ASSERT_EQ(service.AnswerAll(), 1);
    EXPECT_FALSE(fs::exists(vodudu / (ticket + ".req")));

    // This single poll archives the pair, imports the route through ImportRouteFile and puts the
    // question, so all the checks down to the object tags look at its result.
    receiver.PollRoutingFolder(true, vodudu);
    // An ASSERT, since the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(routingHost.panels.size(), 1u);
    const Panel& p = routingHost.panels[0];
    EXPECT_EQ(p.line1, "Route 'Channel run (evaluated)'");
    EXPECT_EQ(p.line2, "received from SeaWare. Select this route as primary now?");
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.seconds, 300);
    EXPECT_EQ(p.button1, "Yes");
    EXPECT_EQ(p.button2, "No");
    EXPECT_TRUE(boxes.empty());   // the import shows no box of its own
    EXPECT_FALSE(receiver.IsImporting());
    ASSERT_NE(receiver.ImportedRouteId(), 0u);

    // The pair is archived, the route file gone, the stored route keeps the ticket.
    EXPECT_TRUE(fs::exists(archive() / (ticket + ".prc")));
    EXPECT_TRUE(fs::exists(archive() / (ticket + ".rsp")));
    EXPECT_FALSE(fs::exists(archive() / (ticket + ".lst")));
    EXPECT_FALSE(fs::exists(vodudu / (ticket + ".rsp")));
    ObjectInfoTags tags;
    ASSERT_TRUE(objectDatabase().ReadObjectInfo(receiver.ImportedRouteId(), tags));
    EXPECT_EQ(tags.serviceRouteId, ticket);

    // "Yes": the route goes into the monitored route buffer; its reply loads into slot 1.
    receiver.ActivateImportedRoute();
    ASSERT_EQ(routingHost.loaded.size(), 1u);
    EXPECT_EQ(routingHost.loaded[0], std::make_pair(1, receiver.ImportedRouteId()));
    EXPECT_EQ(routingHost.shownResults, std::vector<int>{1});
    // Loaded from the archive because the poll has already moved the reply out of the exchange
    // folder.
    ASSERT_TRUE(routingManager()->LoadResponseFile(archive() / (ticket + ".rsp"), 1)) << routingManager()->GetLastError();
    EXPECT_TRUE(routingManager()->HasRouteData(1));
}

TEST_F(RoutingExchangeFixture, WaitsForTheWholePairAndAsksOneQuestionAtATime)
{
    // The name has the form of a ticket, so it is the absent .rsp, not an odd name, that holds
    // this file back.
    const std::string lone = "00000000-0000-0000-0000-00000000000a";
    SaveUnicodeTextFile(vodudu / (lone + ".prc"), "<Request></Request>");
    receiver.PollRoutingFolder(true, vodudu);
    EXPECT_TRUE(routingHost.panels.empty());
    EXPECT_TRUE(fs::exists(vodudu / (lone + ".prc")));

    send("First");
    send("Second");
    // Both requests are answered before the next poll, so two complete pairs wait at the same
    // time.
    FakeRoutingService(vodudu).AnswerAll();
    receiver.PollRoutingFolder(true, vodudu);
    EXPECT_EQ(routingHost.panels.size(), 1u);
    receiver.PollRoutingFolder(true, vodudu);   // the panel is still up: the second waits
    EXPECT_EQ(routingHost.panels.size(), 1u);
    routingHost.panelVisible = false;
    // Any id other than 0 marks the buffer as occupied; 99 need not exist in the database, as the
    // host only returns it.
    Route1().id = 99;   // a monitored route is there now: secondary is offered
    receiver.PollRoutingFolder(true, vodudu);
    ASSERT_EQ(routingHost.panels.size(), 2u);
    EXPECT_EQ(routingHost.panels[1].line2, "received from SeaWare. Select this route as secondary now?");
    routingHost.panelVisible = false;
    // With both buffers occupied there is nothing to choose, so the third reply is only announced,
    // with a single OK button.
    Route2().id = 98;
    send("Third");
    FakeRoutingService(vodudu).AnswerAll();
    receiver.PollRoutingFolder(true, vodudu);
    ASSERT_EQ(routingHost.panels.size(), 3u);
    EXPECT_EQ(routingHost.panels[2].line2, "received from SeaWare.");
    EXPECT_EQ(routingHost.panels[2].button1, "OK");
    EXPECT_EQ(routingHost.panels[2].kind, 0);
    receiver.ActivateImportedRoute();   // both buffers hold routes: nothing
    EXPECT_TRUE(routingHost.loaded.empty());
}

TEST_F(RoutingExchangeFixture, ARequestWithoutAnswerIsToldOnceAndALaterAnswerIsStillOffered)
{
    const std::string ticket = send("Slow service");
    const fs::path request = vodudu / (ticket + ".req");
    ASSERT_TRUE(fs::exists(request));
    // Ages the request by moving its file time back, so the wait can be tested without waiting.
    // The receiver judges the age by this time.
    const auto sentAgo = [&](int minutes) {
        fs::last_write_time(request, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    };
    struct Poll {
        int age;         // minutes since the request was sent
        bool told;       // a panel is shown by this poll
    };
    // Within the wait nothing; past it the word once; later polls stay silent.
    for (const Poll p : {Poll{5, false}, Poll{19, false}, Poll{21, true}, Poll{30, false}, Poll{90, false}}) {
        SCOPED_TRACE(p.age);
        sentAgo(p.age);
        routingHost.panels.clear();
        // Closed before each poll, so that silence cannot come from a panel that is still up.
        routingHost.panelVisible = false;
        receiver.PollRoutingFolder(true, vodudu, 20);
        ASSERT_EQ(routingHost.panels.size(), p.told ? 1u : 0u);
        if (p.told) {
            // The text names the request's age of 21 minutes, not the limit of 20.
            EXPECT_EQ(routingHost.panels[0].line1, "No answer from SeaWare after 21 min.");
            EXPECT_EQ(routingHost.panels[0].line2, "The request is kept; an answer that comes later is still offered.");
            EXPECT_EQ(routingHost.panels[0].kind, 0);
        }
        // The service answers only requests it finds in the folder, so the late answer below
        // depends on the file still being there.
        EXPECT_TRUE(fs::exists(request)) << "the request is kept";
    }

    // The answer comes after all: offered as any answer.
    FakeRoutingService service(vodudu);
    ASSERT_EQ(service.AnswerAll(), 1);
    routingHost.panels.clear();
    routingHost.panelVisible = false;
    receiver.PollRoutingFolder(true, vodudu, 20);
    ASSERT_EQ(routingHost.panels.size(), 1u);
    EXPECT_EQ(routingHost.panels[0].line1, "Route 'Slow service (evaluated)'");
}

TEST_F(RoutingExchangeFixture, ARejectedReplyIsSetAside)
{
    const std::string ticket = send("Refused");
    FakeRoutingService service(vodudu);
    // A fixture replaces the computed answer, and each {TICKET} becomes the ticket of the request
    // being answered. The error status makes the receiver reject the reply and show the
    // errorMessage text as the first line.
    service.SetFixture("<Response><responseID>r</responseID><requestID>{TICKET}</requestID><requestType/>"
                       "<status>CompletedWithError</status><ticketID>{TICKET}</ticketID>"
                       "<errorMessage>Out of area</errorMessage></Response>");
    service.AnswerAll();
    receiver.PollRoutingFolder(true, vodudu);
    ASSERT_EQ(routingHost.panels.size(), 1u);
    EXPECT_EQ(routingHost.panels[0].line1, "Out of area");
    EXPECT_EQ(routingHost.panels[0].kind, 0);
    EXPECT_TRUE(fs::exists(archive() / "Failed" / (ticket + ".rsp")));
    EXPECT_TRUE(fs::exists(archive() / "Failed" / (ticket + ".prc")));
    EXPECT_FALSE(fs::exists(archive() / (ticket + ".rsp")));
}

// An answer that cannot be read (random bytes, a page of text, an answer to a request that cannot be read) is
// named on the message panel with a printable reason, set aside with its request, and the ticket no longer
// waits: the request the service left behind goes with it.
TEST_F(RoutingExchangeFixture, AnUnreadableAnswerIsNamedSetAsideAndNoLongerWaited)
{
    std::string noise;
    // A fixed sequence, so a failure can be repeated: it starts 7, 138, 13. As 131 is odd, each
    // run of 256 steps yields every byte value once, so the 700 bytes include zeros, control
    // characters and bytes above 0x7f.
    for (int i = 0; i < 700; ++i) noise.push_back(static_cast<char>((i * 131 + 7) % 256));
    const std::string answer = "<Response><responseID>r</responseID><requestID>{TICKET}</requestID><requestType/>"
                               "<status>CompletedWithSuccess</status><ticketID>{TICKET}</ticketID></Response>";
    // The three rows fail at different places: at the very start of the reply, after a proper
    // opening tag, and only in the request that belongs to a well-formed reply.
    const struct {
        const char* what;
        std::string processed, response;
    } cases[] = {
        {"random bytes in both files", noise, noise},
        {"random bytes after the start of an answer", noise, "<Response>" + noise},
        {"a readable answer to a request of random bytes", noise, answer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string ticket = send("Garbage");
        ASSERT_TRUE(fs::exists(vodudu / (ticket + ".req")));
        std::string response = c.response;
        // Replaces the eight characters of {TICKET} until none is left. The loop ends because a
        // ticket does not contain the placeholder; a reply of pure noise passes through unchanged.
        for (std::size_t at; (at = response.find("{TICKET}")) != std::string::npos;) response.replace(at, 8, ticket);
        // The files are written here instead of by the service, so the .req stays behind beside
        // them. Binary mode keeps the bytes as they are, and each temporary stream closes at the
        // end of its statement, before the poll reads.
        std::ofstream(vodudu / (ticket + ".prc"), std::ios::binary) << c.processed;
        std::ofstream(vodudu / (ticket + ".rsp"), std::ios::binary) << response;
        routingHost.panels.clear();
        routingHost.panelVisible = false;

        receiver.PollRoutingFolder(true, vodudu);
        ASSERT_EQ(routingHost.panels.size(), 1u);
        const Panel& p = routingHost.panels[0];
        EXPECT_EQ(p.line1, "The routing answer " + ticket + ".rsp could not be read.");
        EXPECT_FALSE(p.line2.empty());
        // Bytes from 0x80 up fail this test whether char is signed or not. The cast through
        // unsigned char prints the offending byte as 0 to 255 instead of a negative number.
        for (const char ch : p.line2) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << static_cast<int>(static_cast<unsigned char>(ch));
        EXPECT_LE(p.line2.size(), 200u);
        EXPECT_EQ(p.kind, 0);
        for (const char* ext : {".req", ".prc", ".rsp"}) {
            EXPECT_TRUE(fs::exists(archive() / "Failed" / (ticket + ext))) << ext;
            EXPECT_FALSE(fs::exists(vodudu / (ticket + ext))) << ext;
        }
        // A .req left in the exchange folder would still count as pending and bring up the
        // no-answer message later.
        EXPECT_TRUE(PendingRoutingRequests(vodudu).empty());
        EXPECT_EQ(receiver.ImportedRouteId(), 0u);
    }
}

// The exchange folder on another file system than the program folder (a mounted share): the pair is copied
// into the archive and removed from the exchange folder, whole, and the reply still becomes a route.
TEST_F(RoutingExchangeFixture, AReplyOnAnotherFileSystemIsMovedWhole)
{
    // mkdtemp writes the folder's real name over the six X characters, so it needs a buffer it can
    // change.
    std::string pattern = "/dev/shm/orveld-vodudu-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no second file system (/dev/shm) here";
    const fs::path share = pattern;
    // Removes the folder on every way out of the test, including the early returns of a failed
    // ASSERT and of GTEST_SKIP. The error_code form keeps the destructor from throwing.
    struct Remove {
        fs::path p;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } removeShare{share};
    struct stat a {}, b {};
    ASSERT_EQ(::stat(share.c_str(), &a), 0);
    ASSERT_EQ(::stat(home.path().c_str(), &b), 0);
    // Within one file system a plain rename would do, and the copy and remove this test is about
    // would not be exercised.
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the program folder's file system";

    // Set before send, which writes its request into whatever folder this member names.
    vodudu = share;
    const std::string ticket = send("Across");
    ASSERT_EQ(FakeRoutingService(vodudu).AnswerAll(), 1);
    const auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Read before the poll, which takes both files away.
    const std::string request = bytes(vodudu / (ticket + ".prc")), response = bytes(vodudu / (ticket + ".rsp"));
    // The lambda returns an empty string for a file it cannot open, so without this check two
    // unreadable files would compare as equal.
    ASSERT_FALSE(response.empty());

    receiver.PollRoutingFolder(true, vodudu);
    ASSERT_EQ(routingHost.panels.size(), 1u);
    EXPECT_EQ(routingHost.panels[0].line1, "Route 'Across (evaluated)'");
    EXPECT_NE(receiver.ImportedRouteId(), 0u);
    EXPECT_FALSE(fs::exists(vodudu / (ticket + ".prc")));
    EXPECT_FALSE(fs::exists(vodudu / (ticket + ".rsp")));
    EXPECT_EQ(bytes(archive() / (ticket + ".prc")), request);
    EXPECT_EQ(bytes(archive() / (ticket + ".rsp")), response);
    // Nothing half-copied is left beside them.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(archive()))
        if (e.is_regular_file()) left.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified; sorted, .prc comes before .rsp.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{ticket + ".prc", ticket + ".rsp"}));
    EXPECT_TRUE(fs::is_empty(vodudu));
}

TEST_F(RoutingExchangeFixture, DisabledOrOddNamesAreLeftAlone)
{
    const std::string ticket = send("Later");
    FakeRoutingService(vodudu).AnswerAll();
    // The false switches polling off, so even a complete, answered pair has to stay where it is.
    receiver.PollRoutingFolder(false, vodudu);
    EXPECT_TRUE(fs::exists(vodudu / (ticket + ".rsp")));
    EXPECT_TRUE(routingHost.panels.empty());

    // Both halves are renamed alike, so the pair is still complete and only its name, which is no
    // ticket, keeps the enabled poll below from taking it.
    fs::rename(vodudu / (ticket + ".prc"), vodudu / "odd name.prc");
    fs::rename(vodudu / (ticket + ".rsp"), vodudu / "odd name.rsp");
    receiver.PollRoutingFolder(true, vodudu);
    EXPECT_TRUE(fs::exists(vodudu / "odd name.rsp"));
    EXPECT_TRUE(routingHost.panels.empty());
}

TEST(FakeRoutingService, DemoAnswersMatchTheDemoTickets)
{
    // Inside this namespace the name testing finds orveld::testing first, not the test library's
    // namespace of the same name.
    testing::TempProgramFolder home;
    ASSERT_EQ(WriteDemoAnswers(home.path() / "demo"), 5);
    for (const char* ticket : kDemoTickets) {
        // A new manager for each ticket, so slot 1 cannot still hold the answer loaded before.
        SWRoutingManager manager;
        ASSERT_TRUE(manager.LoadResponseFile(home.path() / "demo" / (std::string(ticket) + ".rsp"), 1))
            << ticket << ": " << manager.GetLastError();
    }
    // 40 kn is 20.58 m/s, and 0.0246 times its square gives 10.42 m.
    EXPECT_NEAR(FullyDevelopedWaveHeight(40), 10.42, 0.01);
}

}  // namespace
}  // namespace orveld
