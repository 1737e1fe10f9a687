#pragma once

#include "server/core/servercore.h"
#include "server/core/serversettings.h"

#include <filesystem>
#include <string>

namespace tarvix::server {

// What the listen sequence shows. appendInfo and connectionsChanged come from any thread and
// must not call back into the controller before they are on the view's own thread.
class ListenView {
public:
    virtual ~ListenView() = default;
    virtual void setListenCaption(const std::string& caption) = 0;
    virtual void setStatus(const std::string& status) = 0; // status panel 1
    virtual void setConnections(const std::string& connections) = 0; // status panel 2
    virtual void setSettingsEnabled(bool enabled) = 0;
    virtual void setTrayHint(const std::string& hint) = 0;
    virtual void appendInfo(const std::string& line) = 0;
    virtual void showMessage(const std::string& text) = 0;
    // The count changed; answer with ListenController::showConnections.
    virtual void connectionsChanged() = 0;
};

// The listen button and what starting and stopping show: the settings page is enabled exactly
// while the server does not listen.
class ListenController {
public:
    ListenController(ServerCore& core, std::filesystem::path programFolder, ListenView& view);
    ~ListenController();
    ListenController(const ListenController&) = delete;
    ListenController& operator=(const ListenController&) = delete;

    // Stops when listening, else starts with these settings.
    void toggle(const ServerSettings& settings);
    // Applies the settings, creates a missing database and listens; false (and told) on failure.
    bool startListening(const ServerSettings& settings);
    void stopListening();
    bool isListening() const { return core_.isListening(); }
    void showConnections();

private:
    ServerCore& core_;
    std::filesystem::path programFolder_;
    ListenView& view_;
};

} // namespace tarvix::server
