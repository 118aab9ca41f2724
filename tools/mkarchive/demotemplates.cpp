// The demo archive's templates: what a user picks from "Insert new" to make a folder or a
// document from a template.

#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/bodyfiles.h"
#include "tools/mkarchive/mkarchive.h"

namespace vardomel::mkarchive {

namespace {

constexpr qint32 kAdministrator = 1;
constexpr qint32 kTopTemplateState = 1511;
constexpr qint32 kDocumentTemplateState = 1512;
constexpr qint32 kFolderInTemplateState = 1513;
constexpr qint32 kDocumentInTemplateState = 1514;
constexpr qint32 kTemplateKind = 3;
constexpr qint32 kTemplatePage = 12;
constexpr qint32 kTextType = 905;
constexpr TDateTime kCreated = 45300.375; // 8 January 2024, 09:00

qint32 Template(ArchiveTables& tables, qint32 parent, qint32 state, const QString& code,
                const QString& name, qint32 order, qint32 category)
{
    const qint32 id = tables.NextId(QStringLiteral("TEMPLATES"), QStringLiteral("TEMPLID"));
    RowBuilder(tables.Get(QStringLiteral("TEMPLATES")))
        .Int(u"TEMPLID", id)
        .Int(u"TEMPLMASTERID", parent)
        .Int(u"TEMPSUCSORID", -1)
        .Int(u"TEMPLLIFESTTUS", state)
        .Text(u"TEMPLCODE", code)
        .Text(u"TEMPLNAME", name)
        .Text(u"TEMPLPAR3", QStringLiteral(" "))
        .Text(u"TEMPLPAR4", QStringLiteral(" "))
        .Int(u"TEMPLWHOID", kAdministrator)
        .When(u"TEMPLWHEN", kCreated)
        .Int(u"TEMPLLOCORDER", order)
        .Int(u"TEMPLCATEGORY", category);
    return id;
}

qint32 TemplateDocument(ArchiveTables& tables, qint32 holder, qint32 state, qint32 kind,
                        const QString& code, const QString& name, qint32 order)
{
    const qint32 id = tables.NextId(QStringLiteral("TEMPLDOCS"), QStringLiteral("TMDCID"));
    RowBuilder(tables.Get(QStringLiteral("TEMPLDOCS")))
        .Int(u"TMDCID", id)
        .Int(u"TMDCFOLDID", holder)
        .Int(u"TMDCKINDID", kind)
        .Int(u"TMDCEXTNID", -1)
        .Text(u"TMDCCODE", code)
        .Text(u"TMDCNAME", name)
        .Int(u"TMDCWHOID", kAdministrator)
        .When(u"TMDCWHEN", kCreated)
        .Int(u"TMDCLOCORDER", order)
        .Int(u"TMDCLIFESTUS", state)
        .Int(u"TMDCSUCSORID", -1);
    return id;
}

void TemplateAttribute(ArchiveTables& tables, qint32 owner, const QString& prefix,
                       const QString& text)
{
    RowBuilder(tables.Get(QStringLiteral("ATTRIBUTES")))
        .Int(u"ATRID", tables.NextId(QStringLiteral("ATTRIBUTES"), QStringLiteral("ATRID")))
        .Int(u"ATRMASTERID", owner)
        .Int(u"ATRMASTESSNS", kTemplateKind)
        .Int(u"ATRGRPPAGE", kTemplatePage)
        .Int(u"ATRPAGEORDR", 1)
        .Int(u"ATRKIND", kTextType)
        .Text(u"ATRPREFKS", prefix)
        .Int(u"ATRINTG", -1)
        .Float(u"ATRFLOAT", -1.0)
        .Text(u"ATRSTRING", text)
        .When(u"ATRDATE", kCreated)
        .Int(u"ATRWHOID", kAdministrator)
        .When(u"ATRWHENID", kCreated);
}

} // namespace

void AddDemoTemplates(ArchiveTables& tables)
{
    // A project folder: a "Minutes" sub-folder and a plan document, with a status attribute.
    const qint32 project =
        Template(tables, kMainLibraryId, kTopTemplateState, QStringLiteral("Project"),
                 QStringLiteral("Project folder"), 1, -1);
    TemplateAttribute(tables, project, QStringLiteral("Status"), QStringLiteral("Planned"));
    Template(tables, project, kFolderInTemplateState, QStringLiteral("Minutes"),
             QStringLiteral("Meeting minutes"), 1, project);
    const qint32 plan =
        TemplateDocument(tables, project, kDocumentInTemplateState, project,
                         QStringLiteral("Project plan"), QStringLiteral("Project plan.txt"), 1);
    tables.AttachTemplateBody(
        plan,
        MakePlainText({QStringLiteral("Project plan"), QString(), QStringLiteral("Goal:"),
                       QStringLiteral("Steps:"), QStringLiteral("Due:")}),
        QStringLiteral("txt"));

    // A letter: a document template with a body; its kind is the letter category (kept out
    // of the folder templates offered), whose attribute every new letter takes.
    const qint32 letters =
        Template(tables, kMainLibraryId, kFolderInTemplateState, QStringLiteral("Letters"),
                 QStringLiteral("Letter kinds"), 2, -1);
    TemplateAttribute(tables, letters, QStringLiteral("Addressee"), QString());
    const qint32 letter =
        TemplateDocument(tables, kMainLibraryId, kDocumentTemplateState, letters,
                         QStringLiteral("Letter"), QStringLiteral("Business letter.rtf"), 1);
    tables.AttachTemplateBody(
        letter,
        MakeRtfDocument(QStringLiteral("Norda Trading Ltd"),
                        {QStringLiteral("Dear Sir or Madam,"), QString(),
                         QStringLiteral("Kind regards,"), QStringLiteral("Norda Trading Ltd")}),
        QStringLiteral("rtf"));
}

} // namespace vardomel::mkarchive
