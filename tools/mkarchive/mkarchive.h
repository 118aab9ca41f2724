#pragma once

#include "platform/core/datetime.h"

#include <QString>

#include <optional>

namespace vardomel::mkarchive {

class ArchiveTables;

// The administrator every new archive gets (category 1307), unless options say otherwise.
inline constexpr char kDefaultAdminLogin[] = "ADMIN";
inline constexpr char kDefaultAdminPassword[] = "admin";

// Fixed ids of a new archive.
inline constexpr qint32 kRootFolderId = 1;     // the databank
inline constexpr qint32 kSharedFolderId = 2;   // system folder for the domains' shared folders
inline constexpr qint32 kPersonalFolderId = 3; // system folder for the domains' own folders
inline constexpr qint32 kMainLibraryId = 11;   // the default library
inline constexpr qint32 kPlansFolderId = 100;  // service plans
inline constexpr qint32 kTemplatePlanId = 100; // the plan every new domain's profile copies
inline constexpr qint32 kAccountingKind = 301; // the kind of plans and domain profiles
inline constexpr qint32 kAdministratorId = 11; // the administrator employee
inline constexpr qint32 kRootDepartmentId = 1;
inline constexpr qint32 kAdministrationDepartmentId = 10;
inline constexpr qint32 kDomainsDepartmentId = 11; // parent of every domain

struct ArchiveOptions
{
    QString adminLogin = QString::fromLatin1(kDefaultAdminLogin);
    QString adminPassword = QString::fromLatin1(kDefaultAdminPassword);
    bool demo = false;
    // Time stamped on the rows of the base archive; empty means now (the demo always uses
    // its own fixed dates, so that two demo archives are identical).
    std::optional<TDateTime> createdAt;
};

// Checks the administrator's login and password: not blank, at most 30 characters.
bool ValidateOptions(const ArchiveOptions& options, QString* error);

// Fills empty tables with the base archive: system folders, the default library with its
// parameter rows, the plans folder with plan 100 (the template of new domains' profiles),
// the code tables, the departments, the administrator and the owner groups of the databank
// and the library. Returns false with *error set when
// the options are not valid.
bool FillBaseArchive(ArchiveTables& tables, const ArchiveOptions& options, QString* error);
// Adds the demo archive to a base archive.
void FillDemoArchive(ArchiveTables& tables);
// Adds the demo's templates below the default library: a folder template with what a new
// project folder holds, and a letter template with a body.
void AddDemoTemplates(ArchiveTables& tables);

// Writes tables and body files below dir: DBfiles/ with the sixteen table files, BLOBs/
// and the working folders. Refuses (false, nothing written) when dir already holds table
// files.
bool SaveArchive(const ArchiveTables& tables, const QString& dir, QString* error);

// True when dir/DBfiles holds at least one of the sixteen table files.
bool ArchiveExists(const QString& dir);

// A new archive in dir: the base archive, plus the demo when options.demo is set.
bool WriteArchive(const QString& dir, const ArchiveOptions& options, QString* error);
// The base archive only (options.demo is ignored); the benchmark generator starts from it.
bool WriteEmptyArchive(const QString& dir, const ArchiveOptions& options, QString* error);

} // namespace vardomel::mkarchive
