/*
 * Joins two separately translated pieces with the untranslated code in quotes; any kind other than
 * 1 reads as a document.
 */
#include "client/common/uDeletionQuestion.h"

#include "data/uTranslate.h"

namespace {

constexpr int kFolderKind = 1;

} // namespace

QString DeletionQuestion(int kind, const QString& code)
{
    const QString opening =
        kind == kFolderKind ? QStringLiteral("Drawer/Folder \"") : QStringLiteral("Document \"");
    return Translate(QStringLiteral("You are about to delete ")) + Translate(opening) + code +
           QLatin1Char('"');
}
