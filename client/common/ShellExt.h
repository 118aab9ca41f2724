#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

// What the desktop knows about a file extension: its MIME type, the type's description and
// icon, and the default program that opens it with that program's arguments. Reads the
// shared MIME database and the XDG association files (mimeapps.list, .desktop entries);
// it never writes anything. Callers set Extension, then call LookupAssociation.
class TShellExt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
    Q_PROPERTY(QString ExtDescription READ ExtDescription)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString Extension READ Extension WRITE SetExtension)
    Q_PROPERTY(QString OpenWith READ OpenWith WRITE SetOpenWith)
    Q_PROPERTY(bool OpenWithMe READ OpenWithMe WRITE SetOpenWithMe)
    Q_PROPERTY(QString ParamString READ ParamString)

public:
    explicit TShellExt(QObject* owner = nullptr);

    // The type's icon from the icon theme, else Qt's standard file icon; empty when the
    // extension has no known type or no GUI application runs.
    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int index) { m_iconIndex = index; }

    // The MIME type of the extension ("application/pdf"); empty when it has none.
    QString ExtDescription() const { return m_extDescription; }
    // The MIME type's description ("PDF document").
    QString FileDescription() const { return m_fileDescription; }

    // With or without its dot, in any letter case: ".pdf", "pdf", ".PDF".
    QString Extension() const { return m_extension; }
    void SetExtension(const QString& extension);

    // The program that opens the type, as a full path when it is found on PATH.
    QString OpenWith() const { return m_openWith; }
    void SetOpenWith(const QString& program);
    // True while the open program is this program itself; false after a lookup.
    bool OpenWithMe() const { return m_openWithMe; }
    void SetOpenWithMe(bool openWithMe);
    // The program's arguments as its .desktop file gives them, field codes kept ("--new %U").
    QString ParamString() const { return m_paramString; }

    // True when the extension has a default program; false is "no association" (OpenWith
    // and ParamString then empty). The type, description and icon are set either way.
    bool LookupAssociation();
    bool HasAssociation() const { return !m_openWithMe && !m_openWith.isEmpty(); }

    // The arguments that open file with OpenWith: the Exec field codes expanded, the file
    // appended when the command names no file. Empty without an association.
    QStringList Arguments(const QString& file) const;
    // The .desktop file of the association.
    QString DesktopFile() const { return m_desktopFile; }

private:
    void ClearResults();
    void LookupType();
    void LookupProgram();
    static QIcon TypeIcon(const QString& iconName, const QString& genericIconName);

    QIcon m_icon;
    int m_iconIndex = 0;
    QString m_extDescription;
    QString m_fileDescription;
    QString m_extension;
    QString m_openWith;
    bool m_openWithMe = true;
    QString m_paramString;
    QStringList m_mimeTypes; // the type, its aliases, then its parent types
    QStringList m_execArguments;
    QString m_desktopFile;
    QString m_desktopIcon;
    QString m_desktopName;
};
