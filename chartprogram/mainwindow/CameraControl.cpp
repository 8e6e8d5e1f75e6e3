/*
 * Switches a camera controller on and off and keeps it aimed, working on a CameraValues that the
 * caller owns. ckCameraClick() sets the starting state; each CameraControllerStep() then polls the
 * status, reads the view angles and sends the aim when the status calls for it. The required entry
 * points are covered by present(), while PutCurOBJ and SetResetPan are optional and tested where
 * they are used.
 */
#include "chartprogram/mainwindow/CameraControl.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/keyboard/OptionalLibraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr int kFovTextSize = 256;
constexpr std::size_t kObjectTextMax = 40;

int fourDigits(double value) {
    // The negated test also turns NaN into 0. The cap comes before the cast because converting a
    // double too large for int is undefined.
    if (!(value > 0)) return 0;
    return static_cast<int>(std::min(value, 65535.0));
}

// A failed position computation leaves the old aim untouched, and without a screen position
// AimScreen keeps its last value.
void placeAim(CameraValues& camera, const CameraInputs& in, double bearingDeg) {
    GeoPoint aim;
    if (DirPosComputation(in.OwnShipPos, &aim, bearingDeg * kDegToRad, CameraAimDistanceNm(in)) != 0) return;
    camera.AimPos = aim;
    QPoint p;
    if (in.toScreen && in.toScreen(aim, &p)) camera.AimScreen = p;
}

}  // namespace

CameraControllerApi CameraControllerFromLibraries() {
    const auto& libs = keyboard::optionalLibraries();
    CameraControllerApi api;
    if (!libs.camera) return api;
    if (libs.RAVNGetStat) api.GetStat = [f = libs.RAVNGetStat] { return static_cast<int>(f()); };
    if (libs.RAVNGetError) api.GetError = [f = libs.RAVNGetError] { return static_cast<int>(f()); };
    if (libs.RAVNGetFOVPT)
        api.GetFOVPT = [f = libs.RAVNGetFOVPT](char* text, int size) {
            // The library writes a short text; a generous buffer, terminated whatever it does.
            std::array<char, 4096> buffer{};
            const int r = static_cast<int>(f(buffer.data()));
            buffer.back() = 0;
            std::snprintf(text, static_cast<std::size_t>(size), "%s", buffer.data());
            return r;
        };
    if (libs.RAVNPutTP) api.PutTP = [f = libs.RAVNPutTP](const char* t) { return static_cast<int>(f(t)); };
    if (libs.RAVNPutCurOBJ) api.PutCurOBJ = [f = libs.RAVNPutCurOBJ](const char* t) { return static_cast<int>(f(t)); };
    if (libs.RAVNSetResetPan) api.SetResetPan = [f = libs.RAVNSetResetPan](int on) { return static_cast<int>(f(on)); };
    if (libs.RAVNPutCmd) api.PutCmd = [f = libs.RAVNPutCmd](int c) { return static_cast<int>(f(c)); };
    return api;
}

double CameraAimDistanceNm(const CameraInputs& in) {
    if (in.PixelsPerNm == 0 || !std::isfinite(in.PixelsPerNm)) return 0.5;
    // For a box of 800 by 600 pixels at 100 pixels per NM this gives 600 * 0.25 / 100 = 1.5 NM.
    return std::min(in.BoxWidth, in.BoxHeight) * 0.25 / in.PixelsPerNm;
}

void ckCameraClick(bool on, const CameraControllerApi& api, CameraValues& camera, const CameraInputs& in) {
    camera.CameraOn = on;
    if (api.present()) {
        // The zero position marks the aim as not yet placed, so a later step puts it along the pan
        // the camera reports.
        camera.AimPos = GeoPoint{};
        api.PutCmd(on ? 1 : 2);
        camera.Status = on ? 2 : 0;
    } else {
        placeAim(camera, in, in.OwnCourse);
    }
    camera.Target = -1;
}

std::string CameraAimSentence(double distanceNm, double bearingDeg, double ownCourseDeg) {
    char text[32];
    // For example 1.5 NM, 90.25 degrees and course 180 become 150, 9025 and 18000, sent as
    // "009623414650T".
    std::snprintf(text, sizeof text, "%04X%04X%04XT", fourDigits(distanceNm * 100), fourDigits(bearingDeg * 100),
                  fourDigits(ownCourseDeg * 100));
    return text;
}

CameraStepResult CameraControllerStep(const CameraControllerApi& api, CameraValues& camera, const CameraInputs& in) {
    CameraStepResult r;
    if (!api.present() || !camera.CameraOn) return r;
    const int status = api.GetStat();
    // The old status is compared before it is overwritten: a drop from 2 or more to below 2 clears
    // the box. As switching on sets 2, this can happen at the first step.
    if (camera.Status > 1 && status < 2) r.uncheck = true;
    camera.Status = status;
    if (camera.Status > 16) {
        camera.Status = api.GetError();
        r.uncheck = true;
        r.errorCode = camera.Status;
    }
    if (camera.Status % 2 != 0) {
        std::array<char, kFovTextSize> text{};
        float fov = 0, pan = 0, tilt = 0;
        // The numbers are read into locals and stored together, so a short or non-finite answer
        // keeps the previous view.
        if (api.GetFOVPT(text.data(), static_cast<int>(text.size())) > 0 &&
            std::sscanf(text.data(), "%f%f%f", &fov, &pan, &tilt) == 3 && std::isfinite(fov) && std::isfinite(pan) &&
            std::isfinite(tilt)) {
            camera.FieldOfView = fov;
            camera.Pan = pan;
            camera.Tilt = tilt;
        }
        if (camera.AimPos.x == 0 && camera.AimPos.y == 0) placeAim(camera, in, camera.Pan);
    }
    if (camera.Status == 7) {
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, in.OwnShipPos, camera.AimPos);
        r.sentTP = CameraAimSentence(d, b, in.OwnCourse);
        api.PutTP(r.sentTP.c_str());
        if (api.PutCurOBJ) {
            api.PutCurOBJ(camera.ObjectText1.substr(0, kObjectTextMax).c_str());
            api.PutCurOBJ(camera.ObjectText2.substr(0, kObjectTextMax).c_str());
        }
        if (camera.PanResetPending) {
            // The request is cleared even when the controller has no SetResetPan, so it does not
            // stay pending.
            camera.PanResetPending = false;
            if (api.SetResetPan) api.SetResetPan(1);
        }
    }
    // With CameraOn cleared, later steps return at once until the box is switched on again.
    if (r.uncheck) camera.CameraOn = false;
    return r;
}

}  // namespace orveld
