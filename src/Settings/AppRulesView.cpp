#include "Settings/AppRulesView.h"

#include "Display/DisplayManager.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"
#include "Settings/AppPickerSheet.h"
#include "Settings/AppRuleRow.h"
#include "Settings/DSLabel.h"
#include "Settings/EmptyStateView.h"
#include "Settings/RetireWidget.h"
#include "Settings/DesignSystem.h"
#include "Settings/SymbolView.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

AppRulesView::AppRulesView(LayoutStore &store, DisplayManager &displayManager, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_content(new QStackedWidget(this))
    , m_emptyState(EmptyStateView::make(Symbol::AppBadgeCheckmark, L10n::text("No app rules yet"),
          L10n::text("Add a rule to ignore an app on drag, or place its new windows automatically."), m_content))
    , m_scroll(new QScrollArea(m_content))
    , m_cards(nullptr)
    , m_add(new QPushButton(L10n::text("Add an App…"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new DSLabel(L10n::text("Skip snapping for some apps, or send their new windows to a specific zone."),
        DS::callout(), DSLabel::Tone::Secondary, this);
    header->setWrapping(true);
    column->addWidget(header);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_cards = new QVBoxLayout(list);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    m_cards->addStretch(1);
    m_scroll->setWidget(list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->addWidget(m_emptyState);
    m_content->addWidget(m_scroll);
    column->addWidget(m_content, 1);

    m_add->setIcon(QIcon(Symbols::pixmap(Symbol::Plus, DS::primary(palette()), 14, devicePixelRatioF())));
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &AppRulesView::openPicker);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_add);
    footer->addStretch(1);
    column->addLayout(footer);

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
    return m_content->currentWidget() == m_emptyState;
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
        QWidget *list = m_scroll->widget();
        for (const AppRule &rule : rules) {
            auto *row = new AppRuleRow(rule, m_store, m_displayManager, list);
            m_cards->insertWidget(int(m_rows.size()), row);
            m_rows.append(row);
        }
    }
    m_content->setCurrentWidget(rules.isEmpty() ? m_emptyState : static_cast<QWidget *>(m_scroll));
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
        this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->open();
}
