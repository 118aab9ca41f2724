#include "client/common/uTransferSeams.h"

#include "client/dialogs/uDlgUpload.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"

#include <QApplication>

void InstallTransferDialogs(TlpkgArch& package, TfrmArchParameters& cache, TDbpack& dbpack)
{
    package.RunTransferDialog = [&package, &cache,
                                 &dbpack](const TlpkgArch::TransferRequest& request) {
        return TdlgUpload::RunTransfer(dbpack, QApplication::activeWindow(), request.Mode,
                                       request.FileName, request.SourceStream, request.TargetStream,
                                       &cache.Busy, [&package, &cache] {
                                           package.Disconnect();
                                           return !cache.Connected();
                                       });
    };
}
