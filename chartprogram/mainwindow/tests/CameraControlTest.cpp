// The camera controller's box and once-a-second exchange over a scripted controller.
#include "chartprogram/mainwindow/CameraControl.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orveld {
namespace {

// A controller that answers what the test sets and records what it is sent.
struct ScriptedController {
    int status = 0;
    int error = 0;
    // Three numbers separated by spaces, in the order field of view, pan, tilt: the default text
    // is read back as 40, 90 and -2.5.
    std::string fov = "40.0 90.0 -2.5";
    int fovResult = 1;
    std::vector<std::string> sent;   // "TP:...", "OBJ:...", "PAN:n", "CMD:n"

    // The entries capture this object, so it must outlive the table. They read the fields at the
    // moment of the call, so a test may change status or fov between steps. With withObjectTexts
    // false, PutCurOBJ stays unset, as with a controller that lacks this entry.
    CameraControllerApi api(bool withObjectTexts = true) {
        CameraControllerApi a;
        a.GetStat = [this] { return status; };
        a.GetError = [this] { return error; };
        a.GetFOVPT = [this](char* text, int size) {
            // Bounded by the caller's buffer size: a longer text is cut and still ends in a zero.
            std::snprintf(text, static_cast<std::size_t>(size), "%s", fov.c_str());
            return fovResult;
        };
        a.PutTP = [this](const char* t) {
            sent.push_back(std::string("TP:") + t);
            return 0;
        };
        if (withObjectTexts)
            a.PutCurOBJ = [this](const char* t) {
                sent.push_back(std::string("OBJ:") + t);
                return 0;
            };
        a.SetResetPan = [this](int on) {
            sent.push_back("PAN:" + std::to_string(on));
            return 0;
        };
        a.PutCmd = [this](int c) {
            sent.push_back("CMD:" + std::to_string(c));
            return 0;
        };
        return a;
    }
};

CameraInputs inputs() {
    CameraInputs in;
    in.OwnShipPos = GeoPoint{deg2nrm(10.0), deg2nrm(59.0)};
    in.OwnCourse = 45;
    in.PixelsPerNm = 100;
    in.BoxWidth = 800;
    in.BoxHeight = 600;
    // The position is ignored: finding (12, 34) in AimScreen shows that the aim went through this
    // conversion.
    in.toScreen = [](GeoPoint, QPoint* p) {
        *p = QPoint(12, 34);
        return true;
    };
    return in;
}

TEST(CameraControlTest, StatusDropsAndErrorsTakeTheBoxOff) {
    // before is the status held from the last step, reported and error are what the controller
    // answers now, and after is the status kept. An errorCode of -1 means that no error is
    // reported.
    struct Case {
        const char* what;
        int before, reported, error;
        bool uncheck;
        int errorCode, after;
    };
    // The second and third rows both report 1; only the status before differs, so the drop from 3
    // takes the box off while a start from 0 does not. In the last row the code from GetError, 42,
    // is kept as the status and not the reported 17.
    const Case cases[] = {
        {"running on", 3, 3, 0, false, -1, 3},
        {"a status falling below 2 after running", 2, 1, 0, true, -1, 1},
        {"still starting", 0, 1, 0, false, -1, 1},
        {"an error status", 3, 17, 42, true, 42, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController ctl;
        ctl.status = c.reported;
        ctl.error = c.error;
        CameraValues cam;
        cam.CameraOn = true;
        cam.Status = c.before;
        // With an aim already set, the step has no unset aim to place in these cases.
        cam.AimPos = GeoPoint{deg2nrm(10.1), deg2nrm(59.0)};
        const CameraStepResult r = CameraControllerStep(ctl.api(), cam, inputs());
        EXPECT_EQ(r.uncheck, c.uncheck);
        EXPECT_EQ(r.errorCode, c.errorCode);
        EXPECT_EQ(cam.Status, c.after);
        EXPECT_EQ(cam.CameraOn, !c.uncheck);
    }
}

TEST(CameraControlTest, OddStatusReadsTheFieldOfViewAndPlacesAnUnsetAimAlongThePan) {
    ScriptedController ctl;
    ctl.status = 3;
    CameraValues cam;
    cam.CameraOn = true;
    (void)CameraControllerStep(ctl.api(), cam, inputs());
    EXPECT_FLOAT_EQ(cam.FieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(cam.Pan, 90.0f);
    EXPECT_FLOAT_EQ(cam.Tilt, -2.5f);
    // A quarter of the smaller side (600 px) at 100 px per NM: 1.5 NM at 090 from own ship.
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, inputs().OwnShipPos, cam.AimPos);
    EXPECT_NEAR(d, 1.5, 0.01);
    EXPECT_NEAR(b, 90, 0.1);
    EXPECT_EQ(cam.AimScreen, QPoint(12, 34));
    // Nothing is aimed in state 3.
    EXPECT_TRUE(ctl.sent.empty());

    // A garbled report keeps the last values; a placed aim stays.
    const GeoPoint aim = cam.AimPos;
    // fovResult stays 1, so the call itself succeeds and only the text is bad: empty, too few
    // numbers, no numbers, and a NaN, which the standard C number parsing accepts and which
    // therefore has to be refused separately.
    for (const char* bad : {"", "12", "a b c", "nan 1 2"}) {
        ctl.fov = bad;
        (void)CameraControllerStep(ctl.api(), cam, inputs());
        EXPECT_FLOAT_EQ(cam.FieldOfView, 40.0f) << bad;
        EXPECT_EQ(cam.AimPos, aim);
    }
}

TEST(CameraControlTest, State7SendsTheAimTheTextsAndOnePanReset) {
    ScriptedController ctl;
    ctl.status = 7;
    CameraValues cam;
    cam.CameraOn = true;
    const CameraInputs in = inputs();
    // The bearing goes in as radians, while RhumbLineDistanceBearing below gives degrees back.
    ASSERT_EQ(DirPosComputation(in.OwnShipPos, &cam.AimPos, 135 * M_PI / 180.0, 2.0), 0);
    cam.ObjectText1 = std::string(50, 'A');
    cam.ObjectText2 = "LAXX7";
    cam.PanResetPending = true;
    const CameraStepResult r = CameraControllerStep(ctl.api(), cam, in);
    double d = 0, b = 0;
    RhumbLineDistanceBearing(d, b, in.OwnShipPos, cam.AimPos);
    // The expected sentence is built from the distance and bearing measured back from the stored
    // aim, not from 2.0 and 135, so rounding in the position cannot change a hex digit.
    EXPECT_EQ(r.sentTP, CameraAimSentence(d, b, 45));
    ASSERT_EQ(ctl.sent.size(), 4u);
    EXPECT_EQ(ctl.sent[0], "TP:" + r.sentTP);
    EXPECT_EQ(ctl.sent[1], "OBJ:" + std::string(40, 'A'));   // cut to 40 characters
    EXPECT_EQ(ctl.sent[2], "OBJ:LAXX7");
    EXPECT_EQ(ctl.sent[3], "PAN:1");
    EXPECT_FALSE(cam.PanResetPending);
    ctl.sent.clear();
    (void)CameraControllerStep(ctl.api(false), cam, in);
    ASSERT_EQ(ctl.sent.size(), 1u);   // no object texts without that entry, no second pan reset
    // Off: nothing at all.
    cam.CameraOn = false;
    ctl.sent.clear();
    (void)CameraControllerStep(ctl.api(), cam, in);
    EXPECT_TRUE(ctl.sent.empty());
}

TEST(CameraControlTest, AimSentenceHasFourHexDigitsPerField) {
    struct Case {
        double d, b, c;
        const char* text;
    };
    // The fields are distance, bearing and course in hundredths, closed by T: 2.0 gives 200 or
    // 00C8, 135.0 gives 13500 or 34BC, 45.0 gives 4500 or 1194. A distance of 1000.0 would need
    // 100000, more than 65535. A negative distance becomes 0000, and a course of 0.004 is less
    // than one hundredth and gives 0000 too.
    const Case cases[] = {
        {2.0, 135.0, 45.0, "00C834BC1194T"},
        {0.0, 0.0, 0.0, "000000000000T"},
        {1000.0, 359.5, 359.5, "FFFF8C6E8C6ET"},   // a distance beyond the field is held at FFFF
        {-1.0, 10.0, 0.004, "000003E80000T"},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraAimSentence(c.d, c.b, c.c), c.text) << c.d;
}

TEST(CameraControlTest, TheBoxTellsTheControllerOrPlacesTheAimAheadOfOwnShip) {
    ScriptedController ctl;
    CameraValues cam;
    // The target and the aim start with set values, so that the click's clearing of both can be
    // seen.
    cam.Target = 5;
    cam.AimPos = GeoPoint{deg2nrm(11.0), deg2nrm(59.0)};
    ckCameraClick(true, ctl.api(), cam, inputs());
    EXPECT_TRUE(cam.CameraOn);
    EXPECT_EQ(cam.Status, 2);
    EXPECT_EQ(cam.AimPos, GeoPoint{});   // the controller reports where it looks
    EXPECT_EQ(cam.Target, -1);
    ckCameraClick(false, ctl.api(), cam, inputs());
    EXPECT_EQ(cam.Status, 0);
    EXPECT_EQ(ctl.sent, (std::vector<std::string>{"CMD:1", "CMD:2"}));

    // Without a controller: ahead along own course, a quarter of the box's smaller side (0.5 NM unscaled).
    for (const double ppnm : {100.0, 0.0}) {
        CameraValues free;
        CameraInputs in = inputs();
        in.PixelsPerNm = ppnm;
        // An empty table stands for no controller. At 0 pixels per NM the 150 pixels cannot be
        // turned into a distance, hence the fixed 0.5 NM.
        ckCameraClick(true, CameraControllerApi{}, free, in);
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, in.OwnShipPos, free.AimPos);
        EXPECT_NEAR(d, ppnm > 0 ? 1.5 : 0.5, 0.01);
        EXPECT_NEAR(b, 45, 0.1);
        EXPECT_EQ(free.AimScreen, QPoint(12, 34));
    }
}

}  // namespace
}  // namespace orveld
