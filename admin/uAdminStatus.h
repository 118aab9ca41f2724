#pragma once

// What the administration program's main window shows in its status bar, and whom it
// admits, as plain functions.

#include "client/common/uLogonRoad.h"
#include "platform/core/datetime.h"

#include <QString>

class TfrmArchParameters;

namespace vardomel::admin {

// The two administrator categories are the only ones that keep a session here.
bool IsAuthorisedCategory(int category);
QString NotAuthorisedMessage();

// What the status bar tells about the logged-on user.
struct LogonDetails
{
    QString ShortName;    // EMPSHRTNAME
    QString UserName;     // as typed at the logon
    QString DatabaseName; // as chosen at the logon
    QString CategoryName; // the name of the user's category (parameter group 13)
    TDateTime LogonTime = 0;
};
LogonDetails LogonDetailsOf(const TfrmArchParameters& cache);

StatusTexts NotConnectedStatus(); // started, nobody has logged on yet
StatusTexts LoggedOffStatus();    // logon failed or log-off done
// Logged on: "User: " and the short name, at most 38 characters in all; the logon with
// LogonTime; the category.
StatusTexts LoggedOnStatus(const LogonDetails& details);
// Log-off cancelled: the full short name, and the time of now in place of LogonTime.
StatusTexts ReturnedStatus(const LogonDetails& details, TDateTime now);

} // namespace vardomel::admin
