#include "data/uLocData.h"

#include "data/uDmFiles.h"

ProductIdentity ProductIdentity::Client()
{
    ProductIdentity identity;
    identity.lastConnectionSection = QStringLiteral("LocalFilesClient");
    identity.releasePrefix = QStringLiteral("RELC");
    identity.versionMajor = 17;
    identity.versionMinor = 303;
    identity.buildNumber = 5;
    identity.productCaption = QStringLiteral("Vardomel @ Orvelle");
    identity.domainManagerCaption = QStringLiteral("Vardomel - Domain manager @ Orvelle");
    return identity;
}

TfrmLocData::TfrmLocData(const QString& programFolder, ProductIdentity identity)
    : programFolder_(programFolder), identity_(std::move(identity))
{
}

void TfrmLocData::FormCreate()
{
    DataFileList = TdmFiles::BuildFileList(programFolder_);
    SetProductIdentity();
}

void TfrmLocData::SetProductIdentity()
{
    LastConnectionSection = identity_.lastConnectionSection;
    ReleasePrefix = identity_.releasePrefix;
    VersionMajor = identity_.versionMajor;
    VersionMinor = identity_.versionMinor;
    BuildNumber = identity_.buildNumber;
    ReleaseTag = (ReleasePrefix + QLatin1Char('.') + QString::number(VersionMinor))
                     .left(kReleaseTagCapacity);
    ProductCaption = identity_.productCaption;
    DomainManagerCaption = identity_.domainManagerCaption;
}
