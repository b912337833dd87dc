#include "core/remote/partialupload.h"

namespace loftwing::partialupload {

namespace {

const QLatin1String kSuffix(".loftwing-part");

} // namespace

QString fileNameOf(const QString &remotePath)
{
    return remotePath.mid(remotePath.lastIndexOf(u'/') + 1);
}

QString temporaryPath(const QString &remotePath)
{
    const qsizetype nameStart = remotePath.lastIndexOf(u'/') + 1;
    return remotePath.left(nameStart) + u'.' + remotePath.mid(nameStart) + kSuffix;
}

bool isTemporaryName(const QString &fileName)
{
    return fileName.size() > 1 + kSuffix.size() && fileName.startsWith(u'.') && fileName.endsWith(kSuffix);
}

} // namespace loftwing::partialupload
