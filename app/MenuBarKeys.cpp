#include "app/MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

namespace {

bool pressedAlone(const QKeyEvent& key, Qt::KeyboardModifiers itself) {
    return (key.modifiers() & ~(itself | Qt::KeypadModifier)) == Qt::NoModifier;
}

QAction* firstUsable(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    }
    return nullptr;
}

// The toolkit's own Alt handling puts the bar in a mode that the style does
// not draw: the keys vanish into an unseen bar (also after Escape in a menu).
// The bar's style turns it off, and these keys take its place. One style for
// every bar, kept by the application: a style must outlive the widgets using it.
class NoAltModeStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QStyle* noAltModeStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new NoAltModeStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

MenuBarKeys::MenuBarKeys(QMenuBar& bar)
    : QObject(&bar)
    , m_bar(bar) {
    m_bar.setStyle(noAltModeStyle());
    qApp->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Alt) {
            if (!key.isAutoRepeat())
                m_altAlone = pressedAlone(key, Qt::AltModifier);
            return false;
        }
        m_altAlone = false;
        return key.key() == Qt::Key_F10 && pressedAlone(key, Qt::NoModifier) && toggle(watched);
    }
    case QEvent::KeyRelease: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() != Qt::Key_Alt || !m_altAlone || !watched->isWidgetType())
            return false;
        // The release reaches the window, then each control up the chain from
        // the focused one: the first control counts.
        m_altAlone = false;
        return toggle(watched);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        m_altAlone = false;
        return false;
    default:
        return false;
    }
}

bool MenuBarKeys::toggle(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (widget != popup)
            return false;
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
        return true;
    }
    if (widget->window() != m_bar.window() || !m_bar.window()->isActiveWindow())
        return false;
    openFirstMenu();
    return true;
}

void MenuBarKeys::openFirstMenu() {
    QAction* title = firstUsable(m_bar.actions());
    if (!title || !title->menu())
        return;
    m_bar.setActiveAction(title);
    if (QAction* entry = firstUsable(title->menu()->actions()))
        title->menu()->setActiveAction(entry);
}
