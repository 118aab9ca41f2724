/*
 * Computes, without touching any widget, what the list and tree fillers show: fixed texts for
 * orders, dates and attribute values, the column set of each list kind, which records a list
 * keeps, and the look of each row or node (caption, cells, state index and image index). Records
 * are found by id in the FillSources caches. When a record is not cached, the look falls back to
 * kNoPicture, an empty text or a one-space placeholder rather than failing. The functions keep no
 * state of their own, so they can be called in any order; FillSourcesOf gathers the caches and the
 * current folder, document and employee that they read.
 */
#include "client/common/uListViewsFill.h"

#include "data/uArchParameters.h"
#include "data/uAttributeValues.h"

#include <algorithm>
#include <array>

// ---- shared texts ----

namespace {

bool IsBlank(const QString& text)
{
    // Whitespace-only text counts as blank too.
    return text.trimmed().isEmpty();
}

bool HasThumbnail(const TDOCUMENT& document)
{
    // A thumbnail needs both a non-blank extension and a positive size; an extension with size 0
    // is no thumbnail.
    return !IsBlank(document.ThumbExtension) && document.ThumbSize > 0;
}

QString FloatText(double value)
{
    // Up to 15 significant digits with trailing zeros dropped, so 2.5 gives "2.5" and 1e20 gives
    // "1e+20".
    return QString::number(value, 'g', 15);
}

} // namespace

QString OrderText(int order)
{
    // Every row of a document list shows one: the digits are written straight into the padded
    // text, without formatting a number and inserting the padding after it.
    constexpr qsizetype kWidth = 3;
    // 16 characters always suffice, since the widest int, -2147483648, needs 11.
    std::array<QChar, 16> digits{};
    qsizetype start = qsizetype(digits.size());
    // The value is widened to long long before negating, so INT_MIN negates without overflow.
    long long magnitude = order < 0 ? -static_cast<long long>(order) : order;
    do {
        // Digits are written from the end of the buffer backwards; the do-while writes one "0" for
        // order 0.
        digits[std::size_t(--start)] = QChar(u'0' + char16_t(magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    if (order < 0)
        digits[std::size_t(--start)] = QLatin1Char('-');
    // Pads on the left up to three characters but never truncates: 7 gives "  7", -5 gives " -5"
    // and 1234 stays "1234".
    while (qsizetype(digits.size()) - start < kWidth)
        digits[std::size_t(--start)] = QLatin1Char(' ');
    // The text is the used tail of the buffer, from start to its end.
    return QString(digits.data() + start, qsizetype(digits.size()) - start);
}

QString DateText(vardomel::TDateTime value)
{
    // The three date and time texts use the fixed formats, so a value reads the same in every
    // list.
    return FixedDateText(value);
}

QString TimeText(vardomel::TDateTime value)
{
    return FixedTimeText(value);
}

QString DateTimeText(vardomel::TDateTime value)
{
    return FixedDateTimeText(value);
}

QString ParameterName(const TArchParameterList& parameters, int parameterId)
{
    const TARCHPARAMETERS* parameter = parameters.FindById(parameterId);
    // Empty text when the id is not a cached parameter.
    return parameter ? parameter->PARANAME.str() : QString();
}

int ParameterIcon(const TArchParameterList& parameters, int parameterId)
{
    const TARCHPARAMETERS* parameter = parameters.FindById(parameterId);
    // kNoPicture when the id is not a cached parameter.
    return parameter ? parameter->PARAICON : kNoPicture;
}

QString AttributeValueText(const TATTRIBUTES& attribute)
{
    // The value kind is the last two digits of ATRKIND, so 1204 reads as 4 (date); 0 and 8 to 99
    // fall back to 5, the string value.
    int valueKind = attribute.ATRKIND % 100;
    if (valueKind < 1 || valueKind > 7)
        valueKind = 5;
    switch (valueKind) {
    case 1:
        // Two decimals, right-aligned in ten characters: 3.5 gives "      3.50".
        return QString::asprintf("%10.2f", attribute.ATRFLOAT);
    case 2:
        return QString::number(attribute.ATRINTG);
    case 3:
        return FloatText(attribute.ATRFLOAT);
    case 4:
        return DateText(attribute.ATRDATE);
    case 6:
        return TimeText(attribute.ATRDATE);
    case 7:
        return DateTimeText(attribute.ATRDATE);
    default:
        return attribute.ATRSTRING.str();
    }
}

QString ClipboardAttributeValueText(const TATTRIBUTES& attribute,
                                    const TArchParameterList& parameters)
{
    // Unlike AttributeValueText, the value kind is the PARAVALUE of the parameter whose id is the
    // whole ATRKIND; an uncached parameter, or a value kind other than 2 to 5, shows "-".
    const TARCHPARAMETERS* type = parameters.FindById(attribute.ATRKIND);
    switch (type ? type->PARAVALUE : 0) {
    case 2:
        return QString::number(attribute.ATRINTG);
    case 3:
        return FloatText(attribute.ATRFLOAT);
    case 4:
        return DateText(attribute.ATRDATE);
    case 5:
        return attribute.ATRSTRING.str();
    default:
        return QStringLiteral("-");
    }
}

// ---- folder tree ----

int TreeRootFolderId(int treeKind)
{
    // Every tree except the system folders starts at folder 1; the system folders start at 101.
    return treeKind == TreeKinds::SystemFolders ? 101 : 1;
}

bool TreeSetsPictures(int treeKind)
{
    // Only these tree kinds give nodes state and image pictures; the others show captions alone.
    switch (treeKind) {
    case TreeKinds::Folders:
    case TreeKinds::FoldersAndDocuments:
    case TreeKinds::AccessFolders:
    case TreeKinds::Libraries:
    case TreeKinds::SystemFolders:
        return true;
    default:
        return false;
    }
}

bool TreeShowsDocuments(int treeKind)
{
    // Any kind not listed here, including unknown ones, shows documents.
    switch (treeKind) {
    case TreeKinds::Folders:
    case TreeKinds::AccessFolders:
    case TreeKinds::Libraries:
    case TreeKinds::SystemFolders:
        return false;
    default:
        return true;
    }
}

bool TreeShowsFolder(const TFOLDER& folder, int treeKind)
{
    // Only the library tree filters folders: it keeps life states 1500 to 1502 and leaves out the
    // folders with ids 2 to 10.
    if (treeKind != TreeKinds::Libraries)
        return true;
    const int lifeState = folder.FOLDLIFESTTUS - 1500;
    const bool systemFolder = folder.FOLDID >= 2 && folder.FOLDID <= 10;
    return lifeState >= 0 && lifeState <= 2 && !systemFolder;
}

DrawerPicture DrawerPictureOf(const TFolderList& folders, const TOwnerList& owners, int folderId)
{
    const GoverningOwnerResult governing = FindGoverningOwner(folders, owners, folderId);
    const TOWNERS* group = owners.FindById(governing.OwnerId);
    // No governing group gives the default drawer picture.
    if (!group)
        return {};
    // C++ keeps the sign of the dividend, as the drawer numbers were first computed.
    return {group->WRGDA % 4, governing.Flag == 1};
}

NodeLook FolderRootLook(const TFOLDER& folder, int treeKind)
{
    // Root nodes get state 3 in the system folder tree and 0 elsewhere, with no image.
    return {folder.FOLDCODE.str(), treeKind == TreeKinds::SystemFolders ? 3 : 0, kNoPicture};
}

namespace {

int FolderStateIndex(int lifeState, DrawerPicture drawer)
{
    // Life states 0 and 1 give state 1 and state 2 gives 3. States 3 to 7 use the drawer: base 4
    // for a drawer and 8 otherwise, plus its number, so drawer number 2 gives 6. A negative drawer
    // number lowers the index: WRGDA -5 gives number -1, so 3 for a drawer. Life state 21 gives
    // 16.
    if (lifeState == 0 || lifeState == 1)
        return 1;
    if (lifeState == 2)
        return 3;
    if (lifeState >= 3 && lifeState <= 7)
        return (drawer.IsDrawer ? 4 : 8) + drawer.Number;
    if (lifeState == 21)
        return 16;
    return kNoPicture;
}

} // namespace

NodeLook FolderNodeLook(const TFOLDER& folder, const FillSources& sources, int treeKind)
{
    NodeLook look{folder.FOLDCODE.str()};
    // Trees without pictures keep only the caption; the look's other fields stay at their
    // defaults.
    if (!TreeSetsPictures(treeKind))
        return look;
    const int lifeState = folder.FOLDLIFESTTUS - 1500;
    look.StateIndex = FolderStateIndex(
        lifeState, DrawerPictureOf(sources.FolderCache, sources.OwnerCache, folder.FOLDID));
    // Folders in life states 0 to 2 show no image; all others use FOLDSUCSORID as the image index.
    look.ImageIndex = (lifeState >= 0 && lifeState <= 2) ? kNoPicture : folder.FOLDSUCSORID;
    return look;
}

NodeLook DocumentNodeLook(const TDOCUMENT& document, int drawerNumber,
                          const TDocumentList& templateDocuments)
{
    NodeLook look{document.DOCCODELOCAL.str()};
    // Life states 1503 to 1507 give state 12 plus the drawer number, 1522 gives 16, and any other
    // state leaves StateIndex at its default.
    if (document.DOCLIFESTUS >= 1503 && document.DOCLIFESTUS <= 1507)
        look.StateIndex = 12 + drawerNumber;
    else if (document.DOCLIFESTUS == 1522)
        look.StateIndex = 16;
    // The picture comes from the template with the same id, as the tree always showed it.
    const TDOCUMENT* sameIdTemplate = templateDocuments.FindById(document.DOCID);
    look.ImageIndex = sameIdTemplate ? sameIdTemplate->DOCSUCSORID : kNoPicture;
    return look;
}

// ---- department tree ----

const TDEPTMENT* DepartmentTreeRoot(const TEMPLOYEE& user, const TDeptmentList& departments)
{
    // The root depends on the user's category EMPMGR. 1301 looks up the department whose id equals
    // the employee's id. 1307 and 1308 use department 10. 1302 and 1303 go through ScopeDeptment.
    // Every other category yields no root.
    switch (user.EMPMGR) {
    case 1301:
        return departments.FindById(user.EMPID);
    case 1307:
    case 1308:
        return departments.FindById(10);
    case 1302:
    case 1303:
        return ScopeDeptment(user, departments);
    default:
        return nullptr;
    }
}

NodeLook DepartmentNodeLook(const TDEPTMENT& department)
{
    // Departments carry no state picture and always the department image.
    return {department.DEPTSHRT.str(), kNoPicture, kDepartmentImage};
}

NodeLook EmployeeNodeLook(const TEMPLOYEE& employee, const TArchParameterList& parameters)
{
    const TARCHPARAMETERS* category = parameters.FindById(employee.EMPMGR);
    // Caption is the short name followed by the user name in braces. The image is the category
    // parameter's icon, or kEmployeeImageWithoutCategory when the category is not cached.
    return {employee.EMPSHRTNAME.str() + QStringLiteral(" {") + employee.EMPUSERNAME.str() +
                QLatin1Char('}'),
            kNoPicture, category ? category->PARAICON : kEmployeeImageWithoutCategory};
}

// ---- column sets ----

namespace {

// Captions with the same width; translated unless told otherwise.
ColumnSet Columns(std::initializer_list<const char*> captions, int width,
                  const TextTranslator& translate, bool translated = true)
{
    ColumnSet columns;
    for (const char* caption : captions) {
        // Captions are Latin-1 literals; trailing spaces and dots in them are kept as written and
        // passed to the translator as they are.
        const QString text = QString::fromLatin1(caption);
        columns.push_back({translated ? translate(text) : text, width});
    }
    return columns;
}

ColumnSet WithNumberColumn(ColumnSet rest)
{
    // The "#" column is never translated and is always 60 wide.
    rest.insert(rest.begin(), ColumnSpec{QStringLiteral("#"), 60});
    return rest;
}

} // namespace

ColumnSet DocumentColumns(int listKind, const TextTranslator& tr)
{
    // Unknown list kinds give an empty column set.
    switch (listKind) {
    case DocumentListKinds::Contents:
        return WithNumberColumn(Columns({"Name", "Type    .", "Size", "Date"}, kFitItems, tr));
    case DocumentListKinds::SystemContents:
        return Columns({"Name", "Type    .", "Size", "Date"}, kFitItems, tr);
    case DocumentListKinds::Opened:
        return Columns({"Document", "File name"}, kFitItems, tr);
    case DocumentListKinds::Plans: {
        ColumnSet columns =
            Columns({"Plan Name", "Users    .", "Quota    .", "Monthly rate"}, kFitHeader, tr);
        // Every column after the plan name is right-aligned.
        for (std::size_t i = 1; i < columns.size(); ++i)
            columns[i].Alignment = Qt::AlignRight;
        return columns;
    }
    case DocumentListKinds::Versions: {
        ColumnSet columns = Columns({"Vers.#", "Type    .", "Size", "User", "Date"}, kFitItems, tr);
        // The version number column is narrowed to 60, while the rest fit their items.
        columns.front().Width = 60;
        return columns;
    }
    default:
        return {};
    }
}

std::optional<ColumnSet> ListColumns(int listKind, const TextTranslator& tr)
{
    // Unknown list kinds give nullopt rather than an empty set, so the caller can tell them apart
    // from a kind with no columns.
    const int w = kFitHeader;
    switch (listKind) {
    case 1:
        return Columns({"File Type", "Extention", "Viewer", "Editor"}, w, tr);
    case 2:
        return Columns({"Extention", "Type     ."}, w, tr);
    case 3:
        return Columns({"Extention", "Viewer .", "Path     ."}, w, tr);
    case 4:
        return Columns({"Extention", "Editor .", "Path     ."}, w, tr);
    case 11:
        return Columns({"Full Name  .", "Department .", "Position   ."}, w, tr);
    case 12:
        return Columns(
            {"Full Name  .", "Folders    .", "Documents  .", "Department .", "Position  ."}, w, tr);
    case 14:
        return Columns({"Full Name   .", "Log On      .", "Department  .", "Position    ."}, w, tr);
    case 15:
        return Columns({"Full Name  .", "Documents  .", "Department .", "Position   ."}, w, tr);
    case 16:
        return Columns({"Action    .", "User      .", "Due Date  .", "Actual date."}, w, tr);
    case 17:
        // Kinds 17 and 18 use fixed placeholder captions that are not translated.
        return Columns({"        .", "        ."}, w, tr, false);
    case 18:
        return Columns({"                 ."}, w, tr, false);
    case 19:
        return Columns({"Name    .", "Action  .", "Position    .", "Signature    .",
                        "Full Name    .", "Due Date     .", "Actual date  ."},
                       kFitItems, tr);
    case 20:
        return Columns({"Name     .", "Type     .", "DefaltValue"}, w, tr);
    case 22:
        return Columns({"Name     .", "Value    ."}, w, tr);
    case 26:
        return Columns({"Action     ."}, w, tr);
    default:
        return std::nullopt;
    }
}

namespace {

// The folder captions of the current folder's library, as stored.
QStringList LibraryFolderCaptions(const FillSources& sources)
{
    // Library parameters that are not cached are skipped, so the caption count may be smaller than
    // the view's entries.
    const int library = LibraryOfFolder(sources.CurrentFolder, &sources.FolderCache);
    TDisplayStrings names;
    LibraryNameList(sources.ParameterCache, names, 6, library);
    QStringList captions;
    for (const DisplayItem& item : names) {
        if (const TARCHPARAMETERS* parameter = RecordOfItem(item, sources.ParameterCache))
            captions.push_back(parameter->PARANAME.str());
    }
    return captions;
}

} // namespace

ColumnSet ClipboardColumns(int clipboardKind, const FillSources& sources, const TextTranslator& tr)
{
    ColumnSet columns;
    switch (clipboardKind) {
    case 1:
        columns.push_back({QStringLiteral("#"), kFitItems});
        for (const QString& caption : LibraryFolderCaptions(sources))
            columns.push_back({caption, kFitItems});
        break;
    case 2:
        columns = WithNumberColumn(Columns({"Name", "Type", "Size", "Date"}, kFitItems, tr));
        break;
    case 3:
        columns = Columns({"Name", "Value", "Comments"}, kFitItems, tr);
        break;
    case 4:
        columns = Columns({"position", "Full name", "Signature", "Date"}, kFitItems, tr);
        break;
    default:
        return {};
    }
    // Each kept case adds at least one column, so front() exists; the first column is always set
    // to 60 wide.
    columns.front().Width = 60;
    return columns;
}

// ---- document lists ----

namespace {

bool IsSystemOrOldVersion(const TDOCUMENT& document)
{
    // The two life states that contents and class lists leave out.
    return document.DOCLIFESTUS == 1500 || document.DOCLIFESTUS == 1546;
}

int DocumentClass(const TDOCUMENT& document)
{
    // Kinds 411 to 421 map to classes 11 to 21, e.g. 415 gives 15; every other kind falls into
    // class 11.
    if (document.DOCKINDID >= 411 && document.DOCKINDID <= 421)
        return document.DOCKINDID - 400;
    return 11;
}

bool IsClassKind(int listKind)
{
    // List kinds 11 to 21 are the class lists, one per DocumentClass value.
    return listKind >= 11 && listKind <= 21;
}

int DocumentStateIndex(const TDOCUMENT& document)
{
    // Life states 1503 and 1507 show state 3 only with a thumbnail; 1504 and 1505 get 13 and 14,
    // 1506 and 1546 share 12, and the rest get no picture.
    switch (document.DOCLIFESTUS) {
    case 1503:
    case 1507:
        return HasThumbnail(document) ? 3 : kNoPicture;
    case 1504:
        return 13;
    case 1505:
        return 14;
    case 1506:
    case 1546:
        return 12;
    default:
        return kNoPicture;
    }
}

QString SizeText(const TDOCUMENT& document)
{
    // The body size as a plain number, with no unit or grouping.
    return QString::number(document.BodySize);
}

} // namespace

bool DocumentRowKept(const TDOCUMENT& document, int listKind, int currentDocumentId,
                     int selectedDocumentId)
{
    // Plans keep only documents in life state 1500 of kind 301.
    if (listKind == DocumentListKinds::Plans)
        return document.DOCLIFESTUS == 1500 && document.DOCKINDID == 301;
    if (listKind == DocumentListKinds::Versions)
        return selectedDocumentId >= 0 && document.DOCLIFESTUS == 1546 &&
               document.DOCSUCSORID == selectedDocumentId;
    // Contents, system contents and class lists hide the 1500 and 1546 documents.
    const bool hidesSystemRows = listKind == DocumentListKinds::Contents ||
                                 listKind == DocumentListKinds::SystemContents ||
                                 IsClassKind(listKind);
    if (hidesSystemRows && IsSystemOrOldVersion(document))
        return false;
    // A class list keeps only its class, so list 11 also holds every document outside kinds 411 to
    // 421.
    if (IsClassKind(listKind) && DocumentClass(document) != listKind)
        return false;
    // Kinds 20 and 21 further keep only the documents whose DOCSUCSORID is the current document.
    if ((listKind == 20 || listKind == 21) && document.DOCSUCSORID != currentDocumentId)
        return false;
    // Any other list kind keeps every document.
    return true;
}

QString PlanRateText(const QString& rate)
{
    // Only a whole number is kept: "25" gives "$25.00", while "12.5" or an empty rate gives
    // "$0.00".
    bool isInteger = false;
    const int value = rate.toInt(&isInteger);
    return QStringLiteral("$") + (isInteger ? QString::number(value) : QStringLiteral("0")) +
           QStringLiteral(".00");
}

RowLook DocumentRowLook(const TDOCUMENT& document, int listKind, const TEmployeeList& employees)
{
    RowLook row;
    const bool namedByCode =
        listKind == DocumentListKinds::Plans || listKind == DocumentListKinds::SystemContents;
    // Plans and system contents are captioned by code; every other list by the padded order text.
    row.Caption = namedByCode ? document.DOCCODELOCAL.str() : OrderText(document.DOCLOCORDER);
    if (listKind == DocumentListKinds::Plans) {
        // For plans, DOCSUCSORID fills the users cell, DOCEXTNID the quota in "M" and DOCNAMELOCAL
        // the rate.
        row.Cells = {QString::number(document.DOCSUCSORID),
                     QString::number(document.DOCEXTNID) + QStringLiteral(" M"),
                     PlanRateText(document.DOCNAMELOCAL)};
    } else if (listKind == DocumentListKinds::Contents || IsClassKind(listKind)) {
        row.Cells = {document.DOCCODELOCAL.str(), document.BodyExtension.str(), SizeText(document),
                     DateTimeText(document.DOCWHENID)};
    } else if (listKind == DocumentListKinds::Versions) {
        const TEMPLOYEE* author = employees.FindById(document.DOCWHOID);
        row.Cells = {document.BodyExtension.str(), SizeText(document),
                     author ? author->EMPSHRTNAME.str() : QStringLiteral("??"),
                     DateTimeText(document.DOCWHENID)};
    } else {
        row.Cells = {document.BodyExtension.str(), SizeText(document),
                     DateTimeText(document.DOCWHENID)};
    }
    row.StateIndex = DocumentStateIndex(document);
    // Every list kind uses DOCSUCSORID as the image index.
    row.ImageIndex = document.DOCSUCSORID;
    return row;
}

RowLook OpenedDocumentRowLook(const TDOCUMENT& document, const QString& fileName)
{
    // The row keeps the default state and image of RowLook.
    return {document.DOCCODELOCAL.str(), {fileName}};
}

// ---- owner lists ----

namespace {

struct EmployeeCells
{
    QString Department;
    QString Position;
    int Image = kNoPicture;
};

EmployeeCells EmployeeCellsOf(int employeeId, const FillSources& sources)
{
    const TEMPLOYEE* employee = sources.EmployeeCache.FindById(employeeId);
    if (!employee)
        return {};
    // An uncached department leaves the department cell empty but keeps the position.
    const TDEPTMENT* department = sources.DepartmentCache.FindById(employee->EMPDEPTID);
    return {department ? department->DEPTSHRT.str() : QString(), employee->EMPOSITION.str(),
            ParameterIcon(sources.ParameterCache, employee->EMPMGR)};
}

RowLook RowWithEmployee(const QString& caption, QStringList cells, const EmployeeCells& employee)
{
    // Department and position are appended after the kind's own cells, so they fill the last two
    // columns of each owner column set.
    cells << employee.Department << employee.Position;
    // No state picture; the image is the employee's category icon.
    return {caption, cells, kNoPicture, employee.Image};
}

} // namespace

RecordKind OwnerListRecordKind(int listKind)
{
    // Each owner list kind holds one record kind; any other list kind maps to None.
    switch (listKind) {
    case 11:
        return RecordKind::Ownership;
    case 12:
    case 15:
        return RecordKind::Team;
    case 14:
        return RecordKind::Employee;
    default:
        return RecordKind::None;
    }
}

std::optional<RowLook> OwnerRowLook(const DisplayItem& entry, int listKind,
                                    const FillSources& sources)
{
    // An entry of the wrong record kind is dropped before any cache lookup.
    if (entry.Record.Kind != OwnerListRecordKind(listKind))
        return std::nullopt;
    const TArchParameterList& parameters = sources.ParameterCache;
    switch (listKind) {
    case 11: {
        const TOWNERSHIPS* member = RecordOfItem(entry, sources.OwnershipCache);
        if (!member)
            return std::nullopt;
        // A member row describes the employee named by WSMASTESSNS.
        return RowWithEmployee(entry.Text, {}, EmployeeCellsOf(member->WSMASTESSNS, sources));
    }
    case 12:
    case 15: {
        const TTEAMS* team = RecordOfItem(entry, sources.TeamCache);
        if (!team)
            return std::nullopt;
        QStringList cells{ParameterName(parameters, team->TMPFA)};
        // Only kind 12 adds the TMPDA parameter as a second cell; kind 15 shows TMPFA alone.
        if (listKind == 12)
            cells << ParameterName(parameters, team->TMPDA);
        return RowWithEmployee(entry.Text, cells, EmployeeCellsOf(team->TMEMPID, sources));
    }
    case 14: {
        const TEMPLOYEE* employee = RecordOfItem(entry, sources.EmployeeCache);
        if (!employee)
            return std::nullopt;
        return RowWithEmployee(entry.Text, {employee->EMPUSERNAME.str()},
                               EmployeeCellsOf(employee->EMPID, sources));
    }
    default:
        return std::nullopt;
    }
}

bool OwnerRowSelected(const DisplayItem& entry, int listKind, int wantedId)
{
    // Every record kind of these lists is found by the id the row is selected by.
    return entry.Record.Kind == OwnerListRecordKind(listKind) && entry.Record.Id == wantedId;
}

// ---- attributes and signatures ----

int AttributeOwnerKind(bool isFolder, int page)
{
    // Folders use owner kind 1 below page 10 and 3 from page 10 on; documents use 2 and 4, so a
    // document on page 12 gives 4.
    if (isFolder)
        return page < 10 ? 1 : 3;
    return page < 10 ? 2 : 4;
}

int SignatureOwnerKind(bool isFolder, int signatureKind)
{
    // Signature kind 1 uses owner kinds 1 and 2; any other signature kind uses 3 and 4.
    if (isFolder)
        return signatureKind == 1 ? 1 : 3;
    return signatureKind == 1 ? 2 : 4;
}

std::vector<const TATTRIBUTES*> OwnerAttributes(const TAttributeList& attributes, int ownerId,
                                                int ownerKind, int page)
{
    TDisplayStrings view;
    // The rows follow the view's order; entries whose attribute is not in the list are skipped.
    AttributesView(attributes, view, ownerId, ownerKind, page);
    std::vector<const TATTRIBUTES*> rows;
    for (const DisplayItem& item : view) {
        if (const TATTRIBUTES* attribute = RecordOfItem(item, attributes))
            rows.push_back(attribute);
    }
    return rows;
}

RowLook AttributeRowLook(const TATTRIBUTES& attribute, int page,
                         const TArchParameterList& parameters)
{
    RowLook row;
    row.Caption = attribute.ATRPREFKS.str();
    // Below page 10 the cells are value and suffix; from page 10 on they are the type's parameter
    // name and the value.
    if (page < 10)
        row.Cells = {AttributeValueText(attribute), attribute.ATRSUFKS.str()};
    else
        row.Cells = {ParameterName(parameters, attribute.ATRKIND), AttributeValueText(attribute)};
    return row;
}

std::vector<AttributeEditorLine> AttributeEditorLines(const TAttributeList& attributes, int ownerId,
                                                      int ownerKind, int page)
{
    std::vector<AttributeEditorLine> lines;
    for (const TATTRIBUTES* attribute : OwnerAttributes(attributes, ownerId, ownerKind, page))
        lines.push_back({attribute->ATRPREFKS.str(), AttributeValueText(*attribute),
                         attribute->ATRID, attribute->ATRKIND % 100 == 4});
    return lines;
}

std::vector<const TSTAMPATTRS*> OwnerStamps(const TStampList& stamps, int ownerId, int ownerKind)
{
    TDisplayStrings view;
    // Built like OwnerAttributes: the view's order, with uncached stamps skipped.
    StampsView(stamps, view, ownerId, ownerKind);
    std::vector<const TSTAMPATTRS*> rows;
    for (const DisplayItem& item : view) {
        if (const TSTAMPATTRS* stamp = RecordOfItem(item, stamps))
            rows.push_back(stamp);
    }
    return rows;
}

namespace {

// Dates a stamp was acted on count only when its outcome is a known parameter.
QString ActualDateText(const TSTAMPATTRS& stamp, const TArchParameterList& parameters)
{
    // Otherwise a single space keeps the cell blank.
    return parameters.ContainsId(stamp.STATRVALUEID) ? DateText(stamp.STACTDATE)
                                                     : QStringLiteral(" ");
}

} // namespace

RowLook SignatureRowLook(const TSTAMPATTRS& stamp, int signatureKind, const FillSources& sources)
{
    RowLook row;
    row.Caption = ParameterName(sources.ParameterCache, stamp.STLABELID);
    // Any signature kind other than 1 shows the label caption with no cells.
    if (signatureKind != 1)
        return row;
    const TEMPLOYEE* actor = sources.EmployeeCache.FindById(stamp.STACTORID);
    // An actor shows as short name, name and user name in parentheses; an uncached actor shows a
    // single space.
    const QString actorText = actor ? actor->EMPSHRTNAME.str() + QLatin1Char(' ') +
                                          actor->EMPNAME.str() + QStringLiteral(" (") +
                                          actor->EMPUSERNAME.str() + QLatin1Char(')')
                                    : QStringLiteral(" ");
    row.Cells = {actorText, DateText(stamp.STDUEDATE),
                 ActualDateText(stamp, sources.ParameterCache)};
    return row;
}

// ---- viewers and editors ----

std::vector<const TSHOWTYPE*> ShowTypeRows(const TShowTypeList& showTypes, int mode,
                                           const QString& extension, const QString& machine)
{
    TDisplayStrings view;
    // Modes other than 1 to 4 leave the view empty and return no rows.
    if (mode == 1 || mode == 2)
        ShowTypeExtensionsView(showTypes, view, machine);
    else if (mode == 3 || mode == 4)
        ShowTypesForExtensionView(showTypes, view, extension, machine, mode == 3 ? 1 : 2);
    std::vector<const TSHOWTYPE*> rows;
    for (const DisplayItem& item : view) {
        if (const TSHOWTYPE* row = RecordOfItem(item, showTypes))
            rows.push_back(row);
    }
    return rows;
}

namespace {

QString ShowKindText(const TSHOWTYPE& row, const TArchParameterList& parameters,
                     const TextTranslator& translate)
{
    // Kinds 701 and 702 show their parameter name; 703 and 704 show a translated prefix before the
    // command; any other kind shows nothing.
    switch (row.SHKIND) {
    case 701:
    case 702:
        return ParameterName(parameters, row.SHKIND);
    case 703:
        return translate(QStringLiteral("(Exclusive: )")) + row.SHCOMMAND.str();
    case 704:
        return translate(QStringLiteral("(Non exclusive: )")) + row.SHCOMMAND.str();
    default:
        return {};
    }
}

} // namespace

RowLook ShowTypeRowLook(const TSHOWTYPE& row, int mode, const QString& typeDescription,
                        const TArchParameterList& parameters, const TextTranslator& translate)
{
    // Mode 1 is captioned by the type description, mode 2 by the extension; modes 3, 4 and any
    // other mode show extension, editor and command.
    switch (mode) {
    case 1:
        return {
            typeDescription,
            {row.SHEXTENT.str(), ShowKindText(row, parameters, translate), row.SHEDEDITOR.str()}};
    case 2:
        return {row.SHEXTENT.str(), {typeDescription}};
    default:
        return {row.SHEXTENT.str(), {row.SHEDEDITOR.str(), row.SHCOMMAND.str()}};
    }
}

// ---- clipboard rows ----

RowLook ClipboardFolderRowLook(const TFOLDER& folder, const TArchParameterList& parameters)
{
    // Library folders, ids 11 to 19, get state 1; the image is the category parameter's icon.
    const bool isLibrary = folder.FOLDID >= 11 && folder.FOLDID <= 19;
    return {OrderText(folder.FOLDLOCORDER),
            {folder.FOLDCODE.str(), folder.FOLDNAME.str(), folder.FOLDPAR3.str(),
             folder.FOLDPAR4.str()},
            isLibrary ? 1 : kNoPicture,
            ParameterIcon(parameters, folder.FOLDCATEGORY)};
}

RowLook ClipboardDocumentRowLook(const TDOCUMENT& document, const TArchParameterList& parameters)
{
    return {OrderText(document.DOCLOCORDER),
            {document.DOCCODELOCAL.str(), document.BodyExtension.str(), SizeText(document),
             DateTimeText(document.DOCWHENID)},
            HasThumbnail(document) ? 7 : kNoPicture,
            ParameterIcon(parameters, document.DOCKINDID)};
}

RowLook ClipboardAttributeRowLook(const TATTRIBUTES& attribute,
                                  const TArchParameterList& parameters)
{
    // Clipboard values go by the attribute type's PARAVALUE, not by the last two digits of
    // ATRKIND.
    return {attribute.ATRPREFKS.str(),
            {ClipboardAttributeValueText(attribute, parameters), attribute.ATRSUFKS.str()}};
}

RowLook ClipboardStampRowLook(const TSTAMPATTRS& stamp, const FillSources& sources)
{
    const TArchParameterList& parameters = sources.ParameterCache;
    const TEMPLOYEE* actor = sources.EmployeeCache.FindById(stamp.STACTORID);
    // Missing parameters leave their cells empty; an uncached actor shows a single space.
    return {ParameterName(parameters, stamp.STLABELID),
            {ParameterName(parameters, stamp.STPOSITIONID),
             ParameterName(parameters, stamp.STATRVALUEID),
             actor ? actor->EMPSHRTNAME.str() : QStringLiteral(" "), DateText(stamp.STDUEDATE),
             ActualDateText(stamp, parameters)}};
}

FillSources FillSourcesOf(const TfrmArchParameters& cache)
{
    // The braces list the caches and the current folder, document and employee in the order
    // FillSources takes them.
    return {cache.FolderCache,         cache.DocumentCache,   cache.TemplateDocumentCache,
            cache.SystemDocumentCache, cache.AttributeCache,  cache.StampCache,
            cache.OwnerCache,          cache.OwnershipCache,  cache.TeamCache,
            cache.EmployeeCache,       cache.DepartmentCache, cache.ParameterCache,
            cache.ShowTypeCache,       cache.CurrentFolder,   cache.CurrentDocument,
            cache.CurrentEmployee};
}
