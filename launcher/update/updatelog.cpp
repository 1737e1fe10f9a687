/*
 * Sends each line to standard error first and then appends it to the log, which is opened anew for
 * each call and closed when Add returns, so no handle is held between lines.
 */
#include "launcher/update/updatelog.h"

#include "launcher/update/filehash.h"
#include "platform/text/encoding.h"

#include <QDateTime>
#include <QFile>

#include <iostream>

namespace tarvix::launcher {

TUpdateLog::TUpdateLog(std::filesystem::path folder)
    : file_(std::move(folder) / FileName)
{
}

void TUpdateLog::Add(std::string_view text)
{
    const std::string line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm ")).toStdString() + std::string(text);
    std::cerr << line << '\n';
    QFile out(qtPath(file_));
    // Opened without Text mode, QFile writes these bytes unchanged.
    const std::string bytes = text::toGb18030(line + "\r\n");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::cerr << "无法写入 " << file_.string() << "：" << out.errorString().toStdString() << '\n';
}

} // namespace tarvix::launcher
