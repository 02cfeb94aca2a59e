#pragma once
// The one place where byte strings become QString (and file paths go back to bytes). The build
// forbids every silent conversion, so nothing else converts.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

// A text read from a torrent (a name, a comment): the bytes are in whatever encoding the
// torrent's maker used. Valid UTF-8 is shown as UTF-8; anything else is decoded as GB18030,
// the superset of the Chinese code page in which such names were always shown. The rule and
// the decoder are the library's (text/code_page.h), so a byte that is not GB18030 reads as U+FFFD
// here as in the links and the command line.
QString TextFromBytes(QByteArrayView bytes);

// A file path as the file system holds it (its bytes), for showing: read like a torrent's
// name, folder by folder, so that a folder named in UTF-8 and a file named in GBK both read
// right. The file itself is always opened by its bytes, never by this text.
QString PathFromBytes(QByteArrayView path);

// A path from Qt (a dialog's answer) back to the file system's bytes, in Qt's file-name
// encoding (UTF-8 here), the one in which Qt's dialogs read the file system.
QByteArray BytesFromPath(const QString& path);

// The path of a local "file:" URL (a file dropped from a file manager) as the file system's
// bytes: the URL's percent-encoded bytes exactly, so that a name that is not UTF-8 still opens.
QByteArray BytesFromLocalUrl(const QUrl& url);
