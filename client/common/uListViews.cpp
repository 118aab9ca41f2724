/*
 * Translates the visible texts of each window and ties TLvwSubs to the language lookup.
 * Constructing TLvwSubs installs its lookup as the text translator and TranslateForm as the form
 * translator; destroying it installs empty ones. TranslateForm measures the window's fixed sizes,
 * runs a fresh FormTranslator over every descendant, then grows fixed sizes, names controls for
 * screen readers and refreshes mnemonics. FormTranslator sends each control by type to one
 * routine, which writes a text back only when the lookup changed it; controls marked plain and
 * Qt's qt_ children are skipped.
 */
#include "client/common/uListViews.h"

#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QDockWidget>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>

// ======================== Interface translation ========================

namespace {

using TextTranslation = std::function<QString(const QString&)>;

// Walks one window's controls and replaces each caption and hint by its translation.
class FormTranslator
{
public:
    explicit FormTranslator(TextTranslation translate) : Translate(std::move(translate)) {}

    void Run(QWidget& form)
    {
        // findChildren is recursive, so nested controls, actions and menus are all visited in one
        // pass; the form's own title is not among them.
        const QList<QObject*> controls = form.findChildren<QObject*>();
        for (QObject* control : controls) {
            if (!IsQtInternal(*control) && !TLvwSubs::IsPlain(*control))
                TranslateControl(*control);
        }
    }

private:
    static bool IsQtInternal(const QObject& control)
    {
        // These are skipped whatever their type, before any caption is read.
        return control.objectName().startsWith(QLatin1String("qt_"));
    }

    // Sets a text only when the translation differs, so that controls with pictures or
    // no text keep what they show.
    void Apply(const QString& text, const std::function<void(const QString&)>& setter) const
    {
        const QString translated = Translate(text);
        if (translated != text)
            setter(translated);
    }

    // A caption is looked up as it was written, never with the letter underlined in it.
    static QString Original(const QObject& control, const QString& shown)
    {
        return vardomel::Mnemonics::OriginalCaption(control, shown);
    }

    void TranslateHint(QWidget& widget) const
    {
        Apply(widget.toolTip(), [&](const QString& t) { widget.setToolTip(t); });
    }

    // Order matters: QHeaderView is itself a QAbstractItemView, so it is caught first and skipped,
    // leaving headers to their view's model. Only an exact QFrame has its hint translated; QFrame
    // subclasses not matched above, such as text edits, are left alone.
    void TranslateControl(QObject& control)
    {
        if (auto* action = qobject_cast<QAction*>(&control))
            return TranslateAction(*action);
        if (auto* menu = qobject_cast<QMenu*>(&control))
            return TranslateMenu(*menu);
        if (auto* label = qobject_cast<QLabel*>(&control))
            return TranslateLabel(*label);
        if (auto* button = qobject_cast<QAbstractButton*>(&control))
            return TranslateButton(*button);
        if (auto* group = qobject_cast<QGroupBox*>(&control))
            return TranslateGroupBox(*group);
        if (auto* tabs = qobject_cast<QTabWidget*>(&control))
            return TranslateTabWidget(*tabs);
        if (auto* tabBar = qobject_cast<QTabBar*>(&control))
            return TranslateLooseTabBar(*tabBar);
        if (auto* dock = qobject_cast<QDockWidget*>(&control))
            return TranslateDock(*dock);
        if (qobject_cast<QHeaderView*>(&control))
            return;
        if (auto* view = qobject_cast<QAbstractItemView*>(&control))
            return TranslateColumnHeaders(*view);
        if (control.metaObject() == &QFrame::staticMetaObject)
            return TranslateHint(static_cast<QFrame&>(control));
    }

    // An action shown in any plain menu or menu bar is left untranslated, even if it also appears
    // elsewhere.
    static bool BelongsToPlainMenu(const QAction& action)
    {
        const QList<QObject*> owners = action.associatedObjects();
        return std::any_of(owners.begin(), owners.end(), [](const QObject* owner) {
            return (qobject_cast<const QMenu*>(owner) || qobject_cast<const QMenuBar*>(owner)) &&
                   TLvwSubs::IsPlain(*owner);
        });
    }

    void TranslateAction(QAction& action) const
    {
        // A sub-menu's action carries the menu's title, which its menu translates.
        if (action.menu() || action.isSeparator() || BelongsToPlainMenu(action))
            return;
        // The hint is examined and read before the caption changes, because a derived hint would
        // follow the new caption.
        const bool explicitHint = HasExplicitHint(action);
        const QString hint = action.toolTip();
        Apply(Original(action, action.text()), [&](const QString& t) { action.setText(t); });
        if (explicitHint)
            Apply(hint, [&](const QString& t) { action.setToolTip(t); });
    }

    // An action without a hint of its own shows its caption as hint; translating that again
    // would look the translation up.
    static bool HasExplicitHint(QAction& action)
    {
        // Works by clearing the hint: QAction then falls back to one made from its caption, so an
        // unchanged hint was derived. Example: caption "Save" with hint "Save" counts as derived;
        // hint "Save the archive" is restored and counts as explicit.
        const QString hint = action.toolTip();
        action.setToolTip(QString());
        const bool derived = action.toolTip() == hint;
        if (!derived)
            action.setToolTip(hint);
        return !derived;
    }

    void TranslateMenu(QMenu& menu) const
    {
        Apply(Original(*menu.menuAction(), menu.title()),
              [&](const QString& t) { menu.setTitle(t); });
        TranslateHint(menu);
    }

    void TranslateLabel(QLabel& label) const
    {
        Apply(Original(label, label.text()), [&](const QString& t) { label.setText(t); });
        TranslateHint(label);
    }

    void TranslateButton(QAbstractButton& button) const
    {
        // Tool-bar buttons show their action, which is translated on its own.
        if (auto* tool = qobject_cast<QToolButton*>(&button); tool && tool->defaultAction())
            return;
        Apply(Original(button, button.text()), [&](const QString& t) { button.setText(t); });
        TranslateHint(button);
    }

    void TranslateGroupBox(QGroupBox& group) const
    {
        Apply(group.title(), [&](const QString& t) { group.setTitle(t); });
        TranslateHint(group);
    }

    void TranslateTabWidget(QTabWidget& tabs) const
    {
        // setTabText and setTabToolTip reach the widget's own tab bar, which TranslateLooseTabBar
        // then skips.
        for (int i = 0; i < tabs.count(); ++i) {
            Apply(tabs.tabText(i), [&](const QString& t) { tabs.setTabText(i, t); });
            Apply(tabs.tabToolTip(i), [&](const QString& t) { tabs.setTabToolTip(i, t); });
        }
        TranslateHint(tabs);
    }

    void TranslateLooseTabBar(QTabBar& tabBar) const
    {
        if (qobject_cast<QTabWidget*>(tabBar.parent()))
            return; // its tab widget translates the pages
        for (int i = 0; i < tabBar.count(); ++i) {
            Apply(tabBar.tabText(i), [&](const QString& t) { tabBar.setTabText(i, t); });
            Apply(tabBar.tabToolTip(i), [&](const QString& t) { tabBar.setTabToolTip(i, t); });
        }
        TranslateHint(tabBar);
    }

    void TranslateDock(QDockWidget& dock) const
    {
        Apply(dock.windowTitle(), [&](const QString& t) { dock.setWindowTitle(t); });
        TranslateHint(dock);
    }

    // Only headers set as texts are translated. A model's default headers are numbers: an
    // integer, or for a tree widget the column's number as a text.
    static bool IsDefaultHeader(const QVariant& header, int column)
    {
        // Example: column 0 with header "1" is default, an integer header is default, and "Name"
        // is translated.
        return header.typeId() != QMetaType::QString ||
               header.toString() == QString::number(column + 1);
    }

    void TranslateColumnHeaders(QAbstractItemView& view)
    {
        QAbstractItemModel* model = view.model();
        // Several views can share one model; the set translates its headers once per run, since a
        // second pass would look up already translated text.
        if (!model || TranslatedModels.contains(model))
            return;
        TranslatedModels.insert(model);
        for (int column = 0; column < model->columnCount(); ++column) {
            const QVariant header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
            if (IsDefaultHeader(header, column))
                continue;
            Apply(header.toString(), [&](const QString& t) {
                model->setHeaderData(column, Qt::Horizontal, t, Qt::DisplayRole);
            });
        }
    }

    TextTranslation Translate;
    // Lives for one FormTranslator, which TranslateForm makes fresh for each window.
    QSet<const QAbstractItemModel*> TranslatedModels;
};

} // namespace

// Both installed lambdas capture this, and QtTexts is pointed at the language code for
// Context.LanguageIndex.
TLvwSubs::TLvwSubs(TLangConsts& langConsts, TranslationContext context)
    : LangConsts(langConsts), Context(context)
{
    InstallTranslator([this](const QString& text) { return Translate(text); });
    vardomel::InstallFormTranslator([this](QWidget& form) { TranslateForm(form); });
    QtTexts.Follow(TLangConsts::LanguageCodes().value(Context.LanguageIndex));
}

// Empty functions replace the two lambdas that capture this.
TLvwSubs::~TLvwSubs()
{
    InstallTranslator({});
    vardomel::InstallFormTranslator({});
}

void TLvwSubs::MarkPlain(QObject& control)
{
    control.setProperty(PlainControlProperty, true);
}

bool TLvwSubs::IsPlain(const QObject& control)
{
    // An object never marked has no such property, and the empty QVariant converts to false.
    return control.property(PlainControlProperty).toBool();
}

QString TLvwSubs::Translate(const QString& text) const
{
    return LangConsts.LookupText(Context, text);
}

// The :: prefix calls the global function of this name instead of this method.
void TLvwSubs::BuildReverseDictionary() const
{
    ::BuildReverseDictionary(Context);
}

void TLvwSubs::FollowLanguage()
{
    BuildReverseDictionary();
    QtTexts.Follow(TLangConsts::LanguageCodes().value(Context.LanguageIndex));
}

void TLvwSubs::TranslateForm(QWidget& form) const
{
    // Needs are taken before any text changes so GrowFixedSizesToNeeds can compare against them
    // afterwards.
    const vardomel::FixedSizeNeeds neededBefore = vardomel::NeedsOf(form);
    FormTranslator([this](const QString& text) { return Translate(text); }).Run(form);
    vardomel::GrowFixedSizesToNeeds(form, neededBefore);
    // Screen-reader names and mnemonics come after translation, so they are built from the new
    // texts.
    vardomel::NameControlsForScreenReaders(form);
    vardomel::Mnemonics::RefreshWindow(form);
}

// ====================== End of interface translation ======================
