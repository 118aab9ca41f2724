#include "data/uDBpack.h"

#include "platform/core/ownfolders.h"

#include "data/About.h"
#include "data/uArchiveErrors.h"
#include "data/uBodyFiles.h"
#include "data/uLocData.h"
#include "platform/core/messageseam.h"

#include <QDir>

namespace {

// The table folder named by the first item of the file list, with one delimiter at its end.
QString TableFolderOf(const TfrmLocData& locData)
{
    QString folder = locData.DataFileList.value(0);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

TDbpack::TDbpack(TdmFiles& files, const TfrmLocData& locData, TAboutBox& aboutBox) : TDbpack(files)
{
    BlobFolder = BodyFiles::BlobFolder(TableFolderOf(locData));
    vardomel::EnsureOwnFolder(BlobFolder);
    for (const QString& own : {aboutBox.AdminFolder, aboutBox.WorkFolder, aboutBox.TempFolder})
        if (!own.isEmpty())
            OwnFolders << own;

    aboutBox.DatabaseKind = QStringLiteral("XML");
    aboutBox.LastConnectionSection = locData.LastConnectionSection;
    aboutBox.ProductCaption = locData.ProductCaption;
    aboutBox.DomainManagerCaption = locData.DomainManagerCaption;
    aboutBox.ReleaseTag = locData.ReleaseTag;
    aboutBox.LoadSettings();
}

void TDbpack::ShowError(int resultCode) const
{
    namespace Box = vardomel::MessageBoxSeam;
    if (resultCode == kSaveFailed && !lastSaveError_.isEmpty()) {
        Box::Show(ArchiveErrorText(ErrorTexts, resultCode) + QLatin1Char('\n') + lastSaveError_,
                  Box::Error, Box::Abort);
        return;
    }
    // A failure noted with its file and the system's reason is shown as just that: the archive
    // error of its code would put a cause before it that is not its own ("Missing record" for
    // a body that cannot be read).
    if (resultCode != kSaveFailed && resultCode == lastFileErrorCode_ &&
        !lastFileError_.isEmpty()) {
        Box::Show(lastFileError_, Box::Error, Box::Abort);
        return;
    }
    ShowArchiveError(ErrorTexts, resultCode);
}
