#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace vardomel {

// What one commit wrote to a folder's journal (see FileCommit::CommitToJournal): the changes
// of each table it changed, the temporary files it put in place and the files it removed.
// Names are relative to the journal's folder.
struct JournalRecord
{
    struct TableChanges
    {
        QString table; // the table's file name, "FOLDERS.xml"
        QByteArray changes;
    };
    std::vector<TableChanges> tables;
    QStringList temporaries; // each replaces the target of the same position
    QStringList targets;
    QStringList removals;
};

// The journal file: a header, then one record after another, each
//     "REC1", payload length (uint32), CRC-32 of the payload (uint32), payload
// numbers little-endian. The payload is a list of entries, each a code byte:
//     'T' table name, changes      'R' temporary, target      'D' removed file
// every text and the changes as a uint32 length and their bytes (texts UTF-8).
// The largest payload of a record (CommitToJournal appends none larger). A record claiming
// more is damage, never an append cut short.
constexpr quint32 kMaxJournalPayload = 256u * 1024 * 1024;
QByteArray JournalHeader();
// The size of an encoded record with the largest payload.
qsizetype JournalRecordLimit();
// A name a record may hold: a file of its folder or of one of its direct subfolders, never a
// way out of it.
bool IsSafeRelativeName(const QString& name);
QByteArray EncodeJournalRecord(const JournalRecord& record);

enum class JournalState
{
    Whole,
    // The last record was cut short while it was appended (a crash): it was never decided.
    // The records before it are whole; *wholeSize says where it begins. Only the last thing
    // in the file counts so: a record cut short with a whole record after it, a length
    // beyond kMaxJournalPayload or a record whole under a wrong length is damage (Invalid).
    // The zeros a file system can leave where an append's last blocks were not yet written
    // count as cut short too: after the last whole record, nothing but zeros, or a mark or
    // record cut short followed by zeros.
    TornAtEnd,
    // Not a journal this program writes, or damaged before its end.
    Invalid
};
// Reads a journal's records. A record's names must be plain names of the folder or of one of
// its direct subfolders; a temporary file's name must be its target's followed by the suffix
// of a temporary file.
JournalState DecodeJournal(std::string_view bytes, std::vector<JournalRecord>* records,
                           qint64* wholeSize, QString* problem);

} // namespace vardomel
