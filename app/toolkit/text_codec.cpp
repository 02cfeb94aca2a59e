#include "app/toolkit/text_codec.h"

#include <QFile>
#include <string_view>

#include "text/utf8.h"

namespace {

std::string_view View(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

}  // namespace

QString TextFromBytes(QByteArrayView bytes)
{
    // The library's rule, so that the window reads a name's bad bytes as the links and the
    // command line do.
    if (IsValidUtf8(View(bytes)))
        return QString::fromUtf8(bytes);
    const std::string utf8 = Gb18030ToUtf8(View(bytes));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString PathFromBytes(const QByteArray& path)
{
    if (IsValidUtf8(View(path)))
        return QString::fromUtf8(path);  // the usual path: valid UTF-8 throughout
    QString text;
    for (qsizetype start = 0; start <= path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        text += TextFromBytes(QByteArrayView(path).sliced(start, end - start));
        if (end < path.size())
            text += QLatin1Char('/');
        start = end + 1;
    }
    return text;
}

QByteArray BytesFromPath(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray BytesFromLocalUrl(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}
