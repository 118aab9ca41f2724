#pragma once

#include <QString>
#include <QStringList>

class TAboutBox;

namespace vardomel {
class DataGrid;
}

// What differs between the grid windows in their layouts and reports.
struct GridWindowSettings
{
    QString ListSection;      // the section listing the window's layouts
    QString DefaultEntry;     // first in the layout box
    QStringList RefusedNames; // names Save ignores
    QString ReportFileBase;   // folder and name of a report, without extension
    QString DatasetFile;      // where the whole data set is saved

    static GridWindowSettings Search(const TAboutBox& about);
    static GridWindowSettings Payments(const TAboutBox& about);
};

// The named grid layouts of a window, kept in the settings file: the list section holds one
// key per layout; the layout itself lives in the section named after it and in the sections
// named after it followed by a backslash.
class TGridLayouts
{
public:
    enum class SaveOutcome
    {
        Saved,
        Ignored,     // no name, or a name the window keeps for itself
        RefusedName, // a name that would collide with the program's own settings
        Failed,      // the file could not be written
    };

    TGridLayouts(const TAboutBox& about, GridWindowSettings settings);

    const GridWindowSettings& Settings() const { return settings_; }
    // The default entry followed by the saved layouts in file order.
    QStringList Entries() const;
    // The entry the box selects when the window opens: the layout the "MRUlayout" value of
    // "clientMRU" names (compared trimmed and without regard to case), else the default.
    int InitialEntry() const;

    // Saves the grid's layout under the trimmed name; a new name joins the list.
    SaveOutcome Save(const QString& name, const vardomel::DataGrid& grid) const;
    // Removes the layout's sections and its key from the list.
    bool Delete(const QString& name) const;
    // Loads the layout of the entry into the grid; the default entry loads what was saved
    // under its own name, if anything.
    void Load(const QString& entry, vardomel::DataGrid& grid) const;

    // Whether a layout of that name would collide with a section the program uses for
    // anything else, or cannot be stored as a section and key name.
    bool CollidesWithSettings(const QString& name) const;

private:
    QString settingsFile_;
    QStringList programSections_;
    GridWindowSettings settings_;
    QString mruSection_;
    QString mruKey_;
};
