#include "platform/dataset/datapacket.h"

#include "platform/dataset/packetvalues.h"

#include <expat.h>

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace vardomel::detail {
namespace {

// ---------------------------------------------------------------- UTF-8 and Windows-1251

constexpr char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// ---------------------------------------------------------------- writing

class ByteWriter
{
public:
    explicit ByteWriter(qsizetype expected) { buffer_.resize(std::max<qsizetype>(expected, 256)); }
    char* Reserve(qsizetype n)
    {
        if (used_ + n > buffer_.size())
            buffer_.resize(std::max(buffer_.size() * 2, used_ + n));
        return buffer_.data() + used_;
    }
    void Commit(qsizetype n) { used_ += n; }
    void Append(std::string_view text)
    {
        std::memcpy(Reserve(static_cast<qsizetype>(text.size())), text.data(), text.size());
        used_ += static_cast<qsizetype>(text.size());
    }
    void Append(char c)
    {
        *Reserve(1) = c;
        ++used_;
    }
    template <typename Number> void AppendNumber(Number value)
    {
        char* begin = Reserve(40);
        const auto result = std::to_chars(begin, begin + 40, value);
        used_ += result.ptr - begin;
    }
    void AppendDigits(int value, int digits)
    {
        char* out = Reserve(digits);
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        used_ += digits;
    }
    const char* Data() const { return buffer_.constData(); }
    qsizetype Size() const { return used_; }
    void Reset() { used_ = 0; }
    QByteArray Take()
    {
        buffer_.truncate(used_);
        return std::move(buffer_);
    }

private:
    QByteArray buffer_;
    qsizetype used_ = 0;
};

bool IsPlainAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
}

// Writes UTF-8 text as an attribute value: markup characters and line breaks escaped,
// everything beyond ASCII as numeric character references.
void AppendEscaped(ByteWriter& out, std::string_view utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char* run = p;
        while (p < end && IsPlainAscii(*p))
            ++p;
        if (p > run)
            out.Append(std::string_view(reinterpret_cast<const char*>(run), p - run));
        if (p >= end)
            break;
        switch (*p) {
        case '&':
            out.Append("&amp;");
            ++p;
            continue;
        case '<':
            out.Append("&lt;");
            ++p;
            continue;
        case '>':
            out.Append("&gt;");
            ++p;
            continue;
        case '"':
            out.Append("&quot;");
            ++p;
            continue;
        default:
            break;
        }
        char32_t codePoint = 0;
        int length = Utf8SequenceLength(p, end, &codePoint);
        if (length == 0) { // cannot happen for stored text; never write a broken file
            codePoint = 0xFFFD;
            length = 1;
        }
        p += length;
        if (codePoint < 0x20 && codePoint != '\t' && codePoint != '\n' && codePoint != '\r')
            continue; // not representable in XML 1.0
        out.Append("&#");
        out.AppendNumber(static_cast<quint32>(codePoint));
        out.Append(';');
    }
}

void AppendEscaped(ByteWriter& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    AppendEscaped(out, std::string_view(utf8.constData(), utf8.size()));
}

void AppendDate(ByteWriter& out, qint64 milliseconds, bool withTime)
{
    qint64 days = milliseconds / kMillisecondsPerDay;
    qint64 rest = milliseconds % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --days;
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days + EpochDays(), &year, &month, &day);
    out.AppendDigits(std::clamp(year, 0, 9999), 4);
    out.AppendDigits(month, 2);
    out.AppendDigits(day, 2);
    if (!withTime)
        return;
    const int ms = static_cast<int>(rest % 1000);
    const int seconds = static_cast<int>(rest / 1000);
    out.Append('T');
    out.AppendDigits(seconds / 3600, 2);
    out.Append(':');
    out.AppendDigits(seconds / 60 % 60, 2);
    out.Append(':');
    out.AppendDigits(seconds % 60, 2);
    out.AppendDigits(ms, 3);
}

const char* FieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return "i4";
    case FieldType::Float:
        return "r8";
    case FieldType::Text:
        return "string";
    case FieldType::Date:
        return "date";
    case FieldType::DateTime:
        return "dateTime";
    case FieldType::Boolean:
        return "boolean";
    }
    return "i4";
}

void WriteMetadata(ByteWriter& out, const TableData& data)
{
    out.Append("<METADATA><FIELDS>");
    for (const FieldDef& field : data.fields) {
        out.Append("<FIELD attrname=\"");
        AppendEscaped(out, field.name);
        out.Append("\" fieldtype=\"");
        out.Append(FieldTypeName(field.type));
        out.Append('"');
        if (!field.subtype.isEmpty()) {
            out.Append(" SUBTYPE=\"");
            AppendEscaped(out, field.subtype);
            out.Append('"');
        }
        if (field.type == FieldType::Text && field.width > 0) {
            out.Append(" WIDTH=\"");
            out.AppendNumber(field.width);
            out.Append('"');
        }
        for (const auto& [name, value] : field.otherAttributes) {
            out.Append(' ');
            AppendEscaped(out, name);
            out.Append("=\"");
            AppendEscaped(out, value);
            out.Append('"');
        }
        out.Append("/>");
    }
    out.Append("</FIELDS>");
    if (data.rawParams.isEmpty())
        out.Append("<PARAMS/>");
    else
        out.Append(std::string_view(data.rawParams.constData(), data.rawParams.size()));
    out.Append("</METADATA>");
}

void WriteCell(ByteWriter& out, const Column& column, int slot)
{
    switch (column.type) {
    case FieldType::Integer:
        out.AppendNumber(column.ints[slot]);
        break;
    case FieldType::Float:
        out.AppendNumber(column.reals[slot]);
        break;
    case FieldType::Date:
        AppendDate(out, column.times[slot], false);
        break;
    case FieldType::DateTime:
        AppendDate(out, column.times[slot], true);
        break;
    case FieldType::Boolean:
        out.Append(column.bools[slot] ? "TRUE" : "FALSE");
        break;
    case FieldType::Text:
        AppendEscaped(out, column.Text(slot));
        break;
    }
}

// ---------------------------------------------------------------- the expat reader

enum class Element
{
    Packet,
    Metadata,
    Fields,
    Field,
    Params,
    RowData,
    Row
};

class PacketReader
{
public:
    PacketReader(const QByteArray& bytes, TableData& data) : bytes_(bytes), data_(data) {}

    bool Read(QString* message)
    {
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) {
            *message = QStringLiteral("out of memory");
            return false;
        }
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &PacketReader::OnStart, &PacketReader::OnEnd);
        const bool ok = ParseAll();
        if (!ok && error_.isEmpty())
            error_ = QStringLiteral("%1 at line %2")
                         .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser_))))
                         .arg(XML_GetCurrentLineNumber(parser_));
        XML_ParserFree(parser_);
        parser_ = nullptr;
        if (ok && !sawPacket_)
            error_ = QStringLiteral("no DATAPACKET element");
        else if (ok && !fieldsCommitted_)
            error_ = QStringLiteral("no METADATA element");
        if (!error_.isEmpty()) {
            *message = error_;
            return false;
        }
        if (!ApplyChangeLog(message))
            return false;
        data_.rawParams = paramsSeen_ ? BuildParams() : QByteArray();
        return true;
    }

private:
    bool ParseAll()
    {
        const char* data = bytes_.constData();
        qsizetype remaining = bytes_.size();
        constexpr qsizetype kChunk = 1 << 30;
        do {
            const qsizetype chunk = std::min(remaining, kChunk);
            const bool last = chunk == remaining;
            if (XML_Parse(parser_, data, static_cast<int>(chunk), last) != XML_STATUS_OK)
                return false;
            data += chunk;
            remaining -= chunk;
        } while (remaining > 0);
        return true;
    }

    void Fail(QString text)
    {
        if (error_.isEmpty())
            error_ =
                QStringLiteral("%1 at line %2").arg(text).arg(XML_GetCurrentLineNumber(parser_));
        XML_StopParser(parser_, XML_FALSE);
    }

    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<PacketReader*>(self)->Start(name, attributes);
    }
    static void XMLCALL OnEnd(void* self, const XML_Char* name)
    {
        static_cast<PacketReader*>(self)->End();
    }

    void Start(std::string_view name, const XML_Char** attributes)
    {
        if (!error_.isEmpty()) // the parser may still report events after a stop
            return;
        if (paramsNesting_ > 0) { // PARAM children are kept as they stand
            ++paramsNesting_;
            return;
        }
        if (!stack_.empty() && stack_.back() == Element::RowData) {
            if (name != "ROW")
                return Fail(QStringLiteral("unexpected element <%1>")
                                .arg(QString::fromUtf8(name.data(), name.size())));
            stack_.push_back(Element::Row);
            return ReadRow(attributes);
        }
        const std::optional<Element> element = ChildElement(name);
        if (!element)
            return Fail(QStringLiteral("unexpected element <%1>")
                            .arg(QString::fromUtf8(name.data(), name.size())));
        stack_.push_back(*element);
        switch (*element) {
        case Element::Packet:
            sawPacket_ = true;
            break;
        case Element::Field:
            ReadField(attributes);
            break;
        case Element::Params:
            ReadParams(attributes);
            break;
        case Element::RowData:
            CommitFields();
            break;
        default:
            break;
        }
    }

    std::optional<Element> ChildElement(std::string_view name) const
    {
        if (stack_.empty())
            return !sawPacket_ && name == "DATAPACKET" ? std::optional(Element::Packet)
                                                       : std::nullopt;
        switch (stack_.back()) {
        case Element::Packet:
            if (name == "METADATA" && !sawMetadata_)
                return Element::Metadata;
            if (name == "ROWDATA" && sawMetadata_ && !sawRowData_)
                return Element::RowData;
            return std::nullopt;
        case Element::Metadata:
            if (name == "FIELDS" && !fieldsCommitted_)
                return Element::Fields;
            if (name == "PARAMS" && !paramsSeen_)
                return Element::Params;
            return std::nullopt;
        case Element::Fields:
            return name == "FIELD" ? std::optional(Element::Field) : std::nullopt;
        default:
            return std::nullopt;
        }
    }

    void End()
    {
        if (!error_.isEmpty())
            return;
        if (paramsNesting_ > 1) {
            --paramsNesting_;
            return;
        }
        if (paramsNesting_ == 1) {
            paramsNesting_ = 0;
            const qsizetype innerEnd = XML_GetCurrentByteIndex(parser_);
            if (innerEnd > paramsInnerBegin_)
                paramsInner_ = bytes_.mid(paramsInnerBegin_, innerEnd - paramsInnerBegin_);
        }
        const Element element = stack_.back();
        stack_.pop_back();
        if (element == Element::Metadata) {
            sawMetadata_ = true;
            CommitFields();
        } else if (element == Element::RowData) {
            sawRowData_ = true;
        }
    }

    void ReadField(const XML_Char** attributes)
    {
        FieldDef field;
        std::string_view typeName;
        bool hasName = false;
        for (int i = 0; attributes[i]; i += 2) {
            const std::string_view name = attributes[i];
            const char* value = attributes[i + 1];
            if (name == "attrname") {
                field.name = QString::fromUtf8(value);
                hasName = true;
            } else if (name == "fieldtype") {
                typeName = value;
            } else if (name == "WIDTH") {
                const std::string_view text = value;
                const auto result =
                    std::from_chars(text.data(), text.data() + text.size(), field.width);
                if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
                    field.width < 0)
                    return Fail(QStringLiteral("bad WIDTH \"%1\"").arg(QString::fromUtf8(value)));
            } else if (name == "SUBTYPE") {
                field.subtype = QString::fromUtf8(value);
            } else {
                field.otherAttributes.append({QString::fromUtf8(name), QString::fromUtf8(value)});
            }
        }
        if (!hasName || field.name.isEmpty())
            return Fail(QStringLiteral("a FIELD without attrname"));
        const std::optional<FieldType> type = FieldTypeFromName(typeName);
        if (!type)
            return Fail(QStringLiteral("column %1 has the unsupported fieldtype \"%2\"")
                            .arg(field.name, QString::fromUtf8(typeName)));
        field.type = *type;
        if (field.type != FieldType::Text)
            field.width = 0;
        for (const FieldDef& other : fields_) {
            if (other.name.compare(field.name, Qt::CaseInsensitive) == 0)
                return Fail(QStringLiteral("column %1 is defined twice").arg(field.name));
        }
        fields_.append(std::move(field));
    }

    void ReadParams(const XML_Char** attributes)
    {
        paramsSeen_ = true;
        for (int i = 0; attributes[i]; i += 2) {
            if (std::string_view(attributes[i]) == "CHANGE_LOG")
                changeLog_ = attributes[i + 1];
            else
                paramsAttributes_.emplace_back(attributes[i], attributes[i + 1]);
        }
        paramsNesting_ = 1;
        paramsInnerBegin_ = XML_GetCurrentByteIndex(parser_) + XML_GetCurrentByteCount(parser_);
    }

    void CommitFields()
    {
        if (fieldsCommitted_)
            return;
        fieldsCommitted_ = true;
        data_.SetFields(fields_);
        utf8Names_.clear();
        for (const FieldDef& field : fields_)
            utf8Names_.push_back(field.name.toStdString());
        const qsizetype expectedRows = CountRows();
        for (Column& column : data_.columns)
            column.Reserve(expectedRows);
        data_.live.Reserve(expectedRows);
    }

    qsizetype CountRows() const
    {
        const std::string_view all(bytes_.constData(), bytes_.size());
        qsizetype count = 0;
        for (std::size_t at = all.find("<ROW "); at != std::string_view::npos;
             at = all.find("<ROW ", at + 5))
            ++count;
        return count;
    }

    int FieldOf(std::string_view name)
    {
        const int count = static_cast<int>(utf8Names_.size());
        if (nextFieldHint_ < count && utf8Names_[nextFieldHint_] == name)
            return nextFieldHint_++;
        for (int i = 0; i < count; ++i) {
            if (utf8Names_[i] == name) {
                nextFieldHint_ = i + 1;
                return i;
            }
        }
        return -1;
    }

    void ReadRow(const XML_Char** attributes)
    {
        const int slot = data_.AppendRow();
        nextFieldHint_ = 0;
        int rowState = 0;
        for (int i = 0; attributes[i]; i += 2) {
            const std::string_view name = attributes[i];
            const std::string_view value = attributes[i + 1];
            const int field = FieldOf(name);
            if (field < 0) {
                if (name == "RowState") {
                    const auto result =
                        std::from_chars(value.data(), value.data() + value.size(), rowState);
                    if (result.ec != std::errc() || result.ptr != value.data() + value.size())
                        return Fail(QStringLiteral("bad RowState \"%1\"")
                                        .arg(QString::fromUtf8(value.data(), value.size())));
                    continue;
                }
                return Fail(QStringLiteral("a row has the unknown column %1")
                                .arg(QString::fromUtf8(name.data(), name.size())));
            }
            if (!StoreValue(data_.columns[field], slot, value))
                return Fail(
                    QStringLiteral("column %1 has the bad value \"%2\"")
                        .arg(fields_[field].name, QString::fromUtf8(value.data(), value.size())));
        }
        if (rowState != 0 && !hasRowStates_) {
            hasRowStates_ = true;
            rowStates_.resize(slot, 0);
        }
        if (hasRowStates_)
            rowStates_.push_back(rowState);
    }

    // Row states: 0 a plain row, 4 inserted (kept), 2 or 3 deleted (dropped), 1 an original
    // immediately followed by its modification 8, whose present columns replace the
    // original's (absent ones are unchanged). Anything else is refused.
    bool ApplyChangeLog(QString* message)
    {
        if (!hasRowStates_) {
            if (changeLog_.find_first_not_of(" \t\r\n") != std::string::npos) {
                *message = QStringLiteral("the change log names rows without a RowState");
                return false;
            }
            return true;
        }
        const int count = data_.slotCount;
        for (int slot = 0; slot < count; ++slot) {
            switch (rowStates_[slot]) {
            case 0:
            case 4:
                break;
            case 2:
            case 3:
                data_.DeleteRow(slot);
                break;
            case 1:
                if (slot + 1 >= count || rowStates_[slot + 1] != 8) {
                    *message = QStringLiteral("an original row has no modification");
                    return false;
                }
                for (Column& column : data_.columns) {
                    if (!column.nulls.Get(slot + 1))
                        column.CopyCell(column, slot + 1, slot);
                }
                data_.DeleteRow(slot + 1);
                ++slot;
                break;
            case 8:
                *message = QStringLiteral("a modified row has no original row");
                return false;
            default:
                *message = QStringLiteral("unsupported RowState %1").arg(rowStates_[slot]);
                return false;
            }
        }
        data_.Compact();
        return true;
    }

    QByteArray BuildParams() const
    {
        ByteWriter out(64 + paramsInner_.size());
        out.Append("<PARAMS");
        for (const auto& [name, value] : paramsAttributes_) {
            out.Append(' ');
            AppendEscaped(out, name);
            out.Append("=\"");
            AppendEscaped(out, value);
            out.Append('"');
        }
        if (paramsInner_.isEmpty()) {
            out.Append("/>");
        } else {
            out.Append('>');
            out.Append(std::string_view(paramsInner_.constData(), paramsInner_.size()));
            out.Append("</PARAMS>");
        }
        return out.Take();
    }

    const QByteArray& bytes_;
    TableData& data_;
    XML_Parser parser_ = nullptr;
    QString error_;
    std::vector<Element> stack_;
    bool sawPacket_ = false;
    bool sawMetadata_ = false;
    bool sawRowData_ = false;
    bool fieldsCommitted_ = false;
    QVector<FieldDef> fields_;
    std::vector<std::string> utf8Names_;
    int nextFieldHint_ = 0;
    bool hasRowStates_ = false;
    std::vector<int> rowStates_;
    bool paramsSeen_ = false;
    int paramsNesting_ = 0;
    qsizetype paramsInnerBegin_ = 0;
    QByteArray paramsInner_;
    std::vector<std::pair<std::string, std::string>> paramsAttributes_;
    std::string changeLog_;
};

bool DeclaresOtherEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])"));
    const QString head = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch match = declaration.match(head);
    return match.hasMatch() &&
           match.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Skip ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t codePoint = 0;
        const int length = Utf8SequenceLength(p, end, &codePoint);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QByteArray RepairUtf8(const QByteArray& bytes, bool* changed)
{
    *changed = false;
    if (IsValidUtf8(std::string_view(bytes.constData(), bytes.size())))
        return bytes;
    *changed = true;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        char32_t codePoint = 0;
        const int length = Utf8SequenceLength(p, end, &codePoint);
        if (length > 0) {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            AppendUtf8(out, kWindows1251High[*p - 0x80]);
            ++p;
        }
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool ReadDataPacketWithExpat(const QByteArray& packet, const QString& sourceName, TableData& data,
                             QString* error)
{
    bool repaired = false;
    const QByteArray bytes = DeclaresOtherEncoding(packet) ? packet : RepairUtf8(packet, &repaired);
    QString message;
    PacketReader reader(bytes, data);
    if (!reader.Read(&message)) {
        data.SetFields({});
        data.rawParams.clear();
        if (error)
            *error =
                QStringLiteral("Cannot read the table file \"%1\": %2").arg(sourceName, message);
        return false;
    }
    data.RebuildIndexes();
    data.ShrinkToFit();
    return true;
}

namespace {

// Writes the packet into `out`. With a sink, the bytes are handed over whenever about a
// chunk has gathered, so a large table never sits in memory twice.
bool FormatDataPacket(const TableData& data, ByteWriter& out, const PacketSink* sink)
{
    constexpr qsizetype kChunk = 1 << 20;
    std::vector<std::string> prefixes;
    for (const FieldDef& field : data.fields)
        prefixes.push_back(" " + field.name.toStdString() + "=\"");
    out.Append("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">");
    WriteMetadata(out, data);
    out.Append("<ROWDATA>");
    const int fieldCount = static_cast<int>(data.columns.size());
    for (int slot = 0; slot < data.slotCount; ++slot) {
        if (!data.live.Get(slot))
            continue;
        out.Append("<ROW");
        for (int f = 0; f < fieldCount; ++f) {
            const Column& column = data.columns[f];
            if (column.nulls.Get(slot))
                continue;
            out.Append(prefixes[f]);
            WriteCell(out, column, slot);
            out.Append('"');
        }
        out.Append("/>");
        if (sink && out.Size() >= kChunk) {
            if (!(*sink)(out.Data(), out.Size()))
                return false;
            out.Reset();
        }
    }
    out.Append("</ROWDATA></DATAPACKET>");
    return !sink || (*sink)(out.Data(), out.Size());
}

} // namespace

QByteArray WriteDataPacket(const TableData& data)
{
    qsizetype expected = 256;
    for (std::size_t f = 0; f < data.columns.size(); ++f) {
        const Column& column = data.columns[f];
        expected += static_cast<qsizetype>(column.pool.size() + column.pool.size() / 8) +
                    static_cast<qsizetype>(data.liveCount) *
                        static_cast<qsizetype>(data.fields[f].name.size() + 16);
    }
    expected += static_cast<qsizetype>(data.liveCount) * 8;
    ByteWriter out(expected);
    FormatDataPacket(data, out, nullptr);
    return out.Take();
}

bool WriteDataPacket(const TableData& data, const PacketSink& sink)
{
    ByteWriter out(2 << 20);
    return FormatDataPacket(data, out, &sink);
}

} // namespace vardomel::detail
