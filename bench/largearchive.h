#pragma once

#include <QString>

// Writes the benchmark archive: a new archive (as vardomel-mkarchive makes it) with one large
// domain added deterministically: its departments and employees, each with a login, nine
// drawers and their folders, documents, attributes and stamps, and the owner groups and
// memberships that let its users browse it (see bench/README.md). The same counts always
// give the same bytes.
struct LargeArchiveCounts
{
    int folders = 10'000;
    int documents = 100'000;
    int attributes = 500'000;
    int stamps = 100'000;
    int employees = 5'000;
    // The first this many documents, with their attributes and stamps, lie in one folder (the
    // last folder of the tree, a leaf).
    int bulkFolderDocuments = 10'000;
};

bool WriteLargeArchive(const QString& homeFolder, const LargeArchiveCounts& counts, QString* error);
