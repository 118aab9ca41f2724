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
#include <map>
#include <optional>
#include <set>

namespace vardomel::Mnemonics {
namespace {

constexpr const char* kOriginalProperty = "vardomelCaptionOriginal";
constexpr const char* kShownProperty = "vardomelCaptionShown";
constexpr const char* kAssignedProperty = "vardomelMnemonicsAssigned";
constexpr const char* kPreferredProperty = "vardomelPreferredLetter";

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

// A letter a caption may be reached by, and where in the caption it stands.
struct Candidate
{
    char16_t Letter;
    int Index;
};

// The letters of one caption, best first: the letter it marks itself, the first letter of
// its first word, the first letters of its other words, then any letter or digit. Each
// letter once, where it is best.
std::vector<Candidate> CandidatesOf(const Caption& caption)
{
    const QString& text = caption.Text;
    const qsizetype usable = UsableLength(text);
    std::vector<Candidate> candidates;
    std::set<char16_t> seen;
    const auto add = [&](qsizetype i) {
        const char16_t letter = text.at(i).toCaseFolded().unicode();
        if (Eligible(text.at(i)) && seen.insert(letter).second)
            candidates.push_back({letter, int(i)});
    };
    if (caption.Wanted >= 0 && caption.Wanted < usable)
        add(caption.Wanted);
    for (qsizetype i = 0; i < usable; ++i)
        if (StartsAWord(text, i))
            add(i);
    for (qsizetype i = 0; i < usable; ++i)
        add(i);
    return candidates;
}

// Chooses the letters of all captions together. First each caption in turn takes its best
// free letter, in rounds (its own letter, the first letter of its first word, of any word,
// any letter), so that the usual letters are kept. Then a caption left without one takes a
// letter from another caption that can move to a letter of its own (a matching of captions
// to letters): every caption gets a letter when the letters go round, enabled captions
// before disabled ones.
class LetterPicker
{
public:
    explicit LetterPicker(const std::vector<Caption>& captions)
        : captions_(captions), picks_(captions.size(), -1), letters_(captions.size(), 0)
    {
        for (const Caption& caption : captions)
            candidates_.push_back(CandidatesOf(caption));
    }

    std::vector<int> Run()
    {
        TakeInRounds();
        for (bool enabled : {true, false})
            for (size_t i = 0; i < captions_.size(); ++i)
                if (picks_[i] < 0 && captions_[i].Enabled == enabled)
                    GiveALetter(i);
        return picks_;
    }

private:
    void TakeInRounds()
    {
        ForEachUnpicked([this](size_t i) {
            const Caption& caption = captions_[i];
            return caption.Wanted >= 0 && caption.Wanted < UsableLength(caption.Text) &&
                   TryTakeAt(i, caption.Wanted);
        });
        ForEachUnpicked([this](size_t i) {
            const QString& text = captions_[i].Text;
            for (qsizetype at = 0; at < UsableLength(text); ++at)
                if (StartsAWord(text, at))
                    return TryTakeAt(i, int(at));
            return false;
        });
        ForEachUnpicked([this](size_t i) {
            for (const Candidate& candidate : candidates_[i])
                if (StartsAWord(captions_[i].Text, candidate.Index) && TryTake(i, candidate))
                    return true;
            return false;
        });
        ForEachUnpicked([this](size_t i) {
            for (const Candidate& candidate : candidates_[i])
                if (TryTake(i, candidate))
                    return true;
            return false;
        });
    }

    void ForEachUnpicked(const std::function<bool(size_t)>& take)
    {
        for (size_t i = 0; i < captions_.size(); ++i)
            if (picks_[i] < 0)
                take(i);
    }

    bool TryTakeAt(size_t caption, int index)
    {
        const QChar c = captions_[caption].Text.at(index);
        return Eligible(c) && TryTake(caption, {c.toCaseFolded().unicode(), index});
    }

    bool TryTake(size_t caption, const Candidate& candidate)
    {
        if (owners_.count(candidate.Letter))
            return false;
        Assign(caption, candidate);
        return true;
    }

    void Assign(size_t caption, const Candidate& candidate)
    {
        if (picks_[caption] >= 0) {
            const auto held = owners_.find(letters_[caption]);
            if (held != owners_.end() && held->second == caption)
                owners_.erase(held);
        }
        owners_[candidate.Letter] = caption;
        picks_[caption] = candidate.Index;
        letters_[caption] = candidate.Letter;
    }

    // An enabled caption may in the end take the letter of a disabled one, which then looks
    // for another.
    void GiveALetter(size_t caption)
    {
        std::set<char16_t> visited;
        if (MoveAlong(caption, visited, false))
            return;
        if (!captions_[caption].Enabled)
            return;
        visited.clear();
        std::optional<size_t> evicted;
        if (MoveAlong(caption, visited, true, &evicted) && evicted)
            GiveALetter(*evicted);
    }

    // An augmenting path: the caption takes a free letter, or one whose holder can move on.
    bool MoveAlong(size_t caption, std::set<char16_t>& visited, bool mayEvict,
                   std::optional<size_t>* evicted = nullptr)
    {
        for (const Candidate& candidate : candidates_[caption]) {
            if (!visited.insert(candidate.Letter).second)
                continue;
            const auto held = owners_.find(candidate.Letter);
            if (held == owners_.end()) {
                Assign(caption, candidate);
                return true;
            }
            const size_t holder = held->second;
            if (MoveAlong(holder, visited, mayEvict, evicted)) {
                Assign(caption, candidate);
                return true;
            }
            if (mayEvict && !captions_[holder].Enabled) {
                picks_[holder] = -1;
                owners_.erase(held);
                *evicted = holder;
                Assign(caption, candidate);
                return true;
            }
        }
        return false;
    }

    const std::vector<Caption>& captions_;
    std::vector<std::vector<Candidate>> candidates_;
    std::vector<int> picks_;
    std::vector<char16_t> letters_;
    std::map<char16_t, size_t> owners_;
};

// One caption shown by a control, and how to show another.
struct CaptionSlot
{
    QObject* Owner;
    QString Shown;
    bool Enabled;
    std::function<void(const QString&)> Show;
};

// The caption of the slot, wanting the owner's preferred letter when it marks none itself.
Caption CaptionOf(const CaptionSlot& slot, const QString& original)
{
    Caption caption = Unmarked(original);
    caption.Enabled = slot.Enabled;
    const QString preferred = slot.Owner->property(kPreferredProperty).toString();
    if (caption.Wanted < 0 && !preferred.isEmpty())
        caption.Wanted = int(caption.Text.indexOf(preferred, 0, Qt::CaseInsensitive));
    return caption;
}

void AssignSlots(const std::vector<CaptionSlot>& slots)
{
    std::vector<QString> originals;
    std::vector<Caption> captions;
    for (const CaptionSlot& slot : slots) {
        originals.push_back(OriginalCaption(*slot.Owner, slot.Shown));
        captions.push_back(CaptionOf(slot, originals.back()));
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
        slots.push_back({action, action->text(), action->isEnabled(),
                         [action](const QString& text) { action->setText(text); }});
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

void PreferLetter(QObject& owner, QChar letter)
{
    owner.setProperty(kPreferredProperty, QString(letter));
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
            slots.push_back({button, button->text(), button->isEnabled(),
                             [button](const QString& text) { button->setText(text); }});
    for (QLabel* label : ControlsShownIn<QLabel>(window))
        if (label->buddy() && !label->text().isEmpty())
            slots.push_back({label, label->text(), label->buddy()->isEnabled(),
                             [label](const QString& text) { label->setText(text); }});
    AssignSlots(slots);
    window.setProperty(kAssignedProperty, true);
}

void RefreshWindow(QWidget& window)
{
    if (window.property(kAssignedProperty).toBool())
        AssignWindow(window);
}

} // namespace vardomel::Mnemonics
