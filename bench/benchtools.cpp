#include "bench/benchtools.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QProcess>

#include <cstdio>

int BenchFail(const QString& message)
{
    std::fprintf(stderr, "vardomel-bench: %s\n", qPrintable(message));
    return 1;
}

void PrintRatio(const char* label, double measured, double baseline, double target,
                const char* unit)
{
    const double ratio = measured / baseline;
    std::printf("%-58s %10.3f %s vs %10.3f %s  ratio %5.2f (target <= %.1f) %s\n", label, measured,
                unit, baseline, unit, ratio, target, ratio <= target ? "ok" : "OVER");
}

ArchiveCopy::ArchiveCopy(const QString& home)
    : home_(home), scratch_(home + QStringLiteral("/../bench-copy-XXXXXX"))
{
}

ArchiveCopy::~ArchiveCopy()
{
    dbpack_.reset();
    files_.reset();
}

bool ArchiveCopy::Load(QString* error)
{
    if (QProcess::execute(
            QStringLiteral("cp"),
            {QStringLiteral("-r"), home_ + QStringLiteral("/DBfiles"), scratch_.path()}) != 0) {
        *error = QStringLiteral("cannot copy the archive");
        return false;
    }
    files_ = std::make_unique<TdmFiles>(scratch_.path());
    if (!files_->DataModuleCreate(error))
        return false;
    dbpack_ = std::make_unique<TDbpack>(*files_);
    return true;
}
