#pragma once

#include "data/uDmFiles.h"
#include "platform/dataset/table.h"

#include <QString>

#include <functional>

// The table files of an archive home as they are on disk now, read afresh: what an operation
// has really saved, not what the program holds in memory.
class DiskTables
{
public:
    explicit DiskTables(const QString& home) : files_(home)
    {
        QString error;
        loaded_ = files_.DataModuleCreate(&error);
    }

    bool Loaded() const { return loaded_; }

    // The live slot of the row with that id, -1 when none.
    int Slot(int position, const char* idColumn, int id)
    {
        const vardomel::Table& table = files_.TableOf(position);
        const int field = table.RequireField(QString::fromLatin1(idColumn));
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1)) {
            if (table.AsInteger(slot, field) == id)
                return slot;
        }
        return -1;
    }

    int Integer(int position, const char* idColumn, int id, const char* column)
    {
        return Read<int>(position, idColumn, id, column, &vardomel::Table::AsInteger, -1);
    }
    double Float(int position, const char* idColumn, int id, const char* column)
    {
        return Read<double>(position, idColumn, id, column, &vardomel::Table::AsFloat, -1.0);
    }
    vardomel::TDateTime When(int position, const char* idColumn, int id, const char* column)
    {
        return Read<double>(position, idColumn, id, column, &vardomel::Table::AsDateTime, -1.0);
    }
    QString Text(int position, const char* idColumn, int id, const char* column)
    {
        return Read<QString>(position, idColumn, id, column, &vardomel::Table::AsText, QString());
    }

    // The number of live rows whose integer column holds the value.
    int CountWhere(int position, const char* column, int value)
    {
        const vardomel::Table& table = files_.TableOf(position);
        const int field = table.RequireField(QString::fromLatin1(column));
        int count = 0;
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1))
            count += table.AsInteger(slot, field) == value ? 1 : 0;
        return count;
    }

private:
    template <typename Value, typename Getter>
    Value Read(int position, const char* idColumn, int id, const char* column, Getter getter,
               Value missing)
    {
        const int slot = Slot(position, idColumn, id);
        if (slot < 0)
            return missing;
        const vardomel::Table& table = files_.TableOf(position);
        return (table.*getter)(slot, table.RequireField(QString::fromLatin1(column)));
    }

    TdmFiles files_;
    bool loaded_ = false;
};
