#include "admin/ufrmARCHIVE.h"

#include "client/common/program.h"
#include "client/common/uMainWindows.h"
#include "data/uLocData.h"
#include "platform/core/programfolder.h"
#include "platform/ui/screenseam.h"

#include <QShowEvent>

namespace vardomel::admin {

TfrmARCHIVE::TfrmARCHIVE(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmARCHIVE"));
    FormCreate();
}

void TfrmARCHIVE::FormCreate()
{
    // Later: TLangConsts, TLvwSubs, menu, tool bar and status bar.
    resize(ClientSize);
    CentreOnScreen();
}

void TfrmARCHIVE::CentreOnScreen()
{
    const QSize screen = ScreenSeam::ScreenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TfrmARCHIVE::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_ || event->spontaneous())
        return;
    shownOnce_ = true;
    FormShow();
}

void TfrmARCHIVE::FormShow()
{
    const ProgramObjects& program = Program();
    const QString caption =
        program.frmLocData ? program.frmLocData->DomainManagerCaption : QString();
    setWindowTitle(MainWindowCaption(caption, HostNameSeam::HostName()));
    if (program.SplashForm)
        program.SplashForm->close();
}

} // namespace vardomel::admin
