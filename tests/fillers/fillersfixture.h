#pragma once

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "data/uLangConsts.h"
#include "platform/ui/twopicturetree.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const NodeLook& look, std::ostream* out)
{
    *out << "{\"" << look.Text.toStdString() << "\", state " << look.StateIndex << ", image "
         << look.ImageIndex << '}';
}

inline void PrintTo(const RowLook& row, std::ostream* out)
{
    *out << "{\"" << row.Caption.toStdString() << "\" [";
    for (const QString& cell : row.Cells)
        *out << '"' << cell.toStdString() << "\" ";
    *out << "] state " << row.StateIndex << ", image " << row.ImageIndex << '}';
}

// A session cache of small, hand-made lists.
class CacheFixture : public ::testing::Test
{
protected:
    TFolderList folders;
    TDocumentList documents;
    TDocumentList templateDocuments;
    TDocumentList systemDocuments;
    TAttributeList attributes;
    TStampList stamps;
    TOwnerList owners;
    TOwnershipList ownerships;
    TTeamList teams;
    TEmployeeList employees;
    TDeptmentList departments;
    TArchParameterList parameters;
    TShowTypeList showTypes;
    TFOLDER currentFolder;
    TDOCUMENT currentDocument;
    TEMPLOYEE currentEmployee;

    FillSources Sources() const
    {
        return {folders,        documents,  templateDocuments, systemDocuments, attributes,
                stamps,         owners,     ownerships,        teams,           employees,
                departments,    parameters, showTypes,         currentFolder,   currentDocument,
                currentEmployee};
    }

    TFOLDER& AddFolder(int id, int parent, int order, const char* code, int lifeState = 1503,
                       int successor = 0)
    {
        auto folder = std::make_unique<TFOLDER>();
        folder->FOLDID = id;
        folder->FOLDMASTERID = parent;
        folder->FOLDLOCORDER = order;
        folder->FOLDCODE = code;
        folder->FOLDLIFESTTUS = lifeState;
        folder->FOLDSUCSORID = successor;
        folders.push_back(std::move(folder));
        return *folders.back();
    }

    TDOCUMENT& AddDocument(TDocumentList& list, int id, int folder, int order, const char* code,
                           int lifeState = 1503)
    {
        auto document = std::make_unique<TDOCUMENT>();
        document->DOCID = id;
        document->DOCFOLDID = folder;
        document->DOCLOCORDER = order;
        document->DOCCODELOCAL = code;
        document->DOCLIFESTUS = lifeState;
        list.push_back(std::move(document));
        return *list.back();
    }
    TDOCUMENT& AddDocument(int id, int folder, int order, const char* code, int lifeState = 1503)
    {
        return AddDocument(documents, id, folder, order, code, lifeState);
    }

    TOWNERS& AddOwner(int id, int folder, int drawerPicture)
    {
        auto owner = std::make_unique<TOWNERS>();
        owner->WRID = id;
        owner->WRMASTER = folder;
        owner->WRGDA = drawerPicture;
        owners.push_back(std::move(owner));
        return *owners.back();
    }

    TEMPLOYEE& AddEmployee(int id, const char* shortName, const char* login, int department,
                           int category)
    {
        auto employee = std::make_unique<TEMPLOYEE>();
        employee->EMPID = id;
        employee->EMPSHRTNAME = shortName;
        employee->EMPUSERNAME = login;
        employee->EMPDEPTID = department;
        employee->EMPMGR = category;
        employees.push_back(std::move(employee));
        return *employees.back();
    }

    TDEPTMENT& AddDepartment(int id, int parent, const char* shortName)
    {
        auto department = std::make_unique<TDEPTMENT>();
        department->DEPTID = id;
        department->DEPTPARNTID = parent;
        department->DEPTSHRT = shortName;
        departments.push_back(std::move(department));
        return *departments.back();
    }

    TARCHPARAMETERS& AddParameter(int id, int group, int value, const char* name, int icon = -1)
    {
        auto parameter = std::make_unique<TARCHPARAMETERS>();
        parameter->PARAID = id;
        parameter->PARAGROUP = group;
        parameter->PARAVALUE = value;
        parameter->PARANAME = name;
        parameter->PARAICON = icon;
        parameters.push_back(std::move(parameter));
        return *parameters.back();
    }

    TATTRIBUTES& AddAttribute(int id, int owner, int ownerKind, int page, int order, int kind,
                              const char* prefix)
    {
        auto attribute = std::make_unique<TATTRIBUTES>();
        attribute->ATRID = id;
        attribute->ATRMASTERID = owner;
        attribute->ATRMASTESSNS = ownerKind;
        attribute->ATRGRPPAGE = page;
        attribute->ATRPAGEORDR = order;
        attribute->ATRKIND = kind;
        attribute->ATRPREFKS = prefix;
        attributes.push_back(std::move(attribute));
        return *attributes.back();
    }

    TSTAMPATTRS& AddStamp(int id, int owner, int ownerKind, int order, int label)
    {
        auto stamp = std::make_unique<TSTAMPATTRS>();
        stamp->STATTRID = id;
        stamp->STMASTERID = owner;
        stamp->STMASTESSNS = ownerKind;
        stamp->STPAGEORDR = order;
        stamp->STLABELID = label;
        stamps.push_back(std::move(stamp));
        return *stamps.back();
    }
};

// The fixture with the program's list filler and a view to fill.
class ViewFixture : public CacheFixture
{
protected:
    TLangList languageList;
    QStringList reverseDictionary;
    qint32 languageIndex = 0;
    TLangConsts langConsts;
    TLvwSubs lvwSubs{langConsts, {languageList, reverseDictionary, languageIndex}};
    vardomel::TwoPictureTree tree;

    static RecordRef RecordOf(const QTreeWidgetItem* item)
    {
        const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(item);
        return {static_cast<RecordKind>(key.Kind), key.Id};
    }

    // The texts of the nodes, depth first, each indented by two blanks per level.
    QStringList Outline() const
    {
        QStringList lines;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            AddOutline(tree.topLevelItem(i), 0, lines);
        return lines;
    }

    QStringList HeaderCaptions(const QTreeWidget& view) const
    {
        QStringList captions;
        for (int i = 0; i < view.columnCount(); ++i)
            captions << view.headerItem()->text(i);
        return captions;
    }

    static QStringList RowTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->columnCount(); ++i)
            texts << item->text(i);
        return texts;
    }

private:
    static void AddOutline(const QTreeWidgetItem* item, int depth, QStringList& lines)
    {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            AddOutline(item->child(i), depth + 1, lines);
    }
};
