#include "Editor/TemplatesBar.h"

#include "Editor/LayoutEditorState.h"
#include "Editor/TemplateButton.h"
#include "Localization/L10n.h"
#include "Models/LayoutTemplates.h"

#include <QHBoxLayout>
#include <QScrollBar>

TemplatesBar::TemplatesBar(LayoutEditorState &state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("templatesBar"));
    setAccessibleName(L10n::text("Templates"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar shows the page's background, not a viewport of its own.
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    const QList<LayoutTemplates::Starter> starters = LayoutTemplates::starters();
    for (qsizetype i = 0; i < starters.size(); ++i) {
        auto *button = new TemplateButton(starters[i].name, starters[i].zones, content);
        row->addWidget(button);
        m_buttons.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            const auto idx = m_state.currentIndex();
            const QList<LayoutTemplates::Starter> fresh = LayoutTemplates::starters();
            if (idx && i < fresh.size())
                m_state.applyTemplate(*idx, fresh[i].zones);
        });
    }
    row->addStretch(1);
    setWidget(content);
}

QSize TemplatesBar::sizeHint() const
{
    return QSize(widget()->sizeHint().width(), widget()->sizeHint().height());
}

QSize TemplatesBar::minimumSizeHint() const
{
    return QSize(0, widget()->sizeHint().height());
}
