#pragma once

#include "client/shell/uWindowFactories.h"
#include "data/uRecordLists.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTreeWidget;
class TLvwSubs;
class TfrmArchParameters;

// "Copy/move": the client's clipboard. Lists what the main window's Copy or Cut put into the
// session cache's ClipboardList and pastes it into the current folder or document: copies,
// or moves when the move flag is set (Cut). One window for the whole program, on top.
class TfrmShowClip : public QDialog, public ClipboardWindow
{
    Q_OBJECT

public:
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 363;
    // CopyFolder's answer when it refuses without a message.
    static constexpr int kRefused = -9;
    // Folders numbered up to this (system folders, libraries, the service plans) take no copy.
    static constexpr int kLastUncopyableTarget = 98;

    TfrmShowClip(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmShowClip() override;

    // ClipboardWindow
    QWidget& Form() override { return *this; }
    void ClearClipboard() override;
    void ShowClipboard() override;
    void SetMoveFlag(bool move) override { moveFlag_ = move; }
    bool PasteClipboard() override;

    bool MoveFlag() const { return moveFlag_; }
    void MoveFolders(int targetFolderId);
    int CopyFolder();
    void PasteDocumentList();
    void PasteAttributeList(int clipboardKind);

    QLabel* lbElename = nullptr;
    QTreeWidget* lvwEssence = nullptr;

protected:
    // The list follows ClipboardList whenever the window shows, so a clipboard emptied with
    // the session's caches (logon, log-off) shows empty.
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();
    // Runs one archive call with the busy flag set.
    int Busy(const std::function<int()>& call);
    void HideWhenVisible();
    int ActingEmployee() const;
    // Pastes each clipboard entry of the kind on its own with paste (given the entry's id);
    // true when every one was pasted.
    bool PasteEachEntry(RecordKind kind, int targetFolderId, const std::function<int(int)>& paste);

    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    bool moveFlag_ = false;
};

// The factory of the program's one clipboard window.
std::function<ClipboardWindow*()> ClipboardWindowFactory(TfrmShowClip* window);
