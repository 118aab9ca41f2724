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

// Element and attribute names go out as their UTF-8 text: XML allows no character
// reference in a name, and UTF-8 is its default encoding.
void AppendName(ByteWriter& out, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    out.Append(std::string_view(utf8.constData(), utf8.size()));
}

void AppendAttributes(ByteWriter& out, const QList<QPair<QString, QString>>& attributes)
{
    for (const auto& [name, value] : attributes) {
        out.Append(' ');
        AppendName(out, name);
        out.Append("=\"");
        AppendEscaped(out, value);
        out.Append('"');
    }
}

void AppendNodes(ByteWriter& out, const std::vector<XmlNode>& nodes);

void AppendNode(ByteWriter& out, const XmlNode& node)
{
    if (node.name.isEmpty()) {
        AppendEscaped(out, node.text);
        return;
    }
    out.Append('<');
    AppendName(out, node.name);
    AppendAttributes(out, node.attributes);
    if (node.children.empty()) {
        out.Append("/>");
        return;
    }
    out.Append('>');
    AppendNodes(out, node.children);
    out.Append("</");
    AppendName(out, node.name);
    out.Append('>');
}

void AppendNodes(ByteWriter& out, const std::vector<XmlNode>& nodes)
{
    for (const XmlNode& node : nodes)
        AppendNode(out, node);
}

void WriteField(ByteWriter& out, const FieldDef& field)
{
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
    AppendAttributes(out, field.kept.attributes);
    if (field.kept.children.empty()) {
        out.Append("/>");
        return;
    }
    out.Append('>');
    AppendNodes(out, field.kept.children);
    out.Append("</FIELD>");
}

bool IsParams(const XmlNode& node)
{
    return node.name == QLatin1String("PARAMS");
}

void WriteMetadata(ByteWriter& out, const TableData& data)
{
    const std::vector<XmlNode>& children = data.metadataChildren;
    const std::size_t fieldsPosition = std::min(data.fieldsPosition, children.size());
    out.Append("<METADATA>");
    for (std::size_t i = 0; i < fieldsPosition; ++i)
        AppendNode(out, children[i]);
    out.Append("<FIELDS>");
    for (const FieldDef& field : data.fields)
        WriteField(out, field);
    out.Append("</FIELDS>");
    if (std::none_of(children.begin(), children.end(), IsParams))
        out.Append("<PARAMS/>");
    for (std::size_t i = fieldsPosition; i < children.size(); ++i)
        AppendNode(out, children[i]);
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
    RowData,
    Row,
    Kept // markup kept without being interpreted: METADATA children, FIELD children
};

// Deeper kept markup than this is refused rather than risk the stack on writing it back.
constexpr std::size_t kMaximumKeptDepth = 64;

bool IsWindows1251Name(std::string_view name)
{
    return EqualsIgnoringCase(name, "windows-1251") || EqualsIgnoringCase(name, "cp1251");
}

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
        XML_SetCharacterDataHandler(parser_, &PacketReader::OnText);
        XML_SetStartDoctypeDeclHandler(parser_, &PacketReader::OnDoctype);
        XML_SetEntityDeclHandler(parser_, &PacketReader::OnEntityDeclaration);
        XML_SetSkippedEntityHandler(parser_, &PacketReader::OnSkippedEntity);
        XML_SetUnknownEncodingHandler(parser_, &PacketReader::OnUnknownEncoding, this);
        const bool ok = ParseAll();
        if (!ok && error_.isEmpty())
            error_ = ParserError();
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
        data_.metadataChildren = std::move(metadataChildren_);
        data_.fieldsPosition = fieldsPosition_;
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

    QString ParserError() const
    {
        const XML_Error code = XML_GetErrorCode(parser_);
        const QString text = code == XML_ERROR_UNKNOWN_ENCODING && !declaredEncoding_.empty()
                                 ? QStringLiteral("the encoding \"%1\" is not supported")
                                       .arg(QString::fromStdString(declaredEncoding_))
                                 : QString::fromUtf8(XML_ErrorString(code));
        return QStringLiteral("%1 at line %2").arg(text).arg(XML_GetCurrentLineNumber(parser_));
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
    static void XMLCALL OnText(void* self, const XML_Char* text, int length)
    {
        static_cast<PacketReader*>(self)->Text(std::string_view(text, length));
    }

    // Only a document type with an internal subset of general entities is read; anything
    // that could make a conforming parser skip an entity, or reach outside the file, is
    // refused.
    static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char* systemId,
                                  const XML_Char* publicId, int)
    {
        if (systemId || publicId)
            static_cast<PacketReader*>(self)->Fail(
                QStringLiteral("an external document type is not allowed"));
    }
    static void XMLCALL OnEntityDeclaration(void* self, const XML_Char* name, int isParameter,
                                            const XML_Char*, int, const XML_Char*,
                                            const XML_Char* systemId, const XML_Char*,
                                            const XML_Char* notation)
    {
        if (isParameter || systemId || notation)
            static_cast<PacketReader*>(self)->Fail(
                QStringLiteral("the entity %1 is not allowed: only internal text entities are")
                    .arg(QString::fromUtf8(name)));
    }
    static void XMLCALL OnSkippedEntity(void* self, const XML_Char* name, int)
    {
        static_cast<PacketReader*>(self)->Fail(
            QStringLiteral("the entity %1 is not defined").arg(QString::fromUtf8(name)));
    }
    static int XMLCALL OnUnknownEncoding(void* self, const XML_Char* name, XML_Encoding* info)
    {
        static_cast<PacketReader*>(self)->declaredEncoding_ = name;
        if (!IsWindows1251Name(name))
            return XML_STATUS_ERROR;
        for (int byte = 0; byte < 0x80; ++byte)
            info->map[byte] = byte;
        for (int byte = 0x80; byte < 0x100; ++byte)
            info->map[byte] = kWindows1251High[byte - 0x80];
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    void Start(std::string_view name, const XML_Char** attributes)
    {
        if (!error_.isEmpty()) // the parser may still report events after a stop
            return;
        if (!stack_.empty() && stack_.back() == Element::RowData) {
            if (name != "ROW")
                return Fail(QStringLiteral("unexpected element <%1>")
                                .arg(QString::fromUtf8(name.data(), name.size())));
            stack_.push_back(Element::Row);
            return ReadRow(attributes);
        }
        if (std::vector<XmlNode>* siblings = KeptChildrenHere())
            return StartKept(*siblings, name, attributes);
        if (!stack_.empty() && stack_.back() == Element::Metadata && name != "FIELDS")
            return StartMetadataChild(name, attributes);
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
        case Element::RowData:
            CommitFields();
            break;
        case Element::Fields:
            fieldsPosition_ = metadataChildren_.size();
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
            return std::nullopt;
        case Element::Fields:
            return name == "FIELD" ? std::optional(Element::Field) : std::nullopt;
        default:
            return std::nullopt;
        }
    }

    // PARAMS and any other METADATA child are kept; the change log in PARAMS is taken out
    // and applied.
    void StartMetadataChild(std::string_view name, const XML_Char** attributes)
    {
        const bool params = name == "PARAMS";
        if (params && paramsSeen_)
            return Fail(QStringLiteral("a second PARAMS element"));
        paramsSeen_ = paramsSeen_ || params;
        StartKept(metadataChildren_, name, attributes);
        if (!params)
            return;
        auto& kept = keptStack_.back()->attributes;
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->first == QLatin1String("CHANGE_LOG")) {
                changeLog_ = it->second.toStdString();
                kept.erase(it);
                break;
            }
        }
    }

    void StartKept(std::vector<XmlNode>& siblings, std::string_view name,
                   const XML_Char** attributes)
    {
        if (keptStack_.size() >= kMaximumKeptDepth)
            return Fail(QStringLiteral("metadata nested too deeply"));
        XmlNode& node = siblings.emplace_back();
        node.name = TextFromUtf8(name);
        for (int i = 0; attributes[i]; i += 2)
            node.attributes.append({TextFromUtf8(attributes[i]), TextFromUtf8(attributes[i + 1])});
        keptStack_.push_back(&node);
        stack_.push_back(Element::Kept);
    }

    // Where children are kept: inside a kept element or a FIELD; else nullptr.
    std::vector<XmlNode>* KeptChildrenHere()
    {
        if (!keptStack_.empty())
            return &keptStack_.back()->children;
        if (!stack_.empty() && stack_.back() == Element::Field)
            return &fields_.last().kept.children;
        return nullptr;
    }

    void Text(std::string_view text)
    {
        std::vector<XmlNode>* siblings = error_.isEmpty() ? KeptChildrenHere() : nullptr;
        if (!siblings)
            return; // text between the packet's own elements carries nothing
        if (siblings->empty() || !siblings->back().name.isEmpty())
            siblings->emplace_back();
        siblings->back().text += TextFromUtf8(text);
    }

    void End()
    {
        if (!error_.isEmpty())
            return;
        const Element element = stack_.back();
        stack_.pop_back();
        if (element == Element::Kept) {
            keptStack_.pop_back();
        } else if (element == Element::Metadata) {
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
                field.name = TextFromUtf8(value);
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
                field.subtype = TextFromUtf8(value);
            } else {
                field.kept.attributes.append({TextFromUtf8(name), TextFromUtf8(value)});
            }
        }
        if (!hasName || field.name.isEmpty())
            return Fail(QStringLiteral("a FIELD without attrname"));
        if (!IsXmlName(field.name))
            return Fail(QStringLiteral("the column name \"%1\" cannot name a row attribute")
                            .arg(field.name));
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

    // The change log is a list of triples: a row's position in ROWDATA (from 1), the
    // position of the row version it is linked with (0 for none) and the row's state. A link
    // joins a modification (RowState 8) with the version it modifies: an original
    // (RowState 1), an inserted row (4) or an earlier modification. The last version of
    // each chain takes the place of its first: its present columns replace the earlier
    // values, absent ones stay. Inserted rows (4) are kept, deleted ones (2, 3) dropped with
    // their chains. A log that does not match its rows refuses the packet.
    bool ApplyChangeLog(QString* message)
    {
        std::vector<int> numbers;
        if (!ParseChangeLog(&numbers)) {
            *message = QStringLiteral("the change log is not a list of row triples");
            return false;
        }
        if (!hasRowStates_) {
            if (!numbers.empty()) {
                *message = QStringLiteral("the change log names rows without a RowState");
                return false;
            }
            return true;
        }
        std::vector<int> previous; // position -> the version it modifies, or -1
        std::vector<int> next;     // position -> the version that modifies it, or -1
        if (!LinkVersions(numbers, &previous, &next, message) ||
            !MergeChains(previous, next, message))
            return false;
        data_.Compact();
        return true;
    }

    bool ParseChangeLog(std::vector<int>* numbers) const
    {
        const char* p = changeLog_.data();
        const char* end = p + changeLog_.size();
        while (true) {
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
                ++p;
            if (p == end)
                break;
            int value = 0;
            const auto result = std::from_chars(p, end, value);
            if (result.ec != std::errc() || value < 0)
                return false;
            numbers->push_back(value);
            p = result.ptr;
        }
        return numbers->size() % 3 == 0;
    }

    bool LinkVersions(const std::vector<int>& numbers, std::vector<int>* previous,
                      std::vector<int>* next, QString* message) const
    {
        const int count = data_.slotCount;
        for (int slot = 0; slot < count; ++slot) {
            const int state = rowStates_[slot];
            if (state < 0 || state > 8 || state == 5 || state == 6 || state == 7) {
                *message = QStringLiteral("unsupported RowState %1").arg(state);
                return false;
            }
        }
        previous->assign(count, -1);
        next->assign(count, -1);
        std::vector<bool> named(count, false);
        for (std::size_t i = 0; i < numbers.size(); i += 3) {
            const int row = numbers[i] - 1;
            const int link = numbers[i + 1] - 1;
            if (row < 0 || row >= count || link >= count || link == row || named[row] ||
                rowStates_[row] == 0) {
                *message = QStringLiteral("the change log entry for row %1 does not match the "
                                          "rows")
                               .arg(numbers[i]);
                return false;
            }
            named[row] = true;
            if (link < 0)
                continue;
            if (rowStates_[row] != 8 || rowStates_[link] == 0 || (rowStates_[link] & 2) ||
                (*next)[link] >= 0) {
                *message = QStringLiteral("the change log links row %1 with row %2, which it "
                                          "cannot modify")
                               .arg(numbers[i])
                               .arg(numbers[i + 1]);
                return false;
            }
            (*previous)[row] = link;
            (*next)[link] = row;
        }
        for (int slot = 0; slot < count; ++slot) {
            if (rowStates_[slot] == 8 && (*previous)[slot] < 0) {
                *message =
                    QStringLiteral("modified row %1 has no link to its original").arg(slot + 1);
                return false;
            }
            if (rowStates_[slot] == 1 && (*next)[slot] < 0) {
                *message = QStringLiteral("original row %1 has no modification").arg(slot + 1);
                return false;
            }
        }
        return true;
    }

    // Copies every later version's present columns onto the first version of its chain,
    // oldest change first, and drops the later versions. Links that form a circle reach no
    // first version and refuse the packet.
    bool MergeChains(const std::vector<int>& previous, const std::vector<int>& next,
                     QString* message)
    {
        const int count = data_.slotCount;
        const auto linked =
            std::count_if(previous.begin(), previous.end(), [](int link) { return link >= 0; });
        qsizetype merged = 0;
        for (int first = 0; first < count; ++first) {
            if (previous[first] >= 0)
                continue;
            if (rowStates_[first] & 2) {
                data_.DeleteRow(first);
                continue;
            }
            for (int version = next[first]; version >= 0; version = next[version]) {
                for (Column& column : data_.columns) {
                    if (!column.nulls.Get(version))
                        column.CopyCell(column, version, first);
                }
                data_.DeleteRow(version);
                ++merged;
            }
        }
        if (merged != linked) {
            *message = QStringLiteral("the change log links rows in a circle");
            return false;
        }
        return true;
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
    std::vector<XmlNode> metadataChildren_;
    std::size_t fieldsPosition_ = 0;
    std::vector<XmlNode*> keptStack_; // the kept elements being read, innermost last
    std::string changeLog_;
    std::string declaredEncoding_;
};

// The encoding named in the XML declaration, or empty when there is none.
std::string DeclaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^(?:\x{EF}\x{BB}\x{BF})?<\?xml[^>]*?\sencoding\s*=\s*["']([^"']*)["'])"));
    const QString head = QString::fromLatin1(bytes.left(200));
    return declaration.match(head).captured(1).toStdString();
}

bool StartsWithUtf16ByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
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
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80)
            out.push_back(byte);
        else
            AppendUtf8(out, kWindows1251High[code - 0x80]);
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool ReadDataPacketWithExpat(const QByteArray& packet, const QString& sourceName, TableData& data,
                             QString* error)
{
    // A declared encoding (or a UTF-16 byte-order mark) is the parser's to honour; otherwise
    // the whole file is UTF-8 or, failing that, Windows-1251.
    bool repaired = false;
    const bool parserDecides =
        !DeclaredEncoding(packet).empty() || StartsWithUtf16ByteOrderMark(packet);
    const QByteArray bytes = parserDecides ? packet : RepairUtf8(packet, &repaired);
    QString message;
    PacketReader reader(bytes, data);
    if (!reader.Read(&message)) {
        data.SetFields({});
        data.ClearMetadata();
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
