/*
 * Checks the rules behind the view-settings window against one fixed registration list and the
 * host kHost. The rules cover which rows the viewers and editors grids show for an extension and
 * which registration stands behind a grid row. They also cover what saving a program in each mode
 * would write, what deleting a row would do, and when a document type may be added or removed.
 * Each rule takes the list and the host name and returns rows, a registration or a plan (Do,
 * Record, Error), which the tests compare field by field.
 */
#include "client/dialogs/uViewSettingsRules.h"

#include "showtyperows.h"

#include <gtest/gtest.h>

namespace {

// Passed as this computer's name to every rule, so registrations whose machine equals it count as
// this computer's own and the OTHER-PC row must stay out of every result.
const QString kHost = QStringLiteral("OFFICE-PC");

class SettingsRules : public ::testing::Test
{
protected:
    // Appends a registration through the shared helper and returns a reference to it, so a test
    // can add or change rows after SetUp.
    TSHOWTYPE& Add(int id, const QString& machine, int clientId, const QString& extension, int kind,
                   const QString& command, const QString& editor)
    {
        return AddShowType(list, id, machine, clientId, extension, kind, command, editor);
    }

    // .RTF for every computer only; .PDF this computer's only, with two viewers and an
    // editor; .DOC both, the computer's own with viewer and editor.
    void SetUp() override
    {
        Add(1, "", -1, ".RTF", 701, "", "");
        Add(120, kHost, -1, ".PDF", 704, "/usr/bin/evince", "");
        // Going by the expected grids below, client id 1 rows become extra viewers, client id 2
        // rows extra editors, and the -1 row is the computer's default.
        Add(121, kHost, 1, ".PDF", 704, "/usr/bin/zathura", "zathura");
        Add(122, kHost, 1, ".PDF", 704, "/usr/bin/okular", "Okular");
        Add(123, "OTHER-PC", 1, ".PDF", 704, "/usr/bin/xpdf", "Xpdf");
        Add(124, kHost, 2, ".PDF", 704, "/usr/bin/inkscape", "Inkscape");
        Add(130, "", -1, ".DOC", 701, "", "");
        Add(131, kHost, -1, ".DOC", 704, "/usr/bin/lowriter", "/usr/bin/abiword");
    }

    // Rows of the viewers or editors grid for kHost, with grid being ViewersGrid or EditorsGrid.
    std::vector<SettingsGridRow> Rows(const QString& extension, int grid)
    {
        return SettingsGridRows(list, kHost, extension, grid);
    }

    TShowTypeList list;
};

TEST_F(SettingsRules, GridRowsFollowTheRegistrations)
{
    using Rows_ = std::vector<SettingsGridRow>;
    // The lower-case .rtf still finds .RTF, so extensions match ignoring case. The every-computer
    // row reads System Default / Internal, its flag is false and it carries id 1.
    EXPECT_EQ(Rows(".rtf", ViewersGrid), (Rows_{{"System Default", "Internal", false, 1}}));
    // With no editor registered anywhere, the grid still holds a Default / Unavailable placeholder
    // row with id -1 instead of being empty.
    EXPECT_EQ(Rows(".rtf", EditorsGrid), (Rows_{{"Default", "Unavailable", true, -1}}));
    // The own default (120) comes first as Client Default, and the client id 1 extras follow in
    // name order, not id order. OTHER-PC's row and the client id 2 row are left out.
    EXPECT_EQ(Rows(".PDF", ViewersGrid), (Rows_{{"Client Default", "/usr/bin/evince", true, 120},
                                                {"Okular", "/usr/bin/okular", true, 122},
                                                {"zathura", "/usr/bin/zathura", true, 121}}));
    // The own default has no editor, so its row reads Unavailable yet keeps id 120.
    EXPECT_EQ(Rows(".PDF", EditorsGrid), (Rows_{{"Client Default", "Unavailable", true, 120},
                                                {"Inkscape", "/usr/bin/inkscape", true, 124}}));
    // With both kinds of registration, the viewers grid shows every computer's row (130) while the
    // editors grid shows the own row (131) and its editor path.
    EXPECT_EQ(Rows(".DOC", ViewersGrid), (Rows_{{"System Default", "Internal", false, 130}}));
    EXPECT_EQ(Rows(".DOC", EditorsGrid),
              (Rows_{{"Client Default", "/usr/bin/abiword", true, 131}}));
    EXPECT_EQ(Rows(".XYZ", ViewersGrid), (Rows_{{"Default ", "Unavailable", false, -1}}));
    // An empty extension is handled like an unregistered one.
    EXPECT_EQ(Rows("", EditorsGrid), (Rows_{{"Default", "Unavailable", true, -1}}));
}

TEST_F(SettingsRules, RegistrationOfRowMatchesTheGrids)
{
    // The row index is resolved to the same registration whose id the grid row carries.
    // Placeholder rows and rows past the end give null, reported as -1.
    const auto id = [&](const QString& extension, int grid, int row) {
        const TSHOWTYPE* found = RegistrationOfRow(list, kHost, extension, grid, row);
        return found ? found->SHID : -1;
    };
    EXPECT_EQ(id(".DOC", ViewersGrid, 0), 130);
    EXPECT_EQ(id(".DOC", EditorsGrid, 0), 131);
    EXPECT_EQ(id(".RTF", EditorsGrid, 0), -1);
    EXPECT_EQ(id(".PDF", ViewersGrid, 1), 122);
    EXPECT_EQ(id(".PDF", ViewersGrid, 2), 121);
    EXPECT_EQ(id(".PDF", ViewersGrid, 3), -1);
    EXPECT_EQ(id(".PDF", EditorsGrid, 1), 124);
}

// Going by the case names, modes 1 and 2 save onto an existing viewer or editor, while 11 and 12
// add a new extra viewer or editor.
TEST_F(SettingsRules, SavingWritesWhatEachModeCallsFor)
{
    const QString program = "/opt/new program";
    struct Case
    {
        const char* What;
        const char* Extension;
        int Mode;
        int RegistrationId; // -1: none
        SavePlan::Action Do;
        // Expected record fields, compared only when the plan does something.
        int ClientId = 0;
        int Kind = 0;
        QString Command = {};
        QString Editor = {};
    };
    // Traced: in mode 2, .DOC keeps 131's lowriter command and replaces only the editor. The first
    // .RTF editor inserts an own kind 701 record with client id -1 and an empty command. New
    // extras get client id 1 (viewer) or 2 (editor), kind 704, the program as command and the
    // given name as editor.
    const Case cases[] = {
        {"own default's viewer", ".PDF", 1, 120, SavePlan::Update, -1, 704, program, ""},
        {"additional viewer", ".PDF", 1, 121, SavePlan::Update, 1, 704, program, "Name"},
        {"every computer's is not made ours", ".RTF", 1, 1, SavePlan::Nothing},
        {"default editor: only the editor", ".DOC", 2, 131, SavePlan::Update, -1, 704,
         "/usr/bin/lowriter", program},
        {"additional editor", ".PDF", 2, 124, SavePlan::Update, 2, 704, program, "Name"},
        {"first editor of an every-computer type", ".RTF", 2, -1, SavePlan::Insert, -1, 701, "",
         program},
        {"no registration at all", ".XYZ", 2, -1, SavePlan::Nothing},
        {"new viewer from every computer's", ".RTF", 11, -1, SavePlan::Insert, 1, 704, program,
         "Name"},
        {"new viewer from our own", ".PDF", 11, -1, SavePlan::Insert, 1, 704, program, "Name"},
        {"new viewer, nothing registered", ".XYZ", 11, -1, SavePlan::Nothing},
        {"new editor", ".DOC", 12, -1, SavePlan::Insert, 2, 704, program, "Name"},
        {"new editor without own default", ".RTF", 12, -1, SavePlan::Nothing},
    };
    for (const Case& c : cases) {
        const SavePlan plan = PlanSaveRegistration(list, kHost, c.Extension, c.Mode, "Name",
                                                   list.FindById(c.RegistrationId), program);
        EXPECT_EQ(plan.Do, c.Do) << c.What;
        EXPECT_TRUE(plan.Error.isEmpty()) << c.What;
        // Field checks are skipped once the action already differs, so one wrong action does not
        // bury the report in field mismatches.
        if (plan.Do == SavePlan::Nothing || plan.Do != c.Do)
            continue;
        EXPECT_EQ(plan.Record.SHMACHINE.str(), kHost) << c.What;
        EXPECT_EQ(plan.Record.SHEXTENT.str(), c.Extension) << c.What;
        EXPECT_EQ(plan.Record.SHCLIENTID, c.ClientId) << c.What;
        EXPECT_EQ(plan.Record.SHKIND, c.Kind) << c.What;
        EXPECT_EQ(plan.Record.SHCOMMAND.str(), c.Command) << c.What;
        EXPECT_EQ(plan.Record.SHEDEDITOR.str(), c.Editor) << c.What;
        // Only updates have an id to compare, and it must be the registration passed in.
        if (plan.Do == SavePlan::Update) {
            EXPECT_EQ(plan.Record.SHID, c.RegistrationId) << c.What;
        }
    }
    // An editor needs a default editor first.
    const SavePlan refused =
        PlanSaveRegistration(list, kHost, ".PDF", 12, "Name", nullptr, program);
    // .PDF's own default 120 has no editor, so a new editor is refused with an error text, unlike
    // .RTF, where mode 12 plans nothing with no error.
    EXPECT_EQ(refused.Do, SavePlan::Nothing);
    EXPECT_EQ(refused.Error, "Register DEFAULT editor first.");
}

TEST_F(SettingsRules, DeletingARow)
{
    struct Case
    {
        const char* What;
        const char* Extension;
        int Grid;
        int Row;
        DeletePlan::Action Do;
        int Id;
    };
    // Row 0 stands for a default: it is kept while extras exist below it or when it is every
    // computer's, but an own default beside every computer's row is deleted. Extras are always
    // deleted.
    const Case cases[] = {
        {"an additional viewer", ".PDF", ViewersGrid, 2, DeletePlan::Delete, 121},
        {"viewer row 0 with viewers below", ".PDF", ViewersGrid, 0, DeletePlan::Nothing, -1},
        {"editor row 0 while editors exist", ".PDF", EditorsGrid, 0, DeletePlan::Nothing, -1},
        {"an additional editor", ".PDF", EditorsGrid, 1, DeletePlan::Delete, 124},
        {"own default beside every computer's", ".DOC", EditorsGrid, 0, DeletePlan::Delete, 131},
        {"every computer's viewer row", ".DOC", ViewersGrid, 0, DeletePlan::Nothing, -1},
        {"no registration behind the row", ".RTF", EditorsGrid, 0, DeletePlan::Nothing, -1},
        {"no current row", ".PDF", ViewersGrid, -1, DeletePlan::Nothing, -1},
    };
    for (const Case& c : cases) {
        const DeletePlan plan = PlanDeleteRow(list, kHost, c.Extension, c.Grid, c.Row);
        EXPECT_EQ(plan.Do, c.Do) << c.What;
        if (c.Do != DeletePlan::Nothing) {
            EXPECT_EQ(plan.Record.SHID, c.Id) << c.What;
        }
    }

    // This computer's only registration, with viewer and editor: row 0 of the viewers
    // clears the viewer, row 0 of the editors the editor.
    Add(140, kHost, -1, ".ODT", 704, "/usr/bin/lowriter", "/usr/bin/abiword");
    // With no every-computer row to fall back on, row 0 plans an update that clears only its own
    // field.
    DeletePlan plan = PlanDeleteRow(list, kHost, ".ODT", ViewersGrid, 0);
    EXPECT_EQ(plan.Do, DeletePlan::Update);
    EXPECT_EQ(plan.Record.SHCOMMAND.str(), "");
    EXPECT_EQ(plan.Record.SHEDEDITOR.str(), "/usr/bin/abiword");
    plan = PlanDeleteRow(list, kHost, ".ODT", EditorsGrid, 0);
    EXPECT_EQ(plan.Do, DeletePlan::Update);
    EXPECT_EQ(plan.Record.SHCOMMAND.str(), "/usr/bin/lowriter");
    EXPECT_EQ(plan.Record.SHEDEDITOR.str(), "");
}

TEST_F(SettingsRules, DocumentTypesAddedAndRemoved)
{
    // Removal needs an id of 100 or more and this computer's machine, which is compared ignoring
    // case.
    EXPECT_TRUE(MayRemoveDocumentType(*list.FindById(120), kHost.toLower()));
    EXPECT_FALSE(MayRemoveDocumentType(*list.FindById(1), kHost));   // below 100
    EXPECT_FALSE(MayRemoveDocumentType(*list.FindById(130), kHost)); // every computer's
    EXPECT_FALSE(MayRemoveDocumentType(*list.FindById(120), "OTHER-PC"));
    // The extras go first in grid order (viewers 122, 121, then editor 124), the default goes
    // last, and OTHER-PC's 123 is not included.
    EXPECT_EQ(DocumentTypeRemovalOrder(list, kHost, *list.FindById(120)),
              (std::vector<int>{122, 121, 124, 120}));

    // Without a program, the new type gets kind -1 and a single space as command and editor. With
    // a program, it gets kind 704 and the program as command.
    SavePlan plan = PlanNewDocumentType(list, kHost, ".xyz", "");
    ASSERT_EQ(plan.Do, SavePlan::Insert);
    EXPECT_EQ(plan.Record.SHKIND, -1);
    EXPECT_EQ(plan.Record.SHCOMMAND.str(), " ");
    EXPECT_EQ(plan.Record.SHEDEDITOR.str(), " ");
    EXPECT_EQ(plan.Record.SHMACHINE.str(), kHost);
    plan = PlanNewDocumentType(list, kHost, ".xyz", "/usr/bin/gedit");
    EXPECT_EQ(plan.Record.SHKIND, 704);
    EXPECT_EQ(plan.Record.SHCOMMAND.str(), "/usr/bin/gedit");
    // An already registered type, in either case of the extension, or an empty host plans nothing.
    EXPECT_EQ(PlanNewDocumentType(list, kHost, ".rtf", "").Do, SavePlan::Nothing);
    EXPECT_EQ(PlanNewDocumentType(list, kHost, ".pdf", "").Do, SavePlan::Nothing);
    EXPECT_EQ(PlanNewDocumentType(list, "", ".xyz", "").Do, SavePlan::Nothing);
}

} // namespace
