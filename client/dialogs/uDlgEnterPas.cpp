/*
 * Builds a password prompt with one line edit over a bar holding OK and Cancel. OK, Cancel or
 * Return in the edit end the dialog with accept or reject, and the caller then reads the text
 * through EnteredPassword. Construction builds the widgets first and only then clears and
 * translates them.
 */
#include "client/dialogs/uDlgEnterPas.h"

#include "data/uTranslate.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/namedwidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgEnterPas::TdlgEnterPas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEnterPas"));
    setWindowTitle(Translate(QStringLiteral("Enter Password")));
    // Customising with only the title and close hints gives the frame a caption and a close button
    // and no other window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMinimumWidth(kMinimumWidth);
    // FormCreate clears edPass and translates the built texts, so it must run after
    // BuildComponents.
    BuildComponents();
    FormCreate();
}

TdlgEnterPas::~TdlgEnterPas() = default;

void TdlgEnterPas::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);
    auto* layout = new QVBoxLayout(SeSkinForm1);
    edPass = vardomel::NamedEdit("edPass", true, SeSkinForm1);
    vardomel::NameForScreenReaders(*edPass, "Password");
    layout->addWidget(edPass);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    SeSkinStatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(SeSkinStatusBar1);
    buttons->setContentsMargins(2, 2, 2, 2);
    OKBtn = vardomel::NamedButton("OKBtn", "OK", SeSkinStatusBar1);
    CancelBtn = vardomel::NamedButton("CancelBtn", "Cancel", SeSkinStatusBar1);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addWidget(SeSkinStatusBar1);

    // Return in the password field answers OK, as the dialog's default button would.
    connect(edPass, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgEnterPas::FormCreate()
{
    edPass->clear();
    vardomel::TranslateWindow(*this);
}

QString TdlgEnterPas::EnteredPassword() const
{
    // The text exactly as typed, untrimmed; it can be read after exec returns because the dialog
    // object still exists.
    return edPass->text();
}
