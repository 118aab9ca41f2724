#pragma once

#include "platform/ui/imagelist.h"

#include <QObject>

// The shared image lists. Never shown: other windows take their pictures from these lists
// by index, so the number of pictures in each list and their size are fixed.
class TfrmPics : public QObject
{
    Q_OBJECT
public:
    explicit TfrmPics(QObject* parent = nullptr);

    vardomel::ImageList Imlitems;  // 16 x 16, 230: folder tree and document lists
    vardomel::ImageList imlUsers;  // 16 x 16, 15: state images of documents; user lists
    vardomel::ImageList imlTools;  // 20 x 20, 50
    vardomel::ImageList ImlStte;   // 16 x 16, 16: state images of the folder trees
    vardomel::ImageList imlFold;   // 16 x 16, 76
    vardomel::ImageList ImlStte1;  // 16 x 16, 16: bookmark menu
    vardomel::ImageList imlTmpl;   // 16 x 16, 16: templates and batch import
    vardomel::ImageList imlTool20; // 20 x 20, 46: menu bar of the main window

    // Every list, in the order above.
    QList<const vardomel::ImageList*> AllLists() const;
};
