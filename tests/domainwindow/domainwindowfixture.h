#pragma once

#include "tests/admin/adminfixture.h"

#include "admin/ufrmDomainAdm.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// The demo archive's domain NORDA (101, its manager MANAGER, folders below 2, 3 and library
// 11), ADMIN logged on and the domains window shown and prepared, nothing selected. Boxes
// are answered with Answer; plain notices are recorded.
class DomainWindowTest : public AdminWindowTest
{
public:
    static constexpr int kNorda = 101;
    static constexpr int kMainLibrary = 11;

    void SetUp() override;
    void TearDown() override;

    // Types into the value of an editor's row and leaves the cell, as a user does.
    void Type(const char* editor, int row, const QString& text);
    void Click(const char* button);
    bool IsEnabled(const char* button) const;
    // Checks or unchecks a library of the list by its text.
    void SetLibrary(const QString& code, bool checked);
    bool LibraryChecked(const QString& code) const;
    // Selects the domain's node as a click would; false when the tree refuses it.
    bool Select(int departmentId);
    QString Value(const char* editor, int row) const;
    // The texts of the tree's nodes, depth first, indented by two blanks per level.
    QStringList TreeTexts() const;
    // Fills every editor for a new domain ACME with the login "acmeboss" and checks library.
    void TypeNewDomain();

protected:
    // One column of every row of a table file on disk whose other column holds value.
    std::vector<QString> DiskValues(const char* table, const char* column, const char* whereColumn,
                                    int value) const;
    // Every column of the first row whose id column holds id, on disk; empty if none.
    std::map<QString, QString> DiskRow(const char* table, const char* idColumn, int id) const;
    std::vector<QString> Texts(const std::vector<ShownBox>& boxes) const;

    int Answer = 3; // Abort
    QStringList Notices;
    std::unique_ptr<vardomel::admin::TfrmDomainAdm> Domains;
};
