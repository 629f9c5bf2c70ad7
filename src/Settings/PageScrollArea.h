#pragma once

#include <QPointer>
#include <QScrollArea>

#include <functional>

// The settings page's one scroll area. Its keys move it from end to end (Home and End as well as
// the page keys), and a control that takes the focus by the keyboard is scrolled into view, wherever
// the focus came from.
//
// A page may hold one list far taller than a layout can hold (tens of thousands of records): that
// list takes the height of the view in the page, and the scroll bar runs over the list's full
// height on top of the page's own. While the bar is within the list, the page stands with the list
// filling the view and the list is told how far into itself to show; above and below it the page
// scrolls as usual. So the one bar, the wheel and the keys reach every record and the page's end.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScrollArea(QWidget *parent = nullptr);
    ~PageScrollArea() override;

    // Makes `box` (in the page) the list that shows `extra` pixels more than it is tall; `shifted`
    // hears how far into the list the view stands, from 0 to `extra`. Zero `extra` or a null box
    // makes the page plain again. Only one list at a time.
    void setTallList(QWidget *box, int extra, std::function<void(int shift)> shifted);
    int tallListShift() const { return m_shift; }

    // Where `widget`'s top stands on the bar's scale: the value that puts it at the top of the view.
    int scrollTop(const QWidget *widget) const;
    // Scrolls as little as it takes to show `height` pixels from `top` (on the bar's scale) with
    // `margin` around them; what does not fit shows from its top.
    void reveal(int top, int height, int margin);
    // The same for a widget in the page.
    void revealWidget(const QWidget *widget, int margin);

Q_SIGNALS:
    // The area is going, before its page: a list in the page stops telling it anything.
    void closing();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The list's top in the page and its extra height, or zeros for none.
    int listTop() const;
    int extra() const;
    // The bar's range for the page and the list; then the page and the list placed for the value.
    void syncBar();
    void place();
    void revealFocus();
    void revealFocusSoon();

    QPointer<QWidget> m_box;
    int m_extra = 0;
    std::function<void(int)> m_shifted;
    int m_value = 0;
    int m_maximum = 0;
    int m_shift = 0;
    bool m_revealQueued = false;
};
