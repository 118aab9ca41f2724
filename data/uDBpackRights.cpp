/*
 * Computes an employee's rights code on a folder or document from the data tables. FindOwners
 * walks up the folder chain to the first folder carrying an owner group. StandingInGroup either
 * settles the code from the employee's category or the group, or builds a Standing from the
 * group's owner, its levels and the employee's membership. AddTeamStanding adds any team row on
 * the object, and the lock state and Standing feed the bit functions that form the code.
 * AccessRights handles one object, FillAccessRights runs FindOwners first, and DocumentRights
 * reuses one group standing per governing owner across many documents.
 */
#include "data/uDBpack.h"

#include "data/uColumnPositions.h"
#include "data/uDmFiles.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>

using vardomel::Table;

namespace {

// Life state of an object locked for editing, then employee categories read from EMPMGR; 203 and
// 231 are returned as they stand for read-only and librarian access.
constexpr int kLockedForEditing = 1504;
constexpr int kCategoryNoAccess = 1305;
constexpr int kCategoryReadOnly = 1306;
constexpr int kCategoryLibrarian = 1307;
constexpr int kCategoryLibrarianToo = 1308;
constexpr int kReadOnlyCode = 203;
constexpr int kFullCode = 231;
// The librarian rule treats folder ids below this as library or system folders.
constexpr int kFirstOrdinaryFolder = 100;

// Integer lookups in one table through its hash indexes. A table without the column
// answers "no row".
class Lookup
{
public:
    explicit Lookup(const Table& table) : table_(table) {}

    // The first row (in table order) whose column equals value, or -1.
    int FirstSlot(const char* column, int value) const
    {
        // A negative field from ColumnPosition means the column is missing; each lookup then
        // answers -1, an empty list or 0.
        const int field = Field(column);
        return field < 0 ? -1 : table_.FindFirst(field, value);
    }
    std::vector<int> Slots(const char* column, int value) const
    {
        const int field = Field(column);
        return field < 0 ? std::vector<int>{} : table_.Find(field, value);
    }
    int Integer(int slot, const char* column) const
    {
        const int field = Field(column);
        return field < 0 ? 0 : table_.AsInteger(slot, field);
    }

private:
    int Field(const char* column) const { return ColumnPosition(table_, column); }

    const Table& table_;
};

// The five permission bits of a rights code.
struct RightsBits
{
    bool b0 = false, b1 = false, b2 = false, b3 = false, b4 = false;

    // Each bit adds its power of two to kNoRights, so codes run from kNoRights to kNoRights + 31.
    // Example: b0 and b2 alone give kNoRights + 5.
    int Code() const
    {
        return TDbpack::kNoRights + int(b0) + 2 * int(b1) + 4 * int(b2) + 8 * int(b3) +
               16 * int(b4);
    }
};

// What the employee has on one object through its governing group and team rows.
struct Standing
{
    bool owner = false;
    bool member = false;
    bool team = false;
    int teamLevel = TDbpack::kNoRights;
    int othersLevel = 0;  // WRGFA
    int membersLevel = 0; // WRLFA

    // L(x) of the rights table.
    bool Reaches(int level) const
    {
        // A team row counts whenever it is present. The members level applies only to members and
        // the others level only to non-members, so a member with WRLFA 210 and WRGFA 250 does not
        // reach 230.
        return (team && teamLevel >= level) || (member && membersLevel >= level) ||
               (!member && othersLevel >= level);
    }
};

// The lock state of an object for the employee.
struct LockState
{
    bool locked = false;
    bool mine = false;
    bool Free() const { return !locked || mine; }
};

// For a folder holding its own group, the owner of the group above gets b0, b1 and b4. b4 comes
// from nothing else, so this group's own owner gets only b0 to b3.
RightsBits BitsOfFolderWithOwnGroup(const Standing& s, const LockState& lock, bool parentOwner)
{
    RightsBits bits;
    bits.b0 = parentOwner || s.owner || lock.mine || s.Reaches(210);
    bits.b1 = parentOwner || s.owner || lock.mine || s.Reaches(220);
    bits.b2 = s.owner || s.Reaches(230);
    bits.b3 = s.owner || (lock.Free() && s.Reaches(230));
    bits.b4 = parentOwner;
    return bits;
}

// The owner gets all five bits, kNoRights + 31. The lock holder gets b0 and b1 without any level,
// and b3 and b4 need the lock free.
RightsBits BitsOfObject(const Standing& s, const LockState& lock)
{
    RightsBits bits;
    bits.b0 = s.owner || lock.mine || s.Reaches(210);
    bits.b1 = s.owner || lock.mine || s.Reaches(220);
    bits.b2 = s.owner || s.Reaches(230);
    bits.b3 = s.owner || (lock.Free() && s.Reaches(230));
    bits.b4 = s.owner || (lock.Free() && s.Reaches(250));
    return bits;
}

} // namespace

int TDbpack::CurrentEmployeeCategory() const
{
    try {
        const Lookup employees(files_.TableOf(TdmFiles::EMPLOYEES_FILE));
        const int slot = employees.FirstSlot("EMPID", CurrentEmployee);
        // Returns 0 when the employee row or its EMPMGR column is missing, or when a table error
        // is thrown.
        return slot < 0 ? 0 : employees.Integer(slot, "EMPMGR");
    } catch (const std::exception&) {
        return 0;
    }
}

int TDbpack::FindOwners(int objectId, int kind, int& ownerHere, int& governingOwner)
{
    // Both outputs stay -1 on every failure return, because they are set only when a group is
    // found.
    ownerHere = -1;
    governingOwner = -1;
    try {
        const Lookup folders(files_.TableOf(TdmFiles::FOLDERS_FILE));
        const Lookup owners(files_.TableOf(TdmFiles::OWNERS_FILE));
        int start = objectId;
        if (kind == kFolderObject) {
            if (folders.FirstSlot("FOLDID", objectId) < 0)
                return kMissingRecord;
        } else {
            const Lookup documents(files_.TableOf(TdmFiles::DOCUMENTS_FILE));
            const int slot = documents.FirstSlot("DOCID", objectId);
            if (slot < 0)
                return kMissingRecord;
            // A document starts from its folder, so ownerHere is set for a document when its own
            // folder carries the group.
            start = documents.Integer(slot, "DOCFOLDID");
        }
        int folderSlot = folders.FirstSlot("FOLDID", start);
        if (folderSlot < 0)
            return kNoMasterRecord;
        int folder = start;
        // The start folder is checked first, then each parent. A chain that breaks or runs past
        // kMaxChainSteps reports kNoMasterRecord; one example is a folder that is its own parent
        // and has no group.
        for (int step = 1; step <= kMaxChainSteps; ++step) {
            if (const int group = owners.FirstSlot("WRMASTER", folder); group >= 0) {
                governingOwner = owners.Integer(group, "WRID");
                // ownerHere is the group id only when the group sits on the start folder itself; a
                // group found higher up leaves it -1.
                ownerHere = folder == start ? governingOwner : -1;
                return 0;
            }
            folder = folders.Integer(folderSlot, "FOLDMASTERID");
            folderSlot = folders.FirstSlot("FOLDID", folder);
            if (folderSlot < 0)
                return kNoMasterRecord;
        }
        return kNoMasterRecord;
    } catch (const std::exception&) {
        ownerHere = -1;
        governingOwner = -1;
        return kOtherDbError;
    }
}

namespace {

// What the employee's rights on every object of one governing group rest on: either a code
// the category or the group decides alone, or the employee's standing in the group.
struct GroupStanding
{
    std::optional<int> decided;
    Standing standing;
    int groupFolder = -1;

    // Builds a group whose code is fixed, so its standing and groupFolder go unused.
    static GroupStanding Decided(int code)
    {
        GroupStanding group;
        group.decided = code;
        return group;
    }
};

GroupStanding StandingInGroup(TdmFiles& files, int me, int governingOwner)
{
    const Lookup employees(files.TableOf(TdmFiles::EMPLOYEES_FILE));
    const int employeeSlot = employees.FirstSlot("EMPID", me);
    // The unknown-employee, no-access and read-only checks run before the group is looked up, so
    // their codes hold on every object.
    if (employeeSlot < 0)
        return GroupStanding::Decided(TDbpack::kNoRights);
    const int category = employees.Integer(employeeSlot, "EMPMGR");
    if (category == kCategoryNoAccess)
        return GroupStanding::Decided(TDbpack::kNoRights);
    if (category == kCategoryReadOnly)
        return GroupStanding::Decided(kReadOnlyCode);

    const Lookup owners(files.TableOf(TdmFiles::OWNERS_FILE));
    const int groupSlot = owners.FirstSlot("WRID", governingOwner);
    if (groupSlot < 0)
        return GroupStanding::Decided(TDbpack::kNoRights);
    GroupStanding group;
    group.groupFolder = owners.Integer(groupSlot, "WRMASTER");
    // Example: a group on folder 150 whose parent is 12 gives a librarian 231, and one whose
    // parent is 140 gives kNoRights. A group on a folder below 100 falls through to the ordinary
    // standing.
    if ((category == kCategoryLibrarian || category == kCategoryLibrarianToo) &&
        group.groupFolder >= kFirstOrdinaryFolder) {
        // Librarians hold everything below the first level of a library or system folder.
        const Lookup folders(files.TableOf(TdmFiles::FOLDERS_FILE));
        const int slot = folders.FirstSlot("FOLDID", group.groupFolder);
        group.decided = slot >= 0 && folders.Integer(slot, "FOLDMASTERID") < kFirstOrdinaryFolder
                            ? kFullCode
                            : TDbpack::kNoRights;
        return group;
    }
    Standing& standing = group.standing;
    standing.owner = owners.Integer(groupSlot, "WREMPID") == me;
    standing.othersLevel = owners.Integer(groupSlot, "WRGFA");
    standing.membersLevel = owners.Integer(groupSlot, "WRLFA");
    const Lookup ownerships(files.TableOf(TdmFiles::OWNERSHIPS_FILE));
    // The employee is a member when any of their ownership rows names the governing group; the
    // first match ends the search.
    for (const int slot : ownerships.Slots("WSMASTESSNS", me)) {
        if (ownerships.Integer(slot, "WSWRID") == governingOwner) {
            standing.member = true;
            break;
        }
    }
    return group;
}

// The employee's team row on one object, added to the standing.
void AddTeamStanding(TdmFiles& files, int me, int objectId, int kind, Standing& standing)
{
    const Lookup teams(files.TableOf(TdmFiles::TEAMS_FILE));
    // Only the first row for this employee and this object kind counts, and its level is raised to
    // at least kNoRights.
    for (const int slot : teams.Slots("TMMASTERID", objectId)) {
        if (teams.Integer(slot, "TMEMPID") == me && teams.Integer(slot, "TMMASTESSNS") == kind) {
            standing.team = true;
            standing.teamLevel = std::max(teams.Integer(slot, "TMPFA"), TDbpack::kNoRights);
            break;
        }
    }
}

LockState DocumentLock(int lifeState, int lockedBy, int me)
{
    LockState lock;
    lock.locked = lifeState == kLockedForEditing;
    lock.mine = lock.locked && lockedBy == me;
    return lock;
}

} // namespace

int TDbpack::AccessRights(int objectId, int kind, int governingOwner)
{
    if (kind != kFolderObject && kind != kDocumentObject)
        return kNoRights;
    try {
        const int me = CurrentEmployee;
        const GroupStanding group = StandingInGroup(files_, me, governingOwner);
        // A decided code is returned as it stands, with no team or lock check.
        if (group.decided)
            return *group.decided;
        Standing standing = group.standing;
        AddTeamStanding(files_, me, objectId, kind, standing);

        LockState lock;
        if (kind == kFolderObject) {
            const Lookup folders(files_.TableOf(TdmFiles::FOLDERS_FILE));
            const int slot = folders.FirstSlot("FOLDID", objectId);
            if (slot < 0)
                return kNoRights;
            lock.locked = folders.Integer(slot, "FOLDLIFESTTUS") == kLockedForEditing;
            lock.mine = lock.locked && folders.Integer(slot, "FOLDTWHOID") == me;
            // The governing group sits on this very folder, so its rights also depend on who owns
            // the group governing the parent.
            if (group.groupFolder == objectId) {
                // A folder carrying its own group: the owner of the group above may do all.
                bool parentOwner = false;
                int parentHere = -1;
                int parentGroup = -1;
                // If FindOwners fails for the parent, parentOwner stays false. A parent group
                // found with no owner row makes the whole answer kNoRights.
                if (FindOwners(folders.Integer(slot, "FOLDMASTERID"), kFolderObject, parentHere,
                               parentGroup) == 0) {
                    const Lookup owners(files_.TableOf(TdmFiles::OWNERS_FILE));
                    const int parentSlot = owners.FirstSlot("WRID", parentGroup);
                    if (parentSlot < 0)
                        return kNoRights;
                    parentOwner = owners.Integer(parentSlot, "WREMPID") == me;
                }
                return BitsOfFolderWithOwnGroup(standing, lock, parentOwner).Code();
            }
        } else {
            const Lookup documents(files_.TableOf(TdmFiles::DOCUMENTS_FILE));
            const int slot = documents.FirstSlot("DOCID", objectId);
            if (slot < 0)
                return kNoRights;
            lock = DocumentLock(documents.Integer(slot, "DOCLIFESTUS"),
                                documents.Integer(slot, "DOCWHOID"), me);
        }
        return BitsOfObject(standing, lock).Code();
    } catch (const std::exception&) {
        return kNoRights;
    }
}

// Caches standings by governing owner id for the life of one DocumentRights object, so table
// changes made meanwhile are not seen.
struct TDbpack::DocumentRights::Groups
{
    std::unordered_map<int, GroupStanding> byOwner;
};

TDbpack::DocumentRights::DocumentRights(TDbpack& pack)
    : pack_(pack), groups_(std::make_unique<Groups>())
{
}

TDbpack::DocumentRights::~DocumentRights() = default;

void TDbpack::DocumentRights::Fill(TDOCUMENT& document, const TFOLDER& folder)
{
    document.OwnerHere = folder.OwnerHere;
    document.GoverningOwner = folder.GoverningOwner;
    document.RightsCode = kNoRights;
    // The owner ids are copied from the folder as given. With rights off or no governing owner,
    // the code stays kNoRights.
    if (!pack_.ComputesRights() || folder.GoverningOwner < 0)
        return;
    try {
        const int me = pack_.CurrentEmployee;
        auto known = groups_->byOwner.find(folder.GoverningOwner);
        // The standing is computed before emplace, so a thrown error caches nothing and the next
        // Fill for that owner tries again.
        if (known == groups_->byOwner.end())
            known = groups_->byOwner
                        .emplace(folder.GoverningOwner,
                                 StandingInGroup(pack_.files_, me, folder.GoverningOwner))
                        .first;
        const GroupStanding& group = known->second;
        if (group.decided) {
            document.RightsCode = *group.decided;
            return;
        }
        Standing standing = group.standing;
        AddTeamStanding(pack_.files_, me, document.DOCID, kDocumentObject, standing);
        // The lock is taken from the cached document's life state and DOCWHOID, not from the
        // table.
        document.RightsCode =
            BitsOfObject(standing, DocumentLock(document.DOCLIFESTUS, document.DOCWHOID, me))
                .Code();
    } catch (const std::exception&) {
        document.RightsCode = kNoRights;
    }
}

void TDbpack::FillAccessRights(int objectId, int ownerKind, int& ownerHere, int& governingOwner,
                               int& rightsCode)
{
    ownerHere = -1;
    governingOwner = -1;
    rightsCode = kNoRights;
    if (!ComputesRights())
        return;
    // Only a negative result from FindOwners stops here; any other result goes on to AccessRights
    // with whatever owner ids FindOwners left.
    if (FindOwners(objectId, ownerKind, ownerHere, governingOwner) < 0) {
        ownerHere = -1;
        governingOwner = -1;
        return;
    }
    rightsCode = AccessRights(objectId, ownerKind, governingOwner);
}
