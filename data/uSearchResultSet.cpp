#include "data/uSearchResultSet.h"

#include "data/uAttributeValues.h"
#include "data/uDBpack.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <unordered_map>

using vardomel::FieldDef;
using vardomel::FieldType;
using vardomel::Table;

namespace {

constexpr int kAccountingDocumentState = 1500;
constexpr int kFirstSignatureLabel = 2201;
constexpr int kLastSignatureLabel = 2202;
constexpr int kSignatureLabelBase = 2200;
constexpr int kSignatureActionGroup = 22;
constexpr int kSignatureResultGroup = 23;
constexpr int kSignatureResultBase = 2300;
constexpr int kMaxPathFolders = 101;
constexpr int kAttributeFieldNameLength = 32;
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

template <typename Record, typename Order>
void SortByOrder(std::vector<const Record*>& records, Order order)
{
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record* a, const Record* b) { return a->*order < b->*order; });
}

// The lookups the fill needs, each built in one pass over its list.
class SearchLookups
{
public:
    explicit SearchLookups(const SearchSources& sources)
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

    const std::vector<const TDOCUMENT*>& DocumentsOf(int folderId) const
    {
        return Of(documentsByFolder_, folderId);
    }
    const std::vector<const TATTRIBUTES*>& AttributesOf(int documentId) const
    {
        return Of(attributesByDocument_, documentId);
    }
    const std::vector<const TSTAMPATTRS*>& StampsOf(int documentId) const
    {
        return Of(stampsByDocument_, documentId);
    }

private:
    template <typename Record>
    static const std::vector<const Record*>&
    Of(const std::unordered_map<int, std::vector<const Record*>>& map, int id)
    {
        static const std::vector<const Record*> none;
        const auto found = map.find(id);
        return found == map.end() ? none : found->second;
    }

    std::unordered_map<int, std::vector<const TDOCUMENT*>> documentsByFolder_;
    std::unordered_map<int, std::vector<const TATTRIBUTES*>> attributesByDocument_;
    std::unordered_map<int, std::vector<const TSTAMPATTRS*>> stampsByDocument_;
};

// Writes one result row at a time into the table.
class ResultRowWriter
{
public:
    ResultRowWriter(Table& table, const SearchSources& sources) : table_(table), sources_(sources)
    {
        for (int field = 0; field < table.Fields().size(); ++field)
            fieldsByName_.insert(table.Fields()[field].name.toCaseFolded(), field);
        general_ = {Column("$0Path"), Column("$0ID"), Column("$0Name"), Column("$0Size"),
                    Column("$0Type")};
    }

    void Append(const TDOCUMENT& document, const QString& path, const SearchLookups& lookups)
    {
        const int row = table_.AppendRow();
        table_.SetText(row, general_[0], path);
        table_.SetInteger(row, general_[1], document.DOCID);
        table_.SetText(row, general_[2], document.DOCCODELOCAL);
        table_.SetInteger(row, general_[3], qint32(std::min<qint64>(document.BodySize, INT32_MAX)));
        table_.SetText(row, general_[4], document.BodyExtension);
        for (const TATTRIBUTES* attribute : lookups.AttributesOf(document.DOCID))
            WriteAttribute(row, *attribute);
        for (const TSTAMPATTRS* stamp : lookups.StampsOf(document.DOCID))
            WriteSignature(row, *stamp);
    }

private:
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
        const int field =
            Column((QStringLiteral("$1") + attributeName).left(kAttributeFieldNameLength));
        attributeColumns_.insert(attributeName, field);
        return field;
    }

    void WriteAttribute(int row, const TATTRIBUTES& attribute)
    {
        const int field = AttributeColumn(attribute.ATRPREFKS.str());
        if (field < 0)
            return;
        const FieldDef& def = table_.Fields()[field];
        if (!FieldAccepts(def, DataTypeOf(attribute)))
            return;
        switch (def.type) {
        case FieldType::Text:
            table_.SetText(row, field, attribute.ATRSTRING);
            break;
        case FieldType::Integer:
            table_.SetInteger(row, field, attribute.ATRINTG);
            break;
        case FieldType::Float:
            table_.SetFloat(row, field, attribute.ATRFLOAT);
            break;
        default:
            table_.SetDateTime(row, field, attribute.ATRDATE);
            break;
        }
    }

    void WriteSignature(int row, const TSTAMPATTRS& stamp)
    {
        if (stamp.STLABELID < kFirstSignatureLabel || stamp.STLABELID > kLastSignatureLabel)
            return;
        const QString slot = QString::number(stamp.STLABELID - kSignatureLabelBase);
        const int act = Column(QStringLiteral("$2Act") + slot);
        if (act < 0)
            return; // a result set without signature fields
        if (const TARCHPARAMETERS* action = FindArchParameterByValue(
                sources_.Parameters, kSignatureActionGroup, stamp.STLABELID - kSignatureLabelBase))
            table_.SetText(row, act, action->PARANAME);
        if (const TEMPLOYEE* signee = FindEmployeeById(sources_.Employees, stamp.STACTORID))
            table_.SetText(row, Column(QStringLiteral("$2Signee") + slot), signee->EMPSHRTNAME);
        table_.SetDateTime(row, Column(QStringLiteral("$2Due") + slot), stamp.STDUEDATE);
        if (FindArchParameterByValue(sources_.Parameters, kSignatureResultGroup,
                                     stamp.STATRVALUEID - kSignatureResultBase))
            table_.SetDateTime(row, Column(QStringLiteral("$2Actual") + slot), stamp.STACTDATE);
    }

    Table& table_;
    const SearchSources& sources_;
    QHash<QString, int> fieldsByName_;
    QHash<QString, int> attributeColumns_;
    std::vector<int> general_;
};

} // namespace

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
    std::unordered_map<int, std::vector<const TFOLDER*>> children;
    for (const auto& folder : folders)
        if (folder && folder->FOLDID != folder->FOLDMASTERID)
            children[folder->FOLDMASTERID].push_back(folder.get());
    for (auto& [parent, list] : children)
        SortByOrder(list, &TFOLDER::FOLDLOCORDER);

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

void FillSearchResultSet(Table& table, const TFolderList& scope, const SearchSources& sources)
{
    const SearchLookups lookups(sources);
    ResultRowWriter writer(table, sources);
    for (const auto& folder : scope) {
        const auto& documents = lookups.DocumentsOf(folder->FOLDID);
        if (documents.empty())
            continue;
        const QString path = SearchDocumentPath(scope, folder->FOLDID);
        for (const TDOCUMENT* document : documents)
            if (document->DOCLIFESTUS != kAccountingDocumentState &&
                document->DOCLIFESTUS != TDbpack::kOldVersionState)
                writer.Append(*document, path, lookups);
    }
}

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
