/*
 * Stores and reads a window's named grid layouts in the program's settings file, which each method
 * opens afresh in its own folder. The two factory functions fill in what differs per window: the
 * list section, the default entry, the refused names and the report and dataset paths.
 * TGridLayouts uses them to list the entries, pick the one the MRU value names, and save, delete
 * or load a layout. Save and Delete group their writes in an IniBatch and report the commit's
 * result. Before anything is written, a name is checked against characters a section or key cannot
 * hold and against sections the program owns.
 */
#include "client/dialogs/uGridLayouts.h"

#include "data/About.h"
#include "platform/ini/inibatch.h"
#include "platform/ini/inifile.h"
#include "platform/ui/datagrid.h"

namespace {

// Names compare trimmed and case-insensitively, so " Wide " and "wide" stand for the same layout
// everywhere in this file.
bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool ContainsName(const QStringList& names, const QString& name)
{
    for (const QString& listed : names)
        if (SameName(listed, name))
            return true;
    return false;
}

} // namespace

GridWindowSettings GridWindowSettings::Search(const TAboutBox& about)
{
    GridWindowSettings settings;
    settings.ListSection = about.SearchGridSection;
    settings.DefaultEntry = QStringLiteral("<Default>");
    settings.RefusedNames = {settings.DefaultEntry};
    settings.ReportFileBase = about.ReportsFolder + QStringLiteral("Report");
    settings.DatasetFile = about.SnapshotsFolder + QStringLiteral("Dataset.dxm");
    return settings;
}

GridWindowSettings GridWindowSettings::Payments(const TAboutBox& about)
{
    GridWindowSettings settings;
    settings.ListSection = about.PaymentGridSection;
    settings.DefaultEntry = QStringLiteral("<DefaultQuot>");
    // The payments window also refuses the search window's "<Default>", so neither window's
    // default name can be saved as a layout here.
    settings.RefusedNames = {settings.DefaultEntry, QStringLiteral("<Default>")};
    settings.ReportFileBase = about.ReportsFolder + QStringLiteral("AdmReport");
    settings.DatasetFile = about.ReportsFolder + QStringLiteral("AdmDataset.dxm");
    return settings;
}

TGridLayouts::TGridLayouts(const TAboutBox& about, GridWindowSettings settings)
    : settingsFile_(about.SettingsFile), settings_(std::move(settings)),
      mruSection_(about.LayoutListSection), mruKey_(about.LayoutListKey)
{
    // Sections the program keeps for itself; a layout named like one would overwrite them. "NLS"
    // is always listed, and the last connection section only when it is set.
    programSections_ = {about.SearchGridSection, about.PaymentGridSection, about.LayoutListSection,
                        QStringLiteral("NLS")};
    if (!about.LastConnectionSection.isEmpty())
        programSections_ << about.LastConnectionSection;
}

QStringList TGridLayouts::Entries() const
{
    const auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    // Index 0 is always the default entry, so a saved layout's index in the box is its position in
    // the list section plus one.
    return QStringList{settings_.DefaultEntry} + file.ReadSection(settings_.ListSection);
}

int TGridLayouts::InitialEntry() const
{
    const auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    const QString mru = file.ReadString(mruSection_, mruKey_, settings_.DefaultEntry);
    const QStringList names = file.ReadSection(settings_.ListSection);
    // The +1 matches the offset of Entries: an MRU value "Wide" at position 2 of the section gives
    // 3. No match, which includes an MRU equal to the default name, gives 0.
    for (int i = 0; i < names.size(); ++i)
        if (SameName(names[i], mru))
            return i + 1;
    return 0;
}

bool TGridLayouts::CollidesWithSettings(const QString& name) const
{
    // These characters would break a section header or a key line; a backslash would also make the
    // name look like one of another layout's sub-sections, which Delete erases.
    static const QString kForbidden = QStringLiteral("]=\\\r\n");
    for (QChar c : name)
        if (kForbidden.contains(c))
            return true;
    // A leading '[' or ';' would read back as a header or a comment line.
    if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')))
        return true;
    if (ContainsName(programSections_, name))
        return true;
    // Any other section of that name belongs to something else: another window's layout
    // or the program's own settings.
    const auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    // An existing section passes only when it is already one of this window's layouts, so that
    // saving over it rewrites the same layout.
    return file.SectionExists(name) && !ContainsName(file.ReadSection(settings_.ListSection), name);
}

TGridLayouts::SaveOutcome TGridLayouts::Save(const QString& typed,
                                             const vardomel::DataGrid& grid) const
{
    const QString name = typed.trimmed();
    // Empty and reserved names leave the file untouched, and the caller shows nothing.
    if (name.isEmpty() || ContainsName(settings_.RefusedNames, name))
        return SaveOutcome::Ignored;
    if (CollidesWithSettings(name))
        return SaveOutcome::RefusedName;
    auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    vardomel::IniBatch batch(file);
    // A key with an empty value registers a new name once; an existing name only has its sections
    // rewritten.
    if (!ContainsName(file.ReadSection(settings_.ListSection), name))
        file.WriteString(settings_.ListSection, name, QString());
    // A failed layout write returns Failed without calling Commit.
    if (!grid.SaveLayout(file, name))
        return SaveOutcome::Failed;
    return batch.Commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

bool TGridLayouts::Delete(const QString& name) const
{
    auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    vardomel::IniBatch batch(file);
    // For "Wide", the sections "Wide" and "Wide\Columns" are erased but "Wider" is kept; the
    // prefix test ignores case like SameName but does not trim.
    const QString prefix = name + QLatin1Char('\\');
    for (const QString& section : file.ReadSections())
        if (SameName(section, name) || section.startsWith(prefix, Qt::CaseInsensitive))
            file.EraseSection(section);
    file.DeleteKey(settings_.ListSection, name);
    return bool(batch.Commit());
}

void TGridLayouts::Load(const QString& entry, vardomel::DataGrid& grid) const
{
    const auto file = vardomel::IniFile::InOwnFolder(settingsFile_);
    grid.LoadLayout(file, entry);
}
