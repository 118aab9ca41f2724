#include "data/uArchiveErrors.h"

#include "platform/core/messageseam.h"

#include <array>

namespace {

// Codes 27042, 27043, 27115 and 27116 are in use but have no text: they show the fallback.
constexpr std::array<ArchiveErrorEntry, 85> kArchiveErrors{{
    {27001, "Other DB error"},
    {27002, "Not enough athority"},
    {27003, "There are dependent objects"},
    {27004, "Missing record"},
    {27005, "Thereis no master record"},
    {27006, "Name duplication"},
    {27007, "BLOB reding error: BLOB_TOBUFFER"},
    {27008, "User has no BLOB "},
    {27009, "Lbrary folder can not have documents"},
    {27010, "Quantity of libraries is too much"},
    {27011, "Name is not unique"},
    {27012, "User creation error"},
    {27013, "System user can not be changed"},
    {27014, "User has no rights to work with archive"},
    {27015, "User removing error"},
    {27016, "Quantity of parameters is too much"},
    {27017, "System object can not be changed."},
    {27018, "System object can not be deleted."},
    {27019, "Manager can not be relocated"},
    {27020, "Manager can not be dismissed"},
    {27021, "User can manage not more then 1 department"},
    {27022, "Group(cabinet/drawer) Manager can not be dismissed."},
    {27023, "BLOB writing error in BUFFER_TOBLOB"},
    {27024, "Archive is empty"},
    {27025, "Archive integrity problem"},
    {27026, "Resource duplication: NEW_SHOWTYPE"},
    {27027, "Resource duplication: NEW_SHOWTYPE"},
    {27029, "BLOB reading error in Paste_DOCMNT"},
    {27030, "Thumb reading error in Paste_DOCMNT"},
    {27031, "Record duplication"},
    {27032, "Folder contain project items, and can not be deleted"},
    {27034, "This user already has active DB connetion."},
    {27035, "This Client already has active DB connetion."},
    {27036, "There exists child user group"},
    {27037, "Server error: UPD_STAMP"},
    {27038, "Duplicated USERNAME: function NEW_DOMAIN"},
    {27039, "Total quantity of domane exceeded 99: function NEW_DOMAIN"},
    {27040, "Unable to create Domain/Manager: function NEW_DOMAIN"},
    {27041, "Unable to create BLOB buffer: function NEW_DOMAIN"},
    {27044, "There are registered users: function CSC_USERSINDEPT"},
    {27045, "Wrong parameter(s)"},
    {27046, "The destination folder is a subfolder of the source."},
    {27101, "DB is buisy"},
    {27102, "Select file"},
    {27103, "Dpen file for reading error"},
    {27104, "Open BLOB for update error"},
    {27105, "Uploading BLOB error"},
    {27106, "Dpen file for writting error"},
    {27107, "Open BLOB for reading error"},
    {27108, "BLOB downloading error"},
    {27109, "Reading/creating HD folder error"},
    {27110, "Client error: NEW/INS/UPD/DEL_FOLDERs"},
    {27111, "Client error: CREATE_USER"},
    {27112, "Client error: NEW/INS/UPD_ARCHPARAMETERS"},
    {27113, "Client error: NEW/INS/UPD/STEP_STAMPATTRS"},
    {27114, "Client error: NEW/INS/UPD/STEP_ATTRIBUTES"},
    {27117, "Client error: CHNG_OWNER"},
    {27118, "Client error: NEW/INS/UPD/DEL_DEPARTMENT"},
    {27119, "Client error: NEW/INS/UPD/DEL_EMPLOYEE"},
    {27120, "Client error: NEW/INS/UPD/DEL_DOCMNT"},
    {27121, "Client error: GET_FOLDERS"},
    {27122, "Client error: GET_ATTRS"},
    {27123, "Client error: GET_STAMPS"},
    {27124, "Client error: GET_DOCUMS"},
    {27125, "Client error: GET_SESSIONS"},
    {27126, "Client error: BLOB_TOBUFFER"},
    {27127, "Client error: BUFFER_TOBLOB"},
    {27128, "Client error: NEW/INS/UPD_SHOWTYPE"},
    {27129, "Client error: NEW/INS/UPD_OWNER"},
    {27130, "Client error: GET_TEAMS"},
    {27131, "Client error: GET_TEMPLATES"},
    {27132, "Client error: GET_TEMPLDOCS"},
    {27133, "Client error: Paste_TEMPLATE"},
    {27134, "Client error: RELOC/COPY_ATTRIBUTES"},
    {27135, "Client error: DEL/NEW/INS/UPD_OWNERSHIPS"},
    {27136, "Client error: GETDEPTMENTS"},
    {27137, "Client error: GETEMPLOYEES"},
    {27138, "Client error: GET_PROJECTS"},
    {27139, "Client error: DEL/NEW/INS/UPD_PROJECT"},
    {27140, "Client error: OrSession.LogOn"},
    {27141, "Client error: OrSession.LogOn(except)"},
    {27142, "Client error: CLNT_LOGIN"},
    {27143, "Client error: UPD_STAMP"},
    {27145, "Client error: function NEW_DOMAIN"},
    {27146, "Not connected"},
}};

// The text after the first "=" of the first line whose key equals key; empty when none.
QString TextForKey(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator < 0)
            continue;
        if (QStringView(line).left(separator) == key)
            return line.mid(separator + 1);
    }
    return {};
}

} // namespace

std::span<const ArchiveErrorEntry> ArchiveErrorEntries()
{
    return kArchiveErrors;
}

QStringList ArchiveErrorTextLines()
{
    QStringList lines;
    lines.reserve(qsizetype(kArchiveErrors.size()));
    for (const ArchiveErrorEntry& entry : kArchiveErrors)
        lines.append(QString::number(entry.code) + QLatin1Char('=') +
                     QString::fromLatin1(entry.text));
    return lines;
}

QString ArchiveErrorText(const QStringList& lines, int resultCode)
{
    if (resultCode == -ArchiveErrorNotConnected)
        return QStringLiteral("Not connected");
    // Negated in 64 bits so that the most negative int cannot overflow.
    const QString key = QString::number(-qint64(resultCode));
    const QString text = TextForKey(lines, key);
    if (text.isEmpty())
        return QStringLiteral("Error in ARCH_ERRORSTR #: ") + QString::number(resultCode);
    return text;
}

int ShowArchiveError(const QStringList& lines, int resultCode)
{
    return vardomel::MessageBoxSeam::Show(ArchiveErrorText(lines, resultCode),
                                          vardomel::MessageBoxSeam::Error,
                                          vardomel::MessageBoxSeam::Abort);
}
