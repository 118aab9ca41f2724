#include "platform/ui/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVariant>
#include <QWidgetAction>

#include <functional>
#include <set>

namespace vardomel::Mnemonics {
namespace {

constexpr const char* kOriginalProperty = "vardomelCaptionOriginal";
constexpr const char* kShownProperty = "vardomelCaptionShown";
constexpr const char* kAssignedProperty = "vardomelMnemonicsAssigned";

const QChar kMarker = QLatin1Char('&');

// The characters of a caption that may be underlined: those before a tab, which starts the
// name of a shortcut.
qsizetype UsableLength(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text.size() : tab;
}

bool Eligible(QChar c)
{
    return c.isLetterOrNumber();
}

bool StartsAWord(const QString& text, qsizetype i)
{
    return text.at(i).isLetter() && (i == 0 || !text.at(i - 1).isLetterOrNumber());
}

// One caption's search for a free letter; the letters taken are shared by all captions.
class LetterPicker
{
public:
    explicit LetterPicker(const std::vector<Caption>& captions)
        : captions_(captions), picks_(captions.size(), -1)
    {
    }

    std::vector<int> Run()
    {
        ForEachUnpicked([this](const Caption& caption) {
            return caption.Wanted >= 0 && caption.Wanted < UsableLength(caption.Text)
                       ? TryAt(caption.Text, caption.Wanted)
                       : -1;
        });
        ForEachUnpicked([this](const Caption& caption) { return FirstFree(caption, true, 1); });
        ForEachUnpicked([this](const Caption& caption) { return FirstFree(caption, true, -1); });
        ForEachUnpicked([this](const Caption& caption) { return FirstFree(caption, false, -1); });
        return picks_;
    }

private:
    void ForEachUnpicked(const std::function<int(const Caption&)>& pick)
    {
        for (size_t i = 0; i < captions_.size(); ++i)
            if (picks_[i] < 0)
                picks_[i] = pick(captions_[i]);
    }

    // Takes the character at index when it may be underlined and is free.
    int TryAt(const QString& text, qsizetype index)
    {
        const QChar c = text.at(index);
        if (!Eligible(c) || !taken_.insert(c.toCaseFolded().unicode()).second)
            return -1;
        return int(index);
    }

    // The first free character that starts a word (or any character), looking at no more
    // than the given number of candidates (-1: all).
    int FirstFree(const Caption& caption, bool wordStarts, int candidates)
    {
        const QString& text = caption.Text;
        for (qsizetype i = 0; i < UsableLength(text) && candidates != 0; ++i) {
            if (wordStarts ? !StartsAWord(text, i) : !Eligible(text.at(i)))
                continue;
            if (const int pick = TryAt(text, i); pick >= 0)
                return pick;
            --candidates;
        }
        return -1;
    }

    const std::vector<Caption>& captions_;
    std::vector<int> picks_;
    std::set<char16_t> taken_;
};

// One caption shown by a control, and how to show another.
struct CaptionSlot
{
    QObject* Owner;
    QString Shown;
    std::function<void(const QString&)> Show;
};

void AssignSlots(const std::vector<CaptionSlot>& slots)
{
    std::vector<QString> originals;
    std::vector<Caption> captions;
    for (const CaptionSlot& slot : slots) {
        originals.push_back(OriginalCaption(*slot.Owner, slot.Shown));
        captions.push_back(Unmarked(originals.back()));
    }
    const std::vector<int> picks = PickLetters(captions);
    for (size_t i = 0; i < slots.size(); ++i) {
        const QString marked = Marked(captions[i].Text, picks[i]);
        if (marked != slots[i].Shown)
            slots[i].Show(marked);
        slots[i].Owner->setProperty(kOriginalProperty, originals[i]);
        slots[i].Owner->setProperty(kShownProperty, marked);
    }
}

void AddActions(const QList<QAction*>& actions, std::vector<CaptionSlot>& slots)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty() ||
            qobject_cast<QWidgetAction*>(action))
            continue;
        slots.push_back(
            {action, action->text(), [action](const QString& text) { action->setText(text); }});
    }
}

bool ShowsItsCaption(const QAbstractButton& button)
{
    if (button.text().isEmpty())
        return false;
    const auto* tool = qobject_cast<const QToolButton*>(&button);
    return !tool || (!tool->defaultAction() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
}

template <typename Control> std::vector<Control*> ControlsShownIn(QWidget& window)
{
    std::vector<Control*> controls;
    for (Control* control : window.findChildren<Control*>())
        if (control->window() == &window && control->isVisibleTo(&window) &&
            !control->objectName().startsWith(QLatin1String("qt_")))
            controls.push_back(control);
    return controls;
}

} // namespace

Caption Unmarked(const QString& marked)
{
    Caption caption;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked.at(i) == kMarker && i + 1 < marked.size()) {
            ++i;
            if (marked.at(i) != kMarker && caption.Wanted < 0)
                caption.Wanted = int(caption.Text.size());
        }
        caption.Text.append(marked.at(i));
    }
    return caption;
}

QString Marked(const QString& caption, int index)
{
    QString marked;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i == index || caption.at(i) == kMarker)
            marked.append(kMarker);
        marked.append(caption.at(i));
    }
    return marked;
}

std::vector<int> PickLetters(const std::vector<Caption>& captions)
{
    return LetterPicker(captions).Run();
}

QString OriginalCaption(const QObject& owner, const QString& shown)
{
    const QVariant original = owner.property(kOriginalProperty);
    if (original.isValid() && owner.property(kShownProperty).toString() == shown)
        return original.toString();
    return shown;
}

void AssignMenu(QMenu& menu)
{
    std::vector<CaptionSlot> slots;
    AddActions(menu.actions(), slots);
    AssignSlots(slots);
}

void AssignWindow(QWidget& window)
{
    std::vector<CaptionSlot> slots;
    for (QMenuBar* bar : ControlsShownIn<QMenuBar>(window))
        AddActions(bar->actions(), slots);
    for (QAbstractButton* button : ControlsShownIn<QAbstractButton>(window))
        if (ShowsItsCaption(*button))
            slots.push_back(
                {button, button->text(), [button](const QString& text) { button->setText(text); }});
    for (QLabel* label : ControlsShownIn<QLabel>(window))
        if (label->buddy() && !label->text().isEmpty())
            slots.push_back(
                {label, label->text(), [label](const QString& text) { label->setText(text); }});
    AssignSlots(slots);
    window.setProperty(kAssignedProperty, true);
}

void RefreshWindow(QWidget& window)
{
    if (window.property(kAssignedProperty).toBool())
        AssignWindow(window);
}

} // namespace vardomel::Mnemonics
