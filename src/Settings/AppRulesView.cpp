/*
 * Lists the store's app rules as cards and adds a rule for an app chosen in a picker. Changes in
 * the store or the displays run refresh, which gives the card list one id and one name per rule.
 * The list makes and updates cards through two callbacks that look the rule up in the store by
 * row, so the ids and names must stay in store order. The picker's choice goes to the store too
 * and is not added to the list directly.
 */
#include "Settings/AppRulesView.h"

#include "Display/DisplayManager.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/AppPickerSheet.h"
#include "Settings/AppRuleRow.h"
#include "Settings/CardList.h"
#include "Settings/EmptyStateView.h"
#include "Settings/CardListModel.h"
#include "Settings/PaneCard.h"
#include "Settings/SymbolIcon.h"

#include <QPushButton>

AppRulesView::AppRulesView(
    LayoutStore &store, DisplayManager &displayManager, const WindowSystem &windows, Applications::Resolver appIds,
    QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_windows(windows)
    , m_appIds(std::move(appIds))
    , m_cards(new CardList(EmptyStateView::make(Symbol::AppBadgeCheckmark, L10n::text("No app rules yet"),
                                L10n::text("Add a rule to ignore an app on drag, or place its new windows automatically."),
                                nullptr),
          QMargins(),
          CardList::Cards{[this](int row, QWidget *parent) -> QWidget * {
                              return new AppRuleRow(
                                  m_store.appRules().at(row), m_store, m_displayManager, m_windows, parent);
                          },
              [this](QWidget *card, int row) {
                  // Cards stay, so a control keeps its focus while its change is written.
                  static_cast<AppRuleRow *>(card)->setRule(m_store.appRules().at(row));
                  return true;
              }},
          this))
    , m_add(new QPushButton(L10n::text("Add an App…"), this))
{
    PaneCard *card = PaneCard::onlyCardOf(this, Symbol::SquareGrid2x2Fill, L10n::text("App Rules"),
        L10n::text("Skip snapping for some apps, or send their new windows to a specific zone."));
    card->addRow(m_cards);

    SymbolIcon::follow(m_add, Symbol::Plus, 14, &SymbolIcon::primaryInk);
    // In a dialog, an auto-default button can be pressed by Return typed in another control; this
    // one should open the picker only when it is meant.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &AppRulesView::openPicker);
    card->addRow(PaneCard::buttonRow({m_add}));

    // Layouts, profiles, space bindings and screens decide which zones a rule's target has, so
    // they run the same refresh as a change to the rules.
    connect(&m_store, &LayoutStore::appRulesChanged, this, &AppRulesView::refresh);
    connect(&m_store, &LayoutStore::layoutsChanged, this, &AppRulesView::refresh);
    connect(&m_store, &LayoutStore::profilesChanged, this, &AppRulesView::refresh);
    connect(&m_store, &LayoutStore::activeProfileIDChanged, this, &AppRulesView::refresh);
    connect(&m_store, &LayoutStore::spaceBindingsChanged, this, &AppRulesView::refresh);
    connect(&m_store, &LayoutStore::currentSpaceOrdinalForDisplayChanged, this, &AppRulesView::refresh);
    connect(&m_displayManager, &DisplayManager::screensChanged, this, &AppRulesView::refresh);
    refresh();
}

bool AppRulesView::showsEmptyState() const
{
    return m_cards->showsEmptyState();
}

QList<AppRuleRow *> AppRulesView::rows() const
{
    QList<AppRuleRow *> rows;
    // The cast holds because the list's factory callback in the constructor makes nothing but
    // AppRuleRow cards.
    for (QWidget *card : m_cards->cards())
        rows.append(static_cast<AppRuleRow *>(card));
    return rows;
}

CardListModel *AppRulesView::model() const
{
    return m_cards->model();
}

void AppRulesView::refresh()
{
    const QList<AppRule> &rules = m_store.appRules();
    QList<QUuid> ids;
    QStringList names;
    ids.reserve(rules.size());
    names.reserve(rules.size());
    for (const AppRule &rule : rules) {
        ids.append(rule.id);
        names.append(rule.appName);
    }
    m_cards->setRecords(ids, names);
}

void AppRulesView::openPicker()
{
    // One picker at a time. m_picker is a QPointer, so it turns null once the closed sheet is
    // deleted and the button works again.
    if (m_picker)
        return;
    QSet<QString> existing;
    for (const AppRule &rule : m_store.appRules())
        existing.insert(rule.bundleID);
    m_picker = new AppPickerSheet(
        existing,
        [this](const AppPickerSheet::Choice &choice) {
            // A fresh id makes upsert add a rule instead of replacing one.
            m_store.upsert(AppRule{QUuid::createUuid(), choice.bundleID, choice.name, false, std::nullopt});
        },
        m_windows, m_appIds, this);
    // Deleting the sheet on close is what clears m_picker; a sheet that was only hidden would
    // block the next openPicker.
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, so the choice arrives later through the callback above.
    m_picker->open();
}
