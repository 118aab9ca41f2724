#include "platform/core/commitjournal.h"

#include "platform/core/filecommit.h"

#include <QFileInfo>

#include <zlib.h>

#include <array>
#include <cstring>

namespace vardomel {
namespace {

constexpr char kHeader[] = "vardomel journal 1\n";
constexpr char kRecordMagic[] = "REC1";
constexpr std::size_t kRecordHead = 12; // magic, length, checksum
constexpr char kTable = 'T';
constexpr char kReplace = 'R';
constexpr char kRemove = 'D';

std::array<char, 4> NumberBytes(quint32 value)
{
    return {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
            char((value >> 24) & 0xFF)};
}

void PutNumber(QByteArray& out, quint32 value)
{
    out.append(NumberBytes(value).data(), 4);
}

void PutBytes(QByteArray& out, const QByteArray& bytes)
{
    PutNumber(out, quint32(bytes.size()));
    out.append(bytes);
}

quint32 NumberAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        return quint32(static_cast<unsigned char>(bytes[at + i]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

quint32 Checksum(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes at most 4 GiB at once; a record is far below that.
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// Reads the entries of one record's payload.
class PayloadReader
{
public:
    explicit PayloadReader(std::string_view payload) : payload_(payload) {}
    bool AtEnd() const { return at_ == payload_.size(); }
    bool ReadCode(char* code)
    {
        if (at_ >= payload_.size())
            return false;
        *code = payload_[at_++];
        return true;
    }
    bool ReadBytes(std::string_view* bytes)
    {
        if (payload_.size() - at_ < 4)
            return false;
        const quint32 size = NumberAt(payload_, at_);
        at_ += 4;
        if (payload_.size() - at_ < size)
            return false;
        *bytes = payload_.substr(at_, size);
        at_ += size;
        return true;
    }
    bool ReadName(QString* name)
    {
        std::string_view bytes;
        if (!ReadBytes(&bytes))
            return false;
        *name = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        return IsSafeRelativeName(*name);
    }

private:
    std::string_view payload_;
    std::size_t at_ = 0;
};

bool DecodePayload(std::string_view payload, JournalRecord* record)
{
    PayloadReader reader(payload);
    while (!reader.AtEnd()) {
        char code = 0;
        reader.ReadCode(&code);
        if (code == kTable) {
            JournalRecord::TableChanges table;
            std::string_view changes;
            if (!reader.ReadName(&table.table) || table.table.contains(QLatin1Char('/')) ||
                !reader.ReadBytes(&changes))
                return false;
            table.changes = QByteArray(changes.data(), qsizetype(changes.size()));
            record->tables.push_back(std::move(table));
        } else if (code == kReplace) {
            QString temporary;
            QString target;
            if (!reader.ReadName(&temporary) || !reader.ReadName(&target) ||
                !temporary.startsWith(target + QLatin1Char('.')) ||
                !FileCommit::IsTemporaryName(QFileInfo(temporary).fileName()))
                return false;
            record->temporaries << temporary;
            record->targets << target;
        } else if (code == kRemove) {
            QString removal;
            if (!reader.ReadName(&removal))
                return false;
            record->removals << removal;
        } else {
            return false;
        }
    }
    return true;
}

enum class RecordCheck
{
    Whole,
    // Cut short while it was appended: the last thing in the file, and nothing whole in it.
    Torn,
    BadMark,
    // Followed by more of the file, or holding a whole record, so not an append cut short.
    BadChecksum,
    // Claims more bytes than an append ever writes.
    TooLong,
    // Runs past the end of the file, yet its bytes are whole or a whole record follows it.
    BadLength,
    // Holds nothing: no append writes such a record (its checksum is that of nothing, zero).
    Empty
};

// Some file systems extend a file before they write its blocks (ext4 with data=writeback,
// some network file systems, disks that drop their cache): an append cut short by a power
// loss can leave zeros where its bytes, or the last of them, should be.
std::string_view WithoutTrailingZeros(std::string_view bytes)
{
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    return bytes.substr(0, end);
}

// Whether a whole record (its mark, a length within the file, a matching checksum) starts
// anywhere from byte `from` on. A record of length 0 is never whole: no append writes one,
// and its checksum, that of nothing, is zero, as any zeros after a mark would read.
bool WholeRecordFrom(std::string_view bytes, std::size_t from)
{
    const std::string_view mark(kRecordMagic, 4);
    for (std::size_t at = bytes.find(mark, from); at != std::string_view::npos;
         at = bytes.find(mark, at + 1)) {
        if (bytes.size() - at < kRecordHead)
            return false;
        const quint32 length = NumberAt(bytes, at + 4);
        if (length != 0 && length <= bytes.size() - at - kRecordHead &&
            Checksum(bytes.substr(at + kRecordHead, length)) == NumberAt(bytes, at + 8))
            return true;
    }
    return false;
}

// An append writes one record's bytes after the last whole record and flushes them; a crash
// before the flush ends can leave any part of them, with the blocks not yet on the disk
// unreadable as the record. So a record that runs past the end of the file, or whose
// checksum fails, counts as cut short only while it is the last thing in the file: its
// length is within what an append writes, no whole record follows its head (in the file as
// it is), and its bytes are not whole under a wrong length.
RecordCheck CheckRecord(std::string_view bytes, std::size_t at)
{
    const std::string_view mark(kRecordMagic, 4);
    const std::string_view rest = bytes.substr(at);
    if (rest.size() < mark.size())
        return mark.substr(0, rest.size()) == rest ? RecordCheck::Torn : RecordCheck::BadMark;
    if (rest.substr(0, mark.size()) != mark)
        return RecordCheck::BadMark;
    if (rest.size() < kRecordHead)
        return RecordCheck::Torn;
    const quint32 length = NumberAt(bytes, at + 4);
    const quint32 checksum = NumberAt(bytes, at + 8);
    if (length > kMaxJournalPayload)
        return RecordCheck::TooLong;
    if (length == 0)
        return RecordCheck::Empty;
    const std::string_view payload = rest.substr(kRecordHead);
    if (payload.size() < length) {
        // Whole under a wrong length also where zeros follow its bytes, as they would follow
        // an append cut short: a length damaged is never taken for a crash.
        if (Checksum(payload) == checksum || Checksum(WithoutTrailingZeros(payload)) == checksum ||
            WholeRecordFrom(bytes, at + kRecordHead))
            return RecordCheck::BadLength;
        return RecordCheck::Torn;
    }
    if (Checksum(payload.substr(0, length)) == checksum)
        return RecordCheck::Whole;
    if (payload.size() > length || WholeRecordFrom(bytes, at + kRecordHead))
        return RecordCheck::BadChecksum;
    return RecordCheck::Torn;
}

QString DamageText(RecordCheck check, std::size_t at)
{
    switch (check) {
    case RecordCheck::TooLong:
        return QStringLiteral("the record at byte %1 is damaged: its length is beyond any record")
            .arg(at);
    case RecordCheck::BadLength:
        return QStringLiteral(
                   "the record at byte %1 is damaged: its length runs past the end of the file")
            .arg(at);
    default:
        return QStringLiteral("damaged at byte %1").arg(at);
    }
}

// Whether what follows the last whole record, at `at`, is an append cut short whose end the
// file system left as zeros: before the zeros, nothing, a mark cut short, or a record that
// runs past its end. A whole record after `at` in the file as it is (a record's last bytes may
// be zeros of its own) makes it damage, whatever the bytes without their zeros would say.
bool IsZeroFilledAppend(std::string_view bytes, std::size_t at)
{
    const std::string_view written = WithoutTrailingZeros(bytes);
    if (written.size() == bytes.size() || WholeRecordFrom(bytes, at))
        return false;
    return written.size() <= at || CheckRecord(written, at) == RecordCheck::Torn;
}

} // namespace

QByteArray JournalHeader()
{
    return QByteArray(kHeader);
}

qsizetype JournalRecordLimit()
{
    return qsizetype(kRecordHead) + qsizetype(kMaxJournalPayload);
}

bool IsSafeRelativeName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QByteArray EncodeJournalRecord(const JournalRecord& record)
{
    // The payload is put together in place behind the record's head, its size known first:
    // the changes of a large save, megabytes, are copied once.
    std::vector<QByteArray> tableNames;
    qsizetype payloadSize = 0;
    for (const JournalRecord::TableChanges& table : record.tables) {
        tableNames.push_back(table.table.toUtf8());
        payloadSize += 9 + tableNames.back().size() + table.changes.size();
    }
    QList<QByteArray> names;
    for (qsizetype i = 0; i < record.targets.size(); ++i) {
        names << record.temporaries[i].toUtf8() << record.targets[i].toUtf8();
        payloadSize += 9 + names[names.size() - 2].size() + names.back().size();
    }
    for (const QString& removal : record.removals) {
        names << removal.toUtf8();
        payloadSize += 5 + names.back().size();
    }
    QByteArray out;
    out.reserve(qsizetype(kRecordHead) + payloadSize);
    out.append(kRecordMagic, 4);
    PutNumber(out, quint32(payloadSize));
    PutNumber(out, 0); // the checksum, once the payload is there
    for (std::size_t i = 0; i < record.tables.size(); ++i) {
        out.append(kTable);
        PutBytes(out, tableNames[i]);
        PutBytes(out, record.tables[i].changes);
    }
    qsizetype name = 0;
    for (qsizetype i = 0; i < record.targets.size(); ++i) {
        out.append(kReplace);
        PutBytes(out, names[name++]);
        PutBytes(out, names[name++]);
    }
    for (qsizetype i = 0; i < record.removals.size(); ++i) {
        out.append(kRemove);
        PutBytes(out, names[name++]);
    }
    const quint32 checksum = Checksum(
        std::string_view(out.constData() + kRecordHead, std::size_t(out.size()) - kRecordHead));
    std::memcpy(out.data() + 8, NumberBytes(checksum).data(), 4);
    return out;
}

JournalState DecodeJournal(std::string_view bytes, std::vector<JournalRecord>* records,
                           qint64* wholeSize, QString* problem)
{
    const std::string_view header(kHeader);
    const auto fail = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return JournalState::Invalid;
    };
    *wholeSize = 0;
    if (bytes.substr(0, header.size()) != header) {
        // A journal whose first append was cut short holds nothing: part of its header, and
        // maybe the zeros a file system left in place of the rest.
        const std::string_view written = WithoutTrailingZeros(bytes);
        if (written.size() < header.size() && header.substr(0, written.size()) == written)
            return JournalState::TornAtEnd;
        return fail(QStringLiteral("it does not start as a journal"));
    }
    std::size_t at = header.size();
    *wholeSize = qint64(at);
    while (at < bytes.size()) {
        const RecordCheck check = CheckRecord(bytes, at);
        if (check == RecordCheck::Torn ||
            (check != RecordCheck::Whole && IsZeroFilledAppend(bytes, at)))
            return JournalState::TornAtEnd;
        if (check != RecordCheck::Whole)
            return fail(DamageText(check, at));
        const quint32 length = NumberAt(bytes, at + 4);
        JournalRecord record;
        if (!DecodePayload(bytes.substr(at + kRecordHead, length), &record))
            return fail(QStringLiteral("a record at byte %1 cannot be read").arg(at));
        records->push_back(std::move(record));
        at += kRecordHead + length;
        *wholeSize = qint64(at);
    }
    return JournalState::Whole;
}

} // namespace vardomel
