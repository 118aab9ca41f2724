#include "transferfixture.h"

#include "client/common/uTransferSeams.h"
#include "data/uBodyFiles.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7) % 253);
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

namespace {

QString LabelText(const QDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

void TransferFixture::SetUp()
{
    ASSERT_TRUE(session.IsValid());
    ASSERT_TRUE(disk.isValid());
    InstallTransferDialogs(package(), cache(), pack());
    vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
        Messages.push_back({text, type, buttons});
        return Answer;
    });
    vardomel::ModalSeam::Install([this](QDialog& dialog) {
        Windows.push_back({dialog.objectName(), dialog.windowTitle(), LabelText(dialog, "lbInfo"),
                           LabelText(dialog, "lblName"), 0});
        if (WhileShown)
            WhileShown(dialog);
        const int result = dialog.exec();
        Windows.back().Result = result;
        return result;
    });
}

void TransferFixture::TearDown()
{
    vardomel::ModalSeam::Install({});
    vardomel::MessageBoxSeam::Install({});
}

TDOCUMENT TransferFixture::DocumentWithBody()
{
    TDocumentList all;
    pack().SelectByFilter(TDbpack::DOCUMENTS_CODE, QStringLiteral("DOCID <> -1"), all);
    TDOCUMENT found;
    for (const auto& document : all) {
        if (document->BodySize > 0 && QFile::exists(BodyFileOf(document->DOCID))) {
            found.CopyDocument(*document);
            break;
        }
    }
    return found;
}

TDOCUMENT TransferFixture::ReadDocument(int id)
{
    TDocumentList one;
    pack().SelectByFilter(TDbpack::DOCUMENTS_CODE, QStringLiteral("DOCID = %1").arg(id), one);
    TDOCUMENT found;
    if (!one.empty())
        found.CopyDocument(*one.front());
    return found;
}

QString TransferFixture::BodyFileOf(int documentId) const
{
    return BodyFiles::DocumentBodyFile(session.Dbpack->BlobFolder, documentId);
}
