#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TAboutBox;
class TDbpack;
class TLvwSubs;
class TfrmArchParameters;
class TlpkgArch;

// The three texts of the main window's status bar, panel 0 to 2.
struct StatusTexts
{
    QString Panel0;
    QString Panel1;
    QString Panel2;
    friend bool operator==(const StatusTexts&, const StatusTexts&) = default;
};

// Makes the status bar's texts in the language in use when it is called, so that a window can
// make them again after a language switch.
using StatusMaker = std::function<StatusTexts()>;

// The road behind the client main window's Log on, Log off and Change password commands.
// The window's handlers call it and show what it answers: the status texts, and whether a
// user is logged on (Log on / Log off enabling, pnlAll visible). The window keeps its own
// part: after a logon it shows the folder tree and refreshes the commands; after a log-off
// (also the one that refuses an administrator) it empties the tree and the four lists; after
// a cancelled log-off it shows CurrentFolder and CurrentDocument.
class LogonRoad
{
public:
    struct Outcome
    {
        bool Ran = false;                  // false: busy, nothing happened and nothing to show
        bool Connected = false;            // a user is logged on afterwards
        bool AdministratorRefused = false; // the user logged on was logged off again
        StatusMaker Status;                // what the status bar shows now; empty when !Ran
    };
    using StatusDisplay = std::function<void(const StatusTexts&)>;

    // Installs the opened-documents window as the log-off's question unless the facade has
    // one already; the destructor removes what it installed. owner owns the dialogs.
    LogonRoad(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
              const TLvwSubs& lvwSubs, QWidget* owner);
    ~LogonRoad();
    LogonRoad(const LogonRoad&) = delete;
    LogonRoad& operator=(const LogonRoad&) = delete;

    // Categories that use the administration program and are refused by the client.
    static bool IsAdministratorCategory(int category);
    static QString AdministratorNotice();

    // ---- status texts ----
    static StatusTexts NotConnectedStatus(); // started, nobody has logged on yet
    static StatusTexts ConnectingStatus();   // while the logon dialog is open
    static StatusTexts DisconnectedStatus(); // logon failed or log-off done
    // Logged on: the user's short name (at most 38 characters in all), the open logon with
    // LogonTime, the category's name.
    StatusTexts LoggedOnStatus() const;
    // Log-off cancelled at that time: as logged on, with the full short name.
    StatusTexts ReturnedStatus(double when) const;

    // Log on: shows ConnectingStatus through showStatus, runs the logon dialog and, when a
    // user is logged on, loads the root folders. An administrator category gets the plain
    // notice and is logged off at once (the outcome is then that of Disconnect).
    Outcome Connect(const StatusDisplay& showStatus = {});
    // Log off through the package facade (which asks through the opened-documents window);
    // after a completed log-off the session caches are emptied.
    Outcome Disconnect();
    // Runs the password change dialog; its result is not used. False while busy.
    bool ChangePassword();

private:
    QString CategoryText() const;
    QString OpenLogonText(double when) const;

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TlpkgArch& package_;
    TAboutBox& aboutBox_;
    const TLvwSubs& lvwSubs_;
    QPointer<QWidget> owner_;
    // The login of the last refused attempt, proposed by the next logon dialog.
    QString refusedLogin_;
    bool installedDocumentsDialog_ = false;
};
