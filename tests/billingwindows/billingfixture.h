#pragma once

#include "tests/admin/adminfixture.h"

#include "data/uArchParameters.h"
#include "platform/core/messageseam.h"
#include "platform/dataset/table.h"
#include "platform/ui/modalseam.h"

#include <QDialog>

#include <map>

// The demo archive with ADMIN logged on: boxes are recorded and answered OK, and windows run
// modally (the transfer dialogs) really run.
class BillingWindowTest : public AdminWindowTest
{
protected:
    void LogOnAsAdmin()
    {
        LogOn("ADMIN", "admin");
        ASSERT_TRUE(Cache->Connected());
        vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return 1;
        });
        vardomel::ModalSeam::Install([](QDialog& dialog) { return dialog.exec(); });
    }

    // A DOCUMENTS row in the table file on disk, column by column; empty when there is none.
    std::map<QString, QString> StoredDocument(int documentId) const
    {
        vardomel::Table table;
        QString error;
        EXPECT_TRUE(table.LoadFromFile(Dir.filePath("DBfiles/DOCUMENTS.xml"), &error));
        std::map<QString, QString> row;
        const int slot = table.FindFirst(table.RequireField(u"DOCID"), documentId);
        for (int field = 0; slot >= 0 && field < table.Fields().size(); ++field)
            row[table.Fields()[field].name] = table.AsText(slot, field);
        return row;
    }
};
