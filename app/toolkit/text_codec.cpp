#include "app/toolkit/text_codec.h"

#include <QFile>
#include <string_view>

#include "text/code_page.h"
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
        return QString::fromUtf8(bytes);  // the usual text, without a copy
    const std::string utf8 = TextAsUtf8(View(bytes));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString PathFromBytes(QByteArrayView path)
{
    if (IsValidUtf8(View(path)))
        return QString::fromUtf8(path);  // the usual path: valid UTF-8 throughout
    const std::string utf8 = PathAsUtf8(View(path));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QByteArray BytesFromPath(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray BytesFromLocalUrl(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}
