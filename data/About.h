#pragma once

#include "data/uLocData.h"

#include <QString>

// The program-wide holder of configuration and session values: version values, the working
// folders below the program folder, the settings file and its section names, the last
// connection read from the settings file, the interface language and the current logon.
// The About window (client/common/About.h) shows some of them.
class TAboutBox
{
public:
    static constexpr int ReleaseTagCapacity = 12;

    qint32 VersionNumber = 0;
    QString ReleaseTag;
    QString VersionLabel;
    QString DatabaseKind;
    qint32 BuildNumber = 0;
    QString ProductCaption;
    QString DomainManagerCaption;
    QString SetCaptionWord;
    QString SkinFileName;
    QString AdminFolder;
    QString TempFolder;
    QString WorkFolder;
    QString ReportsFolder;
    QString SnapshotsFolder;
    QString SettingsFile;
    QString LastConnectionSection;
    QString SearchGridSection;
    QString PaymentGridSection;
    QString LayoutListSection;
    QString LayoutListKey;
    qint32 LanguageIndex = 0;
    QString LoginName;
    QString LoginPassword; // held as plain text, as the logon and signing need it
    QString LoginAlias;
    QString SavedUserName;
    QString SavedPassword;
    QString SavedAlias;

    // Sets the version values, the working folders below programFolder (the archive home;
    // trailing separators are ignored), the settings file and section names, then reads the
    // settings. ProductCaption, DomainManagerCaption, LastConnectionSection and DatabaseKind
    // are left for TDbpack to set; of identity only the version values are used.
    void FormCreate(const QString& programFolder, const ProductIdentity& identity);

    // Reads the last connection of LastConnectionSection and the language index. A missing
    // file or key gives empty texts and language 0; with no section named yet the last
    // connection is empty.
    void LoadSettings();

    // Replaces the last connection in the settings file by LoginAlias and LoginName and
    // removes any stored password. Creates AdminFolder first. False when nothing could be
    // written (no section named, folder or file not writable, a link in place of the folder).
    bool SaveLastConnection();

    // Stores LanguageIndex as "NlsID" of "NLS". Creates AdminFolder first. False when the
    // file could not be written, or a link is in place of the folder.
    bool SaveLanguage();

private:
    bool CreateAdminFolder() const;
};

// The one holder of the running program.
TAboutBox& AboutBox();
