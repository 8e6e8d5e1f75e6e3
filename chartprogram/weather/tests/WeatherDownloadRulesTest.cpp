// The download pages' rules without widgets: the download area, the request set-up, the request progress
// and the subscription and connection pages.
#include "chartprogram/weather/WeatherConnectionPage.h"
#include "chartprogram/weather/WeatherDownloadArea.h"
#include "chartprogram/weather/WeatherRequestProgress.h"
#include "chartprogram/weather/WeatherRequestSetup.h"

#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace orveld {
namespace {

// Corners go in as west, south, east, north, the order GeoRect stores them (lon1, lat1, lon2,
// lat2). Request structures further down list north, south, west, east, so values cannot be copied
// across without reordering.
GeoRect rectDeg(double w, double s, double e, double n) { return GeoRect{deg2nrm(w), deg2nrm(s), deg2nrm(e), deg2nrm(n)}; }
GeoPoint pointDeg(double lon, double lat) { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }

// A subscribed product that needs no further setting up: valid until day 50000, periods up to 10
// days, steps of 3 and 6 hours, and two parameters with ids 1 and 2. The expected texts and sizes
// below are computed from these values, so changing one here changes results in several tests.
WeatherSub_Product productOf(std::int32_t id, double w, double s, double e, double n, double maxArea = 400)
{
    WeatherSub_Product p;
    p.id = id;
    p.name = "Model " + std::to_string(id);
    p.description = "About " + std::to_string(id);
    p.west = w;
    p.south = s;
    p.east = e;
    p.north = n;
    p.maxArea = maxArea;
    p.validUntil = 50000;
    p.periods = {3, 5, 10};
    p.timeSteps = {3, 6};
    p.objects[1] = WeatherSub_Object{"Pressure", "mean sea level", 2.0, 1024, 1};
    p.objects[2] = WeatherSub_Object{"Wind", "10 m", 1.0, 512, 2};
    return p;
}

// --- the download area ------------------------------------------------------------------------------------

TEST(WeatherDownloadAreaRules, ReducesToTheLimitAroundTheViewCentreInsideTheModel)
{
    // The full circle maps to plus and minus 2147483647, so the west edge stays one unit clear of
    // the smallest 32-bit integer and both edges keep the same magnitude.
    const GeoRect world = ModelCoverageOf(productOf(1, -180, -80, 180, 80));
    EXPECT_EQ(world.lon1, -2147483647);
    EXPECT_EQ(world.lon2, 2147483647);

    // 30 x 20 over a 400 limit: about 24.49 x 16.33, "400 sq.deg (Max 400)".
    const AreaFit fit = FitDownloadArea(rectDeg(0, 30, 30, 50), world, 400, pointDeg(15, 40));
    ASSERT_EQ(fit.problem, AreaProblem::None);
    // Scaling both sides by the same factor keeps the 30:20 shape: h = sqrt(20 x 400 / 30) = 16.33
    // and w = 30 x h / 20 = 24.49. The 0.0001 taken off each side holds the product just below
    // 400, which the strict size check further down relies on.
    const double h = std::sqrt(20.0 * 400 / 30) - 0.0001, w = 30 * h / 20 - 0.0001;
    EXPECT_NEAR(nrm2deg(fit.area.lat2) - nrm2deg(fit.area.lat1), h, 1e-6);
    EXPECT_NEAR(nrm2deg(fit.area.lon2) - nrm2deg(fit.area.lon1), w, 1e-6);
    EXPECT_NEAR(nrm2deg(fit.area.lat1) + nrm2deg(fit.area.lat2), 80, 1e-6);   // centred on 40 N
    EXPECT_LT(fit.size, 400);
    EXPECT_EQ(AreaSizeText(fit.size, 400), "400 sq.deg (Max 400)");

    struct Case {
        const char* what;
        GeoRect area;
        bool reduced;
    };
    // The limit itself counts as too large: 20 x 20 = 400 is reduced, while 19.99 x 20 = 399.8
    // comes back unchanged.
    const Case limits[] = {{"exactly the limit", rectDeg(0, 30, 20, 50), true}, {"just under it", rectDeg(0, 30, 19.99, 50), false}};
    for (const Case& c : limits) {
        const AreaFit f = FitDownloadArea(c.area, world, 400, pointDeg(10, 40));
        EXPECT_EQ(f.area != c.area, c.reduced) << c.what;
        EXPECT_LT(f.size, 400) << c.what;
    }

    // A view centred north of the model's limit: the reduced area's north edge is the model's.
    const GeoRect europe = ModelCoverageOf(productOf(2, -30, 30, 40, 70));
    // The model cuts the view to 70 x 30 = 2100 sq.deg, which reduces to a height of about 13.1
    // degrees. Centred on 75 N that would span roughly 68.5 to 81.5 N, beyond the model's 70 N, so
    // the edge has to give way and not the coverage.
    const AreaFit north = FitDownloadArea(rectDeg(-30, 40, 40, 85), europe, 400, pointDeg(5, 75));
    ASSERT_EQ(north.problem, AreaProblem::None);
    EXPECT_EQ(north.area.lat2, europe.lat2);
    // Against the model's east edge the area ends there.
    const AreaFit east = FitDownloadArea(rectDeg(-30, 30, 40, 70), europe, 400, pointDeg(39, 50));
    EXPECT_EQ(east.area.lon2, europe.lon2);

    // Round the globe: a reduced area stays centred on a view across the 180th meridian.
    const AreaFit across = FitDownloadArea(rectDeg(150, -20, -150, 20), world, 400, pointDeg(179, 0));
    ASSERT_EQ(across.problem, AreaProblem::None);
    EXPECT_TRUE(across.area.crossesAntimeridian());
    const double acrossWidth = 60 * (std::sqrt(40.0 * 400 / 60) - 0.0001) / 40 - 0.0001;
    EXPECT_NEAR(nrm2deg(across.area.lon1), 179 - acrossWidth / 2, 1e-6);
    EXPECT_NEAR(nrm2deg(across.area.lon2), 179 + acrossWidth / 2 - 360, 1e-6);
    EXPECT_NEAR(GeoRectAreaSqDeg(across.area), 400, 0.05);

    // Without a view centre the reduction keeps the cut's own centre.
    const AreaFit plain = FitDownloadArea(rectDeg(0, 30, 30, 50), world, 400, std::nullopt);
    // The sum of the two edges is twice the centre: 30 means 15 E, the middle of 0 to 30.
    EXPECT_NEAR(nrm2deg(plain.area.lon1) + nrm2deg(plain.area.lon2), 30, 1e-6);
}

TEST(WeatherDownloadAreaRules, AreasTheModelCannotServe)
{
    const GeoRect europe = ModelCoverageOf(productOf(2, -30, 30, 40, 70));
    // The requested area and the model do not overlap at all. The result carries a problem code as
    // well as a zero area, so a caller that looks at just one of them still sees that there is
    // nothing to order.
    EXPECT_EQ(FitDownloadArea(rectDeg(100, 0, 120, 10), europe, 400, pointDeg(110, 5)).problem, AreaProblem::NoData);
    EXPECT_TRUE(AreaIsZero(FitDownloadArea(rectDeg(100, 0, 120, 10), europe, 400, std::nullopt).area));
    // A limit that is not positive cannot be met: nothing to order, no division by it.
    for (double limit : {0.0, -5.0}) {
        const AreaFit f = FitDownloadArea(rectDeg(0, 40, 10, 50), europe, limit, pointDeg(5, 45));
        EXPECT_EQ(f.problem, AreaProblem::Unusable) << limit;
        EXPECT_TRUE(AreaIsZero(f.area));
    }
    // The width is taken eastwards across the 180th meridian, 20 degrees and not 340, and the area
    // is plain degrees times degrees: 20 x 10 = 200, with no shrinking towards the poles.
    EXPECT_NEAR(GeoRectAreaSqDeg(rectDeg(170, 0, -170, 10)), 200, 1e-6);
}

// --- the request set-up -----------------------------------------------------------------------------------

TEST(WeatherRequestSetupRules, ModelsTextsAndTheStartButton)
{
    WeatherSub sub;
    sub.products[1] = productOf(1, -180, -80, 180, 80);
    sub.products[5] = productOf(5, -30, 30, 40, 70);
    sub.products[5].validUntil = 40000;   // expired
    sub.products[10] = productOf(10, -180, -80, 180, 80);
    sub.productOrder = {5, 10, 1};
    sub.loaded = true;
    // The list follows productOrder (5, 10, 1) and not the ids, and leaves out product 5 because
    // its last day 40000 lies before 45000. The entry -99 is added after the models and is there
    // even with an empty subscription, since that is how a first subscription gets ordered.
    EXPECT_EQ(OrderableModels(sub, 45000), (std::vector<ModelItem>{{"Model 10", 10}, {"Model 1", 1}, {"Subscription", -99}}));
    EXPECT_EQ(OrderableModels(WeatherSub{}, 45000), (std::vector<ModelItem>{{"Subscription", -99}}));
    EXPECT_EQ(PeriodItemText(1), "1 day");
    EXPECT_EQ(PeriodItemText(10), "10 days");
    EXPECT_EQ(TimeStepItemText(1), "1 hour");
    EXPECT_EQ(TimeStepItemText(6), "6 hours");
    // Protocol 5 is the exchange of files by hand and 1 is HTTP; the same numbers are stored in
    // the connection settings.
    EXPECT_EQ(StartButtonCaption(5), "Save Request File");
    EXPECT_EQ(StartButtonCaption(1), "Start Download");

    struct Case {
        std::int32_t model;
        bool areaZero, anyParameter;
        double scale;
        bool enabled;
    };
    // Columns are model, area is zero, some parameter ticked, chart scale, expected state. An
    // ordinary model needs an area, a parameter and a scale above 250000. Model 10 (cyclones) and
    // -99 (the subscription) are startable with none of these, because neither depends on the
    // chosen area or parameters.
    const Case cases[] = {{1, false, true, 500000, true},  {1, false, true, 250000, false}, {1, true, true, 1e6, false},
                          {1, false, false, 1e6, false},   {10, true, false, 250000, true}, {-99, true, false, 250000, true}};
    for (const Case& c : cases) EXPECT_EQ(StartEnabled(c.model, c.areaZero, c.anyParameter, c.scale), c.enabled) << c.model << " " << c.scale;
}

TEST(WeatherRequestSetupRules, SizeEstimate)
{
    WeatherSub_Product p = productOf(1, -180, -80, 180, 80);
    // One input is changed step by step through this test, and the later cases are copies of it,
    // so each case inherits what was set before it. The product is held by pointer: p has to
    // outlive all the copies.
    SizeInput in;
    in.model = 1;
    in.product = &p;
    in.parameters = {1};
    in.periodDays = 10;
    in.stepHours = 6;
    in.areaSize = 100;
    in.scale = 1e6;
    // 40 is the number of time steps, 10 days x 24 / 6 hours; 2 and 1024 are the parameter's size
    // factor and its fixed part. The sum 9024 / 1024 = 8.81 is shown rounded.
    EXPECT_EQ(EstimateDownloadSize(in).text, "Estimated Size: 9 kb");   // (100 x 2 x 40 + 1024) / 1024
    in.cyclones = true;
    // The extra 56 kb agrees with 57600 / 1024 = 56.25, where 57600 is the cyclone area checked
    // below: (9024 + 57600) / 1024 = 65.06.
    EXPECT_EQ(EstimateDownloadSize(in).text, "Estimated Size: 65 kb");
    in.scale = 250000;
    // At 250000 the advice to zoom out takes the place of the size, the same scale at which the
    // start button is disabled for an ordinary model.
    const SizeEstimate zoom = EstimateDownloadSize(in);
    EXPECT_TRUE(zoom.warning);
    EXPECT_EQ(zoom.text, kZoomOutText);
    in.scale.reset();   // no chart view: no zoom rule

    SizeInput cyclone = in;
    cyclone.model = 10;
    cyclone.areaSize = 0;
    cyclone.cyclones = false;
    // The cyclone model replaces the area of 0 with its own, 360 x 160 degrees (80 S to 80 N) =
    // 57600, so an estimate appears although nothing was selected on the chart.
    EXPECT_EQ(EstimateDownloadSize(cyclone).areaSize, 57600.0);
    EXPECT_TRUE(EstimateDownloadSize(cyclone).shown);

    struct Hidden {
        const char* what;
        SizeInput input;
    };
    // Each copy spoils one input, and the estimate must then be hidden instead of showing a
    // meaningless number. A step of 0 would otherwise be a divisor.
    SizeInput noArea = in, notFound = in, noStep = in, negativeStep = in, unknownParameter = in;
    noArea.areaSize = 0;
    notFound.product = nullptr;
    noStep.stepHours = 0;
    negativeStep.stepHours = -6;
    unknownParameter.parameters = {99};
    // The copies have cyclones switched on. Left on, the cyclone part would keep the sum above 0
    // and the unknown parameter would not be what hides the estimate.
    unknownParameter.cyclones = false;
    for (const Hidden& h : {Hidden{"no area", noArea}, Hidden{"not subscribed", notFound}, Hidden{"step 0", noStep},
                            Hidden{"negative step", negativeStep}, Hidden{"sum 0", unknownParameter}})
        EXPECT_FALSE(EstimateDownloadSize(h.input).shown) << h.what;
}

TEST(WeatherRequestSetupRules, RequestsAndWhatAPreviousOneRestores)
{
    // The order is model, period in days, step in hours, north, south, west, east, parameters,
    // cyclones. The product built from it starts with period and step and has the model third.
    RequestChoice c{33, 5, 6, 50, 40, -10, 5, {2, 1}, true};
    const WeatherRequest r = BuildDataRequest(c);
    ASSERT_EQ(r.Products.size(), 2u);
    EXPECT_EQ(r.Products[0], (WeatherRequestProduct{5, 6, 33, 50, 40, -10, 5, {2, 1}, false}));
    // Ticking cyclones adds a second product with fixed contents: 3 days at 1 hour steps of
    // product 10, parameter 13, from 80 N to 80 S round the globe. The area chosen for the first
    // product has no influence on it.
    EXPECT_EQ(r.Products[1], (WeatherRequestProduct{3, 1, 10, 80, -80, -180, 180, {13}, false}));
    c.model = 10;
    c.cyclones = false;
    // With the cyclone model chosen directly, its fixed north edge of 80 replaces the 50 that is
    // still in the choice.
    EXPECT_EQ(BuildDataRequest(c).Products.at(0).North, 80);

    WeatherSub sub;
    sub.products[33] = productOf(33, -30, 30, 40, 70);
    sub.products[10] = productOf(10, -180, -80, 180, 80);
    sub.productOrder = {33, 10};
    sub.loaded = true;
    // The request holds products 33 and 10. Restoring takes 33 as the model and reads the
    // accompanying 10 as the cyclones tick, the reverse of how the request was built.
    WeatherRequest both = BuildDataRequest({33, 5, 6, 50, 40, -10, 5, {2, 7}, true});
    const auto restored = RestoreFromRequest(both, sub);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->model, 33);
    EXPECT_TRUE(restored->cyclones);
    EXPECT_EQ(restored->periodDays, 5);
    EXPECT_EQ(restored->stepHours, 6);
    EXPECT_EQ(restored->parameters, std::vector<std::int32_t>{2});   // 7 is no longer offered
    // Product 10 on its own restores the cyclone model; a product the subscription lacks restores nothing.
    const auto alone = RestoreFromRequest(BuildDataRequest({10, 3, 1, 0, 0, 0, 0, {13}, false}), sub);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->model, 10);
    EXPECT_FALSE(alone->cyclones);
    // Product 77 is not in the subscription, so the result is an empty optional and there is no
    // partly filled choice to handle.
    EXPECT_FALSE(RestoreFromRequest(BuildDataRequest({77, 3, 1, 0, 0, 0, 0, {1}, false}), sub));
}

// --- the request progress ---------------------------------------------------------------------------------

TEST(WeatherRequestProgressRules, CaptionsOfARequestUnderWay)
{
    // The three flags are: just sent, by hand, subscription. A request that is not just sent is
    // one found again on a later visit, which is why the caption changes from "sent to server" to
    // "is pending" and the continue button becomes enabled.
    const RequestPageView sentByHand = RequestPageOf(true, true, false, "orders@x");
    EXPECT_EQ(sentByHand.caption, "Weather forecast request genererated, waiting for response file(s)...");
    EXPECT_EQ(sentByHand.button, "Load Reply Files");
    EXPECT_EQ(sentByHand.instructions,
              "Send the request file by email to  'orders@x'.  Complete the download process by importing the reply files received using the "
              "'Load Reply Files' button.");
    EXPECT_EQ(RequestPageOf(false, true, true, "a").caption, "Subscription request in progress, waiting for response file(s)...");
    // rfind with position 0 compares at the start of the text alone, so this tests the beginning
    // of the instructions and leaves their ending open.
    EXPECT_EQ(RequestPageOf(false, true, true, "a").instructions.rfind("Send the previously generated request file by email to  'a'", 0), 0u);
    const RequestPageView sent = RequestPageOf(true, false, false, "a");
    EXPECT_EQ(sent.caption, "Weather forecast request sent to server, waiting for response...");
    EXPECT_EQ(sent.button, "Continue Download");
    EXPECT_FALSE(sent.buttonEnabled);
    EXPECT_FALSE(sent.instructionsShown);
    EXPECT_EQ(RequestPageOf(false, false, true, "a").caption, "Subscription request is pending, continue or cancel download...");
    EXPECT_TRUE(RequestPageOf(false, false, true, "a").buttonEnabled);

    testing::TempProgramFolder dir;
    // The temporary stream closes at the end of the statement, so the file exists on disk before
    // the text is asked for.
    std::ofstream(dir.path() / "req.xml") << "x";
    const std::string folder = dir.path().string() + "/";
    // The folder is passed and printed with its trailing slash. The text depends on the file being
    // present: a name that is not found gives no text at all.
    EXPECT_EQ(RequestFileInfoText(folder, "req.xml"), "Request file 'req.xml' was saved to '" + folder + "'.");
    EXPECT_FALSE(RequestFileInfoText(folder, "gone.xml"));
    EXPECT_FALSE(RequestFileInfoText("", ""));
    EXPECT_FALSE(RequestFileInfoText(folder, "")) << "a folder is not a saved request file";
}

TEST(WeatherRequestProgressRules, OnePollOfTheManager)
{
    struct Case {
        const char* what;
        PollInput in;
        bool failed, wait, complete, timerOn, ended;
        const char* caption;
    };
    // The input columns are the manager's result, whether the request is still active, by hand,
    // state, percentage and error. Result 0 brings a new status and 1 means nothing new; the other
    // results here count as a failed poll and stop the timer. By hand, 50 percent stops polling to
    // wait for the user's files, while at 90 polling goes on. Completion needs result 0 together
    // with a request that is no longer active: the row that failed and ended is not complete.
    const Case cases[] = {
        {"connected at 40", {0, true, false, 1, 40, ""}, false, false, false, true, false, nullptr},
        {"receiving", {0, true, false, 2, 60, ""}, false, false, false, true, false, kRepliesArrivingText},
        {"done", {0, false, false, 3, 100, ""}, false, false, true, false, true, nullptr},
        {"nothing new (1)", {1, true, false, 1, 40, ""}, false, false, false, true, false, nullptr},
        {"by hand at 50", {0, true, true, 1, 50, ""}, false, true, false, false, false, nullptr},
        {"by hand at 90", {0, true, true, 1, 90, ""}, false, false, false, true, false, nullptr},
        {"by hand arriving", {0, true, true, 2, 95, ""}, false, false, false, true, false, kRepliesArrivingByHandText},
        {"refused, 21", {21, true, false, 0, 0, ""}, true, false, false, false, false, nullptr},
        {"busy, 170", {170, true, false, 0, 0, ""}, true, false, false, false, false, nullptr},
        {"failed and ended", {-2147467259, false, false, 0, 0, ""}, true, false, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        const PollOutcome o = PollOutcomeOf(c.in);
        EXPECT_EQ(o.failed, c.failed) << c.what;
        EXPECT_EQ(o.waitForReplyFiles, c.wait) << c.what;
        EXPECT_EQ(o.complete, c.complete) << c.what;
        EXPECT_EQ(o.timerOn, c.timerOn) << c.what;
        EXPECT_EQ(o.ended, c.ended) << c.what;
        EXPECT_EQ(o.caption.has_value(), c.caption != nullptr) << c.what;
        if (c.caption && o.caption) EXPECT_EQ(*o.caption, c.caption) << c.what;
        // A failed poll makes no promise about the progress value, so it is compared for the other
        // rows alone.
        if (!c.failed) EXPECT_EQ(o.progress, c.in.percentage) << c.what;
    }
    EXPECT_EQ(PollOutcomeOf({0, true, false, 1, 10, "No data"}).errorText, "No data");
}

// A request that stopped with its error (no network: the data centre not found) is told once: the poll
// that sees the failed state shows the error, stops polling and says so in the caption; the request stays
// for "Continue Download" or "Cancel Download". An error that stays the same while the request goes on
// (a damaged reply file lying in the folder) is shown by the first poll only.
TEST(WeatherRequestProgressRules, AFailedRequestIsToldOnceAndStopsPolling)
{
    const std::string lost = "The data centre 'gribs.example' was not found.";
    // The poll itself succeeds here (result 0) and it is the request that has stopped. That is why
    // requestFailed is set while failed stays false, and ended stays false because the request can
    // still be continued or cancelled.
    PollInput in{0, true, false, kRequestFailedState, 0, lost};
    PollOutcome o = PollOutcomeOf(in);
    EXPECT_TRUE(o.requestFailed);
    EXPECT_EQ(o.errorText, lost);
    EXPECT_FALSE(o.timerOn);
    EXPECT_FALSE(o.complete);
    EXPECT_FALSE(o.ended);
    EXPECT_FALSE(o.failed);
    ASSERT_TRUE(o.caption);
    EXPECT_EQ(*o.caption, "Weather forecast request failed, continue or cancel download...");
    EXPECT_EQ(o.failureText, lost);
    in.subscription = true;
    in.error.clear();
    // The caption comes from the state and not from the error text, so it appears even when the
    // error is empty.
    EXPECT_EQ(PollOutcomeOf(in).caption, "Subscription request failed, continue or cancel download...");
    // A resumed page says so too, with the button to try again.
    const RequestPageView resumed = RequestPageOf(false, false, false, "a", lost);
    EXPECT_EQ(resumed.caption, "Weather forecast request failed, continue or cancel download...");
    EXPECT_TRUE(resumed.buttonEnabled);
    EXPECT_TRUE(resumed.instructionsShown);
    EXPECT_EQ(resumed.instructions, lost);

    const std::string damaged = "The reply file 'a.jwp' in '/in' cannot be read (damaged or incomplete); it was left there.";
    PollInput waiting{0, true, false, 1, 0, damaged};
    EXPECT_EQ(PollOutcomeOf(waiting).errorText, damaged);
    // What the user has been told is part of the input: the caller hands the last message back,
    // and an equal error is then suppressed while the timer keeps running.
    waiting.toldError = damaged;
    o = PollOutcomeOf(waiting);
    EXPECT_EQ(o.errorText, "");
    EXPECT_TRUE(o.timerOn);
    EXPECT_FALSE(o.requestFailed);
}

TEST(WeatherRequestProgressRules, ReplyFilesCompletionAndLoads)
{
    testing::TempProgramFolder dir;
    for (const char* name : {"b.dat", "a.txt", "c.JWP", "z.jwp"}) std::ofstream(dir.path() / name) << "x";
    std::filesystem::create_directory(dir.path() / "folder.jwp");   // a folder is no reply file
    // Extensions are matched without regard to case, and .jwp files come before .dat files, so
    // z.jwp precedes b.dat. A missing folder gives an empty list and no exception.
    EXPECT_EQ(ReplyFileNames(dir.path()), (std::vector<std::string>{"c.JWP", "z.jwp", "b.dat"}));
    EXPECT_TRUE(ReplyFileNames(dir.path() / "missing").empty());

    // The date formatter is passed in, which keeps the expected lines independent of the locale:
    // day 40830 is printed as its number.
    const auto date = [](double t) { return std::to_string(static_cast<int>(t)); };
    EXPECT_EQ(CompletePageOf({}, true, date).caption, "The subscription data was successfully downloaded.");
    EXPECT_EQ(CompletePageOf({}, false, date).caption, "The subscription data was successfully downloaded, but import of the data failed!");
    EXPECT_FALSE(CompletePageOf({}, true, date).loadShown);
    WeatherFileInfo gfs, storms, third;
    gfs.FileName = "/w/a.grb";
    gfs.Name = "GFS";
    gfs.StartDate = 40830;
    gfs.Period = 1;
    storms.FileName = "/w/s.XML";
    storms.Name = "Cyclones";
    storms.StartDate = 40831;
    storms.Period = 3;
    third.FileName = "/w/t.nc";
    const CompletePageView two = CompletePageOf({gfs, storms, third}, true, date);
    EXPECT_EQ(two.caption, kCompleteFilesCaption);
    // The page has two lines, so the third file is not listed although it was passed in.
    EXPECT_EQ(two.lines, (std::vector<std::string>{"GFS  (Start Date 40830, 1 day)", "Cyclones  (Start Date 40831, 3 days)"}));

    using K = WeatherLoadKind;
    struct Case {
        const char* what;
        std::vector<WeatherFileInfo> files;
        int version;
        std::vector<PlannedLoad> plan;
    };
    // A cyclone file is loaded ahead of the threaded one whichever order the files arrive in, and
    // its extension is recognised in capitals. An .nc file takes part from version 500 on; below
    // that it is passed over, and a .grb behind it is loaded instead.
    const Case cases[] = {
        {"grb, xml", {gfs, storms}, 402, {{"/w/s.XML", K::Cyclone}, {"/w/a.grb", K::Thread}}},
        {"xml, grb", {storms, gfs}, 402, {{"/w/s.XML", K::Cyclone}, {"/w/a.grb", K::Thread}}},
        {"xml, nc below 500", {storms, third}, 402, {{"/w/s.XML", K::Cyclone}}},
        {"xml, nc at 500", {storms, third}, 500, {{"/w/s.XML", K::Cyclone}, {"/w/t.nc", K::Thread}}},
        {"nc, grb", {third, gfs}, 402, {{"/w/a.grb", K::Thread}}},
        {"one grb", {gfs}, 402, {{"/w/a.grb", K::Thread}}},
        {"one nc below 500", {third}, 402, {}},
        {"one nc at 500", {third}, 500, {{"/w/t.nc", K::Thread}}},
        {"none", {}, 500, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadAndReturnPlan(c.files, c.version), c.plan) << c.what;
}

// --- the subscription and connection pages --------------------------------------------------------------

TEST(WeatherConnectionPageRules, SubscriptionLines)
{
    // No subscription at all and one that is not marked as loaded give the same single line. No
    // date is printed in either case, so the formatter can be left empty.
    EXPECT_EQ(SubscriptionLines(nullptr, 0, {}), std::vector<std::string>{kNoSubscriptionText});
    WeatherSub sub;
    sub.products[2] = productOf(2, -30, 30, 40, 70);
    sub.products[2].validUntil = 44999;   // yesterday
    sub.products[3] = productOf(3, -180, -80, 180, 80);
    sub.products[3].coverageGuid = "{00000000-0000-0000-0000-000000000002}";
    sub.products[3].periods = {1};
    sub.products[3].timeSteps = {1};
    sub.products[3].objects.clear();
    sub.products[4] = productOf(4, 0, 0, 1, 1);
    // The coverage id decides the area line before the edges do: this product prints "Worldwide"
    // although its rectangle is 1 x 1 degree, while the other id set on product 3 leaves the text
    // after "Area:" empty. Product 2, with no id set, prints its edges.
    sub.products[4].coverageGuid = kWorldwideCoverage;
    sub.products[4].periods.clear();
    sub.products[4].timeSteps = {48};
    sub.products[4].objects.clear();
    sub.productOrder = {2, 3, 4};
    EXPECT_EQ(SubscriptionLines(&sub, 45000, {}), std::vector<std::string>{kNoSubscriptionText});   // not loaded
    sub.loaded = true;
    const auto date = [](double t) { return "day " + std::to_string(static_cast<int>(t)); };
    // The forecast line takes the longest period and the finest step: 3, 5, 10 and 3, 6 give 10
    // days with 3 hours. No periods give 0 days, and a single step of 48 is shown as 24, the
    // coarsest value the line reports. An empty line closes each product.
    const std::vector<std::string> expected = {
        "Model 2", "About 2", "Expired day 44999", "Subscription limited to 400 sq. degrees",
        "Area: North: 70\u00B000.00'N South: 30\u00B000.00'N East: 040\u00B000.00'E West: 030\u00B000.00'W",
        "Forecast period up to 10 days with 3 hours resolution", "Available Parameters:", "    - Pressure  (mean sea level)", "    - Wind  (10 m)", "",
        "Model 3", "About 3", "Valid until day 50000", "Subscription limited to 400 sq. degrees", "Area:",
        "Forecast period up to 1 day with 1 hour resolution", "Available Parameters:", "",
        "Model 4", "About 4", "Valid until day 50000", "Subscription limited to 400 sq. degrees", "Area: Worldwide",
        "Forecast period up to 0 days with 24 hours resolution", "Available Parameters:", ""};
    EXPECT_EQ(SubscriptionLines(&sub, 45000, date), expected);
}

TEST(WeatherConnectionPageRules, SettingsShownAndSaved)
{
    WeatherDLConfig c;
    EXPECT_FALSE(ConnectionViewOf(c, 402).commonShown);   // not loaded: only the "edit by hand" label
    c.Loaded = true;
    c.ProtocolType = 1;
    c.Host = 2;
    c.Timeout = 45;
    c.AttachmentSize = 700;
    c.FileAttachmentSize = 900;
    c.HTTPProxyType = 3;
    c.HTTPProxyServer = "proxy";
    c.HTTPProxyPort = 8080;
    c.HTTPProxyAuthType = 1;
    c.HTTPProxyUser = "u";
    c.HTTPProxyPassword = "p";
    ConnectionView v = ConnectionViewOf(c, 402);
    EXPECT_TRUE(v.commonShown && v.httpShown && v.manualShown && v.userShown && v.saveEnabled && v.manualLogin);
    // The page counts its choices from 0 and the settings do not: host 2 is region 1, and proxy
    // type 3 is choice 2 because type 2 has no choice on the page.
    EXPECT_EQ(v.region, 1);
    EXPECT_EQ(v.attachmentSize, 700);
    EXPECT_EQ(v.proxyType, 2);
    v = ConnectionViewOf(c, 500);
    EXPECT_TRUE(v.regionsOnlyEurope);
    // From version 500 the stored host 2 is overridden by the one region offered, and the
    // attachment size is read from FileAttachmentSize instead of AttachmentSize.
    EXPECT_EQ(v.region, 0);
    EXPECT_EQ(v.attachmentSize, 900);

    struct Unusable {
        const char* what;
        int protocol, host, proxy, auth, version;
    };
    // Each row has one setting the page cannot represent and valid values for the rest. The whole
    // page is then withheld and saving is disabled, so an unknown setting is not overwritten by a
    // default.
    for (const Unusable& u : {Unusable{"protocol 2", 2, 1, 0, 2, 402}, Unusable{"region 4", 1, 4, 0, 2, 402}, Unusable{"proxy 2", 1, 1, 2, 2, 402},
                              Unusable{"login 0", 1, 1, 0, 0, 402}}) {
        c.ProtocolType = u.protocol;
        c.Host = u.host;
        c.HTTPProxyType = u.proxy;
        c.HTTPProxyAuthType = u.auth;
        const ConnectionView bad = ConnectionViewOf(c, u.version);
        EXPECT_FALSE(bad.commonShown) << u.what;
        EXPECT_FALSE(bad.saveEnabled) << u.what;
    }

    // Saving: empty or wrong numbers fall back; "Direct" leaves the manual proxy's fields alone.
    c.HTTPProxyType = 3;
    c.HTTPProxyServer = "proxy";
    ConnectionEdits e;
    e.protocol = 0;
    e.region = 0;
    e.proxyType = 1;
    e.httpShown = true;
    e.timeout = "";
    // A number followed by other characters is rejected as a whole: "12x" becomes the default 1000
    // and not 12. An empty timeout becomes 30. Each value is stored in both of its fields,
    // whichever protocol is in use.
    e.attachmentSize = "12x";
    e.proxyServer = "other";
    ApplyConnectionEdits(c, e);
    EXPECT_EQ(c.ProtocolType, 1);
    EXPECT_EQ(c.Host, 1);
    EXPECT_EQ(c.Timeout, 30);
    EXPECT_EQ(c.SmtpTimeout, 30);
    EXPECT_EQ(c.AttachmentSize, 1000);
    EXPECT_EQ(c.FileAttachmentSize, 1000);
    EXPECT_EQ(c.HTTPProxyType, 1);
    EXPECT_EQ(c.HTTPProxyServer, "proxy");
    e.proxyType = 2;
    // The proxy server and port are taken over once the manual fields are shown. An unreadable
    // port falls back to 3128, and blanks around a number are accepted, so " 60 " is 60.
    e.manualShown = true;
    e.proxyPort = "abc";
    e.timeout = " 60 ";
    e.protocol = 1;
    ApplyConnectionEdits(c, e);
    EXPECT_EQ(c.HTTPProxyServer, "other");
    EXPECT_EQ(c.HTTPProxyPort, 3128);
    EXPECT_EQ(c.HTTPProxyAuthType, 2);
    EXPECT_EQ(c.Timeout, 60);
    // Choice 1 on the page is stored as protocol 5, and that stored value is what turns the start
    // button into "Save Request File".
    EXPECT_EQ(c.ProtocolType, 5);
    EXPECT_EQ(StartButtonCaption(c.ProtocolType), "Save Request File");
}

}  // namespace
}  // namespace orveld
