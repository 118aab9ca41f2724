#include "platform/core/writerefusal.h"

#include <QMutex>
#include <QMutexLocker>

namespace vardomel::WriteRefusal {

namespace {

QMutex& Mutex()
{
    static QMutex mutex;
    return mutex;
}

bool refused = false;
QString firstReason;

} // namespace

void Refuse(const QString& reason)
{
    QMutexLocker lock(&Mutex());
    if (refused)
        return;
    refused = true;
    firstReason = reason;
}

bool IsRefused()
{
    QMutexLocker lock(&Mutex());
    return refused;
}

QString Reason()
{
    QMutexLocker lock(&Mutex());
    return firstReason;
}

QString Message()
{
    QMutexLocker lock(&Mutex());
    return QStringLiteral("Nothing more can be saved: %1. Restart the program.").arg(firstReason);
}

void ResetForTests()
{
    QMutexLocker lock(&Mutex());
    refused = false;
    firstReason.clear();
}

} // namespace vardomel::WriteRefusal
