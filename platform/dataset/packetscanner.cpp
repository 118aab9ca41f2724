#include "platform/dataset/packetscanner.h"

#include "platform/dataset/datapacket.h"
#include "platform/dataset/packetvalues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vardomel::detail {
namespace {

// ---------------------------------------------------------------- character classes

constexpr std::array<bool, 256> MakeClass(bool (*member)(unsigned char))
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = member(static_cast<unsigned char>(c));
    return table;
}

constexpr bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Names are read in their ASCII subset; a name with other characters is declined.
constexpr auto kNameStart =
    MakeClass([](unsigned char c) { return IsAsciiLetter(c) || c == '_' || c == ':'; });
constexpr auto kNameChar = MakeClass([](unsigned char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' ||
           c == '-';
});
// Bytes that end a plain run inside an attribute value. Literal tabs and line breaks are
// among them: XML turns them into blanks, which the scanner leaves to the expat reader.
constexpr auto kValueStop = MakeClass([](unsigned char c) {
    return c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '"' || c == '\'';
});

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Whether the bytes at p start with `text`: the names and tags compared here are short, where a
// plain loop beats a call to memcmp.
bool SameBytes(const char* p, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (p[i] != text[i])
            return false;
    }
    return true;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// ---------------------------------------------------------------- the scanner

// Reads one stretch of a packet. Every method returns false as soon as the text leaves the
// subset the scanner reads; notUtf8 tells whether that was a byte that is not UTF-8.
class Cursor
{
public:
    Cursor(const char* begin, const char* end) : p_(begin), end_(end) {}

    const char* Position() const { return p_; }
    void MoveTo(const char* at) { p_ = at; }
    bool AtEnd() const { return p_ >= end_; }
    bool NotUtf8() const { return notUtf8_; }

    // Skips XML whitespace; returns whether there was any.
    bool SkipSpace()
    {
        const char* start = p_;
        while (p_ < end_ && IsSpace(*p_))
            ++p_;
        return p_ > start;
    }

    bool Take(std::string_view literal)
    {
        if (static_cast<std::size_t>(end_ - p_) < literal.size() || !SameBytes(p_, literal))
            return false;
        p_ += literal.size();
        return true;
    }

    bool ReadName(std::string_view* name)
    {
        const char* start = p_;
        if (p_ >= end_ || !kNameStart[static_cast<unsigned char>(*p_)])
            return false;
        ++p_;
        while (p_ < end_ && kNameChar[static_cast<unsigned char>(*p_)])
            ++p_;
        *name = std::string_view(start, p_ - start);
        return true;
    }

    // Reads the next attribute of a start tag, or its end. Returns false on anything else;
    // otherwise *tagEnd is set when the tag ended (and *emptyElement when with "/>").
    bool NextAttribute(std::string_view* name, std::string_view* value, bool* tagEnd,
                       bool* emptyElement)
    {
        const bool spaced = SkipSpace();
        if (p_ >= end_)
            return false;
        *tagEnd = true;
        if (*p_ == '>') {
            ++p_;
            *emptyElement = false;
            return true;
        }
        if (Take("/>")) {
            *emptyElement = true;
            return true;
        }
        *tagEnd = false;
        if (!spaced || !ReadName(name))
            return false;
        SkipSpace();
        if (!Take("="))
            return false;
        SkipSpace();
        return ReadValue(value);
    }

    // A quoted attribute value with its references expanded. The view stays valid until the
    // next value is read.
    bool ReadValue(std::string_view* value)
    {
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        const char quote = *p_++;
        const char* start = p_;
        bool expanding = false; // once a reference turns up, the value is built in expanded_
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && !kValueStop[static_cast<unsigned char>(*p_)])
                ++p_;
            if (expanding)
                expanded_.append(run, p_);
            if (p_ >= end_)
                return false;
            const char c = *p_;
            if (c == quote) {
                *value = expanding ? std::string_view(expanded_) : std::string_view(start, p_);
                ++p_;
                return true;
            }
            const char* special = p_;
            if (c == '"' || c == '\'') {
                ++p_;
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                if (!SkipUtf8())
                    return false;
            } else if (c == '&') {
                if (!expanding)
                    expanded_.assign(start, p_);
                expanding = true;
                if (!ReadReference())
                    return false;
                continue;
            } else {
                return false;
            }
            if (expanding)
                expanded_.append(special, p_);
        }
    }

    // An element's end tag, "</name" with optional whitespace before ">".
    bool ReadEndTag(std::string_view name)
    {
        if (!Take("</") || !Take(name))
            return false;
        if (p_ < end_ && kNameChar[static_cast<unsigned char>(*p_)])
            return false;
        SkipSpace();
        return Take(">");
    }

private:
    // A predefined entity or a character reference, appended to expanded_.
    bool ReadReference()
    {
        ++p_; // '&'
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [text, character] : kEntities) {
            if (Take(text)) {
                expanded_.push_back(character);
                return true;
            }
        }
        if (!Take("#"))
            return false;
        const int base = Take("x") ? 16 : 10;
        const char* digits = p_;
        while (p_ < end_ && *p_ != ';' && p_ - digits < 8)
            ++p_;
        quint32 code = 0;
        const auto result = std::from_chars(digits, p_, code, base);
        if (p_ == digits || result.ptr != p_ || result.ec != std::errc() || !Take(";") ||
            !IsXmlChar(code))
            return false;
        AppendUtf8(expanded_, code);
        return true;
    }

    // Steps over one UTF-8 sequence that encodes an XML character.
    bool SkipUtf8()
    {
        char32_t code = 0;
        const int length = Utf8SequenceLength(reinterpret_cast<const unsigned char*>(p_),
                                              reinterpret_cast<const unsigned char*>(end_), &code);
        if (length == 0) {
            notUtf8_ = true;
            return false;
        }
        p_ += length;
        return IsXmlChar(code);
    }

    const char* p_;
    const char* end_;
    bool notUtf8_ = false;
    std::string expanded_;
};

// Fills rows of `data` (whose columns are set) from a stretch of ROW elements.
class RowScanner
{
public:
    RowScanner(TableData& data, const std::vector<std::string>& names, bool releaseBehind)
        : data_(data), names_(names), seenInRow_(names.size(), -1), releaseBehind_(releaseBehind)
    {
    }

    // Reads whitespace and ROW elements up to `stop`, which must be reached exactly. After
    // the first rows, room is reserved for the rows up to `sizeUpTo`.
    bool Scan(Cursor& in, const char* stop, const char* sizeUpTo)
    {
        const char* start = in.Position();
        const char* released = start;
        for (;;) {
            in.SkipSpace();
            if (in.Position() == stop) {
                data_.ResizeRows(rows_);
                return true;
            }
            if (!in.Take("<ROW") || !ReadRow(in))
                return false;
            if (rows_ == kSampleRows)
                ReserveFromSample(start, in.Position(), sizeUpTo);
            if (releaseBehind_ && in.Position() - released >= kReleaseStep)
                released = ReleasePages(released, in.Position());
        }
    }

private:
    static constexpr int kSampleRows = 256;
    static constexpr int kRowBlock = 1024;
    static constexpr std::ptrdiff_t kReleaseStep = 1 << 20;

    // Hands back the whole pages between `from` and `to`; returns where the next release
    // starts.
    static const char* ReleasePages(const char* from, const char* to)
    {
        static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto first = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
        const auto last = reinterpret_cast<std::uintptr_t>(to) & ~(kPage - 1);
        if (last <= first)
            return from;
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        return reinterpret_cast<const char*>(last);
    }

    bool ReadRow(Cursor& in)
    {
        // Rows are added a block at a time, all null; the unused ones go when the scan ends.
        if (rows_ == data_.slotCount) {
            if (data_.slotCount > std::numeric_limits<int>::max() - kRowBlock)
                return false;
            data_.ResizeRows(data_.slotCount + kRowBlock);
        }
        const int slot = rows_++;
        int hint = 0;
        std::string_view name;
        std::string_view value;
        bool tagEnd = false;
        bool empty = false;
        for (;;) {
            if (!in.NextAttribute(&name, &value, &tagEnd, &empty))
                return false;
            if (tagEnd)
                return empty || in.ReadEndTag("ROW");
            const int field = FieldOf(name, &hint);
            if (field < 0 || seenInRow_[field] == slot)
                return false; // RowState, an unknown column or a repeated attribute
            seenInRow_[field] = slot;
            if (!StoreValue(data_.columns[field], slot, value))
                return false;
        }
    }

    int FieldOf(std::string_view name, int* hint) const
    {
        const auto is = [&](int field) {
            return names_[field].size() == name.size() && SameBytes(names_[field].data(), name);
        };
        const int count = static_cast<int>(names_.size());
        if (*hint < count && is(*hint))
            return (*hint)++;
        for (int i = 0; i < count; ++i) {
            if (is(i)) {
                *hint = i + 1;
                return i;
            }
        }
        return -1;
    }

    // Reserves room for the rows still to come, judged by the first rows' bytes.
    void ReserveFromSample(const char* start, const char* now, const char* sizeUpTo)
    {
        const double scale =
            static_cast<double>(sizeUpTo - start) / static_cast<double>(now - start);
        const auto rows = static_cast<std::size_t>(kSampleRows * scale * 1.02) + 16;
        for (Column& column : data_.columns) {
            column.Reserve(rows);
            if (column.type == FieldType::Text)
                column.pool.reserve(static_cast<std::size_t>(column.pool.size() * scale * 1.05));
        }
        data_.live.Reserve(rows);
    }

    TableData& data_;
    const std::vector<std::string>& names_;
    std::vector<int> seenInRow_;
    bool releaseBehind_;
    int rows_ = 0; // rows read; data_ may hold more, not yet used
};

// Appends the rows of `part` (same columns) to `data`.
void AppendRows(TableData& data, const TableData& part)
{
    const int base = data.slotCount;
    const int count = part.slotCount;
    for (std::size_t f = 0; f < data.columns.size(); ++f) {
        Column& column = data.columns[f];
        const Column& from = part.columns[f];
        column.nulls.Resize(base + count);
        for (int i = 0; i < count; ++i)
            column.nulls.Set(base + i, from.nulls.Get(i));
        column.ints.insert(column.ints.end(), from.ints.begin(), from.ints.end());
        column.reals.insert(column.reals.end(), from.reals.begin(), from.reals.end());
        column.times.insert(column.times.end(), from.times.begin(), from.times.end());
        column.bools.insert(column.bools.end(), from.bools.begin(), from.bools.end());
        if (column.pool.size() + from.pool.size() > std::numeric_limits<quint32>::max())
            throw DataSetError("Text column storage exceeds 4 GiB");
        const auto shift = static_cast<quint32>(column.pool.size());
        for (const quint32 offset : from.textOffsets)
            column.textOffsets.push_back(offset + shift);
        column.textLengths.insert(column.textLengths.end(), from.textLengths.begin(),
                                  from.textLengths.end());
        column.pool.append(from.pool);
    }
    data.live.Resize(base + count);
    for (int i = 0; i < count; ++i)
        data.live.Set(base + i, true);
    data.slotCount += count;
    data.liveCount += count;
    data.changeCount += static_cast<quint64>(count);
}

class PacketScanner
{
public:
    PacketScanner(std::string_view bytes, TableData& data, const ScanOptions& options)
        : bytes_(bytes), in_(bytes.data(), bytes.data() + bytes.size()), data_(data),
          options_(options)
    {
    }

    ScanResult Scan()
    {
        if (ScanPacket())
            return ScanResult::Read;
        // A file that names its encoding is read in it or refused, never converted.
        const bool notUtf8 = (notUtf8_ || in_.NotUtf8()) && !declaresEncoding_;
        return notUtf8 ? ScanResult::NotUtf8 : ScanResult::Declined;
    }

private:
    bool ScanPacket()
    {
        if (!ReadDeclaration())
            return false;
        in_.SkipSpace();
        if (!in_.Take("<DATAPACKET") || !SkipAttributes(/*mayBeEmpty=*/false))
            return false;
        in_.SkipSpace();
        if (!in_.Take("<METADATA") || !SkipAttributes(false) || !ReadMetadata())
            return false;
        in_.SkipSpace();
        if (in_.Take("<ROWDATA")) {
            bool empty = false;
            if (!SkipAttributes(true, &empty))
                return false;
            if (!empty && (!ReadRowData() || !in_.ReadEndTag("ROWDATA")))
                return false;
            in_.SkipSpace();
        }
        if (!in_.ReadEndTag("DATAPACKET"))
            return false;
        in_.SkipSpace();
        return in_.AtEnd();
    }

    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>, or none.
    bool ReadDeclaration()
    {
        if (!in_.Take("<?xml"))
            return true;
        std::string_view value;
        if (!in_.SkipSpace() || !in_.Take("version") || !ReadEquals(&value) || value != "1.0")
            return false;
        const char* before = in_.Position();
        if (in_.SkipSpace() && in_.Take("encoding")) {
            declaresEncoding_ = true;
            if (!ReadEquals(&value) || !EqualsIgnoringCase(value, "UTF-8"))
                return false;
            before = in_.Position();
        } else {
            in_.MoveTo(before);
        }
        if (in_.SkipSpace() && in_.Take("standalone")) {
            if (!ReadEquals(&value) || (value != "yes" && value != "no"))
                return false;
        } else {
            in_.MoveTo(before);
        }
        in_.SkipSpace();
        return in_.Take("?>");
    }

    // `= "value"` in the declaration, where XML allows no references.
    bool ReadEquals(std::string_view* value)
    {
        in_.SkipSpace();
        if (!in_.Take("="))
            return false;
        in_.SkipSpace();
        const char* start = in_.Position();
        return in_.ReadValue(value) && value->data() == start + 1;
    }

    // The rest of a start tag whose attributes nothing reads: checked, then dropped.
    bool SkipAttributes(bool mayBeEmpty, bool* emptyElement = nullptr)
    {
        bool empty = false;
        if (!ReadAttributes([](std::string_view, std::string_view) { return true; }, &empty))
            return false;
        if (emptyElement)
            *emptyElement = empty;
        return mayBeEmpty || !empty;
    }

    // Hands each attribute of a start tag to `take` (false declines); a name given twice is
    // declined, as XML requires.
    template <typename Take> bool ReadAttributes(const Take& take, bool* emptyElement)
    {
        std::vector<std::string_view> names;
        std::string_view name;
        std::string_view value;
        bool tagEnd = false;
        for (;;) {
            if (!in_.NextAttribute(&name, &value, &tagEnd, emptyElement))
                return false;
            if (tagEnd)
                return true;
            if (std::find(names.begin(), names.end(), name) != names.end() || !take(name, value))
                return false;
            names.push_back(name);
        }
    }

    // FIELDS and an empty PARAMS without a change log, in either order, then </METADATA>.
    bool ReadMetadata()
    {
        bool sawFields = false;
        bool sawParams = false;
        std::vector<XmlNode> children;
        std::size_t fieldsPosition = 0;
        for (;;) {
            in_.SkipSpace();
            if (!sawFields && in_.Take("<FIELDS")) {
                sawFields = true;
                fieldsPosition = children.size();
                bool empty = false;
                if (!SkipAttributes(true, &empty) || (!empty && !ReadFields()))
                    return false;
            } else if (!sawParams && in_.Take("<PARAMS")) {
                sawParams = true;
                if (!ReadParams(&children.emplace_back()))
                    return false;
            } else {
                break;
            }
        }
        if (!in_.ReadEndTag("METADATA"))
            return false;
        data_.SetFields(fields_);
        data_.metadataChildren = std::move(children);
        data_.fieldsPosition = fieldsPosition;
        for (const FieldDef& field : fields_)
            names_.push_back(field.name.toStdString());
        return true;
    }

    // A PARAMS without content, its attributes kept as they are. A change log goes with row
    // states, which are the expat reader's to apply.
    bool ReadParams(XmlNode* params)
    {
        params->name = QStringLiteral("PARAMS");
        bool empty = false;
        const auto take = [&](std::string_view name, std::string_view value) {
            if (name == "CHANGE_LOG")
                return false;
            params->attributes.append({TextFromUtf8(name), TextFromUtf8(value)});
            return true;
        };
        return ReadAttributes(take, &empty) && (empty || in_.ReadEndTag("PARAMS"));
    }

    bool ReadFields()
    {
        for (;;) {
            in_.SkipSpace();
            if (!in_.Take("<FIELD"))
                return in_.ReadEndTag("FIELDS");
            if (!ReadField())
                return false;
        }
    }

    bool ReadField()
    {
        FieldDef field;
        std::optional<FieldType> type;
        bool empty = false;
        const auto take = [&](std::string_view name, std::string_view value) {
            if (name == "attrname") {
                field.name = TextFromUtf8(value);
            } else if (name == "fieldtype") {
                type = FieldTypeFromName(value);
            } else if (name == "WIDTH") {
                const auto result =
                    std::from_chars(value.data(), value.data() + value.size(), field.width);
                return result.ec == std::errc() && result.ptr == value.data() + value.size() &&
                       field.width >= 0;
            } else if (name == "SUBTYPE") {
                field.subtype = TextFromUtf8(value);
            } else {
                field.kept.attributes.append({TextFromUtf8(name), TextFromUtf8(value)});
            }
            return true;
        };
        if (!ReadAttributes(take, &empty))
            return false;
        if (!empty || !IsXmlName(field.name) || !type)
            return false;
        field.type = *type;
        if (field.type != FieldType::Text)
            field.width = 0;
        for (const FieldDef& other : fields_) {
            if (other.name.compare(field.name, Qt::CaseInsensitive) == 0)
                return false;
        }
        fields_.append(std::move(field));
        return true;
    }

    // The rows, on one thread or, for large row data, in ranges on several.
    bool ReadRowData()
    {
        const char* begin = in_.Position();
        const char* end = FindRowDataEnd(begin);
        if (!end)
            return false;
        const std::vector<const char*> bounds = RangeBounds(begin, end);
        if (bounds.size() <= 2) {
            Cursor rows(begin, end);
            if (!RowScanner(data_, names_, options_.releaseBehind).Scan(rows, end, end)) {
                notUtf8_ = rows.NotUtf8();
                return false;
            }
        } else if (!ReadRowRanges(bounds)) {
            return false;
        }
        in_ = Cursor(end, bytes_.data() + bytes_.size());
        return true;
    }

    // The "</ROWDATA" that ends the row data: a "<" cannot stand inside an attribute value,
    // and the scanner reads nothing else between the rows, so the last one is it.
    const char* FindRowDataEnd(const char* begin) const
    {
        const std::string_view rest(begin, bytes_.data() + bytes_.size() - begin);
        const std::size_t at = rest.rfind("</ROWDATA");
        return at == std::string_view::npos ? nullptr : begin + at;
    }

    std::vector<const char*> RangeBounds(const char* begin, const char* end) const
    {
        constexpr std::ptrdiff_t kMinimumRange = 4 << 20;
        const std::ptrdiff_t size = end - begin;
        const int ranges =
            static_cast<int>(std::min<std::ptrdiff_t>(options_.threads, size / kMinimumRange));
        std::vector<const char*> bounds{begin};
        const std::string_view rows(begin, size);
        for (int i = 1; i < ranges; ++i) {
            const std::size_t at = rows.find("<ROW", static_cast<std::size_t>(size) * i / ranges);
            if (at == std::string_view::npos)
                break;
            if (begin + at > bounds.back())
                bounds.push_back(begin + at);
        }
        bounds.push_back(end);
        return bounds;
    }

    bool ReadRowRanges(const std::vector<const char*>& bounds)
    {
        const std::size_t ranges = bounds.size() - 1;
        std::vector<TableData> parts(ranges);
        std::vector<char> ok(ranges, 0);
        std::vector<char> notUtf8(ranges, 0);
        {
            std::vector<std::jthread> workers;
            for (std::size_t i = 0; i < ranges; ++i) {
                workers.emplace_back([&, i] {
                    TableData& part = i == 0 ? data_ : parts[i];
                    if (i != 0)
                        part.SetFields(fields_);
                    Cursor rows(bounds[i], bounds[i + 1]);
                    // The first range sizes its columns for all the rows, so that the merge
                    // appends without moving them.
                    const char* sizeUpTo = i == 0 ? bounds.back() : bounds[i + 1];
                    try {
                        ok[i] = RowScanner(part, names_, options_.releaseBehind)
                                    .Scan(rows, bounds[i + 1], sizeUpTo);
                    } catch (const DataSetError&) {
                        ok[i] = 0; // more than a table holds: the serial reader says so
                    }
                    notUtf8[i] = rows.NotUtf8();
                });
            }
        }
        if (std::find(notUtf8.begin(), notUtf8.end(), 1) != notUtf8.end())
            notUtf8_ = true;
        if (std::find(ok.begin(), ok.end(), 0) != ok.end())
            return false;
        for (std::size_t i = 1; i < ranges; ++i) {
            AppendRows(data_, parts[i]);
            parts[i] = TableData();
        }
        return true;
    }

    std::string_view bytes_;
    Cursor in_;
    TableData& data_;
    ScanOptions options_;
    bool notUtf8_ = false;
    bool declaresEncoding_ = false;
    QVector<FieldDef> fields_;
    std::vector<std::string> names_;
};

} // namespace

ScanResult ScanDataPacket(std::string_view bytes, TableData& data, const ScanOptions& options)
{
    return PacketScanner(bytes, data, options).Scan();
}

namespace {

// The processors this process may run on, which may be fewer than the machine has.
int UsableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0)
        return std::max(CPU_COUNT(&cores), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

bool ReadPacket(const QByteArray& packet, const QString& sourceName, TableData& data,
                QString* error, bool mapped)
{
    ScanOptions options;
    options.threads = UsableCores();
    options.releaseBehind = mapped;
    ScanResult result =
        ScanDataPacket(std::string_view(packet.constData(), packet.size()), data, options);
    if (result == ScanResult::NotUtf8) {
        // The whole file is decided at once, as the expat reader decides it.
        bool transcoded = false;
        const QByteArray utf8 = RepairUtf8(packet, &transcoded);
        options.releaseBehind = false;
        result = ScanDataPacket(std::string_view(utf8.constData(), utf8.size()), data, options);
    }
    if (result != ScanResult::Read)
        return ReadDataPacketWithExpat(packet, sourceName, data, error);
    data.RebuildIndexes();
    data.ShrinkToFit();
    return true;
}

} // namespace

bool ReadDataPacket(const QByteArray& packet, const QString& sourceName, TableData& data,
                    QString* error)
{
    return ReadPacket(packet, sourceName, data, error, false);
}

bool ReadMappedDataPacket(const QByteArray& mapped, const QString& sourceName, TableData& data,
                          QString* error)
{
    return ReadPacket(mapped, sourceName, data, error, true);
}

} // namespace vardomel::detail
