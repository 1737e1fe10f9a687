#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <string>

namespace tarvix::launcher {

// The program setup.ini [MainApp] names and its command line. A Windows-style AppName is taken
// as the client's re-login takes it ("bin\Moxbel.exe" is bin/Moxbel); a name holding '/' or
// present in the launcher's folder is found there, any other on the search path. Param is split
// as a shell would, quotes keeping blanks.
class TStartCommand {
public:
    // searchPath: the PATH value, ':' separated.
    TStartCommand(std::filesystem::path folder, std::string appName, std::string param, std::string searchPath);

    bool Empty() const { return appName_.empty(); }
    const std::filesystem::path& Program() const { return program_; }
    const QStringList& Arguments() const { return arguments_; }

    // Starts the program on its own, in the current folder, with the given environment. On
    // failure `error` is "无法启动 " + AppName + "：" + the system's reason.
    bool Start(const QProcessEnvironment& environment, std::string& error) const;

private:
    std::string appName_;
    std::filesystem::path program_;
    QStringList arguments_;
};

} // namespace tarvix::launcher
