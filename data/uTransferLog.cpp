/*
 * Keeps the log lines in memory and hands each one to LineWritten when a callback is set. Step,
 * Header and Footer all write through Line. The header's first line is the RunNumber, whose digits
 * ReportBaseName later copies into a report name.
 */
#include "data/uTransferLog.h"

#include "platform/core/datetime.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

QString Now()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

} // namespace

void TTransferLog::Line(const QString& line)
{
    lines_.append(line);
    if (LineWritten)
        LineWritten(line);
}

void TTransferLog::Step(const QString& text)
{
    Line(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + text);
}

void TTransferLog::Header(const QString& title, const QString& user)
{
    Line(RunNumber());
    Line(title + QStringLiteral(" started at ") + Now());
    Line((QStringLiteral("User: ") + user).left(38));
}

void TTransferLog::Footer(const QString& title)
{
    Line(title + QStringLiteral(" ended at ") + Now());
    Line(QString(20, u'='));
}

QString TTransferLog::RunNumber()
{
    const double days = vardomel::FromQDateTime(QDateTime::currentDateTime());
    // A day count of 45612.3456 gives 4561234: two decimals kept, the rest floored away.
    return QString::number(qint64(std::floor(days * 100)));
}

QString TTransferLog::ReportBaseName(const QStringList& log, const QString& prefix, QChar mark)
{
    QString name = prefix;
    if (log.isEmpty())
        return name;
    name += mark;
    // Only the first seven characters are scanned, so a seven-digit RunNumber such as 4561234 is
    // taken whole.
    for (const QChar c : log.front().left(7)) {
        if (c >= u'0' && c <= u'9')
            name += c;
    }
    return name;
}
