#include "Settings/AppRulesView.h"

#include "Display/DisplayManager.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/AppPickerSheet.h"
#include "Settings/AppRuleRow.h"
#include "Settings/CardList.h"
#include "Settings/EmptyStateView.h"
#include "Settings/RetireWidget.h"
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
          QMargins(), this))
    , m_add(new QPushButton(L10n::text("Add an App…"), this))
{
    PaneCard *card = PaneCard::onlyCardOf(this, Symbol::SquareGrid2x2Fill, L10n::text("App Rules"),
        L10n::text("Skip snapping for some apps, or send their new windows to a specific zone."));
    card->addRow(m_cards);

    SymbolIcon::follow(m_add, Symbol::Plus, 14, &SymbolIcon::primaryInk);
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &AppRulesView::openPicker);
    card->addRow(PaneCard::buttonRow({m_add}));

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

void AppRulesView::refresh()
{
    const QList<AppRule> &rules = m_store.appRules();
    bool sameRules = rules.size() == m_rows.size();
    for (qsizetype i = 0; sameRules && i < rules.size(); ++i)
        sameRules = m_rows.at(i)->rule().id == rules.at(i).id;
    if (sameRules) {
        // Cards stay, so a control keeps its focus while its change is written.
        for (qsizetype i = 0; i < rules.size(); ++i)
            m_rows.at(i)->setRule(rules.at(i));
    } else {
        // The signal that got here may come from a control of one of these cards.
        for (AppRuleRow *row : std::as_const(m_rows)) {
            retireWidget(row);
        }
        m_rows.clear();
        for (const AppRule &rule : rules) {
            auto *row = new AppRuleRow(rule, m_store, m_displayManager, m_windows, m_cards->list());
            m_cards->insertCard(int(m_rows.size()), row, rule.id);
            m_rows.append(row);
        }
    }
    m_cards->showCards(!rules.isEmpty());
}

void AppRulesView::openPicker()
{
    if (m_picker)
        return;
    QSet<QString> existing;
    for (const AppRule &rule : m_store.appRules())
        existing.insert(rule.bundleID);
    m_picker = new AppPickerSheet(
        existing,
        [this](const AppPickerSheet::Choice &choice) {
            m_store.upsert(AppRule{QUuid::createUuid(), choice.bundleID, choice.name, false, std::nullopt});
        },
        m_windows, m_appIds, this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->open();
}
