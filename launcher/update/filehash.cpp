/*
 * Computes a file's SHA-256 by streaming it through Qt's hash, so large files need not fit in
 * memory.
 */
#include "launcher/update/filehash.h"

#include <QCryptographicHash>
#include <QFile>

namespace tarvix::launcher {

std::optional<std::string> sha256OfFile(const std::filesystem::path& file)
{
    QFile in(qtPath(file));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error midway yields nothing, not the hash of a part.
    if (!hash.addData(&in) || in.error() != QFileDevice::NoError)
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

} // namespace tarvix::launcher
