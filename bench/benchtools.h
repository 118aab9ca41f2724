#pragma once

#include <QString>

// Reports a failure on stderr; returns the exit status 1.
int BenchFail(const QString& message);

// One line of the report: both measurements, their ratio and whether it meets the target.
void PrintRatio(const char* label, double measured, double baseline, double target,
                const char* unit);

#include <QTemporaryDir>

#include <memory>

class TdmFiles;
class TDbpack;

// A copy of the archive at home, loaded, for measurements that change the archive.
class ArchiveCopy
{
public:
    explicit ArchiveCopy(const QString& home);
    ~ArchiveCopy();
    // Copies and loads; false with *error set when that fails.
    bool Load(QString* error);
    TdmFiles& Files() { return *files_; }
    TDbpack& Dbpack() { return *dbpack_; }

private:
    QString home_;
    QTemporaryDir scratch_;
    std::unique_ptr<TdmFiles> files_;
    std::unique_ptr<TDbpack> dbpack_;
};
