#pragma once

#include <QString>
#include <QStringList>

// The values that tell one program of the archive from the other.
struct ProductIdentity
{
    QString lastConnectionSection;
    QString releasePrefix;
    int versionMajor = 0;
    int versionMinor = 0;
    int buildNumber = 0;
    QString productCaption;
    QString domainManagerCaption;

    static ProductIdentity Client();
};

// The data-file list and the product identity of the running program. Never shown.
class TfrmLocData
{
public:
    static constexpr int kReleaseTagCapacity = 12;

    explicit TfrmLocData(const QString& programFolder,
                         ProductIdentity identity = ProductIdentity::Client());
    virtual ~TfrmLocData() = default;

    // Builds DataFileList, then sets the product identity.
    void FormCreate();
    void FormDestroy() { DataFileList.clear(); }
    // Writes the identity fields in their fixed order, ReleaseTag derived last but two.
    virtual void SetProductIdentity();

    QStringList DataFileList;
    QString LastConnectionSection;
    int BuildNumber = 0;
    QString ProductCaption;
    QString DomainManagerCaption;
    int VersionMajor = 0;
    int VersionMinor = 0;
    QString ReleasePrefix;
    QString ReleaseTag;

protected:
    const ProductIdentity& Identity() const { return identity_; }

private:
    QString programFolder_;
    ProductIdentity identity_;
};
