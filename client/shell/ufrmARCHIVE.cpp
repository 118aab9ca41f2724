#include "client/shell/ufrmARCHIVE.h"

#include "client/shell/program.h"
#include "data/uLocData.h"
#include "platform/core/programfolder.h"
#include "platform/ui/screenseam.h"

#include <QShowEvent>

#include <cmath>

QString MainWindowCaption(const QString& productCaption, const QString& hostName)
{
    return productCaption + QStringLiteral(" / PC: ") + hostName;
}

QRect MainWindowBounds(QSize screenSize)
{
    constexpr double share = 0.85;
    const int width = static_cast<int>(std::lround(share * screenSize.width()));
    const int height = static_cast<int>(std::lround(share * screenSize.height()));
    return QRect(10, 10, width, height);
}

TfrmARCHIVE::TfrmARCHIVE(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmARCHIVE"));
    setMinimumWidth(MinimumWidth);
    FormCreate();
}

void TfrmARCHIVE::FormCreate()
{
    // Later: TLangConsts, TLvwSubs, command slots, status panels.
    const QRect bounds = MainWindowBounds(vardomel::ScreenSeam::ScreenSize());
    move(bounds.topLeft());
    resize(bounds.size());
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
    const vardomel::ProgramObjects& program = vardomel::Program();
    const QString productCaption =
        program.frmLocData ? program.frmLocData->ProductCaption : QString();
    setWindowTitle(MainWindowCaption(productCaption, vardomel::HostNameSeam::HostName()));
    if (program.SplashForm)
        program.SplashForm->close();
}
