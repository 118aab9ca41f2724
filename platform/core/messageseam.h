#pragma once

#include <QString>

#include <functional>

namespace vardomel {

// The shared message box as the data layer and the windows see it. Windows install a
// real box at start-up; tests install an answering function. With nothing installed a
// question is answered as if the box were closed: never Yes.
namespace MessageBoxSeam {

enum DialogType { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
enum Button { Yes = 1, No = 2, Ok = 4, Cancel = 8, Abort = 16 };
enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerYes = 6, AnswerNo = 7 };

// Added to a set of buttons, names its default button (the one Return presses):
// Yes | No | DefaultButton(No). Without it the box chooses as it always has.
constexpr int DefaultButton(Button button)
{
    return button << 8;
}
// The Button named by DefaultButton in a set of buttons; 0 when none is named.
constexpr int DefaultButtonOf(int buttons)
{
    return (buttons >> 8) & 0xFF;
}

using Handler = std::function<int(const QString& text, int dialogType, int buttons)>;

// Shows text with the given type and buttons (a set of Button values, perhaps with a
// DefaultButton); returns the Answer.
int Show(const QString& text, int dialogType, int buttons);
void Install(Handler handler);

// The platform's plain notice (not the shared box): text and an OK button.
using NoticeHandler = std::function<void(const QString& text)>;
void ShowNotice(const QString& text);
void InstallNotice(NoticeHandler handler);

} // namespace MessageBoxSeam
} // namespace vardomel
