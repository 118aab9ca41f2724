/*
 * Builds search result tables with one row per kept document in a folder subtree. Each row has
 * fixed path, id, name, size and type fields, then fields for attribute names and four fields for
 * each of two signature slots. The scope is a depth-first copy of the root's subtree, and
 * SearchDocumentPath turns each of its folders into a row path. Rows come from the session cache's
 * lists (ListRows, through FillSearchResultSet) or from the archive tables (TableRows, through
 * RunSearch); both hand each document with its page-2 attributes and its stamps to
 * ResultRowWriter, which finds fields by case-folded name. RunSearch spreads the table reads over
 * threads through RowPipeline and joins their tables back in scope order.
 */
#include "data/uSearchResultSet.h"

#include "data/uAttributeValues.h"
#include "data/uColumnPositions.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uSubtreeRead.h"
#include "platform/core/parallelruns.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

using vardomel::FieldDef;
using vardomel::FieldType;
using vardomel::Table;

namespace {

constexpr int kAccountingDocumentState = 1500;
// Stamps with labels 2201 and 2202 fill signature slots 1 and 2, the label minus
// kSignatureLabelBase; a stamp's result is looked up as its STATRVALUEID minus
// kSignatureResultBase.
constexpr int kFirstSignatureLabel = 2201;
constexpr int kLastSignatureLabel = 2202;
constexpr int kSignatureLabelBase = 2200;
constexpr int kSignatureActionGroup = 22;
constexpr int kSignatureResultGroup = 23;
constexpr int kSignatureResultBase = 2300;
// Upper bound on the folders SearchDocumentPath walks, so a parent chain that loops still ends.
constexpr int kMaxPathFolders = 101;
// Result field names are cut to this many characters, the "$1" prefix included.
constexpr int kAttributeFieldNameLength = 32;
// Attributes and stamps belong to a document when their owner-kind column holds 2; of the
// attributes only page 2 is read.
constexpr int kDocumentOwnerKind = 2;
constexpr int kDocumentAttributePage = 2;
// Time attributes are kept in date-time fields marked with this subtype.
const QString kTimeSubtype = QStringLiteral("Time");

FieldDef Field(const QString& name, FieldType type, const QString& subtype = {})
{
    FieldDef field;
    field.name = name;
    field.type = type;
    field.subtype = subtype;
    return field;
}

// The result field for a search attribute is "$1" before its name, typed by its TypeCode: 901 and
// 903 give a float field, 902 an integer, 904 a date, 906 a date-time marked as time, 907 a plain
// date-time, and any other code a text field.
FieldDef AttributeField(const SearchAttributeDefinition& definition)
{
    const QString name = QStringLiteral("$1") + definition.Name;
    switch (definition.TypeCode) {
    case 901:
    case 903:
        return Field(name, FieldType::Float);
    case 902:
        return Field(name, FieldType::Integer);
    case 904:
        return Field(name, FieldType::Date);
    case 906:
        return Field(name, FieldType::DateTime, kTimeSubtype);
    case 907:
        return Field(name, FieldType::DateTime);
    default:
        return Field(name, FieldType::Text);
    }
}

// Whether an attribute of this data type may be written into the field.
bool FieldAccepts(const FieldDef& field, AttributeDataType type)
{
    // Each field type takes one attribute data type, except float fields, which take money and
    // float alike. A date-time field takes time attributes only when its subtype is kTimeSubtype,
    // and date-time attributes only when it is not. Boolean fields take none.
    switch (field.type) {
    case FieldType::Text:
        return type == TextAttribute;
    case FieldType::Integer:
        return type == IntegerAttribute;
    case FieldType::Float:
        return type == MoneyAttribute || type == FloatAttribute;
    case FieldType::Date:
        return type == DateAttribute;
    case FieldType::DateTime:
        return type == (field.subtype == kTimeSubtype ? TimeAttribute : DateTimeAttribute);
    case FieldType::Boolean:
        return false;
    }
    return false;
}

// What one row is written from, read from the session cache's lists or from the tables.
struct SearchRowDocument
{
    int Id = 0;
    QString Code;
    // May exceed 32 bits; ResultRowWriter clamps it when writing.
    qint64 BodySize = 0;
    QString BodyExtension;
};

struct SearchRowAttribute
{
    QString Name;
    // Selects which of the value members below gets written; TableRows fills only that member,
    // ListRows fills all of them.
    AttributeDataType Type = TextAttribute;
    int Integer = 0;
    double Real = 0;
    QString Text;
    vardomel::TDateTime Date = 0;
};

struct SearchRowStamp
{
    // Only labels 2201 and 2202 reach the row; ResultRowWriter drops the rest.
    int Label = 0;
    int Actor = 0;
    int ResultValue = 0;
    vardomel::TDateTime Due = 0;
    vardomel::TDateTime Actual = 0;
};

template <typename Record, typename Order>
void SortByOrder(std::vector<const Record*>& records, Order order)
{
    // Stable, so records with equal order keys keep the order they were grouped in, which is their
    // list order.
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record* a, const Record* b) { return a->*order < b->*order; });
}

// The name of the result field that takes the attributes of a name.
QString AttributeFieldName(const QString& attributeName)
{
    // Cut after prefixing: a 40-character name gives "$1" plus its first 30 characters, so names
    // that agree in their first 30 characters share one field.
    return (QStringLiteral("$1") + attributeName).left(kAttributeFieldNameLength);
}

// Writes one result row at a time into the table.
class ResultRowWriter
{
public:
    // Maps each field's case-folded name to its position once, then resolves the five general
    // fields and the four fields of each signature slot; a field the table lacks resolves to -1.
    ResultRowWriter(Table& table, const SignatureLookups& signatures)
        : table_(table), signatures_(signatures)
    {
        for (int field = 0; field < table.Fields().size(); ++field)
            fieldsByName_.insert(table.Fields()[field].name.toCaseFolded(), field);
        general_ = {Column("$0Path"), Column("$0ID"), Column("$0Name"), Column("$0Size"),
                    Column("$0Type")};
        for (int slot = 1; slot <= 2; ++slot) {
            const QString n = QString::number(slot);
            slots_[slot - 1] = {
                Column(QStringLiteral("$2Act") + n), Column(QStringLiteral("$2Signee") + n),
                Column(QStringLiteral("$2Due") + n), Column(QStringLiteral("$2Actual") + n)};
        }
    }

    // Appends a row and writes the general fields, then each attribute and stamp in the given
    // order. When two attributes land in the same field, the later one's value stays.
    void Append(const SearchRowDocument& document, const QString& path,
                const std::vector<SearchRowAttribute>& attributes,
                const std::vector<SearchRowStamp>& stamps)
    {
        const int row = table_.AppendRow();
        table_.SetText(row, general_[0], path);
        table_.SetInteger(row, general_[1], document.Id);
        table_.SetText(row, general_[2], document.Code);
        // The size field is a 32-bit integer, so a body of 5,000,000,000 bytes is written as
        // 2,147,483,647.
        table_.SetInteger(row, general_[3], qint32(std::min<qint64>(document.BodySize, INT32_MAX)));
        table_.SetText(row, general_[4], document.BodyExtension);
        for (const SearchRowAttribute& attribute : attributes)
            WriteAttribute(row, attribute);
        for (const SearchRowStamp& stamp : stamps)
            WriteSignature(row, stamp);
    }

private:
    // The fields of one signature slot.
    struct SlotFields
    {
        int act = -1, signee = -1, due = -1, actual = -1;
    };

    int Column(const char* name) const
    {
        return fieldsByName_.value(QString::fromLatin1(name).toCaseFolded(), -1);
    }
    int Column(const QString& name) const { return fieldsByName_.value(name.toCaseFolded(), -1); }

    // The field of an attribute's name; remembered per name, since a few names recur on
    // every document.
    int AttributeColumn(const QString& attributeName)
    {
        if (const auto known = attributeColumns_.constFind(attributeName);
            known != attributeColumns_.cend())
            return *known;
        const int field = Column(AttributeFieldName(attributeName));
        // A miss is remembered too, as -1, so a name without a field costs one lookup per writer.
        attributeColumns_.insert(attributeName, field);
        return field;
    }

    void WriteAttribute(int row, const SearchRowAttribute& attribute)
    {
        const int field = AttributeColumn(attribute.Name);
        // An attribute without a field, or of a data type the field does not take, is left out
        // without error.
        if (field < 0)
            return;
        const FieldDef& def = table_.Fields()[field];
        if (!FieldAccepts(def, attribute.Type))
            return;
        switch (def.type) {
        case FieldType::Text:
            table_.SetText(row, field, attribute.Text);
            break;
        case FieldType::Integer:
            table_.SetInteger(row, field, attribute.Integer);
            break;
        case FieldType::Float:
            table_.SetFloat(row, field, attribute.Real);
            break;
        // Date and date-time fields. Boolean fields never get here, since FieldAccepts rejects
        // every type for them.
        default:
            table_.SetDateTime(row, field, attribute.Date);
            break;
        }
    }

    void WriteSignature(int row, const SearchRowStamp& stamp)
    {
        // Example: label 2202 gives slot 2 and uses slots_[1]; label 2203 is dropped.
        if (stamp.Label < kFirstSignatureLabel || stamp.Label > kLastSignatureLabel)
            return;
        const int slot = stamp.Label - kSignatureLabelBase;
        const SlotFields& fields = slots_[slot - 1];
        if (fields.act < 0)
            return; // a result set without signature fields
        // The action text is looked up by the slot number and the signee by the stamp's actor id;
        // a missing entry leaves that field unset.
        if (const auto action = signatures_.ActionNames.constFind(slot);
            action != signatures_.ActionNames.cend())
            table_.SetText(row, fields.act, *action);
        if (const auto signee = signatures_.Signees.constFind(stamp.Actor);
            signee != signatures_.Signees.cend())
            table_.SetText(row, fields.signee, *signee);
        table_.SetDateTime(row, fields.due, stamp.Due);
        // The due date is always written. The actual date is written only when the stamp's result
        // is listed: a ResultValue of 2305 is checked against 5.
        if (signatures_.Results.contains(stamp.ResultValue - kSignatureResultBase))
            table_.SetDateTime(row, fields.actual, stamp.Actual);
    }

    Table& table_;
    const SignatureLookups& signatures_;
    QHash<QString, int> fieldsByName_;
    QHash<QString, int> attributeColumns_;
    std::vector<int> general_;
    SlotFields slots_[2];
};

// Documents in state 1500, or in the pack's old-version state, get no row.
bool Skipped(int lifeState)
{
    return lifeState == kAccountingDocumentState || lifeState == TDbpack::kOldVersionState;
}

// The rows of the session cache's lists, each list grouped in one pass over it.
class ListRows
{
public:
    // Keeps pointers into the records of sources, so sources must outlive this object and keep
    // those records in place. Documents are grouped by folder and ordered by DOCLOCORDER.
    // Attributes of owner kind 2 and page 2, and stamps of owner kind 2, are grouped by owner id
    // and ordered by page order. Empty entries are skipped.
    explicit ListRows(const SearchSources& sources)
    {
        for (const auto& document : sources.Documents)
            if (document)
                documentsByFolder_[document->DOCFOLDID].push_back(document.get());
        for (auto& [folder, documents] : documentsByFolder_)
            SortByOrder(documents, &TDOCUMENT::DOCLOCORDER);
        for (const auto& attribute : sources.Attributes)
            if (attribute && attribute->ATRMASTESSNS == kDocumentOwnerKind &&
                attribute->ATRGRPPAGE == kDocumentAttributePage)
                attributesByDocument_[attribute->ATRMASTERID].push_back(attribute.get());
        for (auto& [document, attributes] : attributesByDocument_)
            SortByOrder(attributes, &TATTRIBUTES::ATRPAGEORDR);
        for (const auto& stamp : sources.Stamps)
            if (stamp && stamp->STMASTESSNS == kDocumentOwnerKind)
                stampsByDocument_[stamp->STMASTERID].push_back(stamp.get());
        for (auto& [document, stamps] : stampsByDocument_)
            SortByOrder(stamps, &TSTAMPATTRS::STPAGEORDR);
    }

    // Calls write for each kept document of the folder, in DOCLOCORDER order, with its attributes
    // and stamps turned into row values; a folder without documents makes no call.
    template <typename Write> void ForEachDocument(int folderId, Write write)
    {
        for (const TDOCUMENT* document : Of(documentsByFolder_, folderId)) {
            if (Skipped(document->DOCLIFESTUS))
                continue;
            std::vector<SearchRowAttribute> attributes;
            for (const TATTRIBUTES* a : Of(attributesByDocument_, document->DOCID))
                attributes.push_back({a->ATRPREFKS.str(), DataTypeOf(*a), a->ATRINTG, a->ATRFLOAT,
                                      a->ATRSTRING.str(), a->ATRDATE});
            std::vector<SearchRowStamp> stamps;
            for (const TSTAMPATTRS* s : Of(stampsByDocument_, document->DOCID))
                stamps.push_back(
                    {s->STLABELID, s->STACTORID, s->STATRVALUEID, s->STDUEDATE, s->STACTDATE});
            write(SearchRowDocument{document->DOCID, document->DOCCODELOCAL.str(),
                                    document->BodySize, document->BodyExtension},
                  std::move(attributes), std::move(stamps));
        }
    }

private:
    template <typename Record>
    static const std::vector<const Record*>&
    Of(const std::unordered_map<int, std::vector<const Record*>>& map, int id)
    {
        // A shared empty result, so a miss allocates nothing and the returned reference stays
        // valid.
        static const std::vector<const Record*> none;
        const auto found = map.find(id);
        return found == map.end() ? none : found->second;
    }

    std::unordered_map<int, std::vector<const TDOCUMENT*>> documentsByFolder_;
    std::unordered_map<int, std::vector<const TATTRIBUTES*>> attributesByDocument_;
    std::unordered_map<int, std::vector<const TSTAMPATTRS*>> stampsByDocument_;
};

// A table's column positions, looked up once.
template <int Count> struct Columns
{
    // The TableRows helpers treat a negative position as a missing column and read 0 or empty text
    // from it.
    Columns(const Table& table, const char* const (&names)[Count])
    {
        for (int i = 0; i < Count; ++i)
            at[i] = ColumnPosition(table, names[i]);
    }
    int at[Count];
};

// The rows read from the archive's tables through their indexes, one folder at a time.
class TableRows
{
public:
    // Only attributes that have a field among fields are read.
    TableRows(TDbpack& pack, const QVector<FieldDef>& fields)
        : pack_(pack), documents_(pack.Files().TableOf(TdmFiles::DOCUMENTS_FILE)),
          attributes_(pack.Files().TableOf(TdmFiles::ATTRIBUTES_FILE)),
          stamps_(pack.Files().TableOf(TdmFiles::STAMPATTRS_FILE)),
          documentColumns_(documents_,
                           {"DOCID", "DOCFOLDID", "DOCLOCORDER", "DOCLIFESTUS", "DOCCODELOCAL"}),
          attributeColumns_(attributes_, {"ATRID", "ATRMASTERID", "ATRMASTESSNS", "ATRGRPPAGE",
                                          "ATRPAGEORDR", "ATRKIND", "ATRPREFKS", "ATRINTG",
                                          "ATRFLOAT", "ATRSTRING", "ATRDATE"}),
          stampColumns_(stamps_, {"STMASTERID", "STMASTESSNS", "STPAGEORDR", "STLABELID",
                                  "STACTORID", "STATRVALUEID", "STDUEDATE", "STACTDATE"})
    {
        // Case-folded so that NameOf can test attribute names the same way ResultRowWriter matches
        // them.
        for (const FieldDef& field : fields)
            fieldNames_.insert(field.name.toCaseFolded());
    }

    // Finds the folder's document slots through the DOCFOLDID column and orders them by
    // DOCLOCORDER; the sort is stable, so ties keep the order Find returned. For each kept
    // document it reads the body size and extension from the pack, then the attributes and stamps,
    // and passes them to write.
    template <typename Write> void ForEachDocument(int folderId, Write write)
    {
        const auto& c = documentColumns_.at;
        std::vector<std::pair<int, int>> ordered; // DOCLOCORDER, slot
        for (const int slot : Slots(documents_, c[1], folderId))
            ordered.emplace_back(Integer(documents_, slot, c[2]), slot);
        SortByFirst(ordered);
        for (const auto& [order, slot] : ordered) {
            if (Skipped(Integer(documents_, slot, c[3])))
                continue;
            SearchRowDocument document;
            document.Id = Integer(documents_, slot, c[0]);
            document.Code = Text<decltype(TDOCUMENT::DOCCODELOCAL)>(documents_, slot, c[4]);
            QString extension;
            // Asked of the pack for each document; the other values come from the table.
            document.BodySize = pack_.DocumentBodySize(document.Id, &extension);
            document.BodyExtension = decltype(TDOCUMENT::BodyExtension)(extension).str();
            std::vector<SearchRowAttribute> attributes;
            std::vector<SearchRowStamp> stamps;
            ReadAttributes(document.Id, attributes);
            ReadStamps(document.Id, stamps);
            write(std::move(document), std::move(attributes), std::move(stamps));
        }
    }

private:
    // The slots whose field equals value; none when the column is missing.
    static std::vector<int> Slots(const Table& table, int field, int value)
    {
        return field < 0 ? std::vector<int>{} : table.Find(field, value);
    }
    static int Integer(const Table& table, int slot, int field)
    {
        return field < 0 ? 0 : table.AsInteger(slot, field);
    }
    static vardomel::TDateTime Date(const Table& table, int slot, int field)
    {
        return field < 0 ? 0 : table.AsDateTime(slot, field);
    }
    // A text cut to the width of the record member it stands for.
    template <typename Member> static QString Text(const Table& table, int slot, int field)
    {
        return field < 0 ? QString() : Member(table.AsText(slot, field)).str();
    }

    static void SortByFirst(std::vector<std::pair<int, int>>& pairs)
    {
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // An attribute's name, and whether the result set has a field for it: a few names recur
    // on every document, so each is looked at once.
    struct AttributeName
    {
        QString Name;
        bool HasField = false;
    };
    const AttributeName& NameOf(int slot, int field)
    {
        static const AttributeName none;
        if (field < 0)
            return none;
        const std::string_view bytes = attributes_.TextBytes(slot, field);
        // The key is a view over the table's own bytes, used only for the lookup; the insert below
        // copies the bytes, so the stored key does not point into the table.
        const QByteArray key = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
        if (const auto known = names_.constFind(key); known != names_.cend())
            return *known;
        AttributeName name;
        name.Name = Text<decltype(TATTRIBUTES::ATRPREFKS)>(attributes_, slot, field);
        // Applies the same cut and case folding as the writer's lookup, so HasField says whether
        // the row could show the attribute.
        name.HasField = fieldNames_.contains(AttributeFieldName(name.Name).toCaseFolded());
        return *names_.insert(QByteArray(bytes.data(), qsizetype(bytes.size())), name);
    }

    // The document's page-2 attributes in ATRPAGEORDR order.
    void ReadAttributes(int documentId, std::vector<SearchRowAttribute>& list)
    {
        const auto& c = attributeColumns_.at;
        // ordered_ is reused across documents to keep its capacity. ReadAttributes and ReadStamps
        // each clear and fill it, so neither may run inside the other.
        ordered_.clear(); // ATRPAGEORDR, slot
        // Keeps attributes of owner kind 2 and page 2 with a non-negative ATRID, as pairs of
        // ATRPAGEORDR and slot.
        for (const int slot : Slots(attributes_, c[1], documentId))
            if (Integer(attributes_, slot, c[2]) == kDocumentOwnerKind &&
                Integer(attributes_, slot, c[3]) == kDocumentAttributePage &&
                Integer(attributes_, slot, c[0]) >= 0)
                ordered_.emplace_back(Integer(attributes_, slot, c[4]), slot);
        SortByFirst(ordered_);
        list.clear();
        list.reserve(ordered_.size());
        for (const auto& [order, slot] : ordered_) {
            const AttributeName& name = NameOf(slot, c[6]);
            if (!name.HasField)
                continue; // the row would not show it
            // DataTypeOf takes a record, so a temporary one carries just ATRKIND.
            TATTRIBUTES kind;
            kind.ATRKIND = Integer(attributes_, slot, c[5]);
            const AttributeDataType type = DataTypeOf(kind);
            SearchRowAttribute attribute;
            attribute.Name = name.Name;
            attribute.Type = type;
            // Only the member for the data type is read; the others keep their defaults. Any type
            // other than integer, money, float or text is read as a date.
            if (type == IntegerAttribute)
                attribute.Integer = Integer(attributes_, slot, c[7]);
            else if (type == MoneyAttribute || type == FloatAttribute)
                attribute.Real = c[8] < 0 ? 0 : attributes_.AsFloat(slot, c[8]);
            else if (type == TextAttribute)
                attribute.Text = Text<decltype(TATTRIBUTES::ATRSTRING)>(attributes_, slot, c[9]);
            else
                attribute.Date = Date(attributes_, slot, c[10]);
            list.push_back(std::move(attribute));
        }
    }

    // The document's stamps in STPAGEORDR order.
    void ReadStamps(int documentId, std::vector<SearchRowStamp>& list)
    {
        const auto& c = stampColumns_.at;
        ordered_.clear(); // STPAGEORDR, slot
        // Stamps are found by STMASTERID and kept only for owner kind 2. Labels are not filtered
        // here, since the writer picks the signature labels.
        for (const int slot : Slots(stamps_, c[0], documentId))
            if (Integer(stamps_, slot, c[1]) == kDocumentOwnerKind)
                ordered_.emplace_back(Integer(stamps_, slot, c[2]), slot);
        SortByFirst(ordered_);
        list.clear();
        for (const auto& [order, slot] : ordered_)
            list.push_back({Integer(stamps_, slot, c[3]), Integer(stamps_, slot, c[4]),
                            Integer(stamps_, slot, c[5]), Date(stamps_, slot, c[6]),
                            Date(stamps_, slot, c[7])});
    }

    TDbpack& pack_;
    const Table& documents_;
    const Table& attributes_;
    const Table& stamps_;
    Columns<5> documentColumns_;
    Columns<11> attributeColumns_;
    Columns<8> stampColumns_;
    std::vector<std::pair<int, int>> ordered_; // an order key and a slot, for the sorts
    QSet<QString> fieldNames_;                 // case-folded
    // Maps raw ATRPREFKS bytes to the decoded name and its field test. Each thread has its own
    // TableRows, so this cache needs no lock.
    QHash<QByteArray, AttributeName> names_;
};

} // namespace

// Returns the group's parameters in the order ArchParameterGroupByName gives, which is by name
// with case ignored; an item whose parameter can no longer be found is skipped.
std::vector<SearchAttributeDefinition>
SearchAttributeDefinitions(const TArchParameterList& parameters, int group)
{
    TDisplayStrings view;
    ArchParameterGroupByName(parameters, view, group);
    std::vector<SearchAttributeDefinition> definitions;
    for (const DisplayItem& item : view)
        if (const TARCHPARAMETERS* parameter = RecordOfItem(item, parameters))
            definitions.push_back({parameter->PARANAME, parameter->PARAVALUE});
    return definitions;
}

void BuildSearchScope(const TFOLDER& root, const TFolderList& folders, TFolderList& scope)
{
    // Child lists per parent id. A folder whose FOLDMASTERID is its own id is no folder's child.
    std::unordered_map<int, std::vector<const TFOLDER*>> children;
    for (const auto& folder : folders)
        if (folder && folder->FOLDID != folder->FOLDMASTERID)
            children[folder->FOLDMASTERID].push_back(folder.get());
    for (auto& [parent, list] : children)
        SortByOrder(list, &TFOLDER::FOLDLOCORDER);

    // Walks depth-first from root in preorder, pushing children in reverse so the lowest
    // FOLDLOCORDER comes out first. Example: root R with children A (order 1) and B (order 2), and
    // C under A, gives the scope R, A, C, B. The root is copied first, so scope.front() is the
    // root, as SearchDocumentPath needs.
    scope.clear();
    std::unordered_map<int, bool> added; // a folder list with a cycle still ends
    std::vector<const TFOLDER*> pending{&root};
    while (!pending.empty()) {
        const TFOLDER* folder = pending.back();
        pending.pop_back();
        if (added[folder->FOLDID])
            continue;
        added[folder->FOLDID] = true;
        auto copy = std::make_unique<TFOLDER>();
        copy->CopyFolder(*folder);
        scope.push_back(std::move(copy));
        const auto found = children.find(folder->FOLDID);
        if (found != children.end())
            pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
    }
}

// Starts at "./" and walks up through FOLDMASTERID, adding each folder's code and a slash until it
// reaches the root, a folder outside the scope, or 101 steps. Codes are added from the folder
// upward and the root's code is left out: C under A under root R gives "./C/A/". The root itself,
// or a folder not in the scope, gives "./".
QString SearchDocumentPath(const TFolderList& scope, int folderId)
{
    QString path = QStringLiteral("./");
    if (scope.empty())
        return path;
    const int rootId = scope.front()->FOLDID;
    const TFOLDER* folder = FindFolderById(scope, folderId);
    for (int step = 0; folder && folder->FOLDID != rootId && step < kMaxPathFolders; ++step) {
        path += folder->FOLDCODE.str() + QLatin1Char('/');
        folder = FindFolderById(scope, folder->FOLDMASTERID);
    }
    return path;
}

// The five general fields come first, in the order IsSearchResultSet checks. With attributes, each
// name from shared and then library becomes a field once, case ignored, typed by its first
// definition. The four fields of signature slots 1 and 2 follow.
QVector<FieldDef> SearchResultFields(const std::vector<SearchAttributeDefinition>& shared,
                                     const std::vector<SearchAttributeDefinition>& library,
                                     bool withAttributesAndSignatures)
{
    QVector<FieldDef> fields{Field(QStringLiteral("$0Path"), FieldType::Text),
                             Field(QStringLiteral("$0ID"), FieldType::Integer),
                             Field(QStringLiteral("$0Name"), FieldType::Text),
                             Field(QStringLiteral("$0Size"), FieldType::Integer),
                             Field(QStringLiteral("$0Type"), FieldType::Text)};
    if (!withAttributesAndSignatures)
        return fields;
    QSet<QString> names;
    for (const auto* definitions : {&shared, &library})
        for (const SearchAttributeDefinition& definition : *definitions) {
            FieldDef field = AttributeField(definition);
            if (!names.contains(field.name.toCaseFolded())) {
                names.insert(field.name.toCaseFolded());
                fields << field;
            }
        }
    for (const QString& slot : {QStringLiteral("1"), QStringLiteral("2")}) {
        fields << Field(QStringLiteral("$2Act") + slot, FieldType::Text)
               << Field(QStringLiteral("$2Signee") + slot, FieldType::Text)
               << Field(QStringLiteral("$2Due") + slot, FieldType::DateTime)
               << Field(QStringLiteral("$2Actual") + slot, FieldType::DateTime);
    }
    return fields;
}

// Action names come from group 22 and result values from group 23. For a repeated action value or
// employee id, the first listed entry keeps its name.
SignatureLookups SignatureLookups::From(const TArchParameterList& parameters,
                                        const TEmployeeList& employees)
{
    SignatureLookups lookups;
    for (const auto& parameter : parameters) {
        if (!parameter)
            continue;
        if (parameter->PARAGROUP == kSignatureActionGroup &&
            !lookups.ActionNames.contains(parameter->PARAVALUE))
            lookups.ActionNames.insert(parameter->PARAVALUE, parameter->PARANAME.str());
        if (parameter->PARAGROUP == kSignatureResultGroup)
            lookups.Results.insert(parameter->PARAVALUE);
    }
    for (const auto& employee : employees)
        if (employee && !lookups.Signees.contains(employee->EMPID))
            lookups.Signees.insert(employee->EMPID, employee->EMPSHRTNAME.str());
    return lookups;
}

// Builds the table from the session cache's lists on the calling thread, folder by folder in scope
// order.
void FillSearchResultSet(Table& table, const TFolderList& scope, const SearchSources& sources)
{
    ListRows rows(sources);
    const SignatureLookups signatures =
        SignatureLookups::From(sources.Parameters, sources.Employees);
    ResultRowWriter writer(table, signatures);
    for (const auto& folder : scope) {
        QString path;
        rows.ForEachDocument(folder->FOLDID, [&](const SearchRowDocument& document,
                                                 const std::vector<SearchRowAttribute>& attributes,
                                                 const std::vector<SearchRowStamp>& stamps) {
            // The path is worked out at the folder's first written document, so a folder with no
            // kept documents costs no walk up the tree.
            if (path.isEmpty())
                path = SearchDocumentPath(scope, folder->FOLDID);
            writer.Append(document, path, attributes, stamps);
        });
    }
}

namespace {

// Builds the result rows of the scope's folders on every core: the folders are taken in runs
// of a few dozen, each run by whichever thread is free, which reads their rows from the tables
// and writes them into a table of the run's own. The calling thread appends the runs' tables
// to the result in scope order, each as soon as it and the runs before it are done.
class RowPipeline
{
public:
    // runs_ holds one table per run of 32 folders: 70 folders give (70 + 31) / 32 = 3 runs,
    // covering folders 0-31, 32-63 and 64-69. done_ has one flag per run.
    RowPipeline(TDbpack& pack, const SearchRequest& request, const TFolderList& scope,
                const std::atomic<bool>* cancelled)
        : pack_(pack), request_(request), scope_(scope), cancelled_(cancelled),
          runs_((scope.size() + kFoldersPerRun - 1) / kFoldersPerRun), done_(runs_.size(), false)
    {
        // Worked out here, since the scope's id lookup is not for several threads at once.
        for (const auto& folder : scope)
            paths_.push_back(SearchDocumentPath(scope, folder->FOLDID));
    }

    // 0 with the rows appended to result; SubtreeRead::kCancelled or kOtherDbError when it
    // stopped early.
    int Run(Table& result)
    {
        {
            // Starts no more threads than there are runs or cores. Leaving the block destroys the
            // jthreads, which joins them, so failed_ and the run tables are read only after every
            // builder has ended.
            const std::size_t builders = std::min<std::size_t>(runs_.size(), vardomel::CoreCount());
            std::vector<std::jthread> threads;
            for (std::size_t i = 0; i < builders; ++i)
                threads.emplace_back([this] { BuildRuns(); });
            // The calling thread appends finished runs while the builders are still working.
            AppendRuns(result);
        }
        // A failure takes precedence over a cancel in the returned code.
        if (failed_)
            return TDbpack::kOtherDbError;
        return Stopped() ? SubtreeRead::kCancelled : 0;
    }

private:
    static constexpr std::size_t kFoldersPerRun = 32;

    bool Stopped() const { return failed_ || (cancelled_ && cancelled_->load()); }

    // Each builder opens its own BodyFolderOpen and TableRows, so no thread shares its name cache
    // or its sort buffer with another.
    void BuildRuns()
    {
        try {
            const TDbpack::BodyFolderOpen bodyFolder(pack_);
            TableRows rows(pack_, request_.Fields);
            // nextRun_++ is an atomic fetch-and-add, so each run is taken by exactly one thread. A
            // thread stops taking runs once the search is stopped.
            for (std::size_t run = nextRun_++; run < runs_.size() && !Stopped(); run = nextRun_++) {
                auto table = std::make_unique<Table>(request_.Fields);
                ResultRowWriter writer(*table, request_.Signatures);
                const std::size_t end = std::min(scope_.size(), (run + 1) * kFoldersPerRun);
                for (std::size_t i = run * kFoldersPerRun; i < end; ++i)
                    rows.ForEachDocument(
                        scope_[i]->FOLDID,
                        [&](const auto& document, const auto& attributes, const auto& stamps) {
                            writer.Append(document, paths_[i], attributes, stamps);
                        });
                // The table is stored before MarkDone takes the mutex, and the appender reads it
                // only after seeing the flag under that same mutex.
                runs_[run] = std::move(table);
                MarkDone(run);
            }
        } catch (const std::exception&) {
            // Any exception stops every builder and the appender through Stopped().
            failed_ = true;
        }
        MarkDone(runs_.size()); // wakes the appending thread when this one stopped early
    }

    void MarkDone(std::size_t run)
    {
        {
            const std::lock_guard lock(mutex_);
            // A position past the last run only notifies.
            if (run < done_.size())
                done_[run] = true;
        }
        changed_.notify_all();
    }

    // Appends runs strictly in order, waiting for each one. A later run that finishes early stays
    // in runs_ until the runs before it are appended.
    void AppendRuns(Table& result)
    {
        try {
            for (std::size_t run = 0; run < runs_.size(); ++run) {
                {
                    std::unique_lock lock(mutex_);
                    // Waits for this run or for a stop; a stopped builder's final MarkDone wakes
                    // this wait.
                    changed_.wait(lock, [&] { return done_[run] || Stopped(); });
                }
                if (Stopped())
                    return;
                result.AppendRowsOf(*runs_[run]);
                // Freed at once, so only the runs not yet appended keep their tables.
                runs_[run].reset();
            }
        } catch (const std::exception&) {
            failed_ = true;
        }
    }

    TDbpack& pack_;
    const SearchRequest& request_;
    const TFolderList& scope_;
    const std::atomic<bool>* cancelled_;
    std::vector<QString> paths_;
    std::vector<std::unique_ptr<Table>> runs_;
    std::vector<bool> done_; // guarded by mutex_
    std::atomic<std::size_t> nextRun_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace

// Reads the folders visible under the request's root and builds the scope from them, using the
// listed root when it is among them and the request's own record otherwise, then fills a new table
// on several threads. result is replaced only on success; on a read error, a cancel or a failure
// it is left as it was and the code is returned.
int RunSearch(TDbpack& pack, const SearchRequest& request, std::unique_ptr<Table>& result,
              const std::atomic<bool>* cancelled)
{
    TFolderList visible;
    if (const int read =
            SubtreeRead(pack, cancelled).ReadVisibleFolders(request.Root.FOLDID, true, visible);
        read != 0)
        return read;
    TFolderList scope;
    const TFOLDER* root = visible.FindById(request.Root.FOLDID);
    BuildSearchScope(root ? *root : request.Root, visible, scope);
    auto table = std::make_unique<Table>(request.Fields);
    int read = 0;
    try {
        read = RowPipeline(pack, request, scope, cancelled).Run(*table);
    } catch (const std::exception&) {
        return TDbpack::kOtherDbError; // no thread could be started
    }
    if (read != 0)
        return read;
    result = std::move(table);
    return 0;
}

// Checks that the table starts with the five general fields in order, matching name (case ignored)
// and type, and that every later field starts with "$1" or "$2". reason is written only on
// failure, and only when one is given.
bool IsSearchResultSet(const Table& table, QString* reason)
{
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QVector<FieldDef> general = SearchResultFields({}, {}, false);
    const QVector<FieldDef>& fields = table.Fields();
    if (fields.size() < general.size())
        return fail(QStringLiteral("it has not the fields of a result set"));
    for (int i = 0; i < general.size(); ++i)
        if (fields[i].name.compare(general[i].name, Qt::CaseInsensitive) != 0 ||
            fields[i].type != general[i].type)
            return fail(QStringLiteral("field %1 is not \"%2\" of type %3")
                            .arg(i + 1)
                            .arg(general[i].name, vardomel::TypeDescription(general[i].type)));
    for (int i = int(general.size()); i < fields.size(); ++i)
        if (!fields[i].name.startsWith(QLatin1String("$1")) &&
            !fields[i].name.startsWith(QLatin1String("$2")))
            return fail(QStringLiteral("field \"%1\" is no result field").arg(fields[i].name));
    return true;
}
