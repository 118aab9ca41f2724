#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The log of a batch export or import: header lines, step lines that start with the
// current time, and the end lines. Shown in the batch window and saved as a report.
class TTransferLog
{
public:
    // Told each line as it is written.
    std::function<void(const QString&)> LineWritten;

    void Clear() { lines_.clear(); }
    void Line(const QString& line);
    // The current time followed by text (which starts with ": " by custom).
    void Step(const QString& text);
    // The RunNumber, "<title> started at <now>" and the user (at most 38 characters).
    void Header(const QString& title, const QString& user);
    // "<title> ended at <now>" and twenty equals signs.
    void Footer(const QString& title);

    const QStringList& Lines() const { return lines_; }

    // The current date-time in days since 30 December 1899, times 100, fraction cut off.
    static QString RunNumber();
    // prefix, and when the log has lines, mark and the digits among the first seven
    // characters of its first line ("ExportLogE4612345").
    static QString ReportBaseName(const QStringList& log, const QString& prefix, QChar mark);
    static QString Quoted(const QString& text) { return u'"' + text + u'"'; }

private:
    QStringList lines_;
};
