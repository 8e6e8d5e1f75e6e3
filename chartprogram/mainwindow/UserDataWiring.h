// The main window's side of the user-data parts: the host they ask (UserDataHost: placement, replay
// labels and buttons, the main chart view's centre, the station link and FTP client, which the
// network endpoints will serve), the object sentences from the sensor ports (SensorObjects), the
// replayed targets into the main window's target store, and the 10 s timer's steps for them: the
// route-saved and replication countdowns and the transfer error notice. The replay record, the replay
// steps and the chart-usage record are the supervision's steps (its hooks call the user objects).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   UserDataWiring userData(form);          // owned by TForm1
#pragma once

#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/common/UserDataHost.h"

#include <QtCore/QPointer>

#include <memory>
#include <string>

class QWidget;

namespace orveld {

class AisTargetStore;
class AisTargetStoreSink;
class TForm1;
struct TargetEnvironment;

class UserDataWiring final : public UserDataHost, public SensorObjects {
public:
    explicit UserDataWiring(TForm1& form);
    ~UserDataWiring() override;
    UserDataWiring(const UserDataWiring&) = delete;
    UserDataWiring& operator=(const UserDataWiring&) = delete;

    void install();
    void uninstall();
    // The main window's target store takes the replayed targets.
    void setTargetStore(AisTargetStore* store, TargetEnvironment* env);

    // ---- the 10 s timer's steps (SecondaryTimers' hooks) ---------------------------------------------------
    // The replication countdown: at 0 the routes go to the other station.
    void replicationTick();
    // The route-output countdown: at 0 the route sentence files are written (and replicated).
    void routeOutputTick();
    // The error box of received user data, once.
    void showReceivedDataError();

    // ---- UserDataHost -------------------------------------------------------------------------------------
    void RequestOverlayRedraw() override;
    int ScaleIndex() const override;
    int ReplayDisplayFlags() const override;
    MainWindowPlacement Placement() const override;
    void ReleaseRoutePrintButton() override;
    void ShowReplayClock(int day, int month, int year, int hour, int minute) override;
    void ReplayFastTick() override;
    void SetHeadingText(std::string_view text) override;
    void PressTargetButtons() override;
    void ReleaseReplayButton() override;
    GeoPoint ChartCentre() const override;
    // A chart cell covers the position: the main view finds a top cell there.
    bool ChartInfoAt(GeoPoint position) const override;
    std::int32_t FollowedTargetId() const override;
    void StopFollowing(GeoPoint centre) override;
    // The station link and the FTP client of the network endpoints (nothing before they exist).
    std::string PartnerStationAddress() const override;
    bool PrepareTransferFtpClient() override;
    bool StationLinkConnected() const override;
    bool StationLinkSend(std::string_view text) override;
    // The weather-routing receive poll's route import.
    [[nodiscard]] bool WeatherRoutingImporting() const override;
    void SetWeatherRoutingImportedRoute(std::uint32_t id, std::string_view name) override;

    // ---- SensorObjects --------------------------------------------------------------------------------------
    void ReceiveObjectSentence(std::string_view token) override;
    void RequestObjectRedraw() override;
    // A point of an object an outside plotting system sends; the operator's own drawing (its point count,
    // object, colour and line mode) is left as it was.
    bool InsertUserObject(const GeoPoint& point, int kind, bool start, int pointIndexState, int colour) override;
    void RefreshDisplay() override;

    [[nodiscard]] const std::string& replayClockText() const { return m_replayClock; }
    [[nodiscard]] const std::string& headingText() const { return m_heading; }

private:
    std::uint32_t m_receivedObjectId = 0;   // the object the plotting system's points go to
    int m_receivedPoints = 0;               // and the points it has
    TForm1& m_form;
    std::unique_ptr<AisTargetStoreSink> m_sink;
    std::string m_replayClock;
    std::string m_heading;
};

}  // namespace orveld
