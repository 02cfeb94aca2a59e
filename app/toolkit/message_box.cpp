#include "app/toolkit/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <algorithm>

namespace {

// Qt wraps a label's text only where a word ends; a long link has no such place and would run
// off the box. A zero-width space every so many characters of a long run gives it some.
constexpr qsizetype kLongRun = 100;
constexpr qsizetype kBreakEvery = 64;

QString BreakableLongRuns(const QString& text)
{
    QString shown;
    shown.reserve(text.size() + text.size() / kBreakEvery);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QStringView run = QStringView(text).sliced(runStart, i - runStart);
        if (run.size() <= kLongRun) {
            shown += run;
        } else {
            for (qsizetype at = 0; at < run.size(); at += kBreakEvery) {
                if (at > 0 && !run.at(at).isLowSurrogate())
                    shown += QChar(0x200B);
                shown += run.sliced(at, std::min(kBreakEvery, run.size() - at));
            }
        }
        if (i < text.size())
            shown += text.at(i);
        runStart = i + 1;
    }
    return shown;
}

int g_pendingAnswers = 0;
QStringList g_answeredTexts;

}  // namespace

namespace MessageBox {

void Show(const QString& text)
{
    if (g_pendingAnswers > 0) {
        --g_pendingAnswers;
        g_answeredTexts << text;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), QString(), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // Qt breaks lines at LF only
    box.setText(BreakableLongRuns(shown));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void SetNextAnswer()
{
    ++g_pendingAnswers;
}

QStringList TakeAnsweredTexts()
{
    QStringList texts;
    texts.swap(g_answeredTexts);
    return texts;
}

}  // namespace MessageBox
