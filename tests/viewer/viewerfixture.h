#pragma once

#include "../savedoc/transferfixture.h"
#include "client/dialogs/uFrmBrlndVewer.h"

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}

// The demo archive, logged on as the domain manager, with the Projects and Contracts/2024
// folders read into the session cache and the built-in viewer over it. The cache's
// registrations are replaced by the test's own.
class ViewerTest : public TransferFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    TSHOWTYPE& Register(int id, const QString& extension, int kind, const QString& command = {},
                        const QString& editor = {}, int clientId = -1, const QString& machine = {});
    // The cached current document with that code (Read me, Office photo, Supply contract).
    TDOCUMENT* Document(const QString& code);
    // Makes it the session's current document, as selecting it in the list does.
    void Select(const TDOCUMENT& document);
    // A program in a folder whose name has a blank; it writes the number of its arguments
    // and each argument, one a line, to ArgumentsFile().
    QString RecordingProgram();
    QString ArgumentsFile() const;
    // The recording program's lines once it has run; empty when it did not within seconds.
    QStringList RecordedArguments() const;
    QString WorkFolder() const;

    std::unique_ptr<TfrmBrlndVewer> viewer;
    int projectsId = -1;
    int contractsId = -1;
};
