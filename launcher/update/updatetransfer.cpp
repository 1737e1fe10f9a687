/*
 * Downloads one address into a file while a local event loop waits for the reply. Signal handlers
 * write the body piece by piece into a QSaveFile, and the first problem found is kept in a local
 * string while the reply is aborted. After the loop that string, or else the reply's own error,
 * decides between throwing UpdateRefused and committing the file under its final name.
 */
#include "launcher/update/updatetransfer.h"

#include "launcher/update/filehash.h"
#include "launcher/update/updatemanifest.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace tarvix::launcher {

TUpdateTransfer::TUpdateTransfer(int timeoutMs)
    : timeoutMs_(timeoutMs)
{
}

void TUpdateTransfer::Fetch(const QUrl& url, const std::filesystem::path& file, std::uint64_t limit,
                            const Progress& progress)
{
    const std::string address = url.toDisplayString().toStdString();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TWebUpdate"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);

    QSaveFile out(qtPath(file));
    if (!out.open(QIODevice::WriteOnly))
        throw UpdateRefused("无法写入 " + file.string() + "：" + out.errorString().toStdString());

    QNetworkReply* reply = manager_.get(request);
    std::uint64_t received = 0;
    std::string failure;
    // The reason is stored before abort(), which makes the reply report a cancel; otherwise that
    // cancel would be taken for a timeout below. The first reason wins.
    auto cutOff = [&](std::string reason) {
        if (failure.empty())
            failure = std::move(reason);
        reply->abort();
    };
    // An announced length over the limit ends the transfer before its body is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > limit)
            cutOff("长度 " + std::to_string(length.toULongLong()) + " 字节超过应有的 " + std::to_string(limit) + " 字节");
    });
    auto drain = [&] {
        // An error page is no part of the file; the reply's error says what went wrong.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!failure.empty() || (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)))
            return;
        const QByteArray chunk = reply->readAll();
        received += std::uint64_t(chunk.size());
        // Tested before writing, so no byte over the limit reaches the file. With a limit of 10,
        // chunks of 6 and 5 bytes make 11, and the second one is not written.
        if (received > limit)
            return cutOff("收到的内容超过应有的 " + std::to_string(limit) + " 字节");
        if (out.write(chunk) != chunk.size())
            cutOff("无法写入 " + file.string() + "：" + out.errorString().toStdString());
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&](qint64 done, qint64 total) { progress(done, total); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished sends no further signal to end the loop, so waiting for it
    // would never return.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (reply->error() == QNetworkReply::NoError)
        drain(); // a file: reply is done before any signal, its bytes waiting

    if (failure.empty() && reply->error() != QNetworkReply::NoError) {
        // The transfer timeout aborts the reply: that is the only cancel this code does not make.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
        failure = timedOut ? "传输超时：" + std::to_string(timeoutMs_) + " 毫秒内没有收到数据"
                           : reply->errorString().toStdString();
    }
    // The handlers refer to local variables of this call, and deleteLater() keeps the reply alive
    // beyond it, so they must be cut off first.
    reply->disconnect();
    reply->deleteLater();
    if (!failure.empty()) {
        out.cancelWriting();
        throw UpdateRefused("下载 " + address + " 失败：" + failure);
    }
    if (!out.commit())
        throw UpdateRefused("无法写入 " + file.string() + "：" + out.errorString().toStdString());
}

} // namespace tarvix::launcher
