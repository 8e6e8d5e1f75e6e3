// CameraControl: the camera controller on the bridge, free of Qt Widgets.
//   - ckCameraClick: the "Camera control" box switched on or off: the controller is told (command 1 on, 2
//     off) and its state set, or, without a controller, the aim point is put ahead of own ship;
//   - CameraControllerStep: the supervision's once-a-second exchange with a present controller: its status,
//     its error code, the field of view, pan and tilt it reports, and the aim it is sent ("%04X%04X%04XT":
//     distance and bearing from own ship in 0.01 NM and 0.01 degree, own course in 0.01 degree) with the
//     texts describing the object aimed at;
//   - FillCameraLayerInputs: what the camera line and field-of-view layers draw.
// The controller's entry points come from the keyboard mailbox library (CameraControllerFromLibraries);
// tests give their own.
//
// Thread safety: main thread only.
//
// Example:
//   CameraControllerApi api = CameraControllerFromLibraries();
//   CameraStepResult r = CameraControllerStep(api, camera, inputs);
//   if (r.uncheck) ckCamera->setChecked(false);
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <functional>
#include <string>

#include <QtCore/QPoint>

namespace orveld {

struct CameraControllerApi {
    std::function<int()> GetStat;
    std::function<int()> GetError;
    std::function<int(char* text, int size)> GetFOVPT;   // fills text (size bytes), > 0 when it did
    std::function<int(const char* text)> PutTP;
    std::function<int(const char* text)> PutCurOBJ;
    std::function<int(int on)> SetResetPan;
    std::function<int(int command)> PutCmd;
    [[nodiscard]] bool present() const { return GetStat && GetError && GetFOVPT && PutTP && PutCmd; }
};

// The entry points of the loaded keyboard mailbox library (empty when its camera interface is missing).
[[nodiscard]] CameraControllerApi CameraControllerFromLibraries();

// The camera's values as the steps see them (the main window copies them in from where they live and
// back after a step).
struct CameraValues {
    bool CameraOn = false;          // the "Camera control" box
    int Status = 0;                 // the controller's last status: 3 or 7 show the field of view, 7 aims
    float FieldOfView = 0, Pan = 0, Tilt = 0;   // degrees, as the controller reports them
    GeoPoint AimPos{};              // where the camera points ((0, 0): not yet placed)
    QPoint AimScreen{-10000, -10000};
    int Target = -1;                // the followed target, -1 none
    std::string ObjectText1, ObjectText2;
    bool PanResetPending = false;
};

// What the steps read of own ship and the chart box.
struct CameraInputs {
    GeoPoint OwnShipPos{};
    double OwnCourse = 0;           // degrees
    double PixelsPerNm = 0;
    int BoxWidth = 0, BoxHeight = 0;   // the chart box (ckCameraClick) or the screen (the supervision)
    std::function<bool(GeoPoint, QPoint*)> toScreen;
};

// The distance of a newly placed aim point: a quarter of the smaller side at the scale, 0.5 NM without one.
[[nodiscard]] double CameraAimDistanceNm(const CameraInputs& in);

void ckCameraClick(bool on, const CameraControllerApi& api, CameraValues& camera, const CameraInputs& in);

struct CameraStepResult {
    bool uncheck = false;           // the box goes off
    int errorCode = -1;             // shown once as "Errorcode: %d" (-1 none)
    std::string sentTP;             // the aim sent this step (empty none)
};
CameraStepResult CameraControllerStep(const CameraControllerApi& api, CameraValues& camera, const CameraInputs& in);

// The aim sentence for a distance (NM), bearing (degrees) and own course (degrees); each field is held in
// 0 .. 0xFFFF so that it keeps its four digits.
[[nodiscard]] std::string CameraAimSentence(double distanceNm, double bearingDeg, double ownCourseDeg);

}  // namespace orveld
