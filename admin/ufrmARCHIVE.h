#pragma once

#include <QMainWindow>

namespace vardomel::admin {

// The administration program's main window: menu, tool bar and status bar around an empty
// area; all work happens in the windows it opens.
class TfrmARCHIVE : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize ClientSize{602, 344};

    explicit TfrmARCHIVE(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void CentreOnScreen();

    bool shownOnce_ = false;
};

} // namespace vardomel::admin
