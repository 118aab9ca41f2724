#include "client/common/uTransferSeams.h"

#include "client/dialogs/uDlgUpload.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

constexpr int kRetryMs = 50;

std::function<void()>& LogOffHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Tells the handler about the log-off once the command that ran the transfer has returned
// to the program's own event loop, so that no handler still running sees its data go.
void TellLogOffWhenIdle()
{
    QTimer::singleShot(0, qApp, [] {
        if (QThread::currentThread()->loopLevel() > 1) {
            QTimer::singleShot(kRetryMs, qApp, [] { TellLogOffWhenIdle(); });
            return;
        }
        if (const std::function<void()> handler = LogOffHandler())
            handler();
    });
}

} // namespace

void SetTransferLogOffHandler(std::function<void()> handler)
{
    LogOffHandler() = std::move(handler);
}

void InstallTransferDialogs(TlpkgArch& package, TfrmArchParameters& cache, TDbpack& dbpack)
{
    package.RunTransferDialog = [&package, &cache,
                                 &dbpack](const TlpkgArch::TransferRequest& request) {
        return TdlgUpload::RunTransfer(dbpack, QApplication::activeWindow(), request, &cache.Busy,
                                       [&package, &cache] {
                                           package.Disconnect();
                                           if (cache.Connected())
                                               return false;
                                           TellLogOffWhenIdle();
                                           return true;
                                       });
    };
}
