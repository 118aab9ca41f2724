#include "platform/core/messageseam.h"

namespace vardomel::MessageBoxSeam {
namespace {

Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

NoticeHandler& CurrentNoticeHandler()
{
    static NoticeHandler handler;
    return handler;
}

// What closing the box without pressing a button gives for a set of buttons.
int ClosedAnswer(int buttons)
{
    if (buttons & Cancel)
        return AnswerCancel;
    if (buttons & Abort)
        return AnswerAbort;
    if (buttons & No)
        return AnswerNo;
    return AnswerOk;
}

} // namespace

int Show(const QString& text, int dialogType, int buttons)
{
    const Handler& handler = CurrentHandler();
    return handler ? handler(text, dialogType, buttons) : ClosedAnswer(buttons);
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

void ShowNotice(const QString& text)
{
    if (const NoticeHandler& handler = CurrentNoticeHandler())
        handler(text);
}

void InstallNotice(NoticeHandler handler)
{
    CurrentNoticeHandler() = std::move(handler);
}

} // namespace vardomel::MessageBoxSeam
