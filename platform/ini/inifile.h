#pragma once

#include "platform/core/atomicfile.h"
#include "platform/ini/inidocument.h"
#include "platform/ini/iniresult.h"
#include "platform/ini/initext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vardomel {

// An INI file with the rules of the Windows profile functions: section and key names
// compared without regard to case, sections and keys kept in file order, a changed key
// rewritten on its own line, values taken as everything after the first "=" (trimmed, never
// quoted or escaped). Every read sees the file as it is on disk now, and every change is
// written at once, atomically; an IniBatch groups many changes into one write.
//
// A missing file reads as empty and is created by the first change (its folder must exist).
// Changes report failure through IniResult (also kept as LastError()): a folder that cannot
// be written, a file that exists but cannot be read, or a name that cannot be stored
// (empty, or containing "]", "=" or a line break; a key starting with "[" or ";").
class IniFile
{
public:
    explicit IniFile(QString fileName);
    // A file of one of the archive's own folders: read and written only through its folder
    // opened without following a link, so a link put in place of that folder is refused.
    static IniFile InOwnFolder(QString fileName);

    const QString& FileName() const { return m_fileName; }
    // How a write reaches the disk; FolderSync::WithFileSystem for a writer that forces its
    // whole file system to the disk once it is done (each write is then flushed by that).
    void SetFolderSync(FolderSync folderSync) { m_folderSync = folderSync; }
    const QString& LastError() const { return m_lastError; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any integer other than 0 is true; a value that is not an integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    // "key=value" for each key of the section, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    IniResult WriteString(const QString& section, const QString& key, const QString& value);
    IniResult WriteInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    IniResult WriteBool(const QString& section, const QString& key, bool value);
    IniResult EraseSection(const QString& section);
    IniResult DeleteKey(const QString& section, const QString& key);

private:
    friend class IniBatch;

    void BeginBatch();
    IniResult EndBatch();

    // Reads the file again unless a batch holds pending changes.
    void Refresh() const;
    void Reload() const;
    // Whether the file exists; its bytes, or *readError when it exists but cannot be read.
    bool ReadThroughFolder(QByteArray* bytes, QString* readError) const;
    bool ReadByPath(QByteArray* bytes, QString* readError) const;
    QString FolderPath() const;
    bool WriteBytes(const QByteArray& bytes, QString* error) const;
    template <typename Change> IniResult Apply(Change&& change);
    IniResult WriteToDisk();
    IniResult Remember(IniResult result);

    QString m_fileName;
    QString m_lastError;
    FolderSync m_folderSync = FolderSync::Now;
    bool m_ownFolder = false;
    int m_batchDepth = 0;
    QString m_batchError; // the first change the current batch could not make
    bool m_pendingChanges = false;

    // The file as last read or written; reads are const but follow the file on disk.
    mutable QByteArray m_diskBytes;
    mutable bool m_diskFileExists = false;
    mutable bool m_loaded = false;
    mutable QString m_readError;
    mutable IniText m_text;
    mutable IniDocument m_document;
};

} // namespace vardomel
