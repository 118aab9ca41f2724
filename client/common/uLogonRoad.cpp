/*
 * Runs the main window's log-on, log-off and password-change commands against the session cache
 * and the package facade, and answers each with an Outcome whose StatusMaker rebuilds the status
 * bar's texts on demand. Every command does nothing while the cache is Busy. Connect runs the
 * logon dialog, refuses the administrator categories through Disconnect, and loads the root
 * folders on success. Disconnect decides between a completed and a cancelled log-off by checking
 * whether the cache is still connected afterwards. The constructor may install the log-off's
 * opened-documents question in the package, and the destructor removes only what it installed.
 */
#include "client/common/uLogonRoad.h"

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "client/dialogs/uDlgChngPass.h"
#include "client/dialogs/uDlgLogon.h"
#include "client/dialogs/uFrmDocsOpend.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/datetime.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"

namespace {

constexpr int kCategoryGroup = 13;
constexpr int kFirstCategory = 1300;
constexpr int kLoggedOnUserTextLength = 38;

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

} // namespace

LogonRoad::LogonRoad(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                     const TLvwSubs& lvwSubs, QWidget* owner)
    : cache_(cache), dbpack_(cache.Dbpack()), package_(package), aboutBox_(aboutBox),
      lvwSubs_(lvwSubs), owner_(owner)
{
    if (!package_.RunOpenedDocumentsDialog) {
        package_.RunOpenedDocumentsDialog = [this] {
            return TfrmDocsOpend::Run(cache_, lvwSubs_, owner_.data());
        };
        // Remembered so the destructor clears the hook only when this object set it, leaving a
        // facade's own handler in place.
        installedDocumentsDialog_ = true;
    }
}

LogonRoad::~LogonRoad()
{
    if (installedDocumentsDialog_)
        package_.RunOpenedDocumentsDialog = nullptr;
}

bool LogonRoad::IsAdministratorCategory(int category)
{
    // Compared against the raw EMPMGR value, not the offset index that CategoryText looks up.
    return category == 1304 || category == 1305 || category == 1307 || category == 1308;
}

QString LogonRoad::AdministratorNotice()
{
    return Tr("This program is not for the User with administraion privileges .");
}

// ---- status texts ----

StatusTexts LogonRoad::NotConnectedStatus()
{
    return {Tr("Not connected"), QString(), QString()};
}

StatusTexts LogonRoad::ConnectingStatus()
{
    return {Tr("Connecting..."), Tr("Please, wait..."), QString()};
}

StatusTexts LogonRoad::DisconnectedStatus()
{
    return {Tr("No connection"), Tr("Idle"), QString()};
}

QString LogonRoad::CategoryText() const
{
    // EMPMGR counts from kFirstCategory, so an EMPMGR of 1302 looks up the value 2 in parameter
    // group 13.
    return Tr("Category: ") +
           ArchParameterNameByValue(cache_.ParameterCache, kCategoryGroup,
                                    cache_.CurrentEmployee.EMPMGR - kFirstCategory);
}

QString LogonRoad::OpenLogonText(double when) const
{
    return QStringLiteral("... as: ") + dbpack_.UserName + QStringLiteral("/..@") +
           dbpack_.DatabaseName + QStringLiteral(" on ") + DateTimeText(when);
}

StatusTexts LogonRoad::LoggedOnStatus() const
{
    const QString user = QStringLiteral("User: ") + cache_.CurrentEmployee.EMPSHRTNAME.str();
    // The cut counts the six-character "User: " prefix, so at most 32 characters of the short name
    // remain.
    return {user.left(kLoggedOnUserTextLength), OpenLogonText(cache_.LogonTime), CategoryText()};
}

StatusTexts LogonRoad::ReturnedStatus(double when) const
{
    return {Tr("User: ") + cache_.CurrentEmployee.EMPSHRTNAME.str(), OpenLogonText(when),
            CategoryText()};
}

// ---- the commands ----

LogonRoad::Outcome LogonRoad::Connect(const StatusDisplay& showStatus)
{
    if (cache_.Busy)
        return {};
    if (showStatus)
        showStatus(ConnectingStatus());
    {
        TdlgLogon dialog(cache_, package_, aboutBox_, owner_.data());
        dialog.ProposeLogin(refusedLogin_);
        dialog.OnRefusal([&showStatus] {
            if (showStatus)
                showStatus(DisconnectedStatus());
        });
        vardomel::ModalSeam::Run(dialog);
        // Kept for the next Connect, which proposes it again.
        refusedLogin_ = dialog.RefusedLogin();
    }
    if (!cache_.Connected())
        return {true, false, false, &DisconnectedStatus};

    if (IsAdministratorCategory(cache_.CurrentEmployee.EMPMGR)) {
        vardomel::MessageBoxSeam::ShowNotice(AdministratorNotice());
        // The returned outcome is Disconnect's, with both flags forced on so the window knows the
        // logon was refused.
        Outcome loggedOff = Disconnect();
        loggedOff.Ran = true;
        loggedOff.AdministratorRefused = true;
        return loggedOff;
    }
    cache_.LoadRootFolders();
    // The maker captures this rather than fixed texts, so the texts follow a later language
    // switch.
    return {true, true, false, [this] { return LoggedOnStatus(); }};
}

LogonRoad::Outcome LogonRoad::Disconnect()
{
    if (cache_.Busy)
        return {};
    package_.Disconnect();
    // Still connected after the package's log-off means it did not go through; the maker keeps the
    // time of that moment.
    if (cache_.Connected())
        return {true, true, false,
                [this, when = vardomel::Clock::Now()] { return ReturnedStatus(when); }};
    cache_.ClearSessionCaches();
    return {true, false, false, &DisconnectedStatus};
}

bool LogonRoad::ChangePassword()
{
    if (cache_.Busy)
        return false;
    TdlgChngPass dialog(dbpack_, aboutBox_, owner_.data());
    vardomel::ModalSeam::Run(dialog);
    return true;
}
