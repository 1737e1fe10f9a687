/*
 * Drives starting and stopping of the server core for a window and reports the outcome through the
 * ListenView. The constructor routes the core's info, connection and log callbacks to the view.
 * Starting applies the settings, creates a missing database and then listens; the view changes to
 * its running state only once all of that has succeeded.
 */
#include "server/app/listencontroller.h"

#include "database/databasefile.h"
#include "server/app/connectionsettings.h"
#include "server/app/portcheck.h"

#include <iostream>

namespace tarvix::server {

ListenController::ListenController(ServerCore& core, std::filesystem::path programFolder, ListenView& view)
    : core_(core)
    , programFolder_(std::move(programFolder))
    , view_(view)
{
    core_.setInfoObserver([this](const std::string& line) { view_.appendInfo(line); });
    core_.setConnectionObserver([this](int) { view_.connectionsChanged(); });
    // Failed statements show in the window and stay in the log of a terminal start.
    core_.dm().setLogSink([this](const std::string& line) {
        std::cerr << line << std::endl;
        view_.appendInfo(line);
    });
}

ListenController::~ListenController()
{
    // The callbacks capture this controller, while the core is only referenced and can outlive it,
    // so they are emptied here.
    core_.setInfoObserver({});
    core_.setConnectionObserver({});
    core_.dm().setLogSink({});
}

void ListenController::toggle(const ServerSettings& settings)
{
    if (isListening())
        stopListening();
    else
        startListening(settings);
}

bool ListenController::startListening(const ServerSettings& settings)
{
    try {
        // The settings go in first because they yield the database that is checked and, if
        // missing, created before the core starts.
        const auto database = ApplyConnectionSettings(core_, settings, programFolder_);
        if (database::createDatabaseIfMissing(database))
            view_.appendInfo("新建数据库：" + database.path);
        core_.start();
    } catch (const std::exception& e) {
        // The port is probed only after a failure, so that a taken port is named in place of the
        // exception's text.
        const std::string text = IsPortInUse(settings.port)
            ? "启动失败：端口 " + std::to_string(settings.port) + " 已经被占用！"
            : "启动失败：" + std::string(e.what());
        view_.appendInfo(text);
        view_.showMessage(text);
        return false;
    }
    view_.setListenCaption("停止");
    view_.setStatus("状态：已启动");
    view_.setConnections("活动连接数：0");
    view_.setTrayHint(core_.casher() + " on " + std::to_string(core_.port()));
    view_.setSettingsEnabled(false);
    return true;
}

void ListenController::stopListening()
{
    if (!isListening())
        return;
    core_.stop();
    view_.setListenCaption("启动");
    view_.setStatus("状态：未启动");
    view_.setConnections("活动连接数：0");
    view_.setSettingsEnabled(true);
}

void ListenController::showConnections()
{
    // Reads the count afresh, so a delayed call still shows the current number.
    view_.setConnections("活动连接数：" + std::to_string(core_.activeConnections()));
}

} // namespace tarvix::server
