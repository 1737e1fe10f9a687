/*
 * Resolves the configured program name once, in the constructor, and starts that path later as a
 * detached process. Start() checks the path again before launching, so that the common failures
 * are reported with the system's own reason.
 */
#include "launcher/update/startcommand.h"

#include "launcher/update/filehash.h"
#include "platform/text/programname.h"

#include <QProcess>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarvix::launcher {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& file)
{
    std::error_code ec;
    // Directories can carry the execute bit too, so the file type is checked as well.
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

fs::path onSearchPath(const std::string& name, const std::string& searchPath)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = searchPath.find(':', start);
        const std::string dir = searchPath.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name; // an empty entry is the current folder
        if (isExecutableFile(candidate))
            return candidate;
        // No further colon means that the entry just tried was the last one.
        if (colon == std::string::npos)
            return {};
        start = colon + 1;
    }
}

} // namespace

TStartCommand::TStartCommand(fs::path folder, std::string appName, std::string param, std::string searchPath)
    : appName_(std::move(appName))
    , arguments_(QProcess::splitCommand(QString::fromStdString(param)))
{
    const std::string name = text::programFileName(appName_);
    std::error_code ec;
    // Leaves program_ empty.
    if (name.empty())
        return;
    // A name with '/' skips the search path even when the file is missing, so the failure then
    // names a file in the launcher's folder.
    if (name.find('/') != std::string::npos || fs::exists(folder / name, ec))
        program_ = folder / name; // an absolute name stays as it is
    else if (fs::path found = onSearchPath(name, searchPath); !found.empty())
        program_ = found;
    else
        program_ = folder / name;
}

bool TStartCommand::Start(const QProcessEnvironment& environment, std::string& error) const
{
    auto fail = [&](const std::string& reason) {
        error = "无法启动 " + appName_ + "：" + reason;
        return false;
    };
    std::error_code ec;
    if (!fs::exists(program_, ec))
        return fail(std::strerror(ENOENT));
    // A directory usually passes the execute check below, so it is caught here.
    if (fs::is_directory(program_, ec))
        return fail(std::strerror(EISDIR));
    if (::access(program_.c_str(), X_OK) != 0)
        return fail(std::strerror(errno));
    QProcess process;
    // Made absolute so that a relative folder cannot turn into a search by name.
    process.setProgram(qtPath(fs::absolute(program_)));
    process.setArguments(arguments_);
    process.setProcessEnvironment(environment);
    // Detached, so the program lives on after the launcher and this QProcess object are gone.
    if (!process.startDetached())
        return fail(process.errorString().toStdString());
    return true;
}

} // namespace tarvix::launcher
