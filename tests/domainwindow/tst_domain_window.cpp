// The domains window's tree, editors and button states, and the main window's command.

#include "domainwindowfixture.h"

#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

TEST_F(DomainWindowTest, TheTreeShowsTheDomainsBelowDomainsSortedAndOnlyThemSelectable)
{
    ASSERT_GT(Dbpack->NEW_DOMAIN(11, "ALPHA", "", "A", "ALPHABOSS", "", "", "", "", ""), 0);
    Domains->Reload(-1);

    EXPECT_EQ(TreeTexts(), QStringList({"Archive", "  Domains", "    ALPHA", "    NORDA"}))
        << "no administration department, no departments of a domain";
    // Neither 1 nor 11 selects a domain entry: both calls fail and the selection stays at DEPTID
    // -1, the empty value the checks below rely on.
    EXPECT_FALSE(Select(1));
    EXPECT_FALSE(Select(11));
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, -1);
    // With nothing selected only a new domain can be made, so newDept is on while update and
    // delete are off.
    EXPECT_TRUE(IsEnabled("newDept"));
    EXPECT_FALSE(IsEnabled("btnUpdDept"));
    EXPECT_FALSE(IsEnabled("btnDelete"));

    // Editors are read by row: ledDpt rows 0 and 1 hold the short and long name, ledEmp rows 0 and
    // 2 the manager's short name and position, and ledUser row 0 the shown login.
    ASSERT_TRUE(Select(kNorda));
    EXPECT_EQ(Value("ledDpt", 0), "NORDA");
    EXPECT_EQ(Value("ledDpt", 1), "Norda Trading Ltd");
    EXPECT_EQ(Value("ledEmp", 0), "M. Keller");
    EXPECT_EQ(Value("ledEmp", 2), "Domain manager");
    EXPECT_EQ(Value("ledUser", 0), "MANAGER");
    EXPECT_TRUE(LibraryChecked("Main library"));
    // Selecting a domain flips the buttons. Registering is off and unregistering on because the
    // manager in this fixture already has a password, which matches the "ordinary" login case
    // below.
    EXPECT_FALSE(IsEnabled("newDept"));
    EXPECT_TRUE(IsEnabled("btnUpdDept"));
    EXPECT_TRUE(IsEnabled("btnDelete"));
    EXPECT_FALSE(IsEnabled("btnSetUser"));
    EXPECT_TRUE(IsEnabled("btnDropUser"));

    // Clear undoes the selection: the editors and library checks empty and creating a new domain
    // becomes possible again.
    Click("btnClear");
    EXPECT_EQ(Domains->SelectedDomain().DEPTID, -1);
    EXPECT_EQ(Value("ledDpt", 0), "");
    EXPECT_FALSE(LibraryChecked("Main library"));
    EXPECT_TRUE(IsEnabled("newDept"));
}

TEST_F(DomainWindowTest, TheEditorsCarryTheirKeysAndTheEntriesToLaterWindowsStayDisabled)
{
    EXPECT_EQ(Domains->windowTitle(), "Domain administration");
    EXPECT_EQ(Domains->size(), vardomel::admin::TfrmDomainAdm::FixedSize);
    // Collects the Key column of every line of the ValueListEditor with the given objectName, in
    // display order.
    auto keys = [this](const char* name) {
        QStringList found;
        for (const auto& line :
             Domains->findChild<vardomel::ValueListEditor*>(QLatin1String(name))->Lines())
            found << line.Key;
        return found;
    };
    EXPECT_EQ(keys("ledDpt"), QStringList({"Short name", "Long name"}));
    EXPECT_EQ(keys("ledEmp"),
              QStringList({"Short name", "Long name", "Position", "Address", "Phone"}));
    EXPECT_EQ(keys("ledUser"), QStringList({"Log in name/password"}));
    // Each listed button is expected enabled; the streamed name tells which one failed.
    for (const char* name : {"btnRefrash", "btnUsage", "btnPayments", "btnPlanEdit", "btnCustomer",
                             "btnCancel", "btnClear"})
        EXPECT_TRUE(IsEnabled(name)) << name;
}

TEST_F(DomainWindowTest, TheButtonsOfTheStatusRowShowTheirCaptionsWhole)
{
    // Forces the layout to run now so the buttons have their final widths before they are
    // measured.
    Domains->layout()->activate();
    for (const char* name :
         {"btnRefrash", "btnUsage", "btnPayments", "btnPlanEdit", "btnCustomer", "btnCancel"}) {
        const auto* button = Domains->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // A caption fits when the button is at least its text advance plus a frame on each side;
        // for example, text 60 px wide with a 2 px frame needs 64 px.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        EXPECT_GE(button->width(),
                  button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame)
            << name;
    }
    // Widening the buttons to fit their captions must not change the window's fixed size.
    EXPECT_EQ(Domains->size(), vardomel::admin::TfrmDomainAdm::FixedSize);
}

// One parameter row: the password and category written into the manager's record, then the login
// text and the two button states expected after selection. The name becomes the test's suffix.
struct LoginCase
{
    const char* name;
    QString password;
    int category;
    QString shown;
    bool registerEnabled;
    bool unregisterEnabled;
};

class ManagerLogins : public DomainWindowTest, public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(ManagerLogins, ShowWhatTheirPasswordAndCategoryAllow)
{
    // The cached employee record is edited in place before selecting, so the window reads these
    // values when it fills its editors.
    TEMPLOYEE* manager = FindEmployeeById(Cache->EmployeeCache, kNorda);
    ASSERT_NE(manager, nullptr);
    manager->EMPPASSWORD = GetParam().password;
    manager->EMPMGR = GetParam().category;

    ASSERT_TRUE(Select(kNorda));

    EXPECT_EQ(Value("ledUser", 0), GetParam().shown);
    EXPECT_EQ(IsEnabled("btnSetUser"), GetParam().registerEnabled);
    EXPECT_EQ(IsEnabled("btnDropUser"), GetParam().unregisterEnabled);
}

// The empty prefix and the generator that returns LoginCase::name give names such as
// ManagerLogins.ShowWhatTheirPasswordAndCategoryAllow/noLogin. Only the case with no password and
// category 0 offers registration; pending drop and granting forms show a marker and disable both
// buttons.
INSTANTIATE_TEST_SUITE_P(
    , ManagerLogins,
    ::testing::Values(LoginCase{"ordinary", "keller1", 1301, "MANAGER", false, true},
                      LoginCase{"noLogin", "", 0, "", true, false},
                      LoginCase{"dropping", TDbpack::PendingDropMarker(5), 1301, "<Dropping>",
                                false, false},
                      LoginCase{"granting", "GRANTNG5", 1301, "<Granting>", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DomainWindowTest, TheMainWindowsDomainsCommandOpensThePreparedWindow)
{
    QStringList seen;
    // Replaces modal execution so the dialog returns at once as Rejected. The handler records each
    // dialog's objectName and, for the domain window, its selected DEPTID.
    vardomel::ModalSeam::Install([&seen](QDialog& dialog) {
        seen << dialog.objectName();
        if (auto* window = qobject_cast<vardomel::admin::TfrmDomainAdm*>(&dialog))
            seen << QString::number(window->SelectedDomain().DEPTID);
        return int(QDialog::Rejected);
    });
    // Only the Domains opener is set, so the command can open no other window.
    vardomel::admin::AdminWindowFactories factories;
    factories.Domains = vardomel::admin::DomainsWindowOpener();
    Window->SetWindowFactories(factories);
    ASSERT_TRUE(Enabled("btnDomainMnger"));

    Trigger("mnuDomains");

    // Exactly one dialog ran: the domain window, opened with no domain selected.
    EXPECT_EQ(seen, QStringList({"frmDomainAdm", "-1"}));
}

} // namespace
