#pragma once

#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;

// Asks the logged-on user for their password again before a signature is given.
class TdlgEnterPas : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 260; // the caption stays readable

    explicit TdlgEnterPas(QWidget* parent = nullptr);
    ~TdlgEnterPas() override;

    QString EnteredPassword() const;

private:
    void BuildComponents();
    void FormCreate();

    QFrame* SeSkinForm1 = nullptr;
    QLineEdit* edPass = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
