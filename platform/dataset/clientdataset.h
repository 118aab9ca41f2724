#pragma once

#include "platform/dataset/table.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace vardomel {

class FilterExpression;

// A named cursor over a Table: the in-memory client data set the archive operations work
// with. Several data sets can share one table ("FOLDERS", "FOLDERS1", "FOLDERS2" are three
// cursors over the rows of FOLDERS.xml): they see the same rows, and a change through one
// is seen by all at once.
//
// A data set may
//  - order its rows by an integer column (SetIndexFieldName), ties in table order;
//  - follow a master data set (SetMasterLink): it then shows only the rows whose link
//    column equals the master's column on the master's current row;
//  - carry a filter (SetFilter + SetFiltered): it then shows only the rows that pass.
// These narrow what this cursor steps through and locates; they never hide rows from the
// table, from other cursors or from a save.
class ClientDataSet
{
public:
    ClientDataSet(QString name, Table* table);
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const QString& Name() const;
    Table* GetTable() const;

    // ---- open / close ----
    void Open();  // active, on the first row
    void Close(); // inactive; rows stay in the table
    bool Active() const;

    // ---- settings ----
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    void SetIndexFieldName(const QString& column); // empty: table order
    // Follow master: show rows where this set's detailColumn == master's masterColumn.
    void SetMasterLink(ClientDataSet* master, const QString& masterColumn,
                       const QString& detailColumn);
    // Parses the filter text; on a syntax error or unknown column returns false, keeps the
    // previous filter and sets *error to a text that quotes the filter.
    bool SetFilter(const QString& text, QString* error = nullptr);
    QString Filter() const;
    void SetFiltered(bool on);
    bool Filtered() const;

    // ---- navigation ----
    void First();
    void Next();
    void Last();
    bool Eof() const; // past the last row (also true when there are no rows)
    bool Bof() const;
    int RecordCount() const; // rows this cursor shows
    int CurrentSlot() const; // slot of the current row, -1 at Eof

    // Locate the first row (in this cursor's order and within what it shows) whose columns
    // equal the values. columns: one name or several joined by ";". Uses a hash index on
    // the first integer column when the table has one. Makes the row current and returns
    // true, else returns false and keeps the current row.
    bool Locate(const QString& columns, const std::vector<QVariant>& values);
    bool Locate(const QString& column, qint32 value);

    // ---- reading the current row (throws DataSetError at Eof, when closed or for an
    // unknown column) ----
    bool IsNull(const QString& column) const;
    qint32 AsInteger(const QString& column) const;
    double AsFloat(const QString& column) const;
    TDateTime AsDateTime(const QString& column) const;
    QString AsText(const QString& column) const;
    bool AsBoolean(const QString& column) const;

    // ---- writing ----
    // Edit puts the current row in edit mode; Append adds a new empty row at the end of the
    // table and makes it current in edit mode. Set... change the row being edited; Post ends
    // edit mode; Cancel drops the changes (and the appended row). Writes outside edit mode,
    // or through a read-only set, throw DataSetError.
    void Edit();
    void Append();
    void Post();
    void Cancel();
    bool Editing() const;
    void SetNull(const QString& column);
    void SetInteger(const QString& column, qint32 value);
    void SetFloat(const QString& column, double value);
    void SetDateTime(const QString& column, TDateTime value);
    void SetText(const QString& column, const QString& value);
    void SetBoolean(const QString& column, bool value);
    // Deletes the current row; the next row becomes current.
    void Delete();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vardomel
