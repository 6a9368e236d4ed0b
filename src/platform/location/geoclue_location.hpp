#pragma once
// The device position from GeoClue 2, the desktop's location service, over the system D-Bus.
//
// The bus is only ever touched on one worker thread per manager, started by the authorisation
// request: it creates a GeoClue client at city accuracy and starts it, which is where GeoClue's
// agent asks the user. The outcome comes back as an authorisation change: authorised when the
// client started, denied when GeoClue or its agent refused, restricted when no bus or no GeoClue
// answers (the machine has no location service to authorise). Fixes come from the client's
// current location, or the next one it reports, within `fixTimeout`.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/location/location.hpp"

namespace brindlery::platform::location {

struct GeoClueOptions {
    // A D-Bus address to use instead of the system bus (tests run their own bus).
    std::optional<std::string> busAddress;
    std::string desktopId = "brindlery";
    std::chrono::milliseconds fixTimeout{30000};
    // The longest one D-Bus call may take, so that closing never waits long on a stuck service.
    std::chrono::milliseconds callTimeout{3000};
};

class GeoClueLocationManager final : public LocationManager {
public:
    GeoClueLocationManager(Poster poster, GeoClueOptions options = {});
    ~GeoClueLocationManager() override;

    void setDesiredAccuracy(double metres) override;
    Authorization authorizationStatus() const override { return status_; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

    struct Shared;

private:
    void deliverStatus(Authorization status);

    Poster poster_;
    GeoClueOptions options_;
    Authorization status_ = Authorization::notDetermined;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The program's location managers: GeoClue over the system bus.
LocationManagerFactory systemLocationManagers(Poster poster);

}  // namespace brindlery::platform::location
