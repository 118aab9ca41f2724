#include "platform/ui/widgetmessagebox.h"

#include "platform/core/messageseam.h"
#include "platform/ui/applicationtitle.h"
#include "platform/ui/windowfocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShowEvent>

#include <cstdio>
#include <map>
#include <memory>

namespace vardomel {
namespace {

namespace Seam = MessageBoxSeam;

const std::map<int, QMessageBox::StandardButton>& ButtonMap()
{
    static const std::map<int, QMessageBox::StandardButton> map = {
        {Seam::Yes, QMessageBox::Yes},     {Seam::No, QMessageBox::No},
        {Seam::Ok, QMessageBox::Ok},       {Seam::Cancel, QMessageBox::Cancel},
        {Seam::Abort, QMessageBox::Abort},
    };
    return map;
}

int AnswerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Seam::AnswerYes;
    case QMessageBox::No:
        return Seam::AnswerNo;
    case QMessageBox::Ok:
        return Seam::AnswerOk;
    case QMessageBox::Cancel:
        return Seam::AnswerCancel;
    case QMessageBox::Abort:
        return Seam::AnswerAbort;
    default:
        return -1;
    }
}

QMessageBox::Icon IconOf(int dialogType)
{
    switch (dialogType) {
    case Seam::Error:
        return QMessageBox::Critical;
    case Seam::Information:
        return QMessageBox::Information;
    case Seam::Confirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::Warning;
    }
}

QString TypeName(int dialogType)
{
    switch (dialogType) {
    case Seam::Error:
        return QStringLiteral("Error");
    case Seam::Information:
        return QStringLiteral("Information");
    case Seam::Confirmation:
        return QStringLiteral("Confirmation");
    default:
        return QStringLiteral("Warning");
    }
}

// A message box that remembers whether it was closed without a button, so that closing it
// can never count as the automatic escape button (which Qt may pick to be Yes).
class SeamMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    bool ClosedWithoutButton() const { return closedWithoutButton_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        closedWithoutButton_ = true;
        event->accept();
        reject();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            closedWithoutButton_ = true;
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    // The box comes up in front and takes the keys, also when it was raised while another
    // window of the program had them.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        raise();
        activateWindow();
    }

private:
    bool closedWithoutButton_ = false;
};

QWidget* DialogParent()
{
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return StayOnTopWindow();
}

// A box has a title and a close button, nothing to minimise or maximise; it always stays on
// top: a window that stays on top, of this program or of another one (the administration
// program's domains window beside a client that refuses to start), would hide it otherwise.
void PlaceInFront(QMessageBox& box)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
}

// The standard buttons take their captions from Qt's catalogue of the language shown.
std::unique_ptr<SeamMessageBox> MakeSeamBox(const QString& text, int dialogType, int buttons)
{
    auto box = std::make_unique<SeamMessageBox>(IconOf(dialogType), ApplicationTitle(), text,
                                                QMessageBox::NoButton, DialogParent());
    box->setObjectName(QStringLiteral("msgWarning"));
    PlaceInFront(*box);
    for (const auto& [seamButton, standardButton] : ButtonMap()) {
        if (buttons & seamButton)
            box->addButton(standardButton);
    }
    if (box->buttons().isEmpty())
        box->addButton(QMessageBox::Ok);
    if (const auto chosen = ButtonMap().find(Seam::DefaultButtonOf(buttons));
        chosen != ButtonMap().end() && (buttons & chosen->first))
        box->setDefaultButton(chosen->second);
    return box;
}

int ShowWidgetBox(const QString& text, int dialogType, int buttons)
{
    const OpenerFocus returnTo;
    const std::unique_ptr<SeamMessageBox> box = MakeSeamBox(text, dialogType, buttons);
    box->exec();
    if (box->ClosedWithoutButton() || !box->clickedButton())
        return ClosedMessageBoxAnswer(buttons);
    return AnswerOf(box->standardButton(box->clickedButton()));
}

int PrintInsteadOfBox(const QString& text, int dialogType, int buttons)
{
    const QByteArray line =
        QStringLiteral("%1: %2: %3\n")
            .arg(QCoreApplication::applicationName(), TypeName(dialogType), text)
            .toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return ClosedMessageBoxAnswer(buttons);
}

void ShowNoticeBox(const QString& text)
{
    if (NonInteractiveMode()) {
        PrintInsteadOfBox(text, Seam::Information, Seam::Ok);
        return;
    }
    const OpenerFocus returnTo;
    SeamMessageBox box(QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok,
                       DialogParent());
    box.setObjectName(QStringLiteral("msgNotice"));
    PlaceInFront(box);
    box.exec();
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, int dialogType, int buttons)
{
    return MakeSeamBox(text, dialogType, buttons);
}

int ClosedMessageBoxAnswer(int buttons)
{
    if (buttons & Seam::Cancel)
        return Seam::AnswerCancel;
    if (buttons & Seam::Abort)
        return Seam::AnswerAbort;
    if (buttons & Seam::No)
        return Seam::AnswerNo;
    return Seam::AnswerOk;
}

bool NonInteractiveMode()
{
    return qEnvironmentVariable("VARDOMEL_NONINTERACTIVE") == QLatin1String("1");
}

void InstallWidgetMessageBoxes()
{
    Seam::Install([](const QString& text, int dialogType, int buttons) {
        return NonInteractiveMode() ? PrintInsteadOfBox(text, dialogType, buttons)
                                    : ShowWidgetBox(text, dialogType, buttons);
    });
    Seam::InstallNotice(ShowNoticeBox);
}

} // namespace vardomel
