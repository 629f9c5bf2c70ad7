/*
 * Shows a searchable list of running applications and hands the chosen one to a callback. Each
 * show that the program asks for reads the applications into m_apps; each change of the search
 * text filters that list again and recreates the rows, without another reading. The rows
 * themselves hold the selection, as their checked state, and the Add button is enabled only while
 * one is checked. Add and a double click both end in pick(), which calls the callback and then
 * accepts the dialog.
 */
#include "Settings/AppPickerSheet.h"

#include "Apps/AppIdentity.h"
#include "Editor/ProminentButton.h"
#include "Localization/L10n.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QCollator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int sheetWidth = 460;
constexpr int sheetHeight = 480;
constexpr int appIconSize = 24;

// One application of the list: icon, name, id and, when it already has a rule, "Added". The
// whole row is the button: a click selects it, a double click adds it at once.
class AppRow : public QAbstractButton
{
public:
    // The accessible name and description are more than help for screen readers: addSelected()
    // reads the chosen name and id back from them, so they must stay exactly the choice's own
    // texts.
    AppRow(const AppPickerSheet::Choice &choice, bool added, QWidget *parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(choice.name);
        setAccessibleDescription(choice.bundleID);
        // A disabled row takes no clicks and no focus, so an application that already has a rule
        // can never become the selected one.
        setEnabled(!added);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        QPixmap picture = AppIdentity::icon(choice.bundleID).pixmap(appIconSize, appIconSize);
        // Without an icon theme that has even the generic application icon, a drawn window.
        if (picture.isNull())
            picture = Symbols::pixmap(Symbol::MacWindow, DS::secondary(palette()), appIconSize, devicePixelRatioF());
        icon->setPixmap(picture);
        icon->setFixedSize(appIconSize, appIconSize);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new DSLabel(choice.name, DS::body(), DSLabel::Tone::Primary, this));
        texts->addWidget(new DSLabel(choice.bundleID, DS::caption(), DSLabel::Tone::Secondary, this));
        row->addLayout(texts, 1);
        if (added)
            row->addWidget(new DSLabel(L10n::text("Added"), DS::caption(), DSLabel::Tone::Secondary, this));
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

    // Set by rebuildRows() for each row; when empty, a double click is handled like any other
    // button press.
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isChecked())
            painter.fillRect(rect(), DS::primary(palette(), 0.08));
        else if (underMouse() && isEnabled())
            painter.fillRect(rect(), DS::primary(palette(), 0.04));
        DSFocusRing::paint(painter, QRectF(rect()).adjusted(2, 1, -2, -1), DS::Shape::rounded(6), *this);
    }

    // The first click of the pair has already toggled the row, perhaps to unchecked. That does not
    // matter here, because the callback carries its own choice and does not look at the selection.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && isEnabled() && onDoubleClick)
            onDoubleClick();
        else
            QAbstractButton::mouseDoubleClickEvent(event);
    }

    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // The hover tint depends on underMouse(), which paintEvent() reads only when it runs, so
        // entering and leaving each ask for a repaint.
        update();
    }

    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// The search row: a magnifying glass and a frameless field on the text background, edged as every
// field is.
class SearchBox : public QWidget
{
public:
    // Takes over `edit`, which becomes a child of the box and is deleted with it.
    SearchBox(QLineEdit *edit, QWidget *parent)
        : QWidget(parent)
        , m_glass(new QLabel(this))
        , m_edit(edit)
    {
        // The box, not the frameless field, paints the edge that shows focus, so it must learn
        // when the field gains or loses it.
        edit->installEventFilter(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(6);
        row->addWidget(m_glass);
        edit->setFrame(false);
        edit->setParent(this);
        row->addWidget(edit, 1);
        updateGlass();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(6).path(rect()), palette().color(QPalette::Base));
        DS::paintFieldEdge(painter, rect(), DS::Shape::rounded(6), palette(), m_edit->hasFocus());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // The event is only observed; the field still receives it.
        return QWidget::eventFilter(watched, event);
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // The glass is a pixmap with the palette's colour already drawn in, so a change of theme
        // needs a new one.
        if (event->type() == QEvent::PaletteChange)
            updateGlass();
    }

private:
    void updateGlass()
    {
        m_glass->setPixmap(Symbols::pixmap(Symbol::MagnifyingGlass, DS::secondary(palette()), 14, devicePixelRatioF()));
    }

    QLabel *m_glass;
    QLineEdit *m_edit;
};

} // namespace

// `existingBundleIDs` is a snapshot: rules added while the sheet exists do not mark further rows.
// The search field starts without a parent and gets one from SearchBox.
AppPickerSheet::AppPickerSheet(QSet<QString> existingBundleIDs, std::function<void(const Choice &)> onPick,
    const WindowSystem &windows, Applications::Resolver appIds, QWidget *parent)
    : QDialog(parent)
    , m_existing(std::move(existingBundleIDs))
    , m_windows(windows)
    , m_appIds(std::move(appIds))
    , m_onPick(std::move(onPick))
    , m_search(new QLineEdit)
    , m_rows(nullptr)
    , m_cancel(new QPushButton(L10n::text("Cancel"), this))
    , m_add(new ProminentButton(L10n::text("Add"), this))
{
    setWindowTitle(L10n::text("Add App"));
    // Window modality blocks only the parent's window, so without a parent the whole application
    // is blocked instead.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setFixedSize(sheetWidth, sheetHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(12, 12, 12, 12);
    titleRow->addWidget(new DSLabel(L10n::text("Add App"), DS::headline(), DSLabel::Tone::Primary, this));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(new DSHairline(this));

    m_search->setPlaceholderText(L10n::text("Search running apps"));
    m_search->setAccessibleName(L10n::text("Search running apps"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(new SearchBox(m_search, this));
    column->addLayout(searchRow);
    // rebuildRows() uses m_rows, which is set further down, so the field's text must not change
    // before then.
    connect(m_search, &QLineEdit::textChanged, this, &AppPickerSheet::rebuildRows);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows are the stops, and Tab brings each into view; the area itself would be a stop that
    // shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setBackgroundRole(QPalette::Base);
    list->setAutoFillBackground(true);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch keeps a short list at the top. It stays the last item for good: rebuildRows()
    // inserts before it and never removes it.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);


    // Like the other sheets: Cancel, and the default button that adds the selected application.
    column->addWidget(new DSHairline(this));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // An auto-default button becomes the default while it has focus; with this off, Enter stays
    // with Add.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_add->setDefault(true);
    // Nothing is selected yet; rebuildRows() and the rows' toggles decide from here on.
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &AppPickerSheet::addSelected);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
}

QList<AppPickerSheet::Choice> AppPickerSheet::choices(const QList<RunningApplication> &running)
{
    QList<Choice> result;
    QSet<QString> seen;
    for (const RunningApplication &app : running) {
        // Entries that are skipped do not reach `seen`, so a non-regular process does not hide a
        // regular one with the same id that comes later.
        if (!app.isRegular || app.appId.isEmpty() || seen.contains(app.appId))
            continue;
        seen.insert(app.appId);
        // An application with id "editor" and no name is listed as "editor", so every row has a
        // text to show, sort and search.
        result.append(Choice{app.appId, app.name.isEmpty() ? app.appId : app.name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as "Notes" and "notes", keep the order in which they were
    // running.
    std::stable_sort(result.begin(), result.end(),
        [&collator](const Choice &a, const Choice &b) { return collator.compare(a.name, b.name) < 0; });
    return result;
}

QList<AppPickerSheet::Choice> AppPickerSheet::filtered(const QList<Choice> &apps, const QString &query)
{
    if (query.isEmpty())
        return apps;
    // Both sides are lowered, so "EDIT" finds the name "Text Editor" as well as an id such as
    // "org.example.edit".
    const QString q = query.toLower();
    QList<Choice> result;
    for (const Choice &app : apps) {
        if (app.name.toLower().contains(q) || app.bundleID.toLower().contains(q))
            result.append(app);
    }
    return result;
}

void AppPickerSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when the window is restored;
    // the list and the selection are then left as they are.
    if (!event->spontaneous())
        loadApps();
}

void AppPickerSheet::loadApps()
{
    // This program's own windows do not make it an application to add a rule for.
    QList<RunningApplication> running = Applications::running(m_windows, m_appIds);
    // Removed by process id and before choices(), which drops the pid. Another process with the
    // same application id therefore still gets its row.
    const auto own = std::int32_t(QCoreApplication::applicationPid());
    running.removeIf([own](const RunningApplication &app) { return app.pid == own; });
    m_apps = choices(running);
    rebuildRows();
}

void AppPickerSheet::pick(const Choice &choice)
{
    // The callback runs while the sheet is still open; without one the sheet just closes as
    // accepted.
    if (m_onPick)
        m_onPick(choice);
    accept();
}

QAbstractButton *AppPickerSheet::selectedRow() const
{
    // The rows are children of the list widget that owns the layout, and the only buttons in it.
    // Null means that no row is checked.
    for (QAbstractButton *row : m_rows->parentWidget()->findChildren<QAbstractButton *>()) {
        if (row->isChecked())
            return row;
    }
    return nullptr;
}

void AppPickerSheet::addSelected()
{
    if (QAbstractButton *row = selectedRow())
        pick(Choice{row->accessibleDescription(), row->accessibleName()});
}

// Recreates every row, so a selection does not survive a change of the search text. Rows are
// deleted at once, which is why this must not be called from a row's own signal.
void AppPickerSheet::rebuildRows()
{
    // Stops at one item, the trailing stretch.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        // A layout item does not own its widget, so both are deleted, the widget first while the
        // item can still name it.
        delete item->widget();
        delete item;
    }
    QWidget *list = m_rows->parentWidget();
    int at = 0;
    for (const Choice &choice : filtered(m_apps, m_search->text())) {
        auto *row = new AppRow(choice, m_existing.contains(choice.bundleID), list);
        // Copies the choice, because the filtered list it comes from is gone after the loop.
        row->onDoubleClick = [this, choice] { pick(choice); };
        // One row at most is selected. Not a button group: Tab would stop only at the selected
        // row of an exclusive one.
        connect(row, &QAbstractButton::toggled, this, [this, row](bool on) {
            for (QAbstractButton *other : m_rows->parentWidget()->findChildren<QAbstractButton *>()) {
                // Unchecking another row runs this handler again for that row with `on` false.
                // Without the test for `on`, that inner call would uncheck the row just selected.
                if (on && other != row)
                    other->setChecked(false);
            }
            // A click on the selected row unchecks it, and Add is then disabled again.
            m_add->setEnabled(selectedRow());
        });
        m_rows->insertWidget(at++, row);
    }
    // New rows start unchecked and deleting a checked one emits no toggled signal, so the button
    // has to be brought up to date here.
    m_add->setEnabled(selectedRow());
}
