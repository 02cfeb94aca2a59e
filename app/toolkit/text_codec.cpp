#include "app/toolkit/text_codec.h"

#include <QFile>
#include <QStringDecoder>

QString TextFromBytes(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Debian's Qt decodes GB18030 through ICU; it covers every byte sequence of code page 936.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return text;  // no ICU: the UTF-8 reading with replacement characters is the best left
    return gb18030.decode(bytes);
}

QString PathFromBytes(const QByteArray& path)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(path);
    if (!utf8.hasError())
        return text;  // the usual path: valid UTF-8 throughout
    text.clear();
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
