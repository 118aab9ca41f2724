#pragma once

#include "platform/core/commitjournal.h"
#include "platform/core/folderhandle.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <vector>

namespace vardomel {

// Puts several files of one folder (and of folders below it) in place as one step, so that a
// crash at any moment leaves either every change or none.
//
// A new name survives a power loss only once its folder is flushed, so each step flushes the
// folder entries the next one depends on, in this order:
//   1. the temporary files are written beside their targets and flushed (many small files are
//      flushed together by Commit, before anything else); then the folders that hold them are
//      flushed, with the folders whose removals or record deletion an earlier commit left
//      unflushed;
//   2. the commit record, a small text file in the folder that names every temporary file with
//      its target and every file to remove, is written and flushed, and then its folder: from
//      here on the change is decided, and no rename can reach the disk before the record;
//   3. the temporary files are renamed over their targets, and the targets' folders flushed;
//   4. the files to remove are removed and their folders flushed, and the record is deleted
//      (its deletion reaches the disk with the next commit's step 1).
// A commit that replaces one file and removes none, in a folder without a journal, needs no
// record: its rename puts the file in place whole or not at all (the file flushed, renamed,
// its folder flushed). Once a record is written whole, a failure after it is reported only
// when the record's deletion is on the disk, so that the failed save cannot come back after a
// power loss; when that cannot be made sure, WriteRefusal refuses every later write, and every
// commit refuses while it does. A folder flush that fails after a rename or removal is never
// tried again (a flush answered after a failed one proves nothing): the commit is Unfinished,
// its record stays for the next start, and every later write is refused.
// A start finishes a record it finds (Recover) before anything is read; a record cut short (no
// "end" line) was never decided and is set aside, and the temporary files no record names are
// removed. Every folder a commit or a start works in is a real folder of the archive, opened
// once without following a link (FolderSet) and worked in through that: a symbolic link where
// one is expected stops the start, a link put in later is not followed, and nothing outside is
// touched.
//
// The record, "commit.rec", is UTF-8 text, one entry per line, names relative to its folder
// and separated by a tab, then the CRC-32 of every byte before that line, in hex:
//     vardomel commit 2
//     replace<TAB>FOLDERS.xml.a8Xk2Q<TAB>FOLDERS.xml
//     replace<TAB>BLOBs/DNT12.blb.b0Pq7z<TAB>BLOBs/DNT12.blb
//     remove<TAB>BLOBs/DNT13.blb
//     checksum<TAB>5f3a09c1
//     end
// A whole record whose checksum fails is damage: a start stops on it and carries out nothing
// of it. A record of an earlier version ("vardomel commit 1", the same without its checksum
// line) is still finished, so that a save left pending survives an upgrade.
//
// A commit can instead be decided by a record appended to the folder's journal, "commit.jrn"
// (CommitToJournal): besides the same entries it holds the changes of the tables the commit
// changed, so their files need not be written. Its steps are the same, with the append and its
// flush for step 2 (and a flush of the folder when the append created the journal); its
// removals are left unflushed until the next commit's step 1, since every start redoes the
// last journal record's removals. The journal's records stay: the table files
// and the journal together hold the tables (ReadJournal), until a commit that writes the
// table files removes the journal as one of its removals.
//
// Files a commit makes at their final names before its decision (DeclareNewFiles: second names
// of bodies on the disk, thousands at a time) need no rename. A declaration that names them,
// "commit.new.<six letters or digits>", is written and flushed with its folder before the
// first of them is made; their folders are flushed in step 1, and the declaration is one of
// the commit's removals. A start, once it has finished the last decided commit, removes the
// files of every declaration still there, then the declaration.
class FileCommit
{
public:
    // folder: where the record is written; every file of the commit lies in it or in one of
    // its direct subfolders. Relative paths, of the folder and of the files handed over, are
    // taken from the working folder.
    explicit FileCommit(QString folder);
    ~FileCommit(); // discards what was not committed
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;

    // What a commit puts in place, as absolute paths.
    struct Entries
    {
        QStringList temporaries;
        QStringList targets;
        QStringList removals;
    };

    // Whether a temporary file handed over is already on the disk.
    enum class Flushed
    {
        Yes,
        // Written and closed, its write-back started (StartWriteback): Commit flushes all such
        // files together before the record is written, far faster than one flush each.
        No
    };
    // Takes over a temporary file that is to replace target (a file staged earlier for the
    // same target is dropped, and so is a removal of target asked for earlier).
    void AddReplacement(const QString& temporary, const QString& target,
                        Flushed flushed = Flushed::Yes);
    // A file to remove once the commit is decided; a staged replacement of it is dropped.
    void AddRemoval(const QString& path);
    bool IsEmpty() const { return replacements_.empty() && removals_.isEmpty(); }

    // New files may be made at their final names before the commit is decided, saving a
    // rename each (second names of files already on the disk, where thousands are copied).
    // They are declared first: their names are written to a declaration of the commit's own,
    // "commit.new.<six letters or digits>", flushed with its folder, and the commit's decision
    // removes it. A start that finds a declaration removes the files it names (Recover), so a
    // crash before the decision leaves none of them behind; Discard removes them too. So only
    // names that hold no file the archive needs may be declared (the bodies of new ids).
    // Declared: the files may be made; Busy: this commit declared files already (make these as
    // temporary files); Failed: *error says why, and nothing stays declared.
    enum class Declaration
    {
        Declared,
        Busy,
        Failed
    };
    Declaration DeclareNewFiles(const QStringList& paths, QString* error);
    // True for the names of declarations ("commit.new.b7Xk2Q"): each has its own.
    static bool IsDeclarationName(const QString& fileName);

    enum class Result
    {
        Done,
        // Nothing changed: the record could not be written (or a target cannot be replaced),
        // and every temporary file is removed.
        Failed,
        // Decided, but a step after the record failed (twice; a flush once): the record stays,
        // and the next commit or start finishes it. After a failed flush every later write is
        // refused (WriteRefusal): only a start can redo what the folder may have lost.
        Unfinished
    };
    // Writes the record and puts everything in place; *error names the file and the system's
    // reason when the result is not Done.
    Result Commit(QString* error);
    // Appends a record of the table changes and of what was handed over to the journal,
    // flushes it, then puts everything in place. Results as Commit.
    Result CommitToJournal(const std::vector<JournalRecord::TableChanges>& tables, QString* error);
    // The journal's size in bytes; 0 when there is none.
    qint64 JournalSize();
    // False once a failed append could not be cut off the journal again: the next commit must
    // write the table files and remove the journal.
    bool JournalAppendable() const { return journalAppendable_; }
    // Removes the temporary files and forgets the removals.
    void Discard();

    static QString RecordPath(const QString& folder);
    static QString JournalPath(const QString& folder);
    // Finishes a commit that was decided but not completed (a record is present, or the
    // journal's last record), sets aside what a crash cut short (a journal record, its end
    // possibly zeros, kept in "commit.jrn.torn-<date>-<time>" beside the journal; a record
    // without its "end" line, kept in "commit.rec.torn-<date>-<time>"), then removes the
    // temporary files no record names, in folder and in the given subfolders, and flushes those
    // folders. False with *error naming the record or journal when it cannot be read, kept or
    // finished (a record whose checksum fails among them), the folder that cannot be flushed,
    // or the link where the folder, a subfolder or a folder a record names is not a real
    // folder. *journal (when given) receives the
    // journal's whole records, as ReadJournal would read them; *keptAside (when given) the
    // files a save cut short was set aside in, for the program to say so.
    static bool Recover(const QString& folder, const QStringList& subfolders, QString* error,
                        std::vector<JournalRecord>* journal = nullptr,
                        QStringList* keptAside = nullptr);
    // What a start says once when Recover set something aside: each file, by name.
    static QString SetAsideNotice(const QStringList& keptAside);
    // The records of the folder's journal, in order (none when there is no journal). False
    // with *error naming the journal when it cannot be read.
    static bool ReadJournal(const QString& folder, std::vector<JournalRecord>* records,
                            QString* error);
    // True for the names this layer gives its temporary files ("FOLDERS.xml.a8Xk2Q").
    static bool IsTemporaryName(const QString& fileName);

private:
    struct Replacement
    {
        QString temporary;
        QString target;
        Flushed flushed;
    };

    bool RefusedByLatch(QString* error);
    bool ApplyDecided(const QString& recordPath, const Entries& entries);
    bool IsSingleReplacement();
    Result ReplaceSingleFile(QString* error);
    bool SyncEarlierChangesOutside(const QString& folder, QString* error);
    bool Prepare(const Entries& entries, QString* error);
    bool CheckAndFlushFiles(const Entries& entries, QStringList* flushedWhole, QString* error);
    Entries Collect() const;
    bool SyncFoldersBeforeDecision(const Entries& entries, const QStringList& flushedWhole,
                                   QString* error);
    bool AppendToJournal(const QByteArray& record, QString* error);
    void CutOffFailedAppend(int fd, off_t size, bool recordWhole, int cause);
    bool FinishJournalRecord(QString* error);
    bool TargetsReplaceable(QString* error);
    bool FlushUnflushed(QStringList* flushedWhole, QString* error);
    void DropReplacementOf(const QString& target);
    int WriteDeclaration(const QByteArray& bytes, QString* path);
    void DiscardNewFiles();
    void Forget();

    QString folder_;
    // The folders the running commit works in, opened once at its start.
    FolderSet at_;
    std::vector<Replacement> replacements_;
    QHash<QString, qsizetype> replacementOf_; // target -> index in replacements_
    QStringList removals_;
    QSet<QString> removalSet_;
    // The files declared by DeclareNewFiles for the running commit, and their declaration.
    QStringList newFiles_;
    QString declarationPath_;
    qint64 journalSize_ = -1; // -1 until known
    bool journalAppendable_ = true;
    // A journal record whose renames or removals failed: finished before the next commit.
    Entries unfinishedJournalRecord_;
    // Folders whose last changes (removals, a record's deletion) may not be on the disk yet:
    // flushed before the next commit is decided.
    QStringList unflushedFolders_;
};

} // namespace vardomel
